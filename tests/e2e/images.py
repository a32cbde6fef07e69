"""Picture measures for the end-to-end tests (Pillow only)."""
from PIL import ImageChops, ImageMath

# Pixel classes, as ImageMath expressions over the channels r, g and b. The
# plain program shades each object's colour by at most 1, so no lit surface
# reaches the yellow or white of the normals program's lines.
NORMAL_LINE = "(r > 180) & (g > 180) & (b < 90)"           # yellow
EDGE_LINE = "(r > 200) & (g > 200) & (b > 200)"            # white
FLOOR = "(r > 120) & (r > g + 60) & (r > b + 60) & (abs(g - b) < 40)"
CYLINDER = "(g > r + 40) & (g > b + 40)"                   # the only green thing
SPHERE = "(b > r + 40) & (b > g + 40)"                     # the only purple-blue thing


def identical(a, b):
    return a.size == b.size and ImageChops.difference(a, b).getbbox() is None


def count(image, pixel_class):
    """How many pixels of image belong to pixel_class."""
    r, g, b = image.convert("RGB").split()
    mask = ImageMath.eval(pixel_class, r=r, g=g, b=b)
    return mask.convert("L").histogram()[1]


def differing_fraction(a, b, threshold=40):
    """Fraction of pixels whose largest channel difference exceeds threshold."""
    diff = ImageChops.difference(a, b)
    r, g, bl = diff.split()
    biggest = ImageChops.lighter(ImageChops.lighter(r, g), bl)
    changed = biggest.point(lambda v: 255 if v > threshold else 0).histogram()[255]
    return changed / (a.width * a.height)


def differing_pixels(a, b):
    return round(differing_fraction(a, b) * a.width * a.height)


def lit_fraction(image, threshold=30):
    """Fraction of pixels that are not (nearly) black."""
    grey = image.convert("L").point(lambda v: 255 if v > threshold else 0)
    return grey.histogram()[255] / (image.width * image.height)


def crop_centre(image, width, height):
    left = (image.width - width) // 2
    top = (image.height - height) // 2
    return image.crop((left, top, left + width, top + height))
