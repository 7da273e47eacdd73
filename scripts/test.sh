#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the native, native-asan, win32 and win64
# presets, runs their suites (win32 and win64 under Wine, each with a private Xvfb and a
# WINEPREFIX of its own; win64 also sends the worked example from its command to the 32-bit
# winfaxsim.exe), runs the fuzz targets of the form readers for a bounded time (preset fuzz;
# skipped, saying so, where clang's libFuzzer runtime is missing), builds and runs the consumer
# project by add_subdirectory and against each release package (the Linux tarball, and the
# Windows zips cross-built and run under Wine), and checks that the sources are formatted with
# clang-format.
# Exits non-zero when anything fails.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
failed=()

step() {  # step NAME COMMAND...: runs one step, remembers a failure and goes on
  local name=$1
  shift
  echo "=== $name"
  if ! "$@"; then
    echo "=== $name: FAILED"
    failed+=("$name")
  fi
}

preset() {  # preset NAME [CACHE SETTING...]: configure, build and test one preset
  local name=$1
  shift
  cmake --preset "$name" "$@" >"build/$name-configure.log" 2>&1 ||
    { cat "build/$name-configure.log"; return 1; }
  cmake --build --preset "$name" && ctest --preset "$name" --timeout 600
}

formatting() {  # our C++ sources as clang-format (.clang-format) lays them out
  local files
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
  else
    mapfile -t files < <(find apps benchmarks delivery faxbridge hylafax tests vcl vclx winfaxsim \
      -name '*.cpp' -o -name '*.h' | sort)
  fi
  clang-format --dry-run -Werror "${files[@]}"
}

fuzz() {  # each fuzz target for a bounded time on its seeds; a finding fails the step
  local probe=build/fuzz-probe
  mkdir -p "$probe"
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' \
    >"$probe/probe.cpp"
  if ! clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" >"$probe/probe.log" 2>&1; then
    echo "fuzz: skipped, clang's libFuzzer runtime is missing (Debian: libclang-rt-14-dev)"
    return 0
  fi
  cmake --preset fuzz >build/fuzz-configure.log 2>&1 || { cat build/fuzz-configure.log; return 1; }
  cmake --build --preset fuzz && ctest --preset fuzz --timeout 600
}

consumer() {  # the consumer project by add_subdirectory and by find_package in the Linux tarball
  local b=build/consumer
  rm -rf "$b" && mkdir -p "$b"
  cmake -S tests/consumer -B "$b/subdirectory" -G Ninja -DFAXBRIDGE_USE=subdirectory \
    -DFAXBRIDGE_SOURCE_DIR="$root" >"$b/subdirectory.log" 2>&1 &&
    cmake --build "$b/subdirectory" >>"$b/subdirectory.log" 2>&1 &&
    "$b/subdirectory/consumer" && "$b/subdirectory/consumer_send_test" ||
    { cat "$b/subdirectory.log"; return 1; }
  cmake -S . -B "$b/faxbridge" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFAXBRIDGE_BUILD_TESTS=OFF \
    -DFAXBRIDGE_BUILD_APPS=OFF -DFAXBRIDGE_BUILD_BENCHMARKS=OFF \
    >"$b/tarball.log" 2>&1 &&
    cmake --build "$b/faxbridge" >>"$b/tarball.log" 2>&1 &&
    unpack_package "$b/faxbridge" "$b/unpacked" >>"$b/tarball.log" 2>&1 ||
    { cat "$b/tarball.log"; return 1; }
  local unpacked=("$root/$b/unpacked"/faxbridge-*)
  cmake -S tests/consumer -B "$b/package" -G Ninja -DFAXBRIDGE_USE=package \
    -DCMAKE_PREFIX_PATH="${unpacked[0]}" >"$b/package.log" 2>&1 &&
    cmake --build "$b/package" >>"$b/package.log" 2>&1 &&
    "$b/package/consumer" && "$b/package/consumer_send_test" ||
    { cat "$b/package.log"; return 1; }
}

unpack_package() {  # unpack_package BUILD DIR: the build's release package (CPack), unpacked in DIR
  rm -rf "$1/packages" "$2" && mkdir -p "$2" &&
    (cd "$1" && cpack) &&
    local package=("$1"/packages/faxbridge-*) &&
    cmake -E chdir "$2" cmake -E tar xf "$root/${package[0]}"
}

windows_consumer() {  # windows_consumer PRESET TRIPLE: against the preset's zip, run under Wine
  local b=build/consumer-$1
  rm -rf "$b" && mkdir -p "$b"
  unpack_package "build/$1" "$b/unpacked" >"$b/zip.log" 2>&1 || { cat "$b/zip.log"; return 1; }
  local unpacked=("$root/$b/unpacked"/faxbridge-*)
  # The unpacked zip is searched as one more root of the cross build.
  printf 'include(%s)\nlist(APPEND CMAKE_FIND_ROOT_PATH %s)\n' \
    "$root/cmake/toolchain-$2.cmake" "${unpacked[0]}" >"$b/toolchain.cmake"
  cmake -S tests/consumer -B "$b/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/$b/toolchain.cmake" >"$b/build.log" 2>&1 &&
    cmake --build "$b/build" >>"$b/build.log" 2>&1 || { cat "$b/build.log"; return 1; }
  (cd "$b/build" && wine ./consumer.exe && wine ./consumer_send_test.exe)
}

source scripts/wine.sh

mkdir -p build
bash scripts/setup.sh || { echo "setup: FAILED"; exit 1; }
step formatting formatting
step native preset native
step native-asan preset native-asan
step fuzz fuzz
step consumer consumer
if start_wine win32 "$root/build/win32/wineprefix" build/wine-win32; then
  step win32 preset win32
  step consumer-win32 windows_consumer win32 i686-w64-mingw32
else
  failed+=("wine-win32")
fi
stop_wine
# A 64-bit prefix, which runs the 32-bit winfaxsim.exe of the win32 build too.
if start_wine win64 "$root/build/win64/wineprefix" build/wine-win64; then
  step win64 preset win64 -DFAXBRIDGE_WIN32_BUILD_DIR="$root/build/win32"
  step consumer-win64 windows_consumer win64 x86_64-w64-mingw32
else
  failed+=("wine-win64")
fi
stop_wine

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All tests passed."
