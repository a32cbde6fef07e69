"""The class's reports without a Lab: bash scripts/grade.sh --merge over
reports the grader itself writes (the gradebook's rows and columns, the
counts per exercise, the same answers named together, a seeds line that
names nobody, a re-grade merged in place), an earlier report refused as
untrusted input, the same answers found in submissions' files, and the
reason a check's output gives."""
import csv
import io
import json
import os
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

from course_support import SOURCE, exercises

import grade
import gradebook

NUMBERS = [e.number for e in exercises.EXERCISES]
GRADES = {"D": grade.DONE, "N": grade.NOT_DONE, "C": grade.NOT_CHECKED}


def write_report(path, rows, prints=None, seconds=10.0):
    """A class report as grade.sh writes it: rows {name: "DNDDCNN"}, a
    letter an exercise; prints {name: fingerprints}."""
    submissions = [(name, None) for name in rows]
    results = {(name, n): (GRADES[g], "" if g == "D" else "slip in %s %s" % (name, n), "the check of %s\n" % n)
               for name, letters in rows.items() for n, g in zip(NUMBERS, letters)}
    more = {name: {"sandbox": True, "fingerprints": (prints or {}).get(name, {})} for name in rows}
    with open(path, "w") as f:
        f.write(grade.json_report(submissions, results, {name: [] for name in rows}, {}, True, more,
                                  {"seconds": seconds}))


def grade_sh(*args, cwd=None):
    done = subprocess.run(["bash", os.path.join(SOURCE, "scripts", "grade.sh"), *args], stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=120, cwd=cwd)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def same(answer):
    return {"exact": answer, "plain": answer}


class MergeTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kelmira-gradebook-")
        self.addCleanup(subprocess.run, ["rm", "-rf", self.folder])

    def path(self, name):
        return os.path.join(self.folder, name)

    def test_two_shards_merge_into_one_gradebook(self):
        # ada and bo hand in the same 04; bo and "cy, \"the\" third" the same shader file, one with comments.
        write_report(self.path("shard-1.json"), {"ada": "DDNDDDD", "bo": "NNNDNNN"},
                     {"ada": {"04": same("a4")}, "bo": {"04": same("a4"), "01 02 06": same("s")}})
        write_report(self.path("shard-2.json"), {'cy, "the" third': "CDDNNNN"},
                     {'cy, "the" third': {"01 02 06": {"exact": "other bytes", "plain": "s"}}}, seconds=5.0)
        with open(self.path("seeds.txt"), "w") as f:
            f.write("ada 7\nzed 5  # left the course\nbo 3\n")
        status, out, err = grade_sh("--merge", self.path("shard-1.json"), "--merge", self.path("shard-2.json"),
                                    "--seeds", self.path("seeds.txt"), "--csv", self.path("class.csv"),
                                    "--json", self.path("class.json"), "--junit", self.path("class.xml"))
        # cy could not be checked in 01: the grades are not complete.
        self.assertEqual(status, 2, out + err)
        with open(self.path("class.csv"), newline="") as f:
            raw = f.read()
        self.assertTrue(raw.endswith("\r\n") and "\n" not in raw.replace("\r\n", ""), repr(raw))
        self.assertEqual(list(csv.reader(io.StringIO(raw))), [
            ["submission"] + NUMBERS,
            ["ada", "1", "1", "0", "1", "1", "1", "1"],
            ["bo", "0", "0", "0", "1", "0", "0", "0"],
            ['cy, "the" third', "", "1", "1", "0", "0", "0", "0"],
        ])
        self.assertIn('\r\n"cy, ""the"" third",,1,1,0,0,0,0\r\n', raw)
        lines = out.splitlines()
        for line in ["01: 1 of 3 done, 1 could not be checked", "02: 2 of 3 done", "04: 2 of 3 done",
                     "07: 1 of 3 done",
                     "the same answers to 01, 02, 06 (once comments and blanks are left out): bo, cy, \"the\" third",
                     "the same answers to 04 (byte for byte): ada, bo",
                     "the seeds file's line 2 names zed, which is no submission here: its seed is used by nobody"]:
            self.assertIn(line, lines)
        with open(self.path("class.json")) as f:
            report = json.load(f)
        self.assertEqual(report["seconds"], 15.0)
        self.assertEqual(report["unusedSeeds"], [{"line": 2, "name": "zed"}])
        by_name = {s["escapedName"]: s for s in report["submissions"]}
        self.assertEqual(list(by_name), ["ada", "bo", 'cy, "the" third'])
        self.assertEqual(by_name["bo"]["same_as"], [
            {"exercises": ["01", "02", "06"], "submissions": ['cy, "the" third'],
             "how": "once comments and blanks are left out"},
            {"exercises": ["04"], "submissions": ["ada"], "how": "byte for byte"}])
        self.assertEqual([s["same_as"] for s in report["submissions"]][0][0]["submissions"], ["bo"])
        cases = ET.parse(self.path("class.xml")).getroot()
        self.assertEqual((cases.get("tests"), cases.get("failures"), cases.get("errors")), ("21", "11", "1"))
        bo_01 = [c for c in cases.iter("testcase") if c.get("name") == "bo 01"][0]
        self.assertEqual(bo_01.find("failure").get("message"), "slip in bo 01")
        self.assertEqual(bo_01.find("failure").text, "the check of 01\n")

    def test_a_regrade_replaces_its_submission_in_place(self):
        write_report(self.path("class.json"), {"ada": "NNNNNNN", "bo": "NNNNNNN", "cy": "DDDDDDD"})
        write_report(self.path("bo.json"), {"bo": "DDDNDDD"})
        # A second merge of bo wins, the class report written over itself.
        status, out, err = grade_sh("--merge", self.path("class.json"), "--merge", self.path("bo.json"),
                                    "--json", self.path("class.json"), "--csv", self.path("class.csv"))
        self.assertEqual(status, 0, out + err)
        with open(self.path("class.json")) as f:
            graded = [(s["name"], "".join(e["grade"][0] for e in s["exercises"]))
                      for s in json.load(f)["submissions"]]
        self.assertEqual(graded, [("ada", "nnnnnnn"), ("bo", "dddnddd"), ("cy", "ddddddd")])
        with open(self.path("class.csv"), newline="") as f:
            self.assertEqual(f.read().split("\r\n")[2], "bo,1,1,1,0,1,1,1")
        self.assertIn("the reports hold 3 submissions, 3 of them from --merge", out)

    def test_an_earlier_report_is_untrusted_input(self):
        write_report(self.path("good.json"), {"ada": "DDDDDDD"})
        with open(self.path("good.json")) as f:
            good = json.load(f)

        def changed(change):
            report = json.loads(json.dumps(good))
            change(report)
            return json.dumps(report)
        cases = [
            ("not JSON", "{", "it is not JSON"),
            ("no submissions", "[]", "no list of submissions"),
            ("a grade of its own", changed(lambda r: r["submissions"][0]["exercises"][0].update(grade="A+")),
             "its grade is not one of"),
            ("an exercise missing", changed(lambda r: r["submissions"][0]["exercises"].pop()),
             "does not grade the exercises"),
            ("a name that leads out", changed(lambda r: r["submissions"][0].update(escapedName="../../x")),
             "is not one this grader writes"),
            ("an escape sequence in a name", changed(lambda r: r["submissions"][0].update(escapedName="a\x1b[2J")),
             "is not one this grader writes"),
            ("a name twice", changed(lambda r: r["submissions"].append(r["submissions"][0])), "is named twice"),
            ("a seed that is not a number", changed(lambda r: r["submissions"][0].update(seed="7")),
             "its seed is not a whole number"),
            ("a reason that is not text", changed(lambda r: r["submissions"][0]["exercises"][1].update(reason=[1])),
             "reason is not text"),
            ("deep nesting", "[" * 100000, "it is not JSON"),
            # the table shows a kept answer's path as it is
            ("an escape sequence in a kept answer's path", changed(lambda r: r["submissions"][0]["exercises"][0].update(
                gradedFrom="kept", keptAnswer="answers/kept/01-Kelmira.glsl\x1b[2J")), "its kept answer is not a path"),
        ]
        for label, text, said in cases:
            with self.subTest(label):
                with open(self.path("bad.json"), "w") as f:
                    f.write(text)
                status, out, err = grade_sh("--merge", self.path("bad.json"), "--json", self.path("out.json"))
                self.assertEqual((status, out), (2, ""))
                self.assertIn("grade.sh: --merge %s cannot be merged: " % self.path("bad.json"), err)
                self.assertIn(said, err)
                self.assertFalse(os.path.exists(self.path("out.json")))
        os.mkfifo(self.path("fifo"))
        with open(self.path("large.json"), "w") as f:
            f.truncate(gradebook.REPORT_LIMIT + 1)
        for name, said in (("fifo", "not a regular file"), ("large.json", "larger than 64 MB"),
                           ("missing.json", "No such file")):
            with self.subTest(name):
                status, _, err = grade_sh("--merge", self.path(name))
                self.assertEqual(status, 2)
                self.assertIn(said, err)

    def test_output_paths_are_checked_before_anything(self):
        write_report(self.path("good.json"), {"ada": "DDDDDDD"})
        with open(self.path("a-file"), "w"):
            pass
        cases = [
            ("--csv", self.path("missing/class.csv"), "cannot be written"),
            ("--csv", self.folder, "is a folder, not a file"),
            ("--pictures", self.path("a-file"), "is not a folder"),
            ("--pictures", self.path("missing/pictures"), "cannot be made or written in"),
        ]
        for option, path, said in cases:
            with self.subTest(option=option, path=path):
                status, out, err = grade_sh("--merge", self.path("good.json"), option, path,
                                            "--json", self.path("out.json"))
                self.assertEqual((status, out), (2, ""))
                self.assertIn("grade.sh: %s %s %s" % (option, path, said), err)
                self.assertFalse(os.path.exists(self.path("out.json")))


