"""Scratch copies of a tree, for drawing an exercise with its solution
applied without touching the tree itself (the references, the tests)."""
import os
import shutil
import subprocess
import tempfile


# Listing a tree, or reading its history, runs git in it, and a
# submission's .git/config is the student's: git is run with no
# configuration but the tree's own, every setting of it that would run a
# command turned off (a signature's check runs gpg.program, a partial
# clone's missing object a fetch), no ignore file but the tree's, no
# replaced objects, and nothing of the caller's environment (GIT_DIR and
# the like).
_GIT = ["git", "--no-pager", "--no-replace-objects", "-c", "core.fsmonitor=false", "-c", "core.hooksPath=/dev/null",
        "-c", "core.excludesFile=/dev/null", "-c", "log.showSignature=false", "-c", "protocol.allow=never"]
LIST_DEADLINE = 120


def _git_environment(tree):
    """The environment git lists tree in: no system or global settings,
    and no climbing above the tree into a repository around it."""
    return {"PATH": os.environ.get("PATH", os.defpath), "LC_ALL": "C", "GIT_CONFIG_NOSYSTEM": "1",
            "GIT_CONFIG_GLOBAL": "/dev/null", "GIT_CEILING_DIRECTORIES": os.path.dirname(tree)}


def run_git(tree, args, stdin=b""):
    """git ARGS in tree's own repository, run as above, stdin its input:
    the CompletedProcess (its output as bytes). OSError when there is no
    git, subprocess.TimeoutExpired past LIST_DEADLINE."""
    real = os.path.realpath(tree)
    # --work-tree: the tree itself, whatever its core.worktree says.
    return subprocess.run(_GIT + ["--work-tree=" + real, "-C", real] + args, env=_git_environment(real),
                          input=stdin, capture_output=True, timeout=LIST_DEADLINE)


def source_files(tree):
    """The tree's files as git sees them (tracked, and new ones not ignored);
    without git, every file outside build folders, out/ and .git."""
    try:
        done = run_git(tree, ["ls-files", "-z", "-co", "--exclude-standard"])
        if done.returncode == 0:
            return [os.fsdecode(p) for p in done.stdout.split(b"\0") if p]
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
