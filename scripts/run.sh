#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the file given
# as argument, or on a copy of the sample roster (build/Sample.tvkr, made once,
# so that edits never touch the sample in the repository).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/deps.sh" run
bash "$here/scripts/build.sh" -DTVKR_BUILD_TESTS=OFF -DTVKR_BUILD_BENCH=OFF
roster="${1:-}"
if [ -z "$roster" ]; then
  roster="$here/build/Sample.tvkr"
  [ -e "$roster" ] || cp "$here/samples/Sample.tvkr" "$roster"
fi
exec "$here/build/app/tvkr" "$roster"
