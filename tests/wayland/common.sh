# Shared by the Wayland tests: a private sway on its headless backend (as an
# unprivileged user when the test runs as root: sway refuses root), with a
# runtime folder of its own, ended by its process id; the window tests'
# helpers (common.sh there) for the rest.
# Needs: sway, grim, wtype (and swayidle for the saver's test).
. "$(dirname "$0")/../window/common.sh"
for tool in sway swaymsg grim wtype python3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
SWAY_PID=
SWAY_RUNTIME=
stop_sway() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
  [ -n "$SWAY_PID" ] && kill "$SWAY_PID" 2>/dev/null
  SWAY_PID=
  cleanup
  [ -n "$SWAY_RUNTIME" ] && rm -rf "$SWAY_RUNTIME"
}
trap stop_sway EXIT

# start_sway WIDTHxHEIGHT: one headless output of that size; sets
# WAYLAND_DISPLAY, SWAYSOCK and XDG_RUNTIME_DIR for the clients.
start_sway() {
  local as=()
  if [ "$(id -u)" = 0 ]; then
    # nobody's, in /tmp, which every user can reach (the test's own folder
    # may not be).
    id -u nobody >/dev/null 2>&1 || { echo "skipped: no user 'nobody' to run sway as"; exit 77; }
    SWAY_RUNTIME=$(mktemp -d -p /tmp chromasweep-sway.XXXXXX)
    chown nobody "$SWAY_RUNTIME"
    as=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
  else
    SWAY_RUNTIME=$(mktemp -d)
  fi
  chmod 700 "$SWAY_RUNTIME"
  cat >"$SWAY_RUNTIME/config" <<CONFIG
output HEADLESS-1 resolution $1 position 0 0
xwayland disable
default_border none
CONFIG
  env -i PATH="$PATH" HOME="$SWAY_RUNTIME" XDG_RUNTIME_DIR="$SWAY_RUNTIME" WLR_BACKENDS=headless \
    WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 "${as[@]}" sway -c "$SWAY_RUNTIME/config" \
    >"$WORK/sway.log" 2>&1 &
  SWAY_PID=$!
  local socket= ipc=
  for _ in $(seq 1 200); do
    kill -0 "$SWAY_PID" 2>/dev/null || fail "sway ended: $(tail -n 5 "$WORK/sway.log")"
    socket=$(cd "$SWAY_RUNTIME" && ls wayland-? 2>/dev/null | head -n 1)
    ipc=$(ls "$SWAY_RUNTIME"/sway-ipc.*.sock 2>/dev/null | head -n 1)
    if [ -n "$socket" ] && [ -n "$ipc" ] && timeout 10 swaymsg -s "$ipc" -t get_outputs >/dev/null 2>&1
    then
      export XDG_RUNTIME_DIR=$SWAY_RUNTIME WAYLAND_DISPLAY=$socket SWAYSOCK=$ipc
      return 0
    fi
    sleep 0.1
  done
  fail "sway did not start: $(tail -n 5 "$WORK/sway.log")"
}

# surface APPID: "VISIBLE FULLSCREEN INHIBIT" of the first view with that app
# id (true/false, 1/0, true/false), or nothing.
surface() {
  timeout 10 swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def views(n):
    yield n
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        yield from views(c)
for v in views(json.load(sys.stdin)):
    if v.get("app_id") == sys.argv[1]:
        print(str(v.get("visible")).lower(), v.get("fullscreen_mode"),
              str(v.get("inhibit_idle")).lower())
        break' "$1"
}

# wait_surface APPID: until a view of it is visible (60 s at most: the
# sanitizer builds start slowly); fails otherwise.
wait_surface() {
  for _ in $(seq 1 300); do
    case $(surface "$1") in true*) return 0 ;; esac
    [ -z "$APP_PID" ] || kill -0 "$APP_PID" 2>/dev/null || fail "$1 ended early"
    sleep 0.2
  done
  fail "no surface of $1 appeared"
}

# press: one key through a virtual keyboard, half a second after it is made,
# so that the program has bound the new keyboard before the key comes.
press() {
  timeout 20 wtype -s 500 a || fail "wtype failed"
}
