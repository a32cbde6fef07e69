"""Draws the course's reference pictures and goal pictures from the
solutions: for a teacher who changes an exercise, and how the shipped ones
were made.

  /usr/bin/python3 scripts/course/make_references.py [NN ...] --lab build/lab/KelmiraLab [--overwrite]

For each exercise (all when none is named) the tree is copied to a scratch
folder, the solution applied there (the tree itself is never changed) and,
for an exercise that changes the program, KelmiraLab built there. Then:
  docs/course/reference/NN-VIEW.png        each view the check compares
  docs/course/reference/NN-VIEW-parts.png  its part map (with a KelmiraLab that has --part-map)
  docs/course/reference/NN-parts.json      the parts' names, as --part-map printed them
  docs/course/images/NN-name.png           the goal, larger, for the exercise's page (for the
                                           exercises about reading the Lab: the view they ask about)
  docs/course/images/NN-name.gif           a short recording, for an exercise about motion (ImageMagick)
  docs/course/solutions/NN-name.patch      only their copies of the default light, made the shader
                                           file's
No file is replaced unless --overwrite is given; each is written whole and
then renamed into place.

With --seed N it draws the goals of that seed's variant instead (the
solution with the seed's numbers, as the checks draw them: goals.py), into
out/course/seed-N/NN-VIEW.png, for a teacher to see a student's question.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

import builds
import exercises
import goals
import light
import scratch
import start_files
from lab import CannotRun, Display, Lab, copy_shader_file, shader_file_limit, working_folder

GOAL_SIZE = "640x480"
MOTION_SIZE = "320x240"


def publish(temp, path, overwrite):
    """temp renamed to path; without overwrite never over an existing file."""
    if overwrite:
        os.replace(temp, path)
        return True
    try:
        os.link(temp, path)
    except FileExistsError:
        print("  %s exists: not replaced (--overwrite replaces it)" % path)
        return False
    finally:
        if os.path.exists(temp):
            os.unlink(temp)
    return True


def temp_in(folder, suffix):
    fd, path = tempfile.mkstemp(dir=folder, prefix=".course-", suffix=suffix + ".tmp")
    os.close(fd)
    os.unlink(path)  # the Lab writes it, and never over a file
    return path


def refresh_light(tree, overwrite):
    """The solutions' copies of the default light brought up to the shader
    file's, so that a new light is one line of it."""
    for path, text in light.refresh(tree):
        temp = temp_in(os.path.dirname(path), ".patch")
        with open(temp, "x", encoding="utf-8") as f:
            f.write(text)
        if publish(temp, path, overwrite):
            print("  %s: the light as the shader file has it" % os.path.relpath(path, tree))


def make(exercise, tree, lab_program, overwrite, display, work):
    print("Exercise %s, %s" % (exercise.number, exercise.title))
    copy = scratch.copy_tree(tree)
    try:
        if os.path.exists(os.path.join(tree, exercise.solution)):
            error = scratch.apply_patch(copy, os.path.join(tree, exercise.solution))
            if error:
                raise CannotRun("%s does not apply: %s" % (exercise.solution, error))
        if exercise.kind == "code":
            own = {rel: open(os.path.join(copy, rel), "rb").read() for rel in exercise.files}
            build = builds.BuildFolder(work, exercise.number)
            try:
                # The other exercises' files as the tree has them: it is the teacher's.
                files = dict(start_files.of_checkout(tree), **own)
                lab_program = build.make(tree, files, builds.build_jobs(), sys.stderr)
            finally:
                build.release()
        folder = working_folder()
        try:
            copy_shader_file(copy, folder, shader_file_limit(tree))
            lab = Lab(lab_program, folder, display)
            reference = os.path.join(tree, "docs", "course", "reference")
            images = os.path.join(tree, "docs", "course", "images")
            os.makedirs(reference, exist_ok=True)
            os.makedirs(images, exist_ok=True)
            names = None
            for view in exercise.views:
                temp = temp_in(reference, ".png")
                run = lab.picture(temp, view)
                if run.status != 0:
                    raise CannotRun("the solution's view %s is not the scene: %s" % (view.name, run.err.strip()))
                publish(temp, os.path.join(reference, "%s-%s.png" % (exercise.number, view.name)), overwrite)
                temp = temp_in(reference, ".png")
                names = lab.part_map(temp, view)
                if names:
                    publish(temp, os.path.join(reference, "%s-%s-parts.png" % (exercise.number, view.name)),
                            overwrite)
            if names is not None:
                temp = temp_in(reference, ".json")
                with open(temp, "w") as f:
                    f.write('{"parts": [%s]}\n' % ", ".join('"%s"' % n for n in names))
                publish(temp, os.path.join(reference, "%s-parts.json" % exercise.number), overwrite)
            goal = next((v for v in exercise.views if v.name == exercise.goal), None)
            if goal is not None:
                view = exercises.View(goal.name, goal.keys, goal.frames, GOAL_SIZE)
                temp = temp_in(images, ".png")
                lab.picture(temp, view)
                publish(temp, os.path.join(images, "%s-%s.png" % (exercise.number, exercise.name)), overwrite)
            if exercise.motion:
                record(lab, goal, exercise, images, overwrite)
            if exercise.kind == "matrix":
                # The view the matrix is asked of, with the panels: its angles in the state panel.
                temp = temp_in(images, ".png")
                run = lab.run(["--screenshot", temp, "--keys", exercises.MATRIX_KEYS, "--size", GOAL_SIZE],
                             "drawing the view")
                if run.status != 0:
                    raise CannotRun("the view of exercise %s is not the scene: %s" % (exercise.number, run.err))
                publish(temp, os.path.join(images, "%s-%s.png" % (exercise.number, exercise.name)), overwrite)
            if exercise.kind == "answers":
                culled_pixel_picture(lab, exercise, images, overwrite)
        finally:
            shutil.rmtree(folder, True)
    finally:
        shutil.rmtree(copy, True)


