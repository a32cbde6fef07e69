/*
 * Turns a path's kind into the words a message uses for it.
 */
#include "LabFiles.h"

const char* PathKindText(PathKind kind) {
    switch (kind) {
    case PathKind::missing:
        return "nothing";
    case PathKind::file:
        return "a regular file";
    case PathKind::folder:
        return "a folder";
    case PathKind::link:
        return "a symbolic link";
    case PathKind::fifo:
        return "a FIFO";
    case PathKind::characterDevice:
        return "a character device";
    case PathKind::blockDevice:
        return "a block device";
    case PathKind::socket:
        return "a socket";
    case PathKind::other:
        // Leaves the switch for the wording below, which a value outside the enum gets too.
        break;
    }
    return "not a regular file";
}
