#!/usr/bin/env bash
# At every common screen size, up to 4K: the window covers the screen, and a
# key and SIGTERM each end the run with status 0, however long a present
# takes (how soon: bench/window_measure.sh).
. "$(dirname "$0")/common.sh"
for size in 1280x1024 1920x1080 3840x2160; do
  start_xvfb "$size"
  start_app
  w=$(xwininfo -id "$WINDOW" | awk '/Width:/ {print $NF}')
  h=$(xwininfo -id "$WINDOW" | awk '/Height:/ {print $NF}')
  [ "${w}x$h" = "$size" ] || fail "$size: window is ${w}x$h"
  sleep 1
  xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
  t0=$(now_ms)
  xdotool key --clearmodifiers space
  wait_app 20
  took=$(($(now_ms) - t0))
  [ "$STATUS" = 0 ] || fail "$size: key gave status $STATUS"
  echo "$size: key ended the run in $took ms"

  start_app
  sleep 1
  t0=$(now_ms)
  kill -TERM "$APP_PID"
  wait_app 20
  took=$(($(now_ms) - t0))
  [ "$STATUS" = 0 ] || fail "$size: SIGTERM gave status $STATUS"
  echo "$size: SIGTERM ended the run in $took ms"
  kill "$XVFB_PID"; wait "$XVFB_PID" 2>/dev/null; XVFB_PID=
done
echo ok
