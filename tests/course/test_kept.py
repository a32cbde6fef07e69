"""Kept answers (scripts/course/kept.py): a passing check keeps what it
checked in answers/kept/, never over a file the student wrote; the grader
takes a kept answer as untrusted, the exercise's files alone, and grades
from it only what passes again. The last test is the course as a student
does it: 01, 02 and 06 in order, each check passing, are all graded done,
and a correct 03 with an unused variable is done, its warning shown."""
import json
import os
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

from course_support import SOURCE, Tree, exercises, needs_lab, needs_sandbox
import kept
import start_files
import test_solutions

START = start_files.of_checkout(SOURCE)
PARTS, SURFACE = exercises.find("03"), exercises.find("07")


def edited(rel):
    """The start file rel with a line added after its first."""
    return START[rel].replace(b"\n", b"\n// a line of mine\n", 1)


class PatchTest(unittest.TestCase):
    def test_a_kept_patch_gives_back_the_files_that_passed(self):
        cpp = "scene/FloorSurfaceGeometry.cpp"
        cases = {
            "one line of one file": (PARTS, {"scene/SceneParts.cpp": edited("scene/SceneParts.cpp")}),
            "both files, the last line's newline taken off": (SURFACE, {
                cpp: START[cpp].rstrip(b"\n"), "scene/FloorSurfaceGeometry.h": START["scene/FloorSurfaceGeometry.h"]
                + b"// a last line without its newline"}),
            "CRLF and bytes that are not UTF-8": (PARTS, {"scene/SceneParts.cpp": START["scene/SceneParts.cpp"]
                                                          .replace(b"\n", b"\r\n", 3) + b"// \xff\xfe\n"}),
            "nothing changed": (PARTS, {"scene/SceneParts.cpp": START["scene/SceneParts.cpp"]}),
        }
        for name, (exercise, own) in cases.items():
            with self.subTest(name):
                data = kept.kept_bytes(exercise, own, START, 7)
                self.assertTrue(data.startswith(kept.MARKER))
                self.assertEqual(kept.apply_patch(exercise, START, data),
                                 {rel: own.get(rel, START[rel]) for rel in exercise.files})

    def test_a_kept_patch_that_reaches_past_its_exercise_is_refused(self):
        rel = "scene/SceneParts.cpp"
        good = kept.make_patch(START, {rel: edited(rel)})
        other = kept.make_patch({"CMakeLists.txt": b"a\n"}, {"CMakeLists.txt": b"b\n"})
        cases = {
            "another file besides": (good + other, "changes more than"),
            "another file instead": (other, "changes more than"),
            "a file made": (b"diff --git a/scene/New.cpp b/scene/New.cpp\nnew file mode 100644\n--- /dev/null\n"
                            b"+++ b/scene/New.cpp\n@@ -0,0 +1 @@\n+int x;\n", "changes more than"),
            "the exercise's file made a link": (b"diff --git a/%s b/%s\nold mode 100644\nnew mode 120000\n"
                                                % (rel.encode(), rel.encode()), "mode"),
            "renamed": (b"diff --git a/%s b/scene/Other.cpp\nsimilarity index 100%%\nrename from %s\n"
                        b"rename to scene/Other.cpp\n" % (rel.encode(), rel.encode()), "changes more than"),
            "out of the tree": (good.replace(b"/" + rel.encode(), b"/../../x"), "changes more than"),
            "not a patch": (b"diff --git a/x\n@@ nonsense\n", "cannot read"),
        }
        for name, (patch, said) in cases.items():
            with self.subTest(name):
                with self.assertRaises(kept.Unusable) as caught:
                    kept.apply_patch(PARTS, START, kept.MARKER + b"\n" + patch)
                self.assertIn(said, str(caught.exception))
        with self.assertRaises(kept.Unusable) as caught:  # made for other start files
            kept.apply_patch(PARTS, dict(START, **{rel: b"another start\n"}), good)
        self.assertIn("does not apply", str(caught.exception))


