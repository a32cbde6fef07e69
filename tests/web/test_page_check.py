"""The page's "Check" of the course's shader exercises against the desktop
check: for exercises 01 and 02, unchanged, with the solution, with its slip
(tests/course/test_solutions.py) and, for 01, with slips of the light that
only its measures catch, the page gives the verdict the desktop check gives
(KelmiraLab --check run on the same file), view by view and measure by
measure, with the same last line. The verdict is the check engine's,
compiled into the page's program: no script of the page measures, the part
maps the engine picks from are the Lab's, and the page's CPU part map and
picks are the Lab inspector's.
"""
import ast
import base64
import json
import os
import random
import re
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

import test_page
import webpage

sys.path.insert(0, os.path.join(webpage.ROOT, "scripts", "course"))
import exercises  # noqa: E402
import untrusted  # noqa: E402


def course_slips():
    """The slips of the course's own solution tests, read from their table
    (importing that module would bring its tests here)."""
    with open(os.path.join(webpage.ROOT, "tests", "course", "test_solutions.py")) as f:
        tree = ast.parse(f.read())
    node = next(n for n in tree.body if isinstance(n, ast.Assign) and n.targets[0].id == "SLIPS")
    return ast.literal_eval(node.value)


SLIPS = course_slips()

SHIPPED = os.path.join(webpage.ROOT, "assets", "Kelmira.glsl")


def brighter_ambient():
    """The shipped shader file's ambient line, and that line 0.03 brighter."""
    with open(SHIPPED) as f:
        found = re.search(r"^const float ambient = ([0-9]*\.?[0-9]+);$", f.read(), re.M)
    return found.group(0), "const float ambient = %g;" % (float(found.group(1)) + 0.03)


# Slips whose pictures match the goal and which only the desktop check's
# measures of the light catch (docs/course/README.md's answer table).
MEASURED_SLIPS = {
    "01": [("vec3(-1.0, 0.5, 0.5)", "vec3(-1.0, 0.5, 0.45)"),  # 2 degrees off
           ("normalize(vec3(-1.0, 0.5, 0.5))", "0.95 * normalize(vec3(-1.0, 0.5, 0.5))"),  # 5 % short
           brighter_ambient()],  # a little brighter
}

# How far the page's measured numbers may lie from the desktop's: the page
# draws with WebGL, so a pick's colour may differ by a level.
NUMBER_TOLERANCE = {"the light's direction": 0.3, "its length": 0.005, "the ambient light": 0.005,
                    "faces turned away from the light": 0, "the shading": 1.0}


def edited_file(number, step, directory):
    """A student's tree whose Kelmira.glsl is the shipped one unchanged, with
    the exercise's solution, with its slip, or with measured slip k (step
    ("measured slip", k)): (the tree, the file's text)."""
    folder = tempfile.mkdtemp(dir=directory)
    os.makedirs(os.path.join(folder, "assets"))
    with open(SHIPPED) as f:
        text = f.read()
    path = os.path.join(folder, "assets", "Kelmira.glsl")
    with open(path, "w") as f:
        f.write(text)
    if step != "unchanged":
        subprocess.run(["patch", "-s", "-p1", "-d", folder, "-i",
                        os.path.join(webpage.ROOT, exercises.find(number).solution)], check=True,
                       stdin=subprocess.DEVNULL, timeout=60)
    with open(path) as f:
        text = f.read()
    if step != "unchanged" and step != "solution":
        old, new = SLIPS[number][1:] if step == "slip" else MEASURED_SLIPS[number][step[1]]
        assert text.count(old) == 1
        text = text.replace(old, new)
        with open(path, "w") as f:
            f.write(text)
    return folder, text


def desktop_check(number, text, directory):
    """The desktop's KelmiraLab --check NN on a scratch folder holding text as
    its Kelmira.glsl: (exit status, its lines)."""
    folder = tempfile.mkdtemp(dir=directory)
    with open(os.path.join(folder, "Kelmira.glsl"), "w") as f:
        f.write(text)
    run = subprocess.run([webpage.LAB_EXE, "--check", number], cwd=folder, stdin=subprocess.DEVNULL,
                         capture_output=True, text=True, timeout=webpage.DEADLINE * 10)
    return run.returncode, (run.stdout + run.stderr).splitlines()


