"""Reading a file a student made: a regular file only, opened without
blocking (a FIFO in its place must not hang the check), with a size limit."""
import os
import stat


class NotRegular(Exception):
    """The path is a FIFO, a device, a folder: not a regular file."""


class TooLarge(Exception):
    """The file holds more than the limit."""


def read_regular_file(path, limit):
    """The file's bytes. Raises OSError when it cannot be opened (FileNotFoundError
    when it is not there), NotRegular, or TooLarge past limit bytes."""
    fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
    with os.fdopen(fd, "rb") as f:
        if not stat.S_ISREG(os.fstat(f.fileno()).st_mode):
            raise NotRegular(path)
        data = f.read(limit + 1)
    if len(data) > limit:
        raise TooLarge(path)
    return data
