"""The class's side of the grader's reports: the gradebook (CSV), what was
done per exercise, submissions that hand in the same answers, the
difference pictures kept beside the report, and an earlier class report
read back to be merged (untrusted: it may come from a CI run's artifact)."""
import csv
import hashlib
import io
import json
import os
import re
import tempfile

import exercises
import names
import untrusted
from untrusted import excerpt

DONE, NOT_DONE, NOT_CHECKED = "done", "not done", "could not be checked"
GRADES = (DONE, NOT_DONE, NOT_CHECKED)
# A class of a few hundred, each check's whole output kept: far below it.
REPORT_LIMIT = 64 << 20
PICTURE_LIMIT = 16 << 20
ANSWER_LIMIT = 16 << 20      # the shader file, as the program reads it
NUMBERS = [e.number for e in exercises.EXERCISES]


class ReportError(Exception):
    """An earlier report that cannot be merged: str() says why."""


class Result(tuple):
    """(grade, reason, the check's output) of an exercise graded before,
    as a report gives it, with what it was graded from."""
    source = "working"
    kept = None
    pictures = ()


# ---- the gradebook ----

def csv_report(rows):
    """RFC 4180 text: a header, then a row per submission, its name escaped
    as the table shows it; 1 done, 0 not done, empty when not checked.
    rows: (name, {number: grade}) in the table's order."""
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\r\n")
    writer.writerow(["submission"] + NUMBERS)
    mark = {DONE: "1", NOT_DONE: "0", NOT_CHECKED: ""}
    for name, grades in rows:
        writer.writerow([spreadsheet_text(names.escaped(name))] + [mark[grades[n]] for n in NUMBERS])
    return out.getvalue()


def spreadsheet_text(cell):
    """A cell a spreadsheet takes as text: one that starts as a formula
    would (=, +, -, @, a tab or a carriage return) gets a leading ', so a
    folder named "=HYPERLINK(...)" is never run when the teacher opens the
    gradebook."""
    return "'" + cell if cell[:1] in ("=", "+", "-", "@", "\t", "\r") else cell


def done_counts(rows):
    """The table's last lines: "01: 12 of 30 done" for each exercise."""
    lines = []
    for n in NUMBERS:
        grades = [g[n] for _, g in rows]
        line = "%s: %d of %d done" % (n, grades.count(DONE), len(grades))
        if NOT_CHECKED in grades:
            line += ", %d could not be checked" % grades.count(NOT_CHECKED)
        lines.append(line)
    return lines


# ---- the same answers ----

# The exercises that change the same files share one comparison: 01, 02 and
# 06 all change the shader file.
GROUPS = []
for _e in exercises.EXERCISES:
    _found = [g for g in GROUPS if g[1] == list(_e.files)]
    if _found:
        _found[0][0].append(_e.number)
    else:
        GROUPS.append(([_e.number], list(_e.files)))

_C_COMMENT = re.compile(rb"/\*.*?\*/|//[^\n]*", re.S)
_HASH_COMMENT = re.compile(rb"#[^\n]*")
_BLANK = re.compile(rb"\s+")


def without_comments(rel, data):
    """data with its comments and every blank left out, as the file's kind
    writes comments: // and /* */ in code and shaders, # in answer files."""
    data = (_HASH_COMMENT if rel.endswith(".txt") else _C_COMMENT).sub(b"", data)
    return _BLANK.sub(b"", data)


def fingerprints(course, student):
    """{"01 02 06": {"exact": hash, "plain": hash}} for each group of
    exercises whose files the submission changed from the course's: the
    files byte for byte, and without comments and blanks. A file that
    cannot be read leaves its group out."""
    prints = {}
    for numbers, files in GROUPS:
        exact, plain = hashlib.sha256(), hashlib.sha256()
        changed = False
        try:
            for rel in files:
                mine = untrusted.read_tree_file(student, rel, ANSWER_LIMIT)
                try:
                    changed = changed or mine != untrusted.read_tree_file(course, rel, ANSWER_LIMIT)
                except (OSError, untrusted.NotRegular, untrusted.TooLarge, untrusted.OutsideTree):
                    changed = True
                for h, data in ((exact, mine), (plain, without_comments(rel, mine))):
                    h.update(b"%d:" % len(data) + data)
        except (OSError, untrusted.NotRegular, untrusted.TooLarge, untrusted.OutsideTree):
            continue
        if changed:
            prints[" ".join(numbers)] = {"exact": exact.hexdigest(), "plain": plain.hexdigest()}
    return prints


