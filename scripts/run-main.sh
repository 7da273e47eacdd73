#!/usr/bin/env bash
# The main job: builds the faxbridge command and sends the example job to the embedded
# winfaxsim, printing the transcript and the job winfaxsim was handed.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what the command needs (no tests, no HylaFAX, no documentation tools), in its own build.
bash scripts/setup.sh --command
cmake --preset command >/dev/null
cmake --build --preset command --target faxbridge-cli >/dev/null
outbox=build/command/main-job-outbox
rm -rf "$outbox"
echo "$ faxbridge send --job apps/faxbridge/examples/worked-example.json --outbox $outbox"
status=0
build/command/apps/faxbridge/faxbridge send --job apps/faxbridge/examples/worked-example.json \
  --outbox "$outbox" "$@" || status=$?
for job in "$outbox"/*.json; do
  [[ -e "$job" ]] || continue
  echo
  echo "$job:"
  cat "$job"
done
exit "$status"
