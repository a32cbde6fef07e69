"""From its second frame the page draws each part's strips (the floor's and
the surface's rows) in one call, learnt from the frame before; the first
frame draws them one by one. With the animation paused the two pictures are
the same, pixel for pixel, in every way the page draws.
"""
import unittest

from PIL import ImageChops

import webpage

# (what, the address's keys and options): each normal mode, filled and
# wireframe, other resolutions, culling off, the barycentric edges.
STATES = [
    ("wireframe", ""),
    ("filled", "w"),
    ("normals and edges", "n"),
    ("normals under the filled scene", "w+n+n"),
    ("resolution 12, filled", "w+M+M+M+M+M+M+M+M"),
    ("resolution 1, normals", "m+m+m+n"),
    ("culling off, normals of back faces", "w+c+n"),
    ("barycentric edges", "c&wireframe=edges"),
    ("barycentric edges, normals under the filled scene", "w+n+n&wireframe=edges"),
]


class StripRunsTest(unittest.TestCase):
    def setUp(self):
        self.server = webpage.PageServer()
        self.browser = webpage.Browser()
        self.addCleanup(self.server.close)
        self.addCleanup(self.browser.close)

    def picture(self, keys, frames):
        self.browser.open(self.server.url("?overlay=0&frames=%d&keys=r+%s" % (frames, keys)))
        self.browser.wait_frames_drawn()
        return self.browser.canvas_picture()

    def test_a_run_drawn_in_one_call_looks_as_drawn_strip_by_strip(self):
        for what, keys in STATES:
            with self.subTest(what):
                one_by_one = self.picture(keys, 1)
                in_runs = self.picture(keys, 4)
                self.assertIsNotNone(one_by_one.getbbox())
                self.assertIsNone(ImageChops.difference(one_by_one, in_runs).getbbox())

    def test_the_frames_draw_a_part_in_one_call(self):
        """Drawn at resolution 20, the floor and the surface make no more draws than at 1."""
        counts = {}
        for resolution in (1, 20):
            self.browser.open_started(self.server.url("?overlay=0&keys=w"))
            self.browser.evaluate("Module._kelmira_set_resolution(%d)" % resolution)
            self.browser.wait_more_frames(3)
            counts[resolution] = self.browser.evaluate("""(() => {
                const gl = Module.ctx;
                let draws = 0;
                const drawElements = gl.drawElements;
                gl.drawElements = function (...args) { ++draws; return drawElements.apply(gl, args); };
                Module._kelmira_render_frame();
                gl.drawElements = drawElements;
                return draws;
            })()""")
        self.assertEqual(counts[20], counts[1])


if __name__ == "__main__":
    unittest.main()
