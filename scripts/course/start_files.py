"""The files the exercises change (the shader file, the exercises' C++), as
the course starts them: each check builds and draws the other exercises'
files as these (builds.py), so that it judges its own exercise alone. The
tree keeps no copy of them, and they are never read from a student's
working copy. They come from one of two fixed sources:

- the teacher's checkout, where it checks another's copy (grade.sh) or
  draws the course's pictures (make_references.py, web.sh): its own files,
  as everything else the grader takes from it;
- in a student's own copy (check-exercise.sh), its git history: the files
  as committed at the course's start, the newest commit, merges aside, that
  changed or removed a file it had before, besides the exercises' files and
  answers/ (the first commit when none did). That is the course's own last
  commit (of a clone, a fork or a template's copy): a student's commits of
  their exercises, and of files of their own (notes, an editor's settings),
  are passed over. A change of the scene is committed with the pictures it
  changes, so it needs nothing done here.
"""
import os
import subprocess

import exercises
import scratch
from lab import CannotRun
from untrusted import NotRegular, OutsideTree, TooLarge, excerpt, read_tree_file

FILES = exercises.EXERCISE_FILES
# The largest file taken: the largest shader file the program reads.
LIMIT = 16 << 20
# What students change: a commit that changes no more is not the course's.
STUDENTS = sorted({f for e in exercises.EXERCISES for f in e.files} | {"answers"})
FROM_HISTORY = "a check takes the other exercises' files from the course's start in this copy's git history " \
    "(docs/course/README.md)"


def for_check(course, student):
    """{rel: bytes} of FILES for a check of student's copy with course's
    grader: the teacher's checkout's own when they are two trees, else the
    copy's history. CannotRun with the reason when there are none."""
    if os.path.realpath(course) != os.path.realpath(student):
        return of_checkout(course)
    return of_history(course)


def of_checkout(course):
    """{rel: bytes} of FILES as the teacher's checkout holds them."""
    files = {}
    for rel in FILES:
        try:
            files[rel] = read_tree_file(course, rel, LIMIT)
        except FileNotFoundError:
            raise CannotRun("the course's %s is missing" % rel)
        except (OSError, NotRegular, OutsideTree):
            raise CannotRun("the course's %s is not a file it can read" % rel)
        except TooLarge:
            raise CannotRun("the course's %s is larger than %d MiB" % (rel, LIMIT >> 20))
    return files


def _git(tree, args, stdin=b""):
    """git's output; CannotRun saying why when it fails."""
    try:
        done = scratch.run_git(tree, args, stdin)
    except OSError:
        raise CannotRun("git is not installed: %s" % FROM_HISTORY)
    except subprocess.TimeoutExpired:
        raise CannotRun("git took longer than %d seconds to read this copy's history" % scratch.LIST_DEADLINE)
    if done.returncode != 0:
        said = done.stderr.decode(errors="replace").strip()
        if "not a git repository" in said:
            raise CannotRun("this copy of the course is not a git checkout: %s" % FROM_HISTORY)
        if "does not have any commits" in said or "revision 'HEAD'" in said:
            raise CannotRun("this copy of the course has no commit yet: %s" % FROM_HISTORY)
        raise CannotRun("git cannot read this copy's history (%s): %s" % (excerpt(said, 120), FROM_HISTORY))
    return done.stdout


def start_commit(tree):
    """The commit of the course's start in tree's history (its id)."""
    others = [":(top,exclude,literal)" + rel for rel in STUDENTS]
    # A file added is no change of the course's: a rename is a removal and an addition.
    commit = _git(tree, ["log", "--no-merges", "--no-renames", "--diff-filter=MDT", "-1", "--format=%H", "HEAD",
                         "--", ":(top)"] + others)
    if not commit.strip():
        commit = _git(tree, ["rev-list", "--max-parents=0", "HEAD"])  # the first commits, the newest first
    return commit.decode(errors="replace").split("\n")[0].strip()


def of_history(tree):
    """{rel: bytes} of FILES as committed at the course's start in tree's history."""
    commit = start_commit(tree)
    start = "the course's start, commit %s," % commit[:12]
    entries = {}
    # "<mode> <type> <object> <size>\t<path>", each ended by a NUL.
    for item in _git(tree, ["ls-tree", "-l", "-z", "--full-tree", commit, "--"] + FILES).split(b"\0"):
        meta, _, path = item.partition(b"\t")
        if len(meta.split()) == 4:
            entries[os.fsdecode(path)] = meta.split()
    for rel in FILES:
        if rel not in entries:
            raise CannotRun("%s has no %s" % (start, rel))
        mode, kind, _, size = entries[rel]
        if kind != b"blob" or mode not in (b"100644", b"100755"):
            raise CannotRun("%s holds %s as something other than a file" % (start, rel))
        if int(size) > LIMIT:
            raise CannotRun("%s holds %s larger than %d MiB" % (start, rel, LIMIT >> 20))
    # "<object> blob <size>\n<its bytes>\n" for each, in the order asked.
    out = _git(tree, ["cat-file", "--batch"], b"".join(entries[rel][2] + b"\n" for rel in FILES))
    files, at = {}, 0
    for rel in FILES:
        end = out.find(b"\n", at)
        header = out[at:end].split() if end >= 0 else []
        if len(header) != 3 or header[1] != b"blob":  # "<object> missing": a partial clone's, say
            raise CannotRun("%s holds %s, which git cannot read here" % (start, rel))
        size = int(header[2])
        files[rel] = out[end + 1:end + 1 + size]
        at = end + 1 + size + 1
    return files
