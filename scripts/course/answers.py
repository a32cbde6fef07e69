"""The answer files of the exercises about reading the Lab, read as
untrusted text (a regular file in the project, opened without blocking, at
most MAX_ANSWER_FILE bytes, UTF-8) and as a person writes them: a
byte-order mark, CRLF, quotes around a value, "the first cylinder" for
"first cylinder", 17.0 for 17, a Unicode minus, a comment after a value.
Lines starting with # are comments; blank lines are ignored. Every problem
is an AnswerError whose text names the file and line and shows at most a
short, escaped excerpt of what is wrong, for the student to put right.
"""
import math
import re

from untrusted import NotRegular, OutsideTree, TooLarge, excerpt, read_tree_file

MAX_ANSWER_FILE = 64 * 1024

# The largest seed: the command line's --seed takes fewer than 10 digits.
MAX_SEED = 10 ** 9 - 1

# Characters that stand for others in text typed or pasted from elsewhere.
_SAME = str.maketrans({"\u2212": "-", "\u2013": "-", "\u2010": "-", "\u2011": "-", "\u00a0": " ",
                       "\u2009": " ", "\u202f": " ", "\u3000": " ", "\t": " "})
_QUOTES = "\"'`\u2018\u2019\u201c\u201d\u00ab\u00bb"
_INVISIBLE = "\ufeff\u200b\u200c\u200d\u2060\u00ad"


class AnswerError(Exception):
    pass


class Missing(AnswerError):
    """There is no answer file yet."""


def read_lines(tree, rel):
    """The file's (line number, text) pairs that are not comments or blank;
    rel is its path in the tree, as messages name it."""
    try:
        data = read_tree_file(tree, rel, MAX_ANSWER_FILE)
    except FileNotFoundError:
        raise Missing("%s does not exist yet: write your answer there" % rel)
    except OutsideTree:
        raise AnswerError("%s is a link that leads out of the project: write your answer in the file itself" % rel)
    except OSError as e:
        raise AnswerError("%s cannot be read: %s" % (rel, e.strerror or "a link, not a file"))
    except NotRegular:
        raise AnswerError("%s is not a regular file" % rel)
    except TooLarge:
        raise AnswerError("%s is larger than %d bytes: it is not an answer file" % (rel, MAX_ANSWER_FILE))
    try:
        text = data.decode("utf-8-sig")
    except UnicodeDecodeError as e:
        line = data[:e.start].count(b"\n") + 1
        raise AnswerError("%s:%d: not text (UTF-8): save it as UTF-8" % (rel, line))
    lines = []
    for number, line in enumerate(text.splitlines(), 1):
        line = line.translate(_SAME).strip()
        if line and not line.startswith("#"):
            lines.append((number, line))
    return lines


def plain(value, minus=False):
    """A value as compared: without invisible characters, surrounding quotes
    or a comment after it, in lower case, hyphens and runs of spaces as one
    space. With minus a hyphen stays: the sign of a number."""
    value = "".join(c for c in value if c not in _INVISIBLE)
    value = value.split(" #", 1)[0].strip().rstrip(".;,").strip()
    while len(value) >= 2 and value[0] in _QUOTES and value[-1] in _QUOTES:
        value = value[1:-1].strip()
    return " ".join(value.lower().replace("-", "-" if minus else " ").replace("_", " ").split())


def _number(word):
    """A number as a person writes it: 0.8776, -0.48, +1, .5, 1e-3, 17.0;
    inf, nan and a number too large for a float (1e400, which is inf) are
    numbers too, for the callers to refuse."""
    word = "".join(c for c in word if c not in _INVISIBLE).strip(_QUOTES)
    if not re.fullmatch(r"[+-]?((\d+\.?\d*|\.\d+)([eE][+-]?\d+)?|nan|inf|infinity)", word, re.IGNORECASE):
        return None
    return float(word)


def _whole(number):
    """number as an int when it is a finite whole number, else None."""
    if number is None or not math.isfinite(number) or number != int(number):
        return None
    return int(number)


