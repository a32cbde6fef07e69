"""Shutting a student's code in while the grader builds and runs it, with
bubblewrap (bwrap): the student's KelmiraLab is built and drawn with in a
sandbox of its own for each check, as hosted autograders give each
submission a container.

What a sandbox sees, at the same paths every time (so that a build made in
one is a build in the next):

  /work/src       the course's sources, the student's files of the exercise
                  bound over theirs; read-only
  /work/build     the build: a copy of the course's warm build, written by
                  the student's build, read-only while the Lab runs
  /work/run       the one folder the Lab writes: its shader file and the
                  pictures the grader asks for
  /work/grader    the runner (sandbox_runner.py) and the Xvfb starter; read-only
  /usr, /etc      the system, read-only (/bin, /lib, ... as Debian links them)
  /tmp            its own, in memory, TMP_SIZE at most

Nothing else: not the teacher's course folder (so no goal picture or
solution), not the other submissions, not the reports, not the network
(a network namespace of its own), not another X display (its Lab draws on
an Xvfb started inside). It runs as an unprivileged user: a user namespace
maps one user, the teacher's or, when the grader runs as root, SANDBOX_UID
(nobody), so that the limits below hold; with PID and IPC namespaces of its
own, every process it starts ends when its check ends. Limits, each process:
MEMORY of address space, PROCESSES in the sandbox, OPEN_FILES, FILE_SIZE
for any file it writes; wall-clock time BUILD_TIMEOUT for the build and
lab.LAB_TIMEOUT for each view. A sandbox's command line names no path of the
grader's (bwrap reads its arguments from a pipe), and it starts with an
empty environment.
"""
import json
import os
import select
import shutil
import signal
import subprocess
import tempfile

from lab import CannotRun, MAX_OUTPUT
from untrusted import excerpt

MEMORY = 4 << 30
PROCESSES = 256
OPEN_FILES = 256
FILE_SIZE = 256 << 20
TMP_SIZE = 512 << 20
BUILD_TIMEOUT = 10 * 60
# The user outside the sandbox when the grader runs as root: root itself
# would be exempt from the limit on processes.
SANDBOX_UID = 65534
SANDBOX_GID = 65534
# The user inside: any unprivileged one.
INSIDE_UID = 1000

HERE = os.path.dirname(os.path.abspath(__file__))
XVFB_STARTER = os.path.join(HERE, "..", "xvfb.py")
RUNNER = os.path.join(HERE, "sandbox_runner.py")

HOW_TO_ENABLE = ("install bubblewrap (apt-get install bubblewrap; bash scripts/install-deps.sh run installs it) and "
                 "allow unprivileged user namespaces (sysctl kernel.unprivileged_userns_clone=1 where it exists, "
                 "user.max_user_namespaces above 0, and on Ubuntu kernel.apparmor_restrict_unprivileged_userns=0; "
                 "in a container, run it with --privileged, or with --security-opt seccomp=unconfined "
                 "--security-opt apparmor=unconfined --security-opt systempaths=unconfined); or grade with --trust, "
                 "without the sandbox, only when you trust every submission")

SYSTEM = ["--ro-bind", "/usr", "/usr", "--ro-bind", "/etc", "/etc"]
for _link in ("bin", "lib", "lib32", "lib64", "libx32", "sbin"):
    if os.path.islink("/" + _link):
        SYSTEM += ["--symlink", os.readlink("/" + _link), "/" + _link]
    elif os.path.isdir("/" + _link):
        SYSTEM += ["--ro-bind", "/" + _link, "/" + _link]

# (prlimit option, value): what every process of a sandbox gets.
LIMITS = [("--as", MEMORY), ("--nproc", PROCESSES), ("--nofile", OPEN_FILES), ("--fsize", FILE_SIZE),
          ("--core", 0)]


class Unavailable(Exception):
    """No sandbox can be made here: str() says why and how to enable one."""


def root():
    return os.geteuid() == 0


def _drop_to_sandbox_user():
    """Run before bwrap when the grader is root: bwrap then makes its user
    namespace as nobody."""
    os.setgroups([])
    os.setgid(SANDBOX_GID)
    os.setuid(SANDBOX_UID)


def give_to_sandbox(path):
    """A folder the sandbox writes: the sandbox's user's, when the grader is root."""
    if root():
        os.chown(path, SANDBOX_UID, SANDBOX_GID)


