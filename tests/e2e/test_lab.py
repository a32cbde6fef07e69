"""KelmiraLab from the outside: the headless picture command (the same command
writes the same file, --keys reach the state those keys make, bad arguments
are refused with status 2), and the Lab's window driven with real X key and
pointer events (F12 pictures without the overlay, F1, a drag)."""
import os
import shutil
import subprocess
import tempfile
import unittest

from PIL import Image, ImageGrab

from images import identical
from kelmira_e2e import DEADLINE, SHIPPED_GLSL, XServer, wait_until

LAB = os.environ.get("KELMIRA_LAB_EXE", "")
ELEVATION_LIMIT = 0.7353981633974482
STATE_LINE = "Kelmira Lab state: "
STATE_NAMES = ("resolution", "normal mode", "wireframe", "culling", "animation", "step", "phase", "azimuth",
               "elevation")


def parse_state(stdout):
    """The state line of a headless run: {"resolution": "4", "animation": "paused", ...}."""
    line = [l for l in stdout.splitlines() if l.startswith(STATE_LINE)][-1][len(STATE_LINE):]
    state = {}
    for item in line.split(", "):
        name = next(n for n in STATE_NAMES if item.startswith(n + " "))
        state[name] = item[len(name) + 1:]
    return state


@unittest.skipUnless(LAB, "KelmiraLab is not built (no Dear ImGui)")
class LabTest(unittest.TestCase):
    def setUp(self):
        self.x = XServer()
        self.addCleanup(self.x.stop)
        self.workdir = tempfile.mkdtemp(prefix="kelmira-lab-e2e-")
        self.addCleanup(shutil.rmtree, self.workdir, True)
        shutil.copy(SHIPPED_GLSL, self.workdir)
        self.env = dict(os.environ, DISPLAY=self.x.display)

    def path(self, name):
        return os.path.join(self.workdir, name)

    def lab(self, *args, env=None):
        done = subprocess.run([LAB, *args], cwd=self.workdir, env=env or self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=DEADLINE)
        return done.returncode, done.stdout.decode(), done.stderr.decode()

    def picture(self, name, *args):
        """Runs the headless command into name; returns its state line's words."""
        status, out, err = self.lab("--screenshot", self.path(name), *args)
        self.assertEqual(status, 0, err)
        self.assertEqual(err, "")
        self.assertNotIn("OpenGL ERROR", out)
        self.assertIn("Kelmira Lab: picture written to %s (" % self.path(name), out)
        return parse_state(out)

    def same_file(self, a, b):
        with open(self.path(a), "rb") as fa, open(self.path(b), "rb") as fb:
            return fa.read() == fb.read()


