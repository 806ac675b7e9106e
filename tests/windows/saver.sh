#!/usr/bin/env bash
# chromasweep.scr under Wine: /c's dialog keeps the values typed there in
# the registry; /s, with settings set there, is full screen, and its first
# picture at the settings' seed and generations a frame, halved, is the
# headless tool's generation 7; a pointer movement ends it with status 0, and so does a
# click. (/S: the switches in either case.)
# Needs: BUILD, WINEPREFIX, HEADLESS.
. "$(dirname "$0")/common.sh"
start_xvfb 1280x960
"$HEADLESS" --seed 5 --generations 7 --quiet --png "$WORK/expected.png" || fail "no headless frame"
key='HKCU\Software\chromasweep'

# /c: the Settings dialog keeps what is typed there.
"$WINE" reg delete "$key" /f >/dev/null 2>&1
launch "$WINE" "$BUILD/chromasweep.scr" /c
dialog=
for _ in $(seq 1 200); do
  dialog=$(xdotool search --onlyvisible --name '^Chromasweep Settings$' 2>/dev/null | head -n 1)
  [ -n "$dialog" ] && break
  kill -0 "$APP_PID" 2>/dev/null || fail "/c ended without a dialog"
  sleep 0.1
done
[ -n "$dialog" ] || fail "/c showed no dialog"
sleep 0.5
# (each field's text is selected as the focus comes to it, so typing replaces it)
xdotool type --delay 50 250 && xdotool key Tab && xdotool type 3 && xdotool key Tab &&
  xdotool type 0 && xdotool key Tab && xdotool type 42 && xdotool key Return
wait_app 30
[ "$STATUS" = 0 ] || fail "/c gave status $STATUS"
"$WINE" reg query "$key" 2>/dev/null | tr -d '\r' | awk 'NF == 3 {print $1, $3}' | sort >"$WORK/kept"
printf '%s\n' "Delay 0x3d090" "Every 0x3" "Restart 0x0" "Seed 42" >"$WORK/typed"
diff "$WORK/typed" "$WORK/kept" >&2 || fail "the dialog kept other values"
echo "ok: /c kept the values typed in its dialog"

for value in "Seed REG_SZ 5" "Every REG_DWORD 7" "Delay REG_DWORD 10000000"; do
  set -- $value
  "$WINE" reg add "$key" /v "$1" /t "$2" /d "$3" /f >/dev/null 2>&1 || fail "wine reg add $1 failed"
done
xdotool mousemove 640 480
wine_app "$BUILD/chromasweep.scr" /S
sleep 1
shot "$WORK/shot.png"
convert "$WORK/shot.png" -sample 640x480 "$WORK/cells.png"
differ=$(compare -metric AE "$WORK/cells.png" "$WORK/expected.png" /dev/null 2>&1)
[ "$differ" = 0 ] || fail "the saver's first frame differs from generation 7 in $differ cells"
# A few pixels' wobble is no movement; more is.
xdotool mousemove 643 482
sleep 1
kill -0 "$APP_PID" 2>/dev/null || fail "a 3-pixel wobble ended the saver"
xdotool mousemove 700 520
wait_app 30
[ "$STATUS" = 0 ] || fail "a pointer movement gave status $STATUS"
echo "ok: generation 7 at 2x from the registry's settings; a pointer movement ended it"
wine_app "$BUILD/chromasweep.scr" /s
xdotool click 1
wait_app 30
[ "$STATUS" = 0 ] || fail "a click gave status $STATUS"
echo "ok: a click ended it"
