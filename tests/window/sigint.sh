#!/usr/bin/env bash
# SIGINT, SIGTERM and SIGHUP end the run through the program's own shutdown: status 0.
. "$(dirname "$0")/common.sh"
start_xvfb 800x600
for sig in INT TERM HUP; do
  start_app
  kill -s "$sig" "$APP_PID"
  wait_app 20
  [ "$STATUS" = 0 ] || fail "SIG$sig gave status $STATUS"
done
echo ok
