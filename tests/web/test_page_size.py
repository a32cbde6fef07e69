"""The page's download: its own files, as scripts/web.sh writes them to
out/web/, at most 300 KiB under gzip -9. The folders beside them are
fetched only when a check asks: the course's pages and pictures (course/)
and the course's check engine (check/), which has a limit of its own."""
import gzip
import os
import unittest

WEB = os.environ.get("KELMIRA_WEB_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "out", "web"))
LIMIT = 300 * 1024
# The engine holds every exercise's check (the page runs 01 and 02's), so
# that its lines are the desktop's; 105 KB today.
ENGINE_LIMIT = 112 * 1024


def gzipped_sizes(folder):
    sizes = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if name.startswith(".") or not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            sizes[name] = len(gzip.compress(f.read(), compresslevel=9, mtime=0))
    return sizes


class PageSizeTest(unittest.TestCase):
    def test_the_page_is_at_most_300_kib_under_gzip(self):
        sizes = gzipped_sizes(WEB)
        for needed in ("index.html", "kelmira-page.js", "kelmira-web.wasm", "kelmira-editor.js"):
            self.assertIn(needed, sizes, "out/web/ lacks %s: is the page built?" % needed)
        total = sum(sizes.values())
        listing = ", ".join("%s %d" % item for item in sizes.items())
        self.assertLessEqual(total, LIMIT, "the page's files take %d bytes under gzip -9 (%s)" % (total, listing))

    def test_the_check_engine_is_at_most_112_kib_under_gzip(self):
        sizes = gzipped_sizes(os.path.join(WEB, "check"))
        for needed in ("kelmira-check-engine.js", "kelmira-check-engine.wasm"):
            self.assertIn(needed, sizes, "out/web/check/ lacks %s: is the page built?" % needed)
        total = sum(sizes.values())
        listing = ", ".join("%s %d" % item for item in sizes.items())
        self.assertLessEqual(total, ENGINE_LIMIT, "the check engine takes %d bytes under gzip -9 (%s)"
                             % (total, listing))


if __name__ == "__main__":
    unittest.main()
