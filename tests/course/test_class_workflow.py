"""The class workflow (.github/workflows/grade-class.yml): its plan cuts
the class list into shards (scripts/course/shards.py); its matrix grades
each shard in the sandbox's container and keeps the packages and the
Lab's build in the cache; its own steps, run here as the service runs
them (bash -eo pipefail), grade two local shards, merge their reports into
one JSON, JUnit and CSV report with the class's table as the run's
summary, and a re-grade of one student is merged into the class's report."""
import csv
import json
import os
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

from course_support import SOURCE, Tree, exercises, needs_lab, needs_sandbox

import shards

try:
    import yaml
except ImportError:  # the workflow's tests need PyYAML (Debian's python3-yaml)
    yaml = None

WORKFLOW = os.path.join(SOURCE, ".github", "workflows", "grade-class.yml")
NUMBERS = [e.number for e in exercises.EXERCISES]
SOLUTIONS = os.path.join(SOURCE, "docs", "course", "solutions")


def workflow():
    with open(WORKFLOW) as f:
        return yaml.safe_load(f)


def run_steps(job, names, cwd, env):
    """The job's steps of these names, in order, as the service runs a
    `shell: bash` step: bash -eo pipefail, in cwd; the first that fails stops."""
    steps = {s.get("name"): s for s in job["steps"]}
    for name in names:
        script = steps[name]["run"]
        if "${{" in script:
            raise AssertionError("step %r takes an expression the test cannot give it" % name)
        done = subprocess.run(["bash", "--noprofile", "--norc", "-eo", "pipefail", "-c", script], cwd=cwd,
                              env=dict(os.environ, **env), stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=1800)
        if done.returncode != 0:
            raise AssertionError("step %r: status %d\n%s%s" % (name, done.returncode, done.stdout.decode(),
                                                               done.stderr.decode()))


class ShardsTest(unittest.TestCase):
    CASES = [
        # the class list, shard size, the shards or the message
        ("# the class\nschool/ada\nschool/bo  # late\n\nschool/cy\n", 2,
         [{"shard": 1, "repositories": "school/ada school/bo"}, {"shard": 2, "repositories": "school/cy"}]),
        ("\ufeffschool/ada\r\nschool/bo\r\n", 5, [{"shard": 1, "repositories": "school/ada school/bo"}]),
        ("school/ada\nother/ada\n", 2, "other/ada is graded in a folder named ada, as line 1's is"),
        ("school/ada extra\n", 2, "a line is a repository, OWNER/NAME, not 'school/ada extra'"),
        ("school/../x\n", 2, "a line is a repository"),
        ("school/..\n", 2, "a line is a repository"),
        ("ada\n", 2, "a line is a repository"),
        ("# nobody\n", 2, "names no repository"),
        ("".join("s/r%d\n" % k for k in range(300)), 1, "a matrix holds at most 256 jobs"),
    ]

    def test_the_class_list_is_cut_into_shards(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "repositories.txt")
            for text, size, expected in self.CASES:
                with self.subTest(text=text[:40], size=size):
                    with open(path, "w", newline="") as f:
                        f.write(text)
                    if isinstance(expected, list):
                        self.assertEqual(shards.shards(shards.read_list(path), size), expected)
                        continue
                    with self.assertRaises(shards.Refused) as caught:
                        shards.shards(shards.read_list(path), size)
                    self.assertIn(expected, str(caught.exception))

    def test_the_plan_prints_the_matrix_as_an_output(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "repositories.txt")
            with open(path, "w") as f:
                f.write("school/ada\nschool/bo\nschool/cy\n")
            script = os.path.join(SOURCE, "scripts", "course", "shards.py")
            done = subprocess.run(["/usr/bin/python3", script, path, "2"], capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stderr)
            key, _, value = done.stdout.strip().partition("=")
            self.assertEqual((key, len(json.loads(value))), ("shards", 2))
            for size in ("0", "x", "101"):
                self.assertEqual(subprocess.run(["/usr/bin/python3", script, path, size],
                                                capture_output=True).returncode, 2)


