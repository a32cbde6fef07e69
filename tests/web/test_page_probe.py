"""The page's probe of a shader line at a picked pixel (kelmiraPage.probe,
web/PageProbe.cpp) against the Lab's (KelmiraLab --inspect X,Y --probe
LINE) on the same file and state: the same values within 1e-3, "NaN" for
a zero light, the same reasons for the lines that cannot be probed; the
picture unchanged by a probe; a click on a line number, a pixel picked,
showing the value beside the line.
"""
import json
import math
import os
import subprocess
import tempfile
import unittest
import urllib.parse

import webpage
from test_page import lab_available

SHIPPED = os.path.join(webpage.ROOT, "assets", "Kelmira.glsl")
# Lines of the shipped file.
FRAG_COLOR, DIFFUSE, GL_POSITION, = 53, 38, 34
# (keys, frames, pixels from the top-left): views the page's CPU pick can take.
VIEWS = [("w r", 5, [(483, 392), (300, 420)]), ("w n n r", 5, [(483, 392)])]


def shipped_text():
    with open(SHIPPED) as f:
        return f.read()


def lab_probe(text, keys, frames, pixel, line, directory):
    """The Lab's "probe" object and exit status for text as Kelmira.glsl."""
    folder = tempfile.mkdtemp(dir=directory)
    with open(os.path.join(folder, "Kelmira.glsl"), "w") as f:
        f.write(text)
    run = subprocess.run([webpage.LAB_EXE, "--no-overlay", "--keys", keys, "--frames", str(frames),
                          "--inspect", "%d,%d" % pixel, "--probe", str(line)], cwd=folder,
                         stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=webpage.DEADLINE)
    return json.loads(run.stdout)["probe"], run.returncode


def numbers(value):
    """A value's numbers in order, however nested."""
    if isinstance(value, list):
        return [n for v in value for n in numbers(v)]
    return [value]


