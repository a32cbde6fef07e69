"""What the course's tests share: the source tree, a scratch copy of it to
change (never the tree itself), a git checkout as a student's clone is, and
the check run there as a student runs it."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ["KELMIRA_SOURCE_DIR"]
LAB = os.environ.get("KELMIRA_LAB_EXE", "")
sys.path.insert(0, os.path.join(SOURCE, "scripts", "course"))

import exercises  # noqa: E402
import scratch  # noqa: E402

__all__ = ["SOURCE", "LAB", "Tree", "exercises", "git", "needs_lab", "needs_sandbox"]

# Longest a check may take: a build of KelmiraLab and a few pictures, on a
# busy machine. Only a fault comes near it.
CHECK_DEADLINE = 900

BASH = shutil.which("bash")

needs_lab = unittest.skipUnless(LAB, "KelmiraLab is not built (no Dear ImGui)")


def _sandbox_refused():
    """Why grade.sh's sandbox cannot be made on this machine, or None."""
    import sandbox
    with tempfile.TemporaryDirectory(prefix="kelmira-probe-") as folder:
        os.chmod(folder, 0o711)
        try:
            sandbox.probe(folder)
        except sandbox.Unavailable as error:
            return str(error)
    return None


# Grading a class needs the sandbox: where the machine refuses one, grade.sh
# refuses the students' C++ (a test of its own says how).
SANDBOX_REFUSED = _sandbox_refused()
needs_sandbox = unittest.skipIf(SANDBOX_REFUSED, "no grading sandbox here: %s" % SANDBOX_REFUSED)


def git(folder, *args, stdin=b""):
    """git ARGS in folder, a checkout of its own, with no settings of the
    machine's: its output, as text with the last newline taken off."""
    done = subprocess.run(["git", "-C", folder, "-c", "user.name=Course", "-c", "user.email=course@example.org",
                           "-c", "commit.gpgSign=false", *args], check=True, capture_output=True, input=stdin,
                          env=dict(os.environ, GIT_CONFIG_NOSYSTEM="1", GIT_CONFIG_GLOBAL="/dev/null",
                                   GIT_CEILING_DIRECTORIES=os.path.dirname(folder)))
    return done.stdout.decode().rstrip("\n")


class Tree:
    """A scratch copy of the source tree, removed at the end of the test: a
    git checkout whose one commit is the course as handed out (the source
    tree's files as they are), as a student's clone is."""

    def __init__(self, test):
        self.root = scratch.copy_tree(SOURCE, prefix="kelmira-course-test-")
        test.addCleanup(shutil.rmtree, self.root, True)
        git(self.root, "init", "-q")
        self.commit("The course")

    def commit(self, message, *paths):
        """A commit of paths (all the tree's changes when none is named)."""
        git(self.root, "add", "-A", "--", *(paths or ["."]))
        git(self.root, "commit", "-q", "--allow-empty", "-m", message, "--", *(paths or ["."]))

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def apply(self, patch):
        error = scratch.apply_patch(self.root, os.path.join(SOURCE, patch))
        if error:
            raise AssertionError("%s does not apply: %s" % (patch, error))

    def replace(self, rel, old, new):
        """One textual change to a file of the tree: old must be there once."""
        with open(self.path(rel)) as f:
            text = f.read()
        if text.count(old) != 1:
            raise AssertionError("%r is in %s %d times, not once" % (old, rel, text.count(old)))
        with open(self.path(rel), "w") as f:
            f.write(text.replace(old, new))

    def write(self, rel, content):
        os.makedirs(os.path.dirname(self.path(rel)), exist_ok=True)
        with open(self.path(rel), "w") as f:
            f.write(content)

    def check(self, *args, env=None):
        """bash scripts/check-exercise.sh ARGS in the copy: (status, stdout, stderr)."""
        run_env = dict(os.environ, KELMIRA_CHECK_JOBS="4")
        run_env.update(env or {})
        done = subprocess.run([BASH, self.path("scripts", "check-exercise.sh"), *args], cwd=self.root,
                              env=run_env, stdin=subprocess.DEVNULL, capture_output=True, timeout=CHECK_DEADLINE)
        return done.returncode, done.stdout.decode(), done.stderr.decode()

    def lab_args(self, exercise):
        """How the check of this exercise is told which KelmiraLab to use: the
        one the tests were built with, unless the exercise builds its own."""
        if exercise.kind == "code":
            return ["--build-dir", self.path("build")]
        return ["--lab", LAB]
