"""Kept answers: what a passing check checked, in files of its own, so that
an exercise is graded from the answer that passed when the working files
have moved on (01, 02 and 06 all change assets/Kelmira.glsl).

- a shader exercise keeps the shader file as answers/kept/NN-Kelmira.glsl
  (KelmiraLab --check writes it: check/KeptAnswer.cpp, the same bytes);
- an exercise that changes the program keeps its C++ files as
  answers/kept/NN.patch, a patch against the course's start files
  (start_files.py), which git apply takes.

Each kept file starts with a line of ours (MARKER): the shader file ignores
text outside its blocks, git apply text before the first diff. A check
replaces only a kept file that starts with it, never a file the student
wrote, and writes it whole (a temporary name renamed into place).

The grader takes a kept answer as untrusted as every other file of a
submission (a regular file in the project, with a size limit; a patch may
change the exercise's files alone) and checks it again: a kept answer is
done only when it passes now.
"""
import difflib
import os
import re
import shutil
import subprocess
import tempfile

import scratch
import start_files
from untrusted import NotRegular, OutsideTree, TooLarge, read_regular_file, read_tree_file

FOLDER = "answers/kept"
MARKER = b"Kept by scripts/check-exercise.sh:"
SHADER_LIMIT = 16 << 20        # as the program reads (lab.shader_file_limit)
PATCH_LIMIT = 4 << 20          # two C++ files of 1 MiB each, as a patch
TEXT_LIMIT = SHADER_LIMIT + 4096


class Unusable(Exception):
    """A kept answer the grader cannot take: str() says why."""


def path_of(exercise):
    """Where the exercise's answer is kept (a path in the tree); None for an
    exercise whose answer is a file of its own already (04, 05)."""
    if exercise.kind == "shader":
        return "%s/%s-Kelmira.glsl" % (FOLDER, exercise.number)
    if exercise.kind == "code":
        return "%s/%s.patch" % (FOLDER, exercise.number)
    return None


# ---- the student's check: keeping what passed ----

def _lines(data):
    """data's lines as git counts them: split at each newline, kept with it."""
    parts = data.split(b"\n")
    return [p + b"\n" for p in parts[:-1]] + ([parts[-1]] if parts[-1] else [])


def make_patch(start, own):
    """A patch (bytes) taking the start files ({rel: bytes}) to own's."""
    out = []
    for rel in sorted(own):
        old, new = start.get(rel, b""), own[rel]
        if old == new:
            continue
        name = os.fsencode(rel)
        out.append(b"diff --git a/%s b/%s\n" % (name, name))
        for line in difflib.diff_bytes(difflib.unified_diff, _lines(old), _lines(new), b"a/" + name, b"b/" + name):
            out.append(line if line.endswith(b"\n") else line + b"\n\\ No newline at end of file\n")
    return b"".join(out)


def kept_bytes(exercise, checked, start, seed):
    """The kept file's bytes for what a passing check checked ({rel: bytes})."""
    header = MARKER + (b" exercise %s passed with this answer (seed %d); the grader grades it from here when "
                       b"your working files have moved on.\n" % (exercise.number.encode(), seed or 0))
    if exercise.kind == "shader":
        return header + checked[exercise.files[0]]
    return header + make_patch(start, checked)


def _own_folder(tree):
    """tree's answers/kept, made where missing: None when answers/ or it is
    something other than a folder of the tree's own (a link, a file)."""
    at = os.path.realpath(tree)
    for part in FOLDER.split("/"):
        at = os.path.join(at, part)
        if os.path.islink(at) or (os.path.lexists(at) and not os.path.isdir(at)):
            return None
        if not os.path.lexists(at):
            os.mkdir(at)
    return at


def is_ours(path):
    """Whether path is a kept file a check wrote (a regular file that starts with MARKER)."""
    try:
        return read_regular_file(path, TEXT_LIMIT).startswith(MARKER)
    except (OSError, NotRegular, TooLarge):
        return False


