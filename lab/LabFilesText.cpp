/*
 * Gives each path kind its words for messages and, outside Windows, finds the running program
 * through /proc.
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
        break;
    }
    return "not a regular file";
}

#ifndef _WIN32
#include <cerrno>
#include <climits>
#include <unistd.h>

// Linux's own: POSIX has no call for it (Windows': LabFilesWindows.cpp).
int ProgramPath(std::string& path) {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length < 0) {
        return errno;
    }
    // readlink adds no terminator and cuts a long path without an error, so a completely filled
    // buffer counts as too long and the string is built from the length.
    if (static_cast<std::size_t>(length) >= sizeof buffer) {
        return ENAMETOOLONG;
    }
    path.assign(buffer, static_cast<std::size_t>(length));
    return 0;
}
#endif
