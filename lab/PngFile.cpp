#include "PngFile.h"

#include <stb_image_write.h>

#include "LabFiles.h"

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
    if (sink.error == 0 && size > 0) {
        sink.error = WriteToFile(sink.fd, data, static_cast<std::size_t>(size));
    }
}

// A write past a file size limit (ulimit -f) fails with EFBIG while this
// lives, instead of ending the program, so the temporary file can still be
// removed.
class FileSizeSignalIgnored {
public:
    FileSizeSignalIgnored() { IgnoreFileSizeSignal(); }
    ~FileSizeSignalIgnored() { RestoreFileSizeSignal(); }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;
};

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

bool Exists(const std::string& path) {
    PathKind kind = PathKind::missing;
    return LookAtPath(path, kind) == 0 && kind != PathKind::missing;
}

std::string NumberedName(const std::string& dir, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "kelmira-lab-%04d.png", number);
    return JoinPath(dir, name);
}

// A new file of our own in dir (O_EXCL), named after this process.
int CreateTempFile(const std::string& dir, std::string& tempPath) {
    for (int n = 0; n < maxTempAttempts; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, ".kelmira-lab-%ld-%d.png.tmp", ProcessNumber(), n);
        tempPath = JoinPath(dir, name);
        int fd = -1;
        const int error = CreateNewFile(tempPath, fd);
        if (error != EEXIST) {
            errno = error;
            return error == 0 ? fd : -1;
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
        } else {
            written = true;
        }
    }
    const int closed = SyncAndClose(fd);
    if (closed != 0 && written) {
        error = std::string("write failed: ") + std::strerror(closed);
        written = false;
    }
    if (!written) {
        RemoveFile(tempPath);
    }
    return written;
}

// Gives the finished temporary file the target's name; without `replace`
// never over an existing file (EEXIST then). 0 or the errno.
int Publish(const std::string& tempPath, const std::string& path, bool replace) {
    return RenameFile(tempPath, path, replace);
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
    if (!WriteTempPng(FolderOfPath(path), width, height, channels, pixels, tempPath, reason)) {
        error = path + ": " + reason;
        return PngWrite::Failed;
    }
    // Looked at again as late as can be: what is there may have changed
    // while the picture was written.
    if (replace && !PngTargetAllowed(path, replace, refusal, error)) {
        RemoveFile(tempPath);
        return refusal;
    }
    const int published = Publish(tempPath, path, replace);
    if (published == 0) {
        return PngWrite::Written;
    }
    RemoveFile(tempPath);
    if (published == EEXIST && !replace) {
        error = path + " exists";
        return PngWrite::Exists;
    }
    error = path + ": " + std::strerror(published);
    return PngWrite::Failed;
}

}  // namespace

bool PngTargetAllowed(const std::string& path, bool replace, PngWrite& refusal, std::string& error) {
    PathKind kind = PathKind::missing;
    if (LookAtPath(path, kind) != 0 || kind == PathKind::missing) {
        return true;
    }
    if (!replace) {
        refusal = PngWrite::Exists;
        error = path + " exists";
        return false;
    }
    if (kind != PathKind::file) {
        refusal = PngWrite::Failed;
        error = path + " is " + PathKindText(kind) +
            ", not a regular file: not replaced (--overwrite replaces regular files only)";
        return false;
    }
    return true;
}

bool SameOutputPath(const std::string& a, const std::string& b) {
    if (NameOfPath(a) != NameOfPath(b)) {
        return false;
    }
    const std::string folderA = FolderOfPath(a);
    const std::string folderB = FolderOfPath(b);
    FileIdentity idA {};
    FileIdentity idB {};
    const bool seenA = IdentifyPath(folderA, idA);
    const bool seenB = IdentifyPath(folderB, idB);
    if (seenA && seenB) {
        return idA == idB;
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
            RemoveFile(tempPath);
            error = candidate + ": " + std::strerror(published);
            return false;
        }
    }
    RemoveFile(tempPath);
    error = allTaken;
    return false;
}
