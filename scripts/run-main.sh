#!/usr/bin/env bash
# The main job: builds the faxbridge command and sends the example job to the embedded
# winfaxsim, printing the transcript and the job winfaxsim was handed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --native-only
cmake --preset native >/dev/null
cmake --build --preset native --target faxbridge-cli >/dev/null
outbox=build/native/main-job-outbox
rm -rf "$outbox"
echo "$ faxbridge send --job apps/faxbridge/examples/worked-example.json --outbox $outbox"
status=0
build/native/apps/faxbridge/faxbridge send --job apps/faxbridge/examples/worked-example.json \
  --outbox "$outbox" "$@" || status=$?
for job in "$outbox"/*.json; do
  [[ -e "$job" ]] || continue
  echo
  echo "$job:"
  cat "$job"
done
exit "$status"
