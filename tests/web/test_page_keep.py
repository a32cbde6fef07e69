"""No work lost on the page, in real headless Chromium: the editor's text kept
for each file it came from (the shipped one, each share link's) across a
reload and a link pasted into the open page, Original giving back that file,
the share confirmation kept; Escape ending the scene and Start again running
it; Ctrl+S downloading from the editor only; a phone's width.
"""
import json
import os
import tempfile
import time
import unittest

import webpage

SHIPPED_KEY = "kelmira:Kelmira.glsl"
RELOADED = "Kelmira.glsl reloaded: both shader programs rebuilt."
CTRL = 2
META = 4


def link_keys(browser):
    return browser.evaluate("Object.keys(localStorage).filter(k => k.startsWith('kelmira:link:')).sort()")


def note(browser):
    return browser.evaluate("document.getElementById('file-note').textContent")


def reloads(browser):
    return browser.evaluate("document.getElementById('console').textContent").count(RELOADED)


def press_with(browser, modifiers, key="s", code="KeyS", virtual=83):
    """A letter pressed with Ctrl or Cmd held, as a keyboard gives it."""
    held = {CTRL: ("Control", "ControlLeft", 17), META: ("Meta", "MetaLeft", 91)}[modifiers]
    browser._key("rawKeyDown", held[0], held[1], held[2], modifiers)
    browser._key("rawKeyDown", key, code, virtual, modifiers)
    browser._key("keyUp", key, code, virtual, modifiers)
    browser._key("keyUp", held[0], held[1], held[2], 0)


class BrowserCase(unittest.TestCase):
    def open(self, query="?keys=r", **browser_args):
        self.server = webpage.PageServer()
        self.addCleanup(self.server.close)
        self.browser = webpage.Browser(**browser_args)
        self.addCleanup(self.browser.close)
        return self.load(self.server.url(query))

    def load(self, url):
        """url as a new page (never a jump within the page shown)."""
        self.browser.call("Page.navigate", url="about:blank")
        state = self.browser.open_started(url)
        self.browser.editor_ready()
        return state

    def share_link(self, text):
        return self.browser.evaluate(
            "shareCode(%s).then(code => location.href.split('#')[0] + '#glsl=' + code)" % json.dumps(text),
            await_promise=True)


class KeptForEachFileTest(BrowserCase):
    def test_each_file_keeps_its_edit_through_reloads_and_pasted_links(self):
        self.open()
        url = self.server.url("?keys=r")
        shipped = self.browser.editor_text()
        mine = shipped.replace("theColor, 1.0", "theColor.bgr, 1.0")
        linked = shipped.replace("theColor, 1.0", "theColor.grb, 1.0") + "// from a link\n"
        theirs_edited = linked + "// and edited\n"
        link = self.share_link(linked)

        self.browser.set_editor_text(mine)
        self.browser.wait_for("localStorage.getItem(%s) !== null" % json.dumps(SHIPPED_KEY), "the edit kept")

        # The link pasted into the open page: its file opens and builds; the work before stays kept.
        built = reloads(self.browser)
        self.browser.evaluate("window.samePage = true")
        self.browser.call("Page.navigate", url=link)
        self.browser.wait_for("pageEditor.text() === %s" % json.dumps(linked), "the link's file")
        self.assertTrue(self.browser.evaluate("window.samePage === true"), "the page loaded again")
        self.browser.wait_for("document.getElementById('console').textContent.split(%s).length > %d"
                              % (json.dumps(RELOADED), built + 1), "the link's file built")
        self.assertEqual(self.browser.evaluate("localStorage.getItem(%s)" % json.dumps(SHIPPED_KEY)), mine)
        self.assertIn("from a share link", note(self.browser))
        self.assertEqual(link_keys(self.browser), [])  # the link's file as it came: nothing to keep

        # An edit of the link's file, kept for it and back after a reload of the link.
        self.browser.set_editor_text(theirs_edited)
        self.browser.wait_for("Object.keys(localStorage).some(k => k.startsWith('kelmira:link:'))", "the edit kept")
        self.load(link)
        self.assertEqual(self.browser.editor_text(), theirs_edited)
        self.assertIn("your edited copy", note(self.browser))
        # The shipped file's own edit is back after a reload without the link.
        self.load(url)
        self.assertEqual(self.browser.editor_text(), mine)
        self.assertIn("your edited copy", note(self.browser))

        # Original gives back the file the text came from, whichever that is.
        cases = [("a share link's", link, linked), ("the shipped", url, shipped)]
        for name, address, original in cases:
            with self.subTest(name):
                self.load(address)
                self.browser.evaluate("document.getElementById('original').click()")
                self.assertEqual(self.browser.editor_text(), original)
                self.assertNotIn("edited", note(self.browser))
        self.assertEqual(link_keys(self.browser), [])
        self.assertIsNone(self.browser.evaluate("localStorage.getItem(%s)" % json.dumps(SHIPPED_KEY)))

    def test_the_fragment_taken_off_goes_back_to_the_shipped_files_work(self):
        self.open()
        shipped = self.browser.editor_text()
        mine = shipped + "// mine\n"
        self.browser.set_editor_text(mine)
        self.browser.wait_for("localStorage.getItem(%s) !== null" % json.dumps(SHIPPED_KEY), "the edit kept")
        link = self.share_link(shipped + "// linked\n")
        self.browser.call("Page.navigate", url=link)
        self.browser.wait_for("pageEditor.text().endsWith('// linked\\n')", "the link's file")
        self.browser.evaluate("location.hash = ''")
        self.browser.wait_for("pageEditor.text() === %s" % json.dumps(mine), "the shipped file's work")
        self.assertIn("your edited copy", note(self.browser))

    def test_the_share_confirmation_stays_until_the_next_action(self):
        self.open("")
        self.browser.evaluate("document.getElementById('share').click()")
        said = self.browser.wait_for("document.getElementById('notice').textContent", "the confirmation")
        self.assertIn("Share link", said)
        self.browser.wait_more_frames(3)
        self.assertEqual(self.browser.evaluate("document.getElementById('notice').textContent"), said)
        self.assertTrue(self.browser.evaluate("document.getElementById('share-link').value.includes('#glsl=')"))
        box = self.browser.evaluate("document.getElementById('canvas').getBoundingClientRect().toJSON()")
        self.browser.drag("mouse", (box["x"] + 10, box["y"] + 10), [(box["x"] + 10, box["y"] + 10)])
        self.assertEqual(self.browser.evaluate("document.getElementById('notice').textContent"), "")


