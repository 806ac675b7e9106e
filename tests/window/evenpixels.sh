#!/usr/bin/env bash
# Every cell is shown the same size: a one-pixel checkerboard at 1920x1080
# (2.25 screen pixels per cell) covers 2.25 +- 0.1 pixels per cell across and
# down, and at 1280x1024 (2 per cell) every cell is exactly 2x2 pixels.
. "$(dirname "$0")/common.sh"
for case in "1920x1080 2.25 0.1" "1280x1024 2 0 exact"; do
  set -- $case
  start_xvfb "$1"
  start_app "$CHECKERBOARD"
  for _ in $(seq 1 300); do grep -q drawn "$WORK/stdout" && break; sleep 0.1; done
  grep -q drawn "$WORK/stdout" || fail "$1: the checkerboard was not drawn"
  # Until the finished picture is on the screen: lit, and the same in two
  # screenshots in a row (the display thread runs at a lower priority and may
  # wait behind a loaded machine; a frame taken while drawing is not final).
  shown=
  : >"$WORK/last.rgb"
  for _ in $(seq 1 120); do
    sleep 0.25
    import -window root "$WORK/shot.png" || fail "no screenshot"
    convert "$WORK/shot.png" rgb:"$WORK/shot.rgb"
    lit=$(convert "$WORK/shot.png" -format '%[fx:maxima.r]' info:)
    [ "$lit" != 0 ] && cmp -s "$WORK/shot.rgb" "$WORK/last.rgb" && { shown=1; break; }
    mv "$WORK/shot.rgb" "$WORK/last.rgb"
  done
  [ -n "$shown" ] || fail "$1: the checkerboard never showed"
  "$CELLSIZES" "$WORK/shot.png" "$2" "$3" ${4:-} || fail "$1: cells are not even"
  xdotool key --clearmodifiers space
  wait_app 20
  kill "$XVFB_PID"; wait "$XVFB_PID" 2>/dev/null; XVFB_PID=
done
echo ok
