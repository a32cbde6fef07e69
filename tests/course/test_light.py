"""The default light is two lines of the shader file (its direction and its
ambient level): no other file holds the direction's numbers but those
update-references.sh writes, and after a new light (one line) and that
refresh every solution still applies as it stands, and the check asks for
the new ambient level."""
import os
import re
import subprocess
import unittest

from course_support import SOURCE, Tree, exercises, scratch

import light  # noqa: E402
import make_references  # noqa: E402

# Written by update-references.sh (make_references.py) from the shader file.
WRITTEN = (exercises.START + "/", "docs/course/solutions/")


def numbers_of(line):
    """A regular expression for the numbers inside the light's vec3(...)."""
    inside = re.search(r"vec3\(([^()]*)\)", line).group(1)
    return re.compile(r"\s*,\s*".join(re.escape(n.strip()) for n in inside.split(",")))


def applies(tree, patch):
    env = dict(os.environ, GIT_CEILING_DIRECTORIES=os.path.dirname(tree.root))
    done = subprocess.run(["git", "apply", "--check", os.path.join(tree.root, patch)], cwd=tree.root, env=env,
                          capture_output=True, timeout=120)
    return done.returncode == 0


class LightTest(unittest.TestCase):
    def test_no_other_file_holds_the_lights_numbers(self):
        with open(os.path.join(SOURCE, exercises.SHADER_FILE)) as f:
            numbers = numbers_of(light.light_line(f.read()))
        holders = []
        for rel in scratch.source_files(SOURCE):
            path = os.path.join(SOURCE, rel)
            if rel == exercises.SHADER_FILE or rel.startswith(WRITTEN) or not os.path.isfile(path):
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
        # (which line, its new text, the ambient level the check then asks for)
        for kind, new, ambient in ((light.LIGHT, "const vec3 lightDir = normalize(vec3(0.2, 0.9, 0.4));", 0.3),
                                   (light.LIGHT, "const vec3 lightDir = normalize(vec3(0.5, 0.5, 1.0));", 0.3),
                                   (light.AMBIENT, "const float ambient = 0.25;", 0.25)):
            tree.replace(exercises.SHADER_FILE, before[kind], new)
            make_references.refresh_light(tree.root, True)
            make_references.write_start_files(tree.root, True)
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
            self.assertEqual(light.ambient_level(tree.root), ambient)
            before[kind] = new

if __name__ == "__main__":
    unittest.main()
