"""The check of an exercise that changes the program's code, judged by a
KelmiraLab the student's code is not in: `KelmiraLab --check NN --drawn DIR`
compares and measures what the student's KelmiraLab drew into DIR, and
lists in DIR/requests.json what it still needs drawn. The student's Lab
only draws (in the grading sandbox when grading); the rounds go on until
the judging Lab has all it asks for.

The files in DIR are those lab/LabReplay.h and check/CheckReplay.h name:
STEM.json for each thing asked, and STEM.png for a picture or a part map.
"""
import json
import os
import shutil
import tempfile

import exercises
import goals as goal_pictures
import kept
from lab import CannotRun, NotDone, read_output, run_group
from untrusted import NotRegular, TooLarge, excerpt, read_regular_file

# Rounds of drawing before the check gives up: a check asks for its
# pictures and part maps first, then the picks they lead to, then the picks
# those lead to (07's centre), then a worst pixel's line.
MAX_ROUNDS = 8
# The status of a judging run that needs more drawings (lab/LabReplay.h).
NEEDS_DRAWINGS = 3
# Longest a judging run may take: it draws nothing.
JUDGE_TIMEOUT = 60
MAX_REQUESTS = 16 << 20
MAX_PICTURE = 64 << 20
KINDS = ("picture", "partMap", "picks", "probe", "draws")


def judges(exercise, seed):
    """Whether the judging Lab gives this exercise's check."""
    return exercise.kind == "code"


def seed_goals(check, lab):
    """The folder of the goal pictures of the question's seed (goals.py), for
    an exercise whose views a seed's goal is compared with; None where this
    copy of the course cannot draw them: the teacher's grading compares."""
    seed = check.variant_seed()
    if not seed or check.exercise.number == "07":
        return None
    check.goals = goal_pictures.Goals(check.course, check.exercise, seed, check.start(), check.goals_root,
                                      check.display, check.say, check.relative)
    try:
        paths, _ = check.goals.draw(lab.program)
    except goal_pictures.NoGoal:
        return None
    return os.path.dirname(paths[check.exercise.views[0].name][0])


def judging_lab(check, lab):
    """The KelmiraLab that judges: the course's own warm build when the
    student's code runs in a sandbox, outside it; else the check's own build
    of the course's sources with the exercise's files, which a student's
    own check runs as they do."""
    given = check.options.sandbox
    if given:
        return os.path.join(given["build"], "lab", "KelmiraLab")
    return lab.program


def console_messages(run):
    """What the Lab said at start-up besides its banner and key guide, and
    its own closing lines: the shader manager's and the compiler's
    messages."""
    lines = run.out.splitlines()
    if "Press ESCAPE to exit." in lines:
        lines = lines[lines.index("Press ESCAPE to exit.") + 1:]
    kept_lines = [l for l in lines if l.strip() and not l.startswith(("Kelmira Lab state:", "Kelmira Lab: picture",
                                                                       "OpenGL ERROR"))]
    kept_lines += [l for l in run.err.splitlines()
                   if l.strip() and not l.startswith(("OpenGL error:", "KelmiraLab: "))]
    return kept_lines


def write_whole(path, data):
    """data at path: a temporary file beside it, renamed into place."""
    handle, temp = tempfile.mkstemp(dir=os.path.dirname(path), prefix=".drawn-")
    try:
        with os.fdopen(handle, "wb") as f:
            f.write(data)
        os.replace(temp, path)
    except BaseException:
        os.unlink(temp)
        raise


def read_requests(folder):
    """The requests the judging Lab wrote, their fields checked."""
    try:
        data = read_regular_file(os.path.join(folder, "requests.json"), MAX_REQUESTS)
        requests = json.loads(data.decode("utf-8"))
    except (OSError, NotRegular, TooLarge, ValueError, UnicodeDecodeError, RecursionError) as error:
        raise CannotRun("the judging KelmiraLab's requests cannot be read: %s" % excerpt(str(error), 80))
    good = isinstance(requests, list) and requests and all(
        isinstance(r, dict) and r.get("kind") in KINDS and isinstance(r.get("file"), str) and
        r["file"].replace("-", "").isalnum() and isinstance(r.get("view"), dict) for r in requests)
    if not good:
        raise CannotRun("the judging KelmiraLab's requests are no list of drawings")
    return requests


