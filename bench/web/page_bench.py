"""The browser page's figures, side by side with the desktop Lab's in one run:
what the page loads, the time from navigation to its first frame, and the
time of a frame in the page against a frame of the desktop Lab (bench/lab,
overlay hidden) at the same resolutions and polygon modes.

A page frame is RenderFrame called from the page, then a one-pixel
readPixels, which waits until the GPU process (SwiftShader) has drawn it, as
the Lab's glFinish waits for llvmpipe. The rounds alternate between the two.

Run after bash scripts/web.sh build and a desktop build, with an X display:
  source scripts/xvfb.sh; start_xvfb; python3 bench/web/page_bench.py --rounds 9
"""
import argparse
import gzip
import json
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "web"))
import webpage  # noqa: E402

ROOT = webpage.ROOT
LAB_BENCH = os.path.join(ROOT, "build", "bench", "lab", "lab_bench")
CONFIGS = [(4, 0), (4, 1), (80, 0), (80, 1)]  # (mesh resolution, filled)
# The page's normal modes, drawn as lines (no desktop figure: the
# Lab's benchmark draws mode 0): (mesh resolution, filled, normal mode).
MODES = [(80, 0, 0), (80, 0, 1), (80, 1, 2)]
FRAMES_PER_BATCH = 50
MODE_FRAMES_PER_BATCH = 10  # the normal modes at 80 take a tenth of a second a frame

PAGE_FRAMES = """
(() => {
  const gl = Module.ctx;
  const pixel = new Uint8Array(4);
  const times = [];
  for (let batch = 0; batch < %(batches)d; ++batch) {
    const begin = performance.now();
    for (let i = 0; i < %(frames)d; ++i) {
      Module._kelmira_render_frame();
      gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    }
    times.push((performance.now() - begin) / %(frames)d);
  }
  return times;
})()
"""


def sizes(directory=webpage.WEB_DIR):
    rows = []
    for name in sorted(os.listdir(directory)):
        path = os.path.join(directory, name)
        if name.startswith(".") or not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        rows.append((name, len(data), len(gzip.compress(data, 9))))
    return rows


def first_frames(browser, server, rounds, query="?frames=1&overlay=0", editor=False):
    """Navigation to the first frame, ms, each load; with editor, also to the
    editor's being shown (the page with its panels)."""
    browser.call("Network.enable")
    browser.call("Network.setCacheDisabled", cacheDisabled=True)
    times = []
    editors = []
    for _ in range(rounds):
        browser.open(server.url(query))
        browser.wait_frames_drawn()
        times.append(browser.state()["firstFrameTime"])
        if editor:
            browser.editor_ready()
            editors.append(browser.evaluate("pageEditor.readyTime"))
    browser.call("Network.setCacheDisabled", cacheDisabled=False)
    return (times, editors) if editor else times


def set_config(browser, resolution, filled, mode=0):
    browser.evaluate("Module._kelmira_set_resolution(%d)" % resolution)
    if browser.state()["wireframe"] == bool(filled):
        browser.evaluate("Module._kelmira_key(87, 0)")  # w
    while browser.state()["normalMode"] != mode:
        browser.evaluate("Module._kelmira_key(78, 0)")  # n


def page_frame_time(browser, resolution, filled, mode=0, frames=FRAMES_PER_BATCH):
    set_config(browser, resolution, filled, mode)
    browser.evaluate(PAGE_FRAMES % {"batches": 1, "frames": 3})  # the figure's rebuild, the textures
    return statistics.median(browser.evaluate(PAGE_FRAMES % {"batches": 3, "frames": frames}))


