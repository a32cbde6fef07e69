"""The KelmiraLab each check draws with, built in a folder of its own from
the course's own sources: the course tree's files, every file an exercise
asks the student to change as the course starts it (start_files.py, never
the tree's own copy of it), and for an exercise that changes the program,
the student's own copy of that exercise's files. So each check judges its
own exercise, whatever the student did in the others.

A build folder is WORK/KEY/ (src/ and build/ in it) with WORK/KEY.lock
beside it: a check holds the lock while it writes the sources, builds and
draws, so two checks never share a folder at once. Sources are rewritten
only where they changed, so a second build of the same folder is quick.
"""
import fcntl
import os
import re
import shutil
import subprocess
import tempfile

import exercises
import sandbox
import scratch
from lab import CannotRun, minutes, read_output, run_group
from untrusted import NotRegular, OutsideTree, TooLarge, excerpt, printable, read_tree_file

# A build of KelmiraLab alone takes a minute or two on two cores.
BUILD_TIMEOUT = 30 * 60
MAX_JOBS = 64
# What a build of the Lab does not need from a tree.
NOT_SOURCES = ("docs/", "answers/", "out/", "tests/", "bench/", "web/", ".git/", ".github/")
# The largest source file a student's exercise may hold.
MAX_SOURCE_FILE = 1 << 20
# How a check's build is configured: a warning in a student's code is shown
# and only an error fails the build (the project's own build stops at both).
CONFIGURE = ["-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DKELMIRA_TESTS=OFF", "-DKELMIRA_WARNINGS_AS_ERRORS=OFF"]
# The most lines of the compiler's warnings a check shows.
MAX_WARNING_LINES = 40


class Usage(Exception):
    """A setting the check cannot use: str() says which and why."""


def build_jobs(say=None):
    """Build jobs: KELMIRA_CHECK_JOBS (at most MAX_JOBS), else the processors up to 8."""
    text = os.environ.get("KELMIRA_CHECK_JOBS", "")
    if not text:
        return max(1, min(8, os.cpu_count() or 1))
    if not (text.isascii() and text.isdigit()) or int(text) < 1:
        raise Usage("KELMIRA_CHECK_JOBS is a whole number of build jobs from 1 to %d, not '%s'"
                    % (MAX_JOBS, excerpt(text)))
    if int(text) > MAX_JOBS and say:
        say("KELMIRA_CHECK_JOBS is %s: building with at most %d jobs." % (excerpt(text), MAX_JOBS))
    return min(int(text), MAX_JOBS)


def _write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    fd, temp = tempfile.mkstemp(dir=os.path.dirname(path), prefix=".src-")
    with os.fdopen(fd, "wb") as f:
        f.write(data)
    os.replace(temp, path)


def student_files(student, exercise):
    """{rel: bytes} of the exercise's files in the student's tree. A file
    that cannot be used is CannotRun with the reason (the exercise's code
    cannot be built without it)."""
    files = {}
    for rel in exercise.files:
        try:
            files[rel] = read_tree_file(student, rel, MAX_SOURCE_FILE)
        except FileNotFoundError:
            raise CannotRun("%s is missing" % rel)
        except OutsideTree:
            raise CannotRun("%s is a link that leads out of the project" % rel)
        except OSError as e:
            raise CannotRun("%s cannot be read: %s" % (rel, e.strerror or "a link, not a file"))
        except NotRegular:
            raise CannotRun("%s is not a regular file" % rel)
        except TooLarge:
            raise CannotRun("%s is larger than %d MiB" % (rel, MAX_SOURCE_FILE >> 20))
    return files


def write_sources(course, source, files):
    """source made the course's sources with files ({rel: bytes}: the
    exercises' files as the course starts them, a student's own over them)
    in place of the course's. The course tree's own copy of an exercise's
    file is never taken: in a student's own check, it is the student's."""
    wanted = {}
    for rel in scratch.source_files(course):
        if rel.startswith(NOT_SOURCES) or rel in files or rel in exercises.EXERCISE_FILES:
            continue
        origin = os.path.join(course, rel)
        if os.path.isfile(origin) and not os.path.islink(origin):
            wanted[rel] = origin
    for rel, origin in wanted.items():
        with open(origin, "rb") as f:
            _write_if_changed(os.path.join(source, rel), f.read())
    for rel, data in files.items():
        _write_if_changed(os.path.join(source, rel), data)
    keep = set(wanted) | set(files)
    for folder, dirs, names in os.walk(source):
        for name in names:
            rel = os.path.relpath(os.path.join(folder, name), source)
            if rel not in keep:
                os.unlink(os.path.join(folder, name))


