"""Reading a file a student made: a regular file only, inside the project
(a link is followed only where it stays in the project), opened without
blocking (a FIFO in its place must not hang the check), with a size limit;
and showing a piece of it in a message, short and escaped."""
import os
import stat


class NotRegular(Exception):
    """The path is a FIFO, a device, a folder: not a regular file."""


class TooLarge(Exception):
    """The file holds more than the limit."""


class OutsideTree(Exception):
    """The path, or a link on the way to it, leads out of the project."""


def read_regular_file(path, limit):
    """The file's bytes. Raises OSError when it cannot be opened (FileNotFoundError
    when it is not there), NotRegular, or TooLarge past limit bytes."""
    fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | getattr(os, "O_NOFOLLOW", 0))
    if not stat.S_ISREG(os.fstat(fd).st_mode):
        os.close(fd)
        raise NotRegular(path)
    with os.fdopen(fd, "rb") as f:
        data = f.read(limit + 1)
    if len(data) > limit:
        raise TooLarge(path)
    return data


def path_in_tree(tree, rel):
    """The real path of tree/rel, every link resolved; OutsideTree when it
    lies outside the tree's own real path."""
    root = os.path.realpath(tree)
    real = os.path.realpath(os.path.join(root, rel))
    if os.path.commonpath([root, real]) != root:
        raise OutsideTree(rel)
    return real


def read_tree_file(tree, rel, limit):
    """read_regular_file of tree/rel, which must lie in the tree; the last
    component is opened without following a link (the resolved path has
    none), so a link swapped in between cannot lead out."""
    return read_regular_file(path_in_tree(tree, rel), limit)


def excerpt(text, limit=40):
    """text for a message: at most limit characters, every character that
    is not plainly visible (controls, a byte-order mark, zero-width and
    unusual spaces, quotes aside) written as an escape, \\u200b say."""
    return "".join(_shown(c) for c in text[:limit]) + ("..." if len(text) > limit else "")


def printable(text):
    """Text a student's code or files made (a compiler's messages, say), for a
    console: its lines and tabs kept, every other character excerpt escapes
    escaped, so that no escape sequence reaches a terminal."""
    return "".join(c if c in "\n\t" else _shown(c) for c in text)


def _shown(c):
    if c == " " or (c.isprintable() and not c.isspace() and c not in "\ufeff\u200b\u200c\u200d\u2060\u00ad"):
        return c
    if c == "\t":
        return "\\t"
    if ord(c) < 0x100:
        return "\\x%02x" % ord(c)
    return "\\u%04x" % ord(c) if ord(c) < 0x10000 else "\\U%08x" % ord(c)
