#!/usr/bin/env bash
# How soon each front end ends when told to or when its display goes away,
# in milliseconds, RUNS times each (the tests check only that it does):
#   - the headless tool, SIGTERM 3 s into a --scale 8 video of each codec;
#   - the window program, its display server killed under it (Xvfb);
#   - the saver, SIGTERM while its display server is stopped (its watchdog).
#   bench/stop_measure.sh [BUILD_DIR]      (default build; RUNS=3)
set -u
build=${1:-build}
runs=${RUNS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
now_ms() { echo $(($(date +%s%N) / 1000000)); }
xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/fd" >/dev/null 2>&1 &
  server=$!
  for _ in $(seq 50); do [ -s "$work/fd" ] && break; sleep 0.1; done
  export DISPLAY=:$(head -n 1 "$work/fd")
  : >"$work/fd"
}
for video in s.mp4 s.mkv s.webm; do
  for _ in $(seq "$runs"); do
    "$build/chromasweep-headless" --seed 2 --generations 100000 --quiet --scale 8 \
      --video "$work/$video" &
    p=$!
    sleep 3
    t0=$(now_ms)
    kill -TERM $p
    wait $p
    status=$?
    echo "headless --scale 8 $video: SIGTERM -> exit $(($(now_ms) - t0)) ms (status $status)"
  done
done
for _ in $(seq "$runs"); do
  xvfb
  "$build/chromasweep" </dev/null 2>/dev/null &
  p=$!
  sleep 3
  t0=$(now_ms)
  kill -KILL $server
  wait $server 2>/dev/null
  wait $p
  status=$?
  echo "window: server killed -> exit $(($(now_ms) - t0)) ms (status $status)"
done
for _ in $(seq "$runs"); do
  xvfb
  "$build/chromasweep-saver" --root --delay 20000 --every 1 2>/dev/null &
  p=$!
  sleep 2
  kill -STOP $server
  t0=$(now_ms)
  kill -TERM $p
  wait $p
  status=$?
  echo "saver: SIGTERM, server stopped -> exit $(($(now_ms) - t0)) ms (status $status)"
  kill -CONT $server
  kill $server
  wait $server 2>/dev/null
done
