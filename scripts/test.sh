#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the native, native-asan and win32 presets,
# runs their suites (win32 under Wine, with a private Xvfb and WINEPREFIX), runs the fuzz targets
# of the form readers for a bounded time (preset fuzz; skipped, saying so, where clang's libFuzzer
# runtime is missing), builds and runs the consumer project both ways, and checks that the
# sources are formatted with clang-format.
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

preset() {  # configure, build and test one preset
  cmake --preset "$1" >"build/$1-configure.log" 2>&1 || { cat "build/$1-configure.log"; return 1; }
  cmake --build --preset "$1" && ctest --preset "$1" --timeout 600
}

formatting() {  # our C++ sources as clang-format (.clang-format) lays them out
  local files
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
  else
    mapfile -t files < <(find apps benchmarks faxbridge tests vcl vclx winfaxsim \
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

consumer() {  # the consumer project by add_subdirectory and by find_package
  local b=build/consumer
  rm -rf "$b" && mkdir -p "$b"
  cmake -S tests/consumer -B "$b/subdirectory" -G Ninja -DFAXBRIDGE_USE=subdirectory \
    -DFAXBRIDGE_SOURCE_DIR="$root" >"$b/subdirectory.log" 2>&1 &&
    cmake --build "$b/subdirectory" >>"$b/subdirectory.log" 2>&1 &&
    "$b/subdirectory/consumer" && "$b/subdirectory/consumer_send_test" ||
    { cat "$b/subdirectory.log"; return 1; }
  cmake -S . -B "$b/faxbridge" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFAXBRIDGE_BUILD_TESTS=OFF \
    -DFAXBRIDGE_BUILD_APPS=OFF -DFAXBRIDGE_BUILD_BENCHMARKS=OFF \
    -DCMAKE_INSTALL_PREFIX="$root/$b/prefix" >"$b/install.log" 2>&1 &&
    cmake --build "$b/faxbridge" >>"$b/install.log" 2>&1 &&
    cmake --install "$b/faxbridge" >>"$b/install.log" 2>&1 || { cat "$b/install.log"; return 1; }
  cmake -S tests/consumer -B "$b/package" -G Ninja -DFAXBRIDGE_USE=package \
    -DCMAKE_PREFIX_PATH="$root/$b/prefix" >"$b/package.log" 2>&1 &&
    cmake --build "$b/package" >>"$b/package.log" 2>&1 &&
    "$b/package/consumer" && "$b/package/consumer_send_test" ||
    { cat "$b/package.log"; return 1; }
}

# --- Wine: a private display and prefix, both ended by their process ids.
xvfb_pid=""
wineserver_pid=""
stop_wine() {
  if [[ -n "$wineserver_pid" ]]; then
    wineserver -k 2>/dev/null || true  # ends this prefix's processes only
    kill "$wineserver_pid" 2>/dev/null || true
    wait "$wineserver_pid" 2>/dev/null || true
    wineserver_pid=""
  fi
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}
trap stop_wine EXIT

start_wine() {
  local n=90
  while [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >build/xvfb.log 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
  [[ -e /tmp/.X11-unix/X$n ]] || { echo "Xvfb did not start"; cat build/xvfb.log; return 1; }

  export WINEPREFIX="$root/build/win32/wineprefix"
  export WINEARCH=win32
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree=d;mshtml=d"
  mkdir -p "$(dirname "$WINEPREFIX")"
  wineserver -f -p >build/wineserver.log 2>&1 &
  wineserver_pid=$!
  wineboot -i >build/wineboot.log 2>&1 || { cat build/wineboot.log; return 1; }
  # No window manager runs on Xvfb: unmanaged windows spare the 2 s that Wine waits for one
  # each time a window with a caption is hidden.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >build/wine-reg.log 2>&1 ||
    { cat build/wine-reg.log; return 1; }
}

mkdir -p build
bash scripts/setup.sh || { echo "setup: FAILED"; exit 1; }
step formatting formatting
step native preset native
step native-asan preset native-asan
step fuzz fuzz
step consumer consumer
if start_wine; then
  step win32 preset win32
else
  failed+=("wine")
fi
stop_wine

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All tests passed."