class HeadlessTest(LabTest):
    def test_the_same_command_writes_the_same_file(self):
        args = ["--keys", "w M M Left Up n n F", "--frames", "7", "--size", "641x479", "--no-overlay"]
        self.picture("a.png", *args)
        self.picture("b.png", *args)
        self.assertTrue(self.same_file("a.png", "b.png"))
        with Image.open(self.path("a.png")) as image:
            self.assertEqual(image.size, (641, 479))

    def test_keys_reach_the_state_those_keys_make(self):
        start = {"resolution": "4", "normal mode": "0", "wireframe": "on", "culling": "on",
                 "animation": "running", "step": 0.01, "phase": 0.01, "azimuth": 0.0, "elevation": 0.25}
        cases = [
            ("", 1, {}),
            ("M M M m", 1, {"resolution": "6"}),
            ("m m", 1, {"resolution": "3"}),
            ("M " * 80, 1, {"resolution": "80"}),
            ("n n n n N", 1, {"normal mode": "2", "phase": 0.02}),  # two passes a frame
            ("w W c", 1, {"culling": "off"}),
            ("w", 1, {"wireframe": "off"}),
            ("F F", 1, {"step": 0.020000000000000004, "phase": 0.020000000000000004}),
            ("f F", 1, {"step": 0.010000000000000002, "phase": 0.010000000000000002}),
            ("r", 5, {"animation": "paused", "phase": 0.0}),
            ("s s", 4, {"animation": "single step stopped", "phase": 0.01}),
            ("s r", 3, {"phase": 0.03}),
            ("Right Right Left", 1, {"azimuth": 0.01}),
            ("Up " * 60, 1, {"elevation": ELEVATION_LIMIT}),
            ("Down " * 120, 1, {"elevation": -ELEVATION_LIMIT}),
            ("z q", 1, {}),
        ]
        for keys, frames, changes in cases:
            with self.subTest(keys=keys):
                state = self.picture("k.png", "--no-overlay", "--keys", keys, "--frames", str(frames))
                expected = dict(start, **changes)
                for name, value in expected.items():
                    got = float(state[name]) if isinstance(value, float) else state[name]
                    self.assertEqual(got, value, "%s after %r" % (name, keys))

    def test_the_azimuth_wraps_as_the_arrows_wrap_it(self):
        state = self.picture("w.png", "--no-overlay", "--keys", "Right " * 315)
        azimuth = float(state["azimuth"])
        self.assertLess(azimuth, -3.13)  # past pi at the 315th step, less 2 pi
        self.assertGreaterEqual(azimuth, -3.141592653589793)

    def test_keys_to_the_same_state_draw_the_same_picture(self):
        pairs = [("w N n", "W n N"), ("M m", ""), ("Left Right", ""), ("c c w w", ""), ("r", "R")]
        for a, b in pairs:
            with self.subTest(keys=(a, b)):
                self.picture("a.png", "--no-overlay", "--frames", "3", "--keys", a)
                self.picture("b.png", "--no-overlay", "--frames", "3", "--keys", b)
                self.assertTrue(self.same_file("a.png", "b.png"))
        self.picture("a.png", "--no-overlay", "--frames", "3", "--keys", "w")
        self.assertFalse(self.same_file("a.png", "b.png"), "w changes the picture")

    def test_bad_arguments_are_refused_with_status_2(self):
        cases = [
            (["--bogus"], "unknown argument '--bogus'"),
            (["picture.png"], "unknown argument 'picture.png'"),
            (["--screenshot"], "--screenshot needs a value"),
            (["--keys", "w"], "--keys only goes with --screenshot"),
            (["--screenshot", "x.png", "--keys", "w F5"], "unknown key name 'F5' in --keys"),
            (["--screenshot", "x.png", "--frames", "0"], "--frames needs a whole number from 1 to 100000, not '0'"),
            (["--screenshot", "x.png", "--size", "800x"], "--size needs WIDTHxHEIGHT, each from 1 to 8192, not '800x'"),
            (["--screenshot", "x.png", "--frames", "2", "--frames", "2"], "--frames is given twice"),
        ]
        no_display = {k: v for k, v in self.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        for args, reason in cases:
            with self.subTest(args=args):
                status, out, err = self.lab(*args, env=no_display)
                self.assertEqual(status, 2)
                self.assertEqual(out, "")
                self.assertTrue(err.startswith("KelmiraLab: %s\n\nUsage: KelmiraLab " % reason), err)
                self.assertFalse(os.path.exists(self.path("x.png")))

    def test_help_prints_the_usage_and_succeeds(self):
        status, out, err = self.lab("--help")
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith("Usage: KelmiraLab [--screenshot FILE.png"), out)


