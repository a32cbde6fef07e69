#include "ShaderSourceFile.h"

#include <cerrno>
#include <cstring>
#include <utility>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

OpenedShaderFile NotOpened(ShaderFileOpening result, std::string reason) {
    return OpenedShaderFile{nullptr, result, std::move(reason)};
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
        const bool missing = error == ENOENT || error == ENOTDIR;
        return NotOpened(missing ? ShaderFileOpening::missing : ShaderFileOpening::cannotOpen, std::strerror(error));
    }
    struct stat s;
    if (fstat(fd, &s) != 0) {
        const int error = errno;
        close(fd);
        return NotOpened(ShaderFileOpening::cannotOpen, std::strerror(error));
    }
    if (!S_ISREG(s.st_mode)) {
        close(fd);
        return NotOpened(ShaderFileOpening::notRegular, std::string(KindOf(s.st_mode)) + ", not a regular file");
    }
    if (static_cast<unsigned long long>(s.st_size) > maxShaderFileBytes) {
        close(fd);
        return NotOpened(ShaderFileOpening::tooLarge, TooLargeReason(static_cast<unsigned long long>(s.st_size)));
    }
    // A regular file: reads as before, blocking for the disk only.
    const int flags = fcntl(fd, F_GETFL);
    if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        const int error = errno;
        close(fd);
        return NotOpened(ShaderFileOpening::cannotOpen, std::strerror(error));
    }
    std::FILE* stream = fdopen(fd, "rb");
    if (stream == nullptr) {
        const int error = errno;
        close(fd);
        return NotOpened(ShaderFileOpening::cannotOpen, std::strerror(error));
    }
    return OpenedShaderFile{stream, ShaderFileOpening::opened, std::string()};
}

#else

OpenedShaderFile OpenShaderSourceFile(const char* path) {
    std::FILE* stream = std::fopen(path, "rb");
    if (stream == nullptr) {
        const int error = errno;
        return NotOpened(error == ENOENT ? ShaderFileOpening::missing : ShaderFileOpening::cannotOpen,
                         std::strerror(error));
    }
    if (_fseeki64(stream, 0, SEEK_END) == 0) {
        const long long size = _ftelli64(stream);
        if (size > 0 && static_cast<unsigned long long>(size) > maxShaderFileBytes) {
            std::fclose(stream);
            return NotOpened(ShaderFileOpening::tooLarge, TooLargeReason(static_cast<unsigned long long>(size)));
        }
    }
    std::rewind(stream);
    return OpenedShaderFile{stream, ShaderFileOpening::opened, std::string()};
}

#endif
