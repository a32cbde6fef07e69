"""The browser page in real headless Chromium on SwiftShader: its pictures
against the desktop Lab's headless pictures of the same state, live editing,
real key events, and a browser without WebGL2.

Tolerance for two different software rasterisers (SwiftShader here, Mesa's
llvmpipe for the Lab): at most 0.1% of the pixels of either picture may have
no pixel within 48 (of 255, in every channel) in the other picture's 3x3
neighbourhood of the same place. The two differ by at most 0.006% (29
pixels) on this machine; a picture of a state six arrow presses away differs
by 0.7%, one of another normal mode by 1.5% or more.
"""
import json
import math
import os
import shutil
import struct
import tempfile
import unittest

import webpage

DISTANCE = 48
TOLERANCE = 0.001

# The states compared: start, fill, each normal mode, a higher resolution,
# another view, culling off; frames as the Lab's --frames.
STATES = [
    ("start", "", 1),
    ("fill", "w", 1),
    ("normals and edges", "n", 1),
    ("normals under the scene", "n n", 1),
    ("normals under the filled scene", "w n n", 1),
    ("resolution 12", "M M M M M M M M", 1),
    ("another view", " ".join(["Left"] * 30 + ["Up"] * 20), 1),
    ("culling off, normals of back faces", "w c n", 1),
    ("fewer triangles, animated", "w m n", 25),
]


def page_query(keys, frames):
    query = "?overlay=0&frames=%d" % frames
    if keys:
        query += "&keys=" + keys.replace(" ", "+")
    return query


def lab_state(console):
    """The state line KelmiraLab prints after a headless picture, as a dict."""
    line = next(l for l in console.splitlines() if l.startswith("Kelmira Lab state: "))
    fields = dict(part.strip().split(" ", 1) for part in line[len("Kelmira Lab state: "):].split(","))
    return {
        "resolution": int(fields["resolution"]),
        "normalMode": int(fields["normal"].split()[-1]),
        "wireframe": fields["wireframe"] == "on",
        "culling": fields["culling"] == "on",
        "animation": fields["animation"],
        "step": float(fields["step"]),
        "phase": float(fields["phase"]),
        "azimuth": fields["azimuth"],  # as shown: "-17.19 deg"
        "elevation": fields["elevation"],
    }


def shown_degrees(radians):
    """An angle of the page's state as the Lab's state line shows it: degrees
    as a float, to 2 decimals."""
    degrees = struct.unpack("f", struct.pack("f", radians * (180.0 / 3.141592653589793)))[0]
    return "%.2f deg" % degrees


def page_fields(state):
    """The page's state in the fields and form of lab_state."""
    fields = dict(state)
    fields["azimuth"] = shown_degrees(state["azimuth"])
    fields["elevation"] = shown_degrees(state["elevation"])
    return fields


def lab_available():
    return os.access(webpage.LAB_EXE, os.X_OK) and bool(os.environ.get("DISPLAY"))


class PageTest(unittest.TestCase):
    def setUp(self):
        self.server = webpage.PageServer()
        self.browser = webpage.Browser()
        self.addCleanup(self.server.close)
        self.addCleanup(self.browser.close)

    def open_still(self, keys=""):
        """The interactive page with the animation paused, so its picture holds still."""
        state = self.browser.open_started(self.server.url("?keys=" + "+".join(["r"] + keys.split())))
        self.assertEqual(state["animation"], "paused")
        self.browser.wait_more_frames()
        self.browser.editor_ready()
        return state


