"""Each student's own variant of an exercise, from the seed their teacher
gives them, so that a neighbour's answer is not theirs: 01 the light's
direction, 02 which axis of the normal goes to which colour, 03 the moon's
size, distance and turning direction, 04 the keys pressed, 05 the keys and
(in check_exercise.py, from the Lab's part map) the part and pixel asked
about, 06 the light of the flat shading, 07 the height function's
coefficients. Seed 0 (or none) is each page's own question; every other
seed asks something else than the page does, and the parameters are the
same for a seed on every machine (random.Random of a string is).

The goal of a seed's picture views is the solution with the seed's
parameters (goal_files): the solution's patch applied, and its lines that
hold the page's numbers written with the seed's.
"""
import math
import random
import re

import exercises

# The page's own answers.
PAGE_LIGHT = (-1.0, 0.5, 0.5)
PAGE_COLOURS = ((0, 1), (1, 1), (2, 1))     # red from +x, green from +y, blue from +z
PAGE_MOON = (0.8, 3.0, "other")             # across, distance, which way round from the sphere
PAGE_HEIGHT = (1.0, 1.0, 1.0)               # y = a sin(b x) cos(c z)

LIGHT_LINE = re.compile(r"^const vec3 lightDir = normalize\(vec3\(([^()]*)\)\);$", re.M)

# Two seeds' lights are at least this far apart (degrees), or the same; far
# more than the check's 1 degree, and shading a picture shows.
LIGHT_SEPARATION = 12.0

AXES = "xyz"


def _rng(number, seed):
    return random.Random("%s-variant-%d" % (number, seed))


def _unit(v):
    length = math.sqrt(sum(x * x for x in v))
    return tuple(x / length for x in v)


def angle(a, b):
    """Degrees between two directions."""
    a, b = _unit(a), _unit(b)
    return math.degrees(math.acos(max(-1.0, min(1.0, sum(x * y for x, y in zip(a, b))))))


def default_light(shader):
    """The plain program's light in a shader file's text (the course's
    start: its one place), or None."""
    m = LIGHT_LINE.search(shader or "")
    try:
        return tuple(float(x) for x in m.group(1).split(",")) if m else None
    except ValueError:
        return None


def lights(default=None):
    """Directions towards a light above and in front of the scene, with
    components a student writes easily, each at least LIGHT_SEPARATION
    from the others, the page's and the course's default light (or the
    unchanged project would pass)."""
    kept = []
    for x in (-1.0, -0.5, 0.5, 1.0, 0.0):
        for y in (0.5, 1.0, 0.25):
            for z in (0.5, 1.0, 0.25):
                v = (x, y, z)
                if all(angle(v, k) >= LIGHT_SEPARATION for k in kept + [PAGE_LIGHT] + ([default] if default else [])):
                    kept.append(v)
    return kept


def light(number, seed, default=None):
    """The direction towards the light (not unit) of exercise 01 or 06;
    default: the course's own light (default_light of its start)."""
    if not seed:
        return PAGE_LIGHT if number == "01" else default
    return _rng(number, seed).choice(lights(default))


def colours(seed):
    """((axis, sign) for red, green, blue): the colour is 0.5 * sign * n[axis] + 0.5."""
    if not seed:
        return PAGE_COLOURS
    rng = _rng("02", seed)
    while True:
        axes = [0, 1, 2]
        rng.shuffle(axes)
        chosen = tuple((a, rng.choice((1, -1))) for a in axes)
        if chosen != PAGE_COLOURS:
            return chosen


def colour_vector(seed):
    """"vec3(-n.y, n.x, n.z)": the seed's normal components, in GLSL."""
    return "vec3(%s)" % ", ".join(("-" if sign < 0 else "") + "n." + AXES[axis] for axis, sign in colours(seed))


def moon(seed):
    """(across, distance, "other" or "same"): the moon of exercise 03."""
    if not seed:
        return PAGE_MOON
    rng = _rng("03", seed)
    while True:
        chosen = (rng.choice((0.6, 0.8, 1.0, 1.2)), rng.choice((2.5, 3.0, 3.5, 4.0)), rng.choice(("other", "same")))
        if chosen != PAGE_MOON:
            return chosen


def height(seed):
    """(a, b, c) of exercise 07's y = a sin(b x) cos(c z)."""
    if not seed:
        return PAGE_HEIGHT
    rng = _rng("07", seed)
    while True:
        chosen = tuple(rng.choice((0.5, 1.0, 1.5)) for _ in range(3))
        if chosen != PAGE_HEIGHT:
            return chosen


