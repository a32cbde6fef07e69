"""Picture measures for the end-to-end tests (Pillow only)."""
import json
import os
import re
import subprocess

from PIL import ImageChops, ImageFilter, ImageMath

# Pixel classes, as ImageMath expressions over the channels r, g and b. The
# normals program draws its lines in constant colours, unshaded: the normals
# pure yellow, the triangles' edges pure white. The plain program shades a
# part's colour by the light, so a yellow part is pure yellow only where it
# faces the light to within a few degrees: a few pixels, in a spot rather
# than along a line one pixel wide (line_pixels() tells the two apart), even
# where it is drawn as lines (wireframe).
NORMAL_LINE = "(r == 255) & (g == 255) & (b == 0)"          # yellow
EDGE_LINE = "(r > 250) & (g > 250) & (b > 250)"            # white
# Line pixels of NORMAL_LINE that mean the normals are drawn: far fewer than
# any normal mode draws (hundreds), more than a lit spot's ragged rim.
NORMALS_SEEN = 50

# The parts' colours, as the program's scene table has them: the program
# that prints it (tests/support/SceneTableJson.cpp) runs the real table.
SCENE_TABLE = os.environ.get("KELMIRA_SCENE_TABLE", "")


def ambient_level(path):
    """The ambient level of a shader file: its line `const float ambient = X;`."""
    with open(path, encoding="utf-8") as f:
        found = re.search(r"^const float ambient = ([0-9]*\.?[0-9]+);$", f.read(), re.M)
    if found is None:
        raise RuntimeError("%s has no line 'const float ambient = X;'" % path)
    return float(found.group(1))


# The plain program's light factor: the shader file's ambient level alone, 1 fully lit.
DARKEST_SHADE = ambient_level(os.environ["KELMIRA_GLSL"])
# 8-bit rounding and a little slack, in channel levels.
SHADE_TOLERANCE = 6


def scene_parts():
    """The parts of the scene table: [{"name": ..., "mesh": ..., "color": [r, g, b], ...}, ...]."""
    if not SCENE_TABLE:
        raise RuntimeError("KELMIRA_SCENE_TABLE is not set: it names kelmira_scene_table (tests/support), "
                           "which prints the program's scene table")
    done = subprocess.run([SCENE_TABLE], check=True, capture_output=True, text=True, timeout=60)
    return json.loads(done.stdout)["parts"]


def shade_of(color):
    """The class of the pixels that show color (r, g, b from 0 to 1) as the
    plain program shades it: its strongest channel m from DARKEST_SHADE to 1
    times its full value, and every other channel that channel times the
    colour's ratio, each within SHADE_TOLERANCE (in integers: c_i * 1000)."""
    names = ("r", "g", "b")
    c = [round(v * 1000) for v in color]
    m = max(range(3), key=lambda i: c[i])
    lo = int(DARKEST_SHADE * 255 * color[m]) - SHADE_TOLERANCE
    hi = int(255 * color[m]) + 1 + SHADE_TOLERANCE
    terms = ["(%s >= %d)" % (names[m], lo), "(%s <= %d)" % (names[m], hi)]
    for i in range(3):
        if i != m:
            terms.append("(abs(%s * %d - %s * %d) <= %d)" % (names[i], c[m], names[m], c[i], SHADE_TOLERANCE * c[m]))
    return " & ".join(terms)


def parts_class(mesh):
    """The pixels of every part drawn with the mesh of this name ("floor", "cylinder", "sphere")."""
    colors = []
    for part in PARTS:
        if part["mesh"] == mesh and part["color"] not in colors:
            colors.append(part["color"])
    if not colors:
        raise RuntimeError("no part of the scene table draws the mesh %r" % mesh)
    return " | ".join("(%s)" % shade_of(color) for color in colors)


PARTS = scene_parts()
FLOOR = parts_class("floor")
CYLINDER = parts_class("cylinder")
SPHERE = parts_class("sphere")


def identical(a, b):
    return a.size == b.size and ImageChops.difference(a, b).getbbox() is None


def count(image, pixel_class):
    """How many pixels of image belong to pixel_class."""
    r, g, b = image.convert("RGB").split()
    mask = ImageMath.eval(pixel_class, r=r, g=g, b=b)
    return mask.convert("L").histogram()[1]


def line_pixels(image, pixel_class):
    """How many pixels of pixel_class lie in no solid 3x3 block of it: the
    lines a normal mode draws, one pixel wide, and not the inside of a part
    of that colour."""
    r, g, b = image.convert("RGB").split()
    mask = ImageMath.eval(pixel_class, r=r, g=g, b=b).convert("L").point(lambda v: 255 if v else 0)
    blocks = mask.filter(ImageFilter.MinFilter(3)).filter(ImageFilter.MaxFilter(3))
    return ImageChops.subtract(mask, blocks).histogram()[255]


def normals_shown(picture):
    """Whether the picture shows a normal mode's lines (NORMALS_SEEN)."""
    return line_pixels(picture, NORMAL_LINE) > NORMALS_SEEN


def differing_fraction(a, b, threshold=40):
    """Fraction of pixels whose largest channel difference exceeds threshold."""
    diff = ImageChops.difference(a, b)
    r, g, bl = diff.split()
    biggest = ImageChops.lighter(ImageChops.lighter(r, g), bl)
    changed = biggest.point(lambda v: 255 if v > threshold else 0).histogram()[255]
    return changed / (a.width * a.height)


def differing_pixels(a, b, threshold=40):
    """How many pixels have a channel difference over threshold (0: that differ at all)."""
    return round(differing_fraction(a, b, threshold) * a.width * a.height)


def class_box(image, pixel_class):
    """The box (left, top, right, bottom) around the pixels of one class."""
    r, g, b = image.convert("RGB").split()
    return ImageMath.eval(pixel_class, r=r, g=g, b=b).convert("L").getbbox()


def without_boxes(image, boxes, margin=2):
    """image with the boxes (None: no box), grown by margin, painted black."""
    image = image.copy()
    for left, top, right, bottom in filter(None, boxes):
        image.paste((0, 0, 0), (left - margin, top - margin, right + margin, bottom + margin))
    return image


def lit_fraction(image, threshold=30):
    """Fraction of pixels that are not (nearly) black."""
    grey = image.convert("L").point(lambda v: 255 if v > threshold else 0)
    return grey.histogram()[255] / (image.width * image.height)


def crop_centre(image, width, height):
    left = (image.width - width) // 2
    top = (image.height - height) // 2
    return image.crop((left, top, left + width, top + height))
