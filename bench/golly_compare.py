#!/usr/bin/env python3
"""Times Golly's Larger than Life engine on the rule closest to ours, for
comparison with one generation of chromasweep (build/bench/chromasweep_bench).

Rule R2,C0,M1,S0..0,B3..3,NM:T638,478: range 2, birth on exactly 3, no
survival, on a 638 x 478 torus, our interior. The start is our own settled
grid (seed 1, 50 generations), written by chromasweep-headless.

  sudo apt-get install golly
  bench/golly_compare.py build/chromasweep-headless
"""
import os
import subprocess
import sys
import tempfile
import time

tool = sys.argv[1] if len(sys.argv) > 1 else "build/chromasweep-headless"
with tempfile.TemporaryDirectory() as d:
    raw = os.path.join(d, "grid.raw")
    subprocess.run([tool, "--seed", "1", "--generations", "50", "--grid", raw, "--quiet"], check=True)
    cells = open(raw, "rb").read()  # column by column, 480 per column
    rows = []
    for y in range(1, 479):
        rows.append("".join("o" if cells[x * 480 + y] else "b" for x in range(1, 639)))
    live = sum(r.count("o") for r in rows)
    rle = os.path.join(d, "start.rle")
    with open(rle, "w") as f:
        f.write("x = 638, y = 478, rule = R2,C0,M1,S0..0,B3..3,NM:T638,478\n")
        runs = []
        for r in rows:
            out, i = "", 0
            while i < len(r):
                j = i
                while j < len(r) and r[j] == r[i]:
                    j += 1
                out += (str(j - i) if j - i > 1 else "") + r[i]
                i = j
            runs.append(out)
        body = "$".join(runs) + "!"
        f.write("\n".join(body[k:k + 70] for k in range(0, len(body), 70)) + "\n")

    def run(gens):
        t = time.perf_counter()
        subprocess.run(["bgolly", "-a", "Larger than Life", "-m", str(gens), "-q", "-q", rle], check=True)
        return time.perf_counter() - t

    short, long_ = run(200), run(2200)
    per = (long_ - short) / 2000
    print(f"start: {live / (638 * 478):.1%} live")
    print(f"Golly: {per * 1e3:.2f} ms per generation, {per / (638 * 478) * 1e9:.2f} ns per cell update")
