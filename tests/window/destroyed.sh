#!/usr/bin/env bash
# Another client destroying the window (as a task manager or a desktop's
# clean-up does) ends the run as closing it does: status 0, at once, with
# no X error said.
. "$(dirname "$0")/common.sh"
start_xvfb 1024x768
start_app
xdotool windowclose "$WINDOW" || fail "could not destroy the window"
# (A frame drawn just as the window went sends the software GL driver into
# a huge buffer for the lost drawable: fast natively, up to 20 s under
# ThreadSanitizer. The guard is for a hang, not for that.)
wait_app 120
[ "$STATUS" = 0 ] || fail "window destroyed: status $STATUS"
grep -q "X error" "$WORK/stderr" && fail "an X error was said: $(cat "$WORK/stderr")"
echo ok