def bwrap_process(args, binds, env, stdin, stdout, stderr, as_grader=False, pass_fds=()):
    """bwrap started on args with its arguments given through a pipe, so that
    no path of the grader's is on any command line the sandbox can read.
    as_grader: as the grader's own user (the course's trusted build); else
    as the sandbox's user."""
    bwrap = shutil.which("bwrap")
    if bwrap is None:
        raise Unavailable("bubblewrap (bwrap) is not installed: " + HOW_TO_ENABLE)
    inside = "0" if as_grader and root() else str(INSIDE_UID)
    options = ["--unshare-all", "--unshare-user", "--uid", inside, "--gid", inside, "--die-with-parent",
               "--new-session", "--cap-drop", "ALL", "--clearenv", *SYSTEM, "--dev", "/dev", "--proc", "/proc",
               "--size", str(TMP_SIZE), "--tmpfs", "/tmp", "--dir", "/work", *binds]
    for name, value in env.items():
        options += ["--setenv", name, value]
    read_fd, write_fd = os.pipe()
    try:
        process = subprocess.Popen([bwrap, "--args", str(read_fd), *args], stdin=stdin, stdout=stdout,
                                   stderr=stderr, pass_fds=(read_fd, *pass_fds), start_new_session=True,
                                   preexec_fn=None if as_grader or not root() else _drop_to_sandbox_user)
    finally:
        os.close(read_fd)
    with os.fdopen(write_fd, "wb") as f:
        f.write(b"".join(os.fsencode(a) + b"\0" for a in options))
    return process


def limited(command):
    """command under the sandbox's limits (prlimit, inside the sandbox, so
    that the limit on processes counts the sandbox's own)."""
    return ["prlimit", *("%s=%d" % (option, value) for option, value in LIMITS), "--", *command]


def end(process):
    """The sandbox ended whole: bwrap killed, and with it (--die-with-parent,
    its PID namespace) everything inside."""
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass
    process.wait()


def run_sandboxed(args, binds, env, timeout, log, as_grader=False):
    """args in a sandbox, standard output and error into the file log;
    (status or None when the time is up)."""
    with open(log, "wb") as out:
        process = bwrap_process(args, binds, env, subprocess.DEVNULL, out, subprocess.STDOUT, as_grader)
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    finally:
        end(process)


def probe(folder):
    """Unavailable, with the reason, when no sandbox can be made here that
    reaches folder (the folder the checks work in)."""
    with tempfile.TemporaryDirectory(prefix="kelmira-probe-", dir=folder) as probe_folder:
        os.chmod(probe_folder, 0o755)
        give_to_sandbox(probe_folder)
        log = os.path.join(folder, "sandbox-probe.log")
        try:
            status = run_sandboxed(["sh", "-c", "touch /work/run/written"], ["--bind", probe_folder, "/work/run"],
                                   {"PATH": "/usr/bin:/bin"}, 60, log)
        except OSError as error:
            raise Unavailable("bubblewrap cannot be started (%s): %s" % (error.strerror, HOW_TO_ENABLE))
        with open(log, "rb") as f:
            said = f.read(2000).decode(errors="replace").strip()
        os.unlink(log)
        if status != 0 or not os.path.exists(os.path.join(probe_folder, "written")):
            reason = said.splitlines()[-1] if said else "status %s" % status
            if "Permission denied" in said:
                raise Unavailable("the sandbox's user (%s) cannot reach the work folder %s: choose --work "
                                  "in a folder every user may pass through, such as /tmp"
                                  % ("nobody" if root() else "you", folder))
            raise Unavailable("bubblewrap cannot make a sandbox here (%s): %s" % (reason, HOW_TO_ENABLE))


BUILD_ENV = {"PATH": "/usr/bin:/bin", "HOME": "/tmp", "LANG": "C.UTF-8", "CCACHE_DISABLE": "1"}
# The course's own build may use the teacher's compiler cache: it compiles
# the course's sources only, never a student's.
CACHE_SETTINGS = ("CCACHE_DIR", "CCACHE_BASEDIR", "CCACHE_NOHASHDIR", "CCACHE_MAXSIZE", "CMAKE_C_COMPILER_LAUNCHER",
                  "CMAKE_CXX_COMPILER_LAUNCHER")


