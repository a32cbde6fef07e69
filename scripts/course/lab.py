"""KelmiraLab for the course's checks: a display to run it on, and its
headless outputs (a picture, the part map, the inspector's pick, the draw
list), each run in a working folder that holds the shader file to draw with.

Every run is a process group of its own, ended whole when the Lab returns
or its time is up, so nothing it started outlives it. Its standard output
and error go to files (a child that keeps a pipe open cannot hold the check).

Failures: CannotRun (the check itself could not run: exit status 2) and
NotDone (what the student's code or shaders did: a crash, a view that takes
too long; the exercise is not done).
"""
import io
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from PIL import Image

from untrusted import NotRegular, OutsideTree, TooLarge, excerpt, read_regular_file, read_tree_file

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from xvfb import XServer  # noqa: E402  the one Xvfb starter of the scripts and tests

# Longest a single Lab run may take. A view takes a second or two; a Lab
# that takes a minute is in an endless loop.
LAB_TIMEOUT = 60
# Runs of the Lab that an X display refused, before the check gives up.
DISPLAY_ATTEMPTS = 5
# The most of the Lab's standard output and error the check reads.
MAX_OUTPUT = 4 << 20
# The largest picture the check reads: far above a view's.
MAX_PICTURE = 64 << 20
MAX_PICTURE_PIXELS = 4096 * 4096
# The most pixels one Lab run picks (the Lab's own limit of --inspect).
MAX_PICKS = 4096


class CannotRun(Exception):
    """The check could not run: str() says why, as one sentence."""


class NotDone(Exception):
    """What the student made failed to draw: str() says how."""


class ShaderFileMissing(Exception):
    """The tree's assets/Kelmira.glsl cannot be used."""


def minutes(seconds):
    """"1 minute", "30 minutes": the time limits as the messages give them."""
    count = max(1, round(seconds / 60))
    return "%d minute%s" % (count, "" if count == 1 else "s")


def shader_file_limit(course):
    """The program's own limit on the shader file (shader/ShaderSourceFile.h),
    so that the check copies all the program would read: one limit."""
    try:
        with open(os.path.join(course, "shader", "ShaderSourceFile.h"), encoding="utf-8") as f:
            m = re.search(r"maxShaderFileBytes\s*=\s*std::uint64_t\{(\d+)\}\s*<<\s*(\d+)", f.read())
        if m:
            return int(m.group(1)) << int(m.group(2))
    except OSError:
        pass
    return 16 << 20


def copy_shader_file(tree, folder, limit):
    """tree's assets/Kelmira.glsl into folder, as the Lab reads it there.
    Raises ShaderFileMissing with the reason when it cannot be used."""
    rel = os.path.join("assets", "Kelmira.glsl")
    try:
        data = read_tree_file(tree, rel, limit)
    except OutsideTree:
        raise ShaderFileMissing("%s is a link that leads out of the project" % rel)
    except OSError as e:
        raise ShaderFileMissing("%s: %s" % (rel, e.strerror or "a link, not a file"))
    except NotRegular:
        raise ShaderFileMissing("%s is not a regular file" % rel)
    except TooLarge:
        raise ShaderFileMissing("%s is larger than %d MiB, as large as the program reads" % (rel, limit >> 20))
    with open(os.path.join(folder, "Kelmira.glsl"), "wb") as f:
        f.write(data)


# What the signals of a limit mean (the grading sandbox's limits, sandbox.py).
LIMIT_SIGNALS = {"SIGXFSZ": "it wrote a file larger than its limit", "SIGXCPU": "it used up its processor time"}


def signal_name(number):
    try:
        name = signal.Signals(number).name
    except ValueError:
        return "signal %d" % number
    return "%s: %s" % (name, LIMIT_SIGNALS[name]) if name in LIMIT_SIGNALS else name


def run_group(args, cwd, env, timeout, out_path, err_path):
    """Runs args in a process group of its own, standard output and error
    into the two files; ends the whole group when the first process
    returns or the time is up. (returncode or None on a timeout)."""
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        process = subprocess.Popen(args, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                   start_new_session=True)
    try:
        status = process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        status = None
    finally:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        if process.poll() is None:
            process.wait()
    return status


def read_output(path):
    with open(path, "rb") as f:
        return f.read(MAX_OUTPUT).decode(errors="replace")


class Display:
    """An X display for the Lab: the one in DISPLAY, or an Xvfb of our own."""

    def __init__(self):
        self.server = None
        self.env = dict(os.environ)
        if self.env.get("DISPLAY"):
            return
        if shutil.which("Xvfb") is None:
            raise CannotRun("there is no X display (DISPLAY is not set) and no Xvfb to start one "
                            "(bash scripts/install-deps.sh run installs it).")
        try:
            self.server = XServer()
        except RuntimeError:
            raise CannotRun("Xvfb did not start.")
        self.env["DISPLAY"] = self.server.display

    def stop(self):
        if self.server is not None:
            self.server.stop()
            self.server = None


