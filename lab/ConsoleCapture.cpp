/*
 * Points descriptors 1 and 2 at scratch files and keeps duplicates of the originals, so output is
 * caught below the stdio level. The public calls share the two slots of captured: beginning fills
 * them, reading copies what the files hold so far, ending empties them. Each beginning needs its
 * ending before the next one, since a second would overwrite the saved descriptors.
 */
#include "ConsoleCapture.h"

#include "LabFiles.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>

namespace {

struct SetAside {
    int saved = -1;  // the descriptor as it was
    std::FILE* file = nullptr;
};

SetAside captured[2];  // standard output, standard error

std::FILE* Stream(int fd) { return fd == 1 ? stdout : stderr; }

bool Capture(int fd, SetAside& into) {
    std::FILE* file = OpenScratchFile();
    const int saved = file != nullptr ? dup(fd) : -1;
    // saved is also -1 when there is no scratch file, so dup2 never runs on a null one.
    if (saved < 0 || dup2(fileno(file), fd) < 0) {
        if (saved >= 0) {
            close(saved);
        }
        if (file != nullptr) {
            std::fclose(file);
        }
        return false;
    }
    into.saved = saved;
    into.file = file;
    return true;
}

void Restore(int fd, SetAside& from) {
    if (from.file == nullptr) {
        return;
    }
    // Flushed while the descriptor still leads to the file; any later and the buffered text would
    // land on the console.
    std::fflush(Stream(fd));
    dup2(from.saved, fd);
    close(from.saved);
    std::fclose(from.file);
    from = SetAside{};
}

// The file's bytes from its start; the descriptors share its offset, which
// the read leaves at the end, where the next write goes.
std::string ReadBack(int fd, const SetAside& from) {
    std::string text;
    if (from.file == nullptr) {
        return text;
    }
    std::fflush(Stream(fd));
    const int file = fileno(from.file);
    if (lseek(file, 0, SEEK_SET) != 0) {
        return text;
    }
    char buffer[65536];
    for (;;) {
        const auto got = read(file, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        // Past the cap the loop reads on to the file's end but keeps nothing more.
        if (text.size() < maxCapturedBytes) {
            text.append(buffer, std::min(static_cast<std::size_t>(got), maxCapturedBytes - text.size()));
        }
    }
    lseek(file, 0, SEEK_END);
    return text;
}

}  // namespace

bool BeginConsoleCapture(std::string& error) {
    // Text buffered before the capture belongs to the console, so it goes out before the
    // descriptors move.
    std::fflush(stdout);
    std::fflush(stderr);
    if (!Capture(1, captured[0])) {
        error = "standard output cannot be set aside for the check's own lines";
        return false;
    }
    if (!Capture(2, captured[1])) {
        Restore(1, captured[0]);
        error = "standard error cannot be set aside for the check's own lines";
        return false;
    }
    return true;
}

void CapturedConsole(std::string& out, std::string& err) {
    out = ReadBack(1, captured[0]);
    err = ReadBack(2, captured[1]);
}

void EndConsoleCapture() {
    Restore(2, captured[1]);
    Restore(1, captured[0]);
}
