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
import math
import os
import random
import re
import shutil
import sys
import tempfile

from PIL import Image, ImageFilter

import answers
import builds
import compare
import exercises
import goals as goal_pictures
import kept
from lab import CannotRun, Display, Lab, NotDone, ShaderFileMissing, copy_shader_file, minutes, read_output, \
    shader_file_limit, working_folder
import replay
import sandbox
import start_files
import variants
from untrusted import excerpt, printable

PICKS = 20                 # pixels inspected in each view

# Exercise 03: the moon's corners lie this close to the ball asked for
# (the floats of a view 30 across), from a few picks of it in each view.
MOON_TOLERANCE = 0.01
MOON_PICKS = 3
FIGURE_BASE = (-2.5, 2.0, -2.5)
ANIMATION_STEP = 0.01      # the animation's phase a frame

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
        e = self.exercise
        if e.kind == "code" and self.options.sandbox:
            return self.start_sandboxed_lab()
        try:
            program = self.lab_program()
        except builds.BuildFailed as error:
            raise NotDone("your code does not build (the build's messages are above)") if e.kind == "code" \
                else error
        self.display = Display()
        self.folder = working_folder()
        limit = shader_file_limit(self.course)
        if e.kind == "shader":
            try:
                copy_shader_file(self.student, self.folder, limit)
            except ShaderFileMissing as error:
                raise NotDone("your shader file cannot be used: %s" % error)
        else:
            self.put_start_shader(self.folder)
        return Lab(program, self.folder, self.display, student=e.kind in ("shader", "code"))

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
            return self.check_pictures(self.start_lab())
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
        """The seed the exercise is asked with: the teacher's when given;
        else, for 04 and 05, the one the answer file names, whatever else
        it holds (0 when it names none or cannot be read)."""
        if self.seed_given:
            return self.seed or 0
        if self.exercise.answer:
            try:
                lines = answers.read_lines(self.student, self.exercise.answer)
                return answers.read_seed(lines, self.exercise.answer) or 0
            except answers.AnswerError:
                return 0
        return 0

    def not_done(self, why):
        self.say("  %s" % why)
        self.say("Exercise %s: not done yet: %s." % (self.exercise.number, why.split(";")[0]))
        return 1

    def check_pictures(self, lab):
        e = self.exercise
        if replay.judges(e, self.variant_seed()):
            return replay.check_code(self, lab)
        failed = 0
        shader_messages_shown = False
        pictures = {}
        goals, no_goal, later = self.goal_of_seed(lab)
        for view in e.views:
            if goals is None:
                reference_path = self.reference("%s-%s.png" % (e.number, view.name))
                if not os.path.isfile(reference_path):
                    raise CannotRun("the reference picture %s is missing" % self.relative(reference_path))
            else:
                reference_path = goals.get(view.name, (None, None))[0]
            picture_path = os.path.join(self.folder, "%s-%s.png" % (e.number, view.name))
            run = lab.picture(picture_path, view)
            if run.status == 1:
                failed += 1
                self.say("  view %s: FAIL: the shaders it draws with did not build" % view.name)
                if not shader_messages_shown:
                    self.show_shader_messages(run)
                    shader_messages_shown = True
                continue
            picture = lab.image(picture_path)
            pictures[view.name] = picture
            if reference_path is None:
                continue
            try:
                with Image.open(reference_path) as reference:
                    reference.load()
            except OSError as error:
                raise CannotRun("a picture cannot be read: %s" % error)
            result = compare.compare(picture, reference)
            if result.passed:
                self.say("  view %s: pass (%s)" % (view.name, describe(result)))
                continue
            failed += 1
            if result.reason:
                self.say("  view %s: FAIL: %s" % (view.name, result.reason))
                continue
            self.say("  view %s: FAIL (%s)" % (view.name, describe(result)))
            self.name_parts(lab, view, result, goals)
            path = self.write_difference(picture, reference, result, view)
            if path:
                self.say("    difference picture: %s (the goal, yours, and yours with the pixels that are off "
                         "in magenta)" % path)
        if no_goal:
            self.say("  views: not compared%s: %s" % (" here" if later else "", no_goal))
        measured = {"03": self.measure_moon}.get(e.number)
        wrong = 0
        if measured is not None and not shader_messages_shown:
            wrong = measured(lab, pictures)
        if failed or wrong:
            what = []
            if failed:
                what.append("%d of %d views differ from the goal" % (failed, len(e.views)))
            if wrong:
                what.append("%d of the measures %s" % (wrong, "is off" if wrong == 1 else "are off"))
            self.say("Exercise %s: not done yet: %s." % (e.number, "; ".join(what)))
            return 1
        if later and measured is None:
            raise CannotRun("the views of your question (seed %d) are compared with its goal when your teacher "
                            "grades: %s" % (self.variant_seed(), no_goal))
        kept.after_pass(self)
        if later:
            self.say("Exercise %s: done: every measure passes (the views are compared with the goal of seed %d "
                     "when your teacher grades)." % (e.number, self.variant_seed()))
            return 0
        if no_goal:
            self.say("Exercise %s: done: every measure passes." % e.number)
            return 0
        self.say("Exercise %s: done: every view matches the goal." % e.number)
        return 0

    def goal_of_seed(self, lab):
        """({view name: (goal picture, its part map)}, None, False) of a
        seed's variant; (None, None, False) for seed 0, whose goals are the
        references; ({}, why, later) where the views are not compared, for
        the measures alone to judge: later when the teacher's grading
        compares them."""
        e = self.exercise
        seed = self.variant_seed()
        if not seed:
            return None, None, False
        self.goals = goal_pictures.Goals(self.course, e, seed, self.start(), self.goals_root, self.display, self.say,
                                          self.relative)
        try:
            paths, names = self.goals.draw(lab.program)
        except goal_pictures.NoGoal as why:
            return {}, "the goal of seed %d cannot be drawn: %s" % (seed, why), True
        self.goal_names = names
        return paths, None, False

    def measure(self, name, ok, text):
        self.say("  %s: %s (%s)" % (name, "pass" if ok else "FAIL", text))
        return 0 if ok else 1

    # -- 01: the light, from the colours at picked pixels --

    def picks(self, lab, view, picture, parts, count, seed):
        """count inspector picks of pixels well inside the parts named (a
        part map's 5x5 square of one part around each), spread over the view."""
        map_path = os.path.join(self.folder, "%s-%s-picks.png" % (self.exercise.number, view.name))
        names = lab.part_map(map_path, view)
        codes = lab.image(map_path).convert("L")
        wanted = {names.index(p) + 1 for p in parts if p in names}
        w, h = codes.size
        inside = codes.filter(ImageFilter.MinFilter(5))
        outside = codes.filter(ImageFilter.MaxFilter(5))
        candidates = [(x, y) for y in range(2, h - 2, 3) for x in range(2, w - 2, 3)
                      if inside.getpixel((x, y)) == outside.getpixel((x, y)) and codes.getpixel((x, y)) in wanted]
        rng = random.Random(seed)
        rng.shuffle(candidates)
        chosen = []
        for x, y in candidates:
            if len(chosen) == count:
                break
            if all(abs(x - a) + abs(y - b) > 12 for a, b in chosen):
                chosen.append((x, y))
        out = []
        for pixel, pick in zip(chosen, lab.inspect_many(chosen, view.keys, view.size, view.frames)):
            if pick.get("part") is not None and all(c.get("eyeNormal") or pick["part"] == "floor"
                                                    for c in pick["vertices"]):
                out.append((pick, picture.convert("RGB").getpixel(pixel)))
        return out

    # -- 03: the moon, from the draw list --

    def measure_moon(self, lab, pictures):
        wrong = 0
        for keys, mode in (("w", "0"), ("w n", "1"), ("w n n", "2")):
            draws = lab.draws(exercises.View("draws", keys))
            sphere = [d for d in draws if d["part"] == "sphere"]
            moon = [d for d in draws if d["part"] == "moon"]
            passes = sorted(d["pass"] for d in sphere)
            same_mesh = all(m.get("count") == sphere[0].get("count") for m in moon) if sphere else True
            ok = sorted(d["pass"] for d in moon) == passes and same_mesh
            found = "drawn %d time%s" % (len(moon), "" if len(moon) == 1 else "s") if moon else "no part named moon"
            wrong += self.measure("in normal mode %s, the part \"moon\"" % mode, ok,
                                  "%s; the figure's parts are drawn in pass%s %s, with the sphere's mesh"
                                  % (found, "es" if len(passes) > 1 else "", " and ".join(map(str, passes))))
        return wrong + self.measure_moon_place(lab)

    def measure_moon_place(self, lab):
        """The moon's size, place and turn in each view: the corners of
        picked triangles of it (the part map finds its pixels, the
        inspector their corners, the floor the view matrix) lie on the
        sphere of the size asked for around the centre asked for."""
        across, distance, way = variants.moon(self.variant_seed())
        radius = across / 2
        view_matrix = None
        off = corners = 0
        worst = 0.0
        unseen = []
        for view in self.exercise.views:
            pixels, _ = self.pixels_of(lab, view, "moon", "%s-moon" % view.name)
            if not pixels:
                unseen.append(view.name)
                continue
            floor_pixel = None
            if view_matrix is None:
                floor, _ = self.pixels_of(lab, view, "floor", "%s-floor" % view.name)
                if not floor:
                    raise CannotRun("the view %s shows no floor to find the view from" % view.name)
                floor_pixel = random.Random(view.name).choice(sorted(floor))
            centre = moon_centre(distance, way, view.frames)
            moon = random.Random(view.name).sample(sorted(pixels), min(MOON_PICKS, len(pixels)))
            picked = lab.inspect_many(([floor_pixel] if floor_pixel is not None else []) + moon, view.keys, view.size,
                                      view.frames)
            if floor_pixel is not None:
                view_matrix = view_from_floor_pick(picked.pop(0), floor_pixel)
            for pick in picked:
                if pick.get("part") != "moon":
                    continue
                for c in pick["vertices"]:
                    w = world_of_eye(view_matrix, c["eye"])
                    gap = abs(math.sqrt(sum((w[k] - centre[k]) ** 2 for k in range(3))) - radius)
                    corners += 1
                    off += gap > MOON_TOLERANCE
                    worst = max(worst, gap)
        asked = "%g across, at distance %g and 1 below the base point, going round %s" % (
            across, distance, "the other way from the sphere" if way == "other" else "the same way as the sphere")
        if unseen:
            return self.measure("the moon's place", False, "no pixel of the moon in view%s %s; asked for: %s"
                                % ("s" if len(unseen) > 1 else "", ", ".join(unseen), asked))
        return self.measure("the moon's place", off == 0,
                            "%d of %d picked corners of it off the ball asked for by more than %g (by up to %.2f); "
                            "asked for: %s" % (off, corners, MOON_TOLERANCE, worst, asked) if off else
                            "every picked corner of it on the ball asked for: %s" % asked)

    def show_shader_messages(self, run):
        """The compiler's and the shader manager's messages, with the lines
        of a block's log given as lines of Kelmira.glsl."""
        shader_file = os.path.join(self.folder, "Kelmira.glsl")
        for line in file_lines_of_log(console_messages(run), shader_file)[:40]:
            self.say("    " + excerpt(line, 200))

    def name_parts(self, lab, view, result, goals=None):
        e = self.exercise
        map_path = os.path.join(self.folder, "%s-%s-parts.png" % (e.number, view.name))
        try:
            names = lab.part_map(map_path, view)
        except CannotRun as why_not:
            self.say("    (the parts are not named: %s)" % why_not)
            return
        try:
            shown = parts_under(result.off_mask, lab.image(map_path), names)
        except (CannotRun, NotDone) as why_not:
            self.say("    (the parts are not named: %s)" % why_not)
            return
        self.say("    where they are off, your picture shows %s" % shown)
        if goals:
            reference_map, reference_names = goals[view.name][1], self.goal_names
        else:
            reference_map = self.reference("%s-%s-parts.png" % (e.number, view.name))
            reference_names = read_part_names(self.reference("%s-parts.json" % e.number))
        if reference_names is not None and os.path.isfile(reference_map):
            with Image.open(reference_map) as goal:
                in_goal = parts_under(result.off_mask, goal, reference_names)
            if in_goal != shown:
                self.say("    and the goal shows %s" % in_goal)

    def difference_folder(self):
        folder = os.path.abspath(self.options.out or os.path.join(self.student, "out", "course"))
        try:
            os.makedirs(folder, exist_ok=True)
            if os.access(folder, os.W_OK):
                return folder
        except OSError:
            pass
        folder = tempfile.mkdtemp(prefix="kelmira-course-")
        self.say("    (%s cannot be written: the difference pictures go to %s)"
                 % (self.options.out or "out/course", folder))
        self.options.out = folder
        return folder

    def write_difference(self, picture, reference, result, view):
        """The difference picture, under the first free name: never over a file."""
        folder = self.difference_folder()
        image = compare.difference_picture(picture, reference, result)
        temp = tempfile.NamedTemporaryFile(dir=folder, prefix=".diff-", suffix=".png.tmp", delete=False)
        try:
            with temp:
                image.save(temp, "PNG")
            for n in range(1, 1000):
                suffix = "" if n == 1 else "-%d" % n
                path = os.path.join(folder, "%s-%s-diff%s.png" % (self.exercise.number, view.name, suffix))
                try:
                    os.link(temp.name, path)
                    return self.relative(path)
                except FileExistsError:
                    continue
            self.say("    (no difference picture: %s holds 999 of them already)" % folder)
            return None
        except OSError as error:
            self.say("    (no difference picture: %s)" % error)
            return None
        finally:
            os.unlink(temp.name)

    def pixels_of(self, lab, keys, part, name):
        """The pixels well inside part (a 5x5 square of it) in the view after
        keys (or the exercises.View keys is)."""
        path = os.path.join(self.folder, "%s.png" % name)
        view = keys if isinstance(keys, exercises.View) else exercises.View(name, keys)
        names = lab.part_map(path, view)
        if part not in names:
            return set(), names
        code = names.index(part) + 1
        codes = lab.image(path).convert("L")
        low = codes.filter(ImageFilter.MinFilter(5))
        high = codes.filter(ImageFilter.MaxFilter(5))
        w, h = codes.size
        return {(x, y) for y in range(2, h - 2) for x in range(2, w - 2)
                if low.getpixel((x, y)) == code == high.getpixel((x, y))}, names