def view_passed(lines, view):
    """Whether a check's lines pass the view."""
    return any(line.startswith("  view %s: pass" % view) for line in lines)


MEASURE = re.compile(r"^  (?!view )([^:]+): (pass|FAIL) \((.*)\)$")
NUMBER = re.compile(r"-?\d+(?:\.\d+)?")


def measures(lines):
    """[(name, pass or FAIL, [numbers])] of a check's measure lines."""
    out = []
    for line in lines:
        m = MEASURE.match(line)
        if m:
            out.append((m.group(1), m.group(2), [float(x) for x in NUMBER.findall(m.group(3))]))
    return out


def desktop_pictures(number, text, directory):
    """The pictures the Lab draws of each view with text: {view: picture}."""
    folder = tempfile.mkdtemp(dir=directory)
    with open(os.path.join(folder, "Kelmira.glsl"), "w") as f:
        f.write(text)
    out = {}
    for view in exercises.find(number).views:
        path = os.path.join(folder, view.name + ".png")
        subprocess.run([webpage.LAB_EXE, "--screenshot", path, *view.lab_args()], cwd=folder, check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=webpage.DEADLINE)
        out[view.name] = webpage.Image.open(path).convert("RGB")
    return out


# Notes in window.checkAsked what the last run of the engine asked the
# page's frames for: each part map it was given ({view, width, height,
# codes (a letter a pixel, "A" the background), names}) and each list of
# pixels it picked ({view, pixels}).
RECORD_ASKED = """KelmiraCheck.loadEngine().then((engine) => {
  const run = engine._kelmira_check;
  engine._kelmira_check = (...args) => {
    const d = engine.kelmiraCheckDrawing;
    const partMap = d.partMap;
    const picks = d.picks;
    window.checkAsked = [];
    d.partMap = (view, out, size) => {
      const code = partMap(view, out, size);
      if (code === 0) {
        const at = engine.HEAP32[out >> 2];
        const width = engine.HEAP32[size >> 2];
        const height = engine.HEAP32[(size >> 2) + 1];
        const codes = Array.from(engine.HEAPU8.subarray(at, at + width * height), (c) => String.fromCharCode(65 + c));
        checkAsked.push({view: view.name, width, height, codes: codes.join(''), names: d.text.split('\\n').slice(0, -1)});
      }
      return code;
    };
    d.picks = (view, pixels, count, out) => {
      const at = Array.from(engine.HEAP32.subarray(pixels >> 2, (pixels >> 2) + 2 * count));
      checkAsked.push({view: view.name, pixels: at.flatMap((v, i) => i % 2 ? [] : [[v, at[i + 1]]])});
      return picks(view, pixels, count, out);
    };
    return run(...args);
  };
  return true;
})"""


# For the next check alone, the engine judges the pictures given ({view:
# RGB bytes in base64}) in place of those the page's frames drew.
GIVE_PICTURES = """(pictures) => KelmiraCheck.loadEngine().then((engine) => {
  const run = engine._kelmira_check;
  engine._kelmira_check = (...args) => {
    const d = engine.kelmiraCheckDrawing;
    const picture = d.picture;
    d.picture = (view, out, size) => {
      const code = picture(view, out, size);
      if (code === 0 && view.name in pictures) {
        const rgb = Uint8Array.from(atob(pictures[view.name]), (c) => c.charCodeAt(0));
        engine.HEAPU8.set(rgb, engine.HEAP32[out >> 2]);
      }
      return code;
    };
    try {
      return run(...args);
    } finally {
      engine._kelmira_check = run;
    }
  };
  return true;
})"""


def open_for_checks(test):
    """The page, its editor and its list of exercises ready; closed with the test."""
    test.server = webpage.PageServer()
    test.addCleanup(test.server.close)
    test.browser = webpage.Browser()
    test.addCleanup(test.browser.close)
    test.browser.open_started(test.server.url("?keys=r"))
    test.browser.editor_ready()
    test.browser.wait_for("document.getElementById('exercise').options.length > 0", "the exercises")


