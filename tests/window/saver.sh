#!/usr/bin/env bash
# The screensaver module without its daemon: the window it is given (resized,
# tiny, of the preview's shape, then destroyed), a window that is not there,
# the root window at an exact scale (the frame equals the headless tool's),
# its own window closed by the window manager, signals (it ends by each, as a
# host expects, also with the display server stopped), a window far larger
# than the screen, bad values, no display.
# Needs: SAVER, HEADLESS, HOSTWINDOW, WMCLOSE.
. "$(dirname "$0")/common.sh"
# The host window's process waits on its standard input, which this shell
# holds: end it too on the way out.
host=
trap 'if [ -n "$host" ]; then kill "$host" 2>/dev/null; fi; cleanup' EXIT
start_xvfb 1280x960

# lit X Y W H: prints the brightest channel sum in that part of the screen
lit() {
  import -window root "$WORK/shot.png" || fail "no screenshot"
  convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage -format '%[fx:maxima.r+maxima.g+maxima.b]' info:
}
# until_lit X Y W H: waits (up to 30 s: a ThreadSanitizer build is slow) for a lit picture there
until_lit() {
  for _ in $(seq 1 120); do [ "$(lit "$@")" != 0 ] && return 0; sleep 0.25; done
  return 1
}

# 1. A window it is given, resized while it runs, then destroyed.
coproc HOST { "$HOSTWINDOW" 800 600; }
host=$HOST_PID
read -r id <&"${HOST[0]}"
ask() { echo "$*" >&"${HOST[1]}"; read -r _ <&"${HOST[0]}"; }
"$SAVER" --window-id "$id" --delay 50000 --every 1 >"$WORK/stdout" 2>"$WORK/stderr" &
APP_PID=$!
# 800x600 is 4:3: the picture fills it.
until_lit 0 0 800 600 || fail "nothing drawn in the given window"
for size in "300 225" "1 1" "725 407" "640 480" "1280 960"; do
  ask size $size
  sleep 0.3
  kill -0 "$APP_PID" 2>/dev/null || fail "ended when the window became ${size/ /x}"
done
# 725x407 (the preview's shape) shows a 543x407 picture with bars at the
# sides (until the saver has drawn it, the window may hold the last frame).
ask size 725 407
fitted=
for _ in $(seq 1 120); do
  [ "$(lit 91 0 543 407)" != 0 ] && [ "$(lit 0 0 90 407)" = 0 ] && [ "$(lit 636 0 89 407)" = 0 ] &&
    { fitted=1; break; }
  sleep 0.25
done
[ -n "$fitted" ] || fail "at 725x407: picture lit $(lit 91 0 543 407), bars $(lit 0 0 90 407) and $(lit 636 0 89 407)"
t0=$(now_ms)
ask destroy
wait_app 10
took=$(($(now_ms) - t0))
[ "$STATUS" = 0 ] || fail "status $STATUS when its window was destroyed"
[ -s "$WORK/stderr" ] && fail "said something when its window went away"
exec {HOST[1]}>&-
wait "$host"
echo "given window: followed resizes, ended in $took ms when destroyed"

# 1b. A window far larger than the screen: only what can be seen is drawn.
coproc HOST { "$HOSTWINDOW" 30000 30000; }
host=$HOST_PID
read -r id <&"${HOST[0]}"
"$SAVER" --window-id "$id" --delay 50000 --every 1 >"$WORK/stdout" 2>"$WORK/stderr" &
APP_PID=$!
until_lit 0 0 1280 960 || fail "nothing drawn in the 30000x30000 window"
sleep 1
kill -0 "$APP_PID" 2>/dev/null || { wait "$APP_PID"; fail "the 30000x30000 window ended it: status $?"; }
ask destroy
wait_app 30
[ "$STATUS" = 0 ] || fail "status $STATUS when the 30000x30000 window was destroyed"
exec {HOST[1]}>&-
wait "$host"

# 2. The window named by XSCREENSAVER_WINDOW, upper-case hex, the same way.
coproc HOST { "$HOSTWINDOW" 640 480; }
host=$HOST_PID
read -r id <&"${HOST[0]}"
XSCREENSAVER_WINDOW=$(printf '0X%X' "$id") "$SAVER" --delay 50000 >"$WORK/stdout" 2>"$WORK/stderr" &
APP_PID=$!
until_lit 0 0 640 480 || fail "nothing drawn in the XSCREENSAVER_WINDOW window"
ask destroy
wait_app 10
[ "$STATUS" = 0 ] || fail "status $STATUS when the XSCREENSAVER_WINDOW window was destroyed"
exec {HOST[1]}>&-
wait "$host"

# 3. A window that is not there: 0, one line.
"$SAVER" --window-id 0x3fffff1 >/dev/null 2>"$WORK/err"
status=$?
[ "$status" = 0 ] && [ "$(wc -l <"$WORK/err")" = 1 ] || fail "missing window: status $status, $(cat "$WORK/err")"

