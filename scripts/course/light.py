"""The default light lives in two lines of the shader file: its direction
(`lightDir`) and its ambient level (`ambient`). The solutions' patches hold
copies of them (as the line a solution replaces, or as the plain program's
light a geometry shader repeats), so a new light would leave them not
applying; refresh() brings those copies up to the shader file's lines, and
the course's check reads the ambient level from the shader file as the
course starts it (ambient_level), never a number of its own.

A copy is recognised as a line equal to a light the course had before: one
on the old side of a patch (exercise 01's solution replaces the light line
and keeps the ambient line beside it). A line a solution writes of its own
(exercise 01's new light) is left as it is.
"""
import os
import re

import exercises

LIGHT = re.compile(r"^const vec3 lightDir = .*;$")
AMBIENT = re.compile(r"^const float ambient = ([0-9]*\.?[0-9]+);$")
LINES = (LIGHT, AMBIENT)


def first_line(text, kind):
    """The first line of a shader file's text that is a `kind` (LIGHT or AMBIENT), or None."""
    return next((l for l in text.splitlines() if kind.match(l)), None)


def light_line(text):
    """The first light line of a shader file's text, or None."""
    return first_line(text, LIGHT)


def ambient_level(start):
    """The ambient level of the shader file as the course starts it (start:
    start_files.py's), or None when it has no ambient line."""
    try:
        text = start[exercises.SHADER_FILE].decode("utf-8")
    except (KeyError, UnicodeDecodeError):
        text = None
    line = first_line(text, AMBIENT) if text is not None else None
    return float(AMBIENT.match(line).group(1)) if line else None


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


def old_lines(patch_texts, kind):
    """Every `kind` line the course held before: those on the patches' old side."""
    found = set()
    for text in patch_texts:
        found.update(body for _, prefix, body in _hunk_lines(text) if prefix in " -" and kind.match(body))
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
    from the shader file's light lines; a line the shader file lacks is left."""
    shader = _read(os.path.join(tree, exercises.SHADER_FILE))
    if shader is None:
        return []
    found = patches(tree)
    texts = {path: text for path, text in found}
    for kind in LINES:
        new = first_line(shader, kind)
        if new is None:
            continue
        old = old_lines(list(texts.values()), kind)
        texts = {path: refreshed(text, old, new) for path, text in texts.items()}
    return [(path, texts[path]) for path, text in found if texts[path] != text]
