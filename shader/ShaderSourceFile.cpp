/*
 * Opens a shader file for binary reading, or tells why it cannot be read, with one implementation
 * for POSIX systems and one for Windows. Both open first and then check the open descriptor or
 * handle for kind and size, so the checks concern the very file that will be read, even if the
 * path is replaced meanwhile. Only then is it wrapped in a C stream, which the result carries.
 * Each failure after the opening closes what was opened and returns a null stream with a reason.
 */
#include "ShaderSourceFile.h"

#include <cerrno>
#include <cstring>
#include <utility>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include "WidePath.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#endif

namespace {

// Builds each failure result: the stream is null, and heldNow stays false unless the caller knows
// that the obstacle may pass.
OpenedShaderFile NotOpened(ShaderFileOpening result, std::string reason, bool heldNow = false) {
    return OpenedShaderFile{nullptr, result, std::move(reason), heldNow};
}

std::string TooLargeReason(unsigned long long size) {
    return "larger than the limit of " + ByteSizeText(maxShaderFileBytes) + " (" + std::to_string(size) + " bytes)";
}

#if !defined(_WIN32)
const char* KindOf(mode_t mode) {
    switch (mode & S_IFMT) {
    case S_IFDIR:
        return "a directory";
    case S_IFIFO:
        return "a FIFO";
    case S_IFCHR:
        return "a character device";
    case S_IFBLK:
        return "a block device";
    case S_IFSOCK:
        return "a socket";
    default:
        return "something";
    }
}
#endif

}  // namespace

// Tells errors that may clear by themselves, such as a busy file or a shortage of descriptors or
// memory, from those where another try would meet the same answer.
bool OpenFailsForNow(int error) {
    switch (error) {
    case EAGAIN:  // a lease of another process being broken (also EWOULDBLOCK)
    case EINTR:
    case EBUSY:
    case EMFILE:
    case ENFILE:
    case ENOMEM:
        return true;
    default:
        return false;
    }
}

// Uses MiB only for exact multiples, so no size is rounded: 2097152 gives "2 MiB", 1572864 gives
// "1572864 bytes". Zero is kept out of the MiB branch, which it would otherwise enter as "0 MiB".
std::string ByteSizeText(std::uint64_t bytes) {
    constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
    if (bytes != 0 && bytes % mebibyte == 0) {
        return std::to_string(bytes / mebibyte) + " MiB";
    }
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

#if !defined(_WIN32)

OpenedShaderFile OpenShaderSourceFile(const char* path) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // ENOTDIR means that a part of the path before the last is not a directory, so the file
        // cannot exist there either.
        const bool missing = error == ENOENT || error == ENOTDIR;
        return NotOpened(missing ? ShaderFileOpening::missing : ShaderFileOpening::cannotOpen, std::strerror(error),
                         OpenFailsForNow(error));
    }
    struct stat s;
    if (fstat(fd, &s) != 0) {
        // Saved before close, which may overwrite errno; the later failure paths do the same.
        const int error = errno;
        close(fd);
        return NotOpened(ShaderFileOpening::cannotOpen, std::strerror(error));
    }
    if (!S_ISREG(s.st_mode)) {
        close(fd);
        return NotOpened(ShaderFileOpening::notRegular, std::string(KindOf(s.st_mode)) + ", not a regular file");
    }
    // A file of exactly the limit passes. The kind is checked first, since st_size tells a content
    // length only for a regular file here.
    if (static_cast<unsigned long long>(s.st_size) > maxShaderFileBytes) {
        close(fd);
        return NotOpened(ShaderFileOpening::tooLarge, TooLargeReason(static_cast<unsigned long long>(s.st_size)));
    }
    // A regular file: reads as before, blocking for the disk only.
    const int flags = fcntl(fd, F_GETFL);
    // Clears this one flag and writes the others back as they were read.
    if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        const int error = errno;
        close(fd);
        return NotOpened(ShaderFileOpening::cannotOpen, std::strerror(error));
    }
    // On success the stream owns the descriptor, and fclose closes both; on failure the descriptor
    // is still ours to close.
    std::FILE* stream = fdopen(fd, "rb");
    if (stream == nullptr) {
        const int error = errno;
        close(fd);
        return NotOpened(ShaderFileOpening::cannotOpen, std::strerror(error));
    }
    return OpenedShaderFile{stream, ShaderFileOpening::opened, std::string(), false};
}

#else

namespace {

// The errno closest to a Windows error, for strerror's wording.
int ErrnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    default:
        return EIO;
    }
}

}  // namespace

OpenedShaderFile OpenShaderSourceFile(const char* path) {
    // CreateFile opens a pipe or a device without waiting on it; the checks
    // below are made on the handle. FILE_FLAG_BACKUP_SEMANTICS lets a folder
    // open too, so that it is named as one.
    const HANDLE handle = CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // Sharing and lock violations are caught before ErrnoOf, whose errno could not say that the
    // file is only held for now.
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD windowsError = GetLastError();
        if (windowsError == ERROR_SHARING_VIOLATION || windowsError == ERROR_LOCK_VIOLATION) {
            // An antivirus or a sync tool with the file open and no sharing: it lets go soon.
            return NotOpened(ShaderFileOpening::cannotOpen, "another program holds it", true);
        }
        const int error = ErrnoOf(windowsError);
        return NotOpened(error == ENOENT ? ShaderFileOpening::missing : ShaderFileOpening::cannotOpen,
                         std::strerror(error));
    }
    const DWORD type = GetFileType(handle);
    // Filled only for a disk file, as the chain below asks for it after ruling out pipes and
    // character devices. The attributes and the size are read only once that call has succeeded.
    BY_HANDLE_FILE_INFORMATION info {};
    const char* kind = nullptr;
    if (type == FILE_TYPE_PIPE) {
        kind = "a pipe";
    } else if (type == FILE_TYPE_CHAR) {
        kind = "a character device";
    } else if (type != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)) {
        kind = "something";
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        kind = "a directory";
    }
    if (kind != nullptr) {
        CloseHandle(handle);
        return NotOpened(ShaderFileOpening::notRegular, std::string(kind) + ", not a regular file");
    }
    // The high half is widened before the shift, as a 32-bit value cannot be shifted by 32: high 1
    // and low 0 make 4294967296.
    const unsigned long long size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > maxShaderFileBytes) {
        CloseHandle(handle);
        return NotOpened(ShaderFileOpening::tooLarge, TooLargeReason(size));
    }
    // From here the descriptor owns the handle, so CloseHandle is right only if this call fails.
    // _O_BINARY keeps line ends and Ctrl-Z bytes as they are in the file.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return NotOpened(ShaderFileOpening::cannotOpen, std::strerror(errno));
    }
    std::FILE* stream = _fdopen(fd, "rb");
    if (stream == nullptr) {
        const int error = errno;
        _close(fd);  // closes the handle too
        return NotOpened(ShaderFileOpening::cannotOpen, std::strerror(error));
    }
    return OpenedShaderFile{stream, ShaderFileOpening::opened, std::string(), false};
}

#endif
