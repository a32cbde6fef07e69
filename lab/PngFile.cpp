#include "PngFile.h"

#include <stb_image_write.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int maxScreenshotNumber = 9999;
constexpr int maxTempAttempts = 100;  // temporary names tried before giving up

struct FdSink {
    int fd;
    int error;  // errno of the first failed write; 0 while none failed
};

// stb hands the encoded file over in pieces.
void WriteToFd(void* context, void* data, int size) {
    FdSink& sink = *static_cast<FdSink*>(context);
    const char* bytes = static_cast<const char*>(data);
    while (size > 0 && sink.error == 0) {
        const ssize_t n = write(sink.fd, bytes, static_cast<std::size_t>(size));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            sink.error = n < 0 ? errno : EIO;
            return;
        }
        bytes += n;
        size -= static_cast<int>(n);
    }
}

// A write past a file size limit (ulimit -f) fails with EFBIG while this
// lives, instead of ending the program with SIGXFSZ, so the temporary file
// can still be removed.
class FileSizeSignalIgnored {
public:
    FileSizeSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &previous);
    }
    ~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &previous, nullptr); }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

private:
    struct sigaction previous {};
};

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder's text without "./" steps and doubled or trailing slashes.
std::string PlainFolderText(const std::string& folder) {
    std::string plain;
    std::size_t at = 0;
    while (at <= folder.size()) {
        std::size_t end = folder.find('/', at);
        if (end == std::string::npos) {
            end = folder.size();
        }
        const std::string step = folder.substr(at, end - at);
        if (!step.empty() && step != ".") {
            plain += (plain.empty() && folder[0] != '/' ? "" : "/") + step;
        }
        at = end + 1;
    }
    return plain.empty() ? (folder[0] == '/' ? "/" : ".") : plain;
}

const char* KindOf(mode_t mode) {
    return S_ISDIR(mode)    ? "a folder"
        : S_ISCHR(mode)     ? "a character device"
        : S_ISBLK(mode)     ? "a block device"
        : S_ISFIFO(mode)    ? "a FIFO"
        : S_ISSOCK(mode)    ? "a socket"
        : S_ISLNK(mode)     ? "a symbolic link"
                            : "not a regular file";
}

bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

std::string NumberedName(const std::string& dir, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "kelmira-lab-%04d.png", number);
    return dir + "/" + name;
}

// A new file of our own in dir (O_EXCL), named after this process.
int CreateTempFile(const std::string& dir, std::string& tempPath) {
    for (int n = 0; n < maxTempAttempts; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, ".kelmira-lab-%ld-%d.png.tmp", static_cast<long>(getpid()), n);
        tempPath = dir + "/" + name;
        const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// The whole PNG in a new temporary file in dir, on the disk; its path in
// tempPath. On failure nothing is left behind and `error` says why (after
// "<name>: ", which the caller adds).
bool WriteTempPng(const std::string& dir, int width, int height, int channels, const unsigned char* pixels,
                  std::string& tempPath, std::string& error) {
    const int fd = CreateTempFile(dir, tempPath);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    FdSink sink{fd, 0};
    bool written = false;
    {
        const FileSizeSignalIgnored signalIgnored;
        stbi_flip_vertically_on_write(1);
        const int encoded = stbi_write_png_to_func(WriteToFd, &sink, width, height, channels, pixels, width * channels);
        stbi_flip_vertically_on_write(0);
        if (encoded == 0) {
            error = "PNG encoding failed";
        } else if (sink.error != 0) {
            error = std::string("write failed: ") + std::strerror(sink.error);
        } else if (fsync(fd) != 0 && errno != EINVAL) {  // EINVAL: a file system that cannot sync
            error = std::string("write failed: ") + std::strerror(errno);
        } else {
            written = true;
        }
    }
    if (close(fd) != 0 && written) {
        error = std::string("write failed: ") + std::strerror(errno);
        written = false;
    }
    if (!written) {
        unlink(tempPath.c_str());
    }
    return written;
}

// Gives the finished temporary file the target's name; without `replace`
// never over an existing file (EEXIST then). 0 or the errno.
int Publish(const std::string& tempPath, const std::string& path, bool replace) {
    if (replace) {
        return rename(tempPath.c_str(), path.c_str()) == 0 ? 0 : errno;
    }
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, tempPath.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
#endif
    // A file system without an exclusive rename: a second name, which link()
    // never puts over an existing file, then the temporary name goes.
    if (link(tempPath.c_str(), path.c_str()) != 0) {
        return errno;
    }
    unlink(tempPath.c_str());
    return 0;
}

// The picture of `channels` bytes a pixel at path, as WritePngFileBottomUp.
PngWrite WritePng(const std::string& path, int width, int height, int channels, const unsigned char* pixels,
                  bool replace, std::string& error) {
    PngWrite refusal = PngWrite::Failed;
    if (!PngTargetAllowed(path, replace, refusal, error)) {
        return refusal;
    }
    std::string tempPath;
    std::string reason;
    if (!WriteTempPng(FolderOf(path), width, height, channels, pixels, tempPath, reason)) {
        error = path + ": " + reason;
        return PngWrite::Failed;
    }
    // Looked at again as late as can be: what is there may have changed
    // while the picture was written.
    if (replace && !PngTargetAllowed(path, replace, refusal, error)) {
        unlink(tempPath.c_str());
        return refusal;
    }
    const int published = Publish(tempPath, path, replace);
    if (published == 0) {
        return PngWrite::Written;
    }
    unlink(tempPath.c_str());
    if (published == EEXIST && !replace) {
        error = path + " exists";
        return PngWrite::Exists;
    }
    error = path + ": " + std::strerror(published);
    return PngWrite::Failed;
}

}  // namespace