def read_seed(lines, rel):
    """The seed a "seed: N" line gives (removed from lines), else None."""
    for k, (number, line) in enumerate(lines):
        name, colon, value = line.partition(":")
        if colon and plain(name) == "seed":
            seed = _whole(_number(plain(value, minus=True)))
            if seed is None or seed < 0:
                raise AnswerError("%s:%d: the seed is a whole number, not '%s'" % (rel, number, excerpt(value.strip())))
            if seed > MAX_SEED:
                raise AnswerError("%s:%d: the seed is a whole number of at most %d digits, not '%s'"
                                  % (rel, number, len(str(MAX_SEED)), excerpt(value.strip())))
            del lines[k]
            return seed
    return None


def read_matrix(tree, rel):
    """(seed or None, a 4x4 matrix) written row by row, four numbers a
    line, separated by spaces or commas (brackets allowed around rows and
    the whole, and a "seed: N" line)."""
    lines = read_lines(tree, rel)
    seed = read_seed(lines, rel)
    rows = []
    for number, line in lines:
        words = re.sub(r"[,;\[\]()|]", " ", line.split(" #", 1)[0]).split()
        if not words:
            continue
        values = [_number(w) for w in words]
        if None in values:
            bad = words[values.index(None)]
            raise AnswerError("%s:%d: '%s' is not a number" % (rel, number, excerpt(bad)))
        comma = decimal_comma(line.split(" #", 1)[0])
        if len(values) != 4:
            raise AnswerError("%s:%d: a row has 4 numbers, this one %d%s" % (rel, number, len(values), comma))
        if comma:
            raise AnswerError("%s:%d: a row of numbers with a decimal comma%s" % (rel, number, comma))
        if not all(v == v and abs(v) != float("inf") for v in values):
            raise AnswerError("%s:%d: the numbers must be finite" % (rel, number))
        rows.append(values)
    if len(rows) != 4:
        raise AnswerError("%s: the matrix has 4 rows of 4 numbers; the file has %d rows" % (rel, len(rows)))
    return seed, rows


def decimal_comma(line):
    """The hint for a row written with decimal commas ("0,5 0 -0,25 1"),
    else "": a comma between two digits with no comma or point next to
    them; "1,0,0,0" and "0.5,0.5,0.5,0.5" are four numbers."""
    found = re.search(r"(?<![\d,.])(-?\d+),(\d+)(?![\d,.])", line)
    if not found:
        return ""
    return ": write %s.%s, with a decimal point, for %s" % (found.group(1), found.group(2), found.group(0))


def read_fields(tree, rel, names):
    """(seed or None, answers as "name: value" lines, one for each of
    names, in any order: the values as written, by name)."""
    lines = read_lines(tree, rel)
    seed = read_seed(lines, rel)
    fields = {}
    for number, line in lines:
        name, colon, value = line.partition(":")
        if not colon:
            name, colon, value = line.partition("=")
        name = plain(name)
        if not colon:
            raise AnswerError("%s:%d: an answer is written as NAME: VALUE (%s), not '%s'"
                              % (rel, number, ", ".join(names), excerpt(line)))
        if name not in names:
            raise AnswerError("%s:%d: '%s' is none of the answers asked for (%s)"
                              % (rel, number, excerpt(name), ", ".join(names)))
        if name in fields:
            raise AnswerError("%s:%d: '%s' is answered twice" % (rel, number, name))
        fields[name] = value.strip()
    return seed, fields


# ---- how an answer of exercise 05 compares ----

_ARTICLES = ("the ", "a ", "an ")
_NONE = ("background", "nothing", "none", "the background", "no part", "empty")
_COUNTER = ("counter clockwise", "counterclockwise", "anticlockwise", "anti clockwise", "ccw")
_CLOCK = ("clockwise", "cw")


def name_of_part(value):
    text = plain(value)
    for article in _ARTICLES:
        if text.startswith(article):
            text = text[len(article):]
    return "background" if text in _NONE or plain(value) in _NONE else text


def answer_matches(question, given, expected):
    """Whether given, as written, is the expected answer."""
    if question == "triangle":
        # "triangle 17", "triangle-17", "#17"; a minus before the number is its sign.
        text = re.sub(r"^((triangle|number|no)( +|-))*#? *", "", plain(given, minus=True))
        number = _whole(_number(text))
        return number is not None and number == int(expected)
    if question == "corners":
        text = plain(given)
        text = "counter clockwise" if text in _COUNTER else "clockwise" if text in _CLOCK else text
        return text == plain(expected)
    return name_of_part(given) == name_of_part(expected)
