"""Grades a class: every exercise of each submission (a folder holding a
student's copy of the project), with this checkout's grader, references and
sources, taking from a submission only the files each exercise asks the
student to change and the answer files.

  bash scripts/grade.sh [--jobs N] [--json FILE] [--junit FILE] [--csv FILE] [--pictures DIR] [--seeds FILE]
                       [--merge REPORT.json]... [--work DIR] [--trust] SUBMISSION...

Prints a table (submission by exercise: done, not done, could not be
checked) with the reasons below it, lists every file a submission changed
outside its exercises' files, the submissions that hand in the same
answers, the seeds file's lines that name no submission and what was done
per exercise; writes a JSON report, a JUnit XML report (one test case per
submission and exercise, failed when not done, an error when it could not
be checked) and a CSV gradebook, and copies the difference pictures into
a folder beside the JSON report. --merge takes the submissions of an
earlier JSON report, those graded now replacing theirs, and writes every
report anew for them all (with no SUBMISSION, it merges alone). The students' C++ (the exercises that
change the program) is built and run in a sandbox of its own for each
check (sandbox.py); without one it is not graded, unless --trust says to
run it unconfined. Exit status 0 when every exercise of every submission
was graded (whatever the grades), 2 when any could not be checked for a
cause that is not the student's, or the command itself could not run.

Every exercise is asked with the seed the --seeds file gives the
submission ("NAME SEED" a line), else a seed made from the submission's
folder name: its own variant (variants.py); a submission's own "seed:" line
is never taken over it.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zlib
from xml.sax.saxutils import escape, quoteattr

import builds
import exercises
import gradebook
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
    parser.add_argument("submissions", nargs="*", metavar="SUBMISSION", help="a folder with a student's project")
    parser.add_argument("--jobs", default="1", help="checks at a time (default 1, at most %d)" % MAX_JOBS)
    parser.add_argument("--json", help="write the grades as JSON here")
    parser.add_argument("--junit", help="write the grades as JUnit XML here")
    parser.add_argument("--csv", help="write the gradebook here: a row per submission, 1 done, 0 not done")
    parser.add_argument("--pictures", help="copy the difference pictures here (default: beside the JSON report, "
                        "else the JUnit report, in a folder named as it is, -pictures)")
    parser.add_argument("--merge", action="append", default=[], metavar="REPORT.json",
                        help="an earlier JSON report whose submissions the reports hold too (those graded now "
                        "replace theirs); may be given again")
    parser.add_argument("--seeds", help="a file of NAME SEED lines: each submission's seed (its variant of each exercise)")
    parser.add_argument("--work", help="where the checks build (default: a new temporary folder, removed after)")
    parser.add_argument("--trust", action="store_true", help="build and run the students' code without a sandbox "
                        "(only for code you trust: it runs as you)")

    def error(message):
        raise Usage(message)
    parser.error = error
    options = parser.parse_args(argv)
    if not (options.jobs.isascii() and options.jobs.isdigit()) or not 1 <= int(options.jobs) <= MAX_JOBS:
        raise Usage("--jobs is a whole number from 1 to %d, not '%s'" % (MAX_JOBS, excerpt(options.jobs)))
    if not options.submissions and not options.merge:
        raise Usage("name a submission to grade, or a report to --merge")
    report = options.json or options.junit
    if options.pictures is None and report:
        options.pictures = os.path.splitext(report)[0] + "-pictures"
    return options


def read_seeds(path):
    return {name: seed for _, name, seed in read_seed_lines(path)}


def read_seed_lines(path):
    """(line number, name, seed) of each line of the seeds file."""
    seeds = []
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
        seeds.append((number, words[0], int(words[1])))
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
    if done.returncode == 0:
        return DONE, "", text
    if done.returncode == 1:
        return NOT_DONE, not_done_reason(exercise, out, err), text
    reason = err.strip().splitlines()[-1] if err.strip() else "the check ended with status %d" % done.returncode
    return NOT_CHECKED, reason, text


# The check's lines that say what is off (its other lines say what passed,
# what it built, where a picture went).
FINDINGS = ("FAIL", "where they are off", "not right", "not answered", "crashed", "did not finish", "does not",
            "cannot", "seed")


def not_done_reason(exercise, out, err):
    """What a check that says not done found, whole and once: its last
    line's summary, then each line with a finding; never empty."""
    lines = [l.strip() for l in out.splitlines() if l.strip()]
    last = next((l for l in reversed(lines) if l.startswith("Exercise %s: not done yet" % exercise.number)), "")
    summary = last.split(": not done yet", 1)[1].lstrip(":. ").rstrip(".") if last else ""
    details = []
    for line in lines[1:]:
        if line == last or line.startswith(("difference picture:", "Building ", "(", "your code builds, with")) \
                or ": warning:" in line or line in details:
            continue
        if any(w in line for w in FINDINGS) or (exercise.answer and line.startswith(exercise.answer)):
            details.append(line)
    # A summary that is the start of a finding (a rejected answer file, a build) is said once.
    parts = ([summary] if summary and not any(d.startswith(summary) for d in details) else []) + details
    if not parts:
        indented = [l for l in out.splitlines()[1:] if l.startswith("  ") and l.strip() != last]
        parts = [indented[-1].strip()] if indented else \
            ["the check says not done without saying why (its whole output is in the JUnit report)"]
    return "; ".join(build_errors(exercise, p, err) for p in parts)


