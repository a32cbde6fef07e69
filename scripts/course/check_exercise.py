"""Checks one exercise of the course:
bash scripts/check-exercise.sh NN [--lab PATH] [--build-dir DIR] [--out DIR] [--seed N]

A check judges its own exercise whatever the student did in the others: it
draws with a KelmiraLab built from the course's own sources (builds.py),
with the student's files for this exercise alone: the shader file for a
shader exercise, the exercise's C++ files for one that changes the program,
the answer file for one about reading the Lab. Where a picture cannot show
what the exercise teaches, it asks the Lab's own data (the inspector's
corners and normals, the draw list).

Exit status: 0 when the exercise is done, 1 when it is not, 2 when the
check could not run (one line on standard error says why).
"""
import argparse
import json
import os
import re
import shutil
import sys
import tempfile

import builds
import exercises
import goals as goal_pictures
from lab import CannotRun, Display, Lab, NotDone, ShaderFileMissing, copy_shader_file, minutes, read_output, \
    shader_file_limit, working_folder
import replay
import sandbox
import start_files
import variants
from untrusted import excerpt, printable


USAGE = "usage: bash scripts/check-exercise.sh NN [--lab PATH] [--build-dir DIR] [--out DIR] [--seed N]"


class Usage(Exception):
    pass


def parse_args(argv):
    parser = argparse.ArgumentParser(prog="check-exercise.sh", add_help=True,
                                     description="Checks an exercise of the course in docs/course/.")
    parser.add_argument("exercise", help="its number, 01 to %s" % exercises.EXERCISES[-1].number)
    parser.add_argument("--lab", help="the KelmiraLab to draw with, for the exercises that do not change the "
                        "program (default: one built from the course's sources in BUILD-DIR/course/lab)")
    parser.add_argument("--build-dir", help="where the checks build (default: build/; they use BUILD-DIR/course/)")
    parser.add_argument("--out", help="where difference pictures go (default: out/course/)")
    parser.add_argument("--seed", help="the seed your teacher gave you: your own question of the exercise")

    def error(message):
        raise Usage(message)
    parser.error = error
    options = parser.parse_args(argv)
    if options.seed is not None and not (options.seed.isascii() and options.seed.isdigit() and len(options.seed) < 10):
        raise Usage("--seed is a whole number, not '%s'" % excerpt(options.seed))
    options.sandbox = None  # a student's own check runs their own code as they do
    return options


