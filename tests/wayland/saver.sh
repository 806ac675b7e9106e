#!/usr/bin/env bash
# The screensaver on a Wayland compositor (sway, headless): run by swayidle
# as the README says, it starts when the compositor goes idle, shows full
# screen with its app id without keeping the compositor awake (the picture at
# an exact 2x is the headless tool's frame), and a key brings swayidle's
# resume, which ends it. Started by hand, a key ends it with status 0.
# Needs: SAVER, HEADLESS.
. "$(dirname "$0")/common.sh"
command -v swayidle >/dev/null || { echo "skipped: swayidle is not installed"; exit 77; }
IDLE_PID=
trap '[ -n "$IDLE_PID" ] && kill "$IDLE_PID" 2>/dev/null
      [ -s "$WORK/saver.pid" ] && kill "$(cat "$WORK/saver.pid")" 2>/dev/null; stop_sway' EXIT
start_sway 1280x960
"$HEADLESS" --seed 5 --generations 7 --quiet --png "$WORK/expected.png" || fail "no headless frame"

# 1. Under swayidle: start on timeout, end on resume.
swayidle -w timeout 2 "'$SAVER' --seed 5 --every 7 --delay 10000000 2>'$WORK/stderr' &
                       echo \$! >'$WORK/saver.pid'" \
  resume "touch '$WORK/resumed'; kill \$(cat '$WORK/saver.pid')" >"$WORK/swayidle.log" 2>&1 &
IDLE_PID=$!
for _ in $(seq 1 100); do [ -s "$WORK/saver.pid" ] && break; sleep 0.1; done
[ -s "$WORK/saver.pid" ] || fail "swayidle's timeout did not start the saver"
saver=$(cat "$WORK/saver.pid")
wait_surface chromasweep-saver
read -r visible fullscreen inhibit <<<"$(surface chromasweep-saver)"
[ "$fullscreen" = 1 ] || fail "the saver is not full screen"
[ "$inhibit" = false ] || fail "the saver keeps the compositor awake"
sleep 1
timeout 20 grim -t ppm "$WORK/shot.ppm" || fail "no screenshot"
convert "$WORK/shot.ppm" -sample 640x480 "$WORK/cells.png"
differ=$(compare -metric AE "$WORK/cells.png" "$WORK/expected.png" /dev/null 2>&1)
[ "$differ" = 0 ] || fail "the saver's frame differs from the headless tool's in $differ cells"
press
for _ in $(seq 1 100); do [ -e "$WORK/resumed" ] && break; sleep 0.1; done
[ -e "$WORK/resumed" ] || fail "no resume after a key"
kill "$IDLE_PID"
IDLE_PID=
for _ in $(seq 1 100); do kill -0 "$saver" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$saver" 2>/dev/null || fail "the saver did not end on resume"
echo "under swayidle: started when idle, generation 7 exactly at 2x, ended on resume"

# 2. Started by hand: a key ends it, with status 0.
wait_gone() { for _ in $(seq 1 100); do [ -z "$(surface chromasweep-saver)" ] && return; sleep 0.1; done; }
wait_gone
launch "$SAVER" --seed 5
wait_surface chromasweep-saver
press
wait_app 20
[ "$STATUS" = 0 ] || fail "a key gave status $STATUS"
echo "by hand: a key ended it with status 0"
