"""lab.py's picks: many pixels of one view from one KelmiraLab run, each the
pick a run of its own gives, in their order, however many runs the Lab's
limit of pixels a run splits them into."""
import os
import shutil
import tempfile
import unittest

from course_support import LAB, SOURCE, exercises, needs_lab

import lab  # noqa: E402  on the path course_support gives


@needs_lab
class InspectManyTest(unittest.TestCase):
    def setUp(self):
        self.display = lab.Display()
        self.addCleanup(self.display.stop)
        self.folder = tempfile.mkdtemp(prefix="kelmira-picks-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        shutil.copy(os.path.join(SOURCE, "assets", "Kelmira.glsl"), self.folder)
        self.lab = lab.Lab(LAB, self.folder, self.display, student=False)
        self.runs = []
        run_once = self.lab.run_once
        self.lab.run_once = lambda args: self.runs.append(args) or run_once(args)

    def test_each_pick_is_the_one_its_own_run_gives_in_the_order_asked(self):
        view = exercises.View("turned", "w M M Left Left Left", frames=3)
        # The background, the floor, the figure; a pixel twice.
        pixels = [(0, 0), (150, 215), (160, 150), (250, 212), (150, 215), (165, 172), (399, 299)]
        alone = [self.lab.inspect(p, view.keys, view.size, view.frames) for p in pixels]
        self.assertGreaterEqual(len({pick["part"] for pick in alone} - {None}), 2, alone)
        self.assertIn(None, [pick["part"] for pick in alone])
        for most, runs in ((lab.MAX_PICKS, 1), (3, 3), (1, len(pixels))):
            with self.subTest(most=most):
                self.runs.clear()
                old, lab.MAX_PICKS = lab.MAX_PICKS, most
                try:
                    picks = self.lab.inspect_many(pixels, view.keys, view.size, view.frames)
                finally:
                    lab.MAX_PICKS = old
                self.assertEqual(picks, alone)
                self.assertEqual(len(self.runs), runs)
        self.assertEqual(self.lab.inspect_many([], view.keys, view.size), [])


if __name__ == "__main__":
    unittest.main()