@unittest.skipUnless(yaml, "no PyYAML")
class WorkflowTest(unittest.TestCase):
    def test_the_shards_are_a_matrix_in_the_sandbox_and_one_job_merges_them(self):
        flow = workflow()
        self.assertEqual(flow["defaults"]["run"]["shell"], "bash")  # -eo pipefail
        plan, grade, merge = (flow["jobs"][k] for k in ("plan", "grade", "merge"))
        self.assertIn("shards.py", plan["steps"][-1]["run"])
        self.assertEqual(plan["outputs"]["shards"], "${{ steps.plan.outputs.shards }}")
        self.assertEqual(grade["needs"], "plan")
        self.assertEqual(grade["strategy"]["matrix"]["shard"], "${{ fromJSON(needs.plan.outputs.shards) }}")
        self.assertIs(grade["strategy"]["fail-fast"], False)
        # The sandbox as grade-course.yml makes it: a privileged Debian 12 container.
        with open(os.path.join(SOURCE, ".github", "workflows", "grade-course.yml")) as f:
            self.assertEqual(grade["container"], yaml.safe_load(f)["jobs"]["grade"]["container"])
        cached = [s["with"]["path"] for s in grade["steps"] if s.get("uses", "").startswith("actions/cache@")]
        self.assertEqual(cached, ["/var/cache/apt/archives/*.deb", "work/course-lab-sandbox"])
        # Each cache's key is a hash of the grader's files: checked out before it.
        uses = [s.get("uses", "") for s in grade["steps"]]
        self.assertLess(uses.index("actions/checkout@v4"), uses.index("actions/cache@v4"))
        # What the teacher types in the run's form reaches a script as a variable, never as its text.
        for job in flow["jobs"].values():
            for step in job["steps"]:
                self.assertNotIn("${{ inputs", step.get("run", ""), step.get("name"))
        shard_step = [s for s in grade["steps"] if s.get("name") == "Grade the shard"][0]["run"]
        self.assertIn("--work work", shard_step)
        self.assertIn("--pictures shard/pictures", shard_step)
        self.assertEqual(merge["needs"], ["plan", "grade"])
        self.assertIn("always()", merge["if"])
        downloads = [s for s in merge["steps"] if s.get("uses", "").startswith("actions/download-artifact@")]
        self.assertEqual(downloads[0]["with"], {"pattern": "grades-shard-*", "path": "shards"})
        uploads = [s["with"]["name"] for j in (grade, merge) for s in j["steps"]
                   if s.get("uses", "").startswith("actions/upload-artifact@")]
        self.assertEqual(uploads, ["grades-shard-${{ matrix.shard.shard }}", "grades-class"])