# ---- the light of exercise 01 ----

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


def moon_centre(distance, way, frames):
    """Where exercise 03's moon is after frames: turned about the vertical
    through the figure's base point by the animation's phase, the way asked
    for, at distance, 1 below."""
    turn = (-1 if way == "other" else 1) * ANIMATION_STEP * frames * 2 * math.pi
    return (FIGURE_BASE[0] + distance * math.sin(turn), FIGURE_BASE[1] - 1.0,
            FIGURE_BASE[2] + distance * math.cos(turn))


def world_of_eye(view, eye):
    """A point's world coordinates from its eye coordinates and the view
    matrix (rows; a rotation and a translation)."""
    d = [eye[k] - view[k][3] for k in range(3)]
    return [sum(view[i][k] * d[i] for i in range(3)) for k in range(3)]


# ---- pieces without the Lab ----

def describe(result):
    """"0.02 % of the pixels off, none in a solid 3x3 patch; at most 0.50 % may be, and none in a patch"."""
    patches = "none in a solid %dx%d patch" % (compare.BLOCK, compare.BLOCK) if result.blocks == 0 else \
        "solid %dx%d patches among them" % (compare.BLOCK, compare.BLOCK)
    return "%.2f %% of the pixels off, %s; at most %.2f %% may be, and none in a patch" % (
        100 * result.share, patches, 100 * compare.OFF_SHARE)


