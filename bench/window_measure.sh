#!/usr/bin/env bash
# Measures the window program from outside, under Xvfb, on two CPUs, at
# each screen size: presents per second and their cost (a preload library
# that times SDL_RenderPresent), exec to first frame, and the share of wall
# time the program's thread spends in the program's own code (perf).
#
#   bench/window_measure.sh [BUILD_DIR]     (default build/, a Release build)
set -u
build=${1:-build}
program=$build/chromasweep
preload=$build/bench/libpresentcount.so
pin=()
taskset -c 2,3 true 2>/dev/null && pin=(taskset -c 2,3)
work=$(mktemp -d)
for size in ${SIZES:-1280x1024 1920x1080 3840x2160}; do
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/fd" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 1 50); do [ -s "$work/fd" ] && break; sleep 0.1; done
  export DISPLAY=:$(head -n1 "$work/fd")
  env --default-signal=INT LD_PRELOAD="$preload" PRESENTCOUNT_OUT="$work/presents" \
    "${pin[@]}" "$program" </dev/null >/dev/null 2>&1 &
  app=$!
  sleep 2
  share=n/a
  if perf record -q -e cpu-clock -F 1000 -t "$app" -o "$work/perf.data" -- sleep 5 >/dev/null 2>&1; then
    own=$(perf report -i "$work/perf.data" --stdio --sort dso -F overhead,sample,dso 2>/dev/null |
          awk '$3 == "chromasweep" {print $2}')
    share=$(awk -v n="${own:-0}" 'BEGIN {printf "%.0f%%", n / 50}')
  fi
  sleep 1
  kill -TERM "$app"; wait "$app"
  kill "$xvfb"; wait "$xvfb" 2>/dev/null
  echo "$size: main thread in own code $share of wall time; $(cat "$work/presents")"
  rm -f "$work/fd" "$work/presents"
done
rm -rf "$work"
