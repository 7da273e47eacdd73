#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for faxbridge's builds and tests.
# Quick when everything is there already. Pass --native-only to skip the Windows tools.
set -euo pipefail

# libclang-rt-14-dev: the sanitizer and libFuzzer runtimes of Debian 12's clang.
native=(cmake ninja-build g++ clang libclang-rt-14-dev clang-format googletest libgtest-dev
  libbenchmark-dev locales libcli11-dev nlohmann-json3-dev python3 hylafax-server hylafax-client
  ghostscript openssl)
# The API reference, the manual pages, pkg-config and man for the package checks.
native+=(doxygen help2man pkg-config man-db)
# The pictures of received faxes (faxbridge received --png).
native+=(libtiff-dev libpng-dev)
# The fax line on this machine (scripts/fax-line.sh): software fax modems.
native+=(iaxmodem)
windows=(g++-mingw-w64-i686 g++-mingw-w64-x86-64-posix wine wine32:i386 wine64 xvfb xauth
  imagemagick)

want=("${native[@]}")
if [[ "${1:-}" != "--native-only" ]]; then want+=("${windows[@]}"); fi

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