def page_check(browser, number, text):
    """The page's check of exercise number with text: (its status, its lines)."""
    browser.set_editor_text(text)
    browser.evaluate("document.getElementById('exercise').value = %r;"
                     "document.getElementById('check').click()" % number)
    browser.wait_for("!checking && checkStatus >= 0", "the check")
    lines = browser.evaluate("document.getElementById('check-lines').textContent").splitlines()
    return browser.evaluate("checkStatus"), lines


class CheckOfABrokenFileTest(unittest.TestCase):
    def test_views_that_did_not_build_show_the_consoles_errors_once(self):
        """As the desktop check: each view fails, the shader lines the console
        showed (the page's, first its first error) come once, under the
        first view, and nothing is measured."""
        open_for_checks(self)
        with open(SHIPPED) as f:
            shipped = f.read()
        cases = [("refused by the compiler", "fragColor = vec4(theColor, 1.0);", "fragColor = theColor;"),
                 ("refused by GLSL ES alone", "(1.0 - ambient)", "(1 - ambient)")]
        views = exercises.find("01").views
        for name, old, new in cases:
            with self.subTest(name):
                text = shipped.replace(old, new)
                self.assertNotEqual(text, shipped)
                status, lines = page_check(self.browser, "01", text)
                # The first error the page's own list shows for the same file, applied.
                self.browser.evaluate("document.getElementById('apply').click()")
                first = self.browser.evaluate("document.querySelector('#shader-errors li.error .place').textContent")
                self.assertRegex(first, r"^Kelmira\.glsl:\d+:\d+: error: ")
                self.assertEqual(status, 1, lines)
                at = [lines.index("  view %s: FAIL: the shaders it draws with did not build" % v.name) for v in views]
                self.assertEqual(lines[at[0] + 1], "    " + untrusted.excerpt(first, 200))
                self.assertTrue(all(line.startswith("    ") for line in lines[at[0] + 1:at[1]]), lines)
                self.assertEqual(lines[at[1] + 1:], ["Exercise 01: not done yet: 2 of 2 views differ from the goal."])


class EngineLoadTest(unittest.TestCase):
    def test_the_engine_is_fetched_at_the_first_check_alone(self):
        open_for_checks(self)
        fetched = ("performance.getEntriesByType('resource')"
                   ".filter((r) => r.name.includes('/check/kelmira-check-engine.')).length")
        self.assertEqual(self.browser.evaluate(fetched), 0)
        for _ in range(2):
            status, lines = page_check(self.browser, "02", self.browser.editor_text())
            self.assertEqual(status, 1, lines)
            self.assertEqual(self.browser.evaluate(fetched), 2)  # its script and its program, once


class PageBundleTest(unittest.TestCase):
    """The page's scripts measure nothing themselves: the check's words, and
    so its comparison and measures, are in the check engine's program alone,
    built from the engine the Lab's check runs."""

    WORDS = ["of the pixels off", "views differ from the goal", "degrees from the one asked for",
             "could be inspected to measure the light"]

    def test_the_checks_words_are_in_the_engine_alone(self):
        scripts = [name for name in sorted(os.listdir(webpage.WEB_DIR)) if name.endswith(".js")]
        self.assertIn("kelmira-check.js", scripts, "out/web/ lacks kelmira-check.js: is the page built?")
        scripts.append(os.path.join("check", "kelmira-check-engine.js"))
        for name in scripts:
            with open(os.path.join(webpage.WEB_DIR, name), "rb") as f:
                text = f.read()
            for words in self.WORDS:
                self.assertNotIn(words.encode(), text, name)
        with open(os.path.join(webpage.WEB_DIR, "check", "kelmira-check-engine.wasm"), "rb") as f:
            program = f.read()
        for words in self.WORDS:
            self.assertIn(words.encode(), program)


