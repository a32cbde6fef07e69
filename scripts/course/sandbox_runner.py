"""Runs inside a grading sandbox (sandbox.py): starts an Xvfb of the
sandbox's own, then, for each line {"args": [...]} on standard input, runs
that program in /work/run with the display, and answers one line
{"status", "out", "err"}; after each run every process the program left in
the sandbox is ended, so that the next run starts alone with the display.
The grader outside keeps the time and trusts nothing this says beyond what
the student's program could say itself."""
import json
import os
import shutil
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb import XServer  # noqa: E402

MAX_OUTPUT = 4 << 20


def answer(reply):
    sys.stdout.write(json.dumps(reply) + "\n")
    sys.stdout.flush()


def read(path):
    with open(path, "rb") as f:
        return f.read(MAX_OUTPUT).decode(errors="replace")


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid, "rb") as f:
            return f.read().rsplit(b")", 1)[1].split()[0] != b"Z"
    except (OSError, IndexError):
        return False


def end_the_rest(keep):
    """Every process of the sandbox but init, this runner and keep, killed."""
    for _ in range(100):
        others = [int(p) for p in os.listdir("/proc") if p.isdigit() and int(p) not in keep and alive(int(p))]
        if not others:
            return
        for pid in others:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        for pid in others:
            try:
                os.waitpid(pid, os.WNOHANG)
            except OSError:
                pass


def start_display():
    try:
        return XServer()
    except RuntimeError as error:
        answer({"error": str(error)})
        return None


# The GL driver's shader cache: the course's, when this sandbox fills it;
# else one of the sandbox's own, from a copy of the course's.
SHADER_CACHE = "/work/shader-cache" if os.path.isdir("/work/shader-cache") else "/tmp/mesa-shader-cache"


def main():
    if os.path.isdir("/work/shader-cache-seed"):
        try:
            shutil.copytree("/work/shader-cache-seed", SHADER_CACHE, dirs_exist_ok=True)
        except OSError:
            pass  # only slower
    server = start_display()
    if server is None:
        return 1
    answer({"ready": True})
    for line in sys.stdin:
        # The student's program may have ended the display: a new one.
        if server.proc.poll() is not None:
            server = start_display()
            if server is None:
                return 1
        try:
            args = json.loads(line)["args"]
        except (ValueError, KeyError, TypeError):
            answer({"error": "not a request"})
            continue
        env = {"PATH": "/usr/bin:/bin", "HOME": "/tmp", "LANG": "C.UTF-8", "DISPLAY": server.display,
               "MESA_SHADER_CACHE_DIR": SHADER_CACHE}
        try:
            with open("/tmp/out", "wb") as out, open("/tmp/err", "wb") as err:
                process = subprocess.Popen(args, cwd="/work/run", env=env, stdin=subprocess.DEVNULL, stdout=out,
                                           stderr=err, start_new_session=True)
            status = process.wait()
        except OSError as error:
            answer({"status": 127, "out": "", "err": "%s cannot be run: %s\n" % (args[0], error.strerror)})
            continue
        end_the_rest({1, os.getpid(), server.proc.pid})
        answer({"status": status, "out": read("/tmp/out"), "err": read("/tmp/err")})
    return 0


if __name__ == "__main__":
    sys.exit(main())