class SpreadsheetTest(unittest.TestCase):
    def test_a_name_that_reads_as_a_formula_stays_text(self):
        done = {n: grade.DONE for n in NUMBERS}
        for name, cell in (("=HYPERLINK(\"http://x\")", "'=HYPERLINK(\"http://x\")"), ("+1", "'+1"), ("-a", "'-a"),
                           ("@sum", "'@sum"), ("ann", "ann"), ("a=b", "a=b"), ("bob\x01", "bob\\x01")):
            with self.subTest(name=name):
                rows = list(csv.reader(io.StringIO(gradebook.csv_report([(name, done)]))))
                self.assertEqual(rows[1], [cell] + ["1"] * len(NUMBERS))


class PicturesTest(unittest.TestCase):
    """The difference pictures a check names are copied beside the report,
    and its output names the copies; where they go by default."""

    def test_the_pictures_are_copied_and_named_there(self):
        with tempfile.TemporaryDirectory() as folder:
            work = os.path.join(folder, "work", "differences", "ada")
            os.makedirs(work)
            for name in ("01-front-diff.png", "01-front-diff-2.png"):
                with open(os.path.join(work, name), "wb") as f:
                    f.write(b"png of " + name.encode())
            os.symlink(os.path.join(work, "01-front-diff.png"), os.path.join(work, "link-diff.png"))
            text = "".join("  view %s: FAIL (1 %% off)\n    difference picture: %s (the goal, yours, ...)\n"
                           % (view, os.path.join(work, name)) for view, name in
                           (("front", "01-front-diff.png"), ("again", "01-front-diff-2.png"),
                            ("linked", "link-diff.png"), ("gone", "missing-diff.png")))
            pictures = os.path.join(folder, "reports", "grades-pictures")
            new, kept = gradebook.keep_pictures(pictures, os.path.join(folder, "reports"), "ada", text,
                                                gradebook.read_picture)
            self.assertEqual(kept, ["grades-pictures/ada/01-front-diff.png", "grades-pictures/ada/01-front-diff-2.png"])
            self.assertIn("difference picture: grades-pictures/ada/01-front-diff-2.png (the goal", new)
            self.assertIn("difference picture: %s (" % os.path.join(work, "missing-diff.png"), new)
            with open(os.path.join(pictures, "ada", "01-front-diff-2.png"), "rb") as f:
                self.assertEqual(f.read(), b"png of 01-front-diff-2.png")

    def test_the_pictures_go_beside_the_report(self):
        cases = [
            (["--json", "out/grades.json", "s"], "out/grades-pictures"),
            (["--junit", "grades.xml", "s"], "grades-pictures"),
            (["--json", "a.json", "--junit", "b.xml", "s"], "a-pictures"),
            (["--json", "a.json", "--pictures", "pics", "s"], "pics"),
            (["--csv", "a.csv", "s"], None),
        ]
        for argv, expected in cases:
            with self.subTest(argv=argv):
                self.assertEqual(grade.parse_args(argv).pictures, expected)