def console_messages(run):
    """What the Lab said at start-up besides its banner and key guide, and
    its own closing lines: the shader manager's and the compiler's
    messages."""
    lines = run.out.splitlines()
    if "Press ESCAPE to exit." in lines:
        lines = lines[lines.index("Press ESCAPE to exit.") + 1:]
    kept = [l for l in lines if l.strip() and not l.startswith(("Kelmira Lab state:", "Kelmira Lab: picture",
                                                                 "OpenGL ERROR"))]
    kept += [l for l in run.err.splitlines()
             if l.strip() and not l.startswith(("OpenGL error:", "KelmiraLab: "))]
    return kept


MESA_LOG = re.compile(r"^(\d+):(\d+)\((\d+)\): (.*)$")     # 0:22(13): error: ...
OTHER_LOG = re.compile(r"^(ERROR|WARNING): (\d+):(\d+): (.*)$")  # ERROR: 0:22: ...
ABOVE = re.compile(r"Above errors from compiling: (\S+)\.$")


def block_first_lines(shader_file):
    """Each block's name and the line of Kelmira.glsl its #beginglsl is on."""
    first = {}
    try:
        with open(shader_file, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                words = line.split()
                if len(words) >= 3 and words[0] == "#beginglsl":
                    first.setdefault(words[2], number)
    except OSError:
        pass
    return first


def file_lines_of_log(lines, shader_file):
    """The log's lines, each compiler line of a block restated as
    Kelmira.glsl:LINE:COLUMN (or Kelmira.glsl:LINE) where the block is known:
    the block is named after its log, and its line 1 is the line after
    #beginglsl."""
    first = block_first_lines(shader_file)
    out = []
    pending = []
    for line in lines:
        above = ABOVE.search(line)
        if above:
            start = first.get(above.group(1))
            for text in pending:
                out.append(_restated(text, start))
            pending = []
            out.append(line.strip())
        else:
            pending.append(line)
    return out + pending


def _restated(text, start):
    if start is None:
        return text
    m = MESA_LOG.match(text)
    if m:
        return "Kelmira.glsl:%d:%s: %s" % (start + int(m.group(2)), m.group(3), m.group(4))
    m = OTHER_LOG.match(text)
    if m:
        return "Kelmira.glsl:%d: %s: %s" % (start + int(m.group(3)), m.group(1).lower(), m.group(4))
    return text


def read_part_names(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)["parts"]
    except (OSError, ValueError, KeyError, TypeError):
        return None


def parts_under(mask, part_map, names):
    """"floor 61 %, background 39 %": which parts the map shows under the
    mask, the largest share first."""
    counts = part_map.convert("L").histogram(mask=mask)
    total = sum(counts)
    if total == 0:
        return "nothing"
    shares = []
    for value, count in enumerate(counts):
        if count:
            name = "background" if value == 0 else (names[value - 1] if value - 1 < len(names) else "part %d" % value)
            shares.append((count, name))
    shares.sort(key=lambda s: (-s[0], s[1]))
    return ", ".join("%s %.0f %%" % (name, 100.0 * count / total) for count, name in shares)


def solve3(a, b):
    """x with a x = b, for a 3x3 a (Cramer's rule); None when a is singular."""
    def det(m):
        return (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
                + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))
    d = det(a)
    if abs(d) < 1e-12:
        return None
    x = []
    for k in range(3):
        m = [row[:] for row in a]
        for i in range(3):
            m[i][k] = b[i]
        x.append(det(m) / d)
    return x