def same_answers(prints):
    """Groups of submissions that hand in the same files for the same
    exercises: [(numbers, [names], how)], how "byte for byte" or "once
    comments and blanks are left out". prints: [(name, fingerprints)]."""
    groups = []
    for numbers, _ in GROUPS:
        key = " ".join(numbers)
        alike = {}
        for name, p in prints:
            if key in p:
                alike.setdefault(p[key]["plain"], []).append((name, p[key]["exact"]))
        for found in alike.values():
            exact = {}
            for name, e in found:
                exact.setdefault(e, []).append(name)
            if len(exact) > 1 and len(found) > 1:
                groups.append((numbers, [n for n, _ in found], "once comments and blanks are left out"))
            groups += [(numbers, named, "byte for byte") for named in exact.values() if len(named) > 1]
    return groups


def same_lines(groups):
    return ["the same answers to %s (%s): %s" % (", ".join(numbers), how, ", ".join(names.escaped(n) for n in found))
            for numbers, found, how in groups]


def same_as(name, groups):
    """A submission's same_as in the JSON: whom it hands the same answers as."""
    return [{"exercises": numbers, "submissions": [names.escaped(n) for n in found if n != name], "how": how}
            for numbers, found, how in groups if name in found]


# ---- the seeds ----

def unused_seed_lines(lines, graded):
    """The table's lines for the seeds file's lines that name no submission
    of the report: lines [(number, name, seed)], graded the names."""
    return ["the seeds file's line %d names %s, which is no submission here: its seed is used by nobody"
            % (number, names.escaped(name)) for number, name, _ in lines if name not in graded]


# ---- the difference pictures ----

def picture_paths(text):
    """The difference pictures a check's output names."""
    return re.findall(r"^ *difference picture: (.+?\.png) \(", text, re.M)


def keep_pictures(folder, report_folder, name, text, read):
    """Each picture the output names copied into folder/NAME/ (NAME the
    submission's name escaped), written whole; (the output with each path
    the copy's, relative to report_folder, the copies' paths). read(path)
    gives a picture's bytes, or None when it cannot be read."""
    kept = []
    for path in picture_paths(text):
        data = read(path)
        if data is None:
            continue
        target = os.path.join(folder, names.escaped(name), os.path.basename(path))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        write_bytes(target, data)
        rel = os.path.relpath(target, report_folder)
        text = text.replace("difference picture: %s (" % path, "difference picture: %s (" % rel)
        kept.append(rel)
    return text, kept


def read_picture(path):
    """A picture a check wrote: a regular file, not through a link."""
    try:
        return untrusted.read_regular_file(path, PICTURE_LIMIT)
    except (OSError, untrusted.NotRegular, untrusted.TooLarge):
        return None


def write_bytes(path, data):
    """data into path, whole: a temporary file beside it renamed into place."""
    fd, temp = tempfile.mkstemp(dir=os.path.dirname(os.path.abspath(path)), prefix=".grade-")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.replace(temp, path)
    except OSError:
        os.unlink(temp)
        raise


# ---- an earlier report, to merge ----

def read_report(path):
    """The submissions of an earlier JSON report, validated, and the
    seconds its grading took: a list of its submissions, each name a
    names.Reported and each exercise's result a Result. Raises ReportError."""
    try:
        data = untrusted.read_regular_file(os.path.realpath(path), REPORT_LIMIT)
        report = json.loads(data.decode("utf-8"))
    except untrusted.NotRegular:
        raise ReportError("it is not a regular file")
    except untrusted.TooLarge:
        raise ReportError("it is larger than %d MB" % (REPORT_LIMIT >> 20))
    except OSError as error:
        raise ReportError(error.strerror or str(error))
    except (UnicodeDecodeError, ValueError, RecursionError) as error:
        raise ReportError("it is not JSON: %s" % excerpt(str(error), 80))
    if not isinstance(report, dict) or not isinstance(report.get("submissions"), list):
        raise ReportError("it is not a class report of grade.sh (no list of submissions)")
    seconds = report.get("seconds", 0)
    if not isinstance(seconds, (int, float)) or isinstance(seconds, bool) or not 0 <= seconds < 1e7:
        raise ReportError("its seconds are not a time")
    taken, seen = [], set()
    for k, s in enumerate(report["submissions"], 1):
        where = "submission %d" % k
        entry = _submission(s, where, report.get("sandbox") is not False)
        if entry["key"] in seen:
            raise ReportError("%s: %s is named twice" % (where, excerpt(entry["key"], 80)))
        seen.add(entry["key"])
        taken.append(entry)
    return taken, seconds


