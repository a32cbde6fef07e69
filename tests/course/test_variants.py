"""Every exercise's variant of a seed (scripts/course/variants.py): the
parameters are the same for a seed every time, seed 0 asks the page's
question, and a seed's correct answer is done under its own seed and not
done under three others, the question printed first."""
import json
import math
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from course_support import LAB, SOURCE, Tree, exercises, needs_lab
import light
import variants

SOLUTIONS = os.path.join(SOURCE, "docs", "course", "solutions")
with open(os.path.join(SOURCE, exercises.SHADER_FILE)) as _f:
    # The course's own light: its one place is the shader file.
    LIGHT_LINE = light.light_line(_f.read())
DEFAULT = variants.default_light(LIGHT_LINE)
SEEDS = range(1, 400)

# A seed whose answer is written, and three others it is not done under:
# the first of them differs in one parameter where there are a few (03 the
# size alone, 0.8 for 1.0 across; 06 the nearest other light, 12.5 degrees
# off). The answer files name no seed: the check is told it.
CASES = {
    "01": (3, [7, 8343, 1]),
    "02": (3, [17, 28, 1]),
    "03": (3, [8, 45, 1]),
    "04": (12, [7, 8343, 3]),
    "05": (12, [2, 3, 7]),
    "06": (3, [19, 1, 2]),
    "07": (3, [11, 15, 7]),
}


def glsl(v):
    return ", ".join("%.2f" % x for x in v)


def answer_01(tree, seed):
    tree.apply(exercises.find("01").solution)
    tree.replace("assets/Kelmira.glsl", "normalize(vec3(-1.0, 0.5, 0.5))",
                 "normalize(vec3(%s))" % glsl(variants.light("01", seed, DEFAULT)))


def answer_02(tree, seed):
    tree.apply(exercises.find("02").solution)
    tree.replace("assets/Kelmira.glsl", "theColor = 0.5 * n + 0.5;",
                 "theColor = vec3(%s);" % ", ".join("%s0.5 * n.%s + 0.5" % ("-" if s < 0 else "", "xyz"[a])
                                                    for a, s in variants.colours(seed)))


def answer_03(tree, seed):
    across, distance, way = variants.moon(seed)
    tree.apply(exercises.find("03").solution)
    rel = "scene/SceneParts.cpp"
    if way == "same":
        tree.replace(rel, "m.PostRotate(-animPhase * twoPi, 0, 1, 0);", "m.PostRotate(animPhase * twoPi, 0, 1, 0);")
    tree.replace(rel, "m.PostTranslate(0, -1.0, 3.0);", "m.PostTranslate(0, -1.0, %g);" % distance)
    tree.replace(rel, "m.PostScale(0.4, 0.4, 0.4);", "m.PostScale(%g, %g, %g);" % ((across / 2,) * 3))


def answer_04(tree, seed):
    rights, ups = exercises.matrix_question(seed)
    a, e = 0.01 * rights, 0.25 + 0.01 * ups
    ca, sa, ce, se = math.cos(a), math.sin(a), math.cos(e), math.sin(e)
    rotation = [[ca, 0, -sa], [-se * sa, ce, -se * ca], [ce * sa, se, ce * ca]]
    rows = [rotation[i] + [-3.5 * rotation[i][1] + (-29 if i == 2 else 0)] for i in range(3)] + [[0, 0, 0, 1]]
    tree.write(exercises.find("04").answer, "".join(
        " ".join("%.4f" % x for x in row) + "\n" for row in rows))


def answer_05(tree, seed):
    """The inspector's answers at the question's pixel, which the check prints."""
    rel = exercises.find("05").answer
    tree.write(rel, "")
    _, out, _ = tree.check("05", "--lab", LAB, "--seed", str(seed))
    pixel = re.search(r"pixel (\d+),(\d+)", out).group(0).split()[1]
    keys = exercises.below_keys(seed)
    picks = []
    for extra in (" c", ""):
        done = subprocess.run([LAB, "--inspect", pixel, "--keys", keys + extra, "--size", exercises.VIEW_SIZE,
                               "--no-overlay"], cwd=os.path.dirname(LAB), capture_output=True, timeout=120)
        text = done.stdout.decode()
        picks.append(json.loads(text[re.search(r"^\{", text, re.M).start():]))
    off, on = picks
    tree.write(rel, "part: %s\ntriangle: %d\ncorners: %s\nbehind: %s\n" % (
        off["part"], off["triangle"], "clockwise" if off["windowSignedArea"] < 0 else "counter-clockwise",
        on["part"] or "background"))


