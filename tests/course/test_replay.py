"""KelmiraLab --check NN --drawn DIR: the check judged from what another
KelmiraLab drew into DIR, round by round (scripts/course/replay.py), as
check-exercise.sh judges 03 and 07. Answered by the course's own Lab, the
rounds end in the lines and status of the check the Lab runs in its own
process; a judging run draws nothing itself."""
import os
import shutil
import subprocess
import tempfile
import unittest

from course_support import LAB, SOURCE, exercises, needs_lab

import lab  # noqa: E402  on the path course_support gives
import replay  # noqa: E402


@needs_lab
class ReplayTest(unittest.TestCase):
    def folder(self):
        path = tempfile.mkdtemp(prefix="kelmira-replay-test-")
        self.addCleanup(shutil.rmtree, path, True)
        return path

    def judge(self, cwd, drawn, *args, env=None):
        done = subprocess.run([LAB, "--check", "07", "--drawn", drawn, *args], cwd=cwd, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        return done.returncode, done.stdout.decode(), done.stderr.decode()

    def test_a_first_run_asks_for_the_views_and_their_part_maps_and_draws_nothing(self):
        drawn = self.folder()
        no_display = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        status, out, err = self.judge(self.folder(), drawn, "--seed", "7", env=no_display)
        self.assertEqual((status, out, err), (replay.NEEDS_DRAWINGS, "", ""))
        asked = replay.read_requests(drawn)
        views = [v.name for v in exercises.find("07").views]
        self.assertEqual([(r["kind"], r["view"]["name"]) for r in asked],
                         [("picture", v) for v in views] + [("partMap", v) for v in views[:2]])
        self.assertEqual(sorted(os.listdir(drawn)), ["requests.json"])

    def test_a_drawn_folder_that_is_no_folder_is_a_bad_argument(self):
        work = self.folder()
        with open(os.path.join(work, "a-file"), "w") as f:
            f.write("mine")
        self.assertEqual(self.judge(work, "a-file"), (2, "", "KelmiraLab: --drawn a-file is not a folder\n"))

    def test_rounds_answered_by_the_lab_end_as_its_own_check_ends(self):
        display = lab.Display()
        self.addCleanup(display.stop)
        own = self.folder()
        done = subprocess.run([LAB, "--check", "07"], cwd=own, env=display.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=300)
        expected = (done.returncode, done.stdout.decode())
        self.assertIn("  view coarse: FAIL", expected[1])  # the views are off: their difference pictures are named
        run_folder, drawn, work = self.folder(), self.folder(), self.folder()
        # The student's Lab draws with the course's start shader file, and the
        # judging one finds a worst pixel's line in it beside the drawings.
        for folder in (run_folder, drawn):
            shutil.copy(os.path.join(SOURCE, "assets", "Kelmira.glsl"), folder)
        drawer = lab.Lab(LAB, run_folder, display, student=True)
        rounds = 0
        while True:
            status, out, err = self.judge(work, drawn)
            if status != replay.NEEDS_DRAWINGS:
                break
            rounds += 1
            self.assertLessEqual(rounds, replay.MAX_ROUNDS)
            for request in replay.read_requests(drawn):
                replay.draw(drawer, drawn, request)
        self.assertEqual((status, out, err), expected + ("",))
        self.assertEqual(sorted(os.listdir(os.path.join(work, "out", "course"))),
                         sorted(os.listdir(os.path.join(own, "out", "course"))))


if __name__ == "__main__":
    unittest.main()
