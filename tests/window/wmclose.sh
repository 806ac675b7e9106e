#!/usr/bin/env bash
# The window manager's close request ends the run with status 0.
. "$(dirname "$0")/common.sh"
start_xvfb 1024x768
start_app
"$WMCLOSE" "$WINDOW" || fail "could not send the close request"
wait_app 20
[ "$STATUS" = 0 ] || fail "close request gave status $STATUS"
echo ok