class Check:
    """One exercise of student's tree judged with course's grader, its
    references and sources; work holds the build folders."""

    def __init__(self, course, student, exercise, options, work, out=sys.stdout, seed=None, seed_given=False):
        self.course = course
        self.student = student
        self.exercise = exercise
        self.options = options
        self.work = work
        self.out = out
        self.seed = seed              # the teacher's, when given; else the answer file's
        self.seed_given = seed_given
        self.display = None
        self.folder = None
        self.folders = []
        self.sandbox = None
        self.start_bytes = None
        self.goals = None
        # The goals of the seeds' variants and their builds.
        self.goals_root = os.path.join(work, "goals")

    def say(self, text=""):
        self.out.write(text + "\n")
        self.out.flush()

    def relative(self, path):
        for tree in (self.student, self.course):
            rel = os.path.relpath(path, tree)
            if not rel.startswith(".."):
                return rel
        return path

    def reference(self, name):
        return os.path.join(self.course, "docs", "course", "reference", name)

    def start(self):
        """{rel: bytes}: the exercises' files as the course starts them
        (start_files.py), read the first time a check needs them."""
        if self.start_bytes is None:
            self.start_bytes = start_files.for_check(self.course, self.student)
        return self.start_bytes

    def put_start_shader(self, folder):
        """The course's start shader file in folder, as the Lab reads it there."""
        with open(os.path.join(folder, "Kelmira.glsl"), "wb") as f:
            f.write(self.start()[exercises.SHADER_FILE])

    # ---- the Lab ----

    def lab_program(self):
        e = self.exercise
        jobs = builds.build_jobs(self.say)
        if e.kind == "code":
            if self.options.lab:
                raise Usage("--lab does not go with exercise %s: its check builds KelmiraLab from your code "
                            "(--build-dir says where)" % e.number)
            own = self.checked = builds.student_files(self.student, e)
            folder = self.build_folder(e.number)
            self.say("Building KelmiraLab with your %s in %s ..." % (", ".join(e.files), self.relative(folder.root)))
            program = folder.make(self.course, dict(self.start(), **own), jobs, sys.stderr)
            builds.say_warnings(self.say, folder.warnings)
            return program
        if self.options.lab:
            if not os.path.isfile(self.options.lab) or not os.access(self.options.lab, os.X_OK):
                raise CannotRun("%s is not a program that can be run" % self.options.lab)
            return os.path.abspath(self.options.lab)
        folder = self.build_folder("lab")
        if not os.path.exists(os.path.join(folder.build, "lab", "KelmiraLab")):
            self.say("Building KelmiraLab from the course's sources in %s ..." % self.relative(folder.root))
        return folder.make(self.course, self.start(), jobs, sys.stderr)

    def build_folder(self, key):
        folder = builds.BuildFolder(self.work, key)
        self.folders.append(folder)
        return folder

    def start_lab(self):
        """The student's KelmiraLab of a code exercise, built with their
        files, to draw with the course's start shader file."""
        if self.options.sandbox:
            return self.start_sandboxed_lab()
        try:
            program = self.lab_program()
        except builds.BuildFailed:
            raise NotDone("your code does not build (the build's messages are above)")
        self.display = Display()
        self.folder = working_folder()
        self.put_start_shader(self.folder)
        return Lab(program, self.folder, self.display, student=True)

    def start_sandboxed_lab(self):
        """The student's KelmiraLab built and run in a sandbox of its own
        (sandbox.py), from the course's warm build the grader made."""
        e = self.exercise
        given = self.options.sandbox
        own = builds.student_files(self.student, e)
        self.sandbox = sandbox.Sandbox(tempfile.mkdtemp(prefix="check-", dir=given["folder"]), given["source"],
                                       given["build"], own, given.get("shaderCache"))
        self.say("Building KelmiraLab with your %s, in a sandbox ..." % ", ".join(e.files))
        log = os.path.join(self.sandbox.private, "build.log")
        status = self.sandbox.build(builds.build_jobs(self.say), log)
        if status is None:
            raise NotDone("your code's build took longer than %s (the sandbox's limit)"
                          % minutes(sandbox.BUILD_TIMEOUT))
        if status != 0:
            sys.stderr.write(printable(read_output(log)))
            raise NotDone("your code does not build (the build's messages are above)")
        builds.say_warnings(self.say, builds.warnings_of(read_output(log), "/work/src"))
        self.folder = self.sandbox.run_folder
        self.put_start_shader(self.folder)
        return Lab(self.sandbox.program, self.folder, None, student=True, sandbox=self.sandbox)

    def stop(self):
        if self.goals is not None:
            self.goals.stop()
        if self.sandbox is not None:
            self.sandbox.close()
            self.sandbox = None
            self.folder = None
        if self.display is not None:
            self.display.stop()
        if self.folder is not None:
            shutil.rmtree(self.folder, True)
        for folder in self.folders:
            folder.release()

    # ---- the checks ----

    def run(self):
        e = self.exercise
        # The engine of KelmiraLab --check judges what one Lab draws; a seed's
        # goal pictures of a shader exercise are drawn here, and the code
        # exercises build the student's own Lab.
        if e.kind in ("matrix", "answers") or (e.kind == "shader" and not self.variant_seed()):
            return self.run_engine()
        if e.kind == "shader":
            return self.run_engine(self.seed_goals())
        self.say("Exercise %s, %s (%s)" % (e.number, e.title, e.page))
        seed = self.variant_seed()
        question = variants.question(e.number, seed, self.default_light()) if seed else None
        if question:
            self.say("  your question (seed %d): %s" % (seed, question))
        try:
            return replay.check_code(self, self.start_lab())
        except NotDone as error:
            return self.not_done(str(error))

    def run_engine(self, goals=None):
        """KelmiraLab --check in a working folder of its own, with the
        student's shader file there for a shader exercise (goals: the
        folder of a seed's goal pictures): its lines and exit status, its
        reason on standard error when it cannot run."""
        e = self.exercise
        program = self.lab_program()
        if e.kind != "shader":
            self.start()  # the other exercises' files come from the course's start
        self.display = self.display or Display()
        self.folder = working_folder()
        out, moved = self.engine_out()
        try:
            if e.kind == "shader":
                copy_shader_file(self.student, self.folder, shader_file_limit(self.course))
            args = ["--check", e.number, "--course", os.path.join(os.path.abspath(self.course), "docs", "course"),
                    "--answers", os.path.abspath(self.student), "--out", out]
            if self.seed_given:
                args += ["--seed", str(self.seed or 0)]
            if goals:
                args += ["--goals", goals]
            if os.path.realpath(self.course) != os.path.realpath(self.student):
                args.append("--no-keep")  # a grader's check keeps nothing in the submission
            run = Lab(program, self.folder, self.display, student=e.kind == "shader").run(args, "the check")
        except (ShaderFileMissing, NotDone) as error:
            self.say("Exercise %s, %s (%s)" % (e.number, e.title, e.page))
            why = "your shader file cannot be used: %s" % error if isinstance(error, ShaderFileMissing) else error
            return self.not_done(str(why))
        if run.status == 2 and run.err.startswith("Exercise %s could not be checked: " % e.number):
            self.out.write(run.out)
            self.out.flush()
            sys.stderr.write(run.err)
            return 2
        if run.status not in (0, 1) or not run.out.startswith("Exercise %s, " % e.number):
            raise CannotRun("KelmiraLab --check printed no check of exercise %s (exit status %s): %s"
                            % (e.number, run.status, run.last_lines(1)))
        shown = re.sub(r"^( *difference picture: )(/[^\n]*?\.png)( \()",
                       lambda m: m.group(1) + self.relative(m.group(2)) + m.group(3), run.out, flags=re.M)
        if moved:
            at = shown.find("    difference picture: ")
            if at < 0:
                shutil.rmtree(out, True)
            else:
                shown = shown[:at] + "    (%s cannot be written: the difference pictures go to %s)\n" \
                    % (self.options.out or "out/course", out) + shown[at:]
        self.out.write(shown)
        self.out.flush()
        return run.status

    def seed_goals(self):
        """The folder of the goal pictures of a shader exercise's seed,
        drawn with the Lab the check uses (goals.py); None where this copy
        of the course cannot draw them: the teacher's grading compares."""
        program = self.options.lab = self.lab_program()  # built once: the check takes it as given
        self.display = Display()
        goals = goal_pictures.Goals(self.course, self.exercise, self.variant_seed(), self.start(), self.goals_root,
                                    self.display, self.say, self.relative)
        try:
            paths, _ = goals.draw(program)
        except goal_pictures.NoGoal:
            return None
        return os.path.dirname(paths[self.exercise.views[0].name][0])

    def engine_out(self):
        """(the folder the difference pictures go to, whether it is a
        temporary one because the one asked for cannot be written)."""
        folder = os.path.abspath(self.options.out or os.path.join(self.student, "out", "course"))
        at = folder
        while not os.path.lexists(at) and os.path.dirname(at) != at:
            at = os.path.dirname(at)
        if os.path.isdir(at) and os.access(at, os.W_OK):
            return folder, False
        return tempfile.mkdtemp(prefix="kelmira-course-"), True

    def default_light(self):
        """The course's own light, which no seed's light is near (01 and 06)."""
        if self.exercise.number not in ("01", "06"):
            return None
        return variants.default_light(self.start()[exercises.SHADER_FILE].decode("utf-8", "replace"))

    def variant_seed(self):
        """The seed the exercise is asked with: the teacher's when given,
        else 0 (the answer files that name one are read by the engine)."""
        return (self.seed or 0) if self.seed_given else 0

    def not_done(self, why):
        self.say("  %s" % why)
        self.say("Exercise %s: not done yet: %s." % (self.exercise.number, why.split(";")[0]))
        return 1