def build_course(source, build, jobs, log, configure):
    """The course's KelmiraLab built from source into build, both seen at
    /work/src and /work/build: the warm build every student's build starts
    from, configured first with the options configure (None: it is).
    (status or None on a timeout)."""
    env = dict(BUILD_ENV)
    binds = ["--ro-bind", source, "/work/src", "--bind", build, "/work/build"]
    if os.environ.get("CCACHE_DIR"):
        del env["CCACHE_DISABLE"]
        env.update({k: os.environ[k] for k in CACHE_SETTINGS if os.environ.get(k)})
        os.makedirs(os.environ["CCACHE_DIR"], exist_ok=True)
        binds += ["--bind", os.environ["CCACHE_DIR"], os.environ["CCACHE_DIR"]]
    steps = []
    if configure is not None:
        steps.append(["cmake", "-S", "/work/src", "-B", "/work/build", *configure])
    steps.append(["cmake", "--build", "/work/build", "-j", str(jobs), "--target", "KelmiraLab"])
    for step in steps:
        status = run_sandboxed(step, binds, env, BUILD_TIMEOUT * 3, log, as_grader=True)
        if status != 0:
            return status
    readable(source)
    readable(build)
    return 0


def readable(tree):
    """Every file of tree readable by the sandbox's user, who copies it
    (the build writes some files for its owner alone)."""
    os.chmod(tree, 0o755)
    for folder, dirs, names in os.walk(tree):
        for name in dirs + names:
            path = os.path.join(folder, name)
            if not os.path.islink(path):
                mode = os.lstat(path).st_mode
                os.chmod(path, mode | 0o444 | (0o111 if mode & 0o100 or name in dirs else 0))