class SameAnswersTest(unittest.TestCase):
    """Two submissions' files for the same exercises, compared byte for
    byte and without comments and blanks; files left as the course has
    them are no answer."""
    COURSE = {"assets/Kelmira.glsl": "// the course\nvoid main() { x = 1.0; }\n",
              "answers/04-the-view-matrix-by-hand.txt": "# write your matrix here\n"}
    MATRIX = "1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n"
    CASES = [
        # label, the two submissions' files (besides the course's), the groups found
        ("the same matrix", {"answers/04-the-view-matrix-by-hand.txt": MATRIX},
         {"answers/04-the-view-matrix-by-hand.txt": MATRIX}, [(["04"], "byte for byte")]),
        ("the same matrix, comments and spaces apart", {"answers/04-the-view-matrix-by-hand.txt": MATRIX},
         {"answers/04-the-view-matrix-by-hand.txt": "# mine\n1  0 0 0\r\n0 1 0 0 # row 2\n\n0 0 1 0\n0 0 0 1"},
         [(["04"], "once comments and blanks are left out")]),
        ("another matrix", {"answers/04-the-view-matrix-by-hand.txt": MATRIX},
         {"answers/04-the-view-matrix-by-hand.txt": MATRIX.replace("1 0 0 0", "1 0 0 1")}, []),
        ("the shader file with other comments", {"assets/Kelmira.glsl": "void main() { x = -1.0; }\n"},
         {"assets/Kelmira.glsl": "/* mine */\nvoid main()\n{\n  x = -1.0;  // left\n}\n"},
         [(["01", "02", "06"], "once comments and blanks are left out")]),
        ("both as the course hands them out", {}, {}, []),
    ]

    def test_copies_among_near_copies_are_named_too(self):
        prints = [(name, {"04": {"exact": exact, "plain": "p"}}) for name, exact in
                  (("ada", "a"), ("bo", "b"), ("cy", "a"), ("dan", "other"))]
        prints.append(("eve", {"04": {"exact": "e", "plain": "q"}}))
        self.assertEqual(gradebook.same_answers(prints), [
            (["04"], ["ada", "bo", "cy", "dan"], "once comments and blanks are left out"),
            (["04"], ["ada", "cy"], "byte for byte")])

    def tree(self, files):
        root = tempfile.mkdtemp(prefix="kelmira-same-")
        self.addCleanup(subprocess.run, ["rm", "-rf", root])
        for rel, text in dict(self.COURSE, **files).items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w", newline="") as f:
                f.write(text)
        return root

    def test_the_same_answers_are_named_together(self):
        course = self.tree({})
        for label, first, second, expected in self.CASES:
            with self.subTest(label):
                prints = [("ada", gradebook.fingerprints(course, self.tree(first))),
                          ("bo", gradebook.fingerprints(course, self.tree(second))),
                          ("cy", gradebook.fingerprints(course, self.tree({})))]
                self.assertEqual(gradebook.same_answers(prints),
                                 [(numbers, ["ada", "bo"], how) for numbers, how in expected])


