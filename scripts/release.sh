#!/usr/bin/env bash
# Makes the release packages in build/release/, each from a Release build of its own
# (build/release-<system>): faxbridge-<version>-win32.zip and -win64.zip (the command,
# winfaxsim.exe, the static libraries, headers and CMake package files; the 32-bit zip also the
# package modules), the Windows Installer package of each, faxbridge-<version>-win32.msi and
# -win64.msi (scripts/make-msi.py), and faxbridge-<version>-linux-<processor>.tar.gz; each also
# faxbridge.pc, the manual pages and the API reference. Installs what is missing
# first (scripts/setup.sh). CMAKE_BUILD_PARALLEL_LEVEL limits the build jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh
out=build/release
rm -rf "$out"
mkdir -p "$out"

release() {  # release SYSTEM [CACHE SETTING...]
  local system=$1 b=build/release-$1
  shift
  echo "=== $b"
  cmake -S . -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFAXBRIDGE_BUILD_TESTS=OFF \
    -DFAXBRIDGE_BUILD_BENCHMARKS=OFF -DFAXBRIDGE_BUILD_APPS=ON "$@" >"$b.log" 2>&1 ||
    { cat "$b.log"; return 1; }
  cmake --build "$b" >>"$b.log" 2>&1 || { cat "$b.log"; return 1; }
  rm -rf "$b/packages"
  (cd "$b" && cpack) >>"$b.log" 2>&1 || { cat "$b.log"; return 1; }
  cp "$b"/packages/faxbridge-* "$out/"
  [[ "$system" == win* ]] || return 0
  # The .msi holds what the zip holds.
  rm -rf "$b/msi" && mkdir -p "$b/msi"
  local zip=("$b"/packages/faxbridge-*.zip)
  cmake -E chdir "$b/msi" cmake -E tar xf "$root/${zip[0]}" &&
    local tree=("$b"/msi/faxbridge-*) &&
    local name=${tree[0]##*/} &&
    local version=${name#faxbridge-} &&
    python3 scripts/make-msi.py "${tree[0]}" "${version%-"$system"}" "$system" \
      "$out/$name.msi" >>"$b.log" 2>&1 || { cat "$b.log"; return 1; }
}

# Each carries the API reference; the Windows ones the manual pages the Linux build made from the
# command's --help (the same on every platform: a cross build cannot run the command).
release linux -DFAXBRIDGE_BUILD_DOCS=ON
man=$root/build/release-linux/apps/man
release win32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake" \
  -DFAXBRIDGE_BUILD_DOCS=ON -DFAXBRIDGE_MAN_PAGES_DIR="$man"
release win64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-x86_64-w64-mingw32.cmake" \
  -DFAXBRIDGE_BUILD_DOCS=ON -DFAXBRIDGE_MAN_PAGES_DIR="$man"
ls -l "$out"
