#!/usr/bin/env bash
# Runs a command on the current X display, or on a virtual one (Xvfb) when
# there is no display, as in CI.
set -euo pipefail
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
if ! command -v xvfb-run >/dev/null; then
  echo "No display and no xvfb-run: install xvfb (bash scripts/deps.sh test)" >&2
  exit 2
fi
exec xvfb-run -a -s '-screen 0 1600x1200x24' "$@"