@unittest.skipUnless(lab_available(), "needs KelmiraLab and an X display")
class PicturesTest(PageTest):
    def test_each_state_looks_as_the_desktop_lab_draws_it(self):
        with tempfile.TemporaryDirectory() as directory:
            for name, keys, frames in STATES:
                with self.subTest(name):
                    state = self.browser.open_started(self.server.url(page_query(keys, frames)))
                    self.browser.wait_frames_drawn()
                    web = self.browser.canvas_picture()
                    lab, console = webpage.lab_picture(keys, frames, directory)
                    state = self.browser.state()
                    expected = lab_state(console)
                    shown = page_fields(state)
                    for field, value in expected.items():
                        self.assertEqual(shown[field], value, field)
                    self.assertEqual(state["framesDrawn"], frames)
                    console = self.browser.evaluate("document.getElementById('console').textContent")
                    self.assertNotIn("OpenGL ERROR", console)
                    distance = webpage.picture_distance(web, lab, DISTANCE)
                    self.assertLessEqual(distance, TOLERANCE)

    def test_the_comparison_tells_states_apart(self):
        with tempfile.TemporaryDirectory() as directory:
            self.browser.open_started(self.server.url(page_query("", 1)))
            self.browser.wait_frames_drawn()
            web = self.browser.canvas_picture()
            for keys in ("w", "n", "Left Left Left Left Left Left"):
                with self.subTest(keys):
                    lab, _ = webpage.lab_picture(keys, 1, directory)
                    self.assertGreater(webpage.picture_distance(web, lab, DISTANCE), 4 * TOLERANCE)

    def test_barycentric_wireframe_draws_the_same_edges(self):
        with tempfile.TemporaryDirectory() as directory:
            for keys in ("", "n n", "M M M M"):
                with self.subTest(keys):
                    state = self.browser.open_started(self.server.url(page_query(keys, 1) + "&wireframe=edges"))
                    self.assertEqual(state["wireframeMethod"], "barycentric edges")
                    self.browser.wait_frames_drawn()
                    web = self.browser.canvas_picture()
                    lab, _ = webpage.lab_picture(keys, 1, directory)
                    self.assertLessEqual(webpage.picture_distance(web, lab, DISTANCE), EDGES_TOLERANCE)


# Edges found by the fragments' barycentric coordinates are about a pixel
# wide, as GL's lines are, but cover other pixels along the way: they differ
# from the Lab's by up to 0.1% here (0.0006% for the rasterisers' lines).
EDGES_TOLERANCE = 0.003


class AddressTest(PageTest):
    def test_the_same_address_gives_the_same_picture(self):
        query = page_query("w n n M M Left Up", 7)
        pictures = []
        for _ in range(2):
            self.browser.open_started(self.server.url(query))
            self.browser.wait_frames_drawn()
            pictures.append(self.browser.canvas_picture())
        self.assertTrue(webpage.ImageChops.difference(*pictures).getbbox() is None)

    def test_a_bad_address_says_what_is_wrong(self):
        self.browser.open(self.server.url("?keys=w+Home"))
        self.browser.wait_for("events.includes('bad-address')", "the page to refuse the address")
        console = self.browser.evaluate("document.getElementById('console').textContent")
        self.assertIn("Kelmira: unknown key name 'Home' in keys", console)
        self.assertTrue(self.browser.evaluate("getComputedStyle(document.getElementById('message')).display "
                                              "!== 'none'"))


