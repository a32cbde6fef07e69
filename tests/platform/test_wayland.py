"""The real program on Wayland, with no X display: weston's headless
compositor and Debian's Wayland build of GLFW (unpacked by
scripts/wayland-glfw.sh, put before the X11 one the program is linked with by
LD_LIBRARY_PATH). It starts with the console it has on X11, draws the picture
it draws there, at twice the size on an output of scale 2, raises no GL error,
and ends with status 0 when the compositor goes away: GLFW then asks the
window to close, as its close button does (a headless weston has no keyboard
for Escape)."""
import os
import shutil
import subprocess
import tempfile
import unittest

from images import CYLINDER, FLOOR, class_box, count, differing_pixels, identical, without_boxes
from kelmira_e2e import DEADLINE, EXE, SHIPPED_GLSL, Demo, wait_until
from platform_e2e import SPHERE_ANY_SHADE, Weston, cleared_area, console
from test_startup import BANNER, KEY_GUIDE

GLFW_LIB = os.path.join(os.environ["KELMIRA_WAYLAND_GLFW"], "lib")


def scaled(box, scale):
    return tuple(round(v / scale) for v in box)


def x11_picture():
    """The start view on X11 (Xvfb), with the floor drawn."""
    demo = Demo()

    def seen():
        picture = demo.screenshot()
        return picture if count(picture, FLOOR) > 1000 else None
    try:
        return wait_until(seen, "X11 picture with the floor")
    finally:
        demo.finish()
        demo.close()


class WaylandTest(unittest.TestCase):
    def start_on_weston(self, scale):
        """Starts weston and the program; returns (weston, program, stdout path, stderr path)."""
        weston = Weston(scale)
        self.addCleanup(weston.close)
        workdir = tempfile.mkdtemp(prefix="kelmira-wayland-run-")
        self.addCleanup(shutil.rmtree, workdir, True)
        shutil.copy(SHIPPED_GLSL, workdir)
        out_path = os.path.join(workdir, "stdout.txt")
        err_path = os.path.join(workdir, "stderr.txt")
        env = dict(weston.env, LD_LIBRARY_PATH=GLFW_LIB)
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            program = subprocess.Popen([EXE], cwd=workdir, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        self.addCleanup(lambda: program.poll() is None and (program.kill(), program.wait()))
        wait_until(lambda: console(out_path).endswith(KEY_GUIDE) or program.poll() is not None, "key guide")
        self.assertIsNone(program.poll(), console(out_path) + console(err_path))
        with open("/proc/%d/maps" % program.pid) as f:
            maps = f.read()
        self.assertIn(os.path.realpath(os.path.join(GLFW_LIB, "libglfw.so.3")), maps)
        self.assertIn("libwayland-client", maps)
        return weston, program, out_path, err_path

    def window_picture(self, weston, scale):
        """The window's framebuffer on the output once the scene is on it."""
        size = (800 * scale, 600 * scale)

        def seen():
            output = weston.screenshot()
            box = cleared_area(output)
            if box is None or (box[2] - box[0], box[3] - box[1]) != size:
                return None
            picture = output.crop(box).convert("RGB")
            return picture if count(picture, FLOOR) > 1000 * scale else None
        return wait_until(seen, "%dx%d window with the floor on the output" % size)

    def stop_and_check_console(self, weston, program, out_path, err_path):
        weston.stop()
        status = program.wait(timeout=DEADLINE)
        out = console(out_path)
        match = BANNER.match(out)
        self.assertIsNotNone(match, out)
        self.assertEqual(out[match.end():], KEY_GUIDE, "nothing after the key guide: no GL error")
        self.assertIn(" (Compatibility Profile) ", match.group(0), "the default context, as on X11")
        self.assertEqual(console(err_path), "")
        self.assertEqual(status, 0)

    def test_starts_presents_frames_like_x11_and_stops_cleanly(self):
        weston, program, out_path, err_path = self.start_on_weston(scale=1)
        first = self.window_picture(weston, 1)
        # More frames: the animation moves the sphere.
        def changed():
            picture = self.window_picture(weston, 1)
            return picture if not identical(picture, first) else None
        later = wait_until(changed, "later frame")
        self.assertTrue(program.poll() is None)
        self.stop_and_check_console(weston, program, out_path, err_path)
        # The same scene as on X11 (Mesa's llvmpipe either way): where the
        # sphere is differs with the phase, every other pixel is the same.
        x11 = x11_picture()
        for picture in (first, later):
            spheres = [class_box(picture, SPHERE_ANY_SHADE), class_box(x11, SPHERE_ANY_SHADE)]
            self.assertEqual(differing_pixels(without_boxes(picture, spheres), without_boxes(x11, spheres), threshold=0), 0)

    def test_output_of_scale_2_gets_the_picture_at_twice_the_size(self):
        weston, program, out_path, err_path = self.start_on_weston(scale=2)
        picture = self.window_picture(weston, 2)
        self.stop_and_check_console(weston, program, out_path, err_path)
        # The viewport covers the whole 1600x1200 framebuffer: the floor and the
        # cylinders where they are on X11, at twice the distances.
        x11 = x11_picture()
        for pixel_class in (FLOOR, CYLINDER):
            got = scaled(class_box(picture, pixel_class), 2)
            want = class_box(x11, pixel_class)
            for g, w in zip(got, want):
                self.assertLessEqual(abs(g - w), 2, (pixel_class, got, want))


if __name__ == "__main__":
    unittest.main()