class Run:
    def __init__(self, status, out, err):
        self.status = status
        self.out = out
        self.err = err

    def last_lines(self, count=3):
        lines = [l for l in (self.err + "\n" + self.out).splitlines() if l.strip()]
        return " | ".join(excerpt(l, 120) for l in lines[-count:]) or "nothing"


class Lab:
    """One KelmiraLab, run headless in folder (which holds its Kelmira.glsl).
    student says whether what it draws is the student's (their code or
    their shaders): a crash or a timeout is then NotDone, else CannotRun."""

    def __init__(self, program, folder, display, student=True, sandbox=None):
        self.program = program
        self.folder = folder
        self.display = display
        self.student = student
        self.sandbox = sandbox  # a sandbox.Sandbox the Lab runs in, its folder the sandbox's run folder

    def seen(self, path):
        """path as the Lab sees it."""
        return self.sandbox.seen(path) if self.sandbox else path

    def run_once(self, args):
        if self.sandbox:
            return Run(*self.sandbox.run([self.sandbox.program, *args], LAB_TIMEOUT))
        # Beside the folder, not in it: the Lab cannot swap them for links.
        out_path = self.folder + ".lab-out"
        err_path = self.folder + ".lab-err"
        try:
            status = run_group([self.program, *args], self.folder, self.display.env, LAB_TIMEOUT, out_path, err_path)
        except OSError as e:
            raise CannotRun("%s cannot be run: %s" % (self.program, e.strerror))
        try:
            return Run(status, read_output(out_path), read_output(err_path))
        finally:
            for path in (out_path, err_path):
                os.unlink(path)

    def run(self, args, what):
        for attempt in range(DISPLAY_ATTEMPTS):
            run = self.run_once(args)
            status = run.status
            # An X server that resets when its last client leaves refuses a client for a moment.
            if status == 0 or "Failed to open display" not in run.err:
                break
            time.sleep(0.2 * (attempt + 1))
        fault = NotDone if self.student else CannotRun
        if status is None:
            raise fault("KelmiraLab did not finish %s within %s (the limit of one view)"
                        % (what, minutes(LAB_TIMEOUT)))
        if status < 0:
            raise fault("KelmiraLab crashed %s (%s); its last lines: %s"
                        % (what, signal_name(-status), run.last_lines()))
        return run

    def image(self, path):
        """A picture the Lab wrote, loaded: read as untrusted (a regular file,
        never through a link, at most MAX_PICTURE bytes and pixels)."""
        fault = NotDone if self.student else CannotRun
        name = os.path.basename(path)
        try:
            data = read_regular_file(path, MAX_PICTURE)
        except FileNotFoundError:
            raise fault("KelmiraLab wrote no picture %s" % name)
        except (OSError, NotRegular):
            raise fault("KelmiraLab's picture %s is not a regular file" % name)
        except TooLarge:
            raise fault("KelmiraLab's picture %s is larger than %d MiB" % (name, MAX_PICTURE >> 20))
        try:
            image = Image.open(io.BytesIO(data))
            if image.size[0] * image.size[1] > MAX_PICTURE_PIXELS:
                raise fault("KelmiraLab's picture %s is %dx%d pixels" % (name, *image.size))
            image.load()
        except (OSError, ValueError, Image.DecompressionBombError) as error:
            raise fault("KelmiraLab's picture %s cannot be read: %s" % (name, excerpt(str(error), 80)))
        return image

    def picture(self, path, view):
        """The view drawn into path. Returns the Run; its status is 0 for the
        scene, 1 when the shaders of the view's normal mode did not build
        (the picture is written, but is not the scene)."""
        run = self.run(["--screenshot", self.seen(path), *view.lab_args()], "drawing view %s" % view.name)
        if run.status == 0 or (run.status == 1 and "is written but is not the scene" in run.err):
            return run
        raise CannotRun("KelmiraLab could not draw view %s (status %d): %s" % (view.name, run.status,
                                                                             run.last_lines(1)))

    def document(self, option, args, what):
        run = self.run(args, what)
        if run.status == 2 and option in run.err:
            raise CannotRun("this KelmiraLab has no %s: build a newer one." % option)
        if run.status != 0:
            raise CannotRun("KelmiraLab %s failed (status %d): %s" % (option, run.status, run.last_lines(1)))
        try:
            return json.loads(run.out)
        except (ValueError, RecursionError):
            raise CannotRun("KelmiraLab %s printed no JSON document: '%s'" % (option, excerpt(run.out.strip())))

    def part_map(self, path, view):
        """The names of the parts and, in path, the map of which one each
        pixel shows (0 the background, k + 1 part k), for the view."""
        document = self.document("--part-map", ["--part-map", self.seen(path), *view.lab_args()],
                                 "mapping the parts of view %s" % view.name)
        names = document.get("parts") if isinstance(document, dict) else None
        if not isinstance(names, list) or not all(isinstance(n, str) for n in names) or len(names) > 254:
            raise CannotRun("KelmiraLab --part-map printed no list of part names")
        return names

    def inspect(self, pixel, keys, size, frames=1):
        """The inspector's pick at pixel (x, y from the top left) after keys,
        as its JSON document, its fields checked."""
        document = self.document("--inspect", ["--inspect", "%d,%d" % pixel, "--keys", keys, "--frames",
                                               str(frames), "--size", size, "--no-overlay"],
                                 "inspecting pixel %d,%d" % pixel)
        return checked_pick(document)

    def inspect_many(self, pixels, keys, size, frames=1):
        """The inspector's picks at each of pixels after keys, in their order,
        each as inspect gives it: one Lab run for them all (a run for each
        MAX_PICKS of them)."""
        pixels = [tuple(p) for p in pixels]
        picks = []
        for start in range(0, len(pixels), MAX_PICKS):
            chunk = pixels[start:start + MAX_PICKS]
            if len(chunk) == 1:
                picks.append(self.inspect(chunk[0], keys, size, frames))
                continue
            document = self.document("--inspect", ["--inspect", ";".join("%d,%d" % p for p in chunk), "--keys", keys,
                                                   "--frames", str(frames), "--size", size, "--no-overlay"],
                                     "inspecting %d pixels" % len(chunk))
            if not isinstance(document, list) or len(document) != len(chunk):
                raise CannotRun("KelmiraLab --inspect printed no list of %d picks" % len(chunk))
            picks += [checked_pick(pick) for pick in document]
        return picks

    def probe(self, pixel, view, line):
        """The pick at pixel in view with the value of line LINE of the
        shader file there (its "probe" object), as the document has them; a
        line that cannot be probed there (status 1) gives its "error"."""
        args = ["--inspect", "%d,%d" % pixel, "--probe", str(line), *view.lab_args()]
        run = self.run(args, "probing line %d at pixel %d,%d" % (line, pixel[0], pixel[1]))
        if run.status == 2 and "--probe" in run.err:
            raise CannotRun("this KelmiraLab has no --probe: build a newer one.")
        try:
            document = json.loads(run.out) if run.status in (0, 1) else None
        except (ValueError, RecursionError):
            document = None
        if not isinstance(document, dict) or not isinstance(document.get("probe"), dict):
            raise CannotRun("KelmiraLab --probe failed (status %d): %s" % (run.status, run.last_lines(1)))
        return checked_pick(document)

    def draws(self, view):
        """The draw list of the view's last frame, its fields checked."""
        document = self.document("--list-draws", ["--list-draws", *view.lab_args()],
                                 "listing the draws of view %s" % view.name)
        if not isinstance(document, list) or not all(
                isinstance(d, dict) and isinstance(d.get("part"), (str, type(None))) and
                isinstance(d.get("pass"), int) and isinstance(d.get("program"), str) for d in document):
            raise CannotRun("KelmiraLab --list-draws printed no list of draws")
        return document


def _numbers(value, count):
    return isinstance(value, list) and len(value) == count and all(
        isinstance(v, (int, float)) and not isinstance(v, bool) for v in value)


def checked_pick(pick):
    """pick when it is an inspector's document as the checks read it; else CannotRun."""
    def bad(what):
        raise CannotRun("KelmiraLab --inspect printed a document without %s" % what)
    if not isinstance(pick, dict):
        bad("its fields")
    if pick.get("part") is None:
        return pick
    if not isinstance(pick.get("part"), str) or not isinstance(pick.get("triangle"), int):
        bad("a part and a triangle")
    if not isinstance(pick.get("windowSignedArea"), (int, float)):
        bad("the signed area")
    corners = pick.get("vertices")
    if not isinstance(corners, list) or len(corners) != 3 or not all(isinstance(c, dict) for c in corners):
        bad("three corners")
    for c in corners:
        if not (_numbers(c.get("object"), 3) and _numbers(c.get("eye"), 4)):
            bad("the corners' coordinates")
        for key in ("normal", "eyeNormal"):
            if c.get(key) is not None and not _numbers(c.get(key), 3):
                bad("the corners' normals")
    return pick


def working_folder():
    return tempfile.mkdtemp(prefix="kelmira-check-")
