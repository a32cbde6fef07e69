"""Scratch copies of a tree, for drawing an exercise with its solution
applied without touching the tree itself (the references, the tests)."""
import os
import shutil
import subprocess
import tempfile


def source_files(tree):
    """The tree's files as git sees them (tracked, and new ones not ignored);
    without git, every file outside build folders, out/ and .git."""
    try:
        done = subprocess.run(["git", "-C", tree, "ls-files", "-z", "-co", "--exclude-standard"],
                              capture_output=True, check=True, timeout=120)
        return [p for p in done.stdout.decode().split("\0") if p]
    except (OSError, subprocess.SubprocessError):
        pass
    files = []
    for folder, dirs, names in os.walk(tree):
        rel = os.path.relpath(folder, tree)
        if rel == ".":
            dirs[:] = [d for d in dirs if not (d.startswith("build") or d in (".git", "out"))]
        files += [os.path.normpath(os.path.join(rel, n)) for n in names]
    return files


def copy_tree(tree, prefix="kelmira-scratch-"):
    """A fresh folder holding a copy of the tree's source files."""
    scratch = tempfile.mkdtemp(prefix=prefix)
    for rel in source_files(tree):
        source = os.path.join(tree, rel)
        if not os.path.isfile(source) and not os.path.islink(source):
            continue  # listed by git but deleted in the tree
        target = os.path.join(scratch, rel)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(source, target, follow_symlinks=False)
    return scratch


def apply_patch(folder, patch, reverse=False, check_only=False):
    """git apply of patch in folder (which need not be a git checkout);
    the error text when it does not apply, else None. With check_only the
    folder is left as it is: only whether it would apply."""
    args = ["git", "apply", "--whitespace=nowarn"] + (["--reverse"] if reverse else []) + \
        (["--check"] if check_only else []) + [os.path.abspath(patch)]
    # The folder is a tree of its own, even inside another git checkout.
    env = dict(os.environ, GIT_CEILING_DIRECTORIES=os.path.dirname(os.path.abspath(folder)))
    done = subprocess.run(args, cwd=folder, env=env, capture_output=True, timeout=120)
    if done.returncode == 0:
        return None
    error = done.stderr.decode(errors="replace").strip()
    # A solution's context may have moved: a teacher's rows added after the
    # table's last one, a placement added beside the solution's. GNU patch
    # takes it with the lines next to the change, after a dry run that shows
    # it applies whole, so nothing is applied in part.
    if shutil.which("patch") is None:
        return error
    fuzzy = ["patch", "-p1", "--forward", "--fuzz=3", "--no-backup-if-mismatch", "--reject-file=-", "--batch",
             "--silent"] + (["--reverse"] if reverse else []) + ["-i", os.path.abspath(patch)]
    for step in (fuzzy + ["--dry-run"],) + (() if check_only else (fuzzy,)):
        done = subprocess.run(step, cwd=folder, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        if done.returncode != 0:
            return error
    return None
