#!/usr/bin/env bash
# Every cell is shown the same size: a one-pixel checkerboard at 1920x1080
# (2.25 screen pixels per cell) covers 2.25 +- 0.1 pixels per cell across and
# down, and at 1280x1024 (2 per cell) every cell is exactly 2x2 pixels.
. "$(dirname "$0")/common.sh"
for case in "1920x1080 2.25 0.1" "1280x1024 2 0 exact"; do
  set -- $case
  start_xvfb "$1"
  start_app "$CHECKERBOARD"
  sleep 1
  import -window root "$WORK/shot.png" || fail "no screenshot"
  "$COVERAGE" "$WORK/shot.png" "$2" "$3" ${4:-} || fail "$1: cells are not even"
  xdotool key --clearmodifiers space
  wait_app 20
  kill "$XVFB_PID"; wait "$XVFB_PID" 2>/dev/null; XVFB_PID=
done
echo ok
