"""KelmiraLab for the course's checks: finding or building it, a display to
run it on, and its headless outputs (a picture, the part map, the
inspector's pick), each run in a working folder that holds the shader file
to draw with.

Every failure to run is a CannotRun with a sentence saying why, which the
check reports with exit status 2.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

from untrusted import NotRegular, TooLarge, read_regular_file

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from xvfb import XServer  # noqa: E402  the one Xvfb starter of the scripts and tests

# Longest a single Lab run or a build may take before the check gives up on
# it: far more than either needs on a slow machine.
LAB_TIMEOUT = 300
BUILD_TIMEOUT = 1800
# The shader file a check copies into its working folder, read as untrusted.
MAX_SHADER_FILE = 1 << 20


class CannotRun(Exception):
    """The check could not run: str() says why, as a whole sentence."""


class ShaderFileMissing(Exception):
    """The tree's assets/Kelmira.glsl is missing or not a regular file."""


def build_jobs():
    """Build jobs: KELMIRA_CHECK_JOBS, else the processors up to 8."""
    text = os.environ.get("KELMIRA_CHECK_JOBS", "")
    if text.isdigit() and int(text) > 0:
        return int(text)
    return max(1, min(8, os.cpu_count() or 1))


def build_lab(tree, build_dir, log):
    """Builds the KelmiraLab target of tree in build_dir (configured first when
    it is not yet), printing the build's output to log only when it fails.
    Returns the program's path."""
    cmake = shutil.which("cmake")
    if cmake is None:
        raise CannotRun("cmake is not installed (bash scripts/install-deps.sh run installs it).")
    steps = []
    if not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
        steps.append([cmake, "-S", tree, "-B", build_dir, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"])
    steps.append([cmake, "--build", build_dir, "-j", str(build_jobs()), "--target", "KelmiraLab"])
    for step in steps:
        try:
            done = subprocess.run(step, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  timeout=BUILD_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise CannotRun("building KelmiraLab took longer than %d s: %s" % (BUILD_TIMEOUT, " ".join(step)))
        if done.returncode != 0:
            log.write(done.stdout.decode(errors="replace"))
            raise CannotRun("KelmiraLab does not build (the build's messages are above): %s" % " ".join(step))
    lab = os.path.join(build_dir, "lab", "KelmiraLab")
    if not os.access(lab, os.X_OK):
        raise CannotRun("the build made no %s: KelmiraLab needs Dear ImGui and stb "
                        "(bash scripts/install-deps.sh run installs them)" % lab)
    return lab


def copy_shader_file(tree, folder):
    """The tree's assets/Kelmira.glsl into folder, as the Lab reads it there.
    Raises ShaderFileMissing when there is none to copy."""
    source = os.path.join(tree, "assets", "Kelmira.glsl")
    try:
        data = read_regular_file(source, MAX_SHADER_FILE)
    except OSError as e:
        raise ShaderFileMissing("%s: %s" % (source, e.strerror))
    except NotRegular:
        raise ShaderFileMissing("%s is not a regular file" % source)
    except TooLarge:
        raise ShaderFileMissing("%s is larger than %d bytes" % (source, MAX_SHADER_FILE))
    with open(os.path.join(folder, "Kelmira.glsl"), "wb") as f:
        f.write(data)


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


class Lab:
    """One KelmiraLab, run headless in folder (which holds its Kelmira.glsl)."""

    def __init__(self, program, folder, display):
        self.program = program
        self.folder = folder
        self.display = display

    def run(self, args):
        try:
            done = subprocess.run([self.program, *args], cwd=self.folder, env=self.display.env,
                                  stdin=subprocess.DEVNULL, capture_output=True, timeout=LAB_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise CannotRun("KelmiraLab did not finish within %d s: %s" % (LAB_TIMEOUT, " ".join(args)))
        except OSError as e:
            raise CannotRun("%s cannot be run: %s" % (self.program, e.strerror))
        return Run(done.returncode, done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace"))

    def picture(self, path, view):
        """The view drawn into path. Returns the Run; its status is 0 for the
        scene, 1 when the shaders of the view's normal mode did not build
        (the picture is written, but is not the scene). Any other outcome
        is a CannotRun."""
        run = self.run(["--screenshot", path, *view.lab_args()])
        if run.status == 0 or (run.status == 1 and "is written but is not the scene" in run.err):
            return run
        raise CannotRun("KelmiraLab could not draw the view (status %d): %s" % (run.status, _last_words(run)))

    def part_map(self, path, view):
        """The names of the parts and, in path, the map of which one each
        pixel shows (0 the background, k + 1 part k), for the view; or None
        and why there is none."""
        run = self.run(["--part-map", path, *view.lab_args()])
        if run.status == 2 and "--part-map" in run.err:
            return None, "this KelmiraLab has no --part-map"
        if run.status != 0:
            return None, "KelmiraLab --part-map failed: %s" % _last_words(run)
        try:
            return json.loads(run.out)["parts"], None
        except (ValueError, KeyError, TypeError):
            return None, "KelmiraLab --part-map printed no list of parts"

    def inspect(self, pixel, keys, size):
        """The inspector's pick at pixel (x, y from the top left) after keys,
        as its JSON document."""
        run = self.run(["--inspect", "%d,%d" % pixel, "--keys", keys, "--size", size, "--no-overlay"])
        if run.status == 2 and "--inspect" in run.err:
            raise CannotRun("this KelmiraLab has no frame inspector (--inspect): build a newer one.")
        if run.status != 0:
            raise CannotRun("KelmiraLab --inspect failed (status %d): %s" % (run.status, _last_words(run)))
        try:
            return json.loads(run.out)
        except ValueError:
            raise CannotRun("KelmiraLab --inspect printed no JSON document: %s" % run.out[:200])


def _last_words(run):
    lines = [l for l in run.err.splitlines() if l.strip()] or [l for l in run.out.splitlines() if l.strip()]
    return lines[-1] if lines else "no message"


def working_folder():
    return tempfile.mkdtemp(prefix="kelmira-check-")