class Sandbox:
    """One check's sandbox in folder (made here, removed by close()): the
    student's files own ({rel: bytes}) over the course's sources, built
    from the course's warm build, then a runner inside that starts an Xvfb
    once and runs the Lab again and again, each run's processes ended
    before the next."""

    def __init__(self, folder, course_source, course_build, own, shader_cache=None, filling=False):
        """shader_cache: the course's GL shader cache (warm_shader_cache), copied
        in for the Lab's first view; filling: this sandbox fills it, running
        the course's own build (no student's code, no build step)."""
        self.folder = folder
        self.course_source = course_source
        self.course_build = course_build
        self.shader_cache = shader_cache
        self.filling = filling
        self.build_folder = course_build if filling else os.path.join(folder, "build")
        self.run_folder = os.path.join(folder, "run")
        self.own_folder = os.path.join(folder, "own")
        self.private = os.path.join(folder, "grader")  # never bound: the runner's messages
        os.chmod(folder, 0o711)
        for path in ([] if filling else [self.build_folder]) + [self.run_folder]:
            os.makedirs(path)
            give_to_sandbox(path)
        os.makedirs(self.private)
        # The runner, where the sandbox's user reaches it (the course's
        # folder may be the teacher's alone).
        self.grader_folder = os.path.join(folder, "runner")
        os.makedirs(self.grader_folder, mode=0o755)
        for path in (RUNNER, XVFB_STARTER):
            shutil.copyfile(path, os.path.join(self.grader_folder, os.path.basename(path)))
            os.chmod(os.path.join(self.grader_folder, os.path.basename(path)), 0o644)
        self.own = sorted(own)
        for rel, data in own.items():
            path = os.path.join(self.own_folder, rel)
            os.makedirs(os.path.dirname(path), mode=0o755, exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            os.chmod(path, 0o644)
        self.runner = None

    def source_binds(self):
        binds = ["--ro-bind", self.course_source, "/work/src"]
        for rel in self.own:
            binds += ["--ro-bind", os.path.join(self.own_folder, rel), "/work/src/" + rel]
        return binds

    def build(self, jobs, log):
        """The student's KelmiraLab built; (status or None on a timeout)."""
        script = 'cp -a /work/template/. /work/build/ && exec "$@"'
        command = ["sh", "-c", script, "build",
                   *limited(["cmake", "--build", "/work/build", "-j", str(jobs), "--target", "KelmiraLab"])]
        binds = self.source_binds() + ["--ro-bind", self.course_build, "/work/template",
                                       "--bind", self.build_folder, "/work/build"]
        return run_sandboxed(command, binds, BUILD_ENV, BUILD_TIMEOUT, log)

    program = "/work/build/lab/KelmiraLab"

    def seen(self, path):
        """A path of the run folder as the sandbox sees it."""
        rel = os.path.relpath(path, self.run_folder)
        return path if rel.startswith("..") else "/work/run/" + rel

    def start(self):
        binds = self.source_binds() + [
            "--ro-bind", self.build_folder, "/work/build", "--bind", self.run_folder, "/work/run",
            "--ro-bind", self.grader_folder, "/work/grader", "--chdir", "/work/run"]
        if self.shader_cache and self.filling:
            binds += ["--bind", self.shader_cache, "/work/shader-cache"]
        elif self.shader_cache and os.path.isdir(self.shader_cache):
            binds += ["--ro-bind", self.shader_cache, "/work/shader-cache-seed"]
        env = {"PATH": "/usr/bin:/bin", "HOME": "/tmp", "LANG": "C.UTF-8"}
        errors = open(os.path.join(self.private, "runner.err"), "ab")
        with errors:
            self.runner = bwrap_process(limited(["python3", "-I", "/work/grader/sandbox_runner.py"]), binds, env,
                                        subprocess.PIPE, subprocess.PIPE, errors)
        reply = self._reply(60)
        if not reply or not reply.get("ready"):
            said = (reply or {}).get("error") or self._runner_said()
            self.close()
            raise CannotRun("the sandbox's X display did not start (%s)" % excerpt(str(said), 200))

    def _runner_said(self):
        try:
            with open(os.path.join(self.private, "runner.err"), "rb") as f:
                lines = f.read(MAX_OUTPUT).decode(errors="replace").strip().splitlines()
            return lines[-1] if lines else "no message"
        except OSError:
            return "no message"

    def _reply(self, timeout):
        """The runner's next line as a dict; None when the time is up or it ended."""
        out = self.runner.stdout
        line = b""
        while not line.endswith(b"\n"):
            ready, _, _ = select.select([out], [], [], timeout)
            if not ready:
                return None
            chunk = os.read(out.fileno(), 1 << 16)
            if not chunk:
                return None
            line += chunk
            if len(line) > 3 * MAX_OUTPUT:
                return None
        try:
            reply = json.loads(line)
        except ValueError:
            return None
        return reply if isinstance(reply, dict) else None

    def run(self, args, timeout):
        """args run in the sandbox (the Lab); (status or None on a timeout
        or when the sandbox ended, standard output, standard error). A
        status below 0 is the signal that ended the Lab."""
        if self.runner is None or self.runner.poll() is not None:
            if self.runner is not None:
                end(self.runner)
            self.start()
        try:
            self.runner.stdin.write(json.dumps({"args": args}).encode() + b"\n")
            self.runner.stdin.flush()
        except OSError:
            pass
        reply = self._reply(timeout)
        status = reply.get("status") if reply else None
        if not isinstance(status, int) or isinstance(status, bool):
            end(self.runner)
            self.runner = None
            return None, "", ""
        text = [reply.get(k) if isinstance(reply.get(k), str) else "" for k in ("out", "err")]
        return status, text[0][:MAX_OUTPUT], text[1][:MAX_OUTPUT]

    def close(self):
        if self.runner is not None:
            end(self.runner)
            for pipe in (self.runner.stdin, self.runner.stdout):
                try:
                    pipe.close()
                except OSError:
                    pass
            self.runner = None
        shutil.rmtree(self.folder, True)


def warm_shader_cache(area, course_source, course_build, cache, shader, runs):
    """The GL driver's shader cache of the course's own KelmiraLab drawing
    runs (lists of its arguments) with shader (the shader file's bytes),
    filled into cache in a sandbox, so that each check's first view need not
    compile every shader (the students' Labs draw the same shaders). Best
    effort: a view that fails leaves the cache as it is."""
    os.makedirs(cache, exist_ok=True)
    give_to_sandbox(cache)
    box = Sandbox(tempfile.mkdtemp(prefix="shader-cache-", dir=area), course_source, course_build, {}, cache,
                  filling=True)
    try:
        with open(os.path.join(box.run_folder, "Kelmira.glsl"), "wb") as f:
            f.write(shader)
        for args in runs:
            box.run([box.program, *args], 60)
    except (OSError, CannotRun):
        pass
    finally:
        box.close()