_KEPT = re.compile(r"answers/kept/[\w.-]{1,64}")


def _submission(s, where, sandboxed):
    if not isinstance(s, dict):
        raise ReportError("%s is not an object" % where)
    escaped_form, readable_form = _text(s, "escapedName", where), _text(s, "name", where)
    # As this grader writes them: nothing left to escape, and no name that
    # is not a folder's (the pictures go to a folder of that name).
    if names.escaped(escaped_form) != escaped_form or names.readable(readable_form) != readable_form \
            or escaped_form in ("", ".", "..") or "/" in escaped_form or len(escaped_form) > 1024:
        raise ReportError("%s: its name '%s' is not one this grader writes" % (where, excerpt(escaped_form, 80)))
    name = names.Reported(escaped_form, readable_form)
    where = "submission %s" % escaped_form
    seed = s.get("seed")
    if not isinstance(seed, int) or isinstance(seed, bool) or not 0 <= seed < 10 ** 10:
        raise ReportError("%s: its seed is not a whole number" % where)
    graded = s.get("exercises")
    if not isinstance(graded, list) or [e.get("exercise") if isinstance(e, dict) else None for e in graded] != NUMBERS:
        raise ReportError("%s: it does not grade the exercises %s in order" % (where, ", ".join(NUMBERS)))
    results = {}
    for e in graded:
        if e.get("grade") not in GRADES:
            raise ReportError("%s %s: its grade is not one of %s" % (where, e["exercise"], ", ".join(GRADES)))
        if e.get("gradedFrom", "working") not in ("working", "kept"):
            raise ReportError("%s %s: gradedFrom is working or kept" % (where, e["exercise"]))
        result = Result((e["grade"], _text(e, "reason", where), _text(e, "output", where, "")))
        result.source = e.get("gradedFrom", "working")
        kept = e.get("keptAnswer")
        # Shown in the table as it is: only a path this grader writes.
        if result.source == "kept" and not (isinstance(kept, str) and _KEPT.fullmatch(kept)):
            raise ReportError("%s %s: its kept answer is not a path this grader writes" % (where, e["exercise"]))
        result.kept = kept if result.source == "kept" else None
        result.pictures = _texts(e, "pictures", where)
        results[e["exercise"]] = result
    prints = s.get("fingerprints", {})
    if not isinstance(prints, dict) or not all(isinstance(v, dict) and all(isinstance(v.get(h), str) for h in
                                                                           ("exact", "plain")) for v in prints.values()):
        raise ReportError("%s: its fingerprints are not as this grader writes them" % where)
    return {"key": escaped_form, "name": name, "seed": seed, "results": results,
            "changed": _texts(s, "changedElsewhere", where), "fingerprints": prints,
            "sandbox": s.get("sandbox", sandboxed) is not False}


def _text(obj, key, where, default=None):
    value = obj.get(key, default)
    if not isinstance(value, str):
        raise ReportError("%s: %s is not text" % (where, key))
    return value


def _texts(obj, key, where):
    value = obj.get(key, [])
    if not isinstance(value, list) or not all(isinstance(v, str) for v in value):
        raise ReportError("%s: %s is not a list of texts" % (where, key))
    return value


def copy_reported_pictures(result, from_folder, folder, report_folder, name):
    """An earlier report's pictures of a result (paths relative to its own
    folder, read there as untrusted files inside it) copied into folder, as
    keep_pictures does; the result with the new paths."""
    def read(rel):
        if os.path.isabs(rel) or ".." in rel.split("/"):
            return None
        try:
            return untrusted.read_tree_file(from_folder, rel, PICTURE_LIMIT)
        except (OSError, untrusted.NotRegular, untrusted.TooLarge, untrusted.OutsideTree):
            return None
    text = result[2]
    pictures = []
    for rel in result.pictures:
        data = read(rel)
        if data is None or not rel.endswith(".png"):
            continue
        target = os.path.join(folder, names.escaped(name), os.path.basename(rel))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if os.path.abspath(target) != os.path.abspath(os.path.join(from_folder, rel)):
            write_bytes(target, data)
        new = os.path.relpath(target, report_folder)
        text = text.replace("difference picture: %s (" % rel, "difference picture: %s (" % new)
        pictures.append(new)
    copied = Result((result[0], result[1], text))
    copied.source, copied.kept, copied.pictures = result.source, result.kept, pictures
    return copied

