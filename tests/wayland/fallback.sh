#!/usr/bin/env bash
# A Wayland socket that SDL's Wayland driver cannot be given (a compositor
# with no seat, on which SDL would crash; one that does not answer): the
# window program falls back to X11, says so once, and a key ends it.
# Needs: PROGRAM.
. "$(dirname "$0")/../window/common.sh"
command -v python3 >/dev/null || { echo "skipped: python3 is not installed"; exit 77; }
FAKE_PID=
trap '[ -n "$FAKE_PID" ] && kill "$FAKE_PID" 2>/dev/null; cleanup' EXIT
start_xvfb 640x480
while read -r mode said; do
  python3 "$(dirname "$0")/fakecompositor.py" "$XDG_RUNTIME_DIR/wayland-fake" "$mode" >"$WORK/fake" &
  FAKE_PID=$!
  for _ in $(seq 1 100); do grep -q ready "$WORK/fake" && break; sleep 0.1; done
  WAYLAND_DISPLAY=wayland-fake start_app "$PROGRAM" --seed 5
  xdotool key --clearmodifiers space
  wait_app 20
  [ "$STATUS" = 0 ] || fail "$mode: a key gave status $STATUS"
  expected="chromasweep: the Wayland compositor at '$XDG_RUNTIME_DIR/wayland-fake' $said; using X11"
  [ "$(cat "$WORK/stderr")" = "$expected" ] || fail "$mode: stderr was: $(cat "$WORK/stderr")"
  kill "$FAKE_PID"
  wait "$FAKE_PID" 2>/dev/null
  FAKE_PID=
  echo "$mode: on X11, said once"
done <<'ROWS'
noseat offers no seat (no keyboard or pointer)
silent does not answer
ROWS
