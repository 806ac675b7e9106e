#!/usr/bin/env bash
# What one WebM encoder takes, by scale: the headless tool records 60
# generations (two chunks) on one CPU and then on two (two encoders), and
# the difference of the peaks is one encoder's; resident memory (VmHWM) and
# address space (VmPeak), read from /proc while it runs.
#   bench/encoder_memory.sh BUILD [SCALE...]     (default: 1 to 8)
set -euo pipefail
build=$1
shift
scales=("$@")
[ ${#scales[@]} -gt 0 ] || scales=(1 2 3 4 5 6 7 8)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpus=($(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' | while IFS=- read -r a b; do seq "$a" "${b:-$a}"; done))
[ ${#cpus[@]} -ge 2 ] || { echo "needs two CPUs" >&2; exit 1; }
# peaks CPULIST SCALE: "HWM PEAK" in kB
peaks() {
  taskset -c "$1" "$build/chromasweep-headless" --seed 77 --generations 60 --quiet --scale "$2" \
    --video "$work/x.webm" & local p=$! hwm=0 peak=0 h k
  while kill -0 $p 2>/dev/null; do
    h=$(awk '/VmHWM/ {print $2}' /proc/$p/status 2>/dev/null || echo 0)
    k=$(awk '/VmPeak/ {print $2}' /proc/$p/status 2>/dev/null || echo 0)
    [ "${h:-0}" -gt $hwm ] && hwm=$h
    [ "${k:-0}" -gt $peak ] && peak=$k
    sleep 0.05
  done
  wait $p
  echo "$hwm $peak"
}
printf '%-6s %14s %14s %14s %14s\n' scale "1 coder RSS" "an encoder RSS" "1 coder AS" "an encoder AS"
for s in "${scales[@]}"; do
  read -r h1 p1 < <(peaks "${cpus[0]}" "$s")
  read -r h2 p2 < <(peaks "${cpus[0]},${cpus[1]}" "$s")
  printf '%-6s %11d MB %11d MB %11d MB %11d MB\n' "$s" $((h1 / 1024)) $(((h2 - h1) / 1024)) \
    $((p1 / 1024)) $(((p2 - p1) / 1024))
done
