#!/usr/bin/env bash
# The screensaver module driven by the real XScreenSaver daemon: activated, it
# shows the picture on the whole screen; told to move on (-next) it is ended
# by SIGTERM, and dies by it as the stock modules do (read from the daemon's
# -verbose log); activity ends it. Nothing of it lands in the daemon's log. The daemon
# starts no module as root: it runs as nobody when the test runs as root.
# Needs: SAVER.
. "$(dirname "$0")/common.sh"
if ! command -v xscreensaver >/dev/null || ! command -v xscreensaver-command >/dev/null; then
  [ "${CI:-}" = true ] && fail "XScreenSaver is not installed"
  echo "skipped: XScreenSaver is not installed (apt-get install xscreensaver)"
  exit 77
fi
start_xvfb 1280x960
# Everything handed to the daemon's user (the saver, its home, the
# sanitizer's suppressions) is copied into a folder of the test's own that
# every user may enter: the checkout and $TMPDIR may be closed to others.
shared=$(mktemp -d /tmp/chromasweep-daemon-XXXXXX)
trap 'cleanup; rm -rf "$shared"' EXIT
chmod 755 "$shared"
home="$shared/home"
mkdir -p "$home"
cp "$SAVER" "$home/chromasweep-saver"
tsan=${TSAN_OPTIONS:-}
if [[ $tsan =~ suppressions=([^ ]+) ]] && [ -r "${BASH_REMATCH[1]}" ]; then
  cp "${BASH_REMATCH[1]}" "$home/tsan.supp"
  tsan=${tsan/suppressions=${BASH_REMATCH[1]}/suppressions=$home/tsan.supp}
fi
# A sanitizer build reports to stderr, which is the daemon's log: its options
# go through, so a report shows there (and fails the test below).
cat >"$home/.xscreensaver" <<CONFIG
mode: one
selected: 0
timeout: 0:30:00
cycle: 0:30:00
lock: False
fade: False
unfade: False
splash: False
dpmsEnabled: False
programs: "Chromasweep" $home/chromasweep-saver --root --delay 100000 \\n
CONFIG
as=()
if [ "$(id -u)" = 0 ]; then
  chown -R 65534:65534 "$home"
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
daemonenv=(env -i DISPLAY="$DISPLAY" HOME="$home" PATH=/usr/bin:/bin
           ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}"
           TSAN_OPTIONS="$tsan")
"${as[@]}" "${daemonenv[@]}" xscreensaver -no-splash -verbose >"$WORK/log" 2>&1 &
daemon=$!
stopdaemon() { kill "$daemon" 2>/dev/null; wait "$daemon" 2>/dev/null; }
command_() { "${as[@]}" "${daemonenv[@]}" xscreensaver-command "$@" >/dev/null 2>&1; }
for _ in $(seq 1 150); do command_ -time && break; sleep 0.2; done
running() { pgrep -f "^$home/chromasweep-saver" | head -n 1; }
# Whether pid still runs: a process that has ended but that no one has
# reaped yet (a zombie), or that is being reaped (dead), has ended.
alive() { [ -r "/proc/$1/stat" ] && ! awk '{exit ($3 == "Z" || $3 == "X") ? 0 : 1}' "/proc/$1/stat" 2>/dev/null; }

for round in activity next; do
  command_ -activate || { stopdaemon; fail "the daemon did not take -activate"; }
  pid=
  for _ in $(seq 1 300); do pid=$(running); [ -n "$pid" ] && break; sleep 0.1; done
  [ -n "$pid" ] || { stopdaemon; fail "the daemon did not start the saver: $(tail -n 5 "$WORK/log")"; }
  # The whole 1280x960 screen is 4:3: the picture fills it, lit.
  shown=
  for _ in $(seq 1 120); do # up to 30 s: a ThreadSanitizer build is slow
    sleep 0.25
    import -window root "$WORK/shot.png" 2>/dev/null || continue
    lit=$(convert "$WORK/shot.png" -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)
    corner=$(convert "$WORK/shot.png" -crop 64x48+0+0 +repage -format '%[fx:maxima.r+maxima.g+maxima.b]' info:)
    [ "$lit" != 0 ] && [ "$corner" != 0 ] && { shown=1; break; }
  done
  [ -n "$shown" ] || { stopdaemon; fail "$round: no picture on the screen"; }
  sleep 2 # the daemon takes no notice of activity just after it blanked
  t0=$(now_ms)
  if [ "$round" = next ]; then command_ -next; else xdotool mousemove_relative 7 7; fi
  while alive "$pid" && [ $(($(now_ms) - t0)) -lt 30000 ]; do sleep 0.01; done # a hang guard
  took=$(($(now_ms) - t0))
  # (once seen ended it has ended: asked again, a process being reaped may
  # still show for a moment)
  [ "$took" -lt 30000 ] || { stopdaemon; fail "$round: still running $took ms later: $(tail -n 12 "$WORK/log")"; }
  echo "$round: the saver ended in $took ms"
  [ "$round" = activity ] && sleep 1
  if [ "$round" = next ]; then
    for _ in $(seq 1 100); do grep -q "child pid $pid .*status" "$WORK/log" && break; sleep 0.1; done
    grep "child pid $pid " "$WORK/log" | grep -q "exited normally with SIGTERM$" ||
      { stopdaemon; fail "status in the daemon's log: $(grep "pid $pid" "$WORK/log")"; }
    command_ -deactivate
    sleep 0.5
  fi
done
stopdaemon
# Only the daemon's own lines: nothing the saver (or a sanitizer) printed.
if grep -v '^xscreensaver' "$WORK/log" | grep -E 'chromasweep|==[0-9]+==|runtime error' >/dev/null; then
  fail "the saver printed into the daemon's log: $(grep -v '^xscreensaver' "$WORK/log" | head -n 5)"
fi
echo ok
