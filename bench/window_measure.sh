#!/usr/bin/env bash
# Measures the window program from outside, under Xvfb, on two CPUs, at
# each screen size, RUNS times (default 3): the windows mapped in the run
# (MapNotify on the root), ms from exec to the end of the first present,
# presents per second and their cost (a preload library that times
# SDL_RenderPresent), the share of wall time the program's thread spends in
# the program's own code (perf), and ms from a key press to the exit.
#
#   bench/window_measure.sh [BUILD_DIR]     (default build/, a Release build)
#   PROGRAM=other/chromasweep bench/window_measure.sh build   (another binary)
#   SIZES="1280x1024" RUNS=5 WM=openbox bench/window_measure.sh   (under a window manager)
set -u
build=${1:-build}
program=${PROGRAM:-$build/chromasweep}
preload=$build/bench/libpresentcount.so
mapcount=$build/tests/mapcount
[ -x "$mapcount" ] || { echo "no $mapcount: configure $build with -DCHROMASWEEP_TESTS=ON" >&2; exit 2; }
pin=()
# the first two CPUs of this script's own affinity mask (never fixed numbers)
list=$(taskset -cp $$ 2>/dev/null | sed 's/.*: //')
cpus=()
for part in ${list//,/ }; do
  if [[ $part == *-* ]]; then cpus+=($(seq "${part%-*}" "${part#*-}")); else cpus+=("$part"); fi
done
[ ${#cpus[@]} -ge 2 ] && pin=(taskset -c "${cpus[0]},${cpus[1]}")
now_ms() { echo $(($(date +%s%N) / 1000000)); }
work=$(mktemp -d)
for size in ${SIZES:-1280x1024 1920x1080 3840x2160}; do
  for run in $(seq 1 "${RUNS:-3}"); do
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/fd" >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 1 50); do [ -s "$work/fd" ] && break; sleep 0.1; done
    export DISPLAY=:$(head -n1 "$work/fd")
    wm=
    if [ -n "${WM:-}" ]; then "$WM" >/dev/null 2>&1 & wm=$!; sleep 1; fi
    "$mapcount" >"$work/maps" 2>/dev/null &
    counter=$!
    for _ in $(seq 1 100); do grep -q ready "$work/maps" && break; sleep 0.05; done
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
    t0=$(now_ms)
    xdotool key space
    while kill -0 "$app" 2>/dev/null; do sleep 0.002; done
    took=$(($(now_ms) - t0))
    wait "$app"
    kill -TERM "$counter"; wait "$counter"
    [ -n "$wm" ] && kill "$wm"
    kill "$xvfb"; wait "$xvfb" 2>/dev/null
    echo "$size: maps $(tail -n 1 "$work/maps"); main thread in own code $share of wall time;" \
         "$(cat "$work/presents"); key to exit $took ms"
    rm -f "$work/fd" "$work/presents"
  done
done
rm -rf "$work"
