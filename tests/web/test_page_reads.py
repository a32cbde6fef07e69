"""The page's frames ask the GPU nothing: every WebGL call that waits for the
GPU process to answer is counted (the context's methods wrapped before the
page loads), and a frame after start-up makes none of them; a GL error that
a key brings about is still reported, by the frame after the key alone.
"""
import os
import shutil
import tempfile
import unittest

import webpage

# The calls that wait for the GPU process's answer.
READS = ["getError", "getParameter", "getUniform", "readPixels", "getBufferSubData", "checkFramebufferStatus",
         "getShaderParameter", "getProgramParameter"]

COUNT_READS = """
    window.gpuReads = [];
    for (const name of %s) {
      const call = WebGL2RenderingContext.prototype[name];
      WebGL2RenderingContext.prototype[name] = function (...args) {
        window.gpuReads.push(name);
        return call.apply(this, args);
      };
    }""" % READS

# A normals program that does not build: the page runs on with the plain one,
# and normal mode 1 then draws with no program, a GL error in every draw.
BROKEN_NORMALS = """
#beginglsl vertexshader vertexShader_NormalLines
#version 330 core
void main()
{
    gl_Position = notDeclared;
}
#endglsl
"""


class PageReadsTest(unittest.TestCase):
    def setUp(self):
        self.browser = webpage.Browser()
        self.addCleanup(self.browser.close)
        self.browser.call("Page.addScriptToEvaluateOnNewDocument", source=COUNT_READS)

    def serve(self, directory=webpage.WEB_DIR):
        server = webpage.PageServer(directory)
        self.addCleanup(server.close)
        return server

    def reads_over_frames(self):
        """The reads of the frames from now until several more are drawn."""
        self.browser.evaluate("gpuReads.length = 0")
        self.browser.wait_more_frames(20)
        return self.browser.evaluate("gpuReads")

    def console(self):
        return self.browser.evaluate("document.getElementById('console').textContent")

    def test_no_frame_after_start_up_reads_from_the_gpu(self):
        server = self.serve()
        # Each normal mode, filled and wireframe, and the barycentric edges,
        # whose draws go through the page's own stand-ins.
        for query in ("", "?keys=w", "?keys=n", "?keys=n+n", "?keys=w+n+n", "?keys=M+M+M+n",
                      "?wireframe=edges", "?wireframe=edges&keys=n", "?wireframe=edges&keys=c+n+n"):
            with self.subTest(query=query):
                self.browser.open_started(server.url(query))
                self.browser.wait_more_frames(2)
                self.assertEqual(self.reads_over_frames(), [])

    def test_keys_and_builds_read_no_more_than_once(self):
        """What a key or a build reads is read once, not again in every frame after it."""
        server = self.serve()
        self.browser.open_started(server.url("?keys=r"))
        self.browser.wait_more_frames(2)
        self.browser.editor_ready()
        for action in ("Module._kelmira_key(78, 0)",  # n
                       "Module._kelmira_key(77, 1)",  # M: the meshes rebuilt
                       "Module._kelmira_set_resolution(20)",
                       "Module._kelmira_key(87, 0)",  # w
                       "document.getElementById('apply').click()"):  # both programs rebuilt
            with self.subTest(action=action):
                self.browser.evaluate(action)
                self.browser.wait_more_frames(2)
                self.assertEqual(self.reads_over_frames(), [])

    def test_an_error_a_key_brings_about_is_reported(self):
        with tempfile.TemporaryDirectory() as directory:
            for name in os.listdir(webpage.WEB_DIR):
                if not name.startswith(".") and os.path.isfile(os.path.join(webpage.WEB_DIR, name)):
                    shutil.copy(os.path.join(webpage.WEB_DIR, name), directory)
            with open(os.path.join(directory, "Kelmira.glsl"), "a") as f:
                f.write(BROKEN_NORMALS)
            server = self.serve(directory)
            state = self.browser.open_started(server.url())
            self.assertFalse(state["normalsProgram"])
            self.browser.wait_more_frames(2)
            self.assertEqual(self.reads_over_frames(), [])
            before = self.console()  # start-up's own report of the failed build is in it
            self.assertNotIn("GL_INVALID_OPERATION", before)

            self.browser.evaluate("gpuReads.length = 0")
            self.browser.press("n")
            self.browser.wait_for("document.getElementById('console').textContent.includes('GL_INVALID_OPERATION')",
                                  "the error report")
            self.browser.wait_more_frames(2)
            self.assertEqual(set(self.browser.evaluate("gpuReads")), {"getError"})
            after = self.console()
            self.assertTrue(after.startswith(before))
            self.assertIn("OpenGL ERROR: GL_INVALID_OPERATION.\n", after[len(before):])
            # The error is still made in every frame, and read by none of them.
            self.assertEqual(self.reads_over_frames(), [])
            self.assertEqual(self.console(), after)


if __name__ == "__main__":
    unittest.main()