_COMPILER_ERROR = re.compile(r"(\S+?:\d+:(?:\d+:)? (?:fatal )?error: .*)")


def build_errors(exercise, part, err):
    """part with the compiler's first errors in place of "the build's
    messages are above": the grader's table shows no build's messages."""
    if "(the build's messages are above)" not in part:
        return part
    found = []
    for line in err.splitlines():
        m = _COMPILER_ERROR.search(line)
        if m and len(found) < 2:
            error = m.group(1)
            for rel in exercise.files:  # the path in the build's copy, as the student's tree has it
                error = re.sub(r"^\S*/" + re.escape(rel) + ":", rel + ":", error)
            found.append(error)
    said = ": " + "; ".join(found) if found else ""
    return part.replace(" (the build's messages are above)", "%s (the whole build's messages are in the JUnit "
                        "report)" % said)


def check_pictures_path(path):
    """Usage unless the pictures' folder is one or can be made."""
    if path is None:
        return
    if os.path.lexists(path) and not os.path.isdir(path):
        raise Usage("--pictures %s is not a folder" % excerpt(path, 200))
    parent = path if os.path.isdir(path) else os.path.dirname(os.path.abspath(path))
    if not os.path.isdir(parent) or not os.access(parent, os.W_OK | os.X_OK):
        raise Usage("--pictures %s cannot be made or written in" % excerpt(path, 200))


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
        seed_lines = read_seed_lines(options.seeds)
        seeds = {name: seed for _, name, seed in seed_lines}
        jobs = builds.build_jobs(print)
        check_output_path("--json", options.json)
        check_output_path("--junit", options.junit)
        check_output_path("--csv", options.csv)
        check_pictures_path(options.pictures)
        earlier = read_earlier(options.merge)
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
    started = time.monotonic()
    results, changed = {}, {}
    if submissions:
        graded = grade_submissions(course, options, submissions, seeds, jobs)
        if isinstance(graded, int):
            return graded
        results, changed = graded
    seconds = time.monotonic() - started
    book = Gradebook()
    try:
        for report, entries, _ in earlier:
            for entry in entries:
                book.add_earlier(entry, report, options.pictures, report_folder(options))
        for name, student in submissions:
            book.add_graded(name, student, course, results, changed[name], seeds.get(name, name_seed(name)),
                            not options.trust)
    except OSError as error:
        sys.stderr.write("grade.sh: the difference pictures cannot be copied: %s\n" % error)
        return 2
    return write_reports(options, book, seed_lines, len(submissions), seconds, sum(e[2] for e in earlier))


def grade_submissions(course, options, submissions, seeds, jobs):
    """({(name, number): result}, {name: files changed elsewhere}), each
    result's difference pictures copied into --pictures; or the exit
    status when the grading could not start."""
    work = os.path.abspath(options.work) if options.work else tempfile.mkdtemp(prefix="kelmira-grade-")
    diffs = os.path.join(work, "differences")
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
                return task, (NOT_CHECKED, refused, refused + "\n")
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
        if options.pictures:
            try:
                for key, result in results.items():
                    results[key] = with_pictures(result, options.pictures, report_folder(options), key[0])
            except OSError as error:
                sys.stderr.write("grade.sh: the difference pictures cannot be copied: %s\n" % error)
                return 2
    finally:
        if not options.work:
            shutil.rmtree(work, True)
    return results, changed


def report_folder(options):
    """Where the reports' paths of pictures start: the JSON report's folder
    (the JUnit report's without one)."""
    report = options.json or options.junit
    return os.path.dirname(os.path.abspath(report)) if report else os.getcwd()


def with_pictures(result, folder, start, name):
    """result with its difference pictures copied into folder (and named so
    in its output, relative to start), what it was graded from kept."""
    text, pictures = gradebook.keep_pictures(folder, start, name, result[2], gradebook.read_picture)
    copied = gradebook.Result((result[0], result[1], text))
    copied.source, copied.kept = getattr(result, "source", "working"), getattr(result, "kept", None)
    copied.pictures = pictures
    return copied


