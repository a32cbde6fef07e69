"""For every exercise of the course, in a scratch copy of the tree: its
check fails on the unchanged project, passes with its solution applied, and
fails again on the solution with one slip in it. A teacher who keeps the
solutions from students removes docs/course/solutions/; these are skipped
then."""
import os
import unittest

from course_support import SOURCE, Tree, exercises, needs_lab

SOLUTIONS = os.path.join(SOURCE, "docs", "course", "solutions")

# For each exercise, the slip: (file, text of the solution, the same with the slip).
SLIPS = {
    "01": ("assets/Kelmira.glsl", "vec3(-1.0, 0.5, 0.5)", "vec3(1.0, 0.5, 0.5)"),  # lit from the right
    "02": ("assets/Kelmira.glsl", "theColor = 0.5 * n + 0.5;",
           "theColor = 0.5 * normalize(vertNormal) + 0.5;"),  # the object's normal, not the eye's
    "03": ("scene/SceneParts.cpp", "m.PostRotate(-animPhase * twoPi, 0, 1, 0);",
           "m.PostRotate(animPhase * twoPi, 0, 1, 0);"),  # round the same way as the sphere
    "04": ("answers/04-the-view-matrix-by-hand.txt", " 0.8776   0.0000  -0.4794",
           " 0.8776   0.0000   0.4794"),  # Ry(a) for Ry(-a)
    "05": ("answers/05-a-culled-triangle.txt", "corners: clockwise", "corners: counter-clockwise"),
    "06": ("assets/Kelmira.glsl", "normalize(cross(a, b))", "normalize(cross(b, a))"),  # pointing inwards
    "07": ("scene/FloorSurfaceGeometry.cpp", "{0.0f, 0.0f, 0.0f, -0.70710677f, 0.70710677f, 0.0f}",
           "{0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}"),  # the centre normal left as it was
}


@needs_lab
@unittest.skipUnless(os.path.isdir(SOLUTIONS), "docs/course/solutions/ is removed")
class SolutionTest(unittest.TestCase):
    def round_trip(self, number):
        exercise = exercises.find(number)
        tree = Tree(self)
        args = tree.lab_args(exercise)
        for step in ("unchanged", "solution", "slip"):
            if step == "solution":
                tree.apply(exercise.solution)
            elif step == "slip":
                tree.replace(*SLIPS[number])
            status, out, err = tree.check(number, *args)
            expected = 0 if step == "solution" else 1
            self.assertEqual(status, expected, "%s %s:\n%s%s" % (number, step, out, err))
            last = out.splitlines()[-1]
            self.assertTrue(last.startswith("Exercise %s: %s" % (number, "done" if expected == 0 else "not done yet")),
                            out)

    def test_every_exercise_has_a_slip_here(self):
        self.assertEqual(sorted(SLIPS), [e.number for e in exercises.EXERCISES])

    def test_01_light_from_the_left(self):
        self.round_trip("01")

    def test_02_colour_by_the_normal(self):
        self.round_trip("02")

    def test_03_a_part_of_your_own(self):
        self.round_trip("03")

    def test_04_the_view_matrix_by_hand(self):
        self.round_trip("04")

    def test_05_a_culled_triangle(self):
        self.round_trip("05")

    def test_06_flat_shading(self):
        self.round_trip("06")

    def test_07_a_height_function(self):
        self.round_trip("07")


if __name__ == "__main__":
    unittest.main()