def lab_frame_times():
    """One repetition of each configuration of the Lab's frame, overlay hidden, in ms."""
    # The Lab's console goes to standard output too: the figures go to a file.
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([LAB_BENCH, "--benchmark_filter=BM_LabFrame/overlay:0/", "--benchmark_min_time=0.5",
                        "--benchmark_out_format=json", "--benchmark_out=" + out.name],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        report = json.load(open(out.name))
    times = {}
    for b in report["benchmarks"]:
        # BM_LabFrame/overlay:0/n:4/fill:1/real_time
        parts = dict(p.split(":") for p in b["name"].split("/")[1:4])
        times[(int(parts["n"]), int(parts["fill"]))] = b["real_time"]
    return times


def compare_loads(browser, server, directory, rounds):
    """This page's first frame and another build's, alternating load by load."""
    other = webpage.PageServer(directory)
    try:
        ours, theirs = [], []
        for _ in range(rounds):
            ours += first_frames(browser, server, 1)
            theirs += first_frames(browser, other, 1)
    finally:
        other.close()
    packed = sum(row[2] for row in sizes(directory))
    print("\n## against %s (%d bytes gzip -9), alternating loads, overlay=0" % (directory, packed))
    print("this page  median %.1f ms, min %.1f, max %.1f" % (statistics.median(ours), min(ours), max(ours)))
    print("the other  median %.1f ms, min %.1f, max %.1f" % (statistics.median(theirs), min(theirs), max(theirs)))
    print("ratio %.2f" % (statistics.median(ours) / statistics.median(theirs)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--load-only", action="store_true", help="what the page loads and its first frame only")
    parser.add_argument("--compare", metavar="DIR", help="another build's out/web: its size and first frame, "
                        "loads alternating with this one's")
    arguments = parser.parse_args()
    rounds = arguments.rounds

    print("## what the page loads (out/web)")
    total = [0, 0]
    for name, raw, packed in sizes():
        print("%-18s %9d bytes  %8d gzip -9" % (name, raw, packed))
        total[0] += raw
        total[1] += packed
    print("%-18s %9d bytes  %8d gzip -9" % ("total", total[0], total[1]))

    server = webpage.PageServer()
    browser = webpage.Browser()
    try:
        loads = first_frames(browser, server, rounds)
        print("\n## navigation to the first frame, cache disabled, %d loads" % rounds)
        print("median %.1f ms, min %.1f, max %.1f" % (statistics.median(loads), min(loads), max(loads)))
        loads, editors = first_frames(browser, server, rounds, "?frames=1", editor=True)
        print("\n## the whole page (panels and editor), cache disabled, %d loads" % rounds)
        print("first frame: median %.1f ms, min %.1f, max %.1f" % (statistics.median(loads), min(loads), max(loads)))
        print("editor shown: median %.1f ms, min %.1f, max %.1f" %
              (statistics.median(editors), min(editors), max(editors)))
        if arguments.compare:
            compare_loads(browser, server, arguments.compare, rounds)
        if arguments.load_only:
            return

        browser.open_started(server.url("?frames=1&overlay=0"))
        browser.wait_frames_drawn()
        page = {c: [] for c in CONFIGS}
        modes = {m: [] for m in MODES}
        lab = {c: [] for c in CONFIGS}
        for _ in range(rounds):
            for c, t in lab_frame_times().items():
                if c in lab:
                    lab[c].append(t)
            for c in CONFIGS:
                page[c].append(page_frame_time(browser, *c))
            for m in MODES:
                modes[m].append(page_frame_time(browser, *m, frames=MODE_FRAMES_PER_BATCH))
        print("\n## frame time, medians of %d rounds (ms)" % rounds)
        print("%-4s %-9s %10s %10s %7s" % ("n", "polygons", "page", "Lab", "ratio"))
        for c in CONFIGS:
            p = statistics.median(page[c])
            d = statistics.median(lab[c])
            print("%-4d %-9s %10.3f %10.3f %7.2f" % (c[0], "filled" if c[1] else "wireframe", p, d, p / d))
        print("\n## the page's normal modes, medians of %d rounds (ms)" % rounds)
        base = statistics.median(modes[MODES[0]])
        for m in MODES:
            t = statistics.median(modes[m])
            print("%-4d %-9s mode %d %10.3f %7.2f" % (m[0], "filled" if m[1] else "wireframe", m[2], t, t / base))
    finally:
        browser.close()
        server.close()


if __name__ == "__main__":
    main()
