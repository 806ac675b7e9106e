#!/usr/bin/env bash
# The colours shown are the palette's, channel for channel, whichever pixel
# order the renderer's texture has: quarters of red, green, blue and orange
# (6-bit 63 is 8-bit 255, 32 is 130), with the OpenGL and software renderers.
. "$(dirname "$0")/common.sh"
start_xvfb 1280x960
for renderer in default software; do
  if [ "$renderer" = software ]; then export SDL_RENDER_DRIVER=software; fi
  launch() {
    env --default-signal=INT "${PIN[@]}" "$1" colours </dev/null >"$WORK/stdout" 2>"$WORK/stderr" &
    APP_PID=$!
  }
  start_app "$CHECKERBOARD"
  unset SDL_RENDER_DRIVER
  for _ in $(seq 1 300); do grep -q drawn "$WORK/stdout" && break; sleep 0.1; done
  got=
  for _ in $(seq 1 120); do
    sleep 0.25
    import -window root "$WORK/shot.png" || fail "no screenshot"
    got=$(for at in 320,240 960,240 320,720 960,720; do
            convert "$WORK/shot.png" -format "%[pixel:p{$at}] " info:
          done)
    [ "$got" = "srgb(255,0,0) srgb(0,255,0) srgb(0,0,255) srgb(255,130,0) " ] && break
  done
  [ "$got" = "srgb(255,0,0) srgb(0,255,0) srgb(0,0,255) srgb(255,130,0) " ] ||
    fail "$renderer renderer: quarters show $got"
  echo "$renderer renderer: colours as in the palette"
  xdotool key --clearmodifiers space
  wait_app 20
done
echo ok
