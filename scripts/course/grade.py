"""Grades a class: every exercise of each submission (a folder holding a
student's copy of the project), with this checkout's grader, references and
sources, taking from a submission only the files each exercise asks the
student to change and the answer files.

  bash scripts/grade.sh [--jobs N] [--json FILE] [--junit FILE] [--seeds FILE] [--work DIR] [--trust] SUBMISSION...

Prints a table (submission by exercise: done, not done, could not be
checked) with the reasons below it, lists every file a submission changed
outside its exercises' files, writes a JSON report and a JUnit XML report
(one test case per submission and exercise, failed when not done, an error
when it could not be checked). The students' C++ (the exercises that
change the program) is built and run in a sandbox of its own for each
check (sandbox.py); without one it is not graded, unless --trust says to
run it unconfined. Exit status 0 when every exercise of every submission
was graded (whatever the grades), 2 when any could not be checked for a
cause that is not the student's, or the command itself could not run.

The questions of 04 and 05 are asked with the seed the --seeds file gives
the submission ("NAME SEED" a line), else a seed made from the submission's
folder name; a submission's own "seed:" line is never taken over it.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zlib
from xml.sax.saxutils import escape, quoteattr

import builds
import exercises
import kept
import names
import sandbox
import scratch
import start_files
from lab import CannotRun
import untrusted
from untrusted import excerpt

DONE, NOT_DONE, NOT_CHECKED = "done", "not done", "could not be checked"
MAX_JOBS = 16


class Usage(Exception):
    pass


def parse_args(argv):
    parser = argparse.ArgumentParser(prog="grade.sh", description="Grades every exercise of each submission.")
    parser.add_argument("submissions", nargs="+", metavar="SUBMISSION", help="a folder with a student's project")
    parser.add_argument("--jobs", default="1", help="checks at a time (default 1, at most %d)" % MAX_JOBS)
    parser.add_argument("--json", help="write the grades as JSON here")
    parser.add_argument("--junit", help="write the grades as JUnit XML here")
    parser.add_argument("--seeds", help="a file of NAME SEED lines: each submission's seed for 04 and 05")
    parser.add_argument("--work", help="where the checks build (default: a new temporary folder, removed after)")
    parser.add_argument("--trust", action="store_true", help="build and run the students' code without a sandbox "
                        "(only for code you trust: it runs as you)")

    def error(message):
        raise Usage(message)
    parser.error = error
    options = parser.parse_args(argv)
    if not (options.jobs.isascii() and options.jobs.isdigit()) or not 1 <= int(options.jobs) <= MAX_JOBS:
        raise Usage("--jobs is a whole number from 1 to %d, not '%s'" % (MAX_JOBS, excerpt(options.jobs)))
    return options


def read_seeds(path):
    seeds = {}
    if path is None:
        return seeds
    # The teacher's own file, so a link to it is followed; a FIFO or a device
    # in its place is refused rather than waited on.
    try:
        lines = untrusted.read_regular_file(os.path.realpath(path), 1 << 20).decode("utf-8-sig").splitlines()
    except (OSError, UnicodeDecodeError) as error:
        raise Usage("the seeds file %s cannot be read: %s" % (path, error))
    except untrusted.NotRegular:
        raise Usage("the seeds file %s cannot be read: it is not a regular file" % path)
    except untrusted.TooLarge:
        raise Usage("the seeds file %s cannot be read: it is larger than 1 MB" % path)
    for number, line in enumerate(lines, 1):
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        if len(words) != 2 or not (words[1].isascii() and words[1].isdigit()):
            raise Usage("%s:%d: a line is NAME SEED, not '%s'" % (path, number, excerpt(line)))
        seeds[words[0]] = int(words[1])
    return seeds


def name_seed(name):
    """A seed of the submission's folder name, for a class without a seeds file."""
    return zlib.crc32(os.fsencode(name)) % 99999 + 1


