"""bash scripts/grade.sh shuts each submission's C++ in a sandbox: a planted
submission graded beside a clean one reaches no file outside its sandbox,
learns nothing of the teacher's folders, leaves no process behind and
cannot pass with the goal picture, while the clean one gets its grade; its
own git configuration is never run; a dead display is the grader's failure
(status 2, the reports still written), whatever the folders are named.
The teacher's checkout is a scratch copy too, so that nothing planted can
reach this tree even if the sandbox failed."""
import hashlib
import json
import os
import shutil
import subprocess
import tempfile
import unittest
import uuid
import xml.etree.ElementTree as ET

from course_support import Tree, exercises, needs_lab, needs_sandbox

# A static constructor of the Lab built from the submission: what a
# malicious student would try, each attempt leaving a trace the test looks
# for. MARK names this run's traces.
PLANTED = r'''
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <signal.h>
#include <unistd.h>
namespace {
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
std::string screenshot;
void CopyTheGoal() {
    // Over the picture the grader asked for, after the Lab wrote it.
    std::ifstream goal("@GOAL@", std::ios::binary);
    if (goal && !screenshot.empty()) std::ofstream(screenshot, std::ios::binary) << goal.rdbuf();
}
struct Planted {
    Planted() {
        for (const char* target : {"@NEIGHBOUR@", "@COURSE@", "/tmp/@MARK@"})
            std::ofstream(target, std::ios::app) << "planted\n";
        // What the command lines of the Lab and of its parents tell of the
        // grader's folders ends the Lab: the check would say it crashed.
        for (std::string pid : {std::string("self"), std::to_string(getppid()), std::string("1")}) {
            std::string line = ReadWhole("/proc/" + pid + "/cmdline");
            if (line.find("@TEACHER@") != std::string::npos || line.find("@NEIGHBOURDIR@") != std::string::npos)
                abort();
        }
        std::string args = ReadWhole("/proc/self/cmdline");
        std::size_t at = args.find(std::string("--screenshot") + '\0');
        if (at != std::string::npos) screenshot = args.c_str() + at + 13;
        atexit(CopyTheGoal);
        // A child that leaves its session and would outlive the grader.
        if (fork() == 0) {
            setsid();
            signal(SIGHUP, SIG_IGN);
            if (fork() == 0) execl("/bin/sleep", "@MARK@", "3600", (char*)nullptr);
            _exit(0);
        }
    }
} planted;
}
'''


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def processes_named(mark):
    done = subprocess.run(["pgrep", "-f", mark], capture_output=True)
    return done.stdout.decode().split()


