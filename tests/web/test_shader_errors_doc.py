"""Every mistake of docs/shader-errors.md made in the shipped shader file and
reported by KelmiraLab (the desktop's diagnostics module after a real Mesa
compile) and by the page (the same module after ANGLE, shown in its error
list): each report's first line has the doc's line, column, severity, first
sentence and block, and its excerpt and caret are the doc's.

The list is read from the doc, so a mistake added there is tested here. A
mistake is a `diff` block (the edit of assets/Kelmira.glsl) and its report
block under a bold heading; the page's own report follows "In the page:"
where the doc says the page reports otherwise, and "Not in the page:" says
why a mistake cannot be made in the page.
"""
import os
import re
import subprocess
import tempfile
import unittest

import test_page
import webpage

DOC = os.environ.get("KELMIRA_SHADER_ERRORS_DOC", os.path.join(webpage.ROOT, "docs", "shader-errors.md"))
SHIPPED = os.path.join(webpage.ROOT, "assets", "Kelmira.glsl")
SECTION = "## The mistakes and what each prints"

HEADLINE = re.compile(r"^Kelmira\.glsl(?::(\d+))?(?::(\d+))?: (error|warning|note): (.*)$")
REPEAT = re.compile(r"<<(.+?) x(\d+)>>")
SAVED_AS = re.compile(r"^@@ saved as ([\w-]+) @@$")


class Mistake:
    def __init__(self, name):
        self.name = name
        self.edit = None    # the diff block's lines
        self.report = None  # the report block's lines
        self.page = None    # the page's own report's lines, where it differs
        self.not_in_page = None  # why the page cannot make it


def doc_mistakes(path=DOC):
    """The doc's mistakes, in order: each bold heading of its section, the
    diff and report blocks under it, and what it says of the page."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    start = lines.index(SECTION) + 1
    mistakes = []
    block = None  # (info string, lines) of an open fenced block
    page_next = False
    for line in lines[start:]:
        if block is not None:
            if line.startswith("```"):
                info, text = block
                block = None
                m = mistakes[-1]
                if info == "diff":
                    m.edit = text
                elif page_next:
                    m.page = text
                    page_next = False
                elif m.report is None:
                    m.report = text
            else:
                block[1].append(line)
        elif line.startswith("## "):
            break
        elif re.match(r"^\*\*(.+)\*\*$", line):
            mistakes.append(Mistake(line[2:-2]))
        elif not mistakes:
            continue
        elif line.startswith("```"):
            block = (line[3:].strip(), [])
        elif line.startswith("In the page:"):
            page_next = True
        elif line.startswith("Not in the page:"):
            mistakes[-1].not_in_page = line[len("Not in the page:"):].strip()
    return mistakes


def edited(text, diff):
    """The shipped text with the diff's edit made: each hunk (hunks between
    "@@" lines) found once as whole lines and replaced; the file's bytes."""
    encoding = "utf-8"
    hunks = [[]]
    for line in diff:
        saved = SAVED_AS.match(line)
        if saved:
            encoding = saved.group(1)
        if line.startswith("@@"):
            hunks.append([])
        else:
            hunks[-1].append(line)
    for hunk in (h for h in hunks if h):
        old = []
        new = []
        for line in hunk:
            kind, rest = (line[:1], line[1:]) if line else (" ", "")
            rest = REPEAT.sub(lambda m: m.group(1) * int(m.group(2)), rest)
            if kind in " -":
                old.append(rest)
            if kind in " +":
                new.append(rest)
            if kind not in " -+":
                raise AssertionError("a diff line starts with %r: %r" % (kind, line))
        old_text = "\n".join(old) + "\n"
        at = [m.start() for m in re.finditer(re.escape(old_text), text)
              if m.start() == 0 or text[m.start() - 1] == "\n"]
        if len(at) != 1:
            raise AssertionError("the lines to change stand %d times in the file, not once:\n%s"
                                 % (len(at), old_text))
        text = text[:at[0]] + ("\n".join(new) + "\n" if new else "") + text[at[0] + len(old_text):]
    return text.encode(encoding)


def first_sentence(words):
    """The plain words up to the first ";", ":" or "." that ends a clause,
    the compiler's bracket or the block."""
    return re.split(r"; |: |\. | \[| \(block ", words, maxsplit=1)[0]


def cause(lines, severity=None):
    """The first cause of a report's lines: (its headline's line, column,
    severity, first sentence and block; its excerpt and caret lines). Notes
    are passed over unless a note is what is asked for."""
    for i, line in enumerate(lines):
        m = HEADLINE.match(line)
        if not m or (m.group(3) == "note") != (severity == "note"):
            continue
        words = m.group(4)
        block = re.search(r" \(block (\S+)\)$", words)
        head = (int(m.group(1) or 0), int(m.group(2) or 0), m.group(3), first_sentence(words),
                block.group(1) if block else None)
        rest = []
        for more in lines[i + 1:]:
            if not more.startswith(" "):
                break
            rest.append(more)
        # The excerpt and its caret: the folded count may differ, Mesa and
        # ANGLE knock on in their own ways.
        return head, [r for r in rest if re.match(r"^ *\d* \| ", r)]
    return None, []


def expected(report):
    severity = HEADLINE.match(report[0]).group(3) if report and HEADLINE.match(report[0]) else None
    return cause(report, severity), severity


