"""The course's answer files as people write them, and the checker's own
settings, without the Lab: every correct answer in another form is right,
every wrong one is wrong, and what cannot be used is said in a short,
escaped excerpt."""
import os
import shutil
import tempfile
import unittest

from course_support import SOURCE
import answers
import builds
import lab
from untrusted import excerpt

CULLED = ("part", "triangle", "corners", "behind")
RIGHT = {"part": "floor", "triangle": 17, "corners": "clockwise", "behind": "first cylinder"}

# (question, as written, right?)
FORMS = [
    ("part", "floor", True), ("part", "Floor", True), ("part", "the floor", True), ("part", '"floor"', True),
    ("part", "\u201cfloor\u201d", True), ("part", "floor.", True), ("part", "floor  # from the panel", True),
    ("part", "surface", False), ("part", "floors", False),
    ("triangle", "17", True), ("triangle", "17.0", True), ("triangle", "#17", True), ("triangle", "triangle 17", True),
    ("triangle", "'17'", True), ("triangle", "17.5", False), ("triangle", "18", False), ("triangle", "1 7", False),
    ("triangle", "inf", False), ("triangle", "-Infinity", False), ("triangle", "nan", False),
    ("triangle", "1e400", False), ("triangle", "17e-400", False), ("triangle", "1e300", False),
    ("triangle", "-17", False), ("triangle", "triangle -17", False), ("triangle", "Triangle-17", True),
    ("triangle", "number 17", True),
    ("corners", "clockwise", True), ("corners", "Clockwise", True), ("corners", "CW", True),
    ("corners", "counter-clockwise", False), ("corners", "anticlockwise", False), ("corners", "clock wise", False),
    ("behind", "first cylinder", True), ("behind", "the first cylinder", True), ("behind", "First-Cylinder", True),
    ("behind", "first_cylinder", True), ("behind", "second cylinder", False), ("behind", "cylinder", False),
]


