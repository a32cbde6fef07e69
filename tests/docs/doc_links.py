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


def unfenced_lines(text):
    """(line number, line) outside fenced code."""
    fenced = False
    for number, line in enumerate(text.split("\n"), 1):
        if FENCE.match(line):
            fenced = not fenced
            continue
        if not fenced:
            yield number, line


def prose_lines(text):
    """(line number, line) outside fenced code, with code spans blanked."""
    for number, line in unfenced_lines(text):
        yield number, CODE_SPAN.sub("", line)


def anchor(heading):
    """GitHub's anchor of a heading's text."""
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def heading_lines(text):
    """{anchor: line number} of the page's headings, a repeated one's
    anchor numbered as GitHub numbers it."""
    seen = {}
    result = {}
    for number, line in unfenced_lines(text):
        match = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
        if match:
            base = anchor(match.group(1))
            count = seen.get(base, 0)
            seen[base] = count + 1
            result[base if count == 0 else "%s-%d" % (base, count)] = number
    return result


def anchors(text):
    return set(heading_lines(text))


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


# Sections named by their titles rather than linked: the README's "Title",
# [CONTRIBUTING.md](CONTRIBUTING.md)'s "Title", under "Title" (of this page,
# or of the page after "in"), see the title below or above (of this page);
# and links whose text is "below" or "above", which lead to a heading of
# this page on that side. A section is a heading or a paragraph's bold lead-in
# (**Live editing.**), compared without case, markup, a leading "the" or
# the lead-in's closing stop.
PAGE_REF = r"(?:(?:[Tt]he )?\b(?:README|CONTRIBUTING)(?:\.md)?\b|\[[^\]]*\]\([^)\s]+\)|\b[\w./-]+\.md\b)"
QUOTED = r"[\"\u201c]([^\"\u201d]+)[\"\u201d]"
OF_PAGE = re.compile(r"(%s)'s %s" % (PAGE_REF, QUOTED))
UNDER = re.compile(r"\b(?:section|under) %s(?: (?:in|of) (%s))?" % (QUOTED, PAGE_REF), re.I)
SEE_HERE = re.compile(r"\bsee (?:the )?[\"\u201c]?([^\"\u201d(),;:.\[\]]+?)[\"\u201d]? (below|above)\b", re.I)
SIDE_LINK = re.compile(r"\[(below|above)\]\(([^)\s]+)\)", re.I)
LEAD_IN = re.compile(r"^\s*(?:[-*+]\s+|\d+\.\s+)?\*\*(.+?)\*\*")


def title(text):
    """A section's title as references compare it."""
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = re.sub(r"[*`_]", "", text).strip().rstrip(".:").strip().lower()
    return re.sub(r"\s+", " ", re.sub(r"^the\s+", "", text))


def sections(text):
    """(line number, title) of each heading and bold lead-in."""
    found = []
    for number, line in unfenced_lines(text):
        heading = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
        lead_in = LEAD_IN.match(line)
        if heading:
            found.append((number, title(heading.group(1))))
        elif lead_in:
            found.append((number, title(lead_in.group(1))))
    return found


def referred_page(page, root, ref):
    """The file a page reference names: README and CONTRIBUTING are the
    project's, a link or a NAME.md is the page's neighbour."""
    name = re.sub(r"^[Tt]he ", "", ref)
    link = re.match(r"\[[^\]]*\]\(([^)#\s]+)", name)
    if link:
        return os.path.normpath(os.path.join(os.path.dirname(page), link.group(1)))
    if re.match(r"^(README|CONTRIBUTING)(\.md)?$", name):
        return os.path.join(root, name if name.endswith(".md") else name + ".md")
    return os.path.normpath(os.path.join(os.path.dirname(page), name))


def unfound_sections(page, root):
    """'PAGE:LINE: REFERENCE: WHY' for each named section of page that is not there."""
    with open(page, encoding="utf-8") as f:
        text = f.read()
    own = sections(text)
    headings = heading_lines(text)
    problems = []

    def check(number, reference, where, name, side=None):
        if not os.path.isfile(where):
            why = "no such page"
        else:
            with open(where, encoding="utf-8") as f:
                theirs = own if where == page else sections(f.read())
            lines = [n for n, t in theirs if t == title(name)]
            if side == "below":
                lines = [n for n in lines if n > number]
            elif side == "above":
                lines = [n for n in lines if n < number]
            why = None if lines else "no section of this title" + (" " + side if side else "")
        if why:
            problems.append("%s:%d: %s: %s" % (os.path.relpath(page, root), number, reference, why))

    for number, line in unfenced_lines(text):
        spans = [m.span() for m in CODE_SPAN.finditer(line)]

        def found(pattern):
            """The pattern's matches that do not start in code."""
            return [m for m in pattern.finditer(line) if not any(a <= m.start() < b for a, b in spans)]

        for match in found(OF_PAGE):
            check(number, match.group(0), referred_page(page, root, match.group(1)), match.group(2))
        for match in found(UNDER):
            where = referred_page(page, root, match.group(2)) if match.group(2) else page
            check(number, match.group(0), where, match.group(1))
        for match in found(SEE_HERE):
            check(number, match.group(0), page, match.group(1), match.group(2).lower())
        for match in found(SIDE_LINK):
            side, target = match.group(1).lower(), match.group(2)
            if not target.startswith("#"):
                problems.append("%s:%d: %s: %s leads to another page" %
                                (os.path.relpath(page, root), number, match.group(0), side))
            elif target[1:] in headings and (headings[target[1:]] > number) != (side == "below"):
                problems.append("%s:%d: %s: its heading is not %s" %
                                (os.path.relpath(page, root), number, match.group(0), side))
    return problems