class LiveEditTest(PageTest):
    BROKEN = "fragColor = vec4(theColour, 1.0);"

    def editor_text(self):
        return self.browser.editor_text()

    def apply(self, text):
        self.browser.set_editor_text(text)
        self.browser.evaluate("document.getElementById('apply').click()")

    def errors_shown(self):
        """The first line of each item of the error list."""
        return [item["head"] for item in self.items_shown()]

    def items_shown(self):
        """The error list's items: the first line, whether it is a link, and
        the lines under it."""
        return self.browser.evaluate(
            "Array.from(document.querySelectorAll('#shader-errors li')).map(li => {"
            " const pre = li.querySelector('pre');"
            " return {head: li.firstChild.textContent, link: li.firstChild.tagName === 'A',"
            " lines: pre ? pre.textContent.split('\\n') : []}; })")

    def test_a_broken_edit_shows_its_error_and_keeps_the_picture(self):
        self.open_still("w")
        before = self.browser.canvas_picture()
        text = self.editor_text()
        broken = text.replace("fragColor = vec4(theColor, 1.0);", self.BROKEN)
        self.assertNotEqual(broken, text)
        line = broken.split("\n").index("    " + self.BROKEN) + 1
        self.apply(broken)
        self.browser.wait_more_frames()

        shown = self.errors_shown()[0]
        self.assertTrue(shown.startswith("Kelmira.glsl:%d:22: error: 'theColour' is not declared; "
                                         "did you mean 'theColor'? [" % line), shown)
        self.assertTrue(shown.endswith("] (block fragmentShader_simple)"), shown)
        self.assertEqual(self.browser.evaluate("document.getElementById('shader-status').textContent"),
                         "Kelmira.glsl has errors: the running shaders are kept.")
        after = self.browser.canvas_picture()
        self.assertIsNone(webpage.ImageChops.difference(before, after).getbbox())

        # Mended, and changed on purpose: the new shaders draw at once.
        self.apply(text.replace("fragColor = vec4(theColor, 1.0);", "fragColor = vec4(theColor.bgr, 1.0);"))
        self.browser.wait_more_frames()
        self.assertEqual(self.errors_shown(), [])
        self.assertFalse(self.browser.state()["shaderHasErrors"])
        swapped = self.browser.canvas_picture()
        r, g, b = before.split()
        expected = webpage.Image.merge("RGB", (b, g, r))
        self.assertLessEqual(webpage.picture_distance(swapped, expected, 2), 0.0)

    # The mistakes of the desktop's table (tests/app/ShaderReloadGlTest.cpp):
    # (name, text replaced, replacement, where: (text after which, token), or
    # (text after which, token, True) for just past the token, or a line
    # number's finder; the start of the plain words).
    MISTAKES = [
        ("missing semicolon", "* vertNormal);\n    float", "* vertNormal)\n    float",
         ("vertexShader_PosColorOnly2\n", "* vertNormal)", True), "expected ';' after ')'"),
        ("undeclared name", "dot(n, lightDir)", "dot(n, lightDr)", ("vertexShader_PosColorOnly2\n", "lightDr"),
         "'lightDr' is not declared; did you mean 'lightDir'?"),
        ("vec3 into vec4", "fragColor = vec4(theColor, 1.0);", "fragColor = theColor;",
         ("fragmentShader_simple\n", "fragColor = theColor"), "a vec3 cannot be assigned to a vec4"),
        ("wrong swizzle", "vec4(theColor, 1.0)", "vec4(theColor.xyw, 1.0)", ("fragmentShader_simple\n", "xyw"),
         "'xyw' is not a component selection of 'theColor', a vec3"),
        ("misspelt built-in", "normalize(normalMatrix", "normalise(normalMatrix",
         ("vertexShader_PosColorOnly2\n", "normalise"), "there is no function 'normalise'; did you mean 'normalize'?"),
        ("missing brace", "vec4(theColor, 1.0);\n}\n", "vec4(theColor, 1.0);\n",
         ("fragmentShader_simple\n", "vec4(theColor, 1.0);", True), "expected '}' before the end of the block"),
        ("error on a tab-indented line", "    float diffuse = max(dot(n, lightDir)",
         "\tfloat diffuse = max(dot(n, lightDr)", ("vertexShader_PosColorOnly2\n", "lightDr"),
         "'lightDr' is not declared"),
        ("deleted #endglsl", "}\n#endglsl\n", "}\n",
         lambda t: (t.count("\n", 0, t.index("}\n\n\nThe fragment shader")) + 2, 0),
         "block vertexShader_PosColorOnly2 (line 17) has no #endglsl"),
        ("renamed block", "fragmentshader fragmentShader_simple", "fragmentshader fragmentShader_Simple",
         lambda t: (t.count("\n", 0, t.index("fragmentShader_Simple")) + 1, 0),
         "a program asks for block 'fragmentShader_simple', which the file lacks; "
         "did you mean 'fragmentShader_Simple'"),
        ("varying name mismatch", lambda t: LiveEditTest.in_plain_vertex(t, "theColor", "theColour"), None,
         ("fragmentShader_simple\n", "theColor"),
         "the fragment shader reads 'theColor', which the vertex shader does not write (it writes 'theColour', "
         "line 26)"),
        ("wrong type between stages",
         lambda t: t.replace("in vec3 theColor;\nout vec4", "in vec4 theColor;\nout vec4").replace(
             "fragColor = vec4(theColor, 1.0);", "fragColor = theColor;"), None,
         ("fragmentShader_simple\n", "theColor"),
         "the fragment shader reads 'theColor' as a vec4, but the vertex shader writes it as a vec3"),
        ("output never written", "    theColor = vertColor * (ambient + (1.0 - ambient) * diffuse);\n", "",
         ("vertexShader_PosColorOnly2\n", "theColor"),
         "the vertex shader declares the output 'theColor' but never writes it"),
        ("uniform misspelt", lambda t: LiveEditTest.in_plain_vertex(t, "projectionMatrix", "projectionMatrx"), None,
         ("vertexShader_PosColorOnly2\n", "projectionMatrx"),
         "the program sets the uniform 'projectionMatrix', but this block declares 'projectionMatrx'"),
        ("comment left open", "    // Normals need", "    /* Normals need", ("vertexShader_PosColorOnly2\n", "/* Normals"),
         "this '/*' is never closed with '*/'"),
        ("minus sign pasted", "(1.0 - ambient)", "(1.0 \u2212 ambient)", ("vertexShader_PosColorOnly2\n", "\u2212"),
         "U+2212 MINUS SIGN, which looks like '-', is not ASCII; GLSL needs '-' here"),
        ("gl_FragColor in a 330 block", "    fragColor = vec4(theColor, 1.0);", "    gl_FragColor = vec4(theColor, 1.0);",
         ("fragmentShader_simple\n", "gl_FragColor"),
         "'gl_FragColor' is not for a #version 330 block: write the output this block declares, 'fragColor'"),
        ("assignment as condition", "    float diffuse = max(dot(n, lightDir), 0.0);\n",
         "    float diffuse = max(dot(n, lightDir), 0.0);\n    if (diffuse = 0.0) diffuse = 0.1;\n",
         ("vertexShader_PosColorOnly2\n", "= 0.0)"), "this '=' assigns to 'diffuse' instead of comparing; did you mean '=='?"),
        ("version line deleted", "fragmentShader_simple\n#version 330 core\n", "fragmentShader_simple\n",
         ("fragmentShader_simple\n", "in vec3 theColor"), "this block has no #version line"),
        ("wrong type between stages, failing at a use", "in vec3 theColor;\nout vec4", "in vec4 theColor;\nout vec4",
         ("fragmentShader_simple\n", "theColor"),
         "the fragment shader reads 'theColor' as a vec4, but the vertex shader writes it as a vec3"),
        # The desktop builds these and warns; WebGL refuses them, in the same words.
        ("whole number in a float expression", "(1.0 - ambient)", "(1 - ambient)",
         ("vertexShader_PosColorOnly2\n", "1 - ambient"),
         "'1' is a whole number where a float is needed: GLSL ES (the page, WebGL, phones) needs '1.0' here"),
        ("whole number for a float argument", "max(dot(n, lightDir), 0.0)", "max(dot(n, lightDir), 0)",
         ("max(dot(n, lightDir), ", "0)"),
         "'0' is a whole number where a float is needed: GLSL ES (the page, WebGL, phones) needs '0.0' here"),
    ]

    @staticmethod
    def in_plain_vertex(text, old, new):
        start = text.index("vertexShader_PosColorOnly2\n")
        end = text.index("#endglsl\n", start)
        return text[:start] + text[start:end].replace(old, new) + text[end:]

    @staticmethod
    def place(text, where):
        if callable(where):
            return where(text)
        at = text.index(where[1], text.index(where[0]))
        if len(where) > 2:
            at += len(where[1])
        line_start = text.rfind("\n", 0, at) + 1
        return text.count("\n", 0, at) + 1, at - line_start + 1

    def test_each_mistake_is_reported_where_and_as_the_desktop_reports_it(self):
        self.open_still()
        text = self.editor_text()
        for name, old, new, where, words in self.MISTAKES:
            with self.subTest(name):
                broken = old(text) if callable(old) else text.replace(old, new, 1)
                self.assertNotEqual(broken, text)
                self.apply(broken)
                self.browser.wait_more_frames()
                state = self.browser.state()
                self.assertTrue(state["shaderHasErrors"])
                first = state["shaderDiagnostics"][0]
                self.assertEqual((first["line"], first["column"]), self.place(broken, where), first)
                self.assertTrue(first["message"].startswith(words), first)
                shown = self.items_shown()
                at = "%d:%d" % (first["line"], first["column"]) if first["column"] else "%d" % first["line"]
                cause = [item for item in shown if item["head"].startswith("Kelmira.glsl:" + at + ": error: " + words)]
                self.assertEqual(len(cause), 1, shown)
                # One short item, the last: nothing else follows from the one mistake.
                self.assertIs(shown[-1], cause[0], shown)
                self.assertLessEqual(1 + len(cause[0]["lines"]), 4, shown)

    def test_an_edit_to_a_block_the_page_does_not_run_says_so(self):
        self.open_still()
        text = self.editor_text()
        edited = text.replace("const float normalLength = 0.3;", "const float normalLength = 0.5;")
        self.assertNotEqual(edited, text)
        self.apply(edited)
        self.browser.wait_more_frames()
        state = self.browser.state()
        self.assertFalse(state["shaderHasErrors"])
        begin = edited.split("\n").index("#beginglsl geometryshader geomShaderNormals") + 1
        self.assertEqual([(d["line"], d["severity"], d["message"]) for d in state["shaderDiagnostics"]],
                         [(begin, "note", "this build draws the normals with its own block vertexShader_NormalLines "
                           "instead of geomShaderNormals: the edit is checked, not drawn")])
        # Still checked: an output it never writes is an error, as on the desktop.
        self.apply(edited.replace("        theColor = edgeColor;\n", "").replace(
            "        theColor = normalColor;\n", ""))
        self.browser.wait_more_frames()
        first = self.browser.state()["shaderDiagnostics"][0]
        self.assertEqual(first["message"], "the geometry shader declares the output 'theColor' but never writes it")

    def test_a_broken_block_structure_is_reported_with_its_line(self):
        self.open_still()
        text = self.editor_text()
        lines = text.split("\n")
        end = lines.index("#endglsl")  # the first block's end
        self.apply("\n".join(lines[:end] + lines[end + 1:]))
        self.browser.wait_more_frames()
        shown = self.items_shown()
        # The manager's message and the line it names: one item, a link to that line.
        self.assertEqual(shown[0]["head"], "GlShaderMgr::LoadShaderSource: Unexpected #beginglsl while reading "
                         "source code.")
        self.assertEqual(len(shown[0]["lines"]), 1, shown)
        self.assertRegex(shown[0]["lines"][0], r"^     Error on line \d+ of Kelmira.glsl\.$")
        self.assertTrue(shown[0]["link"])

    def caret_and_column_x(self):
        """Where the first item's caret stands and where the column it marks
        stands in the excerpt above it, in pixels from the left."""
        return self.browser.evaluate(
            "(() => { const node = document.querySelector('#shader-errors li pre').firstChild;"
            " const [excerpt, caret] = node.data.split('\\n');"
            " const first = JSON.parse(Module.UTF8ToString(Module._kelmira_state())).shaderDiagnostics[0];"
            " const x = (at) => { const r = document.createRange(); r.setStart(node, at); r.setEnd(node, at + 1);"
            "   return r.getBoundingClientRect().left; };"
            " return [x(excerpt.length + 1 + caret.indexOf('^')), x(excerpt.indexOf(' | ') + 3 + first.column - 1),"
            "   x(excerpt.indexOf(' | ') + 3 + first.column)]; })()")

    def test_each_cause_is_one_item_its_caret_under_its_column(self):
        self.open_still()
        text = self.editor_text()
        # Spaces, and a tab, before the column; each with a folded count.
        cases = [("spaces", "dot(n, lightDir)", "dot(n, lightDr)"),
                 ("a tab", "    float diffuse = max(dot(n, lightDir)", "\tfloat diffuse = max(dot(n, lightDr)")]
        for name, old, new in cases:
            with self.subTest(name):
                self.apply(text.replace(old, new, 1))
                state = self.browser.state()
                first = state["shaderDiagnostics"][0]
                self.assertGreater(first["folded"], 0)
                items = self.items_shown()
                # One item holds the whole report: the place line a link, then the
                # excerpt, the caret and the folded count as printed.
                self.assertEqual(len(items), 1, items)
                self.assertTrue(items[0]["link"])
                self.assertEqual([items[0]["head"]] + items[0]["lines"], state["shaderErrors"])
                self.assertRegex(items[0]["lines"][-1], r"^ += and %d more" % first["folded"])
                caret, column, next_column = self.caret_and_column_x()
                self.assertAlmostEqual(caret, column, delta=0.5)
                self.assertGreater(next_column - column, 3)  # a character's width: the measure sees glyphs

    def test_a_long_report_keeps_each_cause_whole_and_its_count_of_the_rest_in_the_last(self):
        self.open_still()
        # Eighty blocks more, each with a brace never closed: more lines than the status keeps.
        extra = "".join("#beginglsl vertexshader extra%d\n#version 330 core\nvoid main() {\n"
                        "    gl_Position = vec4(0.0);\n#endglsl\n" % i for i in range(80))
        self.apply(self.editor_text().replace("dot(n, lightDir)", "dot(n, lightDr)") + extra)
        state = self.browser.state()
        items = self.items_shown()
        self.assertEqual(sum(([item["head"]] + item["lines"] for item in items), []), state["shaderErrors"])
        for item in items:
            self.assertRegex(item["head"], r"^Kelmira\.glsl:\d+:\d+: error: ")
            self.assertTrue(item["link"])
            self.assertFalse([line for line in item["lines"] if line.startswith("Kelmira.glsl")], item)
        self.assertRegex(items[-1]["lines"][-1], r"^\.\.\. and \d+ more lines$")

    def test_a_page_started_with_a_broken_file_says_so_and_builds_when_mended(self):
        with tempfile.TemporaryDirectory() as directory:
            for name in os.listdir(webpage.WEB_DIR):
                if not name.startswith(".") and os.path.isfile(os.path.join(webpage.WEB_DIR, name)):
                    shutil.copy(os.path.join(webpage.WEB_DIR, name), directory)
            path = os.path.join(directory, "Kelmira.glsl")
            with open(path) as f:
                text = f.read()
            with open(path, "w") as f:
                f.write(text.replace("fragColor = vec4(theColor, 1.0);", self.BROKEN))
            server = webpage.PageServer(directory)
            self.addCleanup(server.close)
            state = self.browser.open_started(server.url())
            self.browser.wait_more_frames()
            self.assertTrue(state["shaderHasErrors"])
            console = self.browser.evaluate("document.getElementById('console').textContent")
            self.assertIn("   Above errors from compiling: fragmentShader_simple.", console)
            # After start-up's own texts, the cause in the module's words, in the list too.
            line = text.replace("fragColor = vec4(theColor, 1.0);", self.BROKEN).split("\n").index(
                "    " + self.BROKEN) + 1
            cause = "Kelmira.glsl:%d:22: error: 'theColour' is not declared; did you mean 'theColor'?" % line
            self.assertIn(cause, console)
            self.assertTrue(self.errors_shown()[0].startswith(cause), self.errors_shown())
            self.assertEqual(self.browser.canvas_picture().getbbox(), None)  # nothing drawn: no program

            self.apply(text)
            self.browser.wait_more_frames()
            self.assertFalse(self.browser.state()["shaderHasErrors"])
            self.assertIn("Kelmira.glsl reloaded: both shader programs rebuilt.",
                          self.browser.evaluate("document.getElementById('console').textContent"))
            self.assertIsNotNone(self.browser.canvas_picture().getbbox())

    def test_download_saves_the_edited_text(self):
        self.open_still()
        self.browser.set_editor_text("#beginglsl codeblock x\n#endglsl\n")
        # The download link's blob, read back instead of saved to a folder.
        text = self.browser.evaluate(
            "new Promise(done => { const click = HTMLAnchorElement.prototype.click;"
            "  HTMLAnchorElement.prototype.click = function () {"
            "    HTMLAnchorElement.prototype.click = click;"
            "    fetch(this.href).then(r => r.text()).then(t => done([this.download, t])); };"
            "  document.getElementById('download').click(); })", await_promise=True)
        self.assertEqual(text, ["Kelmira.glsl", "#beginglsl codeblock x\n#endglsl\n"])


