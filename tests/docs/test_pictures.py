"""Every picture of docs/images is what its line of docs/images/pictures.txt
draws with the KelmiraLab built here; and the check finds one that is not,
in the scene or in a panel beside it."""
import os
import shutil
import sys
import tempfile
import unittest

from PIL import Image, ImageDraw

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "scripts"))
import pictures  # noqa: E402

LAB = os.environ.get("KELMIRA_LAB_EXE", "")


@unittest.skipUnless(LAB, "KelmiraLab is not built here")
class PicturesTest(unittest.TestCase):
    def test_every_picture_of_the_docs_is_what_its_command_draws(self):
        listed = {p.name for p in pictures.read_manifest()}
        kept = {f for f in os.listdir(pictures.IMAGES) if f.endswith((".png", ".gif"))}
        self.assertEqual(kept - listed, {"build-time.png"}, "pictures no line of pictures.txt draws")
        problems = pictures.check(pictures.read_manifest(), LAB, jobs=os.cpu_count() or 4)
        self.assertEqual(problems, [], "bash scripts/update-references.sh draws them again")

    def test_a_picture_that_is_not_what_its_command_draws_is_found(self):
        # Drawn, then kept as drawn, with a patch of 11x11 pixels changed, and
        # with the scene turned: the first passes, the others fail.
        picture = next(p for p in pictures.read_manifest() if p.name == "lab-figure.png")
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        drawn = pictures.drawn_into(folder, picture, LAB)
        self.assertIsNone(pictures.mismatch(drawn, drawn))
        with Image.open(drawn) as image:
            patched = image.convert("RGB")
        ImageDraw.Draw(patched).rectangle((300, 200, 310, 210), fill=(255, 255, 255))
        patched.save(os.path.join(folder, "patched.png"))
        self.assertEqual(pictures.mismatch(drawn, os.path.join(folder, "patched.png")), "frame 1: 121 pixels differ")
        other = os.path.join(folder, "turned")
        os.mkdir(other)
        self.assertEqual(picture.options[-2], "--keys")
        picture.options[-1] += " Left" * 10
        self.assertIsNotNone(pictures.mismatch(drawn, pictures.drawn_into(other, picture, LAB)))

    def test_a_panel_that_differs_is_found_but_not_the_one_of_the_machines_times(self):
        # A panel is compared beside the scene, pixel for pixel, but the
        # meshes, frames and shaders panel, which shows the machine's times.
        picture = next(p for p in pictures.read_manifest() if p.name == "lab-overlay.png")
        region = pictures.compared_region(picture)
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        drawn = pictures.drawn_into(folder, picture, LAB)
        with Image.open(drawn) as image:
            frame = image.convert("RGB")
        boxes = dict(zip(pictures.PANELS, pictures.panel_boxes(frame, region[2])))
        self.assertEqual(list(boxes), list(pictures.PANELS))
        cases = (("controls", "frame 1: 4 pixels differ in the controls panel"),
                 ("frame inspector", "frame 1: 4 pixels differ in the frame inspector panel"),
                 ("meshes, frames and shaders", None))
        for panel, why in cases:
            with self.subTest(panel=panel):
                x0, y0, x1, y1 = boxes[panel]
                patched = frame.copy()
                for x in range((x0 + x1) // 2, (x0 + x1) // 2 + 2):
                    for y in range(y1 - 4, y1 - 2):  # inside its bottom edge, under its text
                        r, g, b = patched.getpixel((x, y))
                        patched.putpixel((x, y), (255 - r, 255 - g, 255 - b))
                self.assertEqual(pictures.differing_pixels(frame, patched), 4)
                path = os.path.join(folder, "patched.png")
                patched.save(path)
                self.assertEqual(pictures.mismatch(drawn, path, region), why)
        # With no panel to tell apart, the check says so rather than compare less.
        blank = frame.copy()
        blank.paste((0, 0, 0), (region[2], 0, frame.width, frame.height))
        blank.save(os.path.join(folder, "blank.png"))
        self.assertEqual(pictures.mismatch(os.path.join(folder, "blank.png"), drawn, region),
                         "0 panels beside the scene, not 4")


class ManifestTest(unittest.TestCase):
    def test_lines_are_read_with_their_keys_expanded_and_a_bad_line_refused(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        path = os.path.join(folder, "pictures.txt")
        with open(path, "w") as f:
            f.write('# a comment\n\na.png  --keys "w M*3" --no-overlay\n'
                    'b.png  row(--draws 0 | --draws 2) --keys "r"\nc.gif  record(10x10+1+2) --frames 3\n')
        a, b, c = pictures.read_manifest(path)
        self.assertEqual((a.name, a.kind, a.options), ("a.png", "shot", ["--keys", "w M M M", "--no-overlay"]))
        self.assertEqual((b.kind, b.parts, b.options), ("row", [["--draws", "0"], ["--draws", "2"]], ["--keys", "r"]))
        self.assertEqual((c.kind, c.parts, c.options), ("record", ["10x10+1+2"], ["--frames", "3"]))
        self.assertIsNone(pictures.compared_region(a))
        for bad in ("d.gif  --frames 3\n", "e.png  record(1x1+0+0)\n", "../f.png  --no-overlay\n"):
            with self.subTest(line=bad):
                with open(path, "w") as f:
                    f.write(bad)
                with self.assertRaises(ValueError):
                    pictures.read_manifest(path)


if __name__ == "__main__":
    unittest.main()
