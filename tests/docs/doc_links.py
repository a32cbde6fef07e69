"""The links of the project's Markdown pages: every relative link must name a
file or folder of the tree, and a #fragment a heading of the page it points
to (as GitHub makes a heading's anchor). Links to the web are not followed."""
import os
import re

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
FENCE = re.compile(r"^\s*(```|~~~)")
CODE_SPAN = re.compile(r"`[^`]*`")


def pages(root):
    """The tree's Markdown pages, build and output folders left out."""
    found = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith((".", "build", "out")))
        found += [os.path.join(folder, f) for f in sorted(files) if f.endswith(".md")]
    return found


def prose_lines(text):
    """(line number, line) outside fenced code, with code spans blanked."""
    fenced = False
    for number, line in enumerate(text.split("\n"), 1):
        if FENCE.match(line):
            fenced = not fenced
            continue
        if not fenced:
            yield number, CODE_SPAN.sub("", line)


def anchor(heading):
    """GitHub's anchor of a heading's text."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def anchors(text):
    seen = {}
    result = set()
    for _, line in prose_lines(text):
        match = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
        if match:
            base = anchor(match.group(1))
            count = seen.get(base, 0)
            seen[base] = count + 1
            result.add(base if count == 0 else "%s-%d" % (base, count))
    return result


def broken_links(page, root):
    """'PAGE:LINE: TARGET: WHY' for each link of page that leads nowhere."""
    with open(page, encoding="utf-8") as f:
        text = f.read()
    problems = []
    for number, line in prose_lines(text):
        for target in LINK.findall(line):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target):  # http:, mailto:
                continue
            path, _, fragment = target.partition("#")
            where = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
            why = None
            if not os.path.abspath(where).startswith(os.path.abspath(root) + os.sep):
                why = "outside the tree"
            elif not os.path.exists(where):
                why = "no such file"
            elif fragment:
                if not where.endswith(".md") or os.path.isdir(where):
                    why = "a fragment of a page that is not Markdown"
                else:
                    with open(where, encoding="utf-8") as f:
                        if fragment not in anchors(f.read()):
                            why = "no heading with this anchor"
            if why:
                problems.append("%s:%d: %s: %s" % (os.path.relpath(page, root), number, target, why))
    return problems
