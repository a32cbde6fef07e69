"""The page's line after a build whose parts cover no pixel, in real headless
Chromium: with projection and model-view multiplied the wrong way round
(every w < 0) the scene is black though everything built, and the console and
the shader status name the gl_Position line to probe, after an Apply and at
start-up (a kept edit); the shipped file gives no such line."""
import json
import unittest

from test_page_work import BrowserCase

RIGHT = "gl_Position = projectionMatrix * (modelviewMatrix * vec4(vertPos, 1.0));"
SWAPPED = "gl_Position = modelviewMatrix * (projectionMatrix * vec4(vertPos, 1.0));"
KEPT_KEY = "kelmira:Kelmira.glsl"
SAID = "the scene's parts cover no pixel of the picture"


class UncoveredSceneTest(BrowserCase):
    def console(self):
        return self.browser.evaluate("document.getElementById('console').textContent")

    def shader_status(self):
        return self.browser.evaluate("document.getElementById('shader-status').textContent")

    def swapped(self):
        shipped = self.browser.editor_text()
        self.assertIn(RIGHT, shipped)
        text = shipped.replace(RIGHT, SWAPPED, 1)
        line = text[:text.index(SWAPPED)].count("\n") + 1
        return shipped, text, ("%s: probe gl_Position (line %d) to see where they go" % (SAID, line))

    def wait_said(self, times):
        self.browser.wait_for("document.getElementById('console').textContent.split(%s).length - 1 >= %d"
                              % (json.dumps(SAID), times), "the line said %d times" % times)

    def test_an_apply_that_draws_nothing_says_so_and_one_that_draws_the_scene_does_not(self):
        self.open()
        shipped, swapped, line = self.swapped()
        self.browser.wait_more_frames(3)
        self.assertNotIn(SAID, self.console(), "the shipped file's start-up")

        self.apply(swapped)
        self.wait_said(1)
        self.assertIn(line, self.console())
        self.browser.wait_for("document.getElementById('shader-status').textContent.includes(%s)"
                              % json.dumps(line), "the line in the shader status")
        self.assertEqual(self.browser.state()["sceneUncovered"], line)

        self.apply(shipped)
        self.browser.wait_more_frames(4)  # the build's frame and the one that reads its check
        self.assertEqual(self.console().count(SAID), 1)
        self.assertEqual(self.browser.state()["sceneUncovered"], "")
        self.assertNotIn(SAID, self.shader_status())

    def test_a_kept_edit_that_draws_nothing_says_so_at_start_up(self):
        self.open()
        _, swapped, line = self.swapped()
        self.browser.evaluate("localStorage.setItem(%s, %s)" % (json.dumps(KEPT_KEY), json.dumps(swapped)))
        self.browser.open_started(self.server.url(""))
        self.browser.editor_ready()
        self.wait_said(1)
        self.assertIn(line, self.console())
        self.browser.wait_more_frames(4)
        self.assertEqual(self.console().count(SAID), 1, "once")


if __name__ == "__main__":
    unittest.main()