def answer_06(tree, seed):
    tree.apply(exercises.find("06").solution)
    with open(tree.path("assets/Kelmira.glsl")) as f:
        text = f.read()
    start = text.index("#beginglsl geometryshader geomShaderNormals")
    at = text.index(LIGHT_LINE, start)
    tree.write("assets/Kelmira.glsl", text[:at] + "const vec3 lightDir = normalize(vec3(%s));"
               % glsl(variants.light("06", seed, DEFAULT)) + text[at + len(LIGHT_LINE):])


def answer_07(tree, seed):
    a, b, c = variants.height(seed)

    def f(x):
        return "%rf" % float(x)
    tree.apply(exercises.find("07").solution)
    rel = "scene/FloorSurfaceGeometry.cpp"
    centre = (-a * b, 1.0, 0.0)
    length = math.sqrt(sum(x * x for x in centre))
    tree.replace(rel, "{0.0f, 0.0f, 0.0f, -0.70710677f, 0.70710677f, 0.0f}",
                 "{0.0f, 0.0f, 0.0f, %.8ff, %.8ff, 0.0f}" % (centre[0] / length, centre[1] / length))
    tree.replace(rel, "const float y = RoundedSin(x) * RoundedCos(z);",
                 "const float y = %s * RoundedSin(%s * x) * RoundedCos(%s * z);" % (f(a), f(b), f(c)))
    tree.replace(rel, "const float slopeX = RoundedCos(x) * RoundedCos(z);",
                 "const float slopeX = %s * RoundedCos(%s * x) * RoundedCos(%s * z);" % (f(a * b), f(b), f(c)))
    tree.replace(rel, "const float slopeZ = -(RoundedSin(x) * RoundedSin(z));",
                 "const float slopeZ = -(%s * RoundedSin(%s * x) * RoundedSin(%s * z));" % (f(a * c), f(b), f(c)))


ANSWERS = {"01": answer_01, "02": answer_02, "03": answer_03, "04": answer_04, "05": answer_05, "06": answer_06,
           "07": answer_07}


