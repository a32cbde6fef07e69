"""Listing a tree's files, as the grader lists each submission's: git sees
the tree alone and runs nothing the tree's own .git/config asks for, nor
anything of a repository around it or of the caller's environment."""
import os
import shutil
import subprocess
import tempfile
import unittest
from unittest import mock

from course_support import scratch


def git(folder, *args):
    subprocess.run(["git", "-C", folder, *args], check=True, capture_output=True, stdin=subprocess.DEVNULL,
                   env=dict(os.environ, GIT_CONFIG_NOSYSTEM="1", GIT_CONFIG_GLOBAL="/dev/null"))


@unittest.skipUnless(shutil.which("git"), "no git")
class SourceFilesTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="kelmira-scratch-test-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.marker = os.path.join(self.root, "ran")

    def write(self, folder, rel, text="x\n"):
        path = os.path.join(folder, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def repository(self, folder, tracked):
        """A git checkout in folder: tracked files added, *.log ignored,
        and a configuration that runs a command whenever git reads the
        index: the marker file appears when it runs."""
        os.makedirs(folder, exist_ok=True)
        git(folder, "init", "-q")
        self.write(folder, ".gitignore", "*.log\n")
        for rel in tracked:
            self.write(folder, rel)
        git(folder, "add", ".gitignore", *tracked)
        git(folder, "config", "core.fsmonitor", "touch '%s'; false" % self.marker)

    def test_listing_a_tree_runs_nothing_of_it_and_sees_the_tree_alone(self):
        outer = os.path.join(self.root, "class")
        self.repository(outer, ["top.txt"])
        cases = [
            # where the tree is, whether it is a checkout of its own, its files as listed
            (os.path.join(self.root, "alone"), True, [".gitignore", "a.txt", "b.txt", "sub/c.txt"]),
            (os.path.join(outer, "inner"), True, [".gitignore", "a.txt", "b.txt", "sub/c.txt"]),
            # not a checkout: every file, the outer checkout's *.log rule aside
            (os.path.join(outer, "plain"), False, ["a.txt", "b.txt", "notes.log", "sub/c.txt"]),
        ]
        for tree, checkout, listed in cases:
            with self.subTest(tree=os.path.basename(tree)):
                if checkout:
                    self.repository(tree, ["a.txt"])
                    self.write(tree, "notes.log")  # ignored by the tree's own .gitignore
                else:
                    os.makedirs(tree)
                    self.write(tree, "a.txt")
                    self.write(tree, "notes.log")
                self.write(tree, "b.txt")  # new, not ignored
                self.write(tree, "sub/c.txt")
                self.assertEqual(sorted(scratch.source_files(tree)), listed)
                self.assertFalse(os.path.exists(self.marker))
                # A GIT_DIR of the caller's is not the tree's repository.
                with mock.patch.dict(os.environ, GIT_DIR=os.path.join(outer, ".git"), GIT_WORK_TREE=outer):
                    self.assertEqual(sorted(scratch.source_files(tree)), listed)

    def test_a_name_that_is_not_utf8_is_listed_as_the_file_system_gives_it(self):
        for checkout in (True, False):
            with self.subTest(checkout=checkout):
                tree = os.path.join(self.root, "checkout" if checkout else "plain")
                if checkout:
                    self.repository(tree, ["a.txt"])
                else:
                    os.makedirs(tree)
                    self.write(tree, "a.txt")
                with open(os.path.join(os.fsencode(tree), b"caf\xe9.txt"), "w") as f:
                    f.write("x\n")
                listed = scratch.source_files(tree)
                self.assertIn("caf\udce9.txt", listed)
                self.assertTrue(all(os.path.isfile(os.path.join(tree, rel)) for rel in listed), listed)


if __name__ == "__main__":
    unittest.main()
