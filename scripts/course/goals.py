"""The goal pictures of a seed's variant (variants.py) of a picture
exercise: the course's solution applied to the course's start files, its
numbers made the seed's, drawn by KelmiraLab headless as
make_references.py draws the page's goals. The solutions are the teacher's
(a student's copy may lack docs/course/solutions/): without one, NoGoal.

Drawn goals are cached per seed in GOALS/cache/, one folder per seed and
what it was drawn from (the files, the views, the Lab), each file written
under a temporary name and renamed into place, so a second check of the
same seed draws nothing and two checks at once never see half a picture.
"""
import hashlib
import json
import os
import shutil
import sys
import tempfile

import builds
import exercises
import scratch
import variants
from lab import CannotRun, Display, Lab, working_folder


class NoGoal(Exception):
    """The goal of this seed cannot be drawn here: str() says why."""


def solution_files(course, exercise, start):
    """{rel: text} of the exercise's files with its solution applied to the
    course's start files (start: start_files.py's)."""
    patch = os.path.join(course, exercise.solution)
    if not os.path.isfile(patch):
        raise NoGoal("this copy of the course has no %s to draw it from" % exercise.solution)
    folder = tempfile.mkdtemp(prefix="kelmira-goal-")
    try:
        for rel in exercise.files:
            os.makedirs(os.path.dirname(os.path.join(folder, rel)), exist_ok=True)
            with open(os.path.join(folder, rel), "wb") as f:
                f.write(start[rel])
        error = scratch.apply_patch(folder, patch)
        if error:
            raise CannotRun("%s does not apply to the course's start files: %s" % (exercise.solution, error))
        files = {}
        for rel in exercise.files:
            with open(os.path.join(folder, rel), "rb") as f:
                files[rel] = f.read().decode("utf-8")
        return files
    finally:
        shutil.rmtree(folder, True)


def seed_files(course, exercise, seed, start):
    """{rel: text}: the solution with the seed's parameters."""
    default = variants.default_light(start[exercises.SHADER_FILE].decode("utf-8", "replace"))
    files, missing = variants.goal_files(exercise.number, seed, solution_files(course, exercise, start), default)
    if files is None:
        raise CannotRun("%s no longer holds the line '%s' that a seed's goal changes (scripts/course/variants.py)"
                        % (exercise.solution, missing))
    return files


def _identity(program):
    st = os.stat(program)
    return [os.path.realpath(program), st.st_size, st.st_mtime_ns]


def _key(exercise, seed, files, shader, program):
    h = hashlib.sha256()
    h.update(json.dumps([exercise.number, seed, sorted(files.items()), [v.lab_args() for v in exercise.views],
                         _identity(program)]).encode())
    h.update(shader)
    return h.hexdigest()[:20]


class Goals:
    """The goal of each view of one exercise for one seed: draw() returns
    {view name: (picture path, part map path)} and the parts' names."""

    def __init__(self, course, exercise, seed, start, root, display=None, say=print, relative=str):
        self.course = course
        self.exercise = exercise
        self.seed = seed
        self.start = start
        self.root = root            # the goals' folder: the cache and the solutions' builds
        self.display = display      # the check's display, or None: one of our own when needed
        self.own_display = None
        self.say = say
        self.relative = relative    # a path as the check's messages give it

    def program(self, lab_program):
        """The KelmiraLab that draws the goal: the check's for a shader
        exercise, one built from the seed's solution for a code one."""
        if self.exercise.kind != "code":
            return lab_program, None
        folder = builds.BuildFolder(self.root, "%s-solution" % self.exercise.number)
        try:
            self.say("Building the goal of your question (the course's solution, seed %d) in %s ..."
                     % (self.seed, self.relative(folder.root)))
            files = {rel: text.encode("utf-8") for rel, text in self.files.items()}
            return folder.make(self.course, dict(self.start, **files), builds.build_jobs(), sys.stderr), folder
        except builds.BuildFailed:
            folder.release()
            raise CannotRun("the course's solution %s does not build with the parameters of seed %d"
                            % (self.exercise.solution, self.seed))
        except BaseException:
            folder.release()
            raise

    def draw(self, lab_program):
        e = self.exercise
        self.files = seed_files(self.course, e, self.seed, self.start)
        program, build = self.program(lab_program)
        try:
            shader = self.files.get(exercises.SHADER_FILE)
            shader = shader.encode("utf-8") if shader is not None else self.start[exercises.SHADER_FILE]
            key = _key(e, self.seed, self.files, shader, program)
            folder = os.path.join(self.root, "cache", "%s-seed-%d-%s" % (e.number, self.seed, key))
            paths = {v.name: (os.path.join(folder, "%s.png" % v.name), os.path.join(folder, "%s-parts.png" % v.name))
                     for v in e.views}
            names_path = os.path.join(folder, "parts.json")
            if not all(os.path.isfile(p) for pair in paths.values() for p in pair) or not os.path.isfile(names_path):
                self.draw_into(folder, program, shader, paths, names_path)
            with open(names_path, encoding="utf-8") as f:
                names = json.load(f)["parts"]
            return paths, names
        finally:
            if build is not None:
                build.release()

    def draw_into(self, folder, program, shader, paths, names_path):
        os.makedirs(folder, exist_ok=True)
        display = self.display
        if display is None:
            display = self.own_display = self.own_display or Display()
        run_folder = working_folder()
        try:
            with open(os.path.join(run_folder, "Kelmira.glsl"), "wb") as f:
                f.write(shader)
            lab = Lab(program, run_folder, display, student=False)
            names = None
            for view in self.exercise.views:
                picture, parts = paths[view.name]
                temp = os.path.join(run_folder, "goal.png")
                run = lab.picture(temp, view)
                if run.status != 0:
                    raise CannotRun("the goal of seed %d, view %s, is not the scene: %s"
                                    % (self.seed, view.name, run.last_lines(1)))
                _publish(temp, picture)
                temp = os.path.join(run_folder, "goal-parts.png")
                names = lab.part_map(temp, view)
                _publish(temp, parts)
            temp = os.path.join(run_folder, "parts.json")
            with open(temp, "w", encoding="utf-8") as f:
                json.dump({"parts": names}, f)
            _publish(temp, names_path)
        finally:
            shutil.rmtree(run_folder, True)

    def stop(self):
        if self.own_display is not None:
            self.own_display.stop()
            self.own_display = None


def _publish(temp, path):
    """temp renamed to path, through a temporary name in path's folder (the
    two may be on different file systems)."""
    fd, near = tempfile.mkstemp(dir=os.path.dirname(path), prefix=".goal-", suffix=".tmp")
    os.close(fd)
    try:
        shutil.copyfile(temp, near)
        os.replace(near, path)
        os.unlink(temp)  # the Lab never writes over a file
    finally:
        if os.path.exists(near):
            os.unlink(near)
