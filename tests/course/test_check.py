"""bash scripts/check-exercise.sh from the outside, in a scratch copy of the
tree: exit status 2 with the reason when it cannot run, 1 with what is off
when the exercise is not done (shaders that do not build, answer files that
are missing or not answers), the parts named where a picture is off, and
difference pictures that never replace a file."""
import os
import shutil
import tempfile
import time
import unittest

from PIL import Image

from course_support import LAB, Tree, exercises, needs_lab

USAGE = "usage: bash scripts/check-exercise.sh NN [--lab PATH] [--build-dir DIR] [--out DIR] [--seed N]\n"


@needs_lab
class CheckTest(unittest.TestCase):
    def setUp(self):
        self.tree = Tree(self)

    def test_status_2_says_why_the_check_could_not_run(self):
        no_display = tempfile.mkdtemp(prefix="kelmira-course-path-")  # a PATH without Xvfb
        self.addCleanup(shutil.rmtree, no_display, True)
        os.symlink(shutil.which("dirname"), os.path.join(no_display, "dirname"))
        cases = [
            # arguments, environment, what standard error says
            (["09"], None, "check-exercise.sh: there is no exercise 09: the exercises are 01 to 07 "
             "(docs/course/README.md)\n"),
            (["light"], None, "check-exercise.sh: there is no exercise light: the exercises are 01 to 07 "
             "(docs/course/README.md)\n"),
            ([], None, "check-exercise.sh: the following arguments are required: exercise\n" + USAGE),
            (["01", "--bogus"], None, "check-exercise.sh: unrecognized arguments: --bogus\n" + USAGE),
            (["01", "--lab", "/nonexistent/KelmiraLab"], None,
             "Exercise 01 could not be checked: /nonexistent/KelmiraLab is not a program that can be run\n"),
            (["03", "--lab", LAB], None, "check-exercise.sh: --lab does not go with exercise 03: its check builds "
             "KelmiraLab from your code (--build-dir says where)\n"),
            (["01", "--lab", LAB], {"DISPLAY": "", "PATH": no_display},
             "Exercise 01 could not be checked: there is no X display (DISPLAY is not set) and no Xvfb to start "
             "one (bash scripts/install-deps.sh run installs it).\n"),
        ]
        for args, env, reason in cases:
            with self.subTest(args=args, env=env):
                status, out, err = self.tree.check(*args, env=env)
                self.assertEqual((status, err), (2, reason))
        os.remove(self.tree.path("docs", "course", "reference", "01-front.png"))
        status, out, err = self.tree.check("01", "--lab", LAB)
        self.assertEqual((status, err), (2, "Exercise 01 could not be checked: the reference picture "
                                            "docs/course/reference/01-front.png is missing\n"))
        # The other exercises' files come from the copy's history, never its working copy.
        shutil.rmtree(self.tree.path(".git"))
        status, out, err = self.tree.check("05", "--lab", LAB)
        self.assertEqual((status, err), (2, "Exercise 05 could not be checked: this copy of the course is not a git "
                                            "checkout: a check takes the other exercises' files from the course's "
                                            "start in this copy's git history (docs/course/README.md)\n"))

    def test_code_that_does_not_build_is_not_done_and_the_build_says_why(self):
        self.tree.replace("scene/SceneParts.cpp", "void PlaceOnFigureBase(MatR4& m) {", "void PlaceOnFigureBase(MatR4& m) {{")
        status, out, err = self.tree.check("03", "--build-dir", self.tree.path("build"))
        self.assertEqual(status, 1, out + err)
        self.assertIn("SceneParts.cpp", err)
        self.assertIn("error", err)
        self.assertTrue(out.endswith("Exercise 03: not done yet: your code does not build (the build's messages are "
                                     "above).\n"), out[-400:])

    def test_shaders_that_do_not_build_fail_with_the_compiler_lines_in_the_shader_file(self):
        glsl = "assets/Kelmira.glsl"
        self.tree.replace(glsl, "theColor = vertColor *", "theColor = vertColour *")
        with open(self.tree.path(glsl)) as f:
            line = next(n for n, text in enumerate(f, 1) if "vertColour" in text)
        status, out, err = self.tree.check("01", "--lab", LAB)
        self.assertEqual((status, err), (1, ""))
        self.assertIn("  view front: FAIL: the shaders it draws with did not build\n", out)
        self.assertIn("    Kelmira.glsl:%d:" % line, out)
        self.assertIn("vertColour", [l for l in out.splitlines() if l.startswith("    Kelmira.glsl:%d:" % line)][0])
        self.assertIn("    Above errors from compiling: vertexShader_PosColorOnly2.\n", out)
        self.assertTrue(out.endswith("Exercise 01: not done yet: 2 of 2 views differ from the goal.\n"), out)

    def test_answer_files_are_read_as_untrusted_text_and_say_what_is_wrong(self):
        matrix = exercises.find("04").answer
        culled = exercises.find("05").answer
        rows = "1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n"
        cases = [
            # exercise, answer file's content (None: none; "fifo": a named pipe), what the check says
            ("04", None, "%s does not exist yet: write your answer there" % matrix),
            ("04", "fifo", "%s is not a regular file" % matrix),
            ("04", "0 " * 40000, "%s is larger than 65536 bytes: it is not an answer file" % matrix),
            ("04", "\xff\xfe", "%s:1: not text (UTF-8): save it as UTF-8" % matrix),
            ("04", "link", "%s is a link that leads out of the project: write your answer in the file itself" % matrix),
            ("04", "1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 l\u200b\n", "%s:4: 'l\\u200b' is not a number" % matrix),
            ("04", "# worked\n1 0 0 0\n0 1 x 0\n", "%s:3: 'x' is not a number" % matrix),
            ("04", "1, 0, 0\n", "%s:1: a row has 4 numbers, this one 3" % matrix),
            ("04", rows[:-8], "%s: the matrix has 4 rows of 4 numbers; the file has 3 rows" % matrix),
            ("04", "1 0 0 nan\n" + rows[8:], "%s:1: the numbers must be finite" % matrix),
            ("05", "part floor\n", "%s:1: an answer is written as NAME: VALUE (part, triangle, corners, behind), "
             "not 'part floor'" % culled),
            ("05", "seed: x\n", "%s:1: the seed is a whole number, not 'x'" % culled),
            ("05", "colour: red\n", "%s:1: 'colour' is none of the answers asked for (part, triangle, corners, "
             "behind)" % culled),
            ("05", "part: floor\n\nPart: floor\n", "%s:3: 'part' is answered twice" % culled),
        ]
        for number, content, message in cases:
            with self.subTest(number=number, content=(content or "")[:20]):
                path = self.tree.path(exercises.find(number).answer)
                if os.path.lexists(path):
                    os.remove(path)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                if content == "fifo":
                    os.mkfifo(path)
                elif content == "link":
                    os.symlink("/etc/shadow", path)
                elif content is not None:
                    with open(path, "wb") as f:
                        f.write(content.encode("latin-1") if content.startswith("\xff") else content.encode())
                status, out, err = self.tree.check(number, "--lab", LAB)
                self.assertEqual((status, err), (1, ""))
                self.assertEqual(out.splitlines()[1:], ["  " + message, "Exercise %s: not done yet." % number])

    def test_each_answer_is_marked_on_its_own(self):
        self.tree.write(exercises.find("05").answer, "# mine\nPart:  Floor\ntriangle: 3\ncorners: Clockwise\n")
        status, out, err = self.tree.check("05", "--lab", LAB)
        self.assertEqual((status, err), (1, ""))
        self.assertEqual(out.splitlines()[1:], [
            "  part: right",
            "  triangle: not right (yours: 3)",
            "  corners: right",
            "  behind: not answered",
            "Exercise 05: not done yet: 2 of 4 answers are not right.",
        ])
        self.tree.write(exercises.find("04").answer, "1 0 0 0\n0 1 0 -3.5\n0 0 1 -29\n0 0 0 1\n")
        status, out, err = self.tree.check("04", "--lab", LAB)
        self.assertEqual((status, err), (1, ""))
        self.assertEqual(out.splitlines()[1:], [
            "  row 1: not right in columns 1, 3 (yours: 1, 0)",
            "  row 2: not right in columns 1, 2, 3, 4 (yours: 0, 1, 0, -3.5)",
            "  row 3: not right in columns 1, 2, 3, 4 (yours: 0, 0, 1, -29)",
            "  row 4: right",
            "Exercise 04: not done yet: 3 of 4 rows differ from the Lab's view matrix (each number within 0.01, "
            "or 0.2 % of it).",
        ])

    def test_a_view_that_is_off_names_its_parts_and_its_difference_picture_never_replaces_a_file(self):
        out_dir = self.tree.path("out", "course")
        os.makedirs(out_dir)
        mine = os.path.join(out_dir, "03-frame-30-diff.png")
        with open(mine, "wb") as f:
            f.write(b"mine")
        # The moon is missing: where the pictures differ the goal shows it.
        status, out, err = self.tree.check("03", "--build-dir", self.tree.path("build"))
        self.assertEqual((status, err), (1, ""))
        lines = out.splitlines()
        at = lines.index(next(l for l in lines if l.startswith("  view frame-30: FAIL")))
        self.assertRegex(lines[at + 1], r"^    where they are off, your picture shows [a-z ]+ \d+ %")
        self.assertRegex(lines[at + 2], r"^    and the goal shows .*moon \d+ %")
        self.assertEqual(lines[at + 3], "    difference picture: out/course/03-frame-30-diff-2.png (the goal, "
                         "yours, and yours with the pixels that are off in magenta)")
        with open(mine, "rb") as f:
            self.assertEqual(f.read(), b"mine")
        with Image.open(os.path.join(out_dir, "03-frame-30-diff-2.png")) as sheet:
            self.assertEqual(sheet.size, (3 * 400 + 8, 300))
        self.assertEqual(sorted(os.listdir(out_dir)), ["03-frame-1-diff.png", "03-frame-30-diff-2.png",
                                                       "03-frame-30-diff.png", "03-frame-60-diff.png"])

    def test_difference_pictures_go_to_one_folder_and_an_out_that_is_a_file_is_refused(self):
        a_file = self.tree.path("a-file")
        with open(a_file, "wb") as f:
            f.write(b"mine")
        status, out, err = self.tree.check("01", "--lab", LAB, "--out", a_file)
        self.assertEqual((status, out, err), (2, "", "check-exercise.sh: --out %s is not a folder\n" % a_file))
        with open(a_file, "rb") as f:
            self.assertEqual(f.read(), b"mine")
        # out/course is a file: both views' pictures go to one temporary folder.
        temp = tempfile.mkdtemp(prefix="kelmira-course-tmp-")
        self.addCleanup(shutil.rmtree, temp, True)
        os.makedirs(self.tree.path("out"))
        shutil.copy(a_file, self.tree.path("out", "course"))
        status, out, err = self.tree.check("01", "--lab", LAB, env={"TMPDIR": temp})
        self.assertEqual((status, err), (1, ""))
        folders = [n for n in os.listdir(temp) if n.startswith("kelmira-course-")]
        self.assertEqual(len(folders), 1, folders)
        self.assertEqual(sorted(os.listdir(os.path.join(temp, folders[0]))),
                         ["01-front-diff.png", "01-turned-diff.png"])



