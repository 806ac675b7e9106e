#!/usr/bin/env bash
# --calm: the picture changes at most twice a second (whole generations), and
# a key still ends it at once.
. "$(dirname "$0")/common.sh"
start_xvfb 640x480
start_app "$PROGRAM" --calm --seed 7
sleep 1
# Ten screenshots over about three seconds: at most seven different pictures
# (two a second, and the one shown at the start).
for i in $(seq 1 10); do
  import -window root -depth 8 "rgb:$WORK/shot$i.rgb" 2>/dev/null || fail "no screenshot"
  sleep 0.3
done
pictures=$(md5sum "$WORK"/shot*.rgb | awk '{print $1}' | sort -u | wc -l)
[ "$pictures" -ge 2 ] || fail "the calm run does not change ($pictures picture)"
[ "$pictures" -le 7 ] || fail "$pictures different pictures in about 3 s"
xdotool key --clearmodifiers space
wait_app 20
[ "$STATUS" = 0 ] || fail "a key gave status $STATUS"
echo "ok ($pictures pictures)"
