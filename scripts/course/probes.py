"""The value of the exercise's own line of Kelmira.glsl at the worst pixel
of a failing view (KelmiraLab --inspect X,Y --probe LINE), beside the value
the check expects there where it knows one. The line is found in the
student's own file by the variable the exercise names, so no check needs
the solutions for it:

- 01: the plain vertex shader's `diffuse` line; expected, from the light
  the exercise asks for and the corners' normals;
- 02: the plain vertex shader's `theColor` line; expected, the colour of
  the normal the exercise asks for;
- 06: the geometry shader's `theColor` line; expected, the part's colour
  lit by the triangle's own normal with the light asked for.

The last line that assigns the variable in its block is the one probed:
the value the stage hands on.
"""
import math
import re

# exercise: (block, variable)
LINES = {
    "01": ("vertexShader_PosColorOnly2", "diffuse"),
    "02": ("vertexShader_PosColorOnly2", "theColor"),
    "06": ("geomShaderNormals", "theColor"),
}

_BEGIN = re.compile(r"^#beginglsl\s+\w+\s+(\S+)")


def exercise_line(text, number):
    """(line number from 1, variable) of the line exercise number probes in
    a shader file's text; None when the exercise has none or the file lacks it."""
    if number not in LINES:
        return None
    block, variable = LINES[number]
    assigns = re.compile(r"^\s*(?:(?:const\s+)?\w+\s+)?%s\s*(?:[-+*/]?=)(?!=)" % re.escape(variable))
    inside = False
    found = None
    for n, line in enumerate(text.splitlines(), 1):
        begin = _BEGIN.match(line)
        if begin:
            inside = begin.group(1) == block
        elif line.startswith("#endglsl"):
            inside = False
        elif inside and assigns.match(line):
            found = n
    return (found, variable) if found else None


def number_text(value):
    """0.62, "NaN" as the probe writes it, true/false."""
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, (int, float)):
        return "%.2f" % value
    return str(value)


def value_text(value):
    """A float as 0.62, a vector as 0.50, 0.25, 1.00, a matrix by its columns."""
    if isinstance(value, list):
        return ", ".join(value_text(v) if not isinstance(v, list) else "(%s)" % value_text(v) for v in value)
    return number_text(value)


def weights(pick):
    """The pick's perspective-correct weights of its corners (the window's
    weights each over its corner's clip w), None when it has none."""
    b = pick.get("barycentric")
    corners = pick.get("vertices")
    def numbers(v, n):
        return isinstance(v, list) and len(v) == n and all(finite(x) for x in v)
    if not (numbers(b, 3) and isinstance(corners, list) and len(corners) == 3 and
            all(isinstance(c, dict) and numbers(c.get("clip"), 4) for c in corners)):
        return None
    raw = [b[i] / max(1e-9, abs(corners[i]["clip"][3])) for i in range(3)]
    total = sum(raw)
    return [r / total for r in raw] if total else None


def interpolated(pick, at_corner):
    """at_corner(i) (a number or a list) interpolated at the pick's pixel."""
    w = weights(pick)
    if w is None:
        return None
    values = [at_corner(i) for i in range(3)]
    if isinstance(values[0], list):
        return [sum(w[i] * values[i][k] for i in range(3)) for k in range(len(values[0]))]
    return sum(w[i] * values[i] for i in range(3))


def expected_diffuse(pick, normals, light):
    """diffuse at the pixel with the light asked for (unit): max(dot(n, l), 0)
    at each corner, interpolated as the vertex shader's output is."""
    return interpolated(pick, lambda i: max(sum(a * b for a, b in zip(normals[i], light)), 0.0))


def expected_colour(pick, normals, channels):
    """theColor at the pixel with the normal's colour asked for: channels
    ((axis, sign) for red, green, blue), 0.5 * sign * n[axis] + 0.5 at each corner."""
    return interpolated(pick, lambda i: [0.5 * sign * normals[i][axis] + 0.5 for axis, sign in channels])


def expected_flat_colour(pick, colour, light, ambient):
    """theColor of a flat-shaded triangle with the light asked for (unit):
    the part's colour times ambient + (1 - ambient) * diffuse of the
    triangle's own normal, across two of its edges from its corners'
    eye-space places (counter-clockwise from the front); None without them."""
    corners = pick.get("vertices")
    if not (isinstance(corners, list) and len(corners) == 3 and
            all(isinstance(c, dict) and isinstance(c.get("eye"), list) and len(c["eye"]) >= 3 and
                finite(c["eye"][:3]) for c in corners)):
        return None
    e = [c["eye"][:3] for c in corners]
    a = [e[1][k] - e[0][k] for k in range(3)]
    b = [e[2][k] - e[0][k] for k in range(3)]
    n = [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]
    length = math.sqrt(sum(x * x for x in n))
    if length == 0:
        return None
    diffuse = max(sum(x / length * y for x, y in zip(n, light)), 0.0)
    return [k * (ambient + (1 - ambient) * diffuse) for k in colour]


def finite(value):
    if isinstance(value, list):
        return all(finite(v) for v in value)
    return isinstance(value, (int, float)) and not isinstance(value, bool) and math.isfinite(value)


def said(pixel, line, variable, probe, expected=None, asked=""):
    """The line the check prints: "at the worst pixel, 212,140, line 38:
    diffuse 0.00 here, 0.62 with the light asked for"."""
    where = "    at the worst pixel, %d,%d, line %d of your Kelmira.glsl: " % (pixel[0], pixel[1], line)
    if "error" in probe:
        # Worded apart from the check's findings (grade.py's FINDINGS): a
        # grader's reason is what is off, not what could not be probed.
        return where + "%s has no value to show there: %s" % (variable, probe["error"])
    value = probe.get("value")
    emitted = probe.get("emitted")
    if isinstance(emitted, list) and emitted and emitted[0] is not None and all(v == emitted[0] for v in emitted):
        # Every vertex of the picked primitive the same (flat shading): its
        # value, the one the expected value is made from too.
        value = emitted[0]
    if value is None:
        return where + "%s is not known here (it comes from a vertex the line did not run for)" % variable
    text = "%s %s here" % (probe.get("variable", variable), value_text(value))
    if expected is not None:
        text += ", %s %s" % (value_text(expected), asked)
    return where + text