@needs_lab
@needs_sandbox
@unittest.skipUnless(yaml, "no PyYAML")
@unittest.skipUnless(os.path.isdir(SOLUTIONS), "docs/course/solutions/ is removed")
class ClassRunTest(unittest.TestCase):
    """Two shards graded by the workflow's own step, one Lab build between
    them (the cache's), merged by its merge job's steps; then a re-grade."""

    def setUp(self):
        self.run_folder = tempfile.mkdtemp(prefix="kelmira-class-run-")
        os.chmod(self.run_folder, 0o711)  # the sandbox's user passes through to the work folder
        self.addCleanup(shutil.rmtree, self.run_folder, True)
        self.grader = Tree(self)  # the teacher's checkout, the class's seeds in it
        self.grader.write("class/seeds.txt", "ada 0\nbo 0\ncy 0\nzed 4\n")
        self.work = self.folder("work")

    def folder(self, *parts):
        path = os.path.join(self.run_folder, *parts)
        os.makedirs(path, exist_ok=True)
        os.chmod(path, 0o711)
        return path

    def job_folder(self, name, submissions):
        """A job's workspace: the grader, the submissions, the cached work folder."""
        root = self.folder(name)
        os.symlink(self.grader.root, os.path.join(root, "grader"))
        os.symlink(self.work, os.path.join(root, "work"))
        self.folder(name, "submissions")
        for student, tree in submissions.items():
            os.symlink(tree.root, os.path.join(root, "submissions", student))
        return root

    def test_two_shards_are_merged_and_a_regrade_replaces_its_student(self):
        flow = workflow()
        ada, bo, cy = Tree(self), Tree(self), Tree(self)
        ada.apply(exercises.find("04").solution)
        bo.apply(exercises.find("01").solution)
        cy.apply(exercises.find("01").solution)
        with open(cy.path("assets", "Kelmira.glsl")) as f:
            shader = f.read()
        cy.write("assets/Kelmira.glsl", "// my own work\n\n" + shader)
        env = {"SEEDS": "class/seeds.txt", "KELMIRA_CHECK_JOBS": "4"}
        merge_root = self.folder("merge")
        for number, students in enumerate(({"ada": ada}, {"bo": bo, "cy": cy}), 1):
            root = self.job_folder("shard-%d" % number, students)
            run_steps(flow["jobs"]["grade"], ["Grade the shard"], root, env)
            # download-artifact's folder of each shard's artifact
            shutil.copytree(os.path.join(root, "shard"), os.path.join(merge_root, "shards", "grades-shard-%d" % number))
        os.symlink(self.grader.root, os.path.join(merge_root, "grader"))
        summary = os.path.join(merge_root, "summary.md")
        run_steps(flow["jobs"]["merge"], ["Merge the shards", "The class's grades, as the run's summary"],
                  merge_root, dict(env, GITHUB_STEP_SUMMARY=summary))

        class_folder = os.path.join(merge_root, "class")
        with open(os.path.join(class_folder, "grades.json")) as f:
            report = json.load(f)
        graded = {s["name"]: s for s in report["submissions"]}
        self.assertEqual(list(graded), ["ada", "bo", "cy"])
        grades = {name: [e["grade"] for e in s["exercises"]] for name, s in graded.items()}
        self.assertEqual(grades["ada"][3], "done")   # 04 with the page's question, seed 0
        self.assertEqual(grades["bo"][3], "not done")  # no answer file
        with open(os.path.join(class_folder, "grades.csv"), newline="") as f:
            rows = list(csv.reader(f))
        mark = {"done": "1", "not done": "0", "could not be checked": ""}
        self.assertEqual(rows, [["submission"] + NUMBERS] + [[n] + [mark[g] for g in grades[n]] for n in graded])
        cases = ET.parse(os.path.join(class_folder, "grades.xml")).getroot().findall("testcase")
        self.assertEqual(len(cases), 3 * len(NUMBERS))
        with open(summary) as f:
            said = f.read()
        self.assertIn("the same answers to 01, 02, 06 (once comments and blanks are left out): bo, cy", said)
        self.assertIn("the seeds file's line 4 names zed, which is no submission here", said)
        self.assertIn("04: 1 of 3 done", said)
        self.assertEqual(graded["bo"]["same_as"][0]["submissions"], ["cy"])
        # Every not done says why, and its pictures are in the class's artifact.
        pictures = []
        for s in report["submissions"]:
            for e in s["exercises"]:
                if e["grade"] != "done":
                    self.assertTrue(e["reason"], (s["name"], e["exercise"]))
                pictures += e["pictures"]
        self.assertTrue(pictures)
        for rel in pictures:
            self.assertTrue(os.path.isfile(os.path.join(class_folder, rel)), rel)
        self.assertTrue(any("where they are off" in e["reason"] for e in graded["ada"]["exercises"]))

        # bo hands in 04 late: graded alone, merged into the class's report.
        bo.apply(exercises.find("04").solution)
        root = self.job_folder("regrade", {"bo": bo})
        done = subprocess.run(["bash", "grader/scripts/grade.sh", "--seeds", "grader/class/seeds.txt",
                               "--work", "work", "--merge", "../merge/class/grades.json",
                               "--json", "../merge/class/grades.json", "--csv", "../merge/class/grades.csv",
                               "--junit", "../merge/class/grades.xml", "--pictures", "../merge/class/pictures",
                               "submissions/bo"], cwd=root, env=dict(os.environ, KELMIRA_CHECK_JOBS="4"),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=1800)
        self.assertEqual(done.returncode, 0, done.stdout.decode() + done.stderr.decode())
        with open(os.path.join(class_folder, "grades.json")) as f:
            again = {s["name"]: s for s in json.load(f)["submissions"]}
        self.assertEqual(list(again), ["ada", "bo", "cy"])
        self.assertEqual([e["grade"] for e in again["bo"]["exercises"]][3], "done")
        for name in ("ada", "cy"):
            self.assertEqual(again[name]["exercises"], graded[name]["exercises"])
        self.assertEqual(again["bo"]["same_as"][-1], {"exercises": ["04"], "submissions": ["ada"],
                                                      "how": "byte for byte"})
        with open(os.path.join(class_folder, "grades.csv"), newline="") as f:
            self.assertEqual(list(csv.reader(f))[2][4], "1")
        for rel in [p for s in again.values() for e in s["exercises"] for p in e["pictures"]]:
            self.assertTrue(os.path.isfile(os.path.join(class_folder, rel)), rel)


if __name__ == "__main__":
    unittest.main()
