"""The browser page's figures, side by side with the desktop Lab's in one run:
what the page loads, the time from navigation to its first frame, and the
time of a frame in the page against a frame of the desktop Lab's headless
run (KelmiraLab --screenshot, overlay hidden, llvmpipe) of the same scene.

A page frame is RenderFrame called from the page, N of them in a row with a
one-pixel readPixels after every 64th and the last, which waits until the
GPU process (SwiftShader) has drawn them, as the Lab's headless run waits
for llvmpipe after every 64th frame. A Lab frame is the time of a run of
64 + N frames less that of a run of 64, over N. The rounds alternate
between the two. --busy K runs K processes spinning on the CPU beside it;
--profile times each WebGL call of the page's frames instead, and --split
normal mode 1's frame with the normals block made to do less.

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
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "web"))
import webpage  # noqa: E402

ROOT = webpage.ROOT
LAB_EXE = webpage.LAB_EXE
# (name, mesh resolution, filled, normal mode, frames timed): the frames are
# about a second's worth of the slower of the two, in whole groups of 64.
CONFIGS = [
    ("n=4 filled", 4, 1, 0, 64 * 32),
    ("n=20 filled", 20, 1, 0, 64 * 16),
    ("n=80 normal mode 1", 80, 0, 1, 64),
    ("n=4 wireframe", 4, 0, 0, 64 * 32),
    ("n=80 filled", 80, 1, 0, 64 * 4),
]
# The page's GL: Chromium's own (SwiftShader, as in the page's tests), or
# ANGLE on the desktop's GL (Mesa's llvmpipe on the X display), the Lab's.
BROWSER_GL = {
    "swiftshader": [],
    "llvmpipe": ["--ignore-gpu-blocklist", "--enable-gpu", "--use-angle=gl"],
}
# Both wait for the GPU after every 64th frame and after the last, as the
# Lab's headless run does (LabApp.cpp): the frames' work, not a round trip
# a frame.
FRAMES_BETWEEN_WAITS = 64

PAGE_FRAMES = """
(() => {
  const gl = Module.ctx;
  const pixel = new Uint8Array(4);
  const wait = () => gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
  wait();
  const begin = performance.now();
  for (let i = 1; i <= %(frames)d; ++i) {
    Module._kelmira_render_frame();
    if (i %% %(between)d === 0) wait();
  }
  wait();
  return (performance.now() - begin) / %(frames)d;
})()
"""

# The page's frames with every WebGL call of the context counted and timed
# (performance.now() around each), the frame's whole time beside them.
PAGE_PROFILE = """
(() => {
  const gl = Module.ctx;
  const calls = {};
  const saved = {};
  for (const name of Object.getOwnPropertyNames(WebGL2RenderingContext.prototype)) {
    const own = Object.prototype.hasOwnProperty.call(gl, name);
    const f = gl[name];
    if (typeof f !== 'function' || name === 'constructor') continue;
    saved[name] = own ? f : undefined;
    gl[name] = function (...args) {
      const begin = performance.now();
      const result = f.apply(gl, args);
      const c = calls[name] || (calls[name] = {count: 0, ms: 0});
      c.count += 1;
      c.ms += performance.now() - begin;
      return result;
    };
  }
  const pixel = new Uint8Array(4);
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
  for (const name in calls) delete calls[name];
  const begin = performance.now();
  let inFrames = 0;
  for (let i = 0; i < %(frames)d; ++i) {
    const frameBegin = performance.now();
    Module._kelmira_render_frame();
    inFrames += performance.now() - frameBegin;
  }
  const waitBegin = performance.now();
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
  const waited = performance.now() - waitBegin;
  const total = performance.now() - begin;
  for (const name in saved) {
    if (saved[name] === undefined) delete gl[name]; else gl[name] = saved[name];
  }
  delete calls.readPixels;
  return {total: total / %(frames)d, inFrames: inFrames / %(frames)d, waited: waited / %(frames)d, calls: calls};
})()
"""


RENDERER = """(() => {
  const gl = document.createElement('canvas').getContext('webgl2');
  const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
  return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : 'unknown';
})()"""


def lab_keys(resolution, filled, mode):
    """The Lab's --keys from its start (resolution 4, wireframe, mode 0)."""
    keys = ["w"] if filled else []
    keys += ["M"] * (resolution - 4) + ["m"] * (4 - resolution)
    keys += ["n"] * mode
    return " ".join(keys)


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