def key_cases(start):
    """Each key in turn from the still page's start, what it changes, and the
    key table's row that acts for it (the name of that row's control):
    (pressed, row, changes)."""
    sqrt2 = math.sqrt(2.0)
    return [
        ("w", "w", {"wireframe": False}),
        ("W", "w", {"wireframe": True}),
        ("c", "c", {"culling": False}),
        ("c", "c", {"culling": True}),
        ("n", "n", {"normalMode": 1}),
        ("N", "n", {"normalMode": 2}),
        ("n", "n", {"normalMode": 0}),
        ("M", "M", {"resolution": 5}),
        ("m", "m", {"resolution": 4}),
        ("m", "m", {"resolution": 3}),
        ("m", "m", {"resolution": 3}),
        ("F", "F", {"step": start["step"] * sqrt2}),
        ("f", "f", {"step": start["step"] * sqrt2 * math.sqrt(0.5)}),
        ("Left", "Left", {"azimuth": -0.01}),
        ("Right", "Right", {"azimuth": -0.01 + 0.01}),
        ("Up", "Up", {"elevation": 0.25 + 0.01}),
        ("Down", "Down", {"elevation": 0.25 + 0.01 - 0.01}),
        ("s", "s", {"animation": "single step stopped"}),
        ("r", "r", {"animation": "running"}),
        ("R", "r", {"animation": "paused"}),
    ]


