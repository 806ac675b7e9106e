#!/usr/bin/env bash
# The window program on a Wayland compositor (sway, headless), with an X
# server reachable too: it goes to Wayland natively, full screen, with its
# app id, keeping the compositor awake; the picture at an exact 2x is one of
# the headless tool's frames; a key ends it with status 0. SDL_VIDEODRIVER
# set by the user still wins.
# Needs: PROGRAM, HEADLESS.
. "$(dirname "$0")/common.sh"
start_xvfb 640x480
calm_frames 5
start_sway 1280x960
launch "$PROGRAM" --calm --seed 5
wait_surface chromasweep
read -r visible fullscreen inhibit <<<"$(surface chromasweep)"
[ "$fullscreen" = 1 ] || fail "the window is not full screen"
[ "$inhibit" = true ] || fail "the window lets the compositor go idle"
# (soon: a calm run shows at most 10 generations a second, and the frames
# reach generation 100)
sleep 0.5
timeout 20 grim -t ppm "$WORK/shot.ppm" || fail "no screenshot"
frames_made
frame=$(matches_frame "$WORK/shot.ppm") || fail "the picture is none of the headless tool's frames"
press
wait_app 20
[ "$STATUS" = 0 ] || fail "a key gave status $STATUS"
! grep -q 'using X11' "$WORK/stderr" || fail "it fell back to X11: $(cat "$WORK/stderr")"
echo "native Wayland: $frame at 2x exactly; a key ended it"

# The user's SDL_VIDEODRIVER: X11, though the compositor is there.
SDL_VIDEODRIVER=x11 start_app "$PROGRAM" --seed 5
[ -z "$(surface chromasweep)" ] || fail "SDL_VIDEODRIVER=x11 still went to Wayland"
xdotool key --clearmodifiers space
wait_app 20
[ "$STATUS" = 0 ] || fail "a key on X11 gave status $STATUS"
[ ! -s "$WORK/stderr" ] || fail "SDL_VIDEODRIVER=x11 said: $(cat "$WORK/stderr")"
echo "SDL_VIDEODRIVER=x11: on the X server, nothing said"
