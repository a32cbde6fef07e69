#!/usr/bin/python3
"""How long a save of Kelmira.glsl takes to show: the real program on its own
Xvfb, saved by rename as many editors do, again and again (with --in-place,
written over the file as the others do: the change then waits the settle
time, where a file renamed whole onto the name is built at the first look).

For each save it takes, from the moment before the rename:
  - line:  until "Kelmira.glsl reloaded: both shader programs rebuilt." arrives
           on the program's standard output (a pipe; the program writes it
           line by line);
  - frame: until the window shows the new shaders: the animation is paused and
           the scene filled, and the saves swap red and blue in the fragment
           shader, so one pixel of the red floor turns blue (and back).
The saves come at random moments of the frame loop (a pause of 0.15 to 0.35 s
after the last one was seen), so every phase of the loop is sampled.

Several programs can be given (LABEL=PATH); they run in turns, one program run
of --saves saves each, --rounds times, so a drift of the machine touches all of
them alike. Prints the medians and quartiles of each, and with --json the
samples too.

With --comment-bytes N both files carry a comment of about N bytes in the
fragment shader's block: what a big file costs (the program reads at most
16 MiB).

Usage: bench/app/reload_latency.py [--saves N] [--rounds R] [--comment-bytes N] [--in-place] [--json FILE] LABEL=EXE...
Needs Xvfb, xdotool and Pillow (python3-pil).
"""
import argparse
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from PIL import ImageGrab

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SHIPPED = os.path.join(ROOT, "assets", "Kelmira.glsl")
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from xvfb import XServer  # noqa: E402  the one Xvfb starter of the scripts and tests
RELOADED = "Kelmira.glsl reloaded: both shader programs rebuilt."
DEADLINE = 30.0


def reddish(p):
    return p[0] > p[1] + 60 and p[0] > p[2] + 60


def bluish(p):
    return p[2] > p[1] + 60 and p[2] > p[0] + 60


def wait_until(probe, what):
    end = time.monotonic() + DEADLINE
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            raise RuntimeError("no %s within %.0f s" % (what, DEADLINE))


class Run:
    """One program run on a private Xvfb, its stdout lines stamped on arrival."""

    def __init__(self, exe):
        self.xvfb = XServer()
        self.display = self.xvfb.display
        self.env = dict(os.environ, DISPLAY=self.display)
        self.workdir = tempfile.mkdtemp(prefix="kelmira-latency-")
        self.path = os.path.join(self.workdir, "Kelmira.glsl")
        shutil.copy(SHIPPED, self.path)
        self.lines = []  # (time, line)
        self.lock = threading.Lock()
        self.proc = subprocess.Popen([exe], cwd=self.workdir, env=self.env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        window = self._xdotool("search", "--sync", "--onlyvisible", "--name", "^Kelmira Demo$").split()[0]
        self._xdotool("windowfocus", "--sync", window)
        shell = dict(line.split("=", 1) for line in self._xdotool("getwindowgeometry", "--shell", window).split())
        self.x, self.y = int(shell["X"]), int(shell["Y"])
        self.width, self.height = int(shell["WIDTH"]), int(shell["HEIGHT"])

    def _read(self):
        for line in self.proc.stdout:
            stamp = time.monotonic()
            with self.lock:
                self.lines.append((stamp, line.rstrip("\n")))

    def _xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, check=True, capture_output=True, text=True,
                              timeout=DEADLINE).stdout

    def grab(self, box=None):
        box = box or (0, 0, self.width, self.height)
        return ImageGrab.grab(bbox=(self.x + box[0], self.y + box[1], self.x + box[2], self.y + box[3]),
                              xdisplay=self.display).convert("RGB")

    def pixel(self, at):
        return self.grab((at[0], at[1], at[0] + 1, at[1] + 1)).getpixel((0, 0))

    def reloads_after(self, t):
        with self.lock:
            return [s for s, line in self.lines if line == RELOADED and s >= t]

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=DEADLINE)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.xvfb.stop()
        shutil.rmtree(self.workdir, ignore_errors=True)


