"""The course checks' picture comparison (scripts/course/compare.py), without
the Lab: what another driver's rasterisation moves (a picture a pixel over,
shading a few levels off) passes; what an exercise changes (another light, a
missing line, a small solid patch) fails."""
import os
import unittest

from PIL import Image, ImageChops, ImageDraw

from course_support import SOURCE
import compare

REFERENCE = os.path.join(SOURCE, "docs", "course", "reference")


def reference(name):
    with Image.open(os.path.join(REFERENCE, name)) as image:
        return image.convert("RGB")


def shifted(image, dx, dy):
    """image moved by dx, dy pixels; what leaves one edge comes in at the
    other (the references' edges are background)."""
    return ImageChops.offset(image, dx, dy)


def black(size=(100, 100)):
    return Image.new("RGB", size)


class CompareTest(unittest.TestCase):
    def test_a_picture_a_pixel_over_passes_with_no_pixel_off(self):
        # A filled view, and one of thin lines (the normals and edges).
        for name in ("01-front.png", "07-normals.png"):
            picture = reference(name)
            for dx, dy in ((1, 0), (0, 1), (-1, 0), (0, -1), (1, 1), (-1, 1)):
                with self.subTest(picture=name, shift=(dx, dy)):
                    result = compare.compare(shifted(picture, dx, dy), picture)
                    self.assertTrue(result.passed)
                    self.assertEqual((result.off, result.blocks), (0, 0))

    def test_a_really_different_picture_fails(self):
        # The light from the left against the scene coloured by its normals,
        # and against the unchanged light's picture drawn a pixel over.
        for other in ("02-front.png", "06-front.png"):
            with self.subTest(other=other):
                result = compare.compare(reference(other), reference("01-front.png"))
                self.assertFalse(result.passed)
                self.assertGreater(result.share, 0.05)
                self.assertGreater(result.blocks, 1000)

    def test_colours_pass_within_the_tolerance_and_fail_beyond_it(self):
        picture = reference("01-front.png")
        for levels, passed in ((compare.COLOUR_TOLERANCE, True), (compare.COLOUR_TOLERANCE + 1, False)):
            with self.subTest(levels=levels):
                # Every channel of every pixel raised, the background included.
                lighter = picture.point(lambda v: v + levels)
                result = compare.compare(lighter, picture)
                self.assertEqual(result.passed, passed)
                if passed:
                    self.assertEqual(result.off, 0)
                else:  # all but a few whose neighbour happens to be that much lighter
                    self.assertGreater(result.share, 0.95)

    def test_scattered_pixels_pass_up_to_their_share_and_a_solid_patch_fails(self):
        # 100 x 100 pixels: OFF_SHARE is 50 of them.
        allowed = round(compare.OFF_SHARE * 100 * 100)
        cases = [
            # what is drawn white on the picture, pixels off, in a 3x3 patch, passes
            ("nothing", [], 0, 0, True),
            ("a 2x2 square", [(10, 10, 11, 11)], 4, 0, True),
            ("a 3x3 square", [(10, 10, 12, 12)], 9, 1, False),
            ("a 5x5 square", [(10, 10, 14, 14)], 25, 9, False),
            ("a line 50 long", [(0, 50, 49, 50)], 50, 0, True),
            ("scattered dots, as many as may be", [(4 * (i % 25), 4 * (i // 25)) * 2 for i in range(allowed)],
             allowed, 0, True),
            ("one dot more", [(4 * (i % 25), 4 * (i // 25)) * 2 for i in range(allowed + 1)], allowed + 1, 0, False),
        ]
        for what, boxes, off, blocks, passed in cases:
            with self.subTest(what):
                picture = black()
                draw = ImageDraw.Draw(picture)
                for box in boxes:
                    draw.rectangle(box, fill=(255, 255, 255))
                result = compare.compare(picture, black())
                self.assertEqual((result.off, result.blocks, result.passed), (off, blocks, passed))

    def test_a_thin_line_missing_from_either_picture_is_found(self):
        with_line = black()
        ImageDraw.Draw(with_line).line((20, 30, 80, 30), fill=(255, 255, 0))
        for picture, goal in ((with_line, black()), (black(), with_line)):
            result = compare.compare(picture, goal)
            self.assertEqual(result.off, 61)

    def test_pictures_of_other_sizes_are_not_compared(self):
        result = compare.compare(black((100, 80)), black((80, 100)))
        self.assertFalse(result.passed)
        self.assertEqual(result.reason, "the picture is 100x80, the reference 80x100")

    def test_the_difference_picture_shows_the_goal_the_picture_and_its_pixels_off(self):
        picture = black((40, 30))
        ImageDraw.Draw(picture).rectangle((5, 5, 9, 9), fill=(0, 255, 0))
        goal = black((40, 30))
        result = compare.compare(picture, goal)
        sheet = compare.difference_picture(picture, goal, result)
        self.assertEqual(sheet.size, (3 * 40 + 8, 30))
        self.assertEqual(sheet.getpixel((7, 7)), (0, 0, 0))            # the goal
        self.assertEqual(sheet.getpixel((44 + 7, 7)), (0, 255, 0))     # the picture
        self.assertEqual(sheet.getpixel((88 + 7, 7)), (255, 0, 255))   # off
        self.assertEqual(sheet.getpixel((88 + 20, 20)), (0, 0, 0))     # not off: the picture, dimmed


if __name__ == "__main__":
    unittest.main()