def part_colours(start):
    """{part name: (r, g, b)} from the scene's table, as the course starts it
    (start: start_files.py's)."""
    colours = {}
    try:
        text = start["scene/SceneParts.cpp"].decode("utf-8")
    except (KeyError, UnicodeDecodeError):
        return colours
    for m in re.finditer(r'\{"([a-z ]+)",\s*&\w+,\s*\{([-0-9.]+)f,\s*([-0-9.]+)f,\s*([-0-9.]+)f\}', text):
        colours[m.group(1)] = tuple(float(m.group(k)) for k in (2, 3, 4))
    return colours


# ---- pieces without the Lab ----


class GraderOptions:
    def __init__(self, job):
        self.lab = job["lab"]
        self.out = job["out"]
        self.build_dir = None
        # {"folder", "source", "build", "shaderCache"}: where the sandboxes
        # go, the course's sources, warm build and GL shader cache; None
        # grades the code unconfined (--trust).
        self.sandbox = job.get("sandbox")


def grader_job(job):
    """One check for scripts/grade.sh: the course's grader and sources
    (course), a submission's files (student), a seed the teacher gave."""
    job = json.loads(job)
    exercise = exercises.find(job["exercise"])
    check = Check(job["course"], job["student"], exercise, GraderOptions(job), job["work"], seed=job["seed"],
                  seed_given=True)
    # The slots' work folders are side by side: one folder of goals for all.
    check.goals_root = os.path.join(os.path.dirname(os.path.abspath(job["work"])), "goals")
    return run_check(check)