def view_of(request):
    v = request["view"]
    return exercises.View(v["name"], v["keys"], int(v["frames"]), "%dx%d" % (int(v["width"]), int(v["height"])))


def copy_picture(lab, path, to):
    """The Lab's picture at path, read as untrusted, into to; path removed."""
    try:
        lab.image(path)
        data = read_regular_file(path, MAX_PICTURE)
    finally:
        if os.path.lexists(path):
            os.unlink(path)
    write_whole(to, data)


def draw(lab, folder, request):
    """One request drawn by the student's Lab, its answer left in folder."""
    kind, stem = request["kind"], request["file"]
    view = view_of(request)
    answer = {"drawn": "drawn"}
    own = os.path.join(lab.folder, stem + ".png")
    picture = os.path.join(folder, stem + ".png")
    try:
        if kind == "picture":
            run = lab.picture(own, view)
            if run.status == 1:
                answer = {"drawn": "shadersFailed", "error": "".join(l + "\n" for l in console_messages(run))}
            copy_picture(lab, own, picture)
        elif kind == "partMap":
            answer["names"] = lab.part_map(own, view)
            copy_picture(lab, own, picture)
        elif kind == "picks":
            pixels = [tuple(p) for p in request["pixels"]]
            answer["picks"] = lab.inspect_many(pixels, view.keys, view.size, view.frames)
        elif kind == "probe":
            answer["pick"] = lab.probe(tuple(request["pixel"]), view, int(request["line"]))
        else:
            answer["draws"] = lab.draws(view)
    except NotDone as why:
        answer = {"drawn": "notDone", "error": str(why)}
    except CannotRun as why:
        answer = {"drawn": "cannotRun", "error": str(why)}
    write_whole(os.path.join(folder, stem + ".json"), json.dumps(answer).encode())


def check_code(check, lab):
    """The exercise's check: its lines said, its status returned; CannotRun
    as the check's other failures to run."""
    e = check.exercise
    folder = tempfile.mkdtemp(prefix="kelmira-drawn-")
    try:
        # The shader file the student's Lab drew with, for the line at a worst pixel.
        shutil.copy(os.path.join(lab.folder, "Kelmira.glsl"), os.path.join(folder, "Kelmira.glsl"))
        args = [judging_lab(check, lab), "--check", e.number, "--drawn", folder,
                "--course", os.path.join(check.course, "docs", "course")]
        if check.seed_given:
            args += ["--seed", str(check.seed or 0)]
        if check.options.out:
            args += ["--out", os.path.abspath(check.options.out)]
        goals = seed_goals(check, lab)
        if goals:
            args += ["--goals", goals]
        for _ in range(MAX_ROUNDS):
            out_path, err_path = folder + ".out", folder + ".err"
            try:
                status = run_group(args, check.student, None, JUDGE_TIMEOUT, out_path, err_path)
                out, err = read_output(out_path), read_output(err_path)
            except OSError as error:
                raise CannotRun("%s cannot be run: %s" % (args[0], error.strerror))
            finally:
                for path in (out_path, err_path):
                    if os.path.exists(path):
                        os.unlink(path)
            if status != NEEDS_DRAWINGS:
                return said(check, status, out, err)
            for request in read_requests(folder):
                draw(lab, folder, request)
        raise CannotRun("the check asked for drawings in more than %d rounds" % MAX_ROUNDS)
    finally:
        shutil.rmtree(folder, True)


def said(check, status, out, err):
    """The judging Lab's lines after those the check has said already (the
    exercise's title and question), with a passing answer kept."""
    number = check.exercise.number
    lines = out.splitlines()
    if lines and lines[0].startswith("Exercise %s, " % number):
        lines.pop(0)
    if lines and lines[0].startswith("  your question (seed "):
        lines.pop(0)
    if status in (0, 1) and lines:
        for line in lines[:-1]:
            check.say(line)
        if status == 0:
            kept.after_pass(check)
        check.say(lines[-1])
        return status
    for line in lines:
        check.say(line)
    cannot = "Exercise %s could not be checked: " % number
    if status == 2 and err.startswith(cannot):
        raise CannotRun(err[len(cannot):].rstrip("\n"))
    last = [l for l in err.splitlines() if l.strip()]
    raise CannotRun("the judging KelmiraLab failed (status %s): %s"
                    % (status, excerpt(last[-1], 120) if last else "nothing"))
