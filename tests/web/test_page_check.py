"""The page's "Check" of the course's shader exercises against the desktop
check: for exercises 01 and 02, unchanged, with the solution and with its
slip (tests/course/test_solutions.py), the page gives the verdict the
desktop check gives (the Lab's views compared by scripts/course/compare.py),
view by view, and never "done" where the desktop also measures what the
pictures cannot show; and its comparison counts the same pixels as
compare.py on the same pair of pictures.
"""
import ast
import base64
import io
import os
import subprocess
import sys
import tempfile
import unittest

import test_page
import webpage

sys.path.insert(0, os.path.join(webpage.ROOT, "scripts", "course"))
import compare  # noqa: E402
import exercises  # noqa: E402


def course_slips():
    """The slips of the course's own solution tests, read from their table
    (importing that module would bring its tests here)."""
    with open(os.path.join(webpage.ROOT, "tests", "course", "test_solutions.py")) as f:
        tree = ast.parse(f.read())
    node = next(n for n in tree.body if isinstance(n, ast.Assign) and n.targets[0].id == "SLIPS")
    return ast.literal_eval(node.value)


SLIPS = course_slips()

# Slips whose pictures match the goal and which only the desktop check's
# measures catch (docs/course/README.md's answer table): the page must not
# call them done.
MEASURED_SLIPS = {
    "01": ("vec3(-1.0, 0.5, 0.5)", "vec3(-1.0, 0.5, 0.45)"),  # 2 degrees off
}

SHIPPED = os.path.join(webpage.ROOT, "assets", "Kelmira.glsl")


def edited_file(number, step, directory):
    """Kelmira.glsl unchanged, with the exercise's solution, or with its slip."""
    folder = tempfile.mkdtemp(dir=directory)
    os.makedirs(os.path.join(folder, "assets"))
    with open(SHIPPED) as f:
        text = f.read()
    with open(os.path.join(folder, "assets", "Kelmira.glsl"), "w") as f:
        f.write(text)
    if step != "unchanged":
        subprocess.run(["patch", "-s", "-p1", "-d", folder, "-i",
                        os.path.join(webpage.ROOT, exercises.find(number).solution)], check=True,
                       stdin=subprocess.DEVNULL, timeout=60)
    with open(os.path.join(folder, "assets", "Kelmira.glsl")) as f:
        text = f.read()
    if step in ("slip", "measured slip"):
        old, new = SLIPS[number][1:] if step == "slip" else MEASURED_SLIPS[number]
        assert text.count(old) == 1
        text = text.replace(old, new)
    return text


def desktop_views(number, text, directory):
    """The desktop check's comparison of each view the Lab draws with text:
    {view: (picture, reference, Comparison)}."""
    folder = tempfile.mkdtemp(dir=directory)
    with open(os.path.join(folder, "Kelmira.glsl"), "w") as f:
        f.write(text)
    e = exercises.find(number)
    out = {}
    for view in e.views:
        path = os.path.join(folder, view.name + ".png")
        subprocess.run([webpage.LAB_EXE, "--screenshot", path, *view.lab_args()], cwd=folder, check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=webpage.DEADLINE)
        picture = webpage.Image.open(path).convert("RGB")
        reference = webpage.Image.open(os.path.join(webpage.ROOT, "docs", "course", "reference",
                                                    "%s-%s.png" % (number, view.name))).convert("RGB")
        out[view.name] = (picture, reference, compare.compare(picture, reference))
    return out


def data_url(image):
    buffer = io.BytesIO()
    image.save(buffer, "PNG")
    return "data:image/png;base64," + base64.b64encode(buffer.getvalue()).decode()


@unittest.skipUnless(test_page.lab_available(), "needs KelmiraLab and an X display")
class PageCheckTest(unittest.TestCase):
    def setUp(self):
        self.server = webpage.PageServer()
        self.addCleanup(self.server.close)
        self.browser = webpage.Browser()
        self.addCleanup(self.browser.close)
        self.browser.open_started(self.server.url("?keys=r"))
        self.browser.editor_ready()
        self.browser.wait_for("document.getElementById('exercise').options.length > 0", "the exercises")

    def page_check(self, number, text):
        self.browser.set_editor_text(text)
        self.browser.evaluate("document.getElementById('exercise').value = %r;"
                              "document.getElementById('check').click()" % number)
        self.browser.wait_for("!checking && checkStatus >= 0", "the check")
        lines = self.browser.evaluate("document.getElementById('check-lines').textContent").splitlines()
        return self.browser.evaluate("checkStatus"), lines

    def check_agrees(self, number):
        with tempfile.TemporaryDirectory() as directory:
            measures = exercises.find(number).measures
            steps = ["unchanged", "solution", "slip"] + (["measured slip"] if number in MEASURED_SLIPS else [])
            for step in steps:
                with self.subTest(step=step):
                    text = edited_file(number, step, directory)
                    desktop = desktop_views(number, text, directory)
                    status, lines = self.page_check(number, text)
                    matches = step in ("solution", "measured slip")
                    self.assertEqual(all(c.passed for _, _, c in desktop.values()), matches,
                                     "the desktop's pictures")
                    # Where the desktop also measures, matching pictures are not "done" on the page.
                    expected = (3 if measures else 0) if matches else 1
                    self.assertEqual(status, expected, "\n".join(lines))
                    for view, (_, _, result) in desktop.items():
                        shown = next(l for l in lines if l.startswith("  view %s: " % view))
                        self.assertEqual(shown.startswith("  view %s: pass" % view), result.passed, shown)
                    failed = sum(not c.passed for _, _, c in desktop.values())
                    last = {0: "Exercise %s: done: every view matches the goal." % number,
                            1: "Exercise %s: not done yet: %d of %d views differ from the goal."
                               % (number, failed, len(desktop)),
                            3: "Exercise %s: the pictures match; %s are measured on the desktop: "
                               "bash scripts/check-exercise.sh %s." % (number, measures, number)}[expected]
                    self.assertEqual(lines[-1], last)
                    pictures = self.browser.evaluate(
                        "Array.from(document.querySelectorAll('#check-pictures canvas')).map(c => c.dataset.view)")
                    self.assertEqual(pictures, [v for v, (_, _, c) in desktop.items() if not c.passed])
                    # The port counts what compare.py counts, on the Lab's own pictures.
                    for view, (picture, reference, result) in desktop.items():
                        counted = self.browser.evaluate(
                            "Promise.all([KelmiraCheck.imagePixels(%r), KelmiraCheck.imagePixels(%r),"
                            " KelmiraCheck.loadTable()]).then(([a, b, t]) => {"
                            " const r = KelmiraCheck.compare(a, b, t.rules); return [r.offCount, r.blocks]; })"
                            % (data_url(picture), data_url(reference)), await_promise=True)
                        self.assertEqual(counted, [result.off, result.blocks], view)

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
