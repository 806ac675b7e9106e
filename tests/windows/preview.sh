#!/usr/bin/env bash
# chromasweep.scr /p HWND (and /p:HWND) under Wine, in the window of a small
# host as Screen Saver Settings' preview: it draws a changing picture there,
# and ends when the host closes the window.
# Needs: BUILD, WINEPREFIX.
. "$(dirname "$0")/common.sh"
start_xvfb 640x480
# the default settings (two frames a second), whatever another test set
"$WINE" reg delete 'HKCU\Software\chromasweep' /f >/dev/null 2>&1
for form in "" colon; do
  rm -f "$WORK/in"
  mkfifo "$WORK/in"
  "$WINE" "$BUILD/previewhost.exe" "$(winpath "$BUILD/chromasweep.scr")" $form <"$WORK/in" >"$WORK/stdout" \
    2>"$WORK/stderr" &
  APP_PID=$!
  exec 4>"$WORK/in"
  for _ in $(seq 1 200); do grep -q started "$WORK/stdout" && break; sleep 0.1; done
  grep -q started "$WORK/stdout" || fail "the host did not start"
  host=
  for _ in $(seq 1 100); do
    host=$(xdotool search --onlyvisible --name '^previewhost$' 2>/dev/null | head -n 1)
    [ -n "$host" ] && break
    sleep 0.1
  done
  [ -n "$host" ] || fail "no host window"
  sleep 2
  import -window "$host" "$WORK/a.png" 2>/dev/null || fail "no screenshot"
  sleep 1.5 # the saver's default pace is two frames a second
  import -window "$host" "$WORK/b.png" 2>/dev/null || fail "no screenshot"
  colours=$(convert "$WORK/a.png" -format %k info:)
  [ "$colours" -ge 16 ] || fail "no picture in the preview ($colours colours)"
  [ "$(compare -metric AE "$WORK/a.png" "$WORK/b.png" /dev/null 2>&1)" != 0 ] ||
    fail "the preview's picture does not change"
  echo closed >&4
  exec 4>&-
  wait_app 30
  [ "$STATUS" = 0 ] || fail "/p${form:+:}: $(cat "$WORK/stderr")"
  echo "ok: /p${form:+:} drew $colours colours, changing, and ended with its window"
done
