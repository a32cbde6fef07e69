"""Every key of the key guide, sent as real X key events to the real program,
with its effect observed from the window's pixels. Most tests pause the
animation first (r), so that two pictures of the same state are the same."""
import time
import unittest

from images import count, differing_fraction, is_edge_line, is_normal_line, lit_fraction
from kelmira_e2e import Demo

SAME = 0.002       # at most this fraction of pixels may differ in "the same picture"
CHANGED = 0.003    # at least this fraction must differ when a key changed the picture


class DemoTest(unittest.TestCase):
    def start(self, *first_keys):
        self.demo = Demo()
        if first_keys:
            self.demo.keys(*first_keys)
        return self.demo

    def tearDown(self):
        status, out, err = self.demo.finish()
        self.demo.close()
        self.assertNotIn("OpenGL ERROR", out)
        self.assertEqual(err, "")
        self.assertEqual(status, 0, "Escape ends the program with status 0 after any keys")

    def assertSamePicture(self, a, b, msg=None):
        self.assertLessEqual(differing_fraction(a, b), SAME, msg)

    def assertChangedPicture(self, a, b, msg=None):
        self.assertGreaterEqual(differing_fraction(a, b), CHANGED, msg)


def moved_pixels(a, b):
    """How many pixels differ between two pictures of the same view: with
    everything else still, the pixels the sphere left and reached."""
    return round(differing_fraction(a, b) * a.width * a.height)


STILL = 5    # the sphere has not moved (the same state draws the same pixels)
MOVED = 30   # even one step of 0.01 moves it this many pixels at least


class AnimationKeysTest(DemoTest):
    """The figure is drawn filled here, so that the sphere covers more pixels."""

    def test_figure_moves_while_running_and_r_pauses_and_resumes(self):
        demo = self.start("w")
        self.assertGreater(moved_pixels(demo.screenshot(), demo.screenshot()), MOVED,
                           "the sphere circles at start")
        demo.keys("r")
        paused = demo.screenshot()
        self.assertLess(moved_pixels(paused, demo.screenshot()), STILL, "paused")
        demo.keys("R")
        self.assertGreater(moved_pixels(paused, demo.screenshot()), MOVED, "resumed")

    def test_s_takes_one_step_and_stops_and_r_returns_to_running(self):
        demo = self.start("w")
        demo.keys("s")
        stopped = demo.screenshot()
        self.assertLess(moved_pixels(stopped, demo.screenshot()), STILL,
                        "s while running stops after one step")
        demo.keys("S")
        stepped = demo.screenshot()
        self.assertGreater(moved_pixels(stopped, stepped), MOVED, "each s adds one step")
        self.assertLess(moved_pixels(stepped, demo.screenshot()), STILL)
        demo.keys("r")
        self.assertGreater(moved_pixels(stepped, demo.screenshot()), MOVED,
                           "r in single-step mode runs again")

    def test_shift_f_doubles_the_step_and_f_halves_it(self):
        # One turn is 100 steps of 0.01: after two F, 50 steps bring the sphere
        # back to where it was and 25 take it half way round; after two f, 100 and 50.
        demo = self.start("w", "s")
        start = demo.screenshot()

        def steps(count):
            demo.keys(*["s"] * count, delay_ms=50)
            return demo.screenshot()

        demo.keys("shift+f", "shift+f")
        self.assertGreater(moved_pixels(start, steps(25)), MOVED, "half a turn at double speed")
        self.assertLess(moved_pixels(start, steps(25)), STILL, "a whole turn at double speed")
        demo.keys("f", "f")
        self.assertGreater(moved_pixels(start, steps(50)), MOVED, "half a turn at the first speed")
        self.assertLess(moved_pixels(start, steps(50)), STILL, "a whole turn at the first speed")