def keep(tree, exercise, checked, start, seed):
    """What a passing check checked kept in tree; a line for the student."""
    rel = path_of(exercise)
    data = kept_bytes(exercise, checked, start, seed)
    try:
        folder = _own_folder(tree)
        if folder is None:
            return "not kept: %s is not a folder of the project's own" % FOLDER
        path = os.path.join(folder, os.path.basename(rel))
        if os.path.lexists(path):
            if not is_ours(path):
                return "not kept: %s is a file of yours, not one a check wrote: move it away and check again " \
                       "to keep this answer" % rel
            with open(path, "rb") as f:
                if f.read() == data:
                    return "kept in %s (commit it)" % rel
        fd, temp = tempfile.mkstemp(dir=folder, prefix=".%s-" % exercise.number)
        try:
            with os.fdopen(fd, "wb") as f:
                f.write(data)
            os.chmod(temp, 0o644)
            os.replace(temp, path)
        except OSError:
            os.unlink(temp)
            raise
    except OSError as error:
        return "not kept: %s cannot be written (%s)" % (rel, error.strerror)
    return "kept in %s (commit it): the grader grades %s from it when your working files have moved on" \
        % (rel, exercise.number)


def after_pass(check):
    """A student's own check of a code exercise that passed keeps what it
    checked (KelmiraLab --check keeps a shader exercise's file itself); a
    grader's check (another tree than the course's) keeps nothing."""
    e = check.exercise
    if path_of(e) is None or os.path.realpath(check.course) != os.path.realpath(check.student):
        return
    checked = getattr(check, "checked", None)
    if checked is not None:
        seed = check.variant_seed() if hasattr(check, "variant_seed") else check.seed
        check.say("  your answer: %s" % keep(check.student, e, checked, check.start(), seed))


# ---- the grader: the kept answer's files ----

def _read(student, rel, limit):
    try:
        return read_tree_file(student, rel, limit)
    except FileNotFoundError:
        return None
    except OutsideTree:
        raise Unusable("it is a link that leads out of the project")
    except (OSError, NotRegular):
        raise Unusable("it is not a regular file")
    except TooLarge:
        raise Unusable("it is larger than %d MiB" % (limit >> 20))


def _without_marker(data):
    return data.split(b"\n", 1)[1] if data.startswith(MARKER) and b"\n" in data else data


def _git_apply(folder, patch, *args):
    """git apply ARGS PATCH in folder, a tree of its own, with no settings of
    the machine's: (status, output)."""
    env = {"PATH": os.environ.get("PATH", os.defpath), "LC_ALL": "C", "GIT_CONFIG_NOSYSTEM": "1",
           "GIT_CONFIG_GLOBAL": "/dev/null", "GIT_CEILING_DIRECTORIES": os.path.dirname(folder)}
    try:
        done = subprocess.run(["git", "apply", *args, patch], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=scratch.LIST_DEADLINE)
    except (OSError, subprocess.SubprocessError) as error:
        raise Unusable("git cannot apply it (%s)" % error)
    return done.returncode, done.stdout + done.stderr


def apply_patch(exercise, start, patch):
    """The exercise's files ({rel: bytes}) as patch (a kept answer's bytes)
    makes start's; Unusable when it changes anything else, makes, removes or
    renames a file, or does not apply."""
    own = {rel: start[rel] for rel in exercise.files}
    if b"\ndiff --git " not in b"\n" + patch and b"\n--- " not in b"\n" + patch:
        return own
    folder = tempfile.mkdtemp(prefix="kelmira-kept-")
    try:
        patch_path = os.path.join(folder, "answer.patch")
        tree = os.path.join(folder, "tree")
        with open(patch_path, "wb") as f:
            f.write(patch)
        for rel, data in own.items():
            os.makedirs(os.path.dirname(os.path.join(tree, rel)), exist_ok=True)
            with open(os.path.join(tree, rel), "wb") as f:
                f.write(data)
        # What it touches, read by git's own parser: "added\tremoved\tpath" each.
        status, listed = _git_apply(tree, patch_path, "--numstat", "-z")
        if status != 0:
            raise Unusable("git cannot read it as a patch")
        for item in listed.split(b"\0"):
            if not item:
                continue
            fields = item.split(b"\t", 2)
            if len(fields) != 3 or os.fsdecode(fields[2]) not in exercise.files or fields[0] == b"-":
                raise Unusable("it changes more than the exercise's %s" % ", ".join(exercise.files))
        status, summary = _git_apply(tree, patch_path, "--summary")
        if status != 0 or summary.strip():
            raise Unusable("it makes, removes or renames a file, or changes a file's mode")
        status, said = _git_apply(tree, patch_path, "--whitespace=nowarn")
        if status != 0:
            raise Unusable("it does not apply to the course's start files")
        try:
            return {rel: read_tree_file(tree, rel, PATCH_LIMIT) for rel in exercise.files}
        except (OSError, NotRegular, OutsideTree, TooLarge):
            raise Unusable("it does not make the exercise's files")
    finally:
        shutil.rmtree(folder, True)