def page_frame_time(browser, config):
    _, resolution, filled, mode, frames = config
    set_config(browser, resolution, filled, mode)
    browser.evaluate(PAGE_FRAMES % {"frames": 3, "between": FRAMES_BETWEEN_WAITS})  # the rebuilds, the textures
    return browser.evaluate(PAGE_FRAMES % {"frames": frames, "between": FRAMES_BETWEEN_WAITS})


def page_profile(browser, config, frames=None):
    _, resolution, filled, mode, timed = config
    set_config(browser, resolution, filled, mode)
    browser.evaluate(PAGE_FRAMES % {"frames": 3, "between": FRAMES_BETWEEN_WAITS})
    return browser.evaluate(PAGE_PROFILE % {"frames": frames or min(timed, 64)})


def lab_run(keys, frames):
    """Wall-clock seconds of one headless KelmiraLab run of that many frames."""
    with tempfile.TemporaryDirectory() as directory:
        begin = time.monotonic()
        subprocess.run([LAB_EXE, "--screenshot", os.path.join(directory, "frame.png"), "--no-overlay",
                        "--frames", str(frames), "--keys", keys], cwd=os.path.dirname(LAB_EXE),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        return time.monotonic() - begin


def lab_frame_time(config):
    """A Lab frame in ms: a headless run of the frames timed and 64 more
    against one of 64, so that start-up and the picture's writing cancel."""
    _, resolution, filled, mode, frames = config
    keys = lab_keys(resolution, filled, mode)
    short = lab_run(keys, FRAMES_BETWEEN_WAITS)
    long = lab_run(keys, FRAMES_BETWEEN_WAITS + frames)
    return (long - short) * 1000.0 / frames


class CpuLoad:
    """count processes that do nothing but spin, for a loaded machine."""

    def __init__(self, count):
        self.processes = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(count)]

    def close(self):
        for p in self.processes:
            p.terminate()
        for p in self.processes:
            p.wait()


def load_average():
    return "%.2f %.2f %.2f" % os.getloadavg()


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


def frame_times(browser, server, rounds, configs):
    """Page and Lab frame times, ms, each configuration's rounds alternating
    which of the two goes first."""
    browser.open_started(server.url("?frames=1&overlay=0"))
    browser.wait_frames_drawn()
    page = {c[0]: [] for c in configs}
    lab = {c[0]: [] for c in configs}
    for r in range(rounds):
        print("round %d of %d, load average %s" % (r + 1, rounds, load_average()), flush=True)
        for c in configs:
            if r % 2 == 0:
                lab[c[0]].append(lab_frame_time(c))
                page[c[0]].append(page_frame_time(browser, c))
            else:
                page[c[0]].append(page_frame_time(browser, c))
                lab[c[0]].append(lab_frame_time(c))
    return page, lab


def print_frame_times(page, lab, configs, rounds):
    print("\n## frame time, medians of %d rounds (ms); load average now %s" % (rounds, load_average()))
    print("%-20s %10s %10s %7s   %s" % ("scene", "page", "Lab", "ratio", "page rounds / Lab rounds"))
    for c in configs:
        p = statistics.median(page[c[0]])
        d = statistics.median(lab[c[0]])
        print("%-20s %10.3f %10.3f %7.2f   %s / %s" % (c[0], p, d, p / d, " ".join("%.3g" % t for t in page[c[0]]),
                                                     " ".join("%.3g" % t for t in lab[c[0]])))