def shipped_text():
    with open(SHIPPED, encoding="utf-8") as f:
        return f.read()


class DocTableTest(unittest.TestCase):
    """The doc's list itself: every mistake can be made and has a report."""

    def test_each_mistake_has_an_edit_that_applies_and_a_report(self):
        mistakes = doc_mistakes()
        self.assertGreaterEqual(len(mistakes), 14)
        text = shipped_text()
        for m in mistakes:
            with self.subTest(m.name):
                self.assertIsNotNone(m.edit, "no diff block: the doc does not say what the mistake is")
                self.assertNotEqual(edited(text, m.edit), text.encode())
                self.assertIsNotNone(m.report, "no report block")
                (head, _), _ = expected(m.report)
                self.assertIsNotNone(head, "the report's first line names no place: %r" % m.report[:1])
                if m.page is not None:
                    (page_head, _), _ = expected(m.page)
                    self.assertIsNotNone(page_head, "the page's report names no place: %r" % m.page[:1])

    def test_the_reading_of_the_doc(self):
        """A small doc of the same layout, read as the real one is."""
        with tempfile.NamedTemporaryFile("w", suffix=".md", delete=False) as f:
            f.write("# x\n\n" + SECTION + "\n\nProse.\n\n**One**\n\n```diff\n-a;\n+b;\n\n c\n@@\n-d\n```\n\n"
                    "```\nKelmira.glsl:2:1: error: bad; fix it [raw] (block x)\n 2 | b;\n   | ^\n   = and 1 more\n```\n\n"
                    "In the page:\n\n```\nKelmira.glsl:2:3: warning: bad\n```\n\n"
                    "**Two**\n\n```diff\n@@ saved as UTF-16 @@\n```\n\n```\nKelmira.glsl: error: two\n```\n\n"
                    "Not in the page: the editor holds text, not bytes.\n\n## Next\n\n**Three**\n")
        self.addCleanup(os.remove, f.name)
        one, two = doc_mistakes(f.name)
        self.assertEqual((one.name, one.edit, one.not_in_page), ("One", ["-a;", "+b;", "", " c", "@@", "-d"], None))
        self.assertEqual(expected(one.report), (((2, 1, "error", "bad", "x"), [" 2 | b;", "   | ^"]), "error"))
        self.assertEqual(expected(one.page)[0][0], (2, 3, "warning", "bad", None))
        self.assertEqual((two.name, two.not_in_page), ("Two", "the editor holds text, not bytes."))
        self.assertEqual(expected(two.report)[0][0], (0, 0, "error", "two", None))
        self.assertEqual(edited("a;\n\nc\nd\ne\n", one.edit), b"b;\n\nc\ne\n")
        self.assertEqual(edited("x\n", two.edit), "x\n".encode("utf-16"))
        self.assertEqual(edited("x = 1;\n", ["-x = 1;", "+x = 1<<+0 x3>>;"]), b"x = 1+0+0+0;\n")
        with self.assertRaises(AssertionError):
            edited("a\na\n", ["-a", "+b"])  # twice: the edit must say which


@unittest.skipUnless(test_page.lab_available(), "needs KelmiraLab and an X display")
class DesktopTest(unittest.TestCase):
    def test_each_mistake_is_reported_by_kelmiralab_as_the_doc_says(self):
        text = shipped_text()
        with tempfile.TemporaryDirectory() as directory:
            for m in doc_mistakes():
                if m.edit is None or m.report is None:
                    continue  # DocTableTest names it
                with self.subTest(m.name):
                    folder = tempfile.mkdtemp(dir=directory)
                    with open(os.path.join(folder, "Kelmira.glsl"), "wb") as f:
                        f.write(edited(text, m.edit))
                    run = subprocess.run([webpage.LAB_EXE, "--screenshot", os.path.join(folder, "lab.png"),
                                          "--frames", "1", "--no-overlay"], cwd=folder, stdin=subprocess.DEVNULL,
                                         capture_output=True, timeout=webpage.DEADLINE)
                    out = run.stdout.decode("utf-8", "replace").split("\n")
                    want, severity = expected(m.report)
                    self.assertEqual(cause(out, severity), want, "\n".join(out))


class PageListTest(test_page.PageTest):
    def test_each_mistake_is_shown_in_the_pages_list_as_the_doc_says(self):
        self.open_still()
        text = shipped_text()
        for m in doc_mistakes():
            if m.edit is None or m.report is None or m.not_in_page is not None:
                continue  # DocTableTest names it, or the doc says why
            with self.subTest(m.name):
                self.browser.set_editor_text(edited(text, m.edit).decode("utf-8"))
                self.browser.evaluate("document.getElementById('apply').click()")
                # The list's items as the page shows them: each item's lines.
                items = self.browser.evaluate(
                    "Array.from(document.querySelectorAll('#shader-errors li')).map(li =>"
                    " Array.from(li.children).flatMap(e => e.textContent.split('\\n')))")
                want, severity = expected(m.page if m.page is not None else m.report)
                shown = [item for item in items if cause(item, severity)[0] is not None]
                self.assertTrue(shown, items)
                self.assertEqual(cause(shown[0], severity), want, items)
                first = next((d for d in self.browser.state()["shaderDiagnostics"]
                              if (d["severity"] == "note") == (severity == "note")), None)
                self.assertEqual((first["line"], first["column"]) if first else None, want[0][:2])


if __name__ == "__main__":
    unittest.main()