bool PngTargetAllowed(const std::string& path, bool replace, PngWrite& refusal, std::string& error) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        return true;
    }
    if (!replace) {
        refusal = PngWrite::Exists;
        error = path + " exists";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        refusal = PngWrite::Failed;
        error = path + " is " + KindOf(st.st_mode) +
            ", not a regular file: not replaced (--overwrite replaces regular files only)";
        return false;
    }
    return true;
}

bool SameOutputPath(const std::string& a, const std::string& b) {
    if (NameOf(a) != NameOf(b)) {
        return false;
    }
    const std::string folderA = FolderOf(a);
    const std::string folderB = FolderOf(b);
    struct stat stA {};
    struct stat stB {};
    const bool seenA = stat(folderA.c_str(), &stA) == 0;
    const bool seenB = stat(folderB.c_str(), &stB) == 0;
    if (seenA && seenB) {
        return stA.st_dev == stB.st_dev && stA.st_ino == stB.st_ino;
    }
    return !seenA && !seenB && PlainFolderText(folderA) == PlainFolderText(folderB);
}

PngWrite WritePngFileBottomUp(const std::string& path, int width, int height, const unsigned char* rgb, bool replace,
                              std::string& error) {
    return WritePng(path, width, height, 3, rgb, replace, error);
}

PngWrite WriteGreyPngFileBottomUp(const std::string& path, int width, int height, const unsigned char* grey,
                                  bool replace, std::string& error) {
    return WritePng(path, width, height, 1, grey, replace, error);
}

bool WriteNextScreenshotPng(const std::string& dir, int width, int height, const unsigned char* rgb, std::string& path,
                            std::string& error) {
    int number = 1;
    while (number <= maxScreenshotNumber && Exists(NumberedName(dir, number))) {
        ++number;
    }
    const std::string allTaken = dir + ": kelmira-lab-0001.png to kelmira-lab-9999.png all exist";
    if (number > maxScreenshotNumber) {
        error = allTaken;
        return false;
    }
    std::string tempPath;
    std::string reason;
    if (!WriteTempPng(dir, width, height, 3, rgb, tempPath, reason)) {
        error = NumberedName(dir, number) + ": " + reason;
        return false;
    }
    for (; number <= maxScreenshotNumber; ++number) {
        const std::string candidate = NumberedName(dir, number);
        const int published = Publish(tempPath, candidate, false);
        if (published == 0) {
            path = candidate;
            return true;
        }
        if (published != EEXIST) {
            unlink(tempPath.c_str());
            error = candidate + ": " + std::strerror(published);
            return false;
        }
    }
    unlink(tempPath.c_str());
    error = allTaken;
    return false;
}
