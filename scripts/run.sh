#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the sample roster
# (or on the file given as argument).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/deps.sh" run
bash "$here/scripts/build.sh" -DTVKR_BUILD_TESTS=OFF -DTVKR_BUILD_BENCH=OFF
exec "$here/build/app/tvkr" "${1:-$here/samples/Sample.tvkr}"
