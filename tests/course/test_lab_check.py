"""KelmiraLab --check NN: the course's check in the Lab's own process, on the
Kelmira.glsl and answers/ of its working folder. It says what
check-exercise.sh says, line for line and with its exit status, for the
exercises whose check draws with the Lab alone, unchanged and solved, and
for those that change the program on the course's own code; it finds the
course without being told; a bad exercise is a bad argument."""
import os
import shutil
import subprocess
import tempfile
import unittest

from course_support import LAB, SOURCE, Tree, exercises, needs_lab

import lab  # noqa: E402  on the path course_support gives
import scratch  # noqa: E402

SOLUTIONS = os.path.join(SOURCE, "docs", "course", "solutions")


@needs_lab
class LabCheckTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = lab.Display()

    @classmethod
    def tearDownClass(cls):
        cls.display.stop()

    def lab_check(self, folder, *args):
        """KelmiraLab --check ARGS in folder: (status, stdout, stderr)."""
        done = subprocess.run([LAB, "--check", *args], cwd=folder, env=self.display.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=300)
        return done.returncode, done.stdout.decode(), done.stderr.decode()

    @unittest.skipUnless(os.path.isdir(SOLUTIONS), "docs/course/solutions/ is removed")
    def test_it_says_what_check_exercise_says_unchanged_and_solved(self):
        for number in ("01", "02", "04", "05", "06"):
            exercise = exercises.find(number)
            tree = Tree(self)
            for step in ("unchanged", "solution"):
                if step == "solution":
                    tree.apply(exercise.solution)
                with self.subTest(exercise=number, step=step):
                    # The tree's root is the Lab's working folder: its answers/, and its
                    # shader file where the Lab reads one. The answers are asked of the
                    # course's own shaders, whatever the student's are.
                    if exercise.kind == "shader":
                        shutil.copy(tree.path("assets", "Kelmira.glsl"), tree.path("Kelmira.glsl"))
                    else:
                        tree.write("Kelmira.glsl", "#beginglsl vertexshader broken\nnot a shader\n#endglsl\n")
                    # Each keeps a passing answer in answers/kept/ as the first check there.
                    kept = tree.path("answers", "kept")
                    for folder in ("out", kept):
                        shutil.rmtree(tree.path(folder), True)
                    script = tree.check(number, "--lab", LAB)
                    script_kept = sorted(os.listdir(kept)) if os.path.isdir(kept) else []
                    for folder in ("out", kept):
                        shutil.rmtree(tree.path(folder), True)
                    own = self.lab_check(tree.root, number, "--course", tree.path("docs", "course"))
                    self.assertEqual(own, script)
                    self.assertEqual(own[0], 0 if step == "solution" else 1, own[1] + own[2])
                    self.assertEqual(sorted(os.listdir(kept)) if os.path.isdir(kept) else [], script_kept)

    def test_on_the_courses_own_code_it_says_what_check_exercise_says_of_the_code_exercises(self):
        # The Lab's own code is the course's: as the script's build of the unchanged project.
        tree = Tree(self)
        tree.write("Kelmira.glsl", "a student's shader file, which these exercises do not draw with\n")
        for number in ("03", "07"):
            with self.subTest(exercise=number):
                status, out, err = tree.check(number, "--build-dir", tree.path("build"))
                said = "".join(l for l in out.splitlines(True) if not l.startswith("Building KelmiraLab "))
                shutil.rmtree(tree.path("out"), True)
                self.assertEqual(self.lab_check(tree.root, number, "--course", tree.path("docs", "course")),
                                 (status, said, err))
                self.assertEqual(status, 1, out + err)

    @unittest.skipUnless(os.path.isdir(SOLUTIONS), "docs/course/solutions/ is removed")
    def test_in_a_folder_of_its_own_it_finds_the_course_and_checks_the_shader_file_there(self):
        folder = tempfile.mkdtemp(prefix="kelmira-lab-check-")
        self.addCleanup(shutil.rmtree, folder, True)
        os.mkdir(os.path.join(folder, "assets"))
        shutil.copy(os.path.join(SOURCE, "assets", "Kelmira.glsl"), os.path.join(folder, "assets"))
        for make, why in ((lambda path: None, "Kelmira.glsl: No such file or directory"),
                          (os.mkdir, "Kelmira.glsl is not a regular file")):
            make(os.path.join(folder, "Kelmira.glsl"))
            self.assertEqual(self.lab_check(folder, "01")[0:2], (1, "Exercise 01, The light from the left "
                             "(docs/course/01-light-from-the-left.md)\n  your shader file cannot be used: %s\n"
                             "Exercise 01: not done yet: your shader file cannot be used: %s.\n" % (why, why)))
        os.rmdir(os.path.join(folder, "Kelmira.glsl"))
        shutil.copy(os.path.join(SOURCE, "assets", "Kelmira.glsl"), folder)
        status, out, err = self.lab_check(folder, "01")
        self.assertEqual((status, err), (1, ""), out)
        self.assertTrue(out.startswith("Exercise 01, The light from the left (docs/course/01-light-from-the-left.md)\n"),
                        out)
        self.assertIn("    difference picture: out/course/01-front-diff.png ", out)
        self.assertTrue(os.path.isfile(os.path.join(folder, "out", "course", "01-front-diff.png")))
        self.assertTrue(out.endswith("Exercise 01: not done yet: 2 of 2 views differ from the goal; 1 of the measures "
                                     "is off.\n"), out)
        # A second check never replaces the first's pictures.
        status, out, err = self.lab_check(folder, "01", "--out", "pictures")
        self.assertIn("    difference picture: pictures/01-front-diff.png ", out)
        status, out, err = self.lab_check(folder, "01", "--out", "pictures")
        self.assertIn("    difference picture: pictures/01-front-diff-2.png ", out)

        error = scratch.apply_patch(folder, os.path.join(SOLUTIONS, "01-light-from-the-left.patch"))
        self.assertIsNone(error)
        shutil.copy(os.path.join(folder, "assets", "Kelmira.glsl"), folder)
        status, out, err = self.lab_check(folder, "1")
        self.assertEqual((status, err), (0, ""), out)
        self.assertTrue(out.endswith("  your answer: kept in answers/kept/01-Kelmira.glsl (commit it): the grader "
                                     "grades 01 from it when your working files have moved on\n"
                                     "Exercise 01: done: every view matches the goal.\n"), out)
        with open(os.path.join(folder, "answers", "kept", "01-Kelmira.glsl"), "rb") as f, \
                open(os.path.join(folder, "Kelmira.glsl"), "rb") as shader:
            self.assertEqual(f.read().split(b"\n", 1)[1], shader.read())
        # The student's folder named, or a grader's check that keeps nothing.
        student = tempfile.mkdtemp(prefix="kelmira-lab-student-")
        self.addCleanup(shutil.rmtree, student, True)
        status, out, err = self.lab_check(folder, "01", "--answers", student, "--no-keep")
        self.assertEqual((status, err), (0, ""), out)
        self.assertNotIn("your answer", out)
        self.assertEqual(os.listdir(student), [])
        status, out, err = self.lab_check(folder, "01", "--answers", student)
        self.assertIn("  your answer: kept in answers/kept/01-Kelmira.glsl (commit it): ", out)
        self.assertEqual(os.listdir(os.path.join(student, "answers", "kept")), ["01-Kelmira.glsl"])

    def test_a_bad_exercise_or_argument_is_refused_with_status_2(self):
        folder = tempfile.mkdtemp(prefix="kelmira-lab-check-")
        self.addCleanup(shutil.rmtree, folder, True)
        open(os.path.join(folder, "a-file"), "w").close()
        cases = [
            (["09"], "KelmiraLab: there is no exercise 09: the exercises are 01 to 07 (docs/course/README.md)\n"),
            (["light"], "KelmiraLab: there is no exercise light: the exercises are 01 to 07 (docs/course/README.md)\n"),
            (["01", "--out", "a-file"], "KelmiraLab: --out a-file is not a folder\n"),
            (["01", "--course", folder], "KelmiraLab: --check 01: --course %s is no course: it has no reference/ "
             "pictures\n" % folder),
        ]
        for args, said in cases:
            with self.subTest(args=args):
                self.assertEqual(self.lab_check(folder, *args), (2, "", said))
        for args, said in ((["01", "--keys", "w"], "--check takes --seed, --course, --out, --answers, --no-keep and "
                            "--goals alone, not --keys"),
                           (["01", "--seed", "x"], "--seed needs the whole number your teacher gave you, not 'x'")):
            with self.subTest(args=args):
                status, out, err = self.lab_check(folder, *args)
                self.assertEqual((status, out), (2, ""))
                self.assertTrue(err.startswith("KelmiraLab: %s\n\nUsage: KelmiraLab " % said), err)


if __name__ == "__main__":
    unittest.main()
