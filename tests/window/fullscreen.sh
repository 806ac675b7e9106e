#!/usr/bin/env bash
# The window covers the whole screen and shows the 4:3 picture with black
# bars at the sides of a wide screen; a key press ends the run with 0.
. "$(dirname "$0")/common.sh"
start_xvfb 1280x720
start_app
geometry=$(xwininfo -id "$WINDOW")
x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
w=$(awk '/Width:/ {print $NF}' <<<"$geometry")
h=$(awk '/Height:/ {print $NF}' <<<"$geometry")
[ "$x,$y,${w}x$h" = "0,0,1280x720" ] || fail "window at $x,$y size ${w}x$h, not the whole screen"

# Until the first generation has drawn (a while under the sanitizers).
for _ in $(seq 1 60); do
  sleep 0.5
  import -window root "$WORK/shot.png" || fail "no screenshot"
  picture=$(convert "$WORK/shot.png" -crop 960x720+160+0 +repage -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)
  [ "$picture" != 0 ] && break
done
# A 720-pixel-high 4:3 picture is 960 wide: bars of 160 at either side.
bars=$(convert "$WORK/shot.png" -crop 160x720+0+0 +repage -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)
bars2=$(convert "$WORK/shot.png" -crop 160x720+1120+0 +repage -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)
[ "$bars" = 0 ] && [ "$bars2" = 0 ] || fail "side bars not black ($bars, $bars2)"
# The automaton shows in colour across the 4:3 area.
picture=$(convert "$WORK/shot.png" -crop 960x720+160+0 +repage -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)
[ "$picture" != 0 ] || fail "the picture area is all black"

xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
xdotool key --clearmodifiers space
wait_app 20
[ "$STATUS" = 0 ] || fail "key press gave status $STATUS"
echo ok
