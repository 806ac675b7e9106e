#!/usr/bin/env bash
# The program survives its display: a GL driver that fails at start gives
# the software renderer (one line says so) and a key still ends the run with
# 0; a display server that goes away ends it with status 1 and one line, no
# abort; a window killed as xkill kills it, the same.
. "$(dirname "$0")/common.sh"

# 1. No GL driver to be had: the software renderer, a window, a key.
start_xvfb 1024x768
LIBGL_DRIVERS_PATH=/nonexistent start_app
xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
xdotool key --clearmodifiers space
wait_app 30
[ "$STATUS" = 0 ] || fail "without a GL driver: status $STATUS"
grep -q "drawing in software" "$WORK/stderr" || fail "without a GL driver: no word of the fallback"
[ "$(grep -c '^chromasweep:' "$WORK/stderr")" = 1 ] || fail "without a GL driver: not one line of ours"

# 2. The window killed as xkill does (the client's connection closed by the server).
start_app
xdotool windowkill "$WINDOW" 2>/dev/null
wait_app 30
[ "$STATUS" = 1 ] || fail "window killed: status $STATUS"
[ "$(cat "$WORK/stderr")" = "chromasweep: display connection lost" ] || fail "window killed: said $(cat "$WORK/stderr")"

# 3. The display server killed under it.
start_app
kill -KILL "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null
XVFB_PID=
wait_app 30
[ "$STATUS" = 1 ] || fail "server killed: status $STATUS"
[ "$(cat "$WORK/stderr")" = "chromasweep: display connection lost" ] || fail "server killed: said $(cat "$WORK/stderr")"
echo ok
