"""The page's editor as a sandbox's, in real headless Chromium: compile as
you type, search and replace, files opened from disk (chosen or dropped) and
refused, saved pieces of work, the scene in fullscreen, the prose outside
the blocks left plain, and marks that always show.
"""
import json
import os
import tempfile
import unittest

import webpage
from test_page_work import BrowserCase

PLAIN_LINE = "    fragColor = vec4(theColor, 1.0);"
MISSING_SEMICOLON = ("    vec3 n = normalize(normalMatrix * vertNormal);",
                     "    vec3 n = normalize(normalMatrix * vertNormal)")


class EditorCase(BrowserCase):
    def js(self, expression):
        return self.browser.evaluate(expression)

    def status(self):
        return self.js("document.getElementById('work-status').textContent")

    def cursor_at(self, line, column):
        self.js("pageEditor.goTo(%d, %d)" % (line, column))

    def type_text(self, text):
        self.browser.call("Input.insertText", text=text)

    def marks(self):
        return self.js("pageEditor.cm.diagnostics()")

    def click(self, selector):
        """A real click at the middle of the element (a user gesture)."""
        box = self.js("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                      " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % json.dumps(selector))
        for kind in ("mousePressed", "mouseReleased"):
            self.browser.call("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left",
                              buttons=1 if kind == "mousePressed" else 0, clickCount=1)

    def saved(self):
        return self.js("Array.from(document.getElementById('work-list').options).map(o => o.value)")


class CompileAsYouTypeTest(EditorCase):
    def test_a_typed_mistake_is_marked_without_apply_and_only_a_good_build_replaces_the_shaders(self):
        self.open("?keys=r+w")  # still and filled: the colours show
        lines = self.browser.editor_text().split("\n")
        line = lines.index(PLAIN_LINE) + 1
        column = PLAIN_LINE.index("theColor") + len("theColo") + 1
        built = self.browser.state()["shaderLoadTime"]
        before = self.browser.canvas_picture()

        self.cursor_at(line, column)
        self.type_text("u")  # theColour: not declared
        self.browser.wait_for("pageEditor.cm.diagnostics().length > 0", "the typed mistake marked")
        self.assertIn("theColour", self.js(
            "Array.from(document.querySelectorAll('.cm-lintRange-error')).map(e => e.textContent).join()"))
        state = self.browser.state()
        self.assertTrue(state["shaderHasErrors"])
        self.assertEqual(state["shaderLoadTime"], built, "a bad build replaced the shaders")
        self.browser.wait_more_frames(2)
        self.assertEqual(webpage.picture_distance(before, self.browser.canvas_picture(), 0), 0)
        # The build in the pause leaves the cursor where the student types.
        self.assertEqual(self.js("pageEditor.cm.view.state.selection.main.head"),
                         self.js("pageEditor.cm.view.state.doc.line(%d).from" % line) + column)
        self.assertTrue(self.js("pageEditor.cm.view.hasFocus"))

        # Mended, then changed: each good build replaces the shaders, and the scene shows it.
        self.browser.press_named("Backspace", 8)
        self.browser.wait_for("pageEditor.cm.diagnostics().length === 0", "the marks gone")
        mended = self.browser.state()["shaderLoadTime"]
        self.assertGreater(mended, built)
        self.cursor_at(line, PLAIN_LINE.index(", 1.0") + 1)
        self.type_text(".bgr")
        self.browser.wait_for("JSON.parse(Module.UTF8ToString(Module._kelmira_state())).shaderLoadTime > %r"
                              % mended, "a good build")
        self.assertFalse(self.browser.state()["shaderHasErrors"])
        self.browser.wait_more_frames(2)
        self.assertGreater(webpage.picture_distance(before, self.browser.canvas_picture(), 8), 0.05)


class SearchTest(EditorCase):
    def test_ctrl_f_opens_the_search_panel_and_replace_all_replaces(self):
        self.open("?keys=r")
        original = self.browser.editor_text()
        self.js("pageEditor.cm.focus()")
        self.browser._key("rawKeyDown", "f", "KeyF", 70, 2)
        self.browser._key("keyUp", "f", "KeyF", 70, 2)
        self.browser.wait_for("document.querySelector('.cm-search') !== null", "the search panel")
        self.assertEqual(self.js("document.activeElement.name"), "search")
        self.type_text("theColor")
        self.js("document.activeElement.dispatchEvent(new Event('change'))")
        self.js("document.querySelector('.cm-search input[name=replace]').focus()")
        self.type_text("tint")
        self.js("document.activeElement.dispatchEvent(new Event('change'))")
        self.js("document.querySelector('.cm-search button[name=replaceAll]').click()")
        self.assertEqual(self.browser.editor_text(), original.replace("theColor", "tint"))
        self.assertNotEqual(original.count("theColor"), 0)
        # A key typed in the panel's fields stays there: the scene does not take it.
        wireframe = self.browser.state()["wireframe"]
        self.browser.press("w")
        self.assertEqual(self.browser.state()["wireframe"], wireframe)
        self.assertEqual(self.js("document.querySelector('.cm-search input[name=replace]').value"), "tintw")


