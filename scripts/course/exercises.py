"""The course's exercises (docs/course/NN-name.md), in order, and what each
one's check looks at.

A picture exercise is checked by drawing its views with KelmiraLab (headless,
without the panels) and comparing each with docs/course/reference/NN-VIEW.png;
"shader" exercises change only assets/Kelmira.glsl and are drawn by the
KelmiraLab already built, "code" exercises change the program, so their check
builds KelmiraLab first. The other two are about reading the Lab: the
student writes answers into answers/NN-name.txt, and the check asks the
Lab's inspector (--inspect) for the same numbers.
"""
import random

# The views' size: small, so that a check is quick, and large enough that
# the smallest change an exercise asks for covers thousands of pixels.
VIEW_SIZE = "400x300"


class View:
    def __init__(self, name, keys, frames=1, size=VIEW_SIZE):
        self.name = name      # docs/course/reference/NN-NAME.png
        self.keys = keys      # KelmiraLab --keys
        self.frames = frames  # KelmiraLab --frames: the animation takes a step a frame
        self.size = size

    def lab_args(self):
        return ["--keys", self.keys, "--frames", str(self.frames), "--size", self.size, "--no-overlay"]


class Exercise:
    def __init__(self, number, name, title, kind, files, views=(), answer=None, pixel=None, goal=None, motion=None,
                 measures=None):
        self.number = number  # "01"
        self.name = name      # "light-from-the-left": docs/course/01-light-from-the-left.md
        self.title = title
        self.kind = kind      # "shader", "code", "matrix" or "answers"
        self.files = files    # the files the student changes, paths in the tree
        self.views = list(views)
        self.answer = answer  # the answer file's path in the tree, for "matrix" and "answers"
        self.pixel = pixel    # the pixel (x, y from the top left) the Lab is asked about
        self.goal = goal      # the view that shows the goal in docs/course/images/NN-name.png
        self.motion = motion  # frames of a short recording of the goal (docs/course/images/NN-name.gif)
        self.measures = measures  # what the desktop check measures besides the pictures, or None

    @property
    def page(self):
        return "docs/course/%s-%s.md" % (self.number, self.name)

    @property
    def solution(self):
        return "docs/course/solutions/%s-%s.patch" % (self.number, self.name)


def _repeat(key, times):
    return " ".join([key] * times)


# Every exercise's question depends on a seed the teacher gives each
# student, so that a neighbour's answers are not yours (variants.py has the
# others'); no seed (or 0) asks the page's own questions.
def matrix_question(seed):
    """How many times Right and Up are pressed in exercise 04."""
    if not seed:
        return 50, 10
    rng = random.Random("04-%d" % seed)
    return rng.randint(20, 80), rng.randint(0, 20)


def matrix_keys(seed):
    rights, ups = matrix_question(seed)
    return "w " + _repeat("Right", rights) + (" " + _repeat("Up", ups) if ups else "")


def below_question(seed):
    """How many times Down is pressed in exercise 05."""
    if not seed:
        return 55
    return random.Random("05-%d" % seed).randint(45, 70)


def below_keys(seed):
    return "w " + _repeat("Down", below_question(seed))


# The view of the matrix and culling exercises: turned and raised, or from
# below the floor. Each arrow press turns the view by 0.01 radian.
MATRIX_KEYS = "w " + _repeat("Right", 50) + " " + _repeat("Up", 10)   # azimuth 0.5, elevation 0.35
BELOW_KEYS = "w " + _repeat("Down", 55)                        # elevation -0.3: the eye below the floor

SHADER_FILE = "assets/Kelmira.glsl"

EXERCISES = [
    Exercise("01", "light-from-the-left", "The light from the left", "shader", [SHADER_FILE],
             views=[View("front", "w"), View("turned", "w " + _repeat("M", 6) + " " + _repeat("Left", 70))],
             goal="front", measures="the light's direction, its length and the ambient level"),
    Exercise("02", "colour-by-the-normal", "Colour by the normal", "shader", [SHADER_FILE],
             views=[View("front", "w " + _repeat("M", 4)),
                    View("turned", "w " + _repeat("M", 8) + " " + _repeat("Right", 120) + " " + _repeat("Up", 20))],
             goal="turned"),
    Exercise("03", "a-part-of-your-own", "A part of your own", "code", ["scene/SceneParts.cpp"],
             views=[View("frame-1", "w", 1), View("frame-30", "w", 30), View("frame-60", "w", 60)],
             goal="frame-30", motion=100, measures="the part \"moon\"'s place in the draw lists"),
    Exercise("04", "the-view-matrix-by-hand", "The view matrix by hand", "matrix", ["answers/04-the-view-matrix-by-hand.txt"],
             answer="answers/04-the-view-matrix-by-hand.txt", pixel=(140, 230)),
    Exercise("05", "a-culled-triangle", "A culled triangle", "answers", ["answers/05-a-culled-triangle.txt"],
             answer="answers/05-a-culled-triangle.txt", pixel=(147, 204)),
    Exercise("06", "flat-shading", "Flat shading in the geometry shader", "shader", [SHADER_FILE],
             views=[View("front", "w n " + _repeat("M", 2)),
                    View("turned", "w n " + _repeat("M", 6) + " " + _repeat("Left", 40) + " " + _repeat("Up", 25))],
             goal="turned"),
    Exercise("07", "a-height-function", "Another height function, and its normals", "code",
             ["scene/FloorSurfaceGeometry.cpp", "scene/FloorSurfaceGeometry.h"],
             views=[View("coarse", "w"), View("fine", "w " + _repeat("M", 12)),
                    View("normals", "n " + _repeat("M", 12) + " " + _repeat("Up", 30))],
             goal="fine", measures="the surface's heights and normals"),
]


def find(number):
    """The exercise of this number ("1", "01", "01-light-from-the-left"); None when there is none."""
    text = number.split("-", 1)[0]
    if not (text.isascii() and text.isdigit() and len(text) <= 3):
        return None
    for exercise in EXERCISES:
        if int(exercise.number) == int(text):
            return exercise
    return None


# Every file an exercise changes that the program is built or drawn from.
EXERCISE_FILES = sorted({f for e in EXERCISES if e.kind in ("shader", "code") for f in e.files})
