"""The sphere's mask of the Wayland test holds every shade the plain program
gives the sphere and no shade of anything else: a pixel of the sphere left out
of its box differs between two phases and fails that test. And the normal
modes are told by their lines, not by their colour: a lit yellow part is not
a normal mode."""
import unittest

from PIL import Image, ImageDraw

from images import DARKEST_SHADE, NORMAL_LINE, PARTS, line_pixels, normals_shown
from platform_e2e import SPHERE_ANY_SHADE, count

# The parts' colours, from the scene table, and the shipped shader's light:
# each colour times ambient + (1 - ambient) * diffuse, diffuse in [0, 1].
AMBIENT = DARKEST_SHADE
SPHERE_COLOUR = next(p["color"] for p in PARTS if p["name"] == "sphere")
# Every other part's, but one of the sphere's own colour, which its mask takes in too.
OTHER_COLOURS = {p["name"]: p["color"] for p in PARTS if p["name"] != "sphere" and p["color"] != SPHERE_COLOUR}
SHADES = [AMBIENT + (1 - AMBIENT) * i / 100 for i in range(101)]


def shaded(colour):
    """One pixel per shade, rounded as the framebuffer rounds."""
    image = Image.new("RGB", (len(SHADES), 1))
    image.putdata([tuple(round(c * s * 255) for c in colour) for s in SHADES])
    return image


class SphereMaskTest(unittest.TestCase):
    def test_every_shade_of_the_sphere_is_in_the_mask(self):
        self.assertEqual(count(shaded(SPHERE_COLOUR), SPHERE_ANY_SHADE), len(SHADES))

    def test_no_shade_of_the_other_objects_nor_the_background_is(self):
        for name, colour in OTHER_COLOURS.items():
            with self.subTest(name):
                self.assertEqual(count(shaded(colour), SPHERE_ANY_SHADE), 0)
        self.assertEqual(count(Image.new("RGB", (4, 4)), SPHERE_ANY_SHADE), 0)


class NormalLinesTest(unittest.TestCase):
    def test_lines_are_normals_and_a_yellow_spot_is_not(self):
        yellow = (255, 255, 0)
        spot = Image.new("RGB", (200, 200))
        ImageDraw.Draw(spot).ellipse((40, 40, 160, 160), fill=yellow)  # a yellow ball's lit side, 11000 pixels
        self.assertFalse(normals_shown(spot))
        lines = Image.new("RGB", (200, 200))
        for i in range(12):  # a dozen normals 10 pixels long, at every slope
            ImageDraw.Draw(lines).line((20 + 14 * i, 100, 20 + 14 * i + (i - 6), 90), fill=yellow)
        self.assertGreater(line_pixels(lines, NORMAL_LINE), 100)
        self.assertTrue(normals_shown(lines))
        wireframe = Image.new("RGB", (200, 200))
        for i in range(12):  # a yellow part's edges, nearly facing the light
            ImageDraw.Draw(wireframe).line((20 + 14 * i, 100, 20 + 14 * i + (i - 6), 90), fill=(252, 252, 0))
        self.assertFalse(normals_shown(wireframe))
        both = spot.copy()
        both.paste(lines.crop((0, 80, 200, 110)), (0, 0))
        self.assertTrue(normals_shown(both), "the normals beside a yellow part")


if __name__ == "__main__":
    unittest.main()