def changed_elsewhere(course, student):
    """The files of the submission that differ from the course's (or that
    the course does not have), outside the exercises' files and answers/."""
    own = {f for e in exercises.EXERCISES for f in e.files}
    changed = []
    for rel in scratch.source_files(student):
        if rel in own or rel.startswith(("answers/", "out/", "build")):
            continue
        mine, theirs = os.path.join(student, rel), os.path.join(course, rel)
        if os.path.islink(mine) or not os.path.isfile(mine) or not os.path.isfile(theirs) \
                or os.path.getsize(mine) != os.path.getsize(theirs) or digest(mine) != digest(theirs):
            changed.append(rel)
    for rel in scratch.source_files(course):
        # The solutions are the teacher's to keep from the students; a file
        # the teacher removed but has not committed is not the course's.
        if rel not in own and not rel.startswith(("answers/", "docs/course/solutions/")) \
                and os.path.lexists(os.path.join(course, rel)) and not os.path.lexists(os.path.join(student, rel)):
            changed.append(rel + " (removed)")
    return sorted(changed)


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 16), b""):
            h.update(block)
    return h.hexdigest()


def grade_one(course, work, lab, name, student, exercise, seed, slot, diffs, shut_in):
    """(grade, reason, report text) of one exercise of one submission,
    checked in a process of its own; shut_in: where its code is built and
    run in a sandbox (None: unconfined)."""
    job = {"course": course, "student": student, "exercise": exercise.number, "seed": seed, "out":
           os.path.join(diffs, name), "work": os.path.join(work, "slot-%d" % slot),
           "lab": None if exercise.kind == "code" else lab, "sandbox": shut_in if exercise.kind == "code" else None}
    script = os.path.join(course, "scripts", "course", "check_exercise.py")
    done = subprocess.run([sys.executable, script, "--grader-job", json.dumps(job)], stdin=subprocess.DEVNULL,
                          capture_output=True, env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1"))
    out = done.stdout.decode(errors="replace")
    err = done.stderr.decode(errors="replace")
    text = out + err
    lines = [l.strip() for l in out.splitlines() if l.strip()]
    if done.returncode == 0:
        return DONE, "", text
    if done.returncode == 1:
        last = next((l for l in reversed(lines) if l.startswith("Exercise %s: not done yet" % exercise.number)), "")
        reason = last.split(": not done yet", 1)[1].lstrip(":. ") if last else "not done"
        details = [l for l in lines[1:-1] if any(w in l for w in ("FAIL", "not right", "not answered", "crashed",
                                                                  "did not finish", "does not", "cannot", "seed"))]
        return NOT_DONE, excerpt("; ".join([r for r in [reason.rstrip(".")] + details[:3] if r]), 300), text
    reason = err.strip().splitlines()[-1] if err.strip() else "the check ended with status %d" % done.returncode
    return NOT_CHECKED, excerpt(reason, 300), text


def check_output_path(option, path):
    """Usage unless a report can be written at path: checked before the
    grading, so that a class is not graded for nothing."""
    if path is None:
        return
    folder = os.path.dirname(os.path.abspath(path))
    if os.path.isdir(path):
        raise Usage("%s %s is a folder, not a file" % (option, excerpt(path, 200)))
    try:
        fd, temp = tempfile.mkstemp(dir=folder, prefix=".grade-")
        os.close(fd)
        os.unlink(temp)
    except OSError as error:
        raise Usage("%s %s cannot be written: %s" % (option, excerpt(path, 200), error.strerror))


def prepare_sandbox(course, work, jobs):
    """(where each check's sandbox goes, the course's sources and warm
    build, as grade_one passes them) and the course's KelmiraLab; raises
    sandbox.Unavailable or CannotRun."""
    # The sandbox's user passes through the work folder to its own folders.
    os.makedirs(work, exist_ok=True)
    os.chmod(work, 0o711)
    sandbox.probe(work)
    start = start_files.of_checkout(course)
    folder = builds.BuildFolder(work, "course-lab-sandbox")  # built at the sandbox's paths
    try:
        print("Building KelmiraLab from the course's sources, in a sandbox ...", flush=True)
        lab = folder.make_in_sandbox(course, start, jobs, sys.stderr)
    finally:
        folder.release()
    sandboxes = os.path.join(work, "sandboxes")
    os.makedirs(sandboxes, exist_ok=True)
    os.chmod(sandboxes, 0o711)
    cache = os.path.join(folder.root, "shader-cache")
    if not (os.path.isdir(cache) and os.listdir(cache)):
        view = ["--keys", "w", "--size", exercises.VIEW_SIZE, "--no-overlay"]
        sandbox.warm_shader_cache(sandboxes, folder.source, folder.build, cache, start[exercises.SHADER_FILE],
                                  [["--screenshot", "/work/run/view.png", *view], ["--part-map", "/work/run/map.png", *view],
                                   ["--inspect", "200,150", *view]])
    return {"folder": sandboxes, "source": folder.source, "build": folder.build, "shaderCache": cache}, lab


def main(argv, course):
    try:
        options = parse_args(argv)
        seeds = read_seeds(options.seeds)
        jobs = builds.build_jobs(print)
        check_output_path("--json", options.json)
        check_output_path("--junit", options.junit)
    except (Usage, builds.Usage) as error:
        sys.stderr.write("grade.sh: %s\n" % error)
        return 2
    submissions = []
    for path in options.submissions:
        if not os.path.isdir(path):
            sys.stderr.write("grade.sh: %s is not a folder\n" % excerpt(path, 200))
            return 2
        name = os.path.basename(os.path.normpath(os.path.abspath(path)))
        if name in [n for n, _ in submissions]:
            sys.stderr.write("grade.sh: two submissions are named %s\n" % excerpt(name, 200))
            return 2
        submissions.append((name, os.path.abspath(path)))
    work = os.path.abspath(options.work) if options.work else tempfile.mkdtemp(prefix="kelmira-grade-")
    diffs = os.path.join(work, "differences")
    started = time.monotonic()
    shut_in = refused = None
    try:
        lab = None
        if not options.trust:
            try:
                shut_in, lab = prepare_sandbox(course, work, jobs)
            except sandbox.Unavailable as error:
                refused = "the students' C++ is not built without a sandbox: %s" % error
                sys.stderr.write("grade.sh: %s\n" % refused)
            except CannotRun as error:
                sys.stderr.write("grade.sh: %s\n" % error)
                return 2
        if lab is None:
            # The course's own KelmiraLab, for every exercise that does not change the program.
            folder = builds.BuildFolder(work, "course-lab")
            try:
                print("Building KelmiraLab from the course's sources ...", flush=True)
                lab = folder.make(course, start_files.of_checkout(course), jobs, sys.stderr)
            except CannotRun as error:
                sys.stderr.write("grade.sh: %s\n" % error)
                return 2
            finally:
                folder.release()
        if options.trust:
            print("grade.sh: --trust: the students' code is built and run without a sandbox, as you", flush=True)
        tasks = [(name, student, e) for name, student in submissions for e in exercises.EXERCISES]
        results = {}
        slots = list(range(int(options.jobs)))

        def run(task):
            name, student, e = task
            if refused and e.kind == "code":
                return task, (NOT_CHECKED, excerpt(refused, 300), refused + "\n")
            slot = slots.pop()
            try:
                seed = seeds.get(name, name_seed(name))
                # The working files, else the answer the student's check kept (kept.py).
                return task, kept.grade(lambda folder: grade_one(course, work, lab, name, folder, e, seed, slot,
                                                                 diffs, shut_in), course, work, student, e, DONE)
            finally:
                slots.append(slot)

        with concurrent.futures.ThreadPoolExecutor(int(options.jobs)) as pool:
            for (name, student, e), result in pool.map(run, tasks):
                results[(name, e.number)] = result
        changed = {name: changed_elsewhere(course, student) for name, student in submissions}
    finally:
        if not options.work:
            shutil.rmtree(work, True)
    seconds = time.monotonic() - started
    print_table(submissions, results, changed, not options.trust)
    print("graded %d submissions in %.0f s" % (len(submissions), seconds))
    try:
        if options.json:
            write_file(options.json, json_report(submissions, results, changed, seeds, not options.trust))
        if options.junit:
            write_file(options.junit, junit_report(submissions, results, seconds, not options.trust))
    except OSError as error:
        sys.stderr.write("grade.sh: the report cannot be written: %s\n" % error)
        return 2
    unchecked = sum(1 for grade, _, _ in results.values() if grade == NOT_CHECKED)
    if unchecked:
        sys.stderr.write("grade.sh: %d of %d checks could not be run (their reasons are above): the grades are "
                         "not complete\n" % (unchecked, len(results)))
        return 2
    return 0


def say(line):
    """line on standard output, in any encoding it has: a character it
    cannot hold as an escape rather than an error."""
    encoding = sys.stdout.encoding or "utf-8"
    print(line.encode(encoding, "backslashreplace").decode(encoding))


TRUSTED = "graded with --trust: the students' code was built and run without a sandbox"


def print_table(submissions, results, changed, sandboxed=True):
    # Every name, reason and file name escaped: a student's bytes never reach the terminal as they are.
    numbers = [e.number for e in exercises.EXERCISES]
    if not sandboxed:
        say(TRUSTED)
    shown = {name: names.escaped(name) for name, _ in submissions}
    width = max([len("submission")] + [len(s) for s in shown.values()])
    short = {DONE: "done", NOT_DONE: "not done", NOT_CHECKED: "could not"}
    say("%-*s  %s" % (width, "submission", "  ".join("%-9s" % n for n in numbers)))
    for name, _ in submissions:
        say("%-*s  %s" % (width, shown[name], "  ".join("%-9s" % short[results[(name, n)][0]] for n in numbers)))
    for name, _ in submissions:
        for n in numbers:
            grade, reason, _ = results[(name, n)]
            if grade != DONE:
                say("%s %s: %s: %s" % (shown[name], n, grade, names.escaped(reason)))
            elif kept.source_of(results[(name, n)]) == "kept":
                say("%s %s: done, graded from its kept answer %s: the working files have moved on"
                    % (shown[name], n, results[(name, n)].kept))
        if changed[name]:
            say("%s changed files outside its exercises: %s" % (
                shown[name], ", ".join(names.escaped(rel) for rel in changed[name][:20]) +
                (", ..." if len(changed[name]) > 20 else "")))


def json_report(submissions, results, changed, seeds, sandboxed=True):
    report = {"sandbox": sandboxed, "submissions": []}
    for name, _ in submissions:
        report["submissions"].append({
            "name": names.readable(name),
            "escapedName": names.escaped(name),
            "seed": seeds[name] if name in seeds else name_seed(name),
            "exercises": [{"exercise": e.number, "grade": results[(name, e.number)][0],
                           "reason": names.escaped(results[(name, e.number)][1]),
                           "gradedFrom": kept.source_of(results[(name, e.number)])} for e in exercises.EXERCISES],
            "changedElsewhere": [names.escaped(rel) for rel in changed[name]],
        })
    return json.dumps(report, indent=2) + "\n"


def junit_report(submissions, results, seconds, sandboxed=True):
    """One test case per submission and exercise, named with the readable
    name (U+FFFD for a byte that is not UTF-8 or a control character), the
    exact name escaped in its escapedName property; valid XML whatever the
    names and texts hold."""
    cases = []
    failures = errors = 0
    for name, _ in submissions:
        readable = names.readable(name)
        for e in exercises.EXERCISES:
            grade, reason, text = results[(name, e.number)]
            props = '<properties><property name="escapedName" value=%s/><property name="gradedFrom" value="%s"/>' \
                '</properties>' % (quoteattr(names.escaped(name)), kept.source_of(results[(name, e.number)]))
            said = (quoteattr(names.xml_text(reason)), escape(names.xml_text(text)))
            body = ""
            if grade == NOT_DONE:
                failures += 1
                body = "<failure message=%s>%s</failure>" % said
            elif grade == NOT_CHECKED:
                errors += 1
                body = "<error message=%s>%s</error>" % said
            cases.append("  <testcase classname=%s name=%s>%s%s</testcase>" % (
                quoteattr("course." + readable), quoteattr("%s %s" % (readable, e.number)), props, body))
    suite = '  <properties><property name="sandbox" value="%s"/>%s</properties>' % (
        "true" if sandboxed else "false", "" if sandboxed else '<property name="trusted" value=%s/>' % quoteattr(TRUSTED))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="course" tests="%d" failures="%d" '
            'errors="%d" time="%.1f">\n%s\n%s\n</testsuite>\n' % (len(cases), failures, errors, seconds, suite,
                                                                 "\n".join(cases)))


def write_file(path, text):
    """text into path, whole: a temporary file beside it renamed into place."""
    folder = os.path.dirname(os.path.abspath(path))
    fd, temp = tempfile.mkstemp(dir=folder, prefix=".grade-")
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(temp, path)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:], os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))))