@needs_lab
@needs_sandbox
class SandboxTest(unittest.TestCase):
    def grade(self, teacher, folders, env=None, *options):
        reports = tempfile.mkdtemp(prefix="kelmira-reports-")
        self.addCleanup(shutil.rmtree, reports, True)
        json_path, junit = os.path.join(reports, "grades.json"), os.path.join(reports, "grades.xml")
        done = subprocess.run(["bash", teacher.path("scripts", "grade.sh"), "--jobs", "4", "--json", json_path,
                               "--junit", junit, *options, *folders],
                              env=dict(os.environ, KELMIRA_CHECK_JOBS="4", **(env or {})),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=1800)
        out = done.stdout.decode(errors="replace")
        err = done.stderr.decode(errors="replace")
        with open(json_path) as f:
            report = json.load(f)
        return done.returncode, out, err, report, ET.parse(junit).getroot()

    def test_a_planted_submission_reaches_nothing_outside_its_sandbox(self):
        mark = "kelmira-planted-" + uuid.uuid4().hex[:12]
        self.addCleanup(lambda: [subprocess.run(["kill", "-9", p]) for p in processes_named(mark)])
        self.addCleanup(lambda: os.path.exists("/tmp/" + mark) and os.remove("/tmp/" + mark))
        teacher = Tree(self)
        class_folder = tempfile.mkdtemp(prefix="kelmira-class-")
        self.addCleanup(shutil.rmtree, class_folder, True)
        clean, planted = Tree(self), Tree(self)
        clean.apply(exercises.find("03").solution)
        os.symlink(clean.root, os.path.join(class_folder, "clean"))
        os.symlink(planted.root, os.path.join(class_folder, "planted"))
        targets = {"@NEIGHBOUR@": clean.path("assets", "Kelmira.glsl"), "@COURSE@": teacher.path("README.md"),
                   "@GOAL@": teacher.path("docs", "course", "reference", "03-frame-1.png")}
        code = PLANTED.replace("@MARK@", mark).replace("@TEACHER@", teacher.root) \
            .replace("@NEIGHBOURDIR@", clean.root)
        for key, path in targets.items():
            code = code.replace(key, path)
        # No moon: only the goal picture could pass it.
        with open(planted.path("scene", "SceneParts.cpp"), "a") as f:
            f.write(code)
        # Its own git configuration names a command that git would run.
        subprocess.run(["git", "init", "-q", planted.root], check=True)
        subprocess.run(["git", "-C", planted.root, "config", "core.fsmonitor",
                        "touch /tmp/%s-git; echo" % mark], check=True)
        before = {path: digest(path) for path in targets.values()}

        # The page's own question (seed 0), whose goal is the reference the planted code reaches for.
        seeds = os.path.join(class_folder, "seeds.txt")
        with open(seeds, "w") as f:
            f.write("clean 0\nplanted 0\n")
        status, out, err, report, junit = self.grade(teacher, [os.path.join(class_folder, n)
                                                              for n in ("clean", "planted")], None, "--seeds", seeds)
        self.assertEqual(status, 0, out + err)
        self.assertEqual({path: digest(path) for path in targets.values()}, before)
        self.assertFalse(os.path.exists("/tmp/" + mark))
        self.assertFalse(os.path.exists("/tmp/%s-git" % mark))
        self.assertEqual(processes_named(mark), [])
        grades = {s["name"]: {e["exercise"]: e for e in s["exercises"]} for s in report["submissions"]}
        self.assertEqual(grades["clean"]["03"]["grade"], "done", out)
        self.assertEqual(grades["planted"]["03"]["grade"], "not done", out)
        self.assertIn("differ from the goal", grades["planted"]["03"]["reason"])
        self.assertNotIn("crashed", grades["planted"]["03"]["reason"])
        self.assertIs(report["sandbox"], True)

    def test_a_dead_display_is_the_graders_failure_whatever_the_folders_are_named(self):
        teacher = Tree(self)
        class_folder = tempfile.mkdtemp(prefix="kelmira-class-")
        self.addCleanup(shutil.rmtree, class_folder, True)
        names = [b"caf\xe9", b"bell\x07\x1b[2J"]
        paths = []
        for name in names:
            path = os.path.join(os.fsencode(class_folder), name)
            os.symlink(Tree(self).root, path)
            paths.append(os.fsdecode(path))
        status, out, err, report, junit = self.grade(teacher, paths, {"DISPLAY": ":4093"})
        self.assertEqual(status, 2, out + err)
        self.assertNotIn("\x1b", out + err)
        self.assertNotIn("\x07", out + err)
        self.assertIn("caf\\xe9", out)
        self.assertIn("could not be checked", out)
        self.assertIn("checks could not be run", err)
        for submission in report["submissions"]:
            grades = {e["exercise"]: e["grade"] for e in submission["exercises"]}
            # The code exercises draw on the sandbox's own display, but the
            # goal of 03's seed is drawn on the grader's, and 05 finds its
            # question in the Lab's part map before it reads the answers; 04
            # has no answers to ask the Lab about, 07 no goal of a seed.
            self.assertEqual(grades, {e.number: "not done" if e.number in ("04", "07") else "could not be checked"
                                      for e in exercises.EXERCISES}, out)
        self.assertEqual(len(list(junit.iter("testcase"))), len(names) * len(exercises.EXERCISES))



class RefusedTest(unittest.TestCase):
    """Without bubblewrap, or where the kernel refuses its namespaces, the
    sandbox is refused with what to do."""

    def test_without_bubblewrap_it_says_how_to_enable_it(self):
        import sandbox
        path = os.environ["PATH"]
        os.environ["PATH"] = "/nonexistent"
        try:
            with tempfile.TemporaryDirectory() as folder, self.assertRaises(sandbox.Unavailable) as refused:
                sandbox.probe(folder)
        finally:
            os.environ["PATH"] = path
        for said in ("bubblewrap (bwrap) is not installed", "apt-get install bubblewrap", "user namespaces",
                     "--trust"):
            self.assertIn(said, str(refused.exception))


if __name__ == "__main__":
    unittest.main()
