"""Every key of the key guide, sent as real X key events to the real program,
with its effect observed from the window's pixels. Most tests pause the
animation first, so that the picture changes only when a key changes the
state; the animation tests count steps, never frames."""
import unittest

from images import (CYLINDER, EDGE_LINE, NORMAL_LINE, count, differing_fraction, differing_pixels,
                    identical, line_pixels, lit_fraction)
from kelmira_e2e import Demo, normals_shown

SAME = 0.002       # at most this fraction of pixels may differ in "the same picture"
CHANGED = 0.003    # at least this fraction must differ when a key changed the picture
MOVED = 30         # pixels: the sphere has clearly moved (half a turn moves hundreds)
STILL = 5          # pixels: the sphere is where it was


class DemoTest(unittest.TestCase):
    autorepeat = True

    def setUp(self):
        self.demo = None

    def start(self, *first_keys):
        """Starts the program and, with keys, sends them and waits until they have acted."""
        self.demo = Demo(autorepeat=self.autorepeat)
        self.addCleanup(self.demo.close)
        if first_keys:
            self.demo.sync(*first_keys)
        return self.demo

    def tearDown(self):
        if self.demo is None:
            return
        status, out, err = self.demo.finish()
        self.assertNotIn("OpenGL ERROR", out)
        self.assertEqual(err, "")
        self.assertEqual(status, 0, "Escape ends the program with status 0 after any keys")

    def assertSamePicture(self, a, b, msg=None):
        self.assertLessEqual(differing_fraction(a, b), SAME, msg)

    def assertChangedPicture(self, a, b, msg=None):
        self.assertGreaterEqual(differing_fraction(a, b), CHANGED, msg)

    def assertStill(self, demo, msg):
        """Nothing moves: after a round trip of w, which lets frames pass, the picture is the same."""
        before = demo.picture
        demo.press("w")
        self.assertTrue(identical(before, demo.press("w")), msg)


def wait_for_motion(demo, since, what):
    return demo.wait_for_picture(lambda picture: differing_pixels(since, picture) > MOVED, what)


class AnimationKeysTest(DemoTest):
    """In wireframe, since no filled cylinder can hide the sphere: every step
    moves some of its lines."""

    def test_figure_moves_while_running_and_r_pauses_and_resumes(self):
        demo = self.start()
        first = demo.wait_for_picture(lambda picture: count(picture, CYLINDER) > 100, "first frame")
        wait_for_motion(demo, first, "the sphere circling at start")
        paused = demo.sync("r")
        self.assertStill(demo, "r pauses")
        demo.send("R")
        wait_for_motion(demo, paused, "the sphere circling again after R")

    def test_s_takes_one_step_and_stops_and_r_returns_to_running(self):
        demo = self.start("s")
        self.assertStill(demo, "s while running stops after one step")
        stepped = demo.press("S")  # waits for the step
        self.assertStill(demo, "and again after each further step")
        demo.send("r")
        moving = demo.wait_for_change(stepped, "step after r")
        demo.wait_for_change(moving, "second step after r, with no key between: r runs again")

    def test_shift_f_doubles_the_step_and_f_halves_it(self):
        # One turn is 100 steps of 0.01. After two F, 25 steps take the sphere
        # half way round; after two f, 50 more bring it back to where it was.
        demo = self.start("s")
        start = demo.picture
        demo.sync("shift+f", "shift+f")
        half = demo.press(*["s"] * 25)
        self.assertGreater(differing_pixels(start, half), MOVED, "half a turn at double speed")
        demo.sync("f", "f")
        self.assertLess(differing_pixels(start, demo.press(*["s"] * 50)), STILL,
                        "the other half at the first speed")


