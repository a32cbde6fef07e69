#include "ShaderFileWatch.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>

#include <cerrno>
#include <csignal>
#endif

#if defined(_WIN32)
#include "WidePath.h"

#include <windows.h>

#include <string>
#endif

bool operator==(const FileStamp& a, const FileStamp& b) {
    return a.exists == b.exists && a.regular == b.regular && a.device == b.device && a.inode == b.inode &&
        a.size == b.size && a.modifiedSeconds == b.modifiedSeconds && a.modifiedNanoseconds == b.modifiedNanoseconds;
}

#if defined(_WIN32)
// Microsoft's stat keeps whole seconds, so two saves of one size in one
// second would look alike; the file's own time has steps of 100 ns.
FileStamp StampOfFile(const char* path) {
    const std::wstring wide = WidePath(path);
    struct _stat64 s;
    if (wide.empty() || _wstat64(wide.c_str(), &s) != 0) {
        return FileStamp{};
    }
    long nanoseconds = 0;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
        const unsigned long long ticks =
            (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
            data.ftLastWriteTime.dwLowDateTime;
        nanoseconds = static_cast<long>(ticks % 10000000ULL) * 100;
    }
    return FileStamp{true,
                     (s.st_mode & S_IFMT) == S_IFREG,
                     static_cast<dev_t>(s.st_dev),
                     static_cast<ino_t>(s.st_ino),
                     static_cast<off_t>(s.st_size),
                     static_cast<long long>(s.st_mtime),
                     nanoseconds};
}
#else
namespace {

// Nanoseconds of the modification time, where the platform keeps them.
long ModifiedNanoseconds(const struct stat& s) {
#if defined(__APPLE__)
    return static_cast<long>(s.st_mtimespec.tv_nsec);
#else
    return static_cast<long>(s.st_mtim.tv_nsec);
#endif
}

}  // namespace

FileStamp StampOfFile(const char* path) {
    struct stat s;
    if (stat(path, &s) != 0) {
        return FileStamp{};
    }
    return FileStamp{true,
                     (s.st_mode & S_IFMT) == S_IFREG,
                     s.st_dev,
                     s.st_ino,
                     s.st_size,
                     static_cast<long long>(s.st_mtime),
                     ModifiedNanoseconds(s)};
}
#endif

// The lease is dropped at once; should a writer open the file in between,
// its break signal is one ignored by default. On Windows the open that
// shares reading alone is closed at once too: our own handle only reads.
bool OpenForWriting(std::FILE* file, const char* path) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    (void)path;
    const int fd = fileno(file);
    if (fcntl(fd, F_SETSIG, SIGURG) != 0) {
        return false;
    }
    if (fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
        return errno == EAGAIN;  // not the owner, or no leases here: the settle time alone
    }
    fcntl(fd, F_SETLEASE, F_UNLCK);
    return false;
#elif defined(_WIN32)
    (void)file;
    const HANDLE handle = CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_SHARING_VIOLATION;
    }
    CloseHandle(handle);
    return false;
#else
    (void)file;
    (void)path;
    return false;
#endif
}

void FileWatch::Read(const FileStamp& asRead) {
    watched_ = asRead;
    changePending_ = false;
    heardSinceRead_ = false;
    held_ = false;
}

bool FileWatch::HeldNow() {
    const bool first = !held_;
    held_ = true;
    return first;
}

bool FileWatch::Due(double now, const NoticedChanges& noticed) {
    heard_ = noticed;
    heardSinceRead_ = heardSinceRead_ || noticed.changed;
    if (held_) {
        return true;  // the save not read yet: tried again until it opens
    }
    const FileStamp seen = Stamp();
    if (seen == watched_) {
        // A word alone is no change: it may be of the save already read.
        changePending_ = false;
        return false;
    }
    if (!changePending_ || !(seen == pending_)) {
        Changed(seen, now);
    }
    return WholeNewFile(seen) || now - pendingSince_ >= settleTime_;
}

void FileWatch::Changed(const FileStamp& seen, double now) {
    pending_ = seen;
    pendingSince_ = now;
    changePending_ = true;
}

bool FileWatch::WholeNewFile(const FileStamp& seen) const {
    if (!seen.exists || !seen.regular) {
        return false;  // gone, or no file to build from: said once it settles
    }
    if (heardSinceRead_) {
        if (heard_.writing) {
            return false;
        }
        if (heard_.replaced) {
            return true;
        }
    }
    // Without the notice's word (none here, or none from this folder): a new
    // identity where the system keeps one (not Windows' stat()).
    const bool known = seen.inode != 0;
    return known && watched_.exists && (seen.device != watched_.device || seen.inode != watched_.inode);
}