@unittest.skipUnless(test_page.lab_available(), "needs KelmiraLab and an X display")
class PageCheckTest(unittest.TestCase):
    def setUp(self):
        open_for_checks(self)

    def page_check(self, number, text):
        return page_check(self.browser, number, text)

    def check_agrees(self, number):
        with tempfile.TemporaryDirectory() as directory:
            steps = ["unchanged", "solution", "slip"] + [("measured slip", k)
                                                         for k in range(len(MEASURED_SLIPS.get(number, [])))]
            for step in steps:
                with self.subTest(step=step):
                    _, text = edited_file(number, step, directory)
                    desktop = desktop_pictures(number, text, directory)
                    desktop_status, desktop_lines = desktop_check(number, text, directory)
                    status, lines = self.page_check(number, text)
                    shown = "desktop:\n%s\npage:\n%s" % ("\n".join(desktop_lines), "\n".join(lines))
                    self.assertEqual(all(view_passed(desktop_lines, v) for v in desktop), step != "unchanged" and
                                     step != "slip", "the desktop's pictures")
                    self.assertEqual(desktop_status, 0 if step == "solution" else 1, shown)
                    self.assertEqual(status, desktop_status, shown)
                    self.assertEqual(lines[-1], desktop_lines[-1], shown)
                    for view in desktop:
                        line = next(l for l in lines if l.startswith("  view %s: " % view))
                        self.assertEqual(line.startswith("  view %s: pass" % view), view_passed(desktop_lines, view),
                                         line)
                    # Measure by measure: the same verdicts, the numbers close.
                    page_measures = measures(lines)
                    self.assertEqual([m[:2] for m in page_measures], [m[:2] for m in measures(desktop_lines)],
                                     shown)
                    for (name, _, ours), (_, _, theirs) in zip(page_measures, measures(desktop_lines)):
                        self.assertEqual(len(ours), len(theirs), shown)
                        for a, b in zip(ours, theirs):
                            self.assertLessEqual(abs(a - b), NUMBER_TOLERANCE.get(name, 0), "%s\n%s" % (name, shown))
                    pictures = self.browser.evaluate(
                        "Array.from(document.querySelectorAll('#check-pictures canvas')).map(c => c.dataset.view)")
                    self.assertEqual(pictures, [v for v in desktop if not view_passed(desktop_lines, v)])
                    # Given the Lab's own pictures, the page's check counts the pixels the desktop's counts.
                    given = {v: base64.b64encode(p.tobytes()).decode() for v, p in desktop.items()}
                    self.browser.evaluate("(%s)(%s)" % (GIVE_PICTURES, json.dumps(given)), await_promise=True)
                    _, on_lab_pictures = self.page_check(number, text)
                    self.assertEqual([l for l in on_lab_pictures if l.startswith("  view ")],
                                     [l for l in desktop_lines if l.startswith("  view ")], shown)

    def test_the_checks_part_maps_are_the_labs(self):
        """Exercise 01's check is given each view's part map as the Lab's
        --part-map has it (its part names, its codes but for edge pixels):
        the engine that picks from it is the Lab's own, so on the same map
        it picks the pixels the desktop's check picks."""
        self.browser.evaluate(RECORD_ASKED, await_promise=True)
        with open(SHIPPED) as f:
            status, lines = self.page_check("01", f.read())
        self.assertEqual(status, 1, lines)
        asked = self.browser.evaluate("window.checkAsked")
        with tempfile.TemporaryDirectory() as directory:
            for view in exercises.find("01").views:
                with self.subTest(view=view.name):
                    path = os.path.join(directory, view.name + "-lab.png")
                    run = subprocess.run([webpage.LAB_EXE, *view.lab_args(), "--part-map", path],
                                         cwd=os.path.dirname(webpage.LAB_EXE), stdin=subprocess.DEVNULL,
                                         capture_output=True, text=True, timeout=webpage.DEADLINE)
                    self.assertEqual(run.returncode, 0, run.stderr)
                    given = next(a for a in asked if a["view"] == view.name and "codes" in a)
                    codes = bytes(ord(c) - 65 for c in given["codes"])
                    self.assertEqual(given["names"], json.loads(run.stdout)["parts"])
                    theirs = webpage.Image.open(path).convert("L").tobytes()
                    self.assertEqual(len(codes), len(theirs))
                    self.assertLessEqual(sum(a != b for a, b in zip(codes, theirs)), 12)
                    self.assertTrue(next(a["pixels"] for a in asked if a["view"] == view.name and "pixels" in a))

    def test_the_pages_picks_are_the_lab_inspectors(self):
        """The page's CPU part map and picks against the Lab's ID pass, in
        views with culling on and off, from above and below, and in normal
        mode 2 (the plain pass's triangles)."""
        below = exercises.BELOW_KEYS
        views = [("w", 1), ("w " + " ".join(["M"] * 6) + " " + " ".join(["Left"] * 70), 1), (below, 1),
                 (below + " c", 1), ("w n n", 30)]
        with tempfile.TemporaryDirectory() as directory:
            for keys, frames in views:
                with self.subTest(keys=keys[:20], frames=frames):
                    self.browser.open_started(self.server.url("?overlay=0&size=400x300&frames=%d&keys=%s" % (
                        frames, urllib.parse.quote_plus(keys))))
                    self.browser.wait_frames_drawn()
                    codes = self.browser.evaluate(
                        "(() => { const p = Module._kelmira_part_map(400, 300);"
                        " return p ? Array.from(Module.HEAPU8.subarray(p, p + 120000)).join('') : null; })()")
                    self.assertIsNotNone(codes)
                    path = os.path.join(tempfile.mkdtemp(dir=directory), "map.png")
                    lab = [webpage.LAB_EXE, "--keys", keys, "--frames", str(frames), "--size", "400x300",
                           "--no-overlay"]
                    run = subprocess.run(lab + ["--part-map", path], cwd=os.path.dirname(webpage.LAB_EXE),
                                         stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                         timeout=webpage.DEADLINE)
                    self.assertEqual(run.returncode, 0, run.stderr)
                    self.assertEqual(json.loads(run.stdout)["parts"], [p["name"] for p in self.browser.state()["parts"]])
                    theirs = list(webpage.Image.open(path).convert("L").getdata())
                    ours = [int(c) for c in codes]
                    differ = sum(a != b for a, b in zip(ours, theirs))
                    self.assertLessEqual(differ, 12, "pixels of another part than the Lab's")  # of 120,000: edges
                    self.assertGreater(sum(c != 0 for c in theirs), 2000)  # parts to pick in view
                    # A few pixels of parts, where both agree: the same triangle, corners and weights.
                    spots = random.Random(keys).sample([i for i, (a, b) in enumerate(zip(ours, theirs))
                                                        if a == b != 0], 3)
                    for spot in spots:
                        x, y = spot % 400, spot // 400
                        pick = json.loads(self.browser.evaluate("Module.UTF8ToString(Module._kelmira_pick(%d, %d))"
                                                                % (x, y)))
                        run = subprocess.run(lab + ["--inspect", "%d,%d" % (x, y)],
                                             cwd=os.path.dirname(webpage.LAB_EXE), stdin=subprocess.DEVNULL,
                                             capture_output=True, text=True, timeout=webpage.DEADLINE)
                        inspected = json.loads(run.stdout)
                        self.assertEqual((pick["part"], pick["triangle"]), (inspected["part"], inspected["triangle"]))
                        for key, ours_v, theirs_v in [("barycentric", pick["barycentric"], inspected["barycentric"])] + [
                                (k, c[k], d[k]) for c, d in zip(pick["vertices"], inspected["vertices"])
                                for k in ("object", "eye", "clip", "eyeNormal")]:
                            if theirs_v is None:
                                self.assertIsNone(ours_v, key)
                                continue
                            for a, b in zip(ours_v, theirs_v):
                                self.assertAlmostEqual(a, b, delta=1e-9, msg="%s at %d,%d" % (key, x, y))

    def test_01_agrees_with_the_desktop_check(self):
        self.check_agrees("01")

    def test_02_agrees_with_the_desktop_check(self):
        self.check_agrees("02")

    def test_exercises_the_page_cannot_run_say_so(self):
        cases = [
            ("06", "Exercise 06 needs a geometry shader, which WebGL 2 does not have: check it with "
                   "bash scripts/check-exercise.sh 06."),
            ("03", "Exercise 03 is checked on the desktop: bash scripts/check-exercise.sh 03 (it changes the "
                   "program)."),
            ("05", "Exercise 05 is checked on the desktop: bash scripts/check-exercise.sh 05 (it reads the Lab)."),
        ]
        for number, line in cases:
            with self.subTest(number):
                status, lines = self.page_check(number, self.browser.editor_text())
                self.assertEqual((status, lines[-1]), (2, line))


if __name__ == "__main__":
    unittest.main()