def _n(value):
    return "%g" % value


def _vector(v):
    return "(%s)" % ", ".join(_n(x) for x in v)


def height_text(seed):
    """"y = 1.5 sin(0.5 x) cos z"."""
    a, b, c = height(seed)

    def times(k, what):
        return what if k == 1 else "%s %s" % (_n(k), what)
    return "y = %ssin(%s) cos(%s)" % ("" if a == 1 else _n(a) + " ", times(b, "x"), times(c, "z"))


def question(number, seed, default=None):
    """The exercise's question for a seed in plain words, for the check to
    print first; None for 05, whose check words it itself (its pixel comes
    from the Lab's part map)."""
    if number == "04":
        rights, ups = exercises.matrix_question(seed)
        return "w, then Right %d times and Up %d times" % (rights, ups)
    if number == "01":
        return "the direction towards the light is %s, made unit length; the ambient level stays" \
            % _vector(light("01", seed, default))
    if number == "02":
        return "colour = 0.5 * %s + 0.5 (each colour from that component of the unit eye-space normal n)" \
            % colour_vector(seed)
    if number == "03":
        across, distance, way = moon(seed)
        return "a moon %s across, at distance %s from the vertical through the base point and 1 below it, " \
            "going round %s" % (_n(across), _n(distance),
                                "the other way from the sphere" if way == "other" else "the same way as the sphere")
    if number == "06":
        return "each triangle lit by its own normal with the light from %s, made unit length, and the plain " \
            "program's ambient level" % _vector(light("06", seed, default))
    if number == "07":
        return "%s, with its unit upward normals" % height_text(seed)
    return None


# ---- the goal of a seed: the solution with the seed's numbers ----

def _glsl(x):
    return "%.1f" % x if x == round(x, 1) else "%g" % x


def _replace_once(text, old, new):
    """text with old made new, where it is once; None when it is not."""
    if text.count(old) != 1:
        return None
    return text.replace(old, new)


def goal_files(number, seed, files, default=None):
    """files ({rel: text}: the solution applied to the course's start) with
    the seed's parameters in place of the page's (default: the course's
    light); (files, None), or (None, the line the solution no longer holds)."""
    files = dict(files)
    if number == "01":
        old = "const vec3 lightDir = normalize(vec3(-1.0, 0.5, 0.5));"
        new = "const vec3 lightDir = normalize(vec3(%s));" % ", ".join(_glsl(x) for x in light("01", seed, default))
        return _swap(files, "assets/Kelmira.glsl", old, new)
    if number == "02":
        return _swap(files, "assets/Kelmira.glsl", "theColor = 0.5 * n + 0.5;",
                     "theColor = 0.5 * %s + 0.5;" % colour_vector(seed))
    if number == "06":
        text = files["assets/Kelmira.glsl"]
        block = text.find("#beginglsl geometryshader geomShaderNormals")
        end = text.find("#endglsl", block)
        if block < 0 or end < 0:
            return None, "#beginglsl geometryshader geomShaderNormals"
        inside = text[block:end]
        line = next((l for l in inside.splitlines() if l.startswith("const vec3 lightDir = ")), None)
        if line is None:
            return None, "const vec3 lightDir = ... (in geomShaderNormals)"
        new = "const vec3 lightDir = normalize(vec3(%s));" % ", ".join(_glsl(x) for x in light("06", seed, default))
        files["assets/Kelmira.glsl"] = text[:block] + inside.replace(line, new) + text[end:]
        return files, None
    if number == "03":
        across, distance, way = moon(seed)
        rel = "scene/SceneParts.cpp"
        for old, new in (("m.PostRotate(-animPhase * twoPi, 0, 1, 0);",
                          "m.PostRotate(%sanimPhase * twoPi, 0, 1, 0);" % ("-" if way == "other" else "")),
                         ("m.PostTranslate(0, -1.0, 3.0);", "m.PostTranslate(0, -1.0, %s);" % _glsl(distance)),
                         ("m.PostScale(0.4, 0.4, 0.4);", "m.PostScale({0}, {0}, {0});".format(_glsl(across / 2)))):
            files, missing = _swap(files, rel, old, new)
            if files is None:
                return None, missing
        return files, None
    return None, "a goal of pictures for exercise %s" % number


def _swap(files, rel, old, new):
    text = _replace_once(files.get(rel, ""), old, new)
    if text is None:
        return None, old
    files[rel] = text
    return files, None