def record(lab, goal, exercise, images, overwrite):
    """A short recording of the goal as an animated GIF (ImageMagick's convert)."""
    convert = shutil.which("convert")
    if convert is None:
        raise CannotRun("ImageMagick's convert is not installed (bash scripts/install-deps.sh run installs it)")
    frames = os.path.join(lab.folder, "frames")
    run = lab.run(["--record", frames, "--frames", str(exercise.motion), "--keys", goal.keys, "--size",
                   MOTION_SIZE, "--no-overlay"], "recording")
    if run.status != 0:
        raise CannotRun("the recording failed: %s" % run.err.strip())
    temp = temp_in(images, ".gif")
    names = sorted(os.listdir(frames))
    # 4 hundredths of a second a frame: 25 frames a second, one step each.
    subprocess.run([convert, "-delay", "4", "-loop", "0", *[os.path.join(frames, n) for n in names],
                    "-layers", "Optimize", "gif:" + temp], check=True, timeout=600)
    publish(temp, os.path.join(images, "%s-%s.gif" % (exercise.number, exercise.name)), overwrite)


def culled_pixel_picture(lab, exercise, images, overwrite):
    """The view from below with culling off and on, side by side, the
    pixel asked about marked in both."""
    pictures = []
    for keys in (exercises.BELOW_KEYS + " c", exercises.BELOW_KEYS):
        path = os.path.join(lab.folder, "below-%d.png" % len(pictures))
        run = lab.picture(path, exercises.View("below", keys))
        if run.status != 0:
            raise CannotRun("the view from below is not the scene: %s" % run.err)
        with Image.open(path) as image:
            pictures.append(image.convert("RGB"))
    width, height = pictures[0].size
    sheet = Image.new("RGB", (2 * width + 4, height), (64, 64, 64))
    x, y = exercise.pixel
    for i, picture in enumerate(pictures):
        for d in range(3, 9):  # a cross around the pixel, leaving the pixel itself in view
            for px, py in ((x - d, y), (x + d, y), (x, y - d), (x, y + d)):
                picture.putpixel((px, py), (255, 255, 255))
        sheet.paste(picture, (i * (width + 4), 0))
    temp = temp_in(images, ".png")
    sheet.save(temp, "PNG")
    publish(temp, os.path.join(images, "%s-%s.png" % (exercise.number, exercise.name)), overwrite)


def seed_goals(tree, chosen, seed, lab_program, overwrite):
    """The goals of a seed's variant of each chosen picture exercise."""
    out = os.path.join(tree, "out", "course", "seed-%d" % seed)
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="kelmira-seed-goals-")
    display = Display()
    try:
        start = start_files.of_checkout(tree)
        for exercise in chosen:
            if exercise.number not in ("01", "02", "03", "06"):
                continue  # 04, 05 and 07 measure a seed's answers: they have no goal pictures of it
            drawn = goals.Goals(tree, exercise, seed, start, work, display)
            paths, _ = drawn.draw(lab_program)
            for view in exercise.views:
                temp = temp_in(out, ".png")
                shutil.copyfile(paths[view.name][0], temp)
                path = os.path.join(out, "%s-%s.png" % (exercise.number, view.name))
                if publish(temp, path, overwrite):
                    print("  %s" % os.path.relpath(path, tree))
    except (CannotRun, goals.NoGoal, builds.Usage) as error:
        print("could not make the pictures: %s" % error, file=sys.stderr)
        return 2
    finally:
        display.stop()
        shutil.rmtree(work, True)
    return 0


def main(argv):
    parser = argparse.ArgumentParser(description="Draws the course's reference and goal pictures.")
    parser.add_argument("exercises", nargs="*", help="their numbers (default: all)")
    parser.add_argument("--lab", required=True, help="the KelmiraLab of the tree, for the exercises that do not "
                        "change the program")
    parser.add_argument("--overwrite", action="store_true", help="replace pictures that exist")
    parser.add_argument("--seed", type=int, help="draw the goals of this seed's variant into out/course/seed-N/")
    options = parser.parse_args(argv)
    tree = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    chosen = [exercises.find(n) for n in options.exercises] or exercises.EXERCISES
    if None in chosen:
        parser.error("no such exercise")
    if options.seed:
        return seed_goals(tree, chosen, options.seed, os.path.abspath(options.lab), options.overwrite)
    refresh_light(tree, options.overwrite)
    display = Display()
    work = tempfile.mkdtemp(prefix="kelmira-references-")
    try:
        for exercise in chosen:
            make(exercise, tree, os.path.abspath(options.lab), options.overwrite, display, work)
    except (CannotRun, builds.Usage) as error:
        print("could not make the pictures: %s" % error, file=sys.stderr)
        return 2
    finally:
        display.stop()
        shutil.rmtree(work, True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
