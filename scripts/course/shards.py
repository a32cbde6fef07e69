"""The class workflow's plan (.github/workflows/grade-class.yml): the
class's list of repositories, OWNER/NAME a line (# a comment), cut into
shards of a few submissions, one job each.

  python3 scripts/course/shards.py LIST SIZE

prints shards=[{"shard": 1, "repositories": "owner/a owner/b"}, ...] as a
line of $GITHUB_OUTPUT takes it; a bad line, a name twice (two folders of
one name), or an empty list: a message and exit status 2.
"""
import json
import re
import sys

import untrusted
from untrusted import excerpt

# What GitHub allows in an owner's and a repository's name.
_REPOSITORY = re.compile(r"[A-Za-z0-9](?:[A-Za-z0-9-]{0,38})/[A-Za-z0-9_.-]{1,100}")
MAX_SHARDS = 256  # a matrix holds at most 256 jobs


class Refused(Exception):
    pass


def read_list(path):
    try:
        text = untrusted.read_regular_file(path, 1 << 20).decode("utf-8-sig")
    except (OSError, UnicodeDecodeError) as error:
        raise Refused("the class list %s cannot be read: %s" % (path, error))
    except (untrusted.NotRegular, untrusted.TooLarge):
        raise Refused("the class list %s cannot be read: not a regular file of at most 1 MB" % path)
    repositories, folders = [], {}
    for number, line in enumerate(text.splitlines(), 1):
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        if len(words) != 1 or not _REPOSITORY.fullmatch(words[0]) or words[0].split("/")[1] in (".", ".."):
            raise Refused("%s:%d: a line is a repository, OWNER/NAME, not '%s'" % (path, number, excerpt(line)))
        name = words[0].split("/")[1]
        if name in folders:
            raise Refused("%s:%d: %s is graded in a folder named %s, as line %d's is" % (
                path, number, words[0], name, folders[name]))
        folders[name] = number
        repositories.append(words[0])
    if not repositories:
        raise Refused("the class list %s names no repository" % path)
    return repositories


def shards(repositories, size):
    cut = [repositories[k:k + size] for k in range(0, len(repositories), size)]
    if len(cut) > MAX_SHARDS:
        raise Refused("%d shards of %d: a matrix holds at most %d jobs; take larger shards" % (len(cut), size,
                                                                                              MAX_SHARDS))
    return [{"shard": k, "repositories": " ".join(r)} for k, r in enumerate(cut, 1)]


def main(argv):
    if len(argv) != 2 or not (argv[1].isascii() and argv[1].isdigit()) or not 1 <= int(argv[1]) <= 100:
        sys.stderr.write("usage: shards.py LIST SIZE (SIZE a whole number from 1 to 100)\n")
        return 2
    try:
        planned = shards(read_list(argv[0]), int(argv[1]))
    except Refused as error:
        sys.stderr.write("shards.py: %s\n" % error)
        return 2
    print("shards=" + json.dumps(planned, separators=(",", ":")))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
