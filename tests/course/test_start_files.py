"""The files the exercises change, as the course starts them: in a
student's own copy, as committed at the course's start in its history,
whatever its working copy holds and whatever exercises it committed; a
course's commit (a scene change) moves the start with nothing else done;
grading takes the teacher's checkout; a copy with no start says why in one
line; reading the history runs nothing the copy's settings ask for."""
import os
import shutil
import tempfile
import unittest
from unittest import mock

from course_support import Tree, exercises, git

import builds  # noqa: E402
import start_files  # noqa: E402
from lab import CannotRun  # noqa: E402

SCENE = "scene/SceneParts.cpp"
SURFACE = "scene/FloorSurfaceGeometry.cpp"
PICTURE = "docs/course/reference/03-frame-1.png"


@unittest.skipUnless(shutil.which("git"), "no git")
class StartFilesTest(unittest.TestCase):
    def setUp(self):
        self.tree = Tree(self)
        self.handed_out = start_files.of_checkout(self.tree.root)

    def overwrite(self, rel, data):
        path = self.tree.path(rel)
        if os.path.lexists(path):
            os.unlink(path)
        with open(path, "wb") as f:
            f.write(data)

    def test_a_students_copy_starts_as_the_course_was_handed_out_whatever_they_change(self):
        self.assertEqual(sorted(self.handed_out), exercises.EXERCISE_FILES)
        course = start_files.start_commit(self.tree.root)
        answer = exercises.find("04").answer

        def changed():
            for rel in exercises.EXERCISE_FILES:
                self.overwrite(rel, b"// mine\n")

        def committed():
            self.tree.write(answer, "seed: 7\n")
            self.tree.commit("My exercises")

        def own_files_committed():
            self.tree.write("notes.txt", "mine\n")
            self.tree.write(".vscode/settings.json", "{}\n")
            self.tree.commit("My notes and settings")

        def removed_and_linked():
            os.unlink(self.tree.path(SCENE))
            os.unlink(self.tree.path(SURFACE))
            os.symlink("/etc/passwd", self.tree.path(SURFACE))

        # What the student does, one after the other.
        for step, do in (("their files changed", changed), ("those changes and an answer committed", committed),
                         ("files of their own committed", own_files_committed),
                         ("a file removed, one made a link", removed_and_linked),
                         ("those committed as well", lambda: self.tree.commit("More", SCENE, SURFACE))):
            with self.subTest(step=step):
                do()
                self.assertEqual(start_files.start_commit(self.tree.root), course)
                self.assertEqual(start_files.of_history(self.tree.root), self.handed_out)
                self.assertEqual(start_files.for_check(self.tree.root, self.tree.root), self.handed_out)

    def test_a_build_takes_the_start_and_the_students_own_files_alone(self):
        for rel in exercises.EXERCISE_FILES:
            self.overwrite(rel, b"// the student's working copy\n")
        source = tempfile.mkdtemp(prefix="kelmira-start-sources-")
        self.addCleanup(shutil.rmtree, source, True)
        own = {SCENE: b"// the exercise's own\n"}
        builds.write_sources(self.tree.root, source, dict(start_files.of_history(self.tree.root), **own))
        for rel in exercises.EXERCISE_FILES:
            with self.subTest(file=rel), open(os.path.join(source, rel), "rb") as f:
                self.assertEqual(f.read(), own.get(rel, self.handed_out[rel]))

    def test_a_course_commit_moves_the_start_and_a_merge_of_it_keeps_the_students_work_out(self):
        # A scene change is committed with its pictures: the start follows it.
        with open(self.tree.path(SCENE), "ab") as f:
            f.write(b"// the course's new part\n")
        with open(self.tree.path(PICTURE), "ab") as f:
            f.write(b"\0")
        self.tree.commit("A new part, and the pictures drawn again")
        scene = start_files.of_checkout(self.tree.root)[SCENE]
        self.assertEqual(start_files.of_history(self.tree.root), dict(self.handed_out, **{SCENE: scene}))
        # The student's branch has their 07; the course's a newer scene,
        # merged in: the start is the course's, without the student's 07.
        git(self.tree.root, "branch", "course")
        self.overwrite(SURFACE, b"// the student's 07\n")
        self.tree.commit("My 07")
        git(self.tree.root, "checkout", "-q", "course")
        with open(self.tree.path(SCENE), "ab") as f:
            f.write(b"// another part\n")
        self.overwrite("README.md", b"the course, updated\n")
        self.tree.commit("Another part")
        newer = start_files.of_checkout(self.tree.root)[SCENE]
        git(self.tree.root, "checkout", "-q", "-")
        git(self.tree.root, "merge", "-q", "--no-edit", "course")
        self.assertEqual(start_files.of_history(self.tree.root), dict(self.handed_out, **{SCENE: newer}))

    def test_grading_takes_the_teachers_checkout_whatever_the_submission_holds(self):
        submission = Tree(self)
        for rel in exercises.EXERCISE_FILES:
            self.overwrite(rel, b"// the teacher's own\n")
        shutil.rmtree(submission.path(".git"))
        os.unlink(submission.path(SCENE))
        self.assertEqual(start_files.for_check(self.tree.root, submission.root),
                         {rel: b"// the teacher's own\n" for rel in exercises.EXERCISE_FILES})

    def test_a_copy_without_a_start_says_why(self):
        no_git = tempfile.mkdtemp(prefix="kelmira-no-git-")  # a PATH without git
        self.addCleanup(shutil.rmtree, no_git, True)

        def not_a_checkout():
            shutil.rmtree(self.tree.path(".git"))

        def no_commit():
            not_a_checkout()
            git(self.tree.root, "init", "-q")

        def start_without_the_scene():
            os.unlink(self.tree.path(SCENE))
            self.overwrite("README.md", b"no scene\n")
            self.tree.commit("Without the scene")
            return start_files.start_commit(self.tree.root)[:12]

        how = "a check takes the other exercises' files from the course's start in this copy's git history " \
              "(docs/course/README.md)"
        cases = [
            # what is done to the copy, the environment, what the check says
            (not_a_checkout, {}, "this copy of the course is not a git checkout: " + how),
            (no_commit, {}, "this copy of the course has no commit yet: " + how),
            (start_without_the_scene, {}, "the course's start, commit %s, has no " + SCENE),
            (lambda: None, {"PATH": no_git}, "git is not installed: " + how),
        ]
        for do, env, said in cases:
            with self.subTest(said=said):
                self.tree = Tree(self)
                commit = do()
                with mock.patch.dict(os.environ, env), self.assertRaises(CannotRun) as caught:
                    start_files.of_history(self.tree.root)
                self.assertEqual(str(caught.exception), said % commit if commit else said)

    def test_reading_the_history_runs_nothing_the_copys_settings_ask_for(self):
        root = self.tree.root
        # The course's start a signed commit, whose signature git would check
        # with gpg.program ...
        self.tree.write("README.md", "the course, signed\n")
        git(root, "add", "README.md")
        signed = ("tree %s\nparent %s\nauthor A <a@example.org> 1700000000 +0000\ncommitter A <a@example.org> "
                  "1700000000 +0000\ngpgsig -----BEGIN PGP SIGNATURE-----\n \n iQEzBAABCAAd\n -----END PGP "
                  "SIGNATURE-----\n\nSigned\n" % (git(root, "write-tree"), git(root, "rev-parse", "HEAD")))
        commit = git(root, "hash-object", "-t", "commit", "-w", "--stdin", stdin=signed.encode())
        git(root, "update-ref", "HEAD", commit)
        # ... and the scene's committed file swapped for another by git replace.
        git(root, "replace", git(root, "rev-parse", "HEAD:" + SCENE),
            git(root, "hash-object", "-w", "--stdin", stdin=b"// swapped\n"))
        marker = self.tree.path("ran")
        gpg = self.tree.path(".git", "gpg")
        with open(gpg, "w") as f:
            f.write("#!/bin/sh\ntouch '%s'\nexit 1\n" % marker)
        os.chmod(gpg, 0o755)
        git(root, "config", "log.showSignature", "true")
        git(root, "config", "gpg.program", gpg)
        self.assertEqual(start_files.start_commit(root), commit)
        self.assertEqual(start_files.of_history(self.tree.root), self.handed_out)
        self.assertFalse(os.path.exists(marker))


if __name__ == "__main__":
    unittest.main()