class ProbeTest(unittest.TestCase):
    def setUp(self):
        self.server = webpage.PageServer()
        self.browser = webpage.Browser()
        self.addCleanup(self.server.close)
        self.addCleanup(self.browser.close)
        self.directory = tempfile.mkdtemp()
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", self.directory]))

    def open_view(self, keys, frames, text=None):
        self.browser.open_started(self.server.url("?overlay=0&frames=%d&keys=%s" % (
            frames, urllib.parse.quote_plus(keys))))
        self.browser.wait_frames_drawn()
        if text is not None:
            built = self.browser.evaluate(
                "(() => { const t = %s; const n = Module.lengthBytesUTF8(t) + 1; const p = Module._malloc(n);"
                " Module.stringToUTF8(t, p, n); const r = Module._kelmira_apply_shader(p); Module._free(p);"
                " return r; })()" % json.dumps(text))
            self.assertEqual(built, 1)

    def probe(self, pixel, line):
        return self.browser.evaluate("kelmiraPage.probe(%d, %d, %d)" % (pixel[0], pixel[1], line))

    def assert_same_values(self, ours, theirs, where):
        self.assertEqual({k: v for k, v in ours.items() if k not in ("value", "corners")},
                         {k: v for k, v in theirs.items() if k not in ("value", "corners")}, where)
        for key in ("value", "corners"):
            self.assertEqual(key in ours, key in theirs, where)
            if key not in theirs:
                continue
            a, b = numbers(ours[key]), numbers(theirs[key])
            self.assertEqual(len(a), len(b), where)
            for x, y in zip(a, b):
                if isinstance(y, str):
                    self.assertEqual(x, y, "%s %s" % (where, key))
                else:
                    self.assertAlmostEqual(x, y, delta=1e-3, msg="%s %s" % (where, key))

    @unittest.skipUnless(lab_available(), "needs KelmiraLab and an X display")
    def test_values_are_the_labs(self):
        text = shipped_text()
        for keys, frames, pixels in VIEWS:
            self.open_view(keys, frames)
            picture = self.browser.canvas_picture()
            for pixel in pixels:
                # The fragment stage's value is the picture's pixel.
                colour = self.probe(pixel, FRAG_COLOR)["value"]
                for shown, value in zip(picture.getpixel(pixel), colour):
                    self.assertLessEqual(abs(shown - value * 255), 1, "%s %s" % (keys, pixel))
                for line in (FRAG_COLOR, DIFFUSE, GL_POSITION):
                    with self.subTest(keys=keys, pixel=pixel, line=line):
                        ours = self.probe(pixel, line)
                        theirs, status = lab_probe(text, keys, frames, pixel, line, self.directory)
                        self.assertEqual(status, 0, theirs)
                        self.assertNotIn("error", ours)
                        self.assert_same_values(ours, theirs, "%s %s line %d" % (keys, pixel, line))
                # The corners of gl_Position are where the pick put the triangle.
                pick = json.loads(self.browser.evaluate("(Module._kelmira_part_map(800, 600),"
                                                        " Module.UTF8ToString(Module._kelmira_pick(%d, %d)))" % pixel))
                corners = self.probe(pixel, GL_POSITION)["corners"]
                for corner, vertex in zip(corners, pick["vertices"]):
                    for a, b in zip(corner, vertex["clip"]):
                        self.assertAlmostEqual(a, b, delta=1e-3 * max(1.0, abs(b)))

    @unittest.skipUnless(lab_available(), "needs KelmiraLab and an X display")
    def test_a_fragment_shaders_own_variable_is_the_labs(self):
        """A float the fragment stage computes from what the rasteriser
        interpolated, and the output after it, at each of the views' pixels."""
        text = shipped_text().replace("    fragColor = vec4(theColor, 1.0);",
                                      "    float diffuse = dot(theColor, vec3(0.3, 0.6, 0.1));\n"
                                      "    fragColor = vec4(theColor * diffuse, 1.0);")
        self.assertNotEqual(text, shipped_text())
        keys, frames, pixels = VIEWS[0]
        self.open_view(keys, frames, text)
        for pixel in pixels:
            for line, variable in ((FRAG_COLOR, "diffuse"), (FRAG_COLOR + 1, "fragColor")):
                with self.subTest(pixel=pixel, line=line):
                    ours = self.probe(pixel, line)
                    theirs, status = lab_probe(text, keys, frames, pixel, line, self.directory)
                    self.assertEqual(status, 0, theirs)
                    self.assertEqual((ours["stage"], ours["variable"]), ("fragment", variable))
                    self.assert_same_values(ours, theirs, "%s line %d" % (pixel, line))

    @unittest.skipUnless(lab_available(), "needs KelmiraLab and an X display")
    def test_a_zero_light_is_nan(self):
        """The normalisation of a zero vector the shader computes: "NaN" in
        both. (The constant light normalize(vec3(0.0)) is folded by WebGL's
        own compiler, which makes it (0, 0, 0) in the page: the page's probe
        shows the value the page's GL draws with, docs/web.md.)"""
        text = shipped_text().replace("float diffuse = max(dot(n, lightDir), 0.0);",
                                      "vec3 light = normalize(vertNormal * 0.0);\n"
                                      "    float diffuse = max(dot(n, light), 0.0);")
        self.assertNotEqual(text, shipped_text())
        keys, frames, pixels = VIEWS[0]
        self.open_view(keys, frames, text)
        ours = self.probe(pixels[0], DIFFUSE)
        theirs, status = lab_probe(text, keys, frames, pixels[0], DIFFUSE, self.directory)
        self.assertEqual(status, 0, theirs)
        self.assertEqual(ours["variable"], "light")
        self.assertEqual(numbers(ours["value"]), ["NaN"] * 3)
        self.assert_same_values(ours, theirs, "the zero light")

    @unittest.skipUnless(lab_available(), "needs KelmiraLab and an X display")
    def test_lines_that_cannot_be_probed_say_the_labs_reasons(self):
        text = shipped_text()
        keys, frames, pixels = VIEWS[0]
        self.open_view(keys, frames)
        background = (5, 5)
        cases = [(pixels[0], 10), (pixels[0], 17), (pixels[0], 35), (pixels[0], 33), (pixels[0], 26),
                 (pixels[0], 82), (background, FRAG_COLOR)]
        for pixel, line in cases:
            with self.subTest(pixel=pixel, line=line):
                theirs, status = lab_probe(text, keys, frames, pixel, line, self.directory)
                self.assertEqual(status, 1)
                self.assertEqual(self.probe(pixel, line), theirs)

    def test_a_geometry_line_says_the_page_has_no_geometry_stage(self):
        lines = shipped_text().split("\n")
        line = 1 + next(i for i, t in enumerate(lines) if "EmitVertex();" not in t and "gl_Position =" in t
                        and i > lines.index("#beginglsl geometryshader geomShaderNormals"))
        self.open_view(*VIEWS[0][:2])
        p = self.probe(VIEWS[0][2][0], line)
        self.assertEqual(set(p), {"line", "error"})
        self.assertIn("the page has no geometry stage", p["error"])

    def test_the_picture_is_the_same_after_probes(self):
        """The frames after the probes draw the picture before them, in
        normal mode 2 too (the normals' lines and the plain pass)."""
        for keys in ("r+w", "r+w+n+n"):
            with self.subTest(keys=keys):
                self.browser.open_started(self.server.url("?overlay=0&keys=" + keys))
                self.browser.wait_more_frames()
                before = self.browser.canvas_picture()
                for line in (FRAG_COLOR, DIFFUSE, GL_POSITION, 10):
                    self.probe((483, 392), line)
                self.browser.wait_more_frames()
                self.assertEqual(before.tobytes(), self.browser.canvas_picture().tobytes())
                console = self.browser.evaluate("document.getElementById('console').textContent")
                self.assertNotIn("OpenGL ERROR", console)

    def test_a_click_on_a_line_number_shows_its_value_at_the_picked_pixel(self):
        self.browser.open_started(self.server.url("?keys=r+w"))
        self.browser.editor_ready()
        self.browser.wait_more_frames()

        def click(x, y):
            self.browser.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
            self.browser.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left", buttons=1,
                              clickCount=1)
            self.browser.call("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left", buttons=0,
                              clickCount=1)

        def click_line_number(line):
            box = self.browser.evaluate(
                "(() => { pageEditor.goTo(%d, 1); const e = [...document.querySelectorAll("
                "'.cm-lineNumbers .cm-gutterElement')].find((g) => g.textContent === '%d');"
                " const r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()"
                % (line, line))
            click(*box)
            return self.browser.evaluate("pageEditor.cm.probeShown()")

        self.assertEqual(click_line_number(DIFFUSE)["text"], "click the scene first to pick a pixel")
        box = self.browser.evaluate("(() => { const c = document.getElementById('canvas');"
                                    " const r = c.getBoundingClientRect();"
                                    " return [r.left, r.top, r.width / c.width, r.height / c.height]; })()")
        pixel = (483, 392)
        click(box[0] + (pixel[0] + 0.5) * box[2], box[1] + (pixel[1] + 0.5) * box[3])
        shown = click_line_number(DIFFUSE)
        self.assertEqual(shown["line"], DIFFUSE)
        value = self.probe(pixel, DIFFUSE)["value"]
        self.assertTrue(shown["text"].startswith("diffuse = %s" % float("%.4g" % value)), shown["text"])
        self.assertIn("at %d,%d" % pixel, shown["text"])
        self.assertEqual(self.browser.evaluate("document.querySelector('.cm-probe').textContent"), shown["text"])
        self.assertFalse(math.isnan(value))
        # A line that cannot be probed shows why, in the Lab's words.
        self.assertIn("is a comment", click_line_number(35)["text"])


if __name__ == "__main__":
    unittest.main()
