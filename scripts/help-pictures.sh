#!/usr/bin/env bash
# Remakes the pictures of the user guide (res/help/images) from the real
# program and the sample roster: builds, then runs the picture-taking GUI test
# on a virtual display with a window manager, so that windows have their
# frames. Run it after changing the form or a dialog shown in the guide, and
# commit the pictures.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/deps.sh" pictures
bash "$here/scripts/build.sh" -DTVKR_BUILD_TESTS=ON -DTVKR_BUILD_BENCH=OFF
out="$here/res/help/images"
mkdir -p "$out"
# A home of its own, so that no desktop settings of the user change the look.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
HOME="$home" xvfb-run -a -s '-screen 0 1280x1024x24' bash -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
  status=0
  TVKR_SCREENSHOT_DIR="$1" TVKR_SAMPLE_ROSTER="$2" "$3" \
    --gtest_also_run_disabled_tests --gtest_filter="GuidePictures.*" || status=$?
  kill "$wm"
  exit "$status"' _ "$out" "$here/samples/Sample.tvkr" "$here/build/tests/gui/tvkr_gui_tests"
# The crop leaves each picture's place on the screen in it; the guide wants
# none.
mogrify +repage "$out"/*.png
# The next build packs the new pictures into the help book.
ls -l "$out"
