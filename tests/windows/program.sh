#!/usr/bin/env bash
# chromasweep.exe under Wine: started from a shell it prints its version and
# its errors there (a GUI program on the console it came from); full screen
# on a 1280x960 screen, calm, its picture halved is one of the headless
# tool's frames for the same seed; a key ends it with status 0. With
# --warning, the warning screen alone until a key starts the run, and S
# saves the headless tool's picture.
# Needs: BUILD, WINEPREFIX, HEADLESS.
. "$(dirname "$0")/common.sh"
start_xvfb 1280x960
calm_frames 5
"$WINE" "$BUILD/chromasweep.exe" --version >"$WORK/version" 2>&1 || fail "--version failed"
grep -q '^chromasweep [0-9]' "$WORK/version" || fail "no version on the console: $(cat "$WORK/version")"
status=0
"$WINE" "$BUILD/chromasweep.exe" --bogus >/dev/null 2>"$WORK/bogus" || status=$?
[ "$status" = 2 ] || fail "--bogus gave status $status"
tr -d '\r' <"$WORK/bogus" | grep -qxF "chromasweep: unrecognized option '--bogus'" ||
  fail "no error on the console: $(cat "$WORK/bogus")"

wine_app "$BUILD/chromasweep.exe" --calm --seed 5
wait_title "chromasweep (seed 5)"
frames_made
sleep 1
matched=
for i in 1 2 3 4 5; do
  shot "$WORK/shot.png"
  matched=$(matches_frame "$WORK/shot.png") && break
  sleep 0.3
done
[ -n "$matched" ] || fail "the picture is none of the headless tool's frames"
xdotool key --clearmodifiers space
wait_app 30
[ "$STATUS" = 0 ] || fail "a key gave status $STATUS"
echo "ok: the picture at 2x is the headless tool's $matched; a key ended it with status 0"

# The explore mode from its warning screen: nothing of the run until C
# starts it calm, then keys steer it (Space pauses, S saves the picture) and
# Q ends it with status 0.
wine_app "$BUILD/chromasweep.exe" --warning --seed 5
sleep 1
shot "$WORK/warning.png"
for i in 1 2 3; do
  sleep 0.5
  shot "$WORK/later.png"
  [ "$(compare -metric AE "$WORK/warning.png" "$WORK/later.png" /dev/null 2>&1)" = 0 ] ||
    fail "something showed behind the warning screen before a key"
done
# (C: calm, so that the run is only a few generations on when it pauses)
xdotool key --clearmodifiers c
sleep 1
shot "$WORK/running.png"
[ "$(compare -metric AE "$WORK/warning.png" "$WORK/running.png" /dev/null 2>&1)" != 0 ] ||
  fail "C did not start the run"
kill -0 "$APP_PID" 2>/dev/null || fail "a key ended the explore mode"
# Paused, S saves the picture: the headless tool's pixels for its generation.
xdotool key --clearmodifiers space
sleep 0.5
xdotool key --clearmodifiers s
saved=
for _ in $(seq 1 100); do
  saved=$(tr -d '\r' <"$WORK/stderr" | sed -n 's/^chromasweep: saved //p' | head -n 1)
  [ -n "$saved" ] && break
  sleep 0.1
done
[ -n "$saved" ] || fail "S saved nothing: $(cat "$WORK/stderr")"
file=$(printf '%s' "${saved#Z:}" | tr '\\' /)
generation=$(basename "$file" .png | cut -d- -f3)
"$HEADLESS" --seed 5 --generations "$generation" --quiet --png "$WORK/want.png" || fail "no headless PNG"
[ "$(compare -metric AE "$file" "$WORK/want.png" null: 2>&1)" = 0 ] ||
  fail "the saved $file is not the headless tool's generation $generation"
xdotool key --clearmodifiers q
wait_app 30
[ "$STATUS" = 0 ] || fail "Q gave status $STATUS"
rm -f "$file"
echo "ok: the warning screen alone until C, then the run; S saved generation $generation's" \
  "pixels; Q ended it with status 0"