def view_from_floor_pick(pick, pixel):
    """The view matrix (rows) from a picked floor triangle: the floor has no
    placement, so its modelview is the view itself and takes each corner's
    object coordinates (x, 0, z) to its eye coordinates. Three corners give
    the first, third and fourth columns; the second is the third crossed
    with the first, as the upper 3x3 of a view is a rotation."""
    if pick.get("part") != "floor":
        raise CannotRun("the inspector finds %s, not the floor, at pixel %d,%d of the exercise's view"
                        % (pick.get("part") or "the background", pixel[0], pixel[1]))
    corners = pick["vertices"]
    if any(abs(c["object"][1]) > 1e-9 for c in corners):
        raise CannotRun("the floor's corners at pixel %d,%d are not on y = 0" % pixel)
    a = [[c["object"][0], c["object"][2], 1.0] for c in corners]
    columns = []  # c0, c2, c3, each as rows 0..2
    for k in range(3):
        x = solve3(a, [c["eye"][k] for c in corners])
        if x is None:
            raise CannotRun("the floor's triangle at pixel %d,%d has no area" % pixel)
        columns.append(x)
    c0 = [columns[k][0] for k in range(3)]
    c2 = [columns[k][1] for k in range(3)]
    c3 = [columns[k][2] for k in range(3)]
    c1 = [c2[1] * c0[2] - c2[2] * c0[1], c2[2] * c0[0] - c2[0] * c0[2], c2[0] * c0[1] - c2[1] * c0[0]]
    rows = [[c0[i], c1[i], c2[i], c3[i]] for i in range(3)]
    return rows + [[0.0, 0.0, 0.0, 1.0]]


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
