"""Every link of the README, CONTRIBUTING.md and docs/ leads somewhere; and
the check finds a link that does not."""
import os
import tempfile
import unittest

import doc_links

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


class LinksTest(unittest.TestCase):
    maxDiff = None

    def test_every_link_of_the_pages_leads_to_a_file_and_heading(self):
        pages = doc_links.pages(SOURCE)
        for name in ("README.md", "CONTRIBUTING.md"):
            self.assertIn(os.path.join(SOURCE, name), pages)
        problems = [p for page in pages for p in doc_links.broken_links(page, SOURCE)]
        self.assertEqual(problems, [])

    def test_the_check_finds_what_leads_nowhere_and_passes_what_does_not(self):
        other = "# Other page\n\n## The Lab's overlay: F1, F2\n\n## Again\n\n## Again\n\n## `M` at 80, `m` at 3\n"
        cases = [
            # link, broken?
            ("[a](other.md)", False),
            ("[a](other.md#the-labs-overlay-f1-f2)", False),
            ("[a](other.md#again-1)", False),
            ("[a](other.md#m-at-80-m-at-3)", False),
            ("[a](#here)", False),
            ("![p](pics/)", False),
            ("[a](https://example.org/none)", False),
            ("`[a](gone.md)`", False),
            ("[a](gone.md)", True),
            ("[a](other.md#gone)", True),
            ("[a](#gone)", True),
            ("[a](../../outside.md)", True),
            ("![p](pics/gone.png)", True),
        ]
        with tempfile.TemporaryDirectory() as root:
            os.mkdir(os.path.join(root, "pics"))
            os.mkdir(os.path.join(root, "docs"))
            with open(os.path.join(root, "docs", "other.md"), "w") as f:
                f.write(other)
            page = os.path.join(root, "docs", "page.md")
            for link, broken in cases:
                with self.subTest(link=link):
                    with open(page, "w") as f:
                        f.write("# Here\n\n" + link.replace("pics/", "../pics/") + "\n\n```\n[a](gone.md)\n```\n")
                    self.assertEqual(bool(doc_links.broken_links(page, root)), broken)

    def test_every_section_a_page_names_is_there(self):
        pages = doc_links.pages(SOURCE)
        problems = [p for page in pages for p in doc_links.unfound_sections(page, SOURCE)]
        self.assertEqual(problems, [])

    def test_the_section_check_finds_a_title_that_is_not_there(self):
        readme = "# Project\n\n## Where to make a change\n\n**Live editing.** Save.\n"
        cases = [
            # the reference, on docs/page.md; not found?
            ("the README's \"Where to make a change\"", False),
            ("The README's \"where to make a change\"", False),
            ("[the project's page](../README.md)'s \"Live editing\"", False),
            ("under \"Live editing\" in [it](../README.md)", False),
            ("see the examples below", False),
            ("see live editing below", False),
            ("see here above", False),
            ("see `M` at 80 below", False),
            ("[below](#examples)", False),
            ("[above](#here)", False),
            ("the README's \"Where things are\"", True),
            ("other.md's \"Examples\"", True),
            ("under \"Where to make a change\"", True),
            ("see where to make a change below", True),
            ("see examples above", True),
            ("see live editing above", True),
            ("[below](#here)", True),
            ("[below](../README.md)", True),
        ]
        with tempfile.TemporaryDirectory() as root:
            os.mkdir(os.path.join(root, "docs"))
            with open(os.path.join(root, "README.md"), "w") as f:
                f.write(readme)
            page = os.path.join(root, "docs", "page.md")
            for reference, unfound in cases:
                with self.subTest(reference=reference):
                    with open(page, "w") as f:
                        f.write("# Here\n\nText, %s.\n\n## Examples\n\n- **Live editing**: saved.\n\n## `M` at 80\n\n"
                                "`see nothing below`\n" % reference)
                    self.assertEqual(bool(doc_links.unfound_sections(page, root)), unfound)


if __name__ == "__main__":
    unittest.main()
