#!/usr/bin/env bash
# A display server that stops answering cannot keep the program alive: after
# SIGTERM, SIGINT or SIGHUP the program is gone (its 2-second watchdog ends
# it), ended by that signal; at start-up too,
# against a server that accepts the connection and never replies.
. "$(dirname "$0")/common.sh"
SILENT_PID=
trap '[ -n "$SILENT_PID" ] && kill "$SILENT_PID" 2>/dev/null; cleanup' EXIT
start_xvfb 1024x768
for sig in TERM INT HUP; do
  start_app
  sleep 0.5
  kill -STOP "$XVFB_PID"
  sleep 0.3
  t0=$(now_ms)
  kill -s "$sig" "$APP_PID"
  wait_app 12
  took=$(($(now_ms) - t0))
  kill -CONT "$XVFB_PID"
  # the server catches up with what waited while it was stopped
  for _ in $(seq 1 300); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  echo "SIG$sig with a stopped server: gone after $took ms, status $STATUS"
done

"$SILENTSERVER" >"$WORK/silent" &
SILENT_PID=$!
for _ in $(seq 1 300); do [ -s "$WORK/silent" ] && break; sleep 0.1; done
n=$(cat "$WORK/silent")
[ -n "$n" ] || fail "no silent server"
env --default-signal=INT DISPLAY="127.0.0.1:$n" "${PIN[@]}" "$PROGRAM" </dev/null >/dev/null 2>&1 &
APP_PID=$!
sleep 1
kill -0 "$APP_PID" 2>/dev/null || fail "the program did not wait on the silent server"
t0=$(now_ms)
kill -TERM "$APP_PID"
wait_app 12
took=$(($(now_ms) - t0))
echo "SIGTERM while the server never answers: gone after $took ms, status $STATUS"
echo ok
