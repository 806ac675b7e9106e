#!/usr/bin/env python3
"""Times two builds' benchmarks against each other, alternating.

    bench/alternate.py OLD/bench/chromasweep_bench NEW/bench/chromasweep_bench \
        [--filter 'Generation/(sse2|avx2)'] [--rounds 15] [--cpu 3]

Each round runs one repetition of every selected benchmark in the old build,
then in the new one (the order swapped every other round), both pinned to
the same CPU, so that whatever else the machine is doing falls on both
alike. Prints, per benchmark, the median and the range of each build's
times over the rounds and the ratio of the medians (old / new: above 1 the
new build is faster)."""

import argparse
import json
import statistics
import subprocess


def once(binary, pattern, cpu):
    out = subprocess.run(
        ["taskset", "-c", str(cpu), binary, "--benchmark_filter=" + pattern,
         "--benchmark_format=json", "--benchmark_min_time=0.3"],
        check=True, capture_output=True, text=True).stdout
    return {b["name"]: b["real_time"] for b in json.loads(out)["benchmarks"]}


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("old")
    p.add_argument("new")
    p.add_argument("--filter", default="Generation/(sse2|avx2)")
    p.add_argument("--rounds", type=int, default=15)
    p.add_argument("--cpu", type=int, default=0)
    a = p.parse_args()
    times = {"old": {}, "new": {}}
    for r in range(a.rounds):
        order = ["old", "new"] if r % 2 == 0 else ["new", "old"]
        for which in order:
            for name, t in once(getattr(a, which), a.filter, a.cpu).items():
                times[which].setdefault(name, []).append(t)
    for name in times["old"]:
        old, new = times["old"][name], times["new"].get(name, [])
        if not new:
            continue
        mo, mn = statistics.median(old), statistics.median(new)
        print(f"{name}: old {mo:.3f} ({min(old):.3f}-{max(old):.3f}), "
              f"new {mn:.3f} ({min(new):.3f}-{max(new):.3f}), old/new {mo / mn:.3f}"
              f" over {len(old)} rounds")


if __name__ == "__main__":
    main()