class ReasonTest(unittest.TestCase):
    """A check that says not done gives the grader a reason a student can
    act on: never empty, each finding once, the build's first errors where
    the check points above."""
    E04, E01, E03 = exercises.find("04"), exercises.find("01"), exercises.find("03")
    CASES = [
        ("a rejected answer file", E04,
         "Exercise 04, The view matrix by hand (docs)\n  answers/04-the-view-matrix-by-hand.txt:2: a row has 4 "
         "numbers, this one 8: write 0.5, with a decimal point, for 0,5\nExercise 04: not done yet.\n", "",
         "answers/04-the-view-matrix-by-hand.txt:2: a row has 4 numbers, this one 8: write 0.5, with a decimal "
         "point, for 0,5"),
        ("views off, where they are off, every one", E01,
         "Exercise 01, The light (docs)\n  view front: FAIL (8.97 % of the pixels off)\n    where they are off, "
         "your picture shows floor 68 %, moon 100 %\n    difference picture: /w/01-front-diff.png (the goal)\n"
         "  view turned: pass (0.01 % of the pixels off)\n  view side: FAIL (2 % of the pixels off)\n"
         "Exercise 01: not done yet: 2 of 3 views differ from the goal.\n", "",
         "2 of 3 views differ from the goal; view front: FAIL (8.97 % of the pixels off); where they are off, "
         "your picture shows floor 68 %, moon 100 %; view side: FAIL (2 % of the pixels off)"),
        ("a build that fails", E03,
         "Exercise 03, A part (docs)\n  Building KelmiraLab with your scene/SceneParts.cpp, in a sandbox ...\n"
         "  your code does not build (the build's messages are above)\n"
         "Exercise 03: not done yet: your code does not build (the build's messages are above).\n",
         "[ 50%] Building CXX object\n/work/src/scene/SceneParts.cpp:41:5: error: 'moon' was not declared\n"
         "/work/src/scene/SceneParts.cpp:52:1: error: expected ';'\n/work/src/scene/SceneParts.cpp:60:1: error: x\n",
         "your code does not build: scene/SceneParts.cpp:41:5: error: 'moon' was not declared; "
         "scene/SceneParts.cpp:52:1: error: expected ';' (the whole build's messages are in the JUnit report)"),
        ("a build with warnings, then a view off", E03,
         "Exercise 03, A part (docs)\n  your code builds, with 1 warning from the compiler (a warning does not "
         "fail the check)\n    scene/SceneParts.cpp:3:7: warning: unused variable 'x' (it cannot hurt)\n"
         "  view frame-1: FAIL (0.14 % of the pixels off)\nExercise 03: not done yet: 1 of 3 views differ from "
         "the goal.\n", "", "1 of 3 views differ from the goal; view frame-1: FAIL (0.14 % of the pixels off)"),
        ("nothing said but not done", E04, "Exercise 04, The view matrix (docs)\n  something new\n"
         "Exercise 04: not done yet.\n", "", "something new"),
        ("not even a line", E04, "", "",
         "the check says not done without saying why (its whole output is in the JUnit report)"),
    ]

    def test_the_reason_says_what_is_off_once(self):
        for label, exercise, out, err, expected in self.CASES:
            with self.subTest(label):
                self.assertEqual(grade.not_done_reason(exercise, out, err), expected)


if __name__ == "__main__":
    unittest.main()
