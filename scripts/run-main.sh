#!/usr/bin/env bash
# The main job: builds the native preset and runs the example host program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --native-only
cmake --preset native >/dev/null
cmake --build --preset native --target faxbridge-example >/dev/null
exec build/native/apps/faxbridge-example/faxbridge-example "$@"
