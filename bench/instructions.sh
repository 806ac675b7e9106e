#!/bin/sh
# Instructions a generation of one sweep kernel executes, counted by
# callgrind: repeatable whatever else the machine is doing, unlike times.
#   bench/instructions.sh build avx2      (or sse2, portable)
# Counts everything inside runsweeps() over the benchmark's generations and
# divides by the generations (four sweep calls each).
set -eu
build=${1:-build}
kernel=${2:-avx2}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" --collect-atstart=no \
  "--toggle-collect=runsweeps(unsigned char**)" "$build/bench/chromasweep_bench" \
  "--benchmark_filter=^Generation/$kernel\$" --benchmark_min_time=0.02 >/dev/null 2>&1
python3 - "$out" "$kernel" <<'PY'
import re, sys
lines = open(sys.argv[1]).read().split("\n")
total = int(next(l for l in lines if l.startswith("summary:")).split()[1])
names, calls, current = {}, 0, ""
for l in lines:
    m = re.match(r"(c?)fn=\((\d+)\)(?: (.*))?", l)
    if m:
        # (a name is given once, where its number first appears)
        if m.group(3):
            names[m.group(2)] = m.group(3)
        if m.group(1):
            current = names.get(m.group(2), "")
    elif l.startswith("calls=") and "::sweep(" in current:
        calls += int(l.split("=")[1].split()[0])
print(f"{sys.argv[2]}: {total / (calls / 4):,.0f} instructions a generation "
      f"({calls // 4} generations)")
PY
