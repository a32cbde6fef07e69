/*
 * Carries out the same file calls on Windows. Paths are turned into UTF-16 by Wide on their way
 * into a system call, and paths coming back are turned into UTF-8 by Utf8OfWide. System errors go
 * through ErrnoOf, while the C runtime's descriptor calls set errno themselves. The path splitting
 * rests on RootLength, which keeps a drive or a share from being cut apart. A descriptor goes from
 * CreateNewFile through WriteToFile to SyncAndClose, which ends its use.
 */
#include "LabFiles.h"

#include <windows.h>

#include <shellapi.h>

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cwchar>

namespace {

// The errno closest to a Windows error.
int ErrnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    // A name Windows does not allow counts as not found, so LookAtPath reports it as missing and
    // not as an error.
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
    // Any code not listed becomes a general input/output error, so a failure is not returned as 0.
    default:
        return EIO;
    }
}

// Paths are UTF-8 in the program and UTF-16 in Windows' calls: the narrow
// calls would read them in the ANSI code page, where a name like "Łódź" has
// no spelling.
std::wstring Wide(const std::string& text) {
    // The conversion call treats a size of 0 as an error, so empty text is answered here.
    if (text.empty()) {
        return std::wstring();
    }
    const int size = static_cast<int>(text.size());
    // The first call only counts, the second fills. "Łódź" is 7 bytes in UTF-8 and 4 units in
    // UTF-16. As the size is given, no terminator is counted; the string keeps its own.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), size, &wide[0], length);
    }
    return wide;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The length of path's root: "C:\", "\", "C:", "\\server\share\" or none.
std::size_t RootLength(const std::string& path) {
    std::size_t n = 0;
    if (path.size() >= 2 && path[1] == ':') {
        n = 2;
    } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        n = 2;  // \\server\share\ as a whole
        // Two rounds pass the server and the share, each with its separator: "\\srv\pub\a" goes
        // from 2 to 6 to 10. A path that ends early is all root.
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
    // A separator after the drive belongs to the root: "C:\a" gives 3, "C:a" gives 2, "\a" gives 1
    // and "a" gives 0.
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
        const DWORD attributes = GetFileAttributesW(Wide(folder).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            // The nearest entry that exists decides. For "a.txt\b\c", "a.txt\b" is not found, then
            // "a.txt" is, and being a file it gives true.
            return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
        }
        const std::string up = FolderOfPath(folder);
        // A root is its own parent, so there is nothing further up to look at.
        if (up == folder) {
            break;
        }
        folder = up;
    }
    return false;
}

}  // namespace

namespace {

std::string Utf8OfWide(const wchar_t* text, std::size_t size) {
    if (size == 0) {
        return std::string();
    }
    // The call takes an int, so a longer text is cut at INT_MAX units.
    const int wideSize = size > INT_MAX ? INT_MAX : static_cast<int>(size);
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, wideSize, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text, wideSize, &narrow[0], length, nullptr, nullptr);
    }
    return narrow;
}

}  // namespace

