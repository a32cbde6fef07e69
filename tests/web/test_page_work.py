"""The page as a place to work, in real headless Chromium: its layout at the
screens students have, the editor's markers and jumps, edits kept in storage
and shared by link, the view turned by a drag, keys reaching the scene, and
the small faults mended (Escape, no WebGL 2, file://, the console's tail, no
GPU read-back in a frame, the address refused as the desktop refuses it).
"""
import json
import os
import tempfile
import unittest

import test_page
import webpage

BROKEN = "fragColor = vec4(theColour, 1.0);"


def broken(text):
    return text.replace("fragColor = vec4(theColor, 1.0);", BROKEN)


def rect(browser, selector):
    return browser.evaluate("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                            " return {left: r.left, top: r.top, right: r.right, bottom: r.bottom,"
                            " width: r.width, height: r.height}; })()" % json.dumps(selector))


class BrowserCase(unittest.TestCase):
    def open(self, query="", editor=True, **browser_args):
        self.server = webpage.PageServer()
        self.addCleanup(self.server.close)
        self.browser = webpage.Browser(**browser_args)
        self.addCleanup(self.browser.close)
        state = self.browser.open_started(self.server.url(query))
        if editor:
            self.browser.editor_ready()
        return state

    def apply(self, text):
        self.browser.set_editor_text(text)
        self.browser.evaluate("document.getElementById('apply').click()")


class LayoutTest(BrowserCase):
    # (window, arrangement): a 1366x768 laptop, a 1920x1080 screen, a narrow one.
    SIZES = [((1366, 768), "side by side"), ((1920, 1080), "side by side"), ((700, 900), "stacked")]

    def test_the_scene_the_editor_and_the_first_errors_fit_each_screen(self):
        server = webpage.PageServer()
        self.addCleanup(server.close)
        for (width, height), arrangement in self.SIZES:
            with self.subTest(size="%dx%d" % (width, height)):
                browser = webpage.Browser(window=(width, height))
                try:
                    self.check_layout(browser, server, width, height, arrangement)
                finally:
                    browser.close()

    def check_layout(self, browser, server, width, height, arrangement):
        browser.open_started(server.url("?keys=r"))
        browser.editor_ready()
        browser.set_editor_text(broken(browser.editor_text()))
        browser.evaluate("document.getElementById('apply').click()")
        browser.wait_for("document.querySelectorAll('#shader-errors li').length > 0", "the errors")
        view = browser.evaluate("[innerWidth, innerHeight, document.documentElement.scrollWidth]")
        self.assertEqual(view[:2], [width, height])
        self.assertLessEqual(view[2], width, "the page scrolls sideways")
        canvas = rect(browser, "#canvas")
        editor = rect(browser, "#editor .cm-editor")
        error = rect(browser, "#shader-errors li")
        self.assertAlmostEqual(canvas["width"] / canvas["height"], 4 / 3, places=2)
        self.assertLessEqual(canvas["width"], 800)
        for box in (canvas, editor, error):
            self.assertGreaterEqual(box["left"], 0)
            self.assertLessEqual(box["right"], width)
        if arrangement == "side by side":
            # All three in view at once, without scrolling.
            self.assertLessEqual(canvas["right"], editor["left"])
            self.assertGreaterEqual(editor["height"], 200)
            for box in (canvas, editor, error):
                self.assertLessEqual(box["bottom"], height)
            if width >= 1920:
                self.assertEqual((canvas["width"], canvas["height"]), (800, 600))
        else:
            self.assertGreaterEqual(editor["top"], canvas["bottom"])
            self.assertEqual(canvas["width"], width)
        # The screenshot shows the scene where the canvas is.
        shot = browser.screenshot()
        scene = shot.crop((int(canvas["left"]), int(canvas["top"]), int(canvas["right"]),
                           int(min(canvas["bottom"], height))))
        self.assertIsNotNone(scene.getbbox())

    @unittest.skipUnless(test_page.lab_available(), "needs KelmiraLab and an X display")
    def test_on_a_hidpi_screen_the_canvas_draws_the_desktops_hidpi_pixels(self):
        self.open("?overlay=0&frames=1&keys=w", editor=False, scale=2)
        self.browser.wait_frames_drawn()
        self.assertEqual(self.browser.evaluate("[0, 0].map((_, i) => [document.getElementById('canvas').width, document.getElementById('canvas').height][i])"), [1600, 1200])
        self.assertEqual(rect(self.browser, "#canvas")["width"], 800)
        web = self.browser.canvas_picture()
        self.assertEqual(web.size, (1600, 1200))
        with tempfile.TemporaryDirectory() as directory:
            lab, _ = webpage.lab_picture("w", 1, directory, size="1600x1200")
        self.assertLessEqual(webpage.picture_distance(web, lab, test_page.DISTANCE), test_page.TOLERANCE)


class EditorTest(BrowserCase):
    def test_errors_are_underlined_and_a_click_goes_to_their_line(self):
        self.open("?keys=r")
        text = broken(self.browser.editor_text())
        line = text.split("\n").index("    " + BROKEN) + 1
        self.apply(text)
        self.browser.wait_for("document.querySelector('.cm-lintRange-error') !== null", "the error's marker")
        underlined = self.browser.evaluate(
            "Array.from(document.querySelectorAll('.cm-lintRange-error')).map(e => e.textContent)")
        self.assertIn("theColour", underlined)
        self.browser.evaluate("document.querySelector('#shader-errors li a').click()")
        self.assertEqual(self.cursor(), [line, 22])
        self.assertTrue(self.browser.evaluate("pageEditor.cm.view.hasFocus"))

    def cursor(self):
        return self.browser.evaluate(
            "(() => { const s = pageEditor.cm.view.state; const head = s.selection.main.head;"
            " return [s.doc.lineAt(head).number, head - s.doc.lineAt(head).from + 1]; })()")

    def test_apply_shows_the_first_error_in_the_list_and_goes_to_it(self):
        self.open("?keys=r")
        text = self.browser.editor_text()
        extra = "".join("#beginglsl vertexshader extra%d\n#version 330 core\nvoid main() {\n"
                        "    gl_Position = vec4(0.0);\n#endglsl\n" % i for i in range(80))
        # (case, the file, the first error's place line's start, its place)
        cases = [
            ("a list longer than its box", text.replace("dot(n, lightDir)", "dot(n, lightDr)") + extra,
             "Kelmira.glsl:38:32: error: ", [38, 32]),
            ("after the manager's messages and a note", text.replace("}\n#endglsl\n", "}\n", 1),
             "Kelmira.glsl:41: error: ", [41, 1]),
        ]
        for name, edited, head, place in cases:
            with self.subTest(name):
                self.apply(edited)
                # Left as a student leaves them: the list scrolled on, the editor elsewhere, the scene focused.
                self.browser.evaluate("(() => { const list = document.getElementById('shader-errors');"
                                      " list.scrollTop = list.scrollHeight; pageEditor.goTo(2, 1);"
                                      " document.getElementById('canvas').focus(); })()")
                self.browser.evaluate("document.getElementById('apply').click()")
                shown = self.browser.evaluate(
                    "(() => { const list = document.getElementById('shader-errors').getBoundingClientRect();"
                    " return Array.from(document.querySelectorAll('#shader-errors li')).filter(li => {"
                    "   const r = li.getBoundingClientRect();"
                    "   return r.top >= list.top - 0.5 && r.top < list.bottom && r.top < innerHeight; })"
                    "   .map(li => li.firstChild.textContent); })()")
                self.assertTrue([line for line in shown if line.startswith(head)], shown)
                self.assertEqual(self.cursor(), place)
                self.assertTrue(self.browser.evaluate("pageEditor.cm.view.hasFocus"))
        # The list of the first case did scroll: the test above is not empty.
        self.apply(cases[0][1])
        self.assertGreater(self.browser.evaluate(
            "(() => { const l = document.getElementById('shader-errors'); return l.scrollHeight - l.clientHeight; })()"),
            0)

    def test_line_numbers_highlighting_and_tab_indenting(self):
        self.open("?keys=r")
        lines = self.browser.evaluate("document.querySelectorAll('.cm-lineNumbers .cm-gutterElement').length")
        self.assertGreater(lines, 10)
        self.assertGreater(self.browser.evaluate("document.querySelectorAll('.cm-content span[class]').length"), 10)
        self.browser.set_editor_text("void main() {\n}\n")
        self.browser.evaluate("pageEditor.goTo(2, 1)")
        self.browser.press_named("Tab", 9)
        self.assertEqual(self.browser.editor_text(), "void main() {\n    }\n")
        self.assertTrue(self.browser.evaluate("pageEditor.cm.view.hasFocus"))  # Tab stayed in the editor


class KeptAndSharedTest(BrowserCase):
    def test_an_edit_is_kept_after_a_reload_until_original(self):
        self.open("?keys=r")
        original = self.browser.editor_text()
        edited = original.replace("theColor, 1.0", "theColor.bgr, 1.0")
        self.assertNotEqual(edited, original)
        self.browser.set_editor_text(edited)
        self.browser.wait_for("localStorage.getItem('kelmira:Kelmira.glsl') !== null", "the edit to be stored")
        self.browser.open_started(self.server.url("?keys=r"))
        self.browser.editor_ready()
        self.assertEqual(self.browser.editor_text(), edited)
        self.assertIn("your edited copy", self.browser.evaluate("document.getElementById('file-note').textContent"))
        self.browser.wait_for("document.getElementById('console').textContent.includes("
                              "'Kelmira.glsl reloaded: both shader programs rebuilt.')", "the edit built")
        self.browser.evaluate("document.getElementById('original').click()")
        self.assertEqual(self.browser.editor_text(), original)
        self.assertIsNone(self.browser.evaluate("localStorage.getItem('kelmira:Kelmira.glsl')"))
        self.assertEqual(self.browser.evaluate("document.getElementById('file-note').textContent"), "")

    def test_a_share_link_carries_the_file_and_keeps_the_readers_own_edit(self):
        self.open("?keys=r")
        original = self.browser.editor_text()
        edited = original.replace("theColor, 1.0", "theColor.bgr, 1.0") + "// shared\n"
        self.browser.set_editor_text(edited)
        self.browser.evaluate("document.getElementById('share').click()")
        link = self.browser.wait_for("document.getElementById('share-link').value", "the share link")
        fragment = link.split("#", 1)[1]
        self.assertTrue(fragment.startswith("glsl="))
        self.assertLess(len(fragment), len(original) // 2)
        # Another reader, with an edit of their own kept.
        reader = webpage.Browser()
        self.addCleanup(reader.close)
        reader.open_started(self.server.url())
        reader.evaluate("localStorage.setItem('kelmira:Kelmira.glsl', 'mine')")
        reader.open_started(link)
        reader.editor_ready()
        self.assertEqual(reader.editor_text(), edited)
        self.assertIn("from a share link", reader.evaluate("document.getElementById('file-note').textContent"))
        reader.set_editor_text(edited + "// more\n")
        reader.evaluate("new Promise(done => setTimeout(done, 400))", await_promise=True)
        self.assertEqual(reader.evaluate("localStorage.getItem('kelmira:Kelmira.glsl')"), "mine")

    def test_a_damaged_share_link_shows_the_shipped_file(self):
        self.open("?keys=r")
        original = self.browser.editor_text()
        for i, fragment in enumerate(("#glsl=@@@", "#glsl=AAAA", "#glsl=")):
            with self.subTest(fragment):
                # Another query each time, so the page loads again rather than only its fragment.
                self.browser.open_started(self.server.url("?keys=r&case=%d%s" % (i, fragment)))
                self.browser.editor_ready()
                self.assertEqual(self.browser.editor_text(), original)
                self.assertIn("The share link cannot be read",
                              self.browser.evaluate("document.getElementById('console').textContent"))


class ViewByHandTest(BrowserCase):
    def arrows_state(self, keys):
        self.browser.open_started(self.server.url("?keys=r"))
        for key in keys:
            self.browser.press(key)
        state = self.browser.state()
        return state["azimuth"], state["elevation"]

    def test_a_drag_or_a_touch_turns_the_view_as_arrows_do(self):
        self.open("?keys=r")
        # 21 pixels right and 9 down: 10 Left and 4 Up steps, the odd pixels carried.
        expected = self.arrows_state(["Left"] * 10 + ["Up"] * 4)
        for kind in ("mouse", "touch"):
            with self.subTest(kind):
                self.browser.open_started(self.server.url("?keys=r"))
                self.browser.drag(kind, (400, 300), [(405, 302), (421, 309)])
                state = self.browser.state()
                self.assertEqual((state["azimuth"], state["elevation"]), expected)

    def test_arrows_reach_the_scene_after_the_slider_was_used(self):
        self.open("?keys=r")
        self.browser.evaluate("const r = document.getElementById('resolution'); r.focus(); r.value = 9;"
                              "r.dispatchEvent(new Event('input'))")
        self.browser.press("Right")
        self.browser.press("Up")
        state = self.browser.state()
        self.assertEqual((state["resolution"], state["azimuth"], state["elevation"]), (9, 0.01, 0.25 + 0.01))


class SmallFaultsTest(BrowserCase):
    def test_after_escape_no_key_changes_the_state(self):
        self.open()
        self.browser.press("Escape")
        self.browser.wait_for("events.includes('closed')", "the program to stop")
        before = self.browser.state()
        for key in ("w", "c", "n", "M", "Left"):
            self.browser.press(key)
        self.browser.evaluate("document.querySelector(\"button[data-key='w']\").click()")
        after = self.browser.state()
        for field in ("wireframe", "culling", "normalMode", "resolution", "azimuth"):
            self.assertEqual(after[field], before[field], field)

    def test_without_webgl2_the_file_can_be_read_and_no_dead_controls_stay(self):
        browser = webpage.page_without_webgl2(self)
        browser.editor_ready()
        with open(os.path.join(webpage.WEB_DIR, "Kelmira.glsl")) as f:
            self.assertEqual(browser.editor_text(), f.read())
        self.assertEqual(browser.evaluate("getComputedStyle(document.getElementById('panels')).display"), "none")
        self.assertEqual(browser.evaluate("getComputedStyle(document.getElementById('apply')).display"), "none")

    def test_opened_from_a_file_it_says_to_serve_it_over_http(self):
        browser = webpage.Browser()
        self.addCleanup(browser.close)
        browser.open("file://" + os.path.join(webpage.WEB_DIR, "index.html"))
        message = browser.wait_for("document.getElementById('message').textContent", "the message")
        self.assertIn("it must be served over HTTP", message)
        self.assertIn("bash scripts/web.sh", message)

    def test_no_frame_reads_anything_back_from_the_gpu(self):
        server = webpage.PageServer()
        self.addCleanup(server.close)
        browser = webpage.Browser()
        self.addCleanup(browser.close)
        browser.count_gpu_reads()
        for keys in ("n", "n+n", "w+n", ""):
            with self.subTest(keys=keys):
                browser.open_started(server.url("?keys=" + keys))
                browser.wait_more_frames(1)
                browser.evaluate("gpuReads.length = 0")
                browser.wait_more_frames(3)
                self.assertEqual(browser.evaluate("gpuReads"), [])

    def test_the_console_keeps_a_bounded_tail(self):
        self.open("?keys=r")
        self.browser.evaluate("for (let i = 0; i < 5000; ++i) printLine('line ' + i)")
        lines = self.browser.evaluate("document.getElementById('console').textContent").rstrip("\n").split("\n")
        self.assertLessEqual(len(lines), 2001)
        self.assertRegex(lines[0], r"^\(\d+ earlier lines not shown\)$")
        self.assertEqual(lines[-1], "line 4999")

    def test_an_address_the_desktop_would_refuse_is_refused(self):
        cases = [
            ("?keys=w%00n", "Kelmira: unknown key name 'w\\x00n' in keys"),
            ("?keys=w&keys=n", "Kelmira: keys is given twice"),
            ("?frames=2&overlay=1&frames=2", "Kelmira: frames is given twice"),
        ]
        server = webpage.PageServer()
        self.addCleanup(server.close)
        browser = webpage.Browser()
        self.addCleanup(browser.close)
        for query, line in cases:
            with self.subTest(query):
                browser.open(server.url(query))
                browser.wait_for("events.includes('bad-address')", "the page to refuse the address")
                console = browser.evaluate("document.getElementById('console').textContent")
                self.assertEqual(console.splitlines()[0], line)


if __name__ == "__main__":
    unittest.main()