class EscapeTest(BrowserCase):
    def stopped_shown(self):
        return self.browser.evaluate(
            "[getComputedStyle(document.getElementById('stopped')).display !== 'none',"
            " getComputedStyle(document.getElementById('canvas')).visibility]")

    def test_escape_ends_the_scene_and_start_again_runs_it_with_the_editors_text(self):
        self.open("")
        shipped = self.browser.editor_text()
        for round_ in (1, 2):
            with self.subTest(round=round_):
                self.browser.evaluate("document.getElementById('canvas').focus()")
                self.browser.press("Escape")
                self.browser.wait_for("events.filter(e => e === 'closed').length === %d" % round_, "Escape")
                drawn = self.browser.state()["framesDrawn"]
                self.assertEqual(self.stopped_shown(), [True, "hidden"])
                self.assertTrue(self.browser.evaluate("document.activeElement.id === 'start-again'"))
                # Edited while stopped: nothing is built until the scene runs again.
                edited = shipped.replace("theColor, 1.0", "theColor.bgr, 1.0") + "// round %d\n" % round_
                built = reloads(self.browser)
                self.browser.set_editor_text(edited)
                time.sleep(0.5)  # past the editor's pause before it builds
                self.assertEqual(self.browser.state()["framesDrawn"], drawn, "a frame after Escape")
                self.assertEqual(reloads(self.browser), built)

                self.browser.evaluate("document.getElementById('start-again').click()")
                self.browser.wait_more_frames(2)
                state = self.browser.state()
                self.assertFalse(state["stopped"])
                self.assertEqual(self.stopped_shown(), [False, "visible"])
                self.assertEqual(self.browser.editor_text(), edited)
                self.assertEqual(reloads(self.browser), built + 1)
                self.assertIsNotNone(self.browser.canvas_picture().getbbox())
                # Keys reach the scene again.
                self.browser.evaluate("document.getElementById('canvas').focus()")
                self.browser.press("w")
                self.assertNotEqual(self.browser.state()["wireframe"], state["wireframe"])