# The program's key table as the page's controls show it: each row's name and
# the label of its control (a row whose label shows no text shows its name);
# Escape has no control.
CONTROLS = {
    "Left": "Left", "Right": "Right", "Down": "Down", "Up": "Up", "r": "run (r)", "s": "step (s)",
    "c": "back-face culling (c)", "w": "wireframe (w)", "M": "+", "m": "-", "F": "faster (F)", "f": "slower (f)",
    "n": "normal mode (n)",
}


class KeysTest(PageTest):
    def check_key_cases(self, act):
        """act(pressed, row) for each key case, and the state changed as the key changes it."""
        start = self.open_still()
        for pressed, row, changes in key_cases(start):
            with self.subTest(key=pressed, changes=changes):
                before = self.browser.state()
                act(pressed, row)
                self.browser.wait_more_frames(1)  # a single step is taken by the next frame
                after = self.browser.state()
                for field, value in changes.items():
                    self.assertEqual(after[field], value, field)
                for field in ("resolution", "normalMode", "wireframe", "culling", "step", "azimuth", "elevation"):
                    if field not in changes:
                        self.assertEqual(after[field], before[field], field)

    # Each key pressed as real input events, and what it changes.
    def test_key_presses_change_the_state_as_the_keys_do(self):
        self.check_key_cases(lambda pressed, row: self.browser.press(pressed))

    # Each key's control clicked: the same changes.
    def test_key_controls_change_the_state_as_their_keys_do(self):
        self.check_key_cases(lambda pressed, row: self.browser.evaluate(
            "document.querySelector(%s).click()" % json.dumps("button[data-key='%s']" % row)))

    @unittest.skipUnless(lab_available(), "needs KelmiraLab and an X display")
    def test_pressed_keys_leave_the_state_the_labs_keys_leave(self):
        keys = "w n M M Left Left Up c F s"
        self.browser.open_started(self.server.url())
        for key in keys.split():
            self.browser.press(key)
        self.browser.wait_more_frames(1)  # the single step of s is taken by the next frame
        state = self.browser.state()
        with tempfile.TemporaryDirectory() as directory:
            _, console = webpage.lab_picture(keys, 1, directory)
        expected = lab_state(console)
        del expected["phase"]  # the page has drawn frames of its own meanwhile
        shown = page_fields(state)
        for field, value in expected.items():
            self.assertEqual(shown[field], value, field)
        # The Lab shows the angles to 2 decimals; the page's are the keys' own.
        self.assertEqual((state["azimuth"], state["elevation"]), (-0.01 - 0.01, 0.25 + 0.01))

    def test_keys_typed_into_the_editor_stay_there(self):
        self.open_still()
        self.browser.set_editor_text("")
        self.browser.evaluate("pageEditor.cm.focus()")
        for key in "wcnM":
            self.browser.press(key)
        self.assertEqual(self.browser.editor_text(), "wcnM")
        state = self.browser.state()
        self.assertEqual((state["wireframe"], state["culling"], state["normalMode"], state["resolution"]),
                         (True, True, 0, 4))

    def test_held_speed_keys_stop_at_their_bounds_and_the_page_goes_on(self):
        """F and f pressed thousands of times: the step stays finite and above
        0 (an infinite one was no JSON, and the page stayed black), and the
        page goes on drawing the scene."""
        for key, in_bounds in (("F", lambda step: 2.0 ** 52 <= step < 2.0 ** 52 * 2 ** 0.5),
                               ("f", lambda step: 2.0 ** -52 * 0.5 ** 0.5 < step <= 2.0 ** -52)):
            with self.subTest(key=key):
                state = self.browser.open_started(self.server.url("?keys=" + "+".join([key] * 2500)))
                self.assertTrue(in_bounds(state["step"]), state["step"])
                self.assertTrue(0 <= state["phase"] < 1, state["phase"])
                self.browser.wait_more_frames()
                self.assertIsNotNone(self.browser.canvas_picture().getbbox(), "the scene is drawn")

    def test_escape_stops_the_program_and_says_so(self):
        self.browser.open_started(self.server.url())
        self.browser.press("Escape")
        self.browser.wait_for("events.includes('closed')", "the program to stop")
        drawn = self.browser.state()["framesDrawn"]
        self.assertTrue(self.browser.state()["stopped"])
        message = self.browser.evaluate("document.getElementById('stopped').textContent")
        self.assertIn("Kelmira has stopped: Escape ends the program", message)
        self.assertTrue(self.browser.evaluate("document.getElementById('stopped').offsetParent !== null"),
                        "the stopped scene's box is shown")
        self.browser.evaluate("new Promise(done => setTimeout(done, 200))", await_promise=True)
        self.assertEqual(self.browser.state()["framesDrawn"], drawn)


