#!/usr/bin/env bash
# A longer fuzz campaign of the form readers than the test command's: each target (or those
# named) for SECONDS from a seed libFuzzer picks at random, up to JOBS targets at a time, on a
# corpus of its own that grows from campaign to campaign (build/fuzz/campaign/corpus/<target>),
# starting from the seeds and every kept finding. Builds the preset fuzz first.
#   scripts/fuzz.sh [-t SECONDS] [-j JOBS] [TARGET...]    (defaults: 600 s, 1 job, all targets)
# Each target's output goes to build/fuzz/campaign/<target>.log, which names its seed; a finding
# to build/fuzz/campaign/findings/<target>-…. Exits non-zero when any target found something.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$(pwd)

seconds=600
jobs=1
while getopts "t:j:h" option; do
  case $option in
    t) seconds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    *) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz.sh: -t takes a number of seconds"; exit 2; }
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz.sh: -j takes a number of targets at a time"; exit 2; }

all=(text_form binary_form text_to_binary binary_to_text resource_form component_read)
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=("${all[@]}")
for target in "${targets[@]}"; do
  [[ " ${all[*]} " == *" $target "* ]] ||
    { echo "fuzz.sh: no target $target (targets: ${all[*]})"; exit 2; }
done

dictionary_of() {  # the dictionary of the form a target reads
  case $1 in
    text_form | text_to_binary | component_read) echo "$root/fuzz/dictionaries/text.dict" ;;
    *) echo "$root/fuzz/dictionaries/binary.dict" ;;
  esac
}

mkdir -p build
cmake --preset fuzz >build/fuzz-configure.log 2>&1 || { cat build/fuzz-configure.log; exit 1; }
cmake --build --preset fuzz -j6 || exit 1

campaign=$root/build/fuzz/campaign
mkdir -p "$campaign/findings"
pids=()
stop() {  # ends the targets this script started
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  exit 130
}
trap stop INT TERM

run() {  # run TARGET: one target for the campaign's time; its status is libFuzzer's
  local target=$1 corpus=$campaign/corpus/$1 kept=$root/tests/behaviour/form/fuzzcases/$1
  local seeds=("$root/fuzz/seeds/$target")
  [[ -d "$kept" ]] && seeds+=("$kept")
  mkdir -p "$corpus"
  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$root/build/fuzz/fuzz/fuzz_$target" -seed=0 -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -dict="$(dictionary_of "$target")" \
    -artifact_prefix="$campaign/findings/$target-" "$corpus" "${seeds[@]}" \
    >"$campaign/$target.log" 2>&1
}

echo "fuzz.sh: ${targets[*]}, $seconds s each, $jobs at a time; logs in $campaign"
declare -A target_of
failed=()
finish_one() {  # waits for one target to end and notes whether it found something
  local pid
  wait -n -p pid "${pids[@]}"
  local status=$?
  local target=${target_of[$pid]}
  local left=() other
  for other in "${pids[@]}"; do [[ $other == "$pid" ]] || left+=("$other"); done
  pids=("${left[@]}")
  local seed
  seed=$(grep -m1 -o 'Seed: [0-9]*' "$campaign/$target.log" | cut -d' ' -f2)
  if [[ $status -eq 0 ]]; then
    echo "$target (seed ${seed:-?}): nothing found"
  else
    echo "$target (seed ${seed:-?}): FOUND something; see $campaign/$target.log"
    grep -m1 "^finding of" "$campaign/$target.log"
    failed+=("$target")
  fi
}
for target in "${targets[@]}"; do
  [[ ${#pids[@]} -lt $jobs ]] || finish_one
  run "$target" &
  pids+=($!)
  target_of[$!]=$target
done
while [[ ${#pids[@]} -gt 0 ]]; do finish_one; done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz.sh: findings of ${failed[*]} in $campaign/findings: mend each, and keep the input in"
  echo "tests/behaviour/form/fuzzcases/<target>/ with its fix (fuzz/README.md)"
  exit 1
fi
echo "fuzz.sh: nothing found"