class BuildFolder:
    """WORK/KEY, locked while the check uses it."""

    def __init__(self, work, key):
        os.makedirs(work, exist_ok=True)
        self.root = os.path.join(work, key)
        self.source = os.path.join(self.root, "src")
        self.build = os.path.join(self.root, "build")
        self.lock = open(os.path.join(work, key + ".lock"), "a")
        fcntl.flock(self.lock, fcntl.LOCK_EX)

    def release(self):
        if self.lock is not None:
            self.lock.close()
            self.lock = None

    def make(self, course, files, jobs, log):
        """The sources written (write_sources), KelmiraLab built; its path."""
        write_sources(course, self.source, files)
        os.makedirs(self.build, exist_ok=True)
        cmake = shutil.which("cmake")
        if cmake is None:
            raise CannotRun("cmake is not installed (bash scripts/install-deps.sh run installs it).")
        steps = []
        if needs_configure(self.build):
            steps.append([cmake, "-S", self.source, "-B", self.build, *CONFIGURE])
        steps.append([cmake, "--build", self.build, "-j", str(jobs), "--target", "KelmiraLab"])
        out = os.path.join(self.root, "build.log")
        for step in steps:
            status = run_group(step, self.root, None, BUILD_TIMEOUT, out, out + ".err")
            if status is None:
                raise CannotRun("building KelmiraLab took longer than %s" % minutes(BUILD_TIMEOUT))
            if status != 0:
                log.write(printable(read_output(out) + read_output(out + ".err")))
                raise BuildFailed("KelmiraLab does not build (the build's messages are above)")
        self.warnings = latest_warnings(read_output(out) + read_output(out + ".err"), self.source,
                                        os.path.join(self.root, "warnings.txt"))
        lab = os.path.join(self.build, "lab", "KelmiraLab")
        if not os.access(lab, os.X_OK):
            raise CannotRun("the build made no KelmiraLab: it needs Dear ImGui and stb "
                            "(bash scripts/install-deps.sh run installs them)")
        return lab


    def make_in_sandbox(self, course, start, jobs, log):
        """The sources written (with start, the exercises' files as the
        course starts them) and KelmiraLab built in a sandbox, where the
        folder's src/ and build/ are /work/src and /work/build: the warm
        build each student's sandboxed build starts from (sandbox.py). Its
        path, which also runs outside a sandbox."""
        write_sources(course, self.source, start)
        os.makedirs(self.build, exist_ok=True)
        os.chmod(self.root, 0o755)
        out = os.path.join(self.root, "build.log")
        status = sandbox.build_course(self.source, self.build, jobs, out,
                                      CONFIGURE if needs_configure(self.build) else None)
        if status is None:
            raise CannotRun("building KelmiraLab took longer than %s" % minutes(3 * sandbox.BUILD_TIMEOUT))
        if status != 0:
            log.write(printable(read_output(out)))
            raise CannotRun("the course's KelmiraLab does not build in the sandbox (the build's messages are above)")
        lab = os.path.join(self.build, "lab", "KelmiraLab")
        if not os.access(lab, os.X_OK):
            raise CannotRun("the build made no KelmiraLab: it needs Dear ImGui and stb "
                            "(bash scripts/install-deps.sh run installs them)")
        return lab


class BuildFailed(CannotRun):
    """The sources do not build."""


def needs_configure(build):
    """Whether build has no CMake cache yet, or one of a folder configured
    before the checks built with warnings shown (as errors)."""
    try:
        with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8", errors="replace") as f:
            return "KELMIRA_WARNINGS_AS_ERRORS:BOOL=OFF" not in f.read()
    except OSError:
        return True


# The compiler's lines of a warning: the warning, its notes, and the code it
# shows ("   52 |     float unused = 1.0f;", "      |           ^~~~~~").
_WARNING = re.compile(r": warning: ")
_FOLLOWING = re.compile(r"(: note: |^\s*\d*\s*\|)")
# A compiler cache's path of a source, relative to the build's folder (CCACHE_BASEDIR).
_RELATIVE_SOURCE = re.compile(r"^(?:\.\./)+src/")


def warnings_of(text, source):
    """The warnings in a build's output, each line's path in source (the
    folder the build compiled) made relative to it."""
    lines, inside = [], False
    for line in text.splitlines():
        if _WARNING.search(line):
            inside = True
        elif not (inside and _FOLLOWING.search(line)):
            inside = False
        if inside:
            lines.append(_RELATIVE_SOURCE.sub("", line.replace(source.rstrip("/") + "/", "")))
    return lines


def latest_warnings(text, source, memory):
    """warnings_of the build's output; where it compiled nothing (nothing
    changed since), those of the build before, kept in the file memory."""
    if "Building C" not in text:
        try:
            with open(memory, encoding="utf-8", errors="replace") as f:
                return f.read().splitlines()
        except OSError:
            return []
    lines = warnings_of(text, source)
    _write_if_changed(memory, "".join(line + "\n" for line in lines).encode())
    return lines


def say_warnings(say, lines):
    """The compiler's warnings, for the student: they do not fail the check."""
    count = sum(1 for line in lines if _WARNING.search(line))
    if not count:
        return
    say("  your code builds, with %d warning%s from the compiler (a warning does not fail the check, but it "
        "often points at a mistake):" % (count, "" if count == 1 else "s"))
    for line in lines[:MAX_WARNING_LINES]:
        say("    " + printable(line))
    if len(lines) > MAX_WARNING_LINES:
        say("    ... (%d lines more)" % (len(lines) - MAX_WARNING_LINES))
