#!/usr/bin/env bash
# --explore: keys steer the run. Paused, I brings the information line and
# takes it away again (the picture is as it was); F switches between full
# screen and a window; Escape ends with status 0. The menu entry's main
# action (its Exec line) shows the warning screen and nothing else until a
# key starts the run.
# Needs: PROGRAM, DIST (the desktop entry's folder).
. "$(dirname "$0")/common.sh"
start_xvfb 1280x960
shot() { import -window root -depth 8 "rgb:$1" 2>/dev/null || fail "no screenshot"; }
size() { xwininfo -id "$WINDOW" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }

start_app "$PROGRAM" --explore --seed 5
xdotool key space
sleep 1
shot "$WORK/paused.rgb"
xdotool key i
sleep 0.7
shot "$WORK/info.rgb"
# The top line differs, the rest of the picture not.
top() { head -c $((1280 * 3 * 80)) "$1" | md5sum; }
rest() { tail -c $((1280 * 3 * 800)) "$1" | md5sum; }
[ "$(top "$WORK/paused.rgb")" != "$(top "$WORK/info.rgb")" ] || fail "I showed no line at the top"
[ "$(rest "$WORK/paused.rgb")" = "$(rest "$WORK/info.rgb")" ] || fail "paused, the picture changed"
xdotool key i
sleep 0.7
shot "$WORK/again.rgb"
cmp -s "$WORK/paused.rgb" "$WORK/again.rgb" || fail "the line did not go, or the picture changed"
echo "ok: I shows the line and takes it away, paused"

[ "$(size)" = 1280x960 ] || fail "not full screen: $(size)"
xdotool key f
for _ in $(seq 1 50); do [ "$(size)" != 1280x960 ] && break; sleep 0.1; done
windowed=$(size)
w=${windowed%x*} h=${windowed#*x}
[ "$w" -lt 1280 ] && [ $((w * 3)) = $((h * 4)) ] || fail "F gave $windowed, not a 4:3 window"
xdotool key f
for _ in $(seq 1 50); do [ "$(size)" = 1280x960 ] && break; sleep 0.1; done
[ "$(size)" = 1280x960 ] || fail "F again gave $(size), not full screen"
echo "ok: F gave a window ($windowed) and full screen again"
xdotool key Escape
wait_app 20
[ "$STATUS" = 0 ] || fail "Escape gave status $STATUS"
echo "ok: Escape ended it with status 0"

# The menu's main action, as its Exec line says (the program in its place).
exec=$(sed -n 's/^Exec=chromasweep//p' "$DIST/chromasweep.desktop" | head -n 1)
start_app "$PROGRAM" $exec
t0=$(now_ms)
shot "$WORK/warning.rgb"
colours=$(convert -size 1280x960 -depth 8 "rgb:$WORK/warning.rgb" -format %k info:)
[ "$colours" -ge 2 ] || fail "the warning screen shows nothing"
while [ $(($(now_ms) - t0)) -lt 3000 ]; do
  shot "$WORK/later.rgb"
  cmp -s "$WORK/warning.rgb" "$WORK/later.rgb" || fail "something else showed before a key"
  sleep 0.3
done
xdotool key space
sleep 1
shot "$WORK/running.rgb"
! cmp -s "$WORK/warning.rgb" "$WORK/running.rgb" || fail "Space did not start the run"
xdotool key q
wait_app 20
[ "$STATUS" = 0 ] || fail "Q gave status $STATUS"
echo "ok: the menu's entry showed only the warning for 3 s, Space started it, Q ended it"
