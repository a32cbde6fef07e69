"""Small picture measures for the end-to-end tests (Pillow only)."""
from PIL import Image, ImageChops


def differing_fraction(a, b, threshold=40):
    """Fraction of pixels whose largest channel difference exceeds threshold."""
    diff = ImageChops.difference(a, b)
    r, g, bl = diff.split()
    biggest = ImageChops.lighter(ImageChops.lighter(r, g), bl)
    changed = biggest.point(lambda v: 255 if v > threshold else 0).histogram()[255]
    return changed / (a.width * a.height)


def _mask(image, predicate):
    return [i for i, px in enumerate(image.getdata()) if predicate(px)]


def lit_fraction(image, threshold=30):
    """Fraction of pixels that are not (nearly) black."""
    grey = image.convert("L").point(lambda v: 255 if v > threshold else 0)
    return grey.histogram()[255] / (image.width * image.height)


def count(image, predicate):
    return len(_mask(image, predicate))


def is_sphere(px):
    r, g, b = px
    return b > r + 40 and b > g + 40  # the purple sphere is the only blue-dominant thing


def is_normal_line(px):
    r, g, b = px
    return r > 180 and g > 180 and b < 90  # yellow


def is_edge_line(px):
    r, g, b = px
    return r > 200 and g > 200 and b > 200  # white


def is_floor(px):
    r, g, b = px
    return r > 120 and r > g + 60 and r > b + 60 and abs(g - b) < 40


def crop_centre(image, width, height):
    left = (image.width - width) // 2
    top = (image.height - height) // 2
    return image.crop((left, top, left + width, top + height))