class DisplayKeysTest(DemoTest):
    def test_w_toggles_between_wireframe_and_fill(self):
        demo = self.start("r")
        wire = demo.picture
        fill = demo.press("w")
        self.assertGreater(lit_fraction(fill), 2 * lit_fraction(wire), "fill covers far more pixels")
        self.assertSamePicture(wire, demo.press("W"), "Shift+W toggles back to wireframe")

    def test_c_shows_and_hides_the_back_faces_in_wireframe(self):
        demo = self.start("r", "shift+m", "shift+m", "shift+m", "shift+m")
        culled = demo.picture
        unculled = demo.press("c")
        self.assertGreater(lit_fraction(unculled), lit_fraction(culled) * 1.05,
                           "without culling the far sides' lines show")
        self.assertSamePicture(culled, demo.press("C"), "C again culls again")

    def test_n_cycles_plain_normals_with_edges_and_normals_over_scene(self):
        demo = self.start("r", "w")
        plain = demo.picture
        self.assertFalse(normals_shown(plain))
        mode1 = demo.press("n")
        self.assertGreater(line_pixels(mode1, NORMAL_LINE), 200, "mode 1 draws normals")
        self.assertGreater(line_pixels(mode1, EDGE_LINE), 200, "mode 1 draws edges")
        mode2 = demo.press("N")
        self.assertGreater(line_pixels(mode2, NORMAL_LINE), 200, "mode 2 draws normals")
        self.assertLess(line_pixels(mode2, EDGE_LINE), line_pixels(mode1, EDGE_LINE) / 4, "mode 2 has no edges")
        self.assertGreater(lit_fraction(mode2), lit_fraction(mode1), "mode 2 fills the scene over them")
        self.assertSamePicture(plain, demo.press("n"), "three presses return to mode 0")

    def test_c_lets_the_geometry_shader_show_back_face_normals(self):
        demo = self.start("r", "w", "n")
        culled = line_pixels(demo.picture, NORMAL_LINE)
        self.assertGreater(line_pixels(demo.press("c"), NORMAL_LINE), culled * 1.1,
                           "with culling off, back-facing triangles get normals too")

    def test_m_changes_resolution_within_3_and_80(self):
        demo = self.start("r")
        at4 = demo.picture
        at5 = demo.press("M")
        self.assertChangedPicture(at4, at5)
        self.assertGreater(lit_fraction(at5), lit_fraction(at4), "a finer mesh has more lines")
        self.assertSamePicture(at4, demo.press("m"), "m undoes M")
        at3 = demo.press("m")
        self.assertChangedPicture(at4, at3)
        self.assertSamePicture(at3, demo.sync("m"), "3 is the lowest resolution")
        at80 = demo.sync(*["shift+m"] * 77)
        self.assertSamePicture(at80, demo.sync("shift+m"), "80 is the highest resolution")
        self.assertChangedPicture(at80, demo.press("m"), "m from 80 goes down")


class ViewKeysTest(DemoTest):
    def test_arrows_turn_the_view_and_the_opposite_arrow_turns_it_back(self):
        demo = self.start("r", "w")
        start = demo.picture
        for there, back in (("Left", "Right"), ("Right", "Left"), ("Up", "Down"), ("Down", "Up")):
            turned = demo.sync(*[there] * 5)
            self.assertChangedPicture(start, turned, there)
            self.assertSamePicture(start, demo.sync(*[back] * 5), back + " undoes " + there)
            self.assertSamePicture(turned, demo.sync(*["shift+" + there] * 5), "Shift+" + there)
            self.assertSamePicture(start, demo.sync(*["shift+" + back] * 5), "Shift+" + back)

    def test_elevation_stops_at_its_limits_and_held_keys_repeat(self):
        demo = self.start("r")
        top = demo.sync(*["Up"] * 49)
        self.assertSamePicture(top, demo.sync(*["Up"] * 10), "Up stops at the upper limit")
        one_down = demo.press("Down")
        self.assertSamePicture(top, demo.press("Up"))
        demo.key_down("Down")
        demo.wait_for_picture(lambda picture: not identical(picture, top) and not identical(picture, one_down),
                              "second step down while Down is held: a held key acts on every repeat")
        demo.key_up("Down")
        bottom = demo.sync(*["Down"] * 150)
        self.assertSamePicture(bottom, demo.sync(*["Down"] * 10), "Down stops at the lower limit")


class IgnoredInputTest(DemoTest):
    autorepeat = False  # a key held down gives one press, however long the test takes

    def test_unlisted_keys_and_releases_change_nothing(self):
        demo = self.start("r", "w")
        before = demo.picture
        self.assertSamePicture(before, demo.sync("x", "space", "1", "Shift_L", "Control_L", "a", "F1",
                                                 "Return", "Tab"), "unlisted keys")
        demo.key_down("w")
        pressed = demo.wait_for_change(before, "change of the picture on pressing w")
        self.assertChangedPicture(before, pressed, "the press acts")
        demo.key_up("w")
        self.assertSamePicture(pressed, demo.sync(), "the release does not")


if __name__ == "__main__":
    unittest.main()
