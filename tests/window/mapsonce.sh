#!/usr/bin/env bash
# The window is made and mapped once per run (no second window when the
# renderer starts), with the OpenGL renderer and with the software one.
. "$(dirname "$0")/common.sh"
start_xvfb 1280x1024
for renderer in default software; do
  "$MAPCOUNT" >"$WORK/maps" 2>"$WORK/maperr" &
  counter=$!
  for _ in $(seq 1 600); do grep -q ready "$WORK/maps" && break; sleep 0.05; done
  grep -q ready "$WORK/maps" || fail "the map counter did not start: $(cat "$WORK/maperr")"
  if [ "$renderer" = software ]; then export SDL_RENDER_DRIVER=software; fi
  start_app
  sleep 1 # a second window came 0.2 s after the first
  xdotool key --clearmodifiers space
  wait_app 20
  unset SDL_RENDER_DRIVER
  [ "$STATUS" = 0 ] || fail "$renderer: key press gave status $STATUS"
  kill -TERM "$counter"; wait "$counter"
  maps=$(tail -n 1 "$WORK/maps")
  [ "$maps" = 1 ] || fail "$renderer: $maps windows mapped in one run"
  echo "$renderer renderer: mapped once"
done
echo ok