class WindowTest(LabTest):
    """The Lab's own window, with real key and pointer events (xdotool)."""

    def setUp(self):
        super().setUp()
        self.out_path = self.path("stdout.txt")
        with open(self.out_path, "wb") as out, open(self.path("stderr.txt"), "wb") as err:
            self.proc = subprocess.Popen([LAB], cwd=self.workdir, env=self.env, stdin=subprocess.DEVNULL,
                                         stdout=out, stderr=err)
        self.addCleanup(self.kill)
        self.window = self.xdotool("search", "--sync", "--onlyvisible", "--name", "^Kelmira Lab$").split()[0]
        self.xdotool("windowfocus", "--sync", self.window)
        shell = dict(l.split("=", 1) for l in self.xdotool("getwindowgeometry", "--shell", self.window).split())
        self.origin = (int(shell["X"]), int(shell["Y"]))
        self.box = (self.origin[0], self.origin[1], self.origin[0] + int(shell["WIDTH"]),
                    self.origin[1] + int(shell["HEIGHT"]))

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, check=True, capture_output=True, text=True,
                              timeout=DEADLINE).stdout

    def screenshot(self):
        return ImageGrab.grab(bbox=self.box, xdisplay=self.x.display).convert("RGB")

    def stdout(self):
        with open(self.out_path, "rb") as f:
            return f.read().decode()

    def wait_for_stdout(self, text):
        return wait_until(lambda: text in self.stdout(), repr(text))

    def wait_for_picture(self, probe, what):
        def seen():
            picture = self.screenshot()
            return picture if probe(picture) else None
        return wait_until(seen, what)

    def finish(self):
        self.xdotool("key", "Escape")
        status = self.proc.wait(timeout=DEADLINE)
        with open(self.path("stderr.txt"), "rb") as f:
            err = f.read().decode()
        self.assertEqual(status, 0)
        self.assertEqual(err, "")
        self.assertNotIn("OpenGL ERROR", self.stdout())

    # The overlay's first window covers this corner; the scene leaves it black.
    CORNER = (12, 30, 200, 120)

    def corner_is_black(self, picture):
        return picture.crop(self.CORNER).getbbox() is None

    def test_f12_writes_numbered_pictures_of_the_scene_alone_and_f1_hides_the_overlay(self):
        self.wait_for_picture(lambda p: not self.corner_is_black(p), "the overlay")
        with open(self.path("kelmira-lab-0002.png"), "wb") as f:
            f.write(b"earlier")

        for number in (1, 3):
            self.xdotool("key", "F12")
            shot = self.path("kelmira-lab-%04d.png" % number)
            self.wait_for_stdout("Kelmira Lab: picture written to %s (800x600)\n" % shot)
            with Image.open(shot) as image:
                self.assertEqual(image.size, (800, 600))
                self.assertTrue(self.corner_is_black(image.convert("RGB")), "the overlay is in the picture")
        with open(self.path("kelmira-lab-0002.png"), "rb") as f:
            self.assertEqual(f.read(), b"earlier")

        self.xdotool("key", "F1")
        self.wait_for_picture(self.corner_is_black, "the overlay hidden")
        self.xdotool("key", "F1")
        self.wait_for_picture(lambda p: not self.corner_is_black(p), "the overlay back")
        self.finish()

    def test_a_left_drag_off_the_overlay_turns_the_view(self):
        self.wait_for_picture(lambda p: not self.corner_is_black(p), "the overlay")
        # Still, and the scene alone: once F1 shows, r before it has acted too.
        self.xdotool("key", "r", "F1")
        still = self.wait_for_picture(self.corner_is_black, "the overlay hidden")
        self.xdotool("key", "F1")
        self.wait_for_picture(lambda p: not self.corner_is_black(p), "the overlay back")
        # From a panel's title bar straight to the scene and down: the press is
        # off the panels, whatever ImGui last saw of the pointer.
        x, y = self.origin
        self.xdotool("mousemove", str(x + 200), str(y + 14), "sleep", "0.1",
                     "mousemove", str(x + 450), str(y + 200), "mousedown", "1",
                     "mousemove", str(x + 490), str(y + 220), "mouseup", "1")
        self.xdotool("key", "F1")
        turned = self.wait_for_picture(self.corner_is_black, "the overlay hidden again")
        self.assertFalse(identical(turned, still), "the drag did not turn the view")
        self.finish()


if __name__ == "__main__":
    unittest.main()
