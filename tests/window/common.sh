# Shared by the window tests: a private Xvfb on a free display number, ended
# by its process id, and the program started on it.
# Needs: PROGRAM (the chromasweep binary).
set -u
# Leak reports under the sanitizers come from libdbus and the X libraries that
# SDL loads and unloads; our own memory is checked by the unit tests.
export ASAN_OPTIONS=detect_leaks=0
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
XVFB_PID=
APP_PID=
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# start_xvfb WIDTHxHEIGHT: sets DISPLAY
start_xvfb() {
  local n
  for n in $(seq 90 190); do
    [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] && continue
    Xvfb ":$n" -screen 0 "${1}x24" -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 1 100); do
      if xdpyinfo -display ":$n" >/dev/null 2>&1; then export DISPLAY=":$n"; return 0; fi
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; XVFB_PID=
  done
  fail "no Xvfb could be started"
}

# start_app: starts the program with SIGINT at its default; sets APP_PID, WINDOW
start_app() {
  env --default-signal=INT "$PROGRAM" </dev/null >"$WORK/stdout" 2>"$WORK/stderr" &
  APP_PID=$!
  WINDOW=
  local seen=
  # SDL may replace its first window when the renderer starts, so wait until
  # the same window has been seen twice in a row.
  for _ in $(seq 1 150); do
    kill -0 "$APP_PID" 2>/dev/null || fail "program ended early: $(cat "$WORK/stderr")"
    seen=$(xdotool search --onlyvisible --name '^chromasweep$' 2>/dev/null | tail -n 1)
    if [ -n "$seen" ] && [ "$seen" = "$WINDOW" ]; then break; fi
    WINDOW=$seen
    sleep 0.3
  done
  [ -n "$WINDOW" ] && [ "$seen" = "$WINDOW" ] || fail "no window appeared"
}

# wait_app SECONDS: waits for the program; sets STATUS (or fails on a hang)
wait_app() {
  local i
  for i in $(seq 1 $(($1 * 10))); do
    if ! kill -0 "$APP_PID" 2>/dev/null; then
      wait "$APP_PID"; STATUS=$?; APP_PID=; return 0
    fi
    sleep 0.1
  done
  fail "program did not end within $1 s"
}

WORK=$(mktemp -d)