class ReadTest(unittest.TestCase):
    def setUp(self):
        self.student = tempfile.mkdtemp(prefix="kelmira-kept-")
        self.addCleanup(shutil.rmtree, self.student, True)
        os.makedirs(os.path.join(self.student, kept.FOLDER))

    def put(self, rel, data):
        path = os.path.join(self.student, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_a_kept_answer_is_read_as_untrusted(self):
        shader, patch = exercises.find("01"), kept.path_of(PARTS)
        outside = self.put("../outside-%s.glsl" % os.path.basename(self.student), b"x")
        self.addCleanup(os.unlink, outside)
        cases = {
            "a link out of the project": (shader, lambda p: os.symlink(outside, p), "leads out of the project"),
            "a FIFO": (shader, os.mkfifo, "not a regular file"),
            "a folder": (shader, os.mkdir, "not a regular file"),
            "a patch larger than 4 MiB": (PARTS, lambda p: self.put(patch, b"x" * (kept.PATCH_LIMIT + 1)), "larger"),
        }
        for name, (exercise, make, said) in cases.items():
            with self.subTest(name):
                path = os.path.join(self.student, kept.path_of(exercise))
                make(path)
                with self.assertRaises(kept.Unusable) as caught:
                    kept.answer_files(SOURCE, self.student, exercise, None)
                self.assertIn(said, str(caught.exception))
                (os.rmdir if os.path.isdir(path) and not os.path.islink(path) else os.unlink)(path)

    def test_the_kept_answer_is_taken_only_where_the_working_files_moved_on(self):
        e = exercises.find("02")
        shader = START[exercises.SHADER_FILE]
        self.assertIsNone(kept.answer_files(SOURCE, self.student, e, {exercises.SHADER_FILE: shader}))  # none kept
        self.put(kept.path_of(e), kept.kept_bytes(e, {exercises.SHADER_FILE: shader}, START, 0))
        self.assertIsNone(kept.answer_files(SOURCE, self.student, e, {exercises.SHADER_FILE: shader}))
        self.assertEqual(kept.answer_files(SOURCE, self.student, e, {exercises.SHADER_FILE: b"moved on"}),
                         {exercises.SHADER_FILE: shader})  # as checked, our first line taken off
        self.put(kept.path_of(PARTS), kept.kept_bytes(PARTS, {"scene/SceneParts.cpp": b"mine\n"}, START, 0))
        self.assertEqual(kept.answer_files(SOURCE, self.student, PARTS, None), {"scene/SceneParts.cpp": b"mine\n"})


class KeepTest(unittest.TestCase):
    def setUp(self):
        self.tree = tempfile.mkdtemp(prefix="kelmira-keep-")
        self.addCleanup(shutil.rmtree, self.tree, True)
        self.exercise = exercises.find("01")
        self.path = os.path.join(self.tree, kept.path_of(self.exercise))

    def keep(self, shader):
        return kept.keep(self.tree, self.exercise, {exercises.SHADER_FILE: shader}, START, 3)

    def read(self):
        with open(self.path, "rb") as f:
            return f.read()

    def test_a_pass_keeps_its_answer_and_replaces_only_its_own_kept_file(self):
        self.assertIn("kept in answers/kept/01-Kelmira.glsl", self.keep(b"first"))
        self.assertEqual(self.read().split(b"\n", 1)[1], b"first")
        self.keep(b"second")
        self.assertEqual(self.read().split(b"\n", 1)[1], b"second")
        os.unlink(self.path)
        with open(self.path, "wb") as f:
            f.write(b"the student's own notes")
        said = self.keep(b"third")
        self.assertIn("not kept", said)
        self.assertIn("a file of yours", said)
        self.assertEqual(self.read(), b"the student's own notes")
        os.unlink(self.path)
        os.symlink(os.path.join(self.tree, "notes.txt"), self.path)  # a link is no kept file of ours either
        self.assertIn("not kept", self.keep(b"fourth"))
        self.assertFalse(os.path.lexists(os.path.join(self.tree, "notes.txt")))
        self.assertEqual(sorted(os.listdir(os.path.dirname(self.path))), ["01-Kelmira.glsl"])  # no temporary left

    def test_a_kept_folder_that_is_not_the_projects_own_is_not_written(self):
        elsewhere = tempfile.mkdtemp(prefix="kelmira-elsewhere-")
        self.addCleanup(shutil.rmtree, elsewhere, True)
        os.makedirs(os.path.join(self.tree, "answers"))
        os.symlink(elsewhere, os.path.join(self.tree, kept.FOLDER))
        self.assertIn("not kept", self.keep(b"x"))
        self.assertEqual(os.listdir(elsewhere), [])


@needs_lab
@needs_sandbox
@unittest.skipUnless(os.path.isdir(os.path.join(SOURCE, "docs", "course", "solutions")),
                     "docs/course/solutions/ is removed")
class InOrderTest(unittest.TestCase):
    def test_01_02_and_06_done_in_order_and_03_with_a_warning_are_graded_done(self):
        class_folder = tempfile.mkdtemp(prefix="kelmira-class-")
        os.chmod(class_folder, 0o711)  # its work folder: the sandbox's user passes through it
        self.addCleanup(shutil.rmtree, class_folder, True)
        tree = Tree(self)
        os.symlink(tree.root, os.path.join(class_folder, "student"))
        for number in ("01", "02", "06"):
            tree.apply(exercises.find(number).solution)
            status, out, err = tree.check(number, *tree.lab_args(exercises.find(number)))
            self.assertEqual(status, 0, out + err)
            self.assertIn("kept in answers/kept/%s-Kelmira.glsl" % number, out)
            self.assertTrue(out.splitlines()[-1].startswith("Exercise %s: done" % number), out)
            tree.commit("Exercise %s" % number)
        tree.apply(PARTS.solution)
        tree.replace("scene/SceneParts.cpp", "m.PostRotate(-animPhase * twoPi, 0, 1, 0);",
                     "m.PostRotate(-animPhase * twoPi, 0, 1, 0);\n        int unused = 0;")
        status, out, err = tree.check("03", *tree.lab_args(PARTS))
        self.assertEqual(status, 0, out + err)
        self.assertIn("with 1 warning", out)
        self.assertRegex(out, r"\n    scene/SceneParts\.cpp:\d+:\d+: warning: unused variable .unused.")
        # A kept answer is checked again, never trusted: 07's, forged with a slip in it, is not done.
        start_surface = kept.working_files(tree.root, SURFACE)
        scratch_tree = Tree(self)
        scratch_tree.apply(SURFACE.solution)
        scratch_tree.replace(*test_solutions.SLIPS["07"])
        with open(tree.path(kept.path_of(SURFACE)), "wb") as f:
            f.write(kept.kept_bytes(SURFACE, kept.working_files(scratch_tree.root, SURFACE), START, 0))
        self.assertEqual(kept.working_files(tree.root, SURFACE), start_surface)  # the working files: the start's

        report, junit = os.path.join(class_folder, "grades.json"), os.path.join(class_folder, "grades.xml")
        seeds = os.path.join(class_folder, "seeds.txt")
        with open(seeds, "w") as f:
            f.write("student 0\n")  # the page's own questions, as the student's checks asked them
        done = subprocess.run(["bash", os.path.join(SOURCE, "scripts", "grade.sh"), "--jobs", "2", "--json", report,
                               "--junit", junit, "--seeds", seeds, "--work", os.path.join(class_folder, "work"),
                               os.path.join(class_folder, "student")],
                              env=dict(os.environ, KELMIRA_CHECK_JOBS="2"), stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=1800)
        out = done.stdout.decode()
        self.assertEqual(done.returncode, 0, out + done.stderr.decode())
        with open(report) as f:
            graded = {e["exercise"]: e for e in json.load(f)["submissions"][0]["exercises"]}
        self.assertEqual({n: e["grade"] for n, e in graded.items()}, {
            "01": "done", "02": "done", "03": "done", "04": "not done", "05": "not done", "06": "done",
            "07": "not done"}, out)
        # 02 replaced 01's lines: 01 is graded from its kept answer; 06, the last, from the working files.
        self.assertEqual((graded["01"]["gradedFrom"], graded["03"]["gradedFrom"], graded["06"]["gradedFrom"],
                          graded["07"]["gradedFrom"]), ("kept", "working", "working", "working"))
        self.assertIn("its kept answer answers/kept/07.patch (kept with seed 0) is not done either",
                      graded["07"]["reason"])
        self.assertIn("student 01: done, graded from its kept answer answers/kept/01-Kelmira.glsl", out)
        cases = {c.get("name"): c for c in ET.parse(junit).getroot().iter("testcase")}
        self.assertEqual(cases["student 01"].find("properties/property[@name='gradedFrom']").get("value"), "kept")
        self.assertIsNone(cases["student 01"].find("failure"))
