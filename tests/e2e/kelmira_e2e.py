"""Drives the real Kelmira executable on a private Xvfb with real X key events.

Each Demo starts its own X server (Xvfb picks a free display number), runs the
program in a fresh working directory that holds the chosen shader file, and
offers keys (xdotool, through the XTEST extension), screenshots (ImageMagick's
import) and the console output once the program has ended.
"""
import os
import shutil
import subprocess
import tempfile
import time

from PIL import Image

EXE = os.environ["KELMIRA_EXE"]
SHIPPED_GLSL = os.environ["KELMIRA_GLSL"]


class XServer:
    def __init__(self):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            self.proc.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


class Demo:
    """One run of the program. shader_text replaces the shipped Kelmira.glsl;
    with_shader_file=False runs it with no shader file at all."""

    def __init__(self, shader_text=None, with_shader_file=True):
        self.x = XServer()
        self.env = dict(os.environ, DISPLAY=self.x.display)
        self.workdir = tempfile.mkdtemp(prefix="kelmira-e2e-")
        if with_shader_file:
            target = os.path.join(self.workdir, "Kelmira.glsl")
            if shader_text is None:
                shutil.copy(SHIPPED_GLSL, target)
            else:
                with open(target, "w") as f:
                    f.write(shader_text)
        self.out = open(os.path.join(self.workdir, "stdout.txt"), "w+b")
        self.err = open(os.path.join(self.workdir, "stderr.txt"), "w+b")
        self.proc = subprocess.Popen([EXE], cwd=self.workdir, env=self.env, stdin=subprocess.DEVNULL,
                                     stdout=self.out, stderr=self.err)
        self.window = self._xdotool("search", "--sync", "--onlyvisible", "--name", "^Kelmira Demo$",
                                    timeout=30).split()[0]
        self._xdotool("windowfocus", "--sync", self.window)
        self.settle()

    def _xdotool(self, *args, timeout=20):
        return subprocess.run(["xdotool", *args], env=self.env, check=True, capture_output=True,
                              text=True, timeout=timeout).stdout

    def settle(self, seconds=0.4):
        """Lets the program draw a few frames (it draws about 60 a second)."""
        time.sleep(seconds)

    def keys(self, *names, delay_ms=60):
        """Sends real key presses and releases, e.g. keys("w", "shift+m", "Up")."""
        self._xdotool("key", "--delay", str(delay_ms), *names)
        self.settle()

    def key_down(self, name):
        self._xdotool("keydown", name)

    def key_up(self, name):
        self._xdotool("keyup", name)
        self.settle()

    def resize(self, width, height):
        self._xdotool("windowsize", "--sync", self.window, str(width), str(height))
        self.settle()

    def screenshot(self, path=None):
        """The window's pixels as an RGB PIL image; also saved as PNG at path."""
        path = path or os.path.join(self.workdir, "shot-%d.png" % time.monotonic_ns())
        subprocess.run(["import", "-window", self.window, "png:" + path], env=self.env, check=True,
                       timeout=30)
        with Image.open(path) as image:
            return image.convert("RGB")

    def is_running(self):
        return self.proc.poll() is None

    def finish(self, send_escape=True, timeout=20):
        """Ends the program (Escape unless told otherwise) and returns
        (exit status, stdout, stderr) as text."""
        try:
            if send_escape and self.is_running():
                self._xdotool("key", "Escape")
            status = self.proc.wait(timeout=timeout)
        finally:
            if self.proc.poll() is None:
                self.proc.kill()
                self.proc.wait()
            self.x.stop()
        return status, self._read(self.out), self._read(self.err)

    @staticmethod
    def _read(f):
        f.flush()
        f.seek(0)
        text = f.read().decode("utf-8", errors="replace")
        f.close()
        return text

    def close(self):
        if self.proc.poll() is None:
            self.finish(send_escape=False, timeout=1)
        shutil.rmtree(self.workdir, ignore_errors=True)


def run_without_display():
    """Runs the program with no X server to connect to: (status, stdout, stderr)."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    workdir = tempfile.mkdtemp(prefix="kelmira-e2e-")
    try:
        shutil.copy(SHIPPED_GLSL, workdir)
        done = subprocess.run([EXE], cwd=workdir, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=30)
        return done.returncode, done.stdout.decode(), done.stderr.decode()
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
