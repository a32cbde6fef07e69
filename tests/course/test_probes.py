"""A failing view of 01, 02 or 06 names the value of the exercise's own line
of Kelmira.glsl at its worst pixel (KelmiraLab --probe), beside the value
the check expects there where it knows one; a passing check says no such
thing. The line is found in the student's file by its variable, so the
solutions are used here only to make a student's file."""
import re
import unittest

from course_support import LAB, Tree, exercises, needs_lab

SHADER = exercises.SHADER_FILE
PROBED = re.compile(r"^    at the worst pixel, (\d+),(\d+), line (\d+) of your Kelmira\.glsl: (.*)$")
NUMBER = r"(-?\d+\.\d\d|NaN|-?inf)"
VECTOR = r"%s, %s, %s" % (NUMBER, NUMBER, NUMBER)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def line_of(text, fragment):
    """The number of the one line of text holding fragment."""
    found = [n for n, line in enumerate(text.splitlines(), 1) if fragment in line]
    assert len(found) == 1, (fragment, found)
    return found[0]


@needs_lab
class CheckProbeTest(unittest.TestCase):
    def setUp(self):
        self.tree = Tree(self)

    def probed(self, number):
        """The check's probe lines, (x, y, line, text) each, and its output."""
        status, out, err = self.tree.check(number, "--lab", LAB, "--out", self.tree.path("out"))
        self.assertEqual((status, err), (1, ""), out)
        found = [PROBED.match(l) for l in out.splitlines()]
        return [(int(m.group(1)), int(m.group(2)), int(m.group(3)), m.group(4)) for m in found if m], out

    def test_a_wrong_light_shows_diffuse_at_the_worst_pixel_beside_the_light_asked_for(self):
        lines, out = self.probed("01")  # the course's start: its own light, not the one asked for
        self.assertEqual(len(lines), len(exercises.find("01").views), out)
        diffuse_line = line_of(read(self.tree.path(SHADER)), "float diffuse =")
        for x, y, line, text in lines:
            self.assertEqual(line, diffuse_line)
            m = re.match(r"^diffuse %s here, %s with the light asked for$" % (NUMBER, NUMBER), text)
            self.assertTrue(m, text)
            self.assertGreater(abs(float(m.group(1)) - float(m.group(2))), 0.05, text)
        # With the light asked for, the check passes and probes nothing.
        self.tree.apply(exercises.find("01").solution)
        status, out, err = self.tree.check("01", "--lab", LAB, "--out", self.tree.path("out"))
        self.assertEqual((status, err), (0, ""), out)
        self.assertNotIn("at the worst pixel", out)

    def test_a_slip_in_02_or_06_shows_the_students_value_at_its_own_line(self):
        cases = [
            # exercise, the slip in its solution, the line then probed, what it says
            ("02", ("theColor = 0.5 * n + 0.5;", "theColor = 0.5 * n;"), "theColor = 0.5 * n;",
             r"^theColor %s here, %s with the colour asked for$" % (VECTOR, VECTOR)),
            ("06", ("vec3 n = normalize(cross(a, b));", "vec3 n = normalize(cross(b, a));"), "theColor = color;",
             r"^theColor %s here, %s flat-shaded with the light asked for$" % (VECTOR, VECTOR)),
        ]
        for number, (old, new), probed_line, said in cases:
            with self.subTest(number):
                self.tree = Tree(self)
                self.tree.apply(exercises.find(number).solution)
                self.tree.replace(SHADER, old, new)
                lines, out = self.probed(number)
                self.assertTrue(lines, out)
                for x, y, line, text in lines:
                    self.assertEqual(line, line_of(read(self.tree.path(SHADER)), probed_line))
                    self.assertRegex(text, said)
                    values = [float(v) for v in re.match(said, text).groups()]
                    self.assertGreater(max(abs(a - b) for a, b in zip(values[:3], values[3:])), 0.05, text)


if __name__ == "__main__":
    unittest.main()
