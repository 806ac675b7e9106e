# Shared by the window tests: a private Xvfb on a free display number, ended
# by its process id, and the program started on it.
# Needs: PROGRAM (the chromasweep binary).
set -u
# Leak reports under the sanitizers come from libdbus and the X libraries that
# SDL loads and unloads; our own memory is checked by the unit tests.
export ASAN_OPTIONS=detect_leaks=0
XVFB_PID=
APP_PID=
WORK=$(mktemp -d)
# A runtime folder of the test's own, with no Wayland compositor in it: the
# program goes to the private X server, never to the desktop's compositor.
export XDG_RUNTIME_DIR=$WORK/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY
FRAMES_PID=
cleanup() {
  [ -n "$FRAMES_PID" ] && { pkill -P "$FRAMES_PID"; kill "$FRAMES_PID"; } 2>/dev/null
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -s "$WORK/stderr" ] && { echo "--- the program's stderr:" >&2; head -c 20000 "$WORK/stderr" >&2; }
  exit 1
}

# start_xvfb WIDTHxHEIGHT: sets DISPLAY. Xvfb picks a free display number
# itself (-displayfd), so tests running side by side never share one.
start_xvfb() {
  local fdfile="$WORK/displayfd" n=
  # (-noreset: the server never resets between clients, so a client that
  # comes just as another leaves still finds it)
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset 3>"$fdfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 1 300); do
    n=$(head -n 1 "$fdfile" 2>/dev/null)
    [ -n "$n" ] && xdpyinfo -display ":$n" >/dev/null 2>&1 && { export DISPLAY=":$n"; return 0; }
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  fail "no Xvfb could be started"
}

# The program runs on two CPUs, as on a small machine: the first two of those
# this test may use (its own affinity mask, never fixed numbers), where it
# has two.
owncpus() {
  local list part cpus=()
  list=$(taskset -cp $$ 2>/dev/null | sed 's/.*: //') || return 0
  for part in ${list//,/ }; do
    if [[ $part == *-* ]]; then cpus+=($(seq "${part%-*}" "${part#*-}")); else cpus+=("$part"); fi
  done
  [ ${#cpus[@]} -ge 2 ] && echo "${cpus[0]},${cpus[1]}"
}
PIN=()
pair=$(owncpus)
[ -n "$pair" ] && PIN=(taskset -c "$pair")

# launch BINARY [ARG...]: starts it in the background with SIGINT at its
# default, output to $WORK/stdout and stderr; sets APP_PID
launch() {
  env --default-signal=INT "${PIN[@]}" "$@" </dev/null >"$WORK/stdout" 2>"$WORK/stderr" &
  APP_PID=$!
}

# start_app [BINARY [ARG...]]: launches the program (or BINARY) and waits for its
# window; sets APP_PID, WINDOW
start_app() {
  local cmd=("$@")
  [ ${#cmd[@]} -gt 0 ] || cmd=("$PROGRAM")
  launch "${cmd[@]}"
  WINDOW=
  local seen= retried=
  # SDL may replace its first window when the renderer starts, so wait until
  # the same window has been seen twice in a row.
  for _ in $(seq 1 150); do
    if ! kill -0 "$APP_PID" 2>/dev/null; then
      # Now and then (twice in many runs, under ThreadSanitizer) libX11 could
      # not connect to a fresh Xvfb that had just answered xdpyinfo. Once, with
      # the server still answering, that is the server's doing: start again.
      # Decided by the status (1: no display), never by standard error, which
      # a test may have closed.
      wait "$APP_PID" 2>/dev/null
      local early=$?
      if [ -z "$retried" ] && [ "$early" = 1 ] && xdpyinfo >/dev/null 2>&1; then
        echo "note: no connection to $DISPLAY at the first start; starting again" >&2
        retried=1
        launch "${cmd[@]}"
        continue
      fi
      fail "program ended early: $(cat "$WORK/stderr")"
    fi
    seen=$(xdotool search --onlyvisible --name '^chromasweep( |$)' 2>/dev/null | tail -n 1)
    if [ -n "$seen" ] && [ "$seen" = "$WINDOW" ]; then break; fi
    WINDOW=$seen
    sleep 0.3
  done
  [ -n "$WINDOW" ] && [ "$seen" = "$WINDOW" ] || fail "no window appeared"
}

# now_ms: a steady clock in milliseconds
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# wait_app SECONDS: waits for the program; sets STATUS (or fails on a hang)
wait_app() {
  local i
  for i in $(seq 1 $(($1 * 100))); do
    if ! kill -0 "$APP_PID" 2>/dev/null; then
      wait "$APP_PID"; STATUS=$?; APP_PID=; return 0
    fi
    sleep 0.01
  done
  fail "program did not end within $1 s"
}

# calm_frames SEED: makes the headless tool's calm frames of SEED
# (generations 0, 5, ... 100) in the background, while the test goes on (a
# sanitizer build takes a while); frames_made waits for them.
calm_frames() {
  mkdir -p "$WORK/frames"
  { "$HEADLESS" --seed "$1" --generations 0 --quiet --png "$WORK/frames/start.png" &&
      "$HEADLESS" --seed "$1" --generations 100 --every 5 --quiet --frames "$WORK/frames/run"; } &
  FRAMES_PID=$!
}

frames_made() {
  wait "$FRAMES_PID" || fail "no headless frames"
  FRAMES_PID=
}

# matches_frame SHOT: whether the screenshot (at exactly 2x: it is sampled
# down to the grid) is one of calm_frames' frames, once made; prints its name.
matches_frame() {
  local shot frame
  shot=$(convert "$1" -sample 640x480 rgb:- | md5sum)
  for frame in "$WORK/frames/start.png" "$WORK/frames/run"/*.png; do
    [ "$(convert "$frame" rgb:- | md5sum)" = "$shot" ] && { echo "${frame##*/}"; return 0; }
  done
  return 1
}

# wait_title TITLE: until the window ($WINDOW) has that title (the program
# names the seed once the run has one); fails after 5 s.
wait_title() {
  local now=
  for _ in $(seq 1 50); do
    now=$(xdotool getwindowname "$WINDOW" 2>/dev/null)
    [ "$now" = "$1" ] && return 0
    sleep 0.1
  done
  fail "the title is '$now', not '$1'"
}
