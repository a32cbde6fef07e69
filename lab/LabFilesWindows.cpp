/*
 * Carries out the same calls with the Win32 API and the C runtime, so failures come from two
 * places: GetLastError, translated by ErrnoOf, and the runtime's own errno, returned as it is.
 * Paths may use either slash and may start with a drive or a share, which RootLength measures so
 * that FolderOfPath never cuts into it. FileOnTheWay climbs with FolderOfPath to give LookAtPath a
 * finer answer than Windows does. A new file goes through CreateNewFile, WriteToFile and
 * SyncAndClose in that order, on one runtime descriptor.
 */
#include "LabFiles.h"

#include <windows.h>

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>

namespace {

// The errno closest to a Windows error.
int ErrnoOf(DWORD error) {
    // Several Windows errors share one errno, so LookAtPath counts a missing drive or an
    // impossible name as nothing there, and an unlisted error becomes EIO.
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_NAME:
        return ENOENT;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    default:
        return EIO;
    }
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The length of path's root: "C:\", "\", "C:", "\\server\share\" or none.
std::size_t RootLength(const std::string& path) {
    std::size_t n = 0;
    if (path.size() >= 2 && path[1] == ':') {
        n = 2;
    } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        n = 2;  // \\server\share\ as a whole
        // Two rounds, the server and then the share, each with its separator: for "\\srv\share\a"
        // n goes from 2 to 6 to 12. A path that ends early is root as a whole.
        for (int part = 0; part < 2 && n < path.size(); ++part) {
            while (n < path.size() && !IsSeparator(path[n])) {
                ++n;
            }
            if (n < path.size()) {
                ++n;
            }
        }
        return n;
    }
    // Reached with n at 2 after a drive or 0 otherwise: "C:\a" gives 3, "C:a" gives 2, "\a" gives
    // 1 and "a" gives 0.
    if (n < path.size() && IsSeparator(path[n])) {
        ++n;
    }
    return n;
}

// Whether a folder of path, nearest first, is a file: Windows says only that
// the path is not found.
bool FileOnTheWay(const std::string& path) {
    std::string folder = FolderOfPath(path);
    for (int depth = 0; depth < 256 && folder != "."; ++depth) {
        const DWORD attributes = GetFileAttributesA(folder.c_str());
        // The nearest folder that exists settles it: a file there blocks the path, a real folder
        // means the names below it are just missing.
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
        }
        const std::string up = FolderOfPath(folder);
        // A root is its own folder, so the climb has reached the top.
        if (up == folder) {
            break;
        }
        folder = up;
    }
    return false;
}

}  // namespace

int LookAtPath(const std::string& path, PathKind& kind) {
    kind = PathKind::missing;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Kept before FileOnTheWay runs, whose own lookups overwrite the thread's last error.
        const DWORD windowsError = GetLastError();
        const int error = ErrnoOf(windowsError);
        if (windowsError == ERROR_PATH_NOT_FOUND && FileOnTheWay(path)) {
            return ENOTDIR;  // as POSIX says of a name under a file
        }
        return error == ENOENT ? 0 : error;
    }
    // Tested first, because a link to a folder carries the directory attribute as well and would
    // pass for a plain folder.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        kind = PathKind::link;
    } else if (attributes & FILE_ATTRIBUTE_DEVICE) {
        kind = PathKind::characterDevice;
    } else {
        kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::folder : PathKind::file;
    }
    return 0;
}

