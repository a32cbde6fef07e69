"""What the console shows: nothing but the banner with the shipped shader
file, the shader manager's messages and GL errors (once, not every frame)
with a missing or broken one; and a resized window keeps square pixels."""
import re
import unittest

from images import CYLINDER, FLOOR, count, crop_centre, differing_fraction, identical, lit_fraction
from kelmira_e2e import SHIPPED_GLSL, Demo

GUIDE_END = "Press ESCAPE to exit.\n"
SUMMARY = "OpenGL error: Check console window for error messages!\n"
REPEATS = "OpenGL error: the errors above repeat every frame; they are printed again when they change.\n"


def after_guide(out):
    return out[out.index(GUIDE_END) + len(GUIDE_END):]


class ConsoleTest(unittest.TestCase):
    def start(self, **demo_args):
        demo = Demo(**demo_args)
        self.addCleanup(demo.close)
        return demo

    def assertQuietWhileNothingChanges(self, demo, toggled):
        """Errors that repeat every frame are reported once: once the notice is
        out, frames pass (w there and back, toggled(picture) telling fill from
        wireframe) and the console stays as it was."""
        demo.wait_for_console(lambda out, err: REPEATS in err, "notice of repeating errors")
        before = demo.console()
        demo.send("w")
        demo.wait_for_picture(toggled, "picture after w")
        demo.send("w")
        demo.wait_for_picture(lambda picture: not toggled(picture), "picture after the second w")
        self.assertEqual(demo.console(), before, "no new console lines while nothing changes")
        self.assertTrue(demo.is_running(), "a shader problem does not stop the program")

    def test_shipped_shader_file_gives_no_gl_error_through_every_key(self):
        demo = self.start()
        demo.sync("r")
        # Each key, then a frame in each normal mode.
        for key in ("w", "n", "c", "n", "C", "n", "shift+m", "m", "m", "Left", "Up", "Down", "Right",
                    "s", "S"):
            picture = demo.sync(key)
        demo.send("r")
        demo.wait_for_change(picture, "animation running after r")
        demo.send("shift+f", "f")
        demo.sync("R", "W")
        status, out, err = demo.finish()
        self.assertEqual(after_guide(out), "")
        self.assertEqual(err, "")
        self.assertEqual(status, 0)

    def test_missing_shader_file_is_reported_and_the_program_goes_on(self):
        demo = self.start(with_shader_file=False)
        # With no program at all, the driver's fixed pipeline fills the whole window.
        self.assertQuietWhileNothingChanges(demo, lambda picture: lit_fraction(picture) > 0.5)
        reports = demo.console()[1].count(SUMMARY)
        demo.send("n", "n")
        demo.wait_for_console(lambda out, err: err.count(SUMMARY) > reports,
                              "report of the errors of normal mode 2, which draws the scene twice")
        status, out, err = demo.finish()
        self.assertEqual(status, 0)
        self.assertTrue(err.startswith(
            "GlShaderMgr::LoadShaderSource: Failed to open shader source file Kelmira.glsl.\n"
            "GlShaderMgr::CompileShader: No shader with name 'vertexShader_PosColorOnly2.\n"
            "GlShaderMgr::CompileShader: No shader with name 'fragmentShader_simple.\n"
            "GlShaderMgr::CompileShader: No shader with name 'vertexShader_PosColorNormalInfo.\n"
            "GlShaderMgr::CompileShader: No shader with name 'geomShaderNormals.\n"
            "GlShaderMgr::CompileShader: No shader with name 'fragmentShader_simple.\n"
            + SUMMARY), err)
        # The uniform look-ups in program 0 at the end of set-up come first.
        self.assertRegex(after_guide(out), r"^OpenGL ERROR: GL_INVALID_\w+\.\n")

    def test_broken_geometry_shader_leaves_the_plain_program_working(self):
        with open(SHIPPED_GLSL) as f:
            text = f.read()
        broken = re.sub(r"(#beginglsl\s+geometryshader\s+geomShaderNormals[^\n]*\n)",
                        r"\1this line is not GLSL;\n", text, count=1)
        self.assertNotEqual(broken, text)
        demo = self.start(shader_text=broken)
        demo.send("r", "w")
        plain = demo.wait_for_picture(lambda picture: count(picture, FLOOR) > 10000, "filled floor")
        # The cylinders stand still whatever the animation's phase.
        self.assertGreater(count(plain, CYLINDER), 2000, "the plain program draws the figure")
        # Mode 1 draws with the missing program: its GL errors are reported once.
        demo.send("n")
        self.assertQuietWhileNothingChanges(demo, lambda picture: lit_fraction(picture) < 0.5)
        demo.send("n", "n")
        demo.wait_for_picture(lambda picture: identical(picture, plain), "mode 0 again, as before")
        status, out, err = demo.finish()
        self.assertEqual(status, 0)
        rest = after_guide(out)
        self.assertTrue(rest.startswith("ERROR::Shader compilation failed!\n"), rest)
        self.assertIn("\n   Above errors from compiling: geomShaderNormals.\n", rest)
        self.assertIn("OpenGL ERROR: GL_INVALID_OPERATION.\n", rest)
        self.assertNotIn("GlShaderMgr::", err)


class ResizeTest(unittest.TestCase):
    def test_resized_window_keeps_square_pixels_without_gl_errors(self):
        demo = Demo()
        self.addCleanup(demo.close)
        base = demo.sync("r", "w")
        self.assertEqual(base.size, (800, 600))
        # The base view stays in the middle at the same scale; the window only shows more around it.
        for width, height in ((1200, 600), (800, 900)):
            demo.resize(width, height)
            demo.wait_for_picture(
                lambda picture: picture.size == (width, height)
                and differing_fraction(crop_centre(picture, 800, 600), base) <= 0.003,
                "the base view in the middle of a %dx%d window" % (width, height))
        demo.resize(1, 1)
        demo.resize(800, 600)
        demo.wait_for_picture(lambda picture: differing_fraction(picture, base) <= 0.002,
                              "the base view again at 800x600")
        status, out, err = demo.finish()
        self.assertNotIn("OpenGL ERROR", out)
        self.assertEqual(err, "")
        self.assertEqual(status, 0)


if __name__ == "__main__":
    unittest.main()
