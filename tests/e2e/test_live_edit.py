"""Live editing of the shaders: the running program rebuilds them when
Kelmira.glsl is saved, says so on the console, names the file line of a
mistake and keeps drawing with the shaders it has."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from PIL import Image

from images import FLOOR, count, identical
from kelmira_e2e import EXE, SHIPPED_GLSL, Demo, XServer, wait_until

RELOADED = "Kelmira.glsl reloaded: both shader programs rebuilt.\n"
HAS_ERRORS = "Kelmira.glsl has errors: the running shaders are kept.\n"
MISSING = "Kelmira.glsl is missing: the running shaders are kept.\n"


def red_and_green_swapped(picture):
    r, g, b = picture.split()
    return Image.merge("RGB", (g, r, b))


class LiveEditTest(unittest.TestCase):
    def setUp(self):
        with open(SHIPPED_GLSL) as f:
            self.shipped = f.read()

    def start(self, **demo_args):
        demo = Demo(**demo_args)
        self.addCleanup(demo.close)
        return demo

    @staticmethod
    def save(demo, text, by_rename=False):
        path = os.path.join(demo.workdir, "Kelmira.glsl")
        if by_rename:
            with open(path + ".new", "w") as f:
                f.write(text)
            os.replace(path + ".new", path)
        else:
            with open(path, "w") as f:
                f.write(text)

    @staticmethod
    def wait_for_lines(demo, line, times):
        """Waits until stdout holds `line` `times` times; returns stdout."""
        return demo.wait_for_console(lambda out, err: out.count(line) >= times and out,
                                     "%r %d times on the console" % (line, times))

    def test_edits_are_drawn_mistakes_are_named_and_the_file_can_come_and_go(self):
        demo = self.start()
        original = demo.sync("r", "w")  # paused and filled: one picture until something changes
        self.assertGreater(count(original, FLOOR), 10000)

        # A colour edit: red and green trade places in every pixel (the
        # normals stay yellow, which sync() looks for).
        swapped_text = self.shipped.replace("vec4(theColor, 1.0)", "vec4(theColor.grb, 1.0)")
        self.assertNotEqual(swapped_text, self.shipped)
        self.save(demo, swapped_text)
        self.wait_for_lines(demo, RELOADED, 1)
        swapped = demo.wait_for_picture(lambda p: identical(p, red_and_green_swapped(original)),
                                        "the picture with red and green swapped")

        # A mistake, saved by rename as many editors do: the console names its
        # line of the file, and the picture stays.
        broken = swapped_text.replace("vec4(theColor.grb, 1.0)", "vec4(theColour.grb, 1.0)")
        line = broken[:broken.index("theColour")].count("\n") + 1
        self.save(demo, broken, by_rename=True)
        out = self.wait_for_lines(demo, HAS_ERRORS, 1)
        report = out[out.index(HAS_ERRORS) + len(HAS_ERRORS):]
        self.assertRegex(report, r"^Kelmira\.glsl:%d:\d+: error: .*theColour.* \(block fragmentShader_simple\)\n"
                         % line)
        self.assertTrue(identical(demo.sync(), swapped), "the running shaders go on drawing")

        # The shipped text again: the original picture.
        self.save(demo, self.shipped)
        self.wait_for_lines(demo, RELOADED, 2)
        demo.wait_for_picture(lambda p: identical(p, original), "the original picture")

        # Gone, and back.
        os.remove(os.path.join(demo.workdir, "Kelmira.glsl"))
        self.wait_for_lines(demo, MISSING, 1)
        self.assertTrue(identical(demo.sync(), original))
        shutil.copy(SHIPPED_GLSL, os.path.join(demo.workdir, "Kelmira.glsl"))
        self.wait_for_lines(demo, RELOADED, 3)
        self.assertTrue(identical(demo.sync(), original))

        status, out, err = demo.finish()
        self.assertEqual(status, 0)
        self.assertEqual(err, "")
        self.assertNotIn("OpenGL ERROR", out)
        # One line per change, in the order of the changes.
        self.assertEqual(re.findall(r"^Kelmira\.glsl (?:reloaded|has errors|is missing)[^\n]*\n", out, re.M),
                         [RELOADED, HAS_ERRORS, RELOADED, MISSING, RELOADED])

    def test_failed_links_are_reported_once_in_readable_lines(self):
        """The commonest mistakes fail at the link: the report gives the
        linker's own lines after the headline, and no raw log."""
        demo = self.start()
        original = demo.sync("r", "w")
        undefined = self.shipped.replace("float SignedArea()", "float Undefined(vec2 a, vec2 b);\nfloat SignedArea()")
        undefined = undefined.replace("return a.x * b.y - a.y * b.x;", "return Undefined(a, b);")
        no_main = self.shipped.replace("void main()", "void notMain()", 1)
        for times, (text, expected) in enumerate([(undefined, "Undefined"), (no_main, "main")], start=1):
            self.assertNotEqual(text, self.shipped)
            self.save(demo, text, by_rename=True)
            self.wait_for_lines(demo, HAS_ERRORS, times)
            self.assertTrue(identical(demo.sync(), original), "the running shaders go on drawing")
            out, _ = demo.console()
            report = out.split(HAS_ERRORS)[times].splitlines()
            self.assertTrue(report, out)
            self.assertTrue(all(line.isprintable() and line.isascii() for line in report), report)
            self.assertIn(expected, report[0])
            self.assertRegex(report[0], r"error")

        status, out, err = demo.finish()
        self.assertEqual(status, 0)
        self.assertEqual(err, "")
        after_start = out[out.index(HAS_ERRORS):]
        self.assertNotIn("ERROR", after_start)
        self.assertNotIn("Above errors", after_start)
        self.assertEqual(out.count(HAS_ERRORS), 2)

    def test_program_started_without_the_file_builds_its_shaders_when_it_appears(self):
        demo = self.start(with_shader_file=False)
        shutil.copy(SHIPPED_GLSL, os.path.join(demo.workdir, "Kelmira.glsl"))
        self.wait_for_lines(demo, RELOADED, 1)
        picture = demo.sync("r", "w")
        self.assertGreater(count(picture, FLOOR), 10000, "the plain program draws the floor")
        # From the rebuild on, frames draw with no GL error.
        before = demo.console()
        demo.sync("n")
        demo.sync("n", "n")
        self.assertEqual(demo.console(), before)
        status, _, _ = demo.finish()
        self.assertEqual(status, 0)

    def test_program_started_with_a_fifo_as_the_file_runs_and_builds_when_a_file_replaces_it(self):
        """A FIFO would block a read until someone writes to it: the program
        refuses it at once, opens its window, and takes the real file when it
        is saved over the FIFO."""
        x = XServer()
        self.addCleanup(x.stop)
        workdir = tempfile.mkdtemp(prefix="kelmira-e2e-")
        self.addCleanup(shutil.rmtree, workdir, True)
        path = os.path.join(workdir, "Kelmira.glsl")
        os.mkfifo(path)
        out_path = os.path.join(workdir, "stdout.txt")
        err_path = os.path.join(workdir, "stderr.txt")
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            proc = subprocess.Popen([EXE], cwd=workdir, env=dict(os.environ, DISPLAY=x.display),
                                    stdin=subprocess.DEVNULL, stdout=out, stderr=err)
        self.addCleanup(lambda: proc.poll() is None and (proc.kill(), proc.wait()))

        def read(name):
            with open(name, "rb") as f:
                return f.read().decode("utf-8", errors="replace")
        refused = ("GlShaderMgr::LoadShaderSource: Failed to open shader source file Kelmira.glsl: "
                   "a FIFO, not a regular file.\n")
        # The read returned: the compile requests that follow it report the missing blocks.
        wait_until(lambda: read(err_path).startswith(refused + "GlShaderMgr::CompileShader: No shader with name"),
                   "the manager's messages on the FIFO")
        shutil.copy(SHIPPED_GLSL, path + ".new")
        os.replace(path + ".new", path)
        wait_until(lambda: RELOADED in read(out_path), "the rebuild from the file saved over the FIFO")
        self.assertIsNone(proc.poll())
        proc.terminate()
        proc.wait(timeout=60)


if __name__ == "__main__":
    unittest.main()