class Gradebook:
    """The report's submissions: those of the earlier reports in their
    order, each one graded now in place of its own, then the others graded
    now; the later of two earlier reports wins."""

    def __init__(self):
        self.names, self.results, self.changed, self.seeds = [], {}, {}, {}
        self.sandboxed, self.prints = {}, {}

    def place(self, name):
        key = names.escaped(name)
        old = next((n for n in self.names if names.escaped(n) == key), None)
        if old is None:
            self.names.append(name)
        else:
            self.names[self.names.index(old)] = name
            for n in gradebook.NUMBERS:
                del self.results[(old, n)]

    def add_graded(self, name, student, course, results, changed, seed, sandboxed):
        self.place(name)
        for n in gradebook.NUMBERS:
            self.results[(name, n)] = results[(name, n)]
        self.changed[name], self.seeds[name], self.sandboxed[name] = changed, seed, sandboxed
        self.prints[name] = gradebook.fingerprints(course, student)

    def add_earlier(self, entry, report, pictures, start):
        name = entry["name"]
        self.place(name)
        for n in gradebook.NUMBERS:
            result = entry["results"][n]
            if pictures:
                result = gradebook.copy_reported_pictures(result, os.path.dirname(os.path.abspath(report)), pictures,
                                                          start, name)
            self.results[(name, n)] = result
        self.changed[name], self.seeds[name] = entry["changed"], entry["seed"]
        self.sandboxed[name], self.prints[name] = entry["sandbox"], entry["fingerprints"]

    def submissions(self):
        return [(name, None) for name in self.names]

    def rows(self):
        return [(name, {n: self.results[(name, n)][0] for n in gradebook.NUMBERS}) for name in self.names]


def read_earlier(paths):
    """[(path, its submissions)] of the --merge reports; Usage when one cannot be merged."""
    earlier = []
    for path in paths:
        try:
            earlier.append((path, *gradebook.read_report(path)))
        except gradebook.ReportError as error:
            raise Usage("--merge %s cannot be merged: %s" % (excerpt(path, 200), error))
    return earlier


def write_reports(options, book, seed_lines, graded_now, seconds, earlier_seconds):
    """The table, then the JSON, JUnit and CSV reports asked for; the exit
    status. seconds: the grading's now, earlier_seconds: the merged reports'."""
    submissions, results = book.submissions(), book.results
    sandboxed = all(book.sandboxed.values())
    same = gradebook.same_answers([(name, book.prints[name]) for name in book.names])
    graded = {names.escaped(name) for name in book.names}
    unused = [(number, name, seed) for number, name, seed in seed_lines if names.escaped(name) not in graded]
    print_table(submissions, results, book.changed, sandboxed)
    for line in gradebook.same_lines(same) + gradebook.unused_seed_lines(unused, graded) + \
            gradebook.done_counts(book.rows()):
        say(line)
    if graded_now:
        print("graded %d submissions in %.0f s" % (graded_now, seconds))
    if len(submissions) > graded_now:
        print("the reports hold %d submissions, %d of them from --merge" % (len(submissions),
                                                                            len(submissions) - graded_now))
    seconds += earlier_seconds
    more = {name: {"sandbox": book.sandboxed[name], "fingerprints": book.prints[name],
                   "same_as": gradebook.same_as(name, same)} for name in book.names}
    top = {"seconds": round(seconds, 1), "unusedSeeds": [{"line": number, "name": names.escaped(name)}
                                                         for number, name, _ in unused]}
    try:
        if options.json:
            write_file(options.json, json_report(submissions, results, book.changed, book.seeds, sandboxed, more, top))
        if options.junit:
            write_file(options.junit, junit_report(submissions, results, seconds, sandboxed))
        if options.csv:
            write_file(options.csv, gradebook.csv_report(book.rows()))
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


def json_report(submissions, results, changed, seeds, sandboxed=True, more=None, top=None):
    """more: what else each submission's object holds, by name; top: what
    else the report does."""
    report = dict({"sandbox": sandboxed}, **(top or {}), submissions=[])
    for name, _ in submissions:
        report["submissions"].append(dict({
            "name": names.readable(name),
            "escapedName": names.escaped(name),
            "seed": seeds[name] if name in seeds else name_seed(name),
            "exercises": [{"exercise": e.number, "grade": results[(name, e.number)][0],
                           "reason": names.escaped(results[(name, e.number)][1]),
                           "gradedFrom": kept.source_of(results[(name, e.number)]),
                           **exercise_more(results[(name, e.number)])} for e in exercises.EXERCISES],
            "changedElsewhere": [names.escaped(rel) for rel in changed[name]],
        }, **(more or {}).get(name, {})))
    return json.dumps(report, indent=2) + "\n"


def exercise_more(result):
    """The rest of an exercise's object in the JSON: the check's whole
    output (as the JUnit report holds it), the difference pictures, the
    kept answer graded."""
    more = {"output": names.xml_text(result[2]), "pictures": list(getattr(result, "pictures", ()))}
    if getattr(result, "kept", None):
        more["keptAnswer"] = result.kept
    return more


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