class OpenFileTest(EditorCase):
    def files(self):
        folder = tempfile.mkdtemp(dir=os.environ.get("TMPDIR"))
        self.addCleanup(lambda: [os.remove(os.path.join(folder, f)) for f in os.listdir(folder)]
                        and os.rmdir(folder))

        def write(name, data):
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(data)
            return path
        return write

    def choose(self, path):
        """path chosen in the page's file input, as the file dialog does."""
        found = self.browser.call("Runtime.evaluate", expression="document.getElementById('file-input')")
        self.browser.call("DOM.setFileInputFiles", files=[path], objectId=found["result"]["objectId"])

    def drop(self, path):
        """path dragged from the desktop and dropped on the editor's text."""
        box = self.js("(() => { const r = document.querySelector('#editor .cm-content').getBoundingClientRect();"
                      " return [r.left + 40, r.top + 40]; })()")
        data = {"items": [], "files": [path], "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            self.browser.call("Input.dispatchDragEvent", type=kind, x=box[0], y=box[1], data=data)

    def test_a_file_opens_chosen_or_dropped_and_the_work_before_is_kept(self):
        self.open("?keys=r")
        write = self.files()
        original = self.browser.editor_text()
        mine = original.replace("theColor, 1.0", "theColor.gbr, 1.0")
        self.browser.set_editor_text(mine)
        chosen = original.replace("theColor, 1.0", "theColor.bgr, 1.0")
        self.choose(write("chosen.glsl", chosen.encode()))
        self.browser.wait_for("pageEditor.text() === %s" % json.dumps(chosen), "the chosen file opened")
        self.assertEqual(self.saved(), ["before chosen.glsl"])
        self.assertEqual(self.js("localStorage.getItem('kelmira:work:before chosen.glsl')"), mine)
        self.assertIn("Opened chosen.glsl", self.status())
        # Opened as a save is built: it replaces the running shaders.
        self.browser.wait_for("document.getElementById('console').textContent.includes("
                              "'Kelmira.glsl reloaded: both shader programs rebuilt.')", "the opened file built")

        dropped = "Prose first.\n#beginglsl codeblock dropped\n// dropped, never spliced in\n#endglsl\n"
        self.drop(write("dropped.glsl", dropped.encode()))
        self.browser.wait_for("pageEditor.text() === %s" % json.dumps(dropped), "the dropped file opened")
        self.assertEqual(self.saved(), ["before chosen.glsl", "before dropped.glsl"])
        self.assertEqual(self.js("localStorage.getItem('kelmira:work:before dropped.glsl')"), chosen)

    def test_a_file_that_is_not_text_or_too_large_is_refused_and_the_text_stays(self):
        self.open("?keys=r")
        write = self.files()
        text = self.browser.editor_text()
        # (file, its bytes, what the refusal says)
        cases = [
            ("picture.png", b"\x89PNG\r\n\x1a\n\0\0\0\rIHDR", "it is not text (not UTF-8)"),
            ("picture.gif", b"GIF89a\x01\0\x01\0\0\0\0;", "it is not text (it has control characters)"),
            ("latin1.glsl", "// caf\xe9\n".encode("latin-1"), "it is not text (not UTF-8)"),
            ("large.glsl", b"/" * ((1 << 20) + 1), "it is larger than the 1 MiB the editor opens"),
        ]
        for name, data, reason in cases:
            with self.subTest(name):
                self.js("document.getElementById('work-status').textContent = ''")
                self.choose(write(name, data))
                said = self.browser.wait_for("document.getElementById('work-status').textContent", "the refusal")
                self.assertEqual(said, name + " is not opened: " + reason + ". The editor keeps its text.")
                self.assertEqual(self.browser.editor_text(), text)
        # A file of exactly the limit opens.
        self.choose(write("limit.glsl", b"/" * (1 << 20)))
        self.browser.wait_for("pageEditor.text().length === %d" % (1 << 20), "the file at the limit")


class SavedWorkTest(EditorCase):
    def test_pieces_of_work_saved_under_names_come_back_after_a_reload_and_are_deleted(self):
        self.open("?keys=r")
        original = self.browser.editor_text()
        first = original + "// first\n"
        second = original + "// second\n"

        def save_as(name):
            self.js("document.getElementById('work-name').value = %s" % json.dumps(name))
            self.js("document.getElementById('work-save').click()")

        save_as("  ")
        self.assertEqual(self.status(), "Type a name to save this work under.")
        self.browser.set_editor_text(first)
        save_as("first")
        self.browser.set_editor_text(second)
        save_as("second")
        self.assertEqual(self.status(), 'Saved as "second".')
        save_as("second")
        self.assertEqual(self.status(), 'Saved over "second".')

        self.browser.open_started(self.server.url("?keys=r"))
        self.browser.editor_ready()
        self.assertEqual(self.saved(), ["first", "second"])
        self.js("document.getElementById('work-list').value = 'first'")
        self.js("document.getElementById('work-open').click()")
        self.assertEqual(self.browser.editor_text(), first)
        # The text it replaced was saved already: no copy of it is added.
        self.assertEqual(self.saved(), ["first", "second"])
        self.js("document.getElementById('work-delete').click()")
        self.assertEqual(self.saved(), ["second"])
        self.assertIsNone(self.js("localStorage.getItem('kelmira:work:first')"))
        self.assertEqual(self.js("localStorage.getItem('kelmira:work:second')"), second)


class FullscreenTest(EditorCase):
    def test_the_fullscreen_button_puts_the_scene_on_the_whole_screen(self):
        self.open("?keys=r", editor=False)
        self.click("#fullscreen")
        self.browser.wait_for("document.fullscreenElement === document.getElementById('canvas')",
                              "the canvas in fullscreen")
        self.js("document.exitFullscreen()")
        self.browser.wait_for("document.fullscreenElement === null", "fullscreen left")


class ProseAndMarksTest(EditorCase):
    FILE = ("The program's text, \"quoted\", /* not a comment\n"   # 1 prose
            "uniform float notCode; // nor this\n"               # 2 prose
            "#beginglsl vertexshader v\n"                        # 3 block line
            "uniform float code; // a comment\n"                 # 4 GLSL
            "#endglsl\n"                                         # 5 block line
            "After the block's end: void main() { }\n")         # 6 prose

    def styled(self):
        """Each line's text in styled spans, as drawn."""
        return self.js("Array.from(document.querySelectorAll('#editor .cm-line')).map(l =>"
                       " Array.from(l.querySelectorAll('span[class]')).map(s => s.textContent))")

    def test_the_text_outside_the_blocks_is_plain_prose(self):
        self.open("?keys=r")
        self.browser.set_editor_text(self.FILE)
        self.browser.wait_for("document.querySelectorAll('#editor .cm-line').length === 7", "the lines drawn")
        styled = self.styled()
        for prose in (0, 1, 5):
            self.assertEqual(styled[prose], [], "line %d is prose" % (prose + 1))
        self.assertEqual(styled[2], ["#beginglsl vertexshader v"])
        self.assertEqual(styled[4], ["#endglsl"])
        self.assertEqual(styled[3], ["uniform", "float", "code", "// a comment"])

    def test_every_mark_is_at_least_one_character_wide(self):
        self.open("?keys=r")
        text = "\nvoid main()\n\n    x = 1\n"
        self.browser.set_editor_text(text)
        self.js("clearTimeout(compileTimer)")  # the marks set here alone: no build after the pause
        # (case, the diagnostic, the marked text)
        cases = [
            ("past the line's end", {"line": 2, "column": 12}, ")"),
            ("an empty line", {"line": 3, "column": 1}, ")"),
            ("an empty last line", {"line": 5, "column": 1}, "1"),
            ("an empty first line", {"line": 1, "column": 1}, "v"),
        ]
        for name, diagnostic, marked in cases:
            with self.subTest(name):
                self.js("pageEditor.setDiagnostics([%s])" % json.dumps(dict(diagnostic, message=name)))
                [mark] = self.marks()
                self.assertEqual(text[mark["from"]:mark["to"]], marked)

        # The program's own mark of a missing ';' (column past the line's end), drawn with a width.
        shipped = self.js("file.original")
        self.browser.set_editor_text(shipped.replace(*MISSING_SEMICOLON))
        self.browser.wait_for("document.querySelector('.cm-lintRange-error') !== null", "the mark")
        for mark in self.marks():
            self.assertGreater(mark["to"], mark["from"], mark)
        self.assertGreater(self.js("Math.min(...Array.from(document.querySelectorAll('.cm-lintRange-error'))"
                                   ".map(e => e.getBoundingClientRect().width))"), 0)


if __name__ == "__main__":
    unittest.main()
