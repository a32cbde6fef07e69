"""Drives the real Kelmira executable on a private Xvfb with real X key events.

Each Demo starts its own X server (Xvfb picks a free display number), runs the
program in a fresh working directory that holds the chosen shader file, and
offers keys (xdotool, through the XTEST extension), pictures of the window and
the console output.

Nothing here waits a fixed time: the program handles keys between frames and
draws as fast as the machine lets it, so a test learns that its keys have
acted only from what it sees, and every wait polls for that with a deadline
that only a broken program reaches. A wait that cannot be met any more (the
program has plainly settled without it, or ended) fails at once, saying what
it waited for. With the animation paused every frame
draws the same picture until a key changes the state, which gives two ways to
know where the program is:
- press() sends keys that each change the picture, one at a time, and waits
  for each change: the first new picture is the state after that key;
- sync() sends any keys, then turns the normals mode once round. Only modes 1
  and 2 draw the normals' lines, so the first picture whose lines appear or
  disappear comes after every key before it; the rest of the round is pressed.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import ImageGrab

from images import identical, normals_shown  # noqa: F401  normals_shown for the tests

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from xvfb import XServer  # noqa: E402  the one Xvfb starter of the scripts and tests

EXE = os.environ["KELMIRA_EXE"]
SHIPPED_GLSL = os.environ["KELMIRA_GLSL"]

# Longest wait for anything: a correct program is there long before, even on a
# machine busy with other work; only a fault runs into it.
DEADLINE = 60.0

# A wait on the program ends sooner, failing, once the program has plainly
# settled without what is waited for: what the probe looks at (the picture,
# the console) has stood still while the program went round its frame loop
# many times (its main thread blocks a few times a frame, at least in the
# event wait: counted as the thread's voluntary context switches, so a busy
# machine that runs it slowly only makes the wait longer) and for a few
# seconds. Keys sent before are handled within a frame or two.
SETTLED_SWITCHES = 600  # about 100 frames
SETTLED_SECONDS = 3.0


def wait_until(probe, what, deadline=DEADLINE, settled=None):
    """Calls probe() until it returns a true value, and returns that value.
    settled(), when given, is asked after each miss: a text saying why
    nothing more will come ends the wait at once."""
    end = time.monotonic() + deadline
    while True:
        value = probe()
        if value:
            return value
        reason = settled() if settled is not None else None
        if reason:
            raise AssertionError("no %s: %s" % (what, reason))
        if time.monotonic() > end:
            raise AssertionError("no %s within %.0f s" % (what, deadline))
        time.sleep(0.005)  # lets the program run between polls


def _voluntary_switches(pid):
    """The voluntary context switches of the process's main thread; None where
    /proc does not tell."""
    try:
        with open("/proc/%d/task/%d/status" % (pid, pid)) as f:
            for line in f:
                if line.startswith("voluntary_ctxt_switches:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


class Settling:
    """Whether a program has settled on what a probe sees: note() each
    observation the probe rejected, reason() says why no other will come."""

    def __init__(self, proc, same):
        self.proc = proc
        self.same = same  # same(a, b): the observations are equal
        self.last = None
        self.since = None  # (time, switches) when the observation last changed

    def note(self, observation):
        if self.last is None or not self.same(observation, self.last):
            self.last = observation
            self.since = (time.monotonic(), _voluntary_switches(self.proc.pid))

    def reason(self):
        status = self.proc.poll()
        if status is not None:
            return "the program ended (status %d)" % status
        if self.since is None or self.since[1] is None:
            return None
        seconds = time.monotonic() - self.since[0]
        switches = _voluntary_switches(self.proc.pid)
        if switches is None or seconds < SETTLED_SECONDS or switches - self.since[1] < SETTLED_SWITCHES:
            return None
        return ("the program settled without it: what it shows stood still for %.1f s, in which its main "
                "thread waited %d times" % (seconds, switches - self.since[1]))


def _is_normal_mode_key(name):
    return name.lower() in ("n", "shift+n")


class Demo:
    """One run of a program with a window: Kelmira unless exe names another
    (KelmiraLab), whose window is found by its title; exe may be a command
    line (a list), as ["wine", "Kelmira.exe"]; prepare(workdir), when given,
    runs just before the program starts. shader_text replaces
    the shipped Kelmira.glsl; with_shader_file=False runs it with no shader
    file at all."""

    def __init__(self, shader_text=None, with_shader_file=True, autorepeat=True, exe=EXE, title="Kelmira Demo",
                 prepare=None):
        self.x = XServer(autorepeat)
        self.env = dict(os.environ, DISPLAY=self.x.display)
        self.workdir = tempfile.mkdtemp(prefix="kelmira-e2e-")
        if with_shader_file:
            target = os.path.join(self.workdir, "Kelmira.glsl")
            if shader_text is None:
                shutil.copy(SHIPPED_GLSL, target)
            else:
                with open(target, "w") as f:
                    f.write(shader_text)
        if prepare is not None:
            prepare(self.workdir)
        self.out_path = os.path.join(self.workdir, "stdout.txt")
        self.err_path = os.path.join(self.workdir, "stderr.txt")
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            command = list(exe) if isinstance(exe, (list, tuple)) else [exe]
            self.proc = subprocess.Popen(command, cwd=self.workdir, env=self.env, stdin=subprocess.DEVNULL,
                                         stdout=out, stderr=err)
        self.normal_mode = 0  # as the keys sent so far leave it
        self.picture = None   # the picture of the state all keys sent so far have made, once known
        try:
            self.window = self.xdotool("search", "--sync", "--onlyvisible", "--name",
                                       "^%s$" % title).split()[0]
            # Keys sent from here on reach the program: X queues them until its first event wait.
            self.xdotool("windowfocus", "--sync", self.window)
            self._read_geometry()
        except BaseException:
            self.close()
            raise

    def xdotool(self, *args):
        """Runs xdotool on this program's X server; its standard output."""
        return subprocess.run(["xdotool", *args], env=self.env, check=True, capture_output=True,
                              text=True, timeout=DEADLINE).stdout

    def _read_geometry(self):
        shell = dict(line.split("=", 1) for line in
                     self.xdotool("getwindowgeometry", "--shell", self.window).split())
        x, y, width, height = (int(shell[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        self.box = (x, y, x + width, y + height)

    def screenshot(self):
        """The window's pixels now, as an RGB PIL image (nothing covers it on this server)."""
        return ImageGrab.grab(bbox=self.box, xdisplay=self.x.display).convert("RGB")

    def send(self, *names):
        """Sends real key presses and releases, e.g. send("w", "shift+m", "Up"), and returns at once."""
        if names:
            self.xdotool("key", *names)
            self.normal_mode = (self.normal_mode + sum(map(_is_normal_mode_key, names))) % 3
            self.picture = None

    def key_down(self, name):
        self.xdotool("keydown", name)
        self.picture = None

    def key_up(self, name):
        self.xdotool("keyup", name)
        self.picture = None

    def wait_for_picture(self, probe, what):
        """Polls the window until probe(picture) holds, and returns that picture."""
        settling = Settling(self.proc, identical)

        def seen():
            picture = self.screenshot()
            if probe(picture):
                return picture
            settling.note(picture)
            return None
        return wait_until(seen, what, settled=settling.reason)

    def wait_for_change(self, before, what="change of the picture"):
        return self.wait_for_picture(lambda picture: not identical(picture, before), what)

    def press(self, *names):
        """Sends the keys one at a time, each of which must change the picture
        of the paused program, and returns the picture after the last one."""
        assert self.picture is not None, "press() starts from a known picture: sync() first"
        picture = self.picture
        for name in names:
            self.send(name)
            picture = self.wait_for_change(picture, "change of the picture after " + name)
        self.picture = picture
        return picture

    def sync(self, *names):
        """Sends the keys, which must leave the animation paused, and returns the
        picture once they all have acted (see the module's description)."""
        self.send(*names)
        mode = self.normal_mode
        self.send(*["n"] * (1 if mode == 0 else 3 - mode))
        marked = self.normal_mode != 0
        self.picture = self.wait_for_picture(
            lambda picture: normals_shown(picture) == marked,
            "picture of normal mode %d after %s" % (self.normal_mode, " ".join(names) or "nothing"))
        return self.press(*["n"] * ((mode - self.normal_mode) % 3))

    def resize(self, width, height):
        self.xdotool("windowsize", "--sync", self.window, str(width), str(height))
        self._read_geometry()
        self.picture = None

    def console(self):
        """(stdout, stderr) as far as the program has written them."""
        return self._read(self.out_path), self._read(self.err_path)

    def wait_for_console(self, probe, what):
        """Polls the console until probe(stdout, stderr) holds."""
        settling = Settling(self.proc, lambda a, b: a == b)

        def seen():
            console = self.console()
            value = probe(*console)
            if not value:
                settling.note(console)
            return value
        return wait_until(seen, what, settled=settling.reason)

    def is_running(self):
        return self.proc.poll() is None

    def finish(self, send_escape=True):
        """Ends the program (Escape unless told otherwise) and returns
        (exit status, stdout, stderr) as text."""
        try:
            if send_escape and self.is_running():
                self.xdotool("key", "Escape")
            status = self.proc.wait(timeout=DEADLINE)
        finally:
            if self.proc.poll() is None:
                self.proc.kill()
                self.proc.wait()
            self.x.stop()
        return (status, *self.console())

    @staticmethod
    def _read(path):
        with open(path, "rb") as f:
            return f.read().decode("utf-8", errors="replace")

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.x.stop()
        shutil.rmtree(self.workdir, ignore_errors=True)


def run_without_display():
    """Runs the program with no X server to connect to: (status, stdout, stderr)."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    workdir = tempfile.mkdtemp(prefix="kelmira-e2e-")
    try:
        shutil.copy(SHIPPED_GLSL, workdir)
        done = subprocess.run([EXE], cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=DEADLINE)
        return done.returncode, done.stdout.decode(), done.stderr.decode()
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
