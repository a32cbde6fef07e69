"""The course checks' picture comparison (Pillow only): a picture passes
against its reference when nearly every pixel has a close match nearby.

Another driver rasterises the same triangles a little differently: an edge
or a line lands a pixel over, and shading differs by a level or two. So each
pixel is compared with the best match in the 3x3 neighbourhood of the same
place in the other picture, both ways (a line missing from either picture
is found), and a pixel is off when even its best match is further than
COLOUR_TOLERANCE in colour. The pictures agree when at most OFF_SHARE of
their pixels are off and no BLOCK x BLOCK square of pixels is off as a
whole: what rasterisation moves is thin (an edge, a line a pixel over), and
what an exercise changes, however small on the screen (a ball of a few
pixels across), is a solid patch. Colour distance is the largest of the
three channel differences, in levels of 0 to 255.
"""
from PIL import Image, ImageChops, ImageFilter

# Another rasteriser's shading stays within a few levels (Mesa's softpipe
# against llvmpipe, which drew the references: at most 8 in filled views, but
# for single pixels at edges); a changed light, colour or normal moves whole
# areas by tens of levels.
COLOUR_TOLERANCE = 12
# Pixels without a match, as a share of the picture: softpipe leaves at most
# 0.17 % of a course view's pixels off (lines landing elsewhere); the
# unchanged project is 1 % off or more in the views of every exercise but
# those whose change is small on the screen, which the patch rule catches.
OFF_SHARE = 0.005
# The side of the smallest solid patch of pixels that fails a picture.
BLOCK = 3

RGB = "RGB"


def _padded(image):
    """image with a border of one pixel that repeats its edge pixels."""
    w, h = image.size
    out = Image.new(image.mode, (w + 2, h + 2))
    out.paste(image, (1, 1))
    out.paste(image.crop((0, 0, w, 1)), (1, 0))
    out.paste(image.crop((0, h - 1, w, h)), (1, h + 1))
    out.paste(out.crop((1, 0, 2, h + 2)), (0, 0))
    out.paste(out.crop((w, 0, w + 1, h + 2)), (w + 1, 0))
    return out


def _largest_channel(difference):
    r, g, b = difference.split()
    return ImageChops.lighter(ImageChops.lighter(r, g), b)


def best_match_distance(a, b):
    """An "L" picture of a's size: for each pixel of a, the colour distance to
    its best match among the 3x3 pixels of b around the same place."""
    w, h = a.size
    padded = _padded(b)
    best = None
    for dy in range(3):
        for dx in range(3):
            d = _largest_channel(ImageChops.difference(a, padded.crop((dx, dy, dx + w, dy + h))))
            best = d if best is None else ImageChops.darker(best, d)
    return best


class Comparison:
    """The outcome of comparing a picture with its reference."""

    def __init__(self, off_mask, off, total, blocks=0, reason=None, worst=None):
        self.off_mask = off_mask  # mode "1": the pixels without a match; None when not comparable
        self.worst = worst        # (x, y) of the pixel furthest from a match, in a patch that is off when
                                  # there is one; None when none is off
        self.off = off            # how many pixels are off
        self.total = total
        self.blocks = blocks      # pixels at the centre of a BLOCK x BLOCK square that is off as a whole
        self.reason = reason      # why the pictures could not be compared; None when they were

    @property
    def share(self):
        return self.off / self.total if self.total else 1.0

    @property
    def passed(self):
        return self.reason is None and self.share <= OFF_SHARE and self.blocks == 0


def compare(picture, reference, tolerance=COLOUR_TOLERANCE):
    """Compares two pictures (any mode; compared as RGB) as the module says."""
    a = picture.convert(RGB)
    b = reference.convert(RGB)
    if a.size != b.size:
        return Comparison(None, a.width * a.height, a.width * a.height,
                          reason="the picture is %dx%d, the reference %dx%d" % (a.size + b.size))
    worst = ImageChops.lighter(best_match_distance(a, b), best_match_distance(b, a))
    off = worst.point(lambda v: 255 if v > tolerance else 0)
    # A pixel stays after the erosion only where its whole square is off.
    patches = off.filter(ImageFilter.MinFilter(BLOCK))
    blocks = patches.histogram()[255]
    mask = off.convert("1")
    return Comparison(mask, mask.histogram()[255], a.width * a.height, blocks,
                      worst=worst_pixel(worst, patches if blocks else off))


def worst_pixel(distance, among):
    """(x, y) of the largest distance where among is 255, the first from the
    top left of equals; None when among has none. Inside a patch that is
    off, the pixel is a part's, not an edge a rasteriser moved."""
    masked = ImageChops.darker(distance, among)
    top = masked.getextrema()[1]
    if top == 0:
        return None
    box = masked.point(lambda v: 255 if v >= top else 0).getbbox()
    x0, y0, x1, y1 = box
    pixels = masked.load()
    for y in range(y0, y1):
        for x in range(x0, x1):
            if pixels[x, y] >= top:
                return x, y
    return None


def difference_picture(picture, reference, comparison):
    """Three panels side by side: the reference, the picture, and the picture
    dimmed with its pixels without a match in magenta."""
    a = picture.convert(RGB)
    b = reference.convert(RGB)
    w, h = a.size
    out = Image.new(RGB, (3 * w + 2 * 4, max(h, b.height)), (64, 64, 64))
    out.paste(b, (0, 0))
    out.paste(a, (w + 4, 0))
    marked = Image.blend(a, Image.new(RGB, a.size), 0.6)
    if comparison.off_mask is not None:
        marked.paste((255, 0, 255), (0, 0), comparison.off_mask)
    out.paste(marked, (2 * w + 8, 0))
    return out
