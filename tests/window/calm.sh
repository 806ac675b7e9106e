#!/usr/bin/env bash
# --calm: the picture changes at most twice a second (whole generations), and
# a key still ends it at once. The title names the seed.
. "$(dirname "$0")/common.sh"
start_xvfb 640x480
start_app "$PROGRAM" --calm --seed 7
# the title names the run, for task switchers
wait_title "chromasweep (seed 7)"
sleep 1
# Ten screenshots, 0.3 s apart: no more different pictures than two a second
# of the time they took allow, and the one on show when they began. (The
# strobe would give one a screenshot.)
t0=$(now_ms)
for i in $(seq 1 10); do
  import -window root -depth 8 "rgb:$WORK/shot$i.rgb" 2>/dev/null || fail "no screenshot"
  sleep 0.3
done
took=$(($(now_ms) - t0))
pictures=$(md5sum "$WORK"/shot*.rgb | awk '{print $1}' | sort -u | wc -l)
allowed=$((2 * took / 1000 + 2))
[ "$pictures" -ge 2 ] || fail "the calm run does not change ($pictures picture)"
[ "$pictures" -le "$allowed" ] || fail "$pictures different pictures in $took ms"
xdotool key --clearmodifiers space
wait_app 20
[ "$STATUS" = 0 ] || fail "a key gave status $STATUS"
echo "ok ($pictures pictures in $took ms)"
