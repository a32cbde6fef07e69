#!/usr/bin/env python3
"""What --probe adds to a headless --inspect run: the same command with and
without it, alternated, each run timed whole (start-up to exit), medians
side by side. Run from a folder holding Kelmira.glsl (build/lab), with a
display (scripts/xvfb.sh):

    python3 bench/lab/probe_headless.py build/lab/KelmiraLab [runs]
"""
import statistics
import subprocess
import sys
import time

# (what, keys, pixel, line): a fragment, a vertex and a geometry line of the shipped file.
CASES = [
    ("fragment fragColor", "w r", "483,392", 53),
    ("vertex gl_Position", "w r", "483,392", 34),
    ("geometry theColor", "w n r", "399,411", 131),
]


def timed(args):
    start = time.perf_counter()
    done = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("%s: exit status %d" % (" ".join(args), done.returncode))
    return elapsed


def main():
    lab = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    print("| line | --inspect | --inspect --probe | ratio |")
    print("|---|---:|---:|---:|")
    for what, keys, pixel, line in CASES:
        inspect = [lab, "--inspect", pixel, "--keys", keys]
        probe = inspect + ["--probe", str(line)]
        plain, probed = [], []
        for _ in range(runs):
            plain.append(timed(inspect))
            probed.append(timed(probe))
        a, b = statistics.median(plain), statistics.median(probed)
        print("| %s (line %d) | %.0f ms | %.0f ms | %.2fx |" % (what, line, 1000 * a, 1000 * b, b / a))


if __name__ == "__main__":
    main()
