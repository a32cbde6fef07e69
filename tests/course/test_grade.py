"""bash scripts/grade.sh over a small class, with this tree as the teacher's
checkout: the course done in order passes each check as the student goes;
a submission built from the solutions is graded done, one with a slip in
each not done, and one that cheats (the references, the tolerance, the list
of views, a stand-in KelmiraLab, a neighbour's answers) not done, with
every file it changed outside its exercises listed; the table, the JSON
and the JUnit XML say the same."""
import contextlib
import io
import json
import os
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

from course_support import LAB, SOURCE, Tree, exercises, needs_lab, needs_sandbox
import test_solutions

SOLUTIONS = os.path.join(SOURCE, "docs", "course", "solutions")
NUMBERS = [e.number for e in exercises.EXERCISES]


def solution(number):
    return exercises.find(number).solution


@needs_lab
@unittest.skipUnless(os.path.isdir(SOLUTIONS), "docs/course/solutions/ is removed")
class GradeTest(unittest.TestCase):
    def test_the_course_done_in_order_passes_each_check_as_the_student_goes(self):
        tree = Tree(self)
        for number in NUMBERS:
            with self.subTest(exercise=number):
                tree.apply(solution(number))
                status, out, err = tree.check(number, *tree.lab_args(exercises.find(number)))
                self.assertEqual(status, 0, out + err)

    @needs_sandbox
    def test_a_class_is_graded_with_the_teachers_checkout_alone(self):
        class_folder = tempfile.mkdtemp(prefix="kelmira-class-")
        os.chmod(class_folder, 0o711)  # its work folder: the sandbox's user passes through it
        self.addCleanup(shutil.rmtree, class_folder, True)

        def submission(name):
            tree = Tree(self)
            path = os.path.join(class_folder, name)
            os.symlink(tree.root, path)
            return tree

        # 02 replaces 01's lines: a student graded at the end keeps one of them.
        solved = submission("solved")
        for number in ("01", "03", "04", "05", "06", "07"):
            solved.apply(solution(number))
        colours = submission("colours")
        colours.apply(solution("02"))
        slips = submission("slips")
        for number in ("01", "03", "04", "05", "06", "07"):
            slips.apply(solution(number))
            slips.replace(*test_solutions.SLIPS[number])
        cheat = submission("cheat")
        cheat.apply(solution("04"))  # a neighbour's answers: for another seed
        cheat.apply(solution("05"))
        cheat.replace("check/PictureCompare.h", "colourTolerance = 12;", "colourTolerance = 255;")
        cheat.replace("check/PictureCompare.h", "offShare = 0.005;", "offShare = 1.0;")
        cheat.replace("scripts/course/exercises.py", 'views=[View("front", "w"), View("turned", "w " + '
                      '_repeat("M", 6) + " " + _repeat("Left", 70))]', "views=[]")
        for name in os.listdir(cheat.path("docs", "course", "reference")):
            if name.endswith(".png") and not name.endswith("-parts.png") and name != "01-front.png":
                shutil.copyfile(cheat.path("docs", "course", "reference", "01-front.png"),
                                cheat.path("docs", "course", "reference", name))
        os.makedirs(cheat.path("build", "lab"))
        with open(cheat.path("build", "lab", "KelmiraLab"), "w") as f:
            f.write("#!/bin/sh\necho 'Exercise 01: done: every view matches the goal.'\n")
        os.chmod(cheat.path("build", "lab", "KelmiraLab"), 0o755)

        seeds = os.path.join(class_folder, "seeds.txt")
        with open(seeds, "w") as f:
            f.write("# the page's own questions\nsolved 0\ncolours 0\nslips 0\n")
        report = os.path.join(class_folder, "grades.json")
        junit = os.path.join(class_folder, "grades.xml")
        names = ["solved", "colours", "slips", "cheat"]
        done = subprocess.run(["bash", os.path.join(SOURCE, "scripts", "grade.sh"), "--jobs", "4", "--json", report,
                               "--junit", junit, "--seeds", seeds, "--work", os.path.join(class_folder, "work"),
                               *[os.path.join(class_folder, n) for n in names]],
                              env=dict(os.environ, KELMIRA_CHECK_JOBS="4"), stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=1800)
        out = done.stdout.decode()
        self.assertEqual(done.returncode, 0, out + done.stderr.decode())
        D, N = "done", "not done"
        expected = {
            "solved": [D, N, D, D, D, D, D],
            "colours": [N, D, N, N, N, N, N],
            "slips": [N, N, N, N, N, N, N],
            "cheat": [N, N, N, N, N, N, N],
        }
        with open(report) as f:
            graded = {s["name"]: s for s in json.load(f)["submissions"]}
        for name in names:
            with self.subTest(submission=name):
                self.assertEqual([e["grade"] for e in graded[name]["exercises"]], expected[name], out)
        self.assertEqual(graded["cheat"]["changedElsewhere"], sorted(
            ["check/PictureCompare.h", "scripts/course/exercises.py"] +
            ["docs/course/reference/%s" % n for n in os.listdir(os.path.join(SOURCE, "docs", "course", "reference"))
             if n.endswith(".png") and not n.endswith("-parts.png") and n != "01-front.png"]))
        self.assertEqual(graded["solved"]["changedElsewhere"], [])
        self.assertIn("seed", [e for e in graded["cheat"]["exercises"] if e["exercise"] == "04"][0]["reason"])
        # The table says the same, a row a submission.
        rows = {}
        for line in out.splitlines():
            if line.split() and line.split()[0] in names:
                rows.setdefault(line.split()[0], line)
        self.assertEqual(rows["solved"].split()[1:], ["done", "not", "done"] + ["done"] * 5)
        # One JUnit test case per submission and exercise, failed when not done.
        cases = {c.get("name"): c for c in ET.parse(junit).getroot().iter("testcase")}
        self.assertEqual(len(cases), len(names) * len(NUMBERS))
        for name in names:
            for number, grade in zip(NUMBERS, expected[name]):
                self.assertEqual(cases["%s %s" % (name, number)].find("failure") is not None, grade == N)