def answer_files(course, student, exercise, working=None):
    """{rel: bytes} of the exercise's files as the submission's kept answer
    has them, from the course's start files (the teacher's checkout); None
    when there is none, or when it is what the working files hold already
    (working: {rel: bytes}, or None when they cannot be read). Unusable with
    the reason when it cannot be taken."""
    rel = path_of(exercise)
    if rel is None:
        return None
    data = _read(student, rel, TEXT_LIMIT if exercise.kind == "shader" else PATCH_LIMIT)
    if data is None:
        return None
    if exercise.kind == "shader":
        files = {exercise.files[0]: _without_marker(data)}
    else:
        try:
            start = start_files.of_checkout(course)
        except Exception as error:  # CannotRun: the teacher's checkout lacks a file
            raise Unusable(str(error))
        files = apply_patch(exercise, start, data)
    return None if files == working else files


def kept_seed(student, exercise):
    """The seed our first line of the kept answer names, or None."""
    try:
        data = _read(student, path_of(exercise), TEXT_LIMIT) or b""
    except Unusable:
        return None
    m = re.match(re.escape(MARKER) + rb"[^\n]*\(seed (\d{1,9})\)", data)
    return int(m.group(1)) if m else None


def working_files(student, exercise):
    """{rel: bytes} of the exercise's files in the submission; None when one cannot be read."""
    files = {}
    for rel in exercise.files:
        try:
            files[rel] = read_tree_file(student, rel, TEXT_LIMIT)
        except (OSError, NotRegular, OutsideTree, TooLarge):
            return None
    return files


def write_answer(folder, files):
    """A folder holding only the files ({rel: bytes}), which a check takes as a submission."""
    for rel, data in files.items():
        path = os.path.join(folder, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    return folder


class Graded(tuple):
    """A grade_one result, (grade, reason, report text), with what was graded:
    source "working" (the working files) or "kept" (the kept answer, the file kept)."""
    source = "working"
    kept = None


def graded(result, source="working", kept_path=None, note=""):
    out = Graded((result[0], result[1] + note, result[2]))
    out.source, out.kept = source, kept_path
    return out


def source_of(result):
    """"working" or "kept": what the result graded."""
    return getattr(result, "source", "working")


def grade(grade_one, course, work, student, exercise, done):
    """grade_one(student) (grade.py's, its other arguments bound); where
    it is not done and the submission keeps an answer the working files
    have moved on from, the kept answer, checked again: done from it when
    it passes now. done: the grade that is done."""
    first = grade_one(student)
    rel = path_of(exercise)
    if first[0] == done or rel is None:
        return graded(first)
    try:
        files = answer_files(course, student, exercise, working_files(student, exercise))
    except Unusable as why:
        return graded(first, note="; its kept answer %s cannot be used: %s" % (rel, why))
    if files is None:
        return graded(first)
    folder = tempfile.mkdtemp(prefix="kept-%s-" % exercise.number, dir=work)
    try:
        again = grade_one(write_answer(folder, files))
    finally:
        shutil.rmtree(folder, True)
    if again[0] == done:
        return graded(again, "kept", rel)
    seed = kept_seed(student, exercise)
    return graded(first, note="; its kept answer %s%s is not done either"
                  % (rel, "" if seed is None else " (kept with seed %d)" % seed))
