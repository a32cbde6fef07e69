"""The real program on the context macOS gives, with real X key events. A
shim preloaded into the program (tests/support) either makes every context a
3.3 core, forward-compatible one, or gives the first window a 2.1 context, so
that the program has to ask for the core one itself. Either way it runs on a
core profile, and every key acts and draws without a GL error."""
import unittest

from kelmira_e2e import Demo
from images import line_pixels, normals_shown
from platform_e2e import FLOOR, NORMAL_LINE, count, identical, wait_until
from test_startup import BANNER, KEY_GUIDE

# Keys that each change the picture of the paused program in normal mode 0,
# wireframe: culling off and on shows and hides the back faces' edges.
PICTURE_KEYS = ["c", "shift+c", "shift+m", "m", "Left", "Right", "Up", "Down", "s", "shift+s", "w", "shift+w"]


class CoreProfileTest(unittest.TestCase):
    def test_every_key_acts_and_draws_without_gl_error(self):
        demo = Demo()
        self.addCleanup(demo.close)

        def send(*keys):
            demo.xdotool("key", *keys)

        def wait_for(probe, what):
            def seen():
                picture = demo.screenshot()
                return picture if probe(picture) else None
            return wait_until(seen, what)

        wait_for(lambda p: count(p, FLOOR) > 1000, "the floor")
        # Pause, then one round of the normal modes: only modes 1 and 2 draw
        # the normals' lines, so once they are gone again the pause has acted too.
        send("r", "n")
        wait_for(lambda p: line_pixels(p, NORMAL_LINE) > 100, "normals of mode 1 (geometry shader)")
        send("shift+n")
        wait_for(lambda p: line_pixels(p, NORMAL_LINE) > 100 and count(p, FLOOR) > 1000,
                 "mode 2: normals and the scene")
        send("n")
        picture = wait_for(lambda p: not normals_shown(p), "mode 0 again")
        for key in PICTURE_KEYS:
            send(key)
            before = picture
            picture = wait_for(lambda p: not identical(p, before), "change of the picture after " + key)
        # Speed, then running again: the picture moves on by itself.
        send("shift+f", "f", "shift+r")
        wait_for(lambda p: not identical(p, picture), "animation running again")
        status, out, err = demo.finish()
        match = BANNER.match(out)
        self.assertIsNotNone(match, out)
        self.assertIn(" (Core Profile) ", match.group(0))
        self.assertEqual(out[match.end():], KEY_GUIDE, "nothing after the key guide: no GL error")
        self.assertEqual(err, "")
        self.assertEqual(status, 0)


if __name__ == "__main__":
    unittest.main()