class ParametersTest(unittest.TestCase):
    """Without the Lab: what each seed asks."""

    def test_seed_0_asks_the_pages_question(self):
        self.assertEqual(variants.light("01", 0), (-1.0, 0.5, 0.5))
        self.assertEqual(variants.light("06", 0, DEFAULT), DEFAULT)
        self.assertEqual(variants.colour_vector(0), "vec3(n.x, n.y, n.z)")
        self.assertEqual(variants.moon(0), (0.8, 3.0, "other"))
        self.assertEqual(variants.height(0), (1.0, 1.0, 1.0))
        self.assertEqual(exercises.matrix_question(0), (50, 10))
        self.assertEqual(exercises.below_question(0), 55)

    def test_every_seed_asks_the_same_every_time_and_never_the_pages_question(self):
        kinds = [("01", lambda s: variants.light("01", s, DEFAULT)), ("06", lambda s: variants.light("06", s, DEFAULT)),
                 ("02", variants.colours), ("03", variants.moon), ("07", variants.height)]
        for number, of in kinds:
            with self.subTest(exercise=number):
                asked = [of(s) for s in SEEDS]
                self.assertEqual(asked, [of(s) for s in SEEDS])
                self.assertNotIn(of(0), asked)
                # Spread over the variants: no one variant is asked of more than a fifth of the seeds.
                self.assertLess(max(asked.count(v) for v in asked), len(asked) / 5)
                self.assertEqual(variants.question(number, 3, DEFAULT), variants.question(number, 3, DEFAULT))

    def test_two_seeds_lights_are_the_same_or_a_clear_angle_apart(self):
        lights = {variants.light(n, s, DEFAULT) for n in ("01", "06") for s in SEEDS}
        self.assertGreaterEqual(len(lights), 15)
        self.assertIsNotNone(DEFAULT)
        for a in lights | {DEFAULT, variants.PAGE_LIGHT}:
            for b in lights:
                if a != b:
                    self.assertGreaterEqual(variants.angle(a, b), variants.LIGHT_SEPARATION, (a, b))
                # above the scene and in front of it: the views are lit
                self.assertTrue(b[1] > 0 and b[2] > 0, b)

    def test_the_question_says_the_seeds_numbers(self):
        cases = [
            ("01", 3, "the direction towards the light is (0, 0.5, 0.25), made unit length"),
            ("02", 3, "colour = 0.5 * vec3(n.y, n.z, n.x) + 0.5"),
            ("03", 3, "a moon 1 across, at distance 4 from the vertical through the base point and 1 below it, "
                      "going round the same way as the sphere"),
            ("04", 12, "w, then Right 42 times and Up 14 times"),
            ("06", 3, "with the light from (0, 0.25, 1), made unit length"),
            ("07", 3, "y = 0.5 sin(x) cos(1.5 z)"),
        ]
        for number, seed, said in cases:
            with self.subTest(exercise=number):
                self.assertIn(said, variants.question(number, seed, DEFAULT))

    @unittest.skipUnless(os.path.isdir(SOLUTIONS), "docs/course/solutions/ is removed")
    def test_a_seeds_goal_is_the_solution_with_the_seeds_numbers(self):
        import goals
        import start_files
        start = start_files.of_checkout(SOURCE)
        cases = [
            ("01", "const vec3 lightDir = normalize(vec3(0.0, 0.5, 0.25));"),
            ("02", "theColor = 0.5 * vec3(n.y, n.z, n.x) + 0.5;"),
            ("03", "m.PostScale(0.5, 0.5, 0.5);"),
            ("06", "const vec3 lightDir = normalize(vec3(0.0, 0.25, 1.0));"),
        ]
        for number, line in cases:
            with self.subTest(exercise=number):
                exercise = exercises.find(number)
                page = goals.solution_files(SOURCE, exercise, start)
                seeded = goals.seed_files(SOURCE, exercise, 3, start)
                self.assertIn(line, "\n".join(seeded.values()))
                # One line changed (03: three), nothing else.
                changed = [(a, b) for rel in page for a, b in zip(page[rel].splitlines(), seeded[rel].splitlines())
                           if a != b]
                self.assertEqual(len(changed), 3 if number == "03" else 1, changed)
        # The plain program's light stays as it is in 06's goal.
        seeded = goals.seed_files(SOURCE, exercises.find("06"), 3, start)["assets/Kelmira.glsl"]
        self.assertEqual(seeded.count(LIGHT_LINE), 1)


