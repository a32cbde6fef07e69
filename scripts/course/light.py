"""The default light lives in one line of the shader file. The solutions'
patches hold copies of it (as the line a solution replaces, or as the plain
program's light a geometry shader repeats), so a new light would leave them
not applying; refresh() brings those copies up to the shader file's line.

A copy is recognised as a line equal to a light the course had before: one
on the old side of a patch, or the one in the course's start copy of the
shader file. A line a solution writes of its own (exercise 01's new light)
is left as it is.
"""
import os
import re

import exercises

LIGHT = re.compile(r"^const vec3 lightDir = .*;$")


def light_line(text):
    """The first light line of a shader file's text, or None."""
    return next((l for l in text.splitlines() if LIGHT.match(l)), None)


def _read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except (OSError, UnicodeDecodeError):
        return None


def patches(tree):
    """The solutions' patches the tree holds, as (path, text)."""
    found = []
    for exercise in exercises.EXERCISES:
        path = os.path.join(tree, exercise.solution)
        text = _read(path) if os.path.isfile(path) else None
        if text is not None:
            found.append((path, text))
    return found


def _hunk_lines(text):
    """(index, prefix, body) of every line inside a hunk of a unified diff."""
    inside = False
    for i, line in enumerate(text.split("\n")):
        if line.startswith("@@"):
            inside = True
        elif line.startswith("diff "):
            inside = False
        elif inside and line[:1] in (" ", "-", "+"):
            yield i, line[:1], line[1:]


def old_lights(tree, patch_texts):
    """Every light line the course held before: the start copy's and those on
    the patches' old side."""
    found = set()
    start = _read(os.path.join(tree, exercises.START, exercises.SHADER_FILE))
    if start is not None and light_line(start):
        found.add(light_line(start))
    for text in patch_texts:
        found.update(body for _, prefix, body in _hunk_lines(text) if prefix in " -" and LIGHT.match(body))
    return found


def refreshed(text, old, new):
    """text (a patch) with each line equal to one of old made new."""
    lines = text.split("\n")
    for i, prefix, body in _hunk_lines(text):
        if body in old and body != new:
            lines[i] = prefix + new
    return "\n".join(lines)


def refresh(tree):
    """[(path, new text)] of the patches whose copies of the light differ
    from the shader file's light line; nothing when it has none."""
    shader = _read(os.path.join(tree, exercises.SHADER_FILE))
    new = light_line(shader) if shader is not None else None
    if new is None:
        return []
    found = patches(tree)
    old = old_lights(tree, [text for _, text in found])
    changed = []
    for path, text in found:
        again = refreshed(text, old, new)
        if again != text:
            changed.append((path, again))
    return changed