class DisplayKeysTest(DemoTest):
    def test_w_toggles_between_wireframe_and_fill(self):
        demo = self.start("r")
        wire = demo.screenshot()
        demo.keys("w")
        fill = demo.screenshot()
        self.assertGreater(lit_fraction(fill), 2 * lit_fraction(wire), "fill covers far more pixels")
        demo.keys("W")
        self.assertSamePicture(wire, demo.screenshot(), "Shift+W toggles back to wireframe")

    def test_c_shows_and_hides_the_back_faces_in_wireframe(self):
        demo = self.start("r", "shift+m", "shift+m", "shift+m", "shift+m")
        culled = demo.screenshot()
        demo.keys("c")
        unculled = demo.screenshot()
        self.assertGreater(lit_fraction(unculled), lit_fraction(culled) * 1.05,
                           "without culling the far sides' lines show")
        demo.keys("C")
        self.assertSamePicture(culled, demo.screenshot(), "C again culls again")

    def test_n_cycles_plain_normals_with_edges_and_normals_over_scene(self):
        demo = self.start("r", "w")
        plain = demo.screenshot()
        self.assertEqual(count(plain, is_normal_line), 0)
        demo.keys("n")
        mode1 = demo.screenshot()
        self.assertGreater(count(mode1, is_normal_line), 200, "mode 1 draws normals")
        self.assertGreater(count(mode1, is_edge_line), 200, "mode 1 draws edges")
        demo.keys("N")
        mode2 = demo.screenshot()
        self.assertGreater(count(mode2, is_normal_line), 200, "mode 2 draws normals")
        self.assertLess(count(mode2, is_edge_line), count(mode1, is_edge_line) / 4, "mode 2 has no edges")
        self.assertGreater(lit_fraction(mode2), lit_fraction(mode1), "mode 2 fills the scene over them")
        demo.keys("n")
        self.assertSamePicture(plain, demo.screenshot(), "three presses return to mode 0")

    def test_c_lets_the_geometry_shader_show_back_face_normals(self):
        demo = self.start("r", "w", "n")
        culled = count(demo.screenshot(), is_normal_line)
        demo.keys("c")
        self.assertGreater(count(demo.screenshot(), is_normal_line), culled * 1.1,
                           "with culling off, back-facing triangles get normals too")

    def test_m_changes_resolution_within_3_and_80(self):
        demo = self.start("r")
        at4 = demo.screenshot()
        demo.keys("M")
        at5 = demo.screenshot()
        self.assertChangedPicture(at4, at5)
        self.assertGreater(lit_fraction(at5), lit_fraction(at4), "a finer mesh has more lines")
        demo.keys("m")
        self.assertSamePicture(at4, demo.screenshot(), "m undoes M")
        demo.keys("m")
        at3 = demo.screenshot()
        self.assertChangedPicture(at4, at3)
        demo.keys("m")
        self.assertSamePicture(at3, demo.screenshot(), "3 is the lowest resolution")
        demo.keys(*["shift+m"] * 77, delay_ms=25)
        at80 = demo.screenshot()
        demo.keys("shift+m")
        self.assertSamePicture(at80, demo.screenshot(), "80 is the highest resolution")
        demo.keys("m")
        self.assertChangedPicture(at80, demo.screenshot(), "m from 80 goes down")


class ViewKeysTest(DemoTest):
    def test_arrows_turn_the_view_and_the_opposite_arrow_turns_it_back(self):
        demo = self.start("r", "w")
        start = demo.screenshot()
        for there, back in (("Left", "Right"), ("Right", "Left"), ("Up", "Down"), ("Down", "Up")):
            demo.keys(*[there] * 5)
            self.assertChangedPicture(start, demo.screenshot(), there)
            demo.keys(*[back] * 5)
            self.assertSamePicture(start, demo.screenshot(), back + " undoes " + there)
        demo.keys(*["shift+Left"] * 5)
        shifted = demo.screenshot()
        demo.keys(*["Right"] * 5, *["Left"] * 5)
        self.assertSamePicture(shifted, demo.screenshot(), "Shift makes no difference to arrows")

    def test_elevation_stops_at_its_limits_and_held_keys_repeat(self):
        demo = self.start("r")
        demo.keys(*["Up"] * 49, delay_ms=25)
        top = demo.screenshot()
        demo.keys(*["Up"] * 10, delay_ms=25)
        self.assertSamePicture(top, demo.screenshot(), "Up stops at the upper limit")
        demo.keys("Down")
        one_down = demo.screenshot()
        demo.keys("Up")
        demo.key_down("Down")
        time.sleep(1.5)  # past the X server's auto-repeat delay
        demo.key_up("Down")
        held = demo.screenshot()
        self.assertChangedPicture(one_down, held, "a held key acts on every repeat")
        demo.keys(*["Down"] * 150, delay_ms=10)
        bottom = demo.screenshot()
        demo.keys(*["Down"] * 10, delay_ms=25)
        self.assertSamePicture(bottom, demo.screenshot(), "Down stops at the lower limit")


class IgnoredInputTest(DemoTest):
    def test_unlisted_keys_and_releases_change_nothing(self):
        demo = self.start("r", "w")
        before = demo.screenshot()
        demo.keys("x", "space", "1", "Shift_L", "Control_L", "a", "F1", "Return", "Tab")
        self.assertSamePicture(before, demo.screenshot(), "unlisted keys")
        demo.key_down("w")  # shorter than the auto-repeat delay
        time.sleep(0.25)
        pressed = demo.screenshot()
        self.assertChangedPicture(before, pressed, "the press acts")
        demo.key_up("w")
        self.assertSamePicture(pressed, demo.screenshot(), "the release does not")
        self.assertTrue(demo.is_running())


if __name__ == "__main__":
    unittest.main()
