#!/usr/bin/env bash
# chromasweep.scr /s under Wine, with its settings set in the registry (as
# its Settings dialog keeps them): full screen, its first picture at the
# settings' seed and generations a frame, halved, is the headless tool's
# generation 7; a pointer movement ends it with status 0, and so does a
# click. (/S: the switches in either case.)
# Needs: BUILD, WINEPREFIX, HEADLESS.
. "$(dirname "$0")/common.sh"
start_xvfb 1280x960
"$HEADLESS" --seed 5 --generations 7 --quiet --png "$WORK/expected.png" || fail "no headless frame"
key='HKCU\Software\chromasweep'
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