def floor_pixel(run):
    """A pixel of the red floor, well inside it."""
    picture = run.grab()
    w, h = picture.size
    for y in range(h * 3 // 4, h // 4, -4):
        for x in range(w // 4, w * 3 // 4, 4):
            if all(reddish(picture.getpixel((x + dx, y + dy))) for dx in (-3, 0, 3) for dy in (-3, 0, 3)):
                return (x, y)
    raise RuntimeError("no red floor in the picture")


def with_comment(text, size):
    """text with about `size` bytes of comment lines at the top of the fragment shader's body."""
    if size <= 0:
        return text
    line = "// " + "x" * 76 + "\n"
    at = text.index("in vec3 theColor;")
    return text[:at] + line * (size // len(line)) + text[at:]


def measure(exe, saves, comment_bytes, in_place):
    with open(SHIPPED) as f:
        shipped = with_comment(f.read(), comment_bytes)
    swapped = shipped.replace("vec4(theColor, 1.0)", "vec4(theColor.bgr, 1.0)")
    assert swapped != shipped
    run = Run(exe)
    samples = []
    try:
        run._xdotool("key", "r", "w")  # paused and filled: one picture until the shaders change
        at = wait_until(lambda: _try_floor(run), "paused, filled picture")
        texts = [(swapped, bluish), (shipped, reddish)]
        for i in range(saves):
            text, shown = texts[i % 2]
            time.sleep(random.uniform(0.15, 0.35))
            if in_place:
                saved = time.monotonic()
                with open(run.path, "w") as f:
                    f.write(text)
            else:
                with open(run.path + ".new", "w") as f:
                    f.write(text)
                saved = time.monotonic()
                os.replace(run.path + ".new", run.path)
            frame = wait_until(lambda: shown(run.pixel(at)) and time.monotonic(), "picture of save %d" % i)
            line = wait_until(lambda: run.reloads_after(saved), "reloaded line of save %d" % i)[0]
            samples.append({"line_ms": (line - saved) * 1e3, "frame_ms": (frame - saved) * 1e3})
    finally:
        run.close()
    return samples


def _try_floor(run):
    try:
        return floor_pixel(run)
    except RuntimeError:
        return None


def summary(values):
    q = statistics.quantiles(values, n=4)
    return "median %6.1f ms  (quartiles %6.1f to %6.1f, min %6.1f, max %6.1f)" % (
        statistics.median(values), q[0], q[2], min(values), max(values))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("programs", nargs="+", metavar="LABEL=EXE")
    parser.add_argument("--saves", type=int, default=10, help="saves per program run")
    parser.add_argument("--rounds", type=int, default=3, help="program runs of each")
    parser.add_argument("--comment-bytes", type=int, default=0, help="a comment of this size in both files")
    parser.add_argument("--in-place", action="store_true", help="write over the file instead of renaming onto it")
    parser.add_argument("--json", help="write the samples here")
    args = parser.parse_args()
    programs = [p.split("=", 1) for p in args.programs]
    results = {label: [] for label, _ in programs}
    for r in range(args.rounds):
        for label, exe in programs:
            results[label] += measure(os.path.abspath(exe), args.saves, args.comment_bytes, args.in_place)
            print("round %d/%d: %s done" % (r + 1, args.rounds, label), file=sys.stderr)
    for label, samples in results.items():
        print("%s: %d saves" % (label, len(samples)))
        print("  save to reloaded line:   " + summary([s["line_ms"] for s in samples]))
        print("  save to the new picture: " + summary([s["frame_ms"] for s in samples]))
    if args.json:
        write_whole(args.json, json.dumps(results, indent=1))


def write_whole(path, text):
    """text into path by a temporary file beside it, renamed into place when
    whole: an interrupted run leaves the old file as it was."""
    folder = os.path.dirname(os.path.abspath(path))
    fd, temporary = tempfile.mkstemp(prefix="." + os.path.basename(path) + ".", suffix=".tmp", dir=folder)
    try:
        umask = os.umask(0)
        os.umask(umask)
        os.fchmod(fd, 0o666 & ~umask)  # as open() would make it, not mkstemp's 0600
        with os.fdopen(fd, "w") as f:
            f.write(text)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


if __name__ == "__main__":
    main()
