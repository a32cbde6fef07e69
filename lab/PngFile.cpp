#include "PngFile.h"

#include <stb_image_write.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int maxScreenshotNumber = 9999;

struct FdSink {
    int fd;
    bool failed;
};

// stb hands the encoded file over in pieces.
void WriteToFd(void* context, void* data, int size) {
    FdSink& sink = *static_cast<FdSink*>(context);
    const char* bytes = static_cast<const char*>(data);
    while (size > 0 && !sink.failed) {
        const ssize_t n = write(sink.fd, bytes, static_cast<std::size_t>(size));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            sink.failed = true;
            return;
        }
        bytes += n;
        size -= static_cast<int>(n);
    }
}

}  // namespace

int CreateNextScreenshotFile(const std::string& dir, std::string& path, std::string& error) {
    for (int number = 1; number <= maxScreenshotNumber; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "kelmira-lab-%04d.png", number);
        const std::string candidate = dir + "/" + name;
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            path = candidate;
            return fd;
        }
        if (errno != EEXIST) {
            error = candidate + ": " + std::strerror(errno);
            return -1;
        }
    }
    error = dir + ": kelmira-lab-0001.png to kelmira-lab-9999.png all exist";
    return -1;
}

bool WritePngBottomUp(int fd, int width, int height, const unsigned char* rgb, std::string& error) {
    FdSink sink{fd, false};
    stbi_flip_vertically_on_write(1);
    const int ok = stbi_write_png_to_func(WriteToFd, &sink, width, height, 3, rgb, width * 3);
    stbi_flip_vertically_on_write(0);
    if (ok == 0 || sink.failed) {
        error = sink.failed ? std::string("write failed: ") + std::strerror(errno) : "PNG encoding failed";
        return false;
    }
    return true;
}

bool WritePngFileBottomUp(const std::string& path, int width, int height, const unsigned char* rgb,
                          std::string& error) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = WritePngBottomUp(fd, width, height, rgb, error);
    if (close(fd) != 0 && written) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (!written) {
        error = path + ": " + error;
    }
    return written;
}