@needs_lab
@unittest.skipUnless(os.path.isdir(SOLUTIONS), "docs/course/solutions/ is removed")
class SeedTest(unittest.TestCase):
    """A seed's correct answer: done under its seed, not done under three
    others; the question is the line after the exercise's title."""

    def round_trip(self, number):
        exercise = exercises.find(number)
        seed, others = CASES[number]
        tree = Tree(self)
        ANSWERS[number](tree, seed)
        args = tree.lab_args(exercise)
        for asked in [seed] + others:
            status, out, err = tree.check(number, *args, "--seed", str(asked))
            lines = out.splitlines()
            with self.subTest(seed=asked):
                self.assertEqual(status, 0 if asked == seed else 1, "%s seed %d:\n%s%s" % (number, asked, out, err))
                self.assertTrue(lines[1].startswith("  your question (seed %d): " % asked), out)
                self.assertTrue(lines[-1].startswith("Exercise %s: %s" % (
                    number, "done" if asked == seed else "not done yet")), out)
        return tree

    def test_01(self):
        self.round_trip("01")

    def test_02(self):
        self.round_trip("02")

    def test_03(self):
        self.round_trip("03")

    def test_04(self):
        self.round_trip("04")

    def test_05(self):
        self.round_trip("05")

    def test_06(self):
        self.round_trip("06")

    def test_07(self):
        tree = self.round_trip("07")
        # For a seed the views are not compared: the centre's normal left
        # as it was is found by the pick at the centre.
        seed = CASES["07"][0]
        with open(tree.path("scene/FloorSurfaceGeometry.cpp")) as f:
            text = f.read()
        start = text.index("const float centre[surfaceFloatsPerVertex] = {")
        end = text.index("};", start)
        tree.write("scene/FloorSurfaceGeometry.cpp", text[:start] + "const float centre[surfaceFloatsPerVertex] = "
                   "{0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f" + text[end:])
        status, out, err = tree.check("07", *tree.lab_args(exercises.find("07")), "--seed", str(seed))
        self.assertEqual(status, 1, out + err)
        self.assertIn("the normals' direction: FAIL", out)

    def test_the_question_comes_first_whatever_the_answer_file_holds(self):
        tree = Tree(self)
        cases = [
            ("04", "1 2 3\n", ["--seed", "12"], "  your question (seed 12): w, then Right 42 times and Up 14 times"),
            ("04", "seed: 12\nnot a matrix\n", [], "  your question (seed 12): w, then Right 42 times and Up 14 times"),
            ("05", "seed: 12\nbad\n", [], "  your question (seed 12): w, then Down 59 times; pixel "),
            ("05", "part: floor\n", ["--seed", "12"], "  your question (seed 12): w, then Down 59 times; pixel "),
        ]
        for number, text, extra, said in cases:
            with self.subTest(exercise=number, answer=text):
                tree.write(exercises.find(number).answer, text)
                status, out, err = tree.check(number, "--lab", LAB, *extra)
                self.assertEqual(status, 1, out + err)
                self.assertTrue(out.splitlines()[1].startswith(said), out)

    def test_without_the_solutions_a_students_check_measures_and_says_the_views_wait_for_the_grading(self):
        tree = Tree(self)
        subprocess.run(["rm", "-r", tree.path("docs", "course", "solutions")], check=True)
        answer_01(tree, 3)
        status, out, err = tree.check("01", "--lab", LAB, "--seed", "3")
        self.assertEqual(status, 0, out + err)
        self.assertIn("  views: not compared here: the goal of seed 3 is drawn when your teacher grades\n", out)
        self.assertIn("the light's direction: pass", out)
        self.assertTrue(out.splitlines()[-1].startswith("Exercise 01: done: every measure passes (the views are "
                                                        "compared with the goal of seed 3 when your teacher grades)"))
        # Seed 0's goals are the references the copy has.
        status, out, err = tree.check("01", "--lab", LAB)
        self.assertEqual(status, 1, out + err)
        self.assertNotIn("not compared", out)
        answer_02(tree, 3)
        status, out, err = tree.check("02", "--lab", LAB, "--seed", "3")
        self.assertEqual(status, 2, out + err)
        self.assertIn("Exercise 02 could not be checked: the views of your question (seed 3) are compared with its "
                      "goal when your teacher grades", err)


@needs_lab
@unittest.skipUnless(os.path.isdir(SOLUTIONS), "docs/course/solutions/ is removed")
class GraderSeedTest(unittest.TestCase):
    """grade.sh grades each submission's exercise with the submission's own
    seed, from the teacher's checkout: a neighbour's correct answer is not
    done under three other seeds, and the reason says the question."""

    def test_a_submission_is_graded_under_its_own_seed(self):
        import grade
        work = tempfile.mkdtemp(prefix="kelmira-grade-seeds-")
        self.addCleanup(shutil.rmtree, work, True)
        for number in ("01", "02", "06"):
            seed, others = CASES[number]
            tree = Tree(self)
            ANSWERS[number](tree, seed)
            for asked in [seed] + others:
                with self.subTest(exercise=number, seed=asked):
                    verdict, reason, text = grade.grade_one(SOURCE, work, LAB, "ada", tree.root,
                                                            exercises.find(number), asked, 0,
                                                            os.path.join(work, "differences"), None)
                    self.assertEqual(verdict, grade.DONE if asked == seed else grade.NOT_DONE, text)
                    self.assertIn("your question (seed %d): " % asked, text.splitlines()[1])
                    if asked != seed:
                        self.assertIn("differ from the goal", reason)
        # The slots share the goals, one folder of them per seed drawn.
        self.assertEqual(len(os.listdir(os.path.join(work, "goals", "cache"))), 12)


if __name__ == "__main__":
    unittest.main()
