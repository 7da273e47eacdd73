#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for faxbridge's builds and tests.
# Quick when everything is there already.
#   setup.sh                everything: the command, the native tests and the Windows builds
#   setup.sh --native-only  the command and the native tests, benchmarks and package checks
#   setup.sh --command      only what building the faxbridge command needs (the main job)
set -euo pipefail

# The command: the compiler, the build tools, its parsers and the pictures of received faxes
# (faxbridge received --png).
command=(cmake ninja-build g++ libcli11-dev nlohmann-json3-dev libtiff-dev libpng-dev)
# The native tests. libclang-rt-14-dev: the sanitizer and libFuzzer runtimes of Debian 12's clang.
native=(clang libclang-rt-14-dev clang-format googletest libgtest-dev libbenchmark-dev locales
  python3 hylafax-server hylafax-client ghostscript openssl)
# The API reference, the manual pages, pkg-config and man for the package checks.
native+=(doxygen help2man pkg-config man-db)
# The suites again under shifted clocks (scripts/test.sh), in a zone with daylight saving time.
native+=(faketime libfaketime tzdata)
# The fax line on this machine (scripts/fax-line.sh): software fax modems.
native+=(iaxmodem)
# The PDFs the command writes, opened with a real reader (poppler), and fax TIFFs of every kind
# made and changed by libtiff's tools; script(1) gives a test's command a terminal.
native+=(poppler-utils libtiff-tools bsdutils)
windows=(g++-mingw-w64-i686 g++-mingw-w64-x86-64-posix wine wine32:i386 wine64 xvfb xauth
  imagemagick fonts-wine)
# The Windows Installer packages (scripts/make-msi.py) and their tables (msiinfo).
windows+=(wixl msitools)

case "${1:-}" in
  --command) want=("${command[@]}") ;;
  --native-only) want=("${command[@]}" "${native[@]}") ;;
  "") want=("${command[@]}" "${native[@]}" "${windows[@]}") ;;
  *) echo "setup.sh: unknown option $1 (--command or --native-only)" >&2; exit 2 ;;
esac

missing=()
for pkg in "${want[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
if printf '%s\n' "${missing[@]}" | grep -q ':i386$'; then
  "${sudo[@]}" dpkg --add-architecture i386
fi
echo "setup: installing ${missing[*]}"
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