class AnswersTest(unittest.TestCase):
    def setUp(self):
        self.tree = tempfile.mkdtemp(prefix="kelmira-answers-")
        self.addCleanup(shutil.rmtree, self.tree, True)
        os.mkdir(os.path.join(self.tree, "answers"))

    def write(self, rel, data):
        with open(os.path.join(self.tree, rel), "wb") as f:
            f.write(data)

    def test_an_answer_in_another_form_is_right_and_a_wrong_one_is_not(self):
        for question, given, right in FORMS:
            with self.subTest(question=question, given=given):
                self.assertEqual(answers.answer_matches(question, given, RIGHT[question]), right)
        self.assertTrue(answers.answer_matches("behind", "nothing", "background"))
        self.assertTrue(answers.answer_matches("corners", "counter clockwise", "counter-clockwise"))

    def test_a_file_saved_by_another_editor_reads_the_same(self):
        text = "part: floor\ntriangle: 17\ncorners: clockwise\nbehind: first cylinder\n"
        matrix = "0.8776 0 -0.4794 0\n-0.1644 0.9394 -0.3009 -3.2878\n0.4504 0.3429 0.8244 -30.2001\n0 0 0 1\n"
        for what, encode in [
            ("plain", lambda s: s.encode()),
            ("byte-order mark and CRLF", lambda s: b"\xef\xbb\xbf" + s.replace("\n", "\r\n").encode()),
            ("tabs, a Unicode minus, a seed", lambda s: ("seed: 0\n" + s.replace(" ", "\t")
                                                         .replace("-", "\u2212")).encode()),
        ]:
            with self.subTest(what=what):
                self.write("answers/a.txt", encode(text))
                seed, fields = answers.read_fields(self.tree, "answers/a.txt", CULLED)
                self.assertTrue(all(answers.answer_matches(q, fields[q], RIGHT[q]) for q in CULLED), fields)
                self.write("answers/m.txt", encode(matrix))
                seed, rows = answers.read_matrix(self.tree, "answers/m.txt")
                self.assertEqual((rows[1][0], rows[2][3]), (-0.1644, -30.2001))
        self.write("answers/m.txt", b"[[1, 0, 0, 0],\n [0, 1, 0, 0],\n [0, 0, 1, 0],\n [0, 0, 0, 1]]\nseed: 12\n")
        self.assertEqual(answers.read_matrix(self.tree, "answers/m.txt"), (12, [[float(i == j) for j in range(4)]
                                                                               for i in range(4)]))

    def test_a_seed_or_matrix_entry_that_is_not_the_number_asked_for_is_said(self):
        rows = "1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n"
        whole = "answers/a.txt:1: the seed is a whole number, not '%s'"
        digits = "answers/a.txt:1: the seed is a whole number of at most 9 digits, not '%s'"
        cases = [
            # the answer file's first line, the seed read or what the check says
            ("seed: 12.0", 12), ("seed: 1e3", 1000), ("seed: 999999999", 999999999), ("seed: -0", 0),
            ("seed: 17.5", whole % "17.5"), ("seed: -1", whole % "-1"), ("seed: inf", whole % "inf"),
            ("seed: -inf", whole % "-inf"), ("seed: NaN", whole % "NaN"), ("seed: 1e400", whole % "1e400"),
            ("seed: " + "9" * 400, whole % ("9" * 40 + "...")), ("seed: 1000000000", digits % "1000000000"),
            ("seed: 1e300", digits % "1e300"),
            ("1e400 0 0 0", "answers/a.txt:1: the numbers must be finite"),
            ("1 0 -inf 0", "answers/a.txt:1: the numbers must be finite"),
        ]
        for line, said in cases:
            # A seed is read the same in both kinds of answer file; a matrix entry only in the matrix.
            files = [(line + "\n" + rows[8:], answers.read_matrix, ())] if not line.startswith("seed") else [
                (line + "\n" + rows, answers.read_matrix, ()), (line + "\npart: floor\n", answers.read_fields,
                                                                 (CULLED,))]
            for content, read, extra in files:
                with self.subTest(line=line[:20], read=read.__name__):
                    self.write("answers/a.txt", content.encode())
                    if isinstance(said, int):
                        self.assertEqual(read(self.tree, "answers/a.txt", *extra)[0], said)
                        continue
                    with self.assertRaises(answers.AnswerError) as caught:
                        read(self.tree, "answers/a.txt", *extra)
                    self.assertEqual(str(caught.exception), said)

    def test_only_a_regular_file_inside_the_project_is_read(self):
        outside = tempfile.NamedTemporaryFile(prefix="kelmira-secret-", delete=False)
        outside.write(b"part: secret\n")
        outside.close()
        self.addCleanup(os.unlink, outside.name)
        self.write("answers/inside.txt", b"part: floor\n")
        cases = [
            # the answer file, made how, what the check says
            (lambda p: os.symlink(outside.name, p), "is a link that leads out of the project"),
            (lambda p: os.symlink("../answers/../../" + os.path.basename(outside.name), p),
             "is a link that leads out of the project"),
            (lambda p: os.symlink("inside.txt", p), None),  # a link within the project is followed
            (lambda p: os.mkdir(p), "is not a regular file"),
        ]
        for make, said in cases:
            with self.subTest(said=said):
                path = os.path.join(self.tree, "answers", "a.txt")
                if os.path.islink(path) or os.path.isfile(path):
                    os.unlink(path)
                elif os.path.isdir(path):
                    os.rmdir(path)
                make(path)
                if said is None:
                    self.assertEqual(answers.read_fields(self.tree, "answers/a.txt", CULLED), (None, {"part": "floor"}))
                    continue
                with self.assertRaises(answers.AnswerError) as caught:
                    answers.read_fields(self.tree, "answers/a.txt", CULLED)
                self.assertEqual(str(caught.exception), "answers/a.txt " + said + (
                    ": write your answer in the file itself" if "link" in said else ""))
                self.assertNotIn("secret", str(caught.exception))

    def test_a_bad_line_is_shown_short_and_escaped(self):
        cases = [("floor", "floor"), ("\ufefffloor\u200b", "\\ufefffloor\\u200b"), ("a\x1b[2Jb", "a\\x1b[2Jb"),
                 ("x" * 100, "x" * 40 + "...")]
        for text, shown in cases:
            with self.subTest(text=text[:10]):
                self.assertEqual(excerpt(text), shown)
        self.write("answers/a.txt", ("c\u202e" * 200 + ": red\n").encode())
        with self.assertRaises(answers.AnswerError) as caught:
            answers.read_fields(self.tree, "answers/a.txt", CULLED)
        self.assertLess(len(str(caught.exception)), 300)  # 40 characters of the line, escaped
        self.assertIn("\\u202e", str(caught.exception))


class SettingsTest(unittest.TestCase):
    def test_build_jobs_are_bounded_and_said_so(self):
        said = []
        cases = [("1", 1, []), ("64", 64, []), ("1000000000", 64, ["KELMIRA_CHECK_JOBS is 1000000000: building "
                                                                   "with at most 64 jobs."])]
        for text, jobs, messages in cases:
            with self.subTest(text=text):
                said.clear()
                os.environ["KELMIRA_CHECK_JOBS"] = text
                try:
                    self.assertEqual(builds.build_jobs(said.append), jobs)
                finally:
                    del os.environ["KELMIRA_CHECK_JOBS"]
                self.assertEqual(said, messages)

    def test_the_check_copies_as_much_of_the_shader_file_as_the_program_reads(self):
        self.assertEqual(lab.shader_file_limit(SOURCE), 16 << 20)


if __name__ == "__main__":
    unittest.main()
