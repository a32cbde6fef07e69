"""A name a student chose (a submission's folder, a file in it) and the
texts of the checks, in the grader's reports, whatever bytes they hold.
Python gives a name that is not UTF-8 with each such byte as a surrogate
escape (U+DC80 to U+DCFF, as os.fsdecode does); a console cannot print
one, and XML cannot hold one nor a control character. Each name is given
two ways: escaped, every byte and character intact and visible, and
readable, valid Unicode for the reports' name fields."""
import re

from untrusted import excerpt

_BYTE = re.compile("([\udc80-\udcff])")
# What the readable form replaces: a byte that is not UTF-8, a control
# character, and what else XML 1.0 cannot hold (lone surrogates, U+FFFE, U+FFFF).
_NOT_READABLE = re.compile("[\x00-\x1f\x7f-\x9f\ud800-\udfff\ufffe\uffff]")


def _text(name):
    return name.decode("utf-8", "surrogateescape") if isinstance(name, bytes) else name


def escaped(name):
    """name for a console and the reports' exact form: a byte that is not
    UTF-8 as \\xNN, every character excerpt escapes escaped ("a\\x1bb",
    "tab\\there"), the rest as it is ("Jürgen")."""
    if isinstance(name, Reported):
        return name.escaped_form
    parts = _BYTE.split(_text(name))
    # split puts each byte at an odd place.
    return "".join("\\x%02x" % (ord(p) - 0xdc00) if k % 2 else excerpt(p, len(p)) for k, p in enumerate(parts))


def readable(name):
    """name with U+FFFD for each byte that is not UTF-8 and each control
    character: printable, and valid in JSON and XML."""
    if isinstance(name, Reported):
        return name.readable_form
    return _NOT_READABLE.sub("\ufffd", _text(name))


# What XML 1.0 cannot hold: C0 controls but tab, LF and CR; lone surrogates; U+FFFE and U+FFFF.
_NOT_XML = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f\ud800-\udfff\ufffe\uffff]")


def xml_text(text):
    """text that XML holds: each character XML 1.0 cannot hold escaped as
    visible text (\\x1b), as excerpt escapes it; the rest as it is."""
    return _NOT_XML.sub(lambda m: excerpt(m.group()), text)


class Reported(str):
    """A submission's name as an earlier report gives it (merged into this
    one): its escaped and readable forms as written there, the escaped one
    its value. The exact bytes are not in a report, so they are never made
    up again from its escapes."""

    def __new__(cls, escaped_form, readable_form):
        name = super().__new__(cls, escaped_form)
        name.escaped_form, name.readable_form = escaped_form, readable_form
        return name