def print_profile(browser, server, configs):
    browser.open_started(server.url("?frames=1&overlay=0"))
    browser.wait_frames_drawn()
    for c in configs:
        p = page_profile(browser, c)
        calls = sorted(p["calls"].items(), key=lambda item: -item[1]["ms"])
        count = sum(v["count"] for _, v in calls)
        frames = min(c[4], 64)
        in_calls = sum(v["ms"] for _, v in calls) / frames
        print("\n## profile, %s: %.3f ms a frame = %.3f in RenderFrame (of it %.3f in %d WebGL calls) + %.3f "
              "waiting for the GPU" % (c[0], p["total"], p["inFrames"], in_calls, count // frames, p["waited"]))
        for name, v in calls[:12]:
            print("  %-28s %6.1f calls %8.4f ms a frame" % (name, v["count"] / frames, v["ms"] / frames))


# Probes in the page (kelmiraPage.probe), each timed around the call: the
# pick made again on the CPU, the program built (or the last one kept), the
# draw and the one read back that waits for the GPU.
PAGE_PROBES = """
(() => {
  const times = [];
  for (const line of %(lines)s) {
    const begin = performance.now();
    const p = kelmiraPage.probe(%(x)d, %(y)d, line);
    times.push(performance.now() - begin);
    if (p.error) throw new Error(p.error);
  }
  return times;
})()
"""
PROBES = [("fragment (fragColor)", 53), ("vertex (diffuse)", 38), ("vertex (gl_Position)", 34)]


def print_probe_times(browser, server, rounds):
    """Each line probed twice in a row, the lines in turn: the first probe
    builds its program (the line before was another), the second keeps it."""
    browser.open_started(server.url("?frames=5&overlay=0&keys=w+r"))
    browser.wait_frames_drawn()
    built = {name: [] for name, _ in PROBES}
    kept = {name: [] for name, _ in PROBES}
    for _ in range(rounds):
        for name, line in PROBES:
            first, second = browser.evaluate(PAGE_PROBES % {"lines": json.dumps([line, line]), "x": 483, "y": 392})
            built[name].append(first)
            kept[name].append(second)
    print("\n## a probe at 483,392 of 800x600, medians of %d rounds (ms); load average now %s" % (
        rounds, load_average()))
    print("%-22s %10s %10s" % ("line", "built", "kept"))
    for name, _ in PROBES:
        print("%-22s %10.1f %10.1f   max %.1f / %.1f" % (name, statistics.median(built[name]),
                                                         statistics.median(kept[name]), max(built[name]),
                                                         max(kept[name])))


# Normal mode 1 at n = 80 with the page's normals block changed, to part the
# frame's time: the block's work against the lines' drawing. Each is an edit
# of KelmiraWeb.glsl: (name, text found, text put before it).
SPLIT_END = "    }\n}\n#endglsl"
SPLITS = [
    ("as shipped", None, None),
    ("no work, nothing drawn", "    int t = gl_VertexID", "    if (firstTriangle >= 0) {\n"
     "        gl_Position = nowhere;\n        theColor = normalColor;\n        return;\n    }\n"),
    ("all the work, nothing drawn", SPLIT_END, "    }\n    if (firstTriangle >= 0) {\n"
     "        gl_Position = nowhere;\n"),
    ("normals alone", SPLIT_END, "    }\n    if (edgePoint) {\n        gl_Position = nowhere;\n"),
    ("edges alone", SPLIT_END, "    }\n    if (!edgePoint) {\n        gl_Position = nowhere;\n"),
]


def split_folder(root, name, found, before):
    """The page's files in a folder of their own, its KelmiraWeb.glsl edited."""
    folder = os.path.join(root, str(len(os.listdir(root))))
    os.mkdir(folder)
    for entry in os.listdir(webpage.WEB_DIR):
        path = os.path.join(webpage.WEB_DIR, entry)
        if not entry.startswith(".") and os.path.isfile(path):
            with open(path, "rb") as f:
                data = f.read()
            if entry == "KelmiraWeb.glsl" and found is not None:
                text = data.decode()
                if text.count(found) != 1:
                    raise SystemExit("KelmiraWeb.glsl has changed: no single %r for %s" % (found, name))
                data = text.replace(found, before + found).encode()
            with open(os.path.join(folder, entry), "wb") as f:
                f.write(data)
    return folder


def print_split(browser, rounds):
    config = next(c for c in CONFIGS if c[0] == "n=80 normal mode 1")
    times = {name: [] for name, _, _ in SPLITS}
    with tempfile.TemporaryDirectory() as root:
        servers = [(name, webpage.PageServer(split_folder(root, name, found, before)))
                   for name, found, before in SPLITS]
        try:
            for _ in range(rounds):
                for name, server in servers:
                    browser.open_started(server.url("?frames=1&overlay=0"))
                    browser.wait_frames_drawn()
                    times[name].append(page_frame_time(browser, config))
        finally:
            for _, server in servers:
                server.close()
    print("\n## %s, the normals block changed, medians of %d rounds (ms); load average now %s" % (
        config[0], rounds, load_average()))
    for name, _, _ in SPLITS:
        print("%-28s %8.1f   %s" % (name, statistics.median(times[name]), " ".join("%.3g" % t for t in times[name])))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--load-only", action="store_true", help="what the page loads and its first frame only")
    parser.add_argument("--frames-only", action="store_true", help="the frame times alone")
    parser.add_argument("--probe-only", action="store_true", help="the probes' times alone")
    parser.add_argument("--profile", action="store_true", help="the page's frames, call by call, and no timing")
    parser.add_argument("--split", action="store_true", help="normal mode 1's frame with the normals block "
                        "doing no work, its work but drawing nothing, the normals alone, the edges alone")
    parser.add_argument("--busy", type=int, default=0, metavar="K",
                        help="K processes spinning on the CPU beside the whole run")
    parser.add_argument("--cpus", metavar="LIST", help="the run (browser, Lab and spinning processes) on these "
                        "CPUs alone, for example 0,1 for a machine of two cores")
    parser.add_argument("--gl", choices=sorted(BROWSER_GL), default="swiftshader",
                        help="the page's GL: Chromium's SwiftShader, or ANGLE on Mesa's llvmpipe as the Lab's")
    parser.add_argument("--compare", metavar="DIR", help="another build's out/web: its size and first frame, "
                        "loads alternating with this one's")
    arguments = parser.parse_args()
    rounds = arguments.rounds
    if arguments.cpus:
        os.sched_setaffinity(0, {int(c) for c in arguments.cpus.split(",")})  # inherited by every process started
    print("## %s UTC, CPUs %d, load average %s, %d spinning processes beside the run" % (
        time.strftime("%Y-%m-%d %H:%M", time.gmtime()), len(os.sched_getaffinity(0)), load_average(), arguments.busy))
    busy = CpuLoad(arguments.busy)
    server = webpage.PageServer()
    browser = webpage.Browser(extra_args=BROWSER_GL[arguments.gl])
    try:
        print("the page's GL: %s" % browser.evaluate(RENDERER))
        if arguments.profile:
            print_profile(browser, server, CONFIGS)
            return
        if arguments.split:
            print_split(browser, rounds)
            return
        if arguments.probe_only:
            print_probe_times(browser, server, rounds)
            return
        if not arguments.frames_only:
            print_loads(browser, server, arguments)
        if arguments.load_only:
            return
        page, lab = frame_times(browser, server, rounds, CONFIGS)
        print_frame_times(page, lab, CONFIGS, rounds)
        print_probe_times(browser, server, rounds)
    finally:
        browser.close()
        server.close()
        busy.close()


def print_loads(browser, server, arguments):
    rounds = arguments.rounds
    print("## what the page loads (out/web)")
    total = [0, 0]
    for name, raw, packed in sizes():
        print("%-18s %9d bytes  %8d gzip -9" % (name, raw, packed))
        total[0] += raw
        total[1] += packed
    print("%-18s %9d bytes  %8d gzip -9" % ("total", total[0], total[1]))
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


if __name__ == "__main__":
    main()