# 4. The root window at an exact scale (2): the frame is the headless tool's.
"$SAVER" --root --seed 5 --every 7 --delay 10000000 >"$WORK/stdout" 2>"$WORK/stderr" &
APP_PID=$!
"$HEADLESS" --seed 5 --generations 7 --quiet --png "$WORK/expected.png" || fail "no headless frame"
until_lit 0 0 1280 960 || fail "nothing drawn in the root window"
sleep 0.5
import -window root "$WORK/root.png"
convert "$WORK/root.png" -sample 640x480 "$WORK/cells.png"
differ=$(compare -metric AE "$WORK/cells.png" "$WORK/expected.png" /dev/null 2>&1)
[ "$differ" = 0 ] || fail "the root window's frame differs from the headless tool's in $differ cells"
# and it changed nothing of the root window but its pixels: SIGTERM ends it
# by that signal, as the host expects.
t0=$(now_ms)
kill -TERM "$APP_PID"
wait_app 10
took=$(($(now_ms) - t0))
[ "$STATUS" = 143 ] || fail "SIGTERM gave status $STATUS, not death by SIGTERM (143)"
echo "root window: generation 7 exactly as the headless tool's; SIGTERM ended it in $took ms"

# 4b. --fps, as XScreenSaver's "Show frame rate" gives it: white text on
# black in the bottom left corner, where the picture alone has its colours.
# colours X Y W H: the distinct colours in that part of the screen
colours() {
  import -window root "$WORK/shot.png" || fail "no screenshot"
  convert "$WORK/shot.png" -crop "$3x$4+$1+$2" +repage -unique-colors -depth 8 txt:- |
    tail -n +2 | awk '{print $3}' | sort | tr '\n' ' '
}
for fps in "" --fps; do
  "$SAVER" --root --seed 5 --every 1 --delay 100000 $fps >"$WORK/stdout" 2>"$WORK/stderr" &
  APP_PID=$!
  until_lit 0 0 1280 960 || fail "nothing drawn in the root window ($fps)"
  sleep 1.5
  got=$(colours 7 943 24 8) # (inside the text's box: "FPS:" on black, 6x13 a letter)
  kill -TERM "$APP_PID"
  wait_app 10
  if [ -n "$fps" ]; then
    [ "$got" = "#000000 #FFFFFF " ] || fail "--fps: the corner holds $got, not white text on black"
    [ -s "$WORK/stderr" ] && fail "--fps said: $(cat "$WORK/stderr")"
  else
    [ "$got" != "#000000 #FFFFFF " ] || fail "without --fps the corner is white on black"
  fi
done
echo "--fps: the rate in the corner, white on black"

# 5. Its own window, closed by the window manager; SIGINT and SIGHUP.
for way in close INT HUP; do
  env --default-signal=INT "$SAVER" --window --delay 100000 >"$WORK/stdout" 2>"$WORK/stderr" &
  APP_PID=$!
  own=
  for _ in $(seq 1 200); do # up to 20 s on a loaded machine
    own=$(xdotool search --name '^chromasweep-saver$' 2>/dev/null | head -n 1)
    [ -n "$own" ] && break
    kill -0 "$APP_PID" 2>/dev/null || { wait "$APP_PID"; fail "$way: ended with $? before its window showed"; }
    sleep 0.1
  done
  [ -n "$own" ] || fail "$way: no window of its own"
  sleep 0.3
  xdotool key --window "$own" space 2>/dev/null # keys are ignored
  sleep 0.2
  kill -0 "$APP_PID" 2>/dev/null || fail "a key ended it"
  if [ "$way" = close ]; then "$WMCLOSE" "$own"; else kill -"$way" "$APP_PID"; fi
  wait_app 10
  case $way in close) want=0 ;; INT) want=130 ;; HUP) want=129 ;; esac
  [ "$STATUS" = "$want" ] || fail "its own window, $way: status $STATUS, not $want"
done

# 5b. SIGTERM while the display server is stopped: the watchdog ends it, by SIGTERM.
"$SAVER" --root --delay 20000 --every 1 >"$WORK/stdout" 2>"$WORK/stderr" &
APP_PID=$!
until_lit 0 0 1280 960 || fail "nothing drawn before the server was stopped"
kill -STOP "$XVFB_PID"
kill -TERM "$APP_PID"
wait_app 30
kill -CONT "$XVFB_PID"
[ "$STATUS" = 143 ] || fail "SIGTERM with the server stopped: status $STATUS"

# 6. Bad values: 2, one line, before anything else.
for args in "--window-id -1" "--window-id 12z" "--window-id 0" "--window-id 0x" "--delay 10000001" \
            "--every 0" "--every 1001" "--seed -1" "--seed 12z" "--seed" "--restart -1" "--colour red" "--delay"; do
  "$SAVER" $args >/dev/null 2>"$WORK/err"
  status=$?
  [ "$status" = 2 ] && [ "$(grep -vc "^Try '.* --help' for more information\.$" "$WORK/err")" = 1 ] ||
    fail "$args: status $status, $(cat "$WORK/err")"
done
XSCREENSAVER_WINDOW=bad "$SAVER" >/dev/null 2>"$WORK/err"
status=$?
[ "$status" = 2 ] && grep -q "^chromasweep-saver: XSCREENSAVER_WINDOW: 'bad' is not a number" "$WORK/err" ||
  fail "XSCREENSAVER_WINDOW=bad: status $status, $(cat "$WORK/err")"

# 7. No display: 1, one line, at once.
for display in "" ":9999" $'\e[31m'; do
  DISPLAY=$display timeout 10 "$SAVER" >/dev/null 2>"$WORK/err"
  status=$?
  [ "$status" = 1 ] && [ "$(wc -l <"$WORK/err")" = 1 ] || fail "no display '$display': status $status"
  grep -q $'\e' "$WORK/err" && fail "DISPLAY's escape went to the terminal: $(od -c "$WORK/err")"
done
echo ok
