"""docs/lab.md's key list against the key tables: a table of the page per
key table, found by the table's file named in its header, a row per line
that says what keys do, with the names --keys takes for the keys it tells
(the program's rows without a guide line of their own share the line above;
each Lab key has its own line). Failures name the key."""
import re

# key table (as the JSON of kelmira_key_guide names it), its file, as the page's table header names it
TABLES = (("keys", "app/KeyTable.cpp"), ("lab keys", "lab/LabKeys.cpp"))

ROW = re.compile(r"^\s*\|(.*)\|\s*$")
NAME = re.compile(r"`([^`]+)`")


def expected_rows(keys):
    """[(names, line)] of a key table's rows ({"name", "line"}): a row
    without a line joins the one above."""
    rows = []
    for key in keys:
        if key["line"] is None and rows:
            rows[-1][0].append(key["name"])
        else:
            rows.append(([key["name"]], (key["line"] or "").strip()))
    return [(tuple(names), line) for names, line in rows]


def cells(line):
    match = ROW.match(line)
    if not match:
        return None
    return [c.strip().replace("\\|", "|") for c in re.split(r"(?<!\\)\|", match.group(1))]


def page_rows(text, source):
    """[(names, line)] of the page's table whose header names source, or None."""
    lines = text.split("\n")
    for i, line in enumerate(lines):
        header = cells(line)
        if header and len(header) >= 2 and source in header[1] and i + 1 < len(lines) and cells(lines[i + 1]):
            rows = []
            for body in lines[i + 2:]:
                row = cells(body)
                if row is None:
                    break
                rows.append((tuple(NAME.findall(row[0])), row[1] if len(row) > 1 else ""))
            return rows
    return None


def table_problems(page, source, expected, found):
    if found is None:
        return ["%s has no table of the keys of %s (a header naming %s)" % (page, source, source)]
    problems = []
    where = {}
    for names, line in found:
        for name in names:
            if name in where:
                problems.append("%s lists key %s twice" % (page, name))
            where[name] = (names, line)
    expected_names = [name for names, _ in expected for name in names]
    for names, line in expected:
        row = "| %s | %s |" % (" ".join("`%s`" % n for n in names), line)
        for name in names:
            if name not in where:
                problems.append("%s does not list key %s of %s (its row: %s)" % (page, name, source, row))
            elif where[name][1] != line:
                problems.append("key %s: %s says %r, %s says %r" % (name, page, where[name][1], source, line))
            elif where[name][0] != names:
                problems.append("key %s: %s lists it with %s, %s's line tells %s" %
                                (name, page, " ".join(where[name][0]), source, " ".join(names)))
    for name in where:
        if name not in expected_names:
            problems.append("%s lists key %s, which %s has not" % (page, name, source))
    if not problems and found != expected:
        first = next(f for f, e in zip(found, expected) if f != e)
        problems.append("key %s: %s lists it out of the order of %s" % (first[0][0], page, source))
    return problems


def key_list_problems(page, text, tables):
    """Each difference of the page's key lists from the key tables, naming its key."""
    problems = []
    for table, source in TABLES:
        problems += table_problems(page, source, expected_rows(tables[table]), page_rows(text, source))
    return problems