class ControlsTest(PageTest):
    def test_controls_call_the_keys(self):
        self.open_still()
        clicks = [
            ("[data-key='w']", {"wireframe": False}),
            ("[data-mode='2']", {"normalMode": 2}),
            ("[data-mode='0']", {"normalMode": 0}),
            ("[data-key='M']", {"resolution": 5}),
            ("[data-key='Left']", {"azimuth": -0.01}),
            ("[data-key='c']", {"culling": False}),
        ]
        for selector, changes in clicks:
            with self.subTest(selector):
                self.browser.evaluate("document.querySelector(%s).click()" % json.dumps(selector))
                state = self.browser.state()
                for field, value in changes.items():
                    self.assertEqual(state[field], value, field)
        self.browser.evaluate("const r = document.getElementById('resolution'); r.value = 40;"
                              "r.dispatchEvent(new Event('input'))")
        self.assertEqual(self.browser.state()["resolution"], 40)
        pressed = self.browser.evaluate(
            "['c', 'w', 'r'].map(k => document.querySelector(`button[data-key='${k}']`).getAttribute('aria-pressed'))")
        self.assertEqual(pressed, ["false", "false", "false"])

    def test_the_key_controls_are_the_key_tables_rows(self):
        self.open_still()
        shown = self.browser.evaluate(
            "Array.from(document.querySelectorAll('button[data-key]')).map(b => [b.dataset.key, b.textContent, b.title])")
        self.assertEqual({key: label for key, label, _ in shown}, CONTROLS)
        self.assertEqual(len(shown), len(CONTROLS))
        titles = {key: title for key, _, title in shown}
        self.assertEqual(titles["M"], "Press 'M' (mesh) to increase the mesh resolution. (key M)")
        self.assertEqual(titles["f"], "Press 'F'(faster) or 'f' (slower) to speed up or slow down the animation. (key f)")
        self.assertEqual(titles["Up"], "Use Arrow Keys to adjust the view angle. (key Up)")
        # Each control has its place on the page: none is left to the list of further keys.
        self.assertTrue(self.browser.evaluate("document.getElementById('more-keys').hidden"))
        table = json.loads(self.browser.evaluate("Module.UTF8ToString(Module._kelmira_keys())"))
        self.assertEqual({row["name"] for row in table if row["label"] is not None}, set(CONTROLS))
        self.assertEqual(self.browser.evaluate("document.getElementById('key-hint').textContent"),
                         "The keys work on the page too: " + " ".join(row["name"] for row in table) + ".")

    def test_the_panels_list_the_scene_tables_parts_and_meshes(self):
        state = self.open_still()
        table = webpage.scene_table()
        parts = [part["name"] for part in table["parts"]]
        self.assertEqual([part["name"] for part in state["parts"]], parts)
        titles = self.browser.evaluate(
            "Array.from(document.getElementById('matrices').children).map(m => m.firstChild.textContent)")
        self.assertEqual(titles, ["projection", "view"] + parts)
        meshes = {part["mesh"] for part in table["parts"]}
        self.assertEqual({mesh["name"] for mesh in state["meshes"]}, meshes)
        rows = self.browser.evaluate(
            "Array.from(document.getElementById('meshes').tBodies[0].rows).map(r => r.cells[0].textContent)")
        self.assertEqual(rows, [mesh["name"] for mesh in state["meshes"]])
        # At resolution 4 the floor is 5 x 5 vertices in 4 strips of 4 squares.
        floor = next(mesh for mesh in state["meshes"] if mesh["name"] == "floor")
        self.assertEqual((floor["vertices"], floor["triangles"]), (25, 32))


class NoWebGl2Test(unittest.TestCase):
    def test_a_browser_without_webgl2_is_told_so_on_the_page(self):
        browser = webpage.page_without_webgl2(self)
        self.assertTrue(browser.evaluate("getComputedStyle(document.getElementById('message')).display !== 'none'"))
        self.assertIn("This page needs WebGL 2",
                      browser.evaluate("document.getElementById('message').textContent"))


if __name__ == "__main__":
    unittest.main()