class SaveKeyTest(BrowserCase):
    def downloads_to(self, browser):
        folder = tempfile.TemporaryDirectory(prefix="kelmira-downloads-")
        self.addCleanup(folder.cleanup)
        browser.call("Browser.setDownloadBehavior", _browser=True, behavior="allow", downloadPath=folder.name)
        return folder.name

    def test_ctrl_s_does_nothing_outside_the_editor(self):
        self.open("")
        folder = self.downloads_to(self.browser)
        before = self.browser.state()
        # (where the focus is, the modifier)
        elsewhere = [("#canvas", CTRL), ("#canvas", META), ("#resolution", CTRL), ("#apply", CTRL), ("body", CTRL)]
        for selector, modifiers in elsewhere:
            with self.subTest(selector=selector, modifiers=modifiers):
                self.browser.evaluate("document.querySelector(%s).focus()" % json.dumps(selector))
                press_with(self.browser, modifiers)
                after = self.browser.state()
                self.assertEqual((after["animation"], after["step"]), (before["animation"], before["step"]))
        # The one download a page may make unasked is the editor's, of the text as it is now: no
        # press above took it.
        text = self.browser.editor_text() + "// after the presses elsewhere\n"
        self.browser.set_editor_text(text)
        self.browser.evaluate("pageEditor.cm.focus()")
        press_with(self.browser, CTRL)
        self.assertEqual(self.wait_download(folder), ["Kelmira.glsl"])
        with open(os.path.join(folder, "Kelmira.glsl")) as f:
            self.assertEqual(f.read(), text)

    def test_ctrl_s_or_cmd_s_in_the_editor_downloads_the_file(self):
        for modifiers in (CTRL, META):
            with self.subTest(modifiers=modifiers):
                # A browser of its own for each: a page downloads one file unasked.
                self.open("")
                folder = self.downloads_to(self.browser)
                text = self.browser.editor_text() + "// saved by key\n"
                self.browser.set_editor_text(text)
                self.browser.evaluate("pageEditor.cm.focus()")
                press_with(self.browser, modifiers)
                self.assertEqual(self.wait_download(folder), ["Kelmira.glsl"])
                with open(os.path.join(folder, "Kelmira.glsl")) as f:
                    self.assertEqual(f.read(), text)
                self.assertEqual(self.browser.editor_text(), text)  # the key typed nothing

    def wait_download(self, folder):
        deadline = time.monotonic() + webpage.DEADLINE
        while True:
            names = sorted(f for f in os.listdir(folder) if not f.endswith(".crdownload"))
            if names:
                return names
            self.assertLess(time.monotonic(), deadline, "no download")
            time.sleep(0.05)


class PhoneTest(BrowserCase):
    def test_at_a_phones_width_nothing_scrolls_sideways_and_the_panels_stack(self):
        self.server = webpage.PageServer()
        self.addCleanup(self.server.close)
        self.browser = webpage.Browser()
        self.addCleanup(self.browser.close)
        self.browser.call("Emulation.setDeviceMetricsOverride", width=390, height=844, deviceScaleFactor=3,
                          mobile=True)
        self.load(self.server.url("?keys=r"))
        broken = self.browser.editor_text().replace("fragColor = vec4(theColor, 1.0);",
                                                    "fragColor = vec4(theColour, 1.0);")
        # (what the page shows, how it comes to show it)
        cases = [
            ("at start", "0"),
            ("errors listed", "pageEditor.setText(%s); document.getElementById('apply').click()" % json.dumps(broken)),
            ("a share link", "document.getElementById('share').click()"),
            ("stopped by Escape", "document.getElementById('canvas').focus()"),
        ]
        for name, action in cases:
            with self.subTest(name):
                self.browser.evaluate(action)
                if name == "errors listed":
                    self.browser.wait_for("document.querySelectorAll('#shader-errors li').length > 0", "errors")
                elif name == "a share link":
                    self.browser.wait_for("document.getElementById('share-link').value", "the link")
                elif name == "stopped by Escape":
                    self.browser.press("Escape")
                    self.browser.wait_for("events.includes('closed')", "Escape")
                self.assertEqual(self.browser.evaluate("innerWidth"), 390)
                self.assertLessEqual(self.browser.evaluate("document.scrollingElement.scrollWidth"), 390)
        # One column, the scene first; the panels' sections one under another, each within the width.
        boxes = self.browser.evaluate(
            "(() => { const box = (e) => { const r = e.getBoundingClientRect();"
            "  return {name: e.id || e.querySelector('h2').id, left: r.left, right: r.right, top: r.top,"
            "          bottom: r.bottom}; };"
            " return [['#scene', '#work', '#panels'].map((s) => box(document.querySelector(s))),"
            "         Array.from(document.querySelectorAll('#panels > section'), box)]; })()")
        for column in boxes:
            for above, below in zip(column, column[1:]):
                with self.subTest(box=below["name"]):
                    self.assertGreaterEqual(below["top"], above["bottom"] - 0.5, "beside %s" % above["name"])
            for b in column:
                self.assertGreaterEqual(b["left"], 0, b["name"])
                self.assertLessEqual(b["right"], 390, b["name"])
        self.assertGreaterEqual(len(boxes[1]), 3)


if __name__ == "__main__":
    unittest.main()