FAKE_LABS = [
    # what the stand-in Lab does (bash), the exercise, the exit status, what the check says at its end
    ("echo '[]'", "05", 2, "KelmiraLab --check printed no check of exercise 05 (exit status 0): []"),
    ("echo 'Exercise 04, The view matrix by hand'", "05", 2,
     "KelmiraLab --check printed no check of exercise 05 (exit status 0): Exercise 04, The view matrix by hand"),
    ("echo 'Exercise 05 could not be checked: the Lab says why' >&2; exit 2", "05", 2, "the Lab says why"),
    ("kill -SEGV $$", "05", 2, "KelmiraLab crashed the check (SIGSEGV); its last lines: nothing"),
    ("echo 'drawing'; kill -SEGV $$", "01", 1, "KelmiraLab crashed the check (SIGSEGV); its last lines: drawing"),
]


def running(pid):
    """Whether the process is there and not a zombie (nothing may reap it here)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


class CheckInputsTest(unittest.TestCase):
    """What the check makes of a Lab it cannot use, or one that crashes on
    the student's work, and of arguments and settings it cannot use: one line
    and exit status 2 for the check's own inputs, never a traceback."""

    def setUp(self):
        self.tree = Tree(self)
        self.tree.write(exercises.find("05").answer, "part: floor\n")

    def fake_lab(self, body):
        path = self.tree.path("fake-lab")
        with open(path, "w") as f:
            f.write("#!/bin/bash\n%s\n" % body)
        os.chmod(path, 0o755)
        return path

    def test_a_lab_it_cannot_use_or_that_crashes_is_said_in_one_line(self):
        for body, number, status, said in FAKE_LABS:
            with self.subTest(lab=body):
                got, out, err = self.tree.check(number, "--lab", self.fake_lab(body))
                self.assertNotIn("Traceback", err)
                self.assertEqual(got, status, out + err)
                if status == 2:
                    self.assertEqual(err, "Exercise %s could not be checked: %s\n" % (number, said))
                else:
                    self.assertIn("  " + said + "\n", out)
                    self.assertTrue(out.endswith("Exercise 01: not done yet: KelmiraLab crashed the check "
                                                 "(SIGSEGV).\n"), out)

    def test_a_child_the_lab_leaves_running_is_ended_with_it(self):
        pid_file = self.tree.path("child.pid")
        lab = self.fake_lab("sleep 600 & echo $! > %s; echo '{}'" % pid_file)
        started = time.monotonic()
        status, out, err = self.tree.check("05", "--lab", lab)
        self.assertEqual(status, 2, err)
        self.assertLess(time.monotonic() - started, 30)
        with open(pid_file) as f:
            child = int(f.read())
        self.assertFalse(running(child))

    def test_a_view_that_takes_longer_than_its_limit_is_not_done(self):
        status, out, err = self.tree.check("01", "--lab", self.fake_lab("exec sleep 600"))
        self.assertEqual((status, err), (1, ""))
        self.assertTrue(out.endswith("  KelmiraLab did not finish the check within 1 minute (the limit of one "
                                     "view)\nExercise 01: not done yet: KelmiraLab did not finish the check within 1 "
                                     "minute (the limit of one view).\n"), out)

    def test_arguments_and_settings_it_cannot_use(self):
        cases = [
            (["\u00b2"], None, "check-exercise.sh: there is no exercise \u00b2: the exercises are 01 to 07 "
             "(docs/course/README.md)\n"),
            (["05", "--seed", "-1"], None, "check-exercise.sh: --seed is a whole number, not '-1'\n" + USAGE),
            (["03"], {"KELMIRA_CHECK_JOBS": "many"}, "check-exercise.sh: KELMIRA_CHECK_JOBS is a whole number of "
             "build jobs from 1 to 64, not 'many'\n"),
        ]
        for args, env, said in cases:
            with self.subTest(args=args, env=env):
                status, out, err = self.tree.check(*args, env=env)
                self.assertEqual((status, err), (2, said))


if __name__ == "__main__":
    unittest.main()