def main(argv, tree):
    if len(argv) == 2 and argv[0] == "--grader-job":
        return grader_job(argv[1])
    try:
        options = parse_args(argv)
    except Usage as error:
        sys.stderr.write("check-exercise.sh: %s\n%s\n" % (error, USAGE))
        return 2
    if options.out is not None and os.path.lexists(options.out) and not os.path.isdir(options.out):
        sys.stderr.write("check-exercise.sh: --out %s is not a folder\n" % options.out)
        return 2
    exercise = exercises.find(options.exercise)
    if exercise is None:
        sys.stderr.write("check-exercise.sh: there is no exercise %s: the exercises are %s to %s "
                         "(docs/course/README.md)\n" % (excerpt(options.exercise), exercises.EXERCISES[0].number,
                                                       exercises.EXERCISES[-1].number))
        return 2
    work = os.path.join(os.path.abspath(options.build_dir or os.path.join(tree, "build")), "course")
    seed = int(options.seed) if options.seed is not None else None
    check = Check(tree, tree, exercise, options, work, seed=seed, seed_given=seed is not None)
    return run_check(check)


def run_check(check):
    """check.run(), every failure to run as one line on standard error and exit status 2."""
    number = check.exercise.number
    try:
        return check.run()
    except (Usage, builds.Usage) as error:
        sys.stderr.write("check-exercise.sh: %s\n" % error)
        return 2
    except CannotRun as error:
        check.out.flush()
        sys.stderr.write("Exercise %s could not be checked: %s\n" % (number, error))
        return 2
    except Exception as error:  # a fault of the check's own: still one line, never a traceback
        check.out.flush()
        sys.stderr.write("Exercise %s could not be checked: the check failed (%s: %s)\n"
                         % (number, type(error).__name__, excerpt(str(error), 120)))
        return 2
    finally:
        check.stop()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:], os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))))
