#!/usr/bin/env bash
# Another client destroying the window (as a task manager or a desktop's
# clean-up does) ends the run as closing it does: status 0, at once, with
# no X error said.
. "$(dirname "$0")/common.sh"
start_xvfb 1024x768
start_app
xdotool windowclose "$WINDOW" || fail "could not destroy the window"
wait_app 20
[ "$STATUS" = 0 ] || fail "window destroyed: status $STATUS"
grep -q "X error" "$WORK/stderr" && fail "an X error was said: $(cat "$WORK/stderr")"
echo ok
