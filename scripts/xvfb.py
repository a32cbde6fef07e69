"""The one way the scripts and tests start a virtual X server (Xvfb): on a
free display number, which the server picks and writes back (-displayfd).

  from xvfb import XServer          # scripts/ on sys.path
  x = XServer()                     # x.display is ":N"; XServer(autorepeat=False): no key repeat
  ...
  x.stop()

  python3 scripts/xvfb.py           # for scripts/xvfb.sh: prints N, holds the server
                                    # until it is terminated
"""
import os
import select
import shutil
import signal
import subprocess
import sys

START_TIMEOUT = 60


class XServer:
    """A private Xvfb; autorepeat=False turns off the server's key repeat, so
    that a key held down gives one press however long it is held. Raises
    RuntimeError when there is no Xvfb or it does not start."""

    def __init__(self, autorepeat=True):
        xvfb = shutil.which("Xvfb")
        if xvfb is None:
            raise RuntimeError("there is no Xvfb (bash scripts/install-deps.sh run installs it)")
        read_fd, write_fd = os.pipe()
        options = [] if autorepeat else ["-r"]
        # -noreset: without it the server resets each time its last client
        # leaves, and a client that connects during the reset is refused. A
        # session of its own, so that ending a test's process group leaves it.
        self.proc = subprocess.Popen(
            [xvfb, "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
             *options],
            pass_fds=(write_fd,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            ready, _, _ = select.select([f], [], [], START_TIMEOUT)
            number = f.readline().strip() if ready else ""
        if not number.isdigit():
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def stop(self):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=START_TIMEOUT)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc = None


def hold():
    """Starts a server, prints its number, and stops it when terminated."""
    try:
        server = XServer()
    except RuntimeError as error:
        print(error, file=sys.stderr)
        return 1
    done = lambda *_: (server.stop(), os._exit(0))  # noqa: E731
    signal.signal(signal.SIGTERM, done)
    signal.signal(signal.SIGINT, done)
    print(server.display[1:], flush=True)
    try:
        while True:
            signal.pause()
    finally:
        server.stop()


if __name__ == "__main__":
    sys.exit(hold())