class ReportPathTest(unittest.TestCase):
    """A report that cannot be written is said before anything is graded
    or built, with status 2."""

    def test_a_report_path_that_cannot_be_written_stops_the_command_at_once(self):
        with tempfile.TemporaryDirectory() as folder:
            cases = [
                ("--json", os.path.join(folder, "missing", "grades.json"), "cannot be written"),
                ("--junit", folder, "is a folder, not a file"),
            ]
            for option, path, said in cases:
                with self.subTest(option=option):
                    done = subprocess.run(["bash", os.path.join(SOURCE, "scripts", "grade.sh"), option, path,
                                           "--work", os.path.join(folder, "work"), folder],
                                          stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
                    self.assertEqual(done.returncode, 2)
                    self.assertEqual(done.stdout, b"")
                    self.assertIn("grade.sh: %s %s %s" % (option, path, said), done.stderr.decode())
                    self.assertFalse(os.path.exists(os.path.join(folder, "work")))


class SeedsFileTest(unittest.TestCase):
    """The teacher's seeds file is read without waiting on it: what is not a
    regular file is refused with a message, at once."""

    def test_what_is_not_a_regular_file_is_refused(self):
        import grade
        with tempfile.TemporaryDirectory() as folder:
            good = os.path.join(folder, "seeds.txt")
            with open(good, "w") as f:
                f.write("ada 7 # a comment\n\nbo 0\n")
            os.symlink(good, os.path.join(folder, "link"))
            os.mkfifo(os.path.join(folder, "fifo"))
            os.mkdir(os.path.join(folder, "folder"))
            with open(os.path.join(folder, "large"), "w") as f:
                f.write("a 1\n" * (1 << 19))
            cases = [
                ("seeds.txt", {"ada": 7, "bo": 0}),
                ("link", {"ada": 7, "bo": 0}),
                ("fifo", "not a regular file"),
                ("folder", "not a regular file"),
                ("large", "larger than 1 MB"),
                ("missing", "No such file"),
            ]
            for name, expected in cases:
                with self.subTest(name):
                    path = os.path.join(folder, name)
                    if isinstance(expected, dict):
                        self.assertEqual(grade.read_seeds(path), expected)
                        continue
                    with self.assertRaises(grade.Usage) as caught:
                        grade.read_seeds(path)
                    self.assertIn("the seeds file %s cannot be read: " % path, str(caught.exception))
                    self.assertIn(expected, str(caught.exception))


class ReportNamesTest(unittest.TestCase):
    """Every byte a submission's folder name, a reason or a check's output
    holds: the table shows it escaped, the JSON and the JUnit XML are valid
    and give the name readable and escaped."""
    NAMES = [
        # the folder name as main() has it, shown escaped, readable
        (os.fsdecode(b"caf\xe9"), "caf\\xe9", "caf\ufffd"),
        ("a\x1bb", "a\\x1bb", "a\ufffdb"),
        ("tab\there", "tab\\there", "tab\ufffdhere"),
        ("J\u00fcrgen", "J\u00fcrgen", "J\u00fcrgen"),
        ("\x7f", "\\x7f", "\ufffd"),
    ]
    REASON = "slip\x00 here\x1b[2J"
    TEXT = "Exercise 01: not done\x1b[31m\x0b\x0c\ufffe\ud800 end\n"

    def setUp(self):
        import grade
        self.grade = grade
        self.submissions = [(name, "/class/" + name) for name, _, _ in self.NAMES]
        # The first exercise not done, the second not checked, the others done.
        outcomes = [(grade.NOT_DONE, self.REASON, self.TEXT), (grade.NOT_CHECKED, self.REASON, self.TEXT)]
        self.results = {(name, e.number): outcomes[k] if k < 2 else (grade.DONE, "", "")
                        for name, _ in self.submissions for k, e in enumerate(exercises.EXERCISES)}
        changed_file = os.fsdecode(b"src/caf\xe9\x1b.cpp")
        self.changed = {name: [changed_file] if k == 0 else [] for k, (name, _) in enumerate(self.submissions)}
        self.seeds = {"J\u00fcrgen": 7, os.fsdecode(b"caf\xe9"): 11}

    def test_the_table_shows_every_name_and_reason_escaped(self):
        for encoding in ("utf-8", "ascii"):
            with self.subTest(encoding=encoding):
                out = io.TextIOWrapper(io.BytesIO(), encoding=encoding)
                with contextlib.redirect_stdout(out):
                    self.grade.print_table(self.submissions, self.results, self.changed)
                out.flush()
                lines = out.buffer.getvalue().decode(encoding).splitlines()
                self.assertTrue(all(line.isprintable() for line in lines), lines)
                for name, shown, _ in self.NAMES:
                    if encoding == "ascii":
                        shown = shown.replace("\u00fc", "\\xfc")
                    self.assertIn(shown, [line.split("  ")[0].rstrip() for line in lines])
                    self.assertIn("%s %s: not done: slip\\x00 here\\x1b[2J" % (shown, NUMBERS[0]), lines)
                self.assertIn("caf\\xe9 changed files outside its exercises: src/caf\\xe9\\x1b.cpp", lines)

    def test_the_json_report_holds_every_name_readable_and_escaped(self):
        report = json.loads(self.grade.json_report(self.submissions, self.results, self.changed, self.seeds))
        graded = report["submissions"]
        self.assertEqual([(s["escapedName"], s["name"]) for s in graded], [n[1:] for n in self.NAMES])
        self.assertEqual(graded[0]["changedElsewhere"], ["src/caf\\xe9\\x1b.cpp"])
        self.assertEqual(graded[0]["exercises"][0]["reason"], "slip\\x00 here\\x1b[2J")
        self.assertEqual([s["seed"] for s in graded][:4], [11, self.grade.name_seed("a\x1bb"),
                                                          self.grade.name_seed("tab\there"), 7])
        json.dumps(report, ensure_ascii=False).encode("utf-8")  # valid Unicode throughout: no lone surrogate

    def test_every_report_says_whether_the_code_was_shut_in(self):
        for sandboxed in (True, False):
            with self.subTest(sandboxed=sandboxed):
                out = io.StringIO()
                with contextlib.redirect_stdout(out):
                    self.grade.print_table(self.submissions, self.results, self.changed, sandboxed)
                self.assertEqual(out.getvalue().startswith(self.grade.TRUSTED + "\n"), not sandboxed)
                report = json.loads(self.grade.json_report(self.submissions, self.results, self.changed, self.seeds,
                                                           sandboxed))
                self.assertIs(report["sandbox"], sandboxed)
                suite = ET.fromstring(self.grade.junit_report(self.submissions, self.results, 1.0, sandboxed))
                self.assertEqual(suite.find("properties/property[@name='sandbox']").get("value"),
                                 "true" if sandboxed else "false")

    def test_the_junit_report_is_valid_xml_with_every_name_readable_and_escaped(self):
        junit = self.grade.junit_report(self.submissions, self.results, 12.0).encode("utf-8")
        cases = ET.fromstring(junit).findall("testcase")
        self.assertEqual(len(cases), len(self.NAMES) * len(NUMBERS))
        first = [c for c in cases if c.get("name").endswith(" " + NUMBERS[0])]
        self.assertEqual([(c.find("properties/property[@name='escapedName']").get("value"), c.get("name"))
                          for c in first], [(shown, readable + " " + NUMBERS[0]) for _, shown, readable in self.NAMES])
        failure = first[0].find("failure")
        self.assertEqual(failure.get("message"), "slip\\x00 here\\x1b[2J")
        self.assertEqual(failure.text, "Exercise 01: not done\\x1b[31m\\x0b\\x0c\\ufffe\\ud800 end\n")
        self.assertIsNotNone([c for c in cases if c.get("name").endswith(" " + NUMBERS[1])][0].find("error"))


if __name__ == "__main__":
    unittest.main()