bool IsFolderPath(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // The failure value has every bit set, so without the first test a missing path would pass as
    // a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsRegularFilePath(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

bool IdentifyPath(const std::string& path, FileIdentity& identity) {
    // FILE_FLAG_BACKUP_SEMANTICS: folders open too. No access asked: only
    // the identity is read.
    const HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info {};
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    // Closed whether or not the query worked; on failure `identity` keeps what it held.
    CloseHandle(handle);
    if (known) {
        // The high half is widened before the shift, since a 32-bit value cannot be shifted by 32:
        // high 1 and low 5 give 4294967301.
        identity = {info.dwVolumeSerialNumber,
                    (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    }
    return known;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) {
        return name;
    }
    // After a bare drive no separator is added: "C:" and "a.png" make "C:a.png", in the drive's
    // current folder, where "C:\a.png" would name its root.
    if (IsSeparator(dir.back()) || (dir.size() == 2 && dir[1] == ':')) {
        return dir + name;
    }
    const bool backslashes = dir.find('\\') != std::string::npos && dir.find('/') == std::string::npos;
    return dir + (backslashes ? "\\" : "/") + name;
}

std::string FolderOfPath(const std::string& path) {
    const std::size_t root = RootLength(path);
    std::size_t end = path.size();
    // Three passes from the end, none going into the root: trailing separators, the last name,
    // then the separators before it. "C:\out\a.png" gives "C:\out", and "C:\a.png" stops at "C:\".
    while (end > root && IsSeparator(path[end - 1])) {
        --end;
    }
    while (end > root && !IsSeparator(path[end - 1])) {
        --end;  // the last name
    }
    // Only a path with no root and no folder gets down to 0, such as "a.png".
    if (end == 0) {
        return ".";
    }
    while (end > root && IsSeparator(path[end - 1])) {
        --end;
    }
    return path.substr(0, end);
}

std::string NameOfPath(const std::string& path) {
    std::size_t start = path.size();
    // The colon of a drive ends the name too, so "C:a.png" gives "a.png".
    while (start > 0 && !IsSeparator(path[start - 1]) && !(start == 2 && path[1] == ':')) {
        --start;
    }
    return path.substr(start);
}

int MakeFolder(const std::string& path) {
    return CreateDirectoryA(path.c_str(), nullptr) ? 0 : ErrnoOf(GetLastError());
}

int CreateNewFile(const std::string& path, int& fd) {
    // _O_BINARY: a PNG's bytes as they are, no \n turned into \r\n.
    fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    // _open reports through errno, so ErrnoOf has no part here.
    return fd >= 0 ? 0 : errno;
}

int WriteToFile(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // _write returns its count as an int, so a larger block goes out in pieces of at most
        // INT_MAX bytes.
        const unsigned int piece = size > INT_MAX ? INT_MAX : static_cast<unsigned int>(size);
        const int n = _write(fd, bytes, piece);
        if (n <= 0) {
            return n < 0 ? errno : EIO;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

int SyncAndClose(int fd) {
    // _commit needs the descriptor open, so it comes before the close, and its error outranks the
    // close's.
    int error = _commit(fd) == 0 ? 0 : errno;
    if (_close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

int RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) ? 0 : ErrnoOf(GetLastError()); }

int RenameFile(const std::string& from, const std::string& to, bool replace) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails on an existing name;
    // with it the name is replaced in one step.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    // No flag allows a copy, so a move to another volume fails, with EXDEV, instead of turning
    // into a copy and a delete.
    return MoveFileExA(from.c_str(), to.c_str(), flags) ? 0 : ErrnoOf(GetLastError());
}

long ProcessNumber() { return static_cast<long>(_getpid()); }

int CurrentFolder(std::string& path) {
    // With no buffer the call returns the size needed, the final null included, while the second
    // call returns the length without it: 7, then 6, for "C:\lab".
    const DWORD size = GetCurrentDirectoryA(0, nullptr);
    if (size == 0) {
        return ErrnoOf(GetLastError());
    }
    std::string buffer(size, '\0');
    const DWORD length = GetCurrentDirectoryA(size, &buffer[0]);
    // A length that does not fit means the working directory changed to a longer one between the
    // two calls; the buffer then holds no usable path.
    if (length == 0 || length >= size) {
        return length == 0 ? ErrnoOf(GetLastError()) : ERANGE;
    }
    buffer.resize(length);
    path = buffer;
    return 0;
}

// Windows has no such signal, so the pair is empty and callers need no platform test.
void IgnoreFileSizeSignal() {}

void RestoreFileSizeSignal() {}
