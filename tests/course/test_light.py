"""The default light is two lines of the shader file (its direction and its
ambient level): no other file holds the direction's numbers but those
update-references.sh writes, and after a new light (one line) and that
refresh every solution still applies as the course applies it, and the check asks for
the new ambient level."""
import os
import re
import unittest

from course_support import SOURCE, Tree, exercises, scratch

import light  # noqa: E402
import make_references  # noqa: E402
import start_files  # noqa: E402

# Written by update-references.sh (make_references.py) from the shader file.
WRITTEN = ("docs/course/solutions/",)
# The check engine's tests: shader texts of their own, from which the engine
# takes the light as it takes the course's from its start file.
OWN_TEXTS = ("tests/check/",)


def numbers_of(line):
    """A regular expression for the numbers inside the light's vec3(...)."""
    inside = re.search(r"vec3\(([^()]*)\)", line).group(1)
    return re.compile(r"\s*,\s*".join(re.escape(n.strip()) for n in inside.split(",")))


def applies(tree, patch):
    """Whether the solution applies as the course applies it (a teacher's
    rows beside its context included), leaving the tree as it is."""
    return scratch.apply_patch(tree.root, os.path.join(tree.root, patch), check_only=True) is None


def turned(line, k):
    """The light line with its vec3's numbers moved by k eighths each."""
    inside = re.search(r"vec3\(([^()]*)\)", line)
    numbers = ", ".join("%g" % (float(n) + k / 8) for n in inside.group(1).split(","))
    return line[:inside.start(1)] + numbers + line[inside.end(1):]


class LightTest(unittest.TestCase):
    def test_no_other_file_holds_the_lights_numbers(self):
        with open(os.path.join(SOURCE, exercises.SHADER_FILE)) as f:
            numbers = numbers_of(light.light_line(f.read()))
        holders = []
        for rel in scratch.source_files(SOURCE):
            path = os.path.join(SOURCE, rel)
            if rel == exercises.SHADER_FILE or rel.startswith(WRITTEN + OWN_TEXTS) or not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                text = f.read(1 << 20).decode("utf-8", "replace")
            if numbers.search(text):
                holders.append(rel)
        self.assertEqual(holders, [])

    def test_a_new_light_is_one_line_and_the_refresh(self):
        tree = Tree(self)
        copy = lambda l: any(kind.match(l[1:].rstrip("\n")) for kind in light.LINES)
        own = {}  # each solution's lines that are not copies of the light stay as they are
        for exercise in exercises.EXERCISES:
            with open(tree.path(exercise.solution)) as f:
                own[exercise.number] = [l for l in f if not copy(l)]
        with open(tree.path(exercises.SHADER_FILE)) as f:
            text = f.read()
        before = {kind: light.first_line(text, kind) for kind in light.LINES}
        # A teacher's part after the table's last row, where exercise 03's
        # solution adds its own.
        with open(tree.path("scene/SceneParts.cpp")) as f:
            last_row = [l for l in f if l.lstrip().startswith('{"') and "SceneGroup::" in l][-1]
        tree.replace("scene/SceneParts.cpp", last_row, last_row + last_row.replace('{"', '{"teacher\'s ', 1))
        # Two new lights and a new ambient level, made from the tree's, so
        # that none is the light already there, whatever that is.
        level = float(light.AMBIENT.match(before[light.AMBIENT]).group(1))
        darker = round(level - 0.05 if level >= 0.1 else level + 0.05, 3)
        # (which line, its new text, the ambient level the check then asks for)
        for kind, new, ambient in ((light.LIGHT, turned(before[light.LIGHT], 1), level),
                                   (light.LIGHT, turned(before[light.LIGHT], 2), level),
                                   (light.AMBIENT, "const float ambient = %g;" % darker, darker)):
            tree.replace(exercises.SHADER_FILE, before[kind], new)
            make_references.refresh_light(tree.root, True)
            for exercise in exercises.EXERCISES:
                self.assertTrue(applies(tree, exercise.solution), (new, exercise.solution))
                with open(tree.path(exercise.solution)) as f:
                    text = f.read()
                self.assertNotIn(before[kind], text)
                self.assertEqual([l for l in text.splitlines(True) if not copy(l)], own[exercise.number])
            with open(tree.path(exercises.find("06").solution)) as f:
                self.assertIn("+" + new + "\n", f.read())  # the geometry shader repeats the plain light
            with open(tree.path(exercises.find("01").solution)) as f:
                self.assertIn("+const vec3 lightDir = normalize(vec3(-1.0, 0.5, 0.5));\n", f.read())
            self.assertEqual(light.refresh(tree.root), [])
            self.assertEqual(light.ambient_level(start_files.of_checkout(tree.root)), ambient)
            before[kind] = new

if __name__ == "__main__":
    unittest.main()
