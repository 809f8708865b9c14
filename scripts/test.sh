#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (the GUI
# tests start their own virtual display).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/deps.sh" test
bash "$here/scripts/build.sh" -DTVKR_BUILD_TESTS=ON -DTVKR_BUILD_BENCH=OFF
(cd "$here/build" && ctest --output-on-failure -j 2)
# The Windows build: the core's tests under Wine, and the program's start
# under Wine where its wxWidgets is cached (scripts/windows.sh).
bash "$here/scripts/windows.sh" test
