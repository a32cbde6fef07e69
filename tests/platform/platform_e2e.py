"""What the platform end-to-end tests share: a headless Wayland compositor and
a pixel class of the sphere (the picture measures are tests/e2e/images.py's).

The program draws as fast as the machine lets it, so nothing here waits a
fixed time: every wait polls for a state, with a deadline only a fault reaches.
"""
import glob
import os
import shutil
import subprocess
import tempfile

from PIL import Image

# The e2e driver's polling and pixel classes (tests/e2e is on PYTHONPATH).
from images import CYLINDER, FLOOR, NORMAL_LINE, PARTS, SPHERE, count, identical, shade_of  # noqa: F401
from kelmira_e2e import DEADLINE, wait_until  # noqa: F401


# Every pixel of the part named "sphere", the one that moves, at any shade:
# its colour from the scene table, scaled from the ambient level to 1. Parts
# of another colour, even on the same mesh, are not in it.
SPHERE_ANY_SHADE = shade_of(next(p["color"] for p in PARTS if p["name"] == "sphere"))


def console(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8", errors="replace")


class Weston:
    """weston's headless compositor with the pixman renderer, in a runtime
    folder of its own (mode 0700, as Wayland wants). It needs no seat, so it
    has no keyboard or pointer either. --debug lets weston-screenshooter take
    pictures of its output."""

    def __init__(self, scale=1):
        self.runtime = tempfile.mkdtemp(prefix="kelmira-wayland-")
        os.chmod(self.runtime, 0o700)
        self.socket = "kelmira-wayland-0"
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.env.update(XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.socket)
        self.log_path = os.path.join(self.runtime, "weston.log")
        with open(self.log_path, "wb") as log:
            self.proc = subprocess.Popen(
                ["weston", "--backend=headless-backend.so", "--use-pixman", "--socket=" + self.socket,
                 "--idle-time=0", "--debug", "--width=1280", "--height=1024", "--scale=%d" % scale],
                env=self.env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        wait_until(lambda: os.path.exists(os.path.join(self.runtime, self.socket)) or self.proc.poll() is not None,
                   "weston socket")
        if self.proc.poll() is not None:
            raise RuntimeError("weston did not start:\n" + console(self.log_path))

    def screenshot(self):
        """The compositor's output now, as an RGBA image."""
        shots = tempfile.mkdtemp(dir=self.runtime)
        try:
            subprocess.run(["weston-screenshooter"], cwd=shots, env=self.env, check=True,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=DEADLINE)
            with Image.open(glob.glob(os.path.join(shots, "*.png"))[0]) as image:
                return image.convert("RGBA")
        finally:
            shutil.rmtree(shots, ignore_errors=True)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=DEADLINE)

    def close(self):
        self.stop()
        shutil.rmtree(self.runtime, ignore_errors=True)


def cleared_area(output):
    """The box of the output's pixels of alpha 0: the program clears to
    transparent black, and weston copies an opaque surface as it is, so that is
    the window's framebuffer wherever nothing is drawn on it."""
    return output.getchannel("A").point(lambda v: 255 if v == 0 else 0).getbbox()
