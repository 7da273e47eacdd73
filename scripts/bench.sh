#!/usr/bin/env bash
# Runs the benchmark set and prints its table: each figure a ratio against its baseline
# measured in the same run, over repeated runs (min and median), with whether its aim is met.
# Builds release builds of its own (build/bench natively, build/bench-win32 with mingw-w64),
# runs the native benchmarks, the HylaFAX submission (scripts/bench_hylafax.py, private servers of
# its own), faxes over the fax line of this machine with 1, 2 and 4 lines (scripts/bench_faxline.py,
# lines of its own, as root), then the win32 ones under Wine with a private Xvfb and
# WINEPREFIX, both ended by their process ids.
#   bash scripts/bench.sh [--repetitions N] [--native-only]
# The real form files are read from FAXBRIDGE_FIXTURES_DIR, as the tests read them (by default
# ../shared/fixtures beside the clone); without a forms/ folder there, their rows are skipped.
# The builds use CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set, else one per core.
# The results stay in build/bench-results (the JSON of each part, the table as table.md).
# Exits non-zero when a build or a benchmark failed; an aim not met is a figure, not a failure.
set -uo pipefail
fixtures=$(realpath -m "${FAXBRIDGE_FIXTURES_DIR:-$(dirname "$0")/../../shared/fixtures}")
cd "$(dirname "$0")/.."
root=$(pwd)
repetitions=5
native_only=0
while [[ $# -gt 0 ]]; do
  case $1 in
    --repetitions) repetitions=${2:?--repetitions needs a number}; shift 2 ;;
    --native-only) native_only=1; shift ;;
    *) echo "usage: bash scripts/bench.sh [--repetitions N] [--native-only]" >&2; exit 2 ;;
  esac
done
results=build/bench-results
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
rm -rf "$results" && mkdir -p "$results"

if [[ $native_only -eq 1 ]]; then
  bash scripts/setup.sh --native-only || { echo "setup: FAILED"; exit 1; }
else
  bash scripts/setup.sh || { echo "setup: FAILED"; exit 1; }
fi

build() {  # build DIR TARGET [CMAKE OPTIONS...]: a release build of one target
  local dir=$1 target=$2
  shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFAXBRIDGE_BUILD_TESTS=OFF \
    -DFAXBRIDGE_FIXTURES_DIR="$fixtures" "$@" >"$results/$(basename "$dir")-configure.log" 2>&1 &&
    cmake --build "$dir" --target "$target" --parallel "$jobs" \
      >"$results/$(basename "$dir")-build.log" 2>&1 ||
    { tail -40 "$results/$(basename "$dir")"-*.log; return 1; }
}

failed=0
# The rows of the real form files, left out when there are none.
filter=()
if [[ ! -d $fixtures/forms ]]; then
  echo "(no form files under $fixtures/forms: the rows of the largest real form are skipped)"
  filter=(--benchmark_filter='-^BM_(Form|ReadForm)')
fi
echo "=== native benchmarks ($repetitions repetitions)"
if build build/bench faxbridge_benchmarks; then
  build/bench/benchmarks/faxbridge_benchmarks "${filter[@]}" --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true --benchmark_out="$results/native.json" \
    --benchmark_out_format=json >"$results/native.log" 2>&1 ||
    { tail -20 "$results/native.log"; failed=1; }
else
  failed=1
fi

echo "=== HylaFAX submission, 1,000 recipients ($repetitions repetitions)"
# faxbridge send --hylafax against sendfax and a bare replay of its protocol lines; each
# measurement on a private server of its own (scripts/hylafax-server.sh, ended by pid).
if build build/bench faxbridge-cli; then
  python3 scripts/bench_hylafax.py build/bench/apps/faxbridge/faxbridge "$results/hylafax" \
    "$results/hylafax.json" --repetitions "$repetitions" >"$results/hylafax.log" 2>&1 ||
    { tail -20 "$results/hylafax.log"; failed=1; }
else
  failed=1
fi

echo "=== faxes over the fax line, 1, 2 and 4 lines"
# Four two-page faxes per line at once through private lines (scripts/fax-line.sh, ended by pid).
if build build/bench faxbridge-cli; then
  python3 scripts/bench_faxline.py build/bench/apps/faxbridge/faxbridge "$results/faxline" \
    "$results/faxline.json" >"$results/faxline.log" 2>&1 || { tail -20 "$results/faxline.log"; failed=1; }
else
  failed=1
fi

source scripts/wine.sh

if [[ $native_only -eq 0 ]]; then
  echo "=== win32 benchmarks under Wine ($repetitions repetitions)"
  if build build/bench-win32 faxbridge_win32_benchmarks \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake" &&
    start_wine win32 "$root/build/bench-win32/wineprefix" "$results"; then
    wine build/bench-win32/benchmarks/win32/faxbridge_win32_benchmarks.exe \
      --benchmark_repetitions="$repetitions" --benchmark_out="Z:$root/$results/win32.json" \
      </dev/null >"$results/win32.log" 2>&1 || { tail -20 "$results/win32.log"; failed=1; }
  else
    failed=1
  fi
  stop_wine
fi

cpu=$(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
{
  echo "Machine: $(nproc) cores, $cpu; load average $(cut -d' ' -f1-3 /proc/loadavg)."
  echo "Command: \`bash scripts/bench.sh --repetitions $repetitions$([[ $native_only -eq 1 ]] && echo ' --native-only')\`" \
    "($(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown))."
  echo
  python3 scripts/bench_table.py "$results"/*.json || echo "(a benchmark failed: see above)"
  echo
  sed -n '/^| Lines/,$p' "$results/faxline.log"
} | tee "$results/table.md"
grep -q '^(a benchmark failed' "$results/table.md" && failed=1
exit "$failed"
