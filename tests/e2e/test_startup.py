"""Start-up and exit of the real program: the console banner and key guide,
Escape, and the failure without an X server."""
import os
import re
import subprocess
import unittest

from kelmira_e2e import DEADLINE, EXE, Demo, XServer, run_without_display

BANNER = re.compile(
    r"Renderer: [^\n]+\n"
    r"OpenGL version supported [^\n]+\n"
    r"Supported GLSL version is [^\n]+\.\n"
    r"Using GLEW version \d+\.\d+\.\d+\.\n")

KEY_GUIDE = (
    "------------------------------\n"
    "Use Arrow Keys to adjust the view angle.\n"
    "   Press 'r' or 'R' (Run) to toggle(off and on) running the animation.\n"
    "Press 's' or 'S' to single - step animation.\n"
    "Press 'c' or 'C' (cull) to toggle whether back faces are culled.\n"
    "Press 'w' or 'W' (wireframe) to toggle whether wireframe or fill mode.\n"
    "Press 'M' (mesh) to increase the mesh resolution.\n"
    "Press 'm' (mesh) to decrease the mesh resolution.\n"
    "Press 'F'(faster) or 'f' (slower) to speed up or slow down the animation.\n"
    "Press 'n' or 'N' to cycle through the three modes of drawing normal vectors.\n"
    "Press ESCAPE to exit.\n")


class StartupTest(unittest.TestCase):
    def test_console_is_banner_then_key_guide_and_escape_exits_zero(self):
        demo = Demo()
        self.addCleanup(demo.close)
        self.assertTrue(demo.is_running())
        status, out, err = demo.finish()
        match = BANNER.match(out)
        self.assertIsNotNone(match, out)
        self.assertEqual(out[match.end():], KEY_GUIDE)
        self.assertEqual(err, "")
        self.assertEqual(status, 0)

    def test_default_context_below_3_2_asks_for_3_3_core_and_fails_cleanly_without_it(self):
        # Mesa's override makes every context 2.1: the default one is too old
        # for geometry shaders, and the 3.3 core one the program asks for next
        # cannot be had, so it stops with the window failure.
        x = XServer()
        try:
            env = dict(os.environ, DISPLAY=x.display, MESA_GL_VERSION_OVERRIDE="2.1")
            done = subprocess.run([EXE], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                                  timeout=DEADLINE)
        finally:
            x.stop()
        self.assertEqual(done.stdout.decode(), "Failed to create GLFW window!\n")
        self.assertIn("GLX", done.stderr.decode())
        self.assertEqual(done.returncode, 255)

    def test_no_x_server_reports_window_failure_and_exits_minus_one(self):
        status, out, err = run_without_display()
        self.assertEqual(out, "Failed to create GLFW window!\n")
        self.assertIn("DISPLAY", err)  # GLFW's own description, as it gave it
        self.assertFalse(err.endswith("\n"), "descriptions are written without a line break")
        self.assertEqual(status, 255)


if __name__ == "__main__":
    unittest.main()
