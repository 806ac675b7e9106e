#!/usr/bin/env python3
"""Times Golly's Larger than Life engine on the rule closest to ours against
chromasweep-headless: 3,000 generations each, run alternately, best of three.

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

    def golly_rate(gens):
        # bgolly -b prints a timestamp line at the start and at each step;
        # the time between the first and the last is the generations' own.
        out = subprocess.run(["bgolly", "-a", "Larger than Life", "-m", str(gens), "-i", str(gens),
                              "-q", "-b", rle], check=True, capture_output=True, text=True)
        out = out.stdout + out.stderr
        stamps = []
        for line in out.splitlines():  # "seconds generation"
            words = line.split()
            if len(words) == 2 and all(w.replace(".", "", 1).replace(",", "").isdigit() for w in words):
                stamps.append(float(words[0]))
        if len(stamps) < 2:
            sys.exit("bgolly gave no timestamps:\n" + out)
        return gens / (stamps[-1] - stamps[0])

    def ours_rate(gens):
        t = time.perf_counter()
        subprocess.run([tool, "--seed", "77", "--generations", str(gens), "--quiet"], check=True)
        return gens / (time.perf_counter() - t)

    # Alternately, best of three each: chromasweep from launch to exit.
    golly, ours = [], []
    for _ in range(3):
        golly.append(golly_rate(3000))
        ours.append(ours_rate(3000))
    print(f"start: {live / (638 * 478):.1%} live")
    print(f"Golly: {max(golly):.0f} generations/s; chromasweep-headless: {max(ours):.0f} generations/s;"
          f" ratio {max(ours) / max(golly):.2f}")
