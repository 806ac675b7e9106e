#!/usr/bin/env bash
# With no display server at all the driver's mode message goes to standard
# output and the program ends with status 1.
. "$(dirname "$0")/common.sh"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
PROGRAM_OUT="$WORK/out"
timeout 60 "$PROGRAM" </dev/null >"$PROGRAM_OUT" 2>"$WORK/err"
status=$?
[ "$status" = 1 ] || fail "status $status, stderr: $(cat "$WORK/err")"
printf '\r\nMode not supported on this card.\r\n' | cmp -s - "$PROGRAM_OUT" ||
  fail "unexpected output: $(od -c "$PROGRAM_OUT")"
echo ok
