"""What the console shows: nothing but the banner with the shipped shader
file, the shader manager's messages and GL errors (once, not every frame)
with a missing or broken one; and a resized window keeps square pixels."""
import os
import re
import time
import unittest

from images import count, crop_centre, differing_fraction, is_floor, is_sphere
from kelmira_e2e import SHIPPED_GLSL, Demo

GUIDE_END = "Press ESCAPE to exit.\n"


def after_guide(out):
    return out[out.index(GUIDE_END) + len(GUIDE_END):]


def output_size(demo):
    demo.out.flush()
    demo.err.flush()
    return os.path.getsize(demo.out.name) + os.path.getsize(demo.err.name)


class ConsoleTest(unittest.TestCase):
    def run_demo(self, *keys, **demo_args):
        demo = Demo(**demo_args)
        try:
            pictures = []
            for step in keys:
                demo.keys(*step)
                pictures.append(demo.screenshot())
            sizes = [output_size(demo)]
            time.sleep(1.0)
            sizes.append(output_size(demo))
            self.assertTrue(demo.is_running(), "a shader problem does not stop the program")
            status, out, err = demo.finish()
        finally:
            demo.close()
        self.assertEqual(sizes[0], sizes[1], "no new console lines while nothing changes")
        self.assertEqual(status, 0)
        return out, err, pictures

    def test_shipped_shader_file_gives_no_gl_error_through_every_key(self):
        out, err, _ = self.run_demo(
            ["w", "n", "c", "n", "C", "n", "shift+m", "m", "m", "Left", "Up", "Down", "Right"],
            ["s", "S", "r", "shift+f", "f", "R", "W"])
        self.assertEqual(after_guide(out), "")
        self.assertEqual(err, "")

    def test_missing_shader_file_is_reported_and_the_program_goes_on(self):
        out, err, _ = self.run_demo(["w"], ["n"], ["n"], with_shader_file=False)
        self.assertTrue(err.startswith(
            "GlShaderMgr::LoadShaderSource: Failed to open shader source file Kelmira.glsl.\n"
            "GlShaderMgr::CompileShader: No shader with name 'vertexShader_PosColorOnly2.\n"
            "GlShaderMgr::CompileShader: No shader with name 'fragmentShader_simple.\n"
            "GlShaderMgr::CompileShader: No shader with name 'vertexShader_PosColorNormalInfo.\n"
            "GlShaderMgr::CompileShader: No shader with name 'geomShaderNormals.\n"
            "GlShaderMgr::CompileShader: No shader with name 'fragmentShader_simple.\n"
            "OpenGL error: Check console window for error messages!\n"), err)
        # The uniform look-ups in program 0 at the end of set-up come first.
        self.assertRegex(after_guide(out), r"^OpenGL ERROR: GL_INVALID_\w+\.\n")

    def test_broken_geometry_shader_leaves_the_plain_program_working(self):
        with open(SHIPPED_GLSL) as f:
            text = f.read()
        broken = re.sub(r"(#beginglsl\s+geometryshader\s+geomShaderNormals[^\n]*\n)",
                        r"\1this line is not GLSL;\n", text, count=1)
        self.assertNotEqual(broken, text)
        out, err, pictures = self.run_demo(["r", "w"], ["n"], ["n"], ["n"], shader_text=broken)
        rest = after_guide(out)
        self.assertTrue(rest.startswith("ERROR::Shader compilation failed!\n"), rest)
        self.assertIn("\n   Above errors from compiling: geomShaderNormals.\n", rest)
        self.assertNotIn("GlShaderMgr::", err)
        # Modes 1 and 2 draw with the missing program, and their GL errors are
        # reported once when the mode changes; mode 0 is untouched.
        self.assertGreaterEqual(rest.count("OpenGL ERROR: GL_INVALID_OPERATION.\n"), 1)
        plain, _, _, plain_again = pictures
        self.assertGreater(count(plain, is_floor), 10000, "the plain program draws the floor")
        self.assertGreater(count(plain, is_sphere), 50, "and the figure")
        self.assertLessEqual(differing_fraction(plain, plain_again), 0.002)


class ResizeTest(unittest.TestCase):
    def test_resized_window_keeps_square_pixels_without_gl_errors(self):
        demo = Demo()
        try:
            demo.keys("r", "w")
            base = demo.screenshot()
            self.assertEqual(base.size, (800, 600))
            demo.resize(1200, 600)
            wider = demo.screenshot()
            demo.resize(800, 900)
            taller = demo.screenshot()
            demo.resize(1, 1)
            demo.resize(800, 600)
            back = demo.screenshot()
            status, out, err = demo.finish()
        finally:
            demo.close()
        self.assertEqual(wider.size, (1200, 600))
        self.assertEqual(taller.size, (800, 900))
        # The base view stays in the middle at the same scale; the window only shows more around it.
        self.assertLessEqual(differing_fraction(crop_centre(wider, 800, 600), base), 0.003)
        self.assertLessEqual(differing_fraction(crop_centre(taller, 800, 600), base), 0.003)
        self.assertLessEqual(differing_fraction(back, base), 0.002)
        self.assertNotIn("OpenGL ERROR", out)
        self.assertEqual(err, "")
        self.assertEqual(status, 0)


if __name__ == "__main__":
    unittest.main()
