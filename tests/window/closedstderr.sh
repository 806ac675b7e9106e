#!/usr/bin/env bash
# Started with standard error closed, while the GL library has things to say
# on it (LIBGL_DEBUG, a cache folder it cannot write): the window opens and a
# key ends the run with 0. Descriptor 2 must never be the display connection.
. "$(dirname "$0")/common.sh"
start_xvfb 800x600
mkdir -p "$WORK/cache" && chmod 0555 "$WORK/cache"
launch() {
  env --default-signal=INT LIBGL_DEBUG=verbose XDG_CACHE_HOME="$WORK/cache" "${PIN[@]}" "$1" \
    </dev/null >"$WORK/stdout" 2>&- &
  APP_PID=$!
}
start_app
xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
xdotool key --clearmodifiers space
wait_app 20
[ "$STATUS" = 0 ] || fail "key press gave status $STATUS"
echo ok
