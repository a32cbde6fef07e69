"""The answer files of the exercises about reading the Lab, read as
untrusted text: a regular file, opened without blocking, at most
MAX_ANSWER_FILE bytes, UTF-8. Lines starting with # are comments; blank
lines are ignored. Every problem is an AnswerError whose text names the
file and line, for the student to put right.
"""

from untrusted import NotRegular, TooLarge, read_regular_file

MAX_ANSWER_FILE = 64 * 1024


class AnswerError(Exception):
    pass


class Missing(AnswerError):
    """There is no answer file yet."""


def read_lines(path, shown):
    """The file's (line number, text) pairs that are not comments or blank;
    shown is its name in messages."""
    try:
        data = read_regular_file(path, MAX_ANSWER_FILE)
    except FileNotFoundError:
        raise Missing("%s does not exist yet: write your answer there" % shown)
    except OSError as e:
        raise AnswerError("%s cannot be read: %s" % (shown, e.strerror))
    except NotRegular:
        raise AnswerError("%s is not a regular file" % shown)
    except TooLarge:
        raise AnswerError("%s is larger than %d bytes: it is not an answer file" % (shown, MAX_ANSWER_FILE))
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        raise AnswerError("%s is not text (UTF-8)" % shown)
    lines = []
    for number, line in enumerate(text.splitlines(), 1):
        line = line.strip()
        if line and not line.startswith("#"):
            lines.append((number, line))
    return lines


def read_matrix(path, shown):
    """A 4x4 matrix written row by row, four numbers a line, separated by
    spaces or commas (brackets are allowed around rows and the whole)."""
    rows = []
    for number, line in read_lines(path, shown):
        words = line.replace(",", " ").replace("[", " ").replace("]", " ").split()
        if not words:
            continue
        try:
            values = [float(w) for w in words]
        except ValueError:
            bad = next(w for w in words if not _is_number(w))
            raise AnswerError("%s:%d: '%s' is not a number" % (shown, number, bad))
        if len(values) != 4:
            raise AnswerError("%s:%d: a row has 4 numbers, this one %d" % (shown, number, len(values)))
        if not all(v == v and abs(v) != float("inf") for v in values):
            raise AnswerError("%s:%d: the numbers must be finite" % (shown, number))
        rows.append(values)
    if len(rows) != 4:
        raise AnswerError("%s: the matrix has 4 rows of 4 numbers; the file has %d rows" % (shown, len(rows)))
    return rows


def _is_number(word):
    try:
        float(word)
        return True
    except ValueError:
        return False


def read_fields(path, shown, names):
    """Answers as "name: value" lines, one for each of names (in any order);
    the values with their spaces trimmed, by name."""
    fields = {}
    for number, line in read_lines(path, shown):
        name, colon, value = line.partition(":")
        name = name.strip().lower()
        if not colon:
            raise AnswerError("%s:%d: an answer is written as NAME: VALUE (%s)" % (shown, number, ", ".join(names)))
        if name not in names:
            raise AnswerError("%s:%d: '%s' is none of the answers asked for (%s)"
                              % (shown, number, name, ", ".join(names)))
        if name in fields:
            raise AnswerError("%s:%d: '%s' is answered twice" % (shown, number, name))
        fields[name] = value.strip()
    return fields