int LookAtPath(const std::string& path, PathKind& kind) {
    kind = PathKind::missing;
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Read at once, because the calls in FileOnTheWay would replace the thread's last error.
        const DWORD windowsError = GetLastError();
        const int error = ErrnoOf(windowsError);
        if (windowsError == ERROR_PATH_NOT_FOUND && FileOnTheWay(path)) {
            return ENOTDIR;  // as POSIX says of a name under a file
        }
        return error == ENOENT ? 0 : error;
    }
    // Tested first, since a link to a folder carries the folder attribute as well and would
    // otherwise be reported as a folder.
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
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsRegularFilePath(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

bool IdentifyPath(const std::string& path, FileIdentity& identity) {
    // FILE_FLAG_BACKUP_SEMANTICS: folders open too. No access asked: only
    // the identity is read.
    const HANDLE handle = CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info {};
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (known) {
        // The volume's serial number tells disks apart, and the two 32-bit halves of the file
        // index join into one 64-bit number, the high half shifted up by 32.
        identity = {info.dwVolumeSerialNumber,
                    (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    }
    return known;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) {
        return name;
    }
    // "C:" takes the name without a separator: "C:x" lies in that drive's current folder, while
    // "C:\x" would lie in its root.
    if (IsSeparator(dir.back()) || (dir.size() == 2 && dir[1] == ':')) {
        return dir + name;
    }
    // A folder with both kinds of separator, or with none, gets a slash.
    const bool backslashes = dir.find('\\') != std::string::npos && dir.find('/') == std::string::npos;
    return dir + (backslashes ? "\\" : "/") + name;
}

std::string FolderOfPath(const std::string& path) {
    // For "C:\out\a.png" the root is 3 long; dropping the last name leaves "C:\out\" and dropping
    // its separator leaves "C:\out". For "C:\a" the cutting stops at "C:\". A root comes back
    // unchanged, which is how loops and recursions climbing a path know they are done.
    const std::size_t root = RootLength(path);
    std::size_t end = path.size();
    while (end > root && IsSeparator(path[end - 1])) {
        --end;
    }
    while (end > root && !IsSeparator(path[end - 1])) {
        --end;  // the last name
    }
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
    // The drive's colon ends a name as a separator does: "C:a" gives "a".
    while (start > 0 && !IsSeparator(path[start - 1]) && !(start == 2 && path[1] == ':')) {
        --start;
    }
    return path.substr(start);
}

int MakeFolder(const std::string& path) {
    return CreateDirectoryW(Wide(path).c_str(), nullptr) ? 0 : ErrnoOf(GetLastError());
}

int CreateNewFile(const std::string& path, int& fd) {
    // _O_BINARY: a PNG's bytes as they are, no \n turned into \r\n.
    fd = _wopen(Wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    return fd >= 0 ? 0 : errno;
}

int WriteToFile(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // _write returns its count as an int, so a piece is kept within INT_MAX to leave negative
        // results for errors.
        const unsigned int piece = size > INT_MAX ? INT_MAX : static_cast<unsigned int>(size);
        const int n = _write(fd, bytes, piece);
        // A count of 0 becomes EIO, as repeating the write might never end.
        if (n <= 0) {
            return n < 0 ? errno : EIO;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

int SyncAndClose(int fd) {
    // _commit flushes the file to the disk. The descriptor is closed even if that fails, and the
    // first error is the one returned.
    int error = _commit(fd) == 0 ? 0 : errno;
    if (_close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

int RemoveFile(const std::string& path) { return DeleteFileW(Wide(path).c_str()) ? 0 : ErrnoOf(GetLastError()); }

int RenameFile(const std::string& from, const std::string& to, bool replace) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails on an existing name;
    // with it the name is replaced in one step.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    // Copying is not allowed by the flags, so a file cannot be moved to another volume: that fails
    // with EXDEV. The write-through flag makes the call wait until the move is on the disk.
    return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), flags) ? 0 : ErrnoOf(GetLastError());
}

long ProcessNumber() { return static_cast<long>(_getpid()); }

int MakeScratchFolder(std::string& path) {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) {
        return ErrnoOf(GetLastError());
    }
    // GetTempPathW's path ends with a backslash, so the name follows directly.
    const std::string base = Utf8OfWide(folder, length) + "kelmira-lab-" + std::to_string(_getpid()) + "-";
    // The number starts from the clock and goes up by one for each taken name, up to 100 tries.
    // Creating the folder is itself the test, so a folder that was already there is not handed
    // out.
    for (unsigned n = GetTickCount() % 100000, tries = 0; tries < 100; ++n, ++tries) {
        const std::string candidate = base + std::to_string(n);
        if (CreateDirectoryW(Wide(candidate).c_str(), nullptr)) {
            path = candidate;
            return 0;
        }
        // Only a taken name is worth another try; a missing or write-protected temporary folder
        // would fail each time.
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            return ErrnoOf(GetLastError());
        }
    }
    return EEXIST;
}

int RemoveEmptyFolder(const std::string& path) {
    return RemoveDirectoryW(Wide(path).c_str()) ? 0 : ErrnoOf(GetLastError());
}

int ChangeFolder(const std::string& path) {
    return SetCurrentDirectoryW(Wide(path).c_str()) ? 0 : ErrnoOf(GetLastError());
}

std::FILE* OpenScratchFile() {
    // tmpfile() makes its file in the drive's root, which a student may not write.
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    // With 0 as its number, GetTempFileNameW picks a free name and creates the empty file to hold
    // it. That is why the file has to be deleted below when it cannot be opened.
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"klm", 0, name) == 0) {
        return nullptr;
    }
    std::FILE* file = _wfopen(name, L"w+bD");  // D: removed when closed
    if (file == nullptr) {
        DeleteFileW(name);
    }
    return file;
}

int CurrentFolder(std::string& path) {
    // Asked with no buffer, the call gives the size with the terminator; the second call gives the
    // length without it. A length not below the size means the folder changed to a longer one in
    // between, reported as ERANGE.
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (size == 0) {
        return ErrnoOf(GetLastError());
    }
    std::wstring buffer(size, L'\0');
    const DWORD length = GetCurrentDirectoryW(size, &buffer[0]);
    if (length == 0 || length >= size) {
        return length == 0 ? ErrnoOf(GetLastError()) : ERANGE;
    }
    path = Utf8OfWide(buffer.data(), length);
    return 0;
}

int ProgramPath(std::string& path) {
    // A path may be longer than MAX_PATH: the buffer grows until it fits.
    for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
        std::wstring buffer(size, L'\0');
        const DWORD length = GetModuleFileNameW(nullptr, &buffer[0], size);
        if (length == 0) {
            return ErrnoOf(GetLastError());
        }
        // A path that does not fit is cut and its length given as the whole size, so only a
        // smaller length proves it complete. The sizes tried run 260, 520 and on to 16640.
        if (length < size) {
            path = Utf8OfWide(buffer.data(), length);
            return 0;
        }
    }
    return ENAMETOOLONG;
}

bool Utf8Arguments(std::vector<std::string>& arguments) {
    int count = 0;
    // The pointers and their texts are one block from Windows, released with LocalFree after the
    // texts are copied. On failure `arguments` is left as it was.
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return false;
    }
    arguments.clear();
    for (int i = 0; i < count; ++i) {
        arguments.push_back(Utf8OfWide(wide[i], wcslen(wide[i])));
    }
    LocalFree(wide);
    return true;
}

void UseUtf8Console() { SetConsoleOutputCP(CP_UTF8); }

// Both stay as empty functions so that callers can use the pair without asking for the platform.
void IgnoreFileSizeSignal() {}

void RestoreFileSizeSignal() {}
