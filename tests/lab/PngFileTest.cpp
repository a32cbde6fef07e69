// The Lab's picture files, without GL: a PNG written from GL's bottom-up rows
// reads back top row first; a picture never replaces a file unless asked,
// and then only a regular file; a screenshot's numbered name never does; and a write that fails half-way (a
// file size limit, as `ulimit -f` sets) leaves the target as it was and no
// temporary file behind.
#include "PngFile.h"
#include "TestImages.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Each call makes a separate directory, so names left by one case cannot affect another. mkdtemp
// fills in the X's inside pattern.
std::string TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/kelmira-png-test-XXXXXX";
    EXPECT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    return pattern;
}

// Creates the file or empties an existing one; the temporary stream is flushed and closed before
// the function returns.
void Touch(const std::string& path, const std::string& content) { std::ofstream(path) << content; }

std::string Content(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lists hidden names too, so a leftover temporary file shows up even if its name starts with a
// dot. A directory that cannot be opened gives an empty set.
std::set<std::string> Names(const std::string& dir) {
    std::set<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) {
        return names;
    }
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") {
            names.insert(name);
        }
    }
    closedir(d);
    return names;
}

// 64 x 64 pixels of noise: a PNG of about 12 KB, which does not compress away.
constexpr int noiseSide = 64;
// The seed is fixed, so each call returns the same bytes and HoldsNoise can make its reference
// again instead of being handed one.
std::vector<unsigned char> Noise() {
    std::vector<unsigned char> rgb(noiseSide * noiseSide * 3);
    unsigned state = 12345;
    for (unsigned char& c : rgb) {
        // Unsigned arithmetic wraps at 32 bits by definition. The first state is 3554416254, and
        // its bits 16 to 23 give the byte 220; the lowest bits are passed over because they repeat
        // after short cycles.
        state = state * 1103515245u + 12345u;
        c = static_cast<unsigned char>(state >> 16);
    }
    return rgb;
}

// Noise() as a PNG file holds it: the rows upside down.
bool HoldsNoise(const std::string& path) {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> read;
    // The size is checked before any row is compared, because the ranges below assume 64 rows of
    // 192 bytes.
    if (!ReadPngRgb(path, width, height, read) || width != noiseSide || height != noiseSide) {
        return false;
    }
    const std::vector<unsigned char> bottomUp = Noise();
    const std::size_t row = noiseSide * 3;
    for (std::size_t r = 0; r < noiseSide; ++r) {
        // File row 0 is compared with the last row of the noise, at byte 63 * 192 = 12096, and
        // file row 63 with the noise's first.
        if (!std::equal(read.begin() + static_cast<long>(r * row), read.begin() + static_cast<long>((r + 1) * row),
                        bottomUp.begin() + static_cast<long>((noiseSide - 1 - r) * row))) {
            return false;
        }
    }
    return true;
}

// Runs `write` in a child process whose files may grow to at most
// `sizeLimit` bytes (0: no limit), as under `ulimit -f`, and hands back what
// it returned and its error text. The limit stays with the child.
struct ChildResult {
    // True only for a normal exit with code 0. A child ended by a signal, or one that could not
    // send its whole message, leaves this false and result at -1.
    bool exited = false;
    int result = -1;
    std::string error;
};
ChildResult InChild(long sizeLimit, const std::function<int(std::string&)>& write) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    // Text still in the buffer would be copied into the child by the fork.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (sizeLimit > 0) {
            const rlimit limit{static_cast<rlim_t>(sizeLimit), static_cast<rlim_t>(sizeLimit)};
            // Growing a file past this limit raises SIGXFSZ, which by default ends the process. A
            // write that neither blocks nor ignores that signal therefore shows up as exited being
            // false, not as an error text.
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::string error;
        const int result = write(error);
        // The number comes first and ends at the first newline, so the error text may hold
        // newlines of its own. A result of 0 without an error travels as "0" and a newline.
        const std::string message = std::to_string(result) + "\n" + error;
        const bool sent = ::write(fds[1], message.data(), message.size()) == static_cast<ssize_t>(message.size());
        _exit(sent ? 0 : 4);
    }
    // With this end still open in the parent, the loop below would wait for ever, as end of file
    // comes only when no writer is left.
    close(fds[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        message.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    ChildResult child;
    int status = 0;
    // Waits after the pipe is drained; waiting first could lock up both processes if the message
    // were larger than the pipe holds.
    child.exited = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const std::size_t newline = message.find('\n');
    if (child.exited && newline != std::string::npos) {
        child.result = std::atoi(message.substr(0, newline).c_str());
        child.error = message.substr(newline + 1);
    }
    return child;
}

// Each pixel has its own values, so a swapped row, a mirrored row or a changed channel order would
// all fail. The rows are packed without padding: a writer that expected them rounded up to 12
// bytes would read the top row from the wrong place.
TEST(PngFile, BottomUpRowsComeOutTopRowFirst) {
    // 3 x 2 pixels (9 bytes a row: not a multiple of 4), the bottom row first.
    const std::vector<unsigned char> bottomUp = {
        10, 11, 12, 20, 21, 22, 30, 31, 32,  // bottom row
        40, 41, 42, 50, 51, 52, 60, 61, 62,  // top row
    };
    const std::string path = TempDir() + "/tiny.png";
    std::string error;
    ASSERT_EQ(WritePngFileBottomUp(path, 3, 2, bottomUp.data(), false, error), PngWrite::Written) << error;

    int width = 0;
    int height = 0;
    std::vector<unsigned char> read;
    ASSERT_TRUE(ReadPngRgb(path, width, height, read));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    const std::vector<unsigned char> topDown = {
        40, 41, 42, 50, 51, 52, 60, 61, 62, 10, 11, 12, 20, 21, 22, 30, 31, 32,
    };
    EXPECT_EQ(read, topDown);
}

TEST(PngFile, WriteFailureIsReportedWithThePath) {
    const std::string path = TempDir() + "/no/such/dir/x.png";
    const unsigned char pixel[3] = {1, 2, 3};
    std::string error;
    EXPECT_EQ(WritePngFileBottomUp(path, 1, 1, pixel, false, error), PngWrite::Failed);
    // The reason is the system's own text for a missing directory, after the path exactly as the
    // caller gave it.
    EXPECT_EQ(error, path + ": No such file or directory");
}

// What lies at the target's name before the write.
enum class Target { None, File, Directory };
// What must lie there afterwards: Earlier is the text put there by Touch, Picture is the complete
// noise image.
enum class After { Nothing, Earlier, Picture, Directory };

struct OverwriteCase {
    const char* name;
    Target existing;
    bool replace;
    long sizeLimit;  // bytes a file may grow to; 0: no limit
    PngWrite result;
    // Compared for results other than Written; a successful write must leave the error text empty.
    const char* error;  // after the path
    After after;
};

// Whatever happens, the folder holds nothing but the target afterwards.
TEST(PngFile, ReplacesOnlyWhenAskedAndAFailedWriteLeavesTheTargetAsItWas) {
    // The limit of 1000 bytes is far below the roughly 12 KB picture, so those writes break off
    // part of the way through. The row that keeps an existing file under that limit still expects
    // Exists: the taken name is reported, not the size.
    const OverwriteCase cases[] = {
        {"new", Target::None, false, 0, PngWrite::Written, "", After::Picture},
        {"existing kept", Target::File, false, 0, PngWrite::Exists, " exists", After::Earlier},
        {"existing replaced", Target::File, true, 0, PngWrite::Written, "", After::Picture},
        {"existing, too large to replace", Target::File, true, 1000, PngWrite::Failed, ": write failed: File too large",
         After::Earlier},
        {"new, too large", Target::None, false, 1000, PngWrite::Failed, ": write failed: File too large",
         After::Nothing},
        {"existing kept, too large anyway", Target::File, false, 1000, PngWrite::Exists, " exists", After::Earlier},
        {"a directory kept", Target::Directory, false, 0, PngWrite::Exists, " exists", After::Directory},
        {"a directory cannot be replaced", Target::Directory, true, 0, PngWrite::Failed,
         " is a folder, not a regular file: not replaced (--overwrite replaces regular files only)", After::Directory},
    };
    const std::vector<unsigned char> noise = Noise();
    for (const OverwriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = TempDir();
        const std::string path = dir + "/picture.png";
        if (c.existing == Target::File) {
            Touch(path, "earlier");
        } else if (c.existing == Target::Directory) {
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        }
        // Runs in the child, so changes to captured variables stay there; only the number and the
        // error text come back. The files themselves are shared, which lets the parent inspect the
        // folder afterwards.
        const ChildResult child = InChild(c.sizeLimit, [&](std::string& error) {
            return static_cast<int>(WritePngFileBottomUp(path, noiseSide, noiseSide, noise.data(), c.replace, error));
        });
        ASSERT_TRUE(child.exited);
        EXPECT_EQ(child.result, static_cast<int>(c.result));
        EXPECT_EQ(child.error, c.result == PngWrite::Written ? "" : path + c.error);

        // Comparing the whole listing, not just the target, is what catches a temporary file left
        // beside it.
        EXPECT_EQ(Names(dir),
                  c.after == After::Nothing ? std::set<std::string>{} : std::set<std::string>{"picture.png"});
        struct stat st {};
        switch (c.after) {
        case After::Nothing:
            break;
        case After::Earlier:
            EXPECT_EQ(Content(path), "earlier");
            break;
        case After::Picture:
            EXPECT_TRUE(HoldsNoise(path));
            break;
        case After::Directory:
            EXPECT_TRUE(stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
            break;
        }
    }
}

// lstat reports a symbolic link as a link instead of following it. Nothing at the path gives 0,
// which matches none of the types expected below.
mode_t TypeAt(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// bind creates the socket's name in the file system, and the name stays after the descriptor is
// closed, so nothing has to keep it open.
bool MakeSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating null must fit as well, so a path as long as the array is already refused; a
    // long TMPDIR can lead here.
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return bound;
}

// kind carries its own article, as in "a FIFO", because it is placed straight into the sentence.
std::string NotReplaced(const std::string& path, const char* kind) {
    return path + " is " + kind + ", not a regular file: not replaced (--overwrite replaces regular files only)";
}

// Replacing is for a regular file: anything else at the name stays as it is,
// and the picture is not written anywhere else either.
TEST(PngFile, OnlyARegularFileIsReplaced) {
    // kind is both the trace label and the wording expected in the error; type is the file type
    // that must still be found at the path after the refusal.
    struct Case {
        const char* kind;
        mode_t type;
        std::function<bool(const std::string& dir, const std::string& path)> make;
    };
    const Case cases[] = {
        {"a FIFO", S_IFIFO, [](const std::string&, const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }},
        {"a socket", S_IFSOCK, [](const std::string&, const std::string& p) { return MakeSocket(p); }},
        {"a folder", S_IFDIR, [](const std::string&, const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }},
        {"a symbolic link", S_IFLNK,
         [](const std::string& d, const std::string& p) {
             // The link's text is relative and resolves inside the test's folder. This link leads
             // to a regular file, the next case's to nothing; both must be refused as links,
             // whatever they lead to.
             Touch(d + "/target", "earlier");
             return symlink("target", p.c_str()) == 0;
         }},
        {"a symbolic link", S_IFLNK,
         [](const std::string&, const std::string& p) { return symlink("nowhere", p.c_str()) == 0; }},
    };
    const std::vector<unsigned char> noise = Noise();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string dir = TempDir();
        const std::string path = dir + "/picture.png";
        ASSERT_TRUE(c.make(dir, path)) << std::strerror(errno);
        // Taken after make, so it includes the extra target file of the first link case.
        const std::set<std::string> before = Names(dir);
        std::string error;
        EXPECT_EQ(WritePngFileBottomUp(path, noiseSide, noiseSide, noise.data(), true, error), PngWrite::Failed);
        EXPECT_EQ(error, NotReplaced(path, c.kind));
        EXPECT_EQ(TypeAt(path), c.type);
        EXPECT_EQ(Names(dir), before) << "a temporary file is left";
        // Present in the first link case only. Its old text shows that the picture was not written
        // through the link.
        if (before.count("target") != 0) {
            EXPECT_EQ(Content(dir + "/target"), "earlier");
        }
        // Removes a link itself, not what it points to.
        std::filesystem::remove_all(dir);
    }
}

// A device node of our own (the numbers of /dev/null), in the test's folder:
// making one needs root, as the fault does.
TEST(PngFile, ADeviceNodeIsNeverReplaced) {
    const std::string dir = TempDir();
    const std::string path = dir + "/null";
    if (mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
        // Saved at once, because removing the folder may change errno before the message is built.
        const int why = errno;
        std::filesystem::remove_all(dir);
        // Skipping also returns from the test, so nothing below runs without the node.
        GTEST_SKIP() << "making a device node needs root (CAP_MKNOD): " << std::strerror(why);
    }
    const std::vector<unsigned char> noise = Noise();
    std::string error;
    EXPECT_EQ(WritePngFileBottomUp(path, noiseSide, noiseSide, noise.data(), true, error), PngWrite::Failed);
    EXPECT_EQ(error, NotReplaced(path, "a character device"));
    struct stat st {};
    // An assertion, not an expectation, because the next checks read st.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // The type alone would also fit another character device; the device number shows that it is
    // still the same node.
    EXPECT_EQ(st.st_rdev, makedev(1, 3));
    EXPECT_EQ(Names(dir), std::set<std::string>{"null"});
    std::filesystem::remove_all(dir);
}

// Each case fills a new folder, asks for the next screenshot, then checks the chosen name, the
// picture and all the files that were there before.
TEST(ScreenshotName, TakesTheFirstFreeNumberAndLeavesEveryOtherFileAlone) {
    struct Case {
        std::set<std::string> existing;
        const char* next;
    };
    // The third case has a gap: with 1, 2 and 4 taken the answer is 3, not one past the highest.
    // In the last, kelmira-lab-1.png does not use up number 1, since names are matched with four
    // digits.
    const Case cases[] = {
        {{}, "kelmira-lab-0001.png"},
        {{"kelmira-lab-0001.png"}, "kelmira-lab-0002.png"},
        {{"kelmira-lab-0001.png", "kelmira-lab-0002.png", "kelmira-lab-0004.png"}, "kelmira-lab-0003.png"},
        {{"kelmira-lab-1.png", "other.png"}, "kelmira-lab-0001.png"},
    };
    const std::vector<unsigned char> noise = Noise();
    for (const Case& c : cases) {
        const std::string dir = TempDir();
        for (const std::string& name : c.existing) {
            // Each file's text holds its own name, so files that were swapped or overwritten would
            // be noticed.
            Touch(dir + "/" + name, "earlier " + name);
        }
        std::string path;
        std::string error;
        ASSERT_TRUE(WriteNextScreenshotPng(dir, noiseSide, noiseSide, noise.data(), path, error)) << error;
        EXPECT_EQ(path, dir + "/" + c.next);
        EXPECT_TRUE(HoldsNoise(path));
        for (const std::string& name : c.existing) {
            EXPECT_EQ(Content(dir + "/" + name), "earlier " + name);
        }
        // The folder must hold the old names plus the new one and nothing else.
        std::set<std::string> names = c.existing;
        names.insert(c.next);
        EXPECT_EQ(Names(dir), names) << "a temporary file is left";
    }
}

TEST(ScreenshotName, ADirectoryThatCannotBeWrittenIsReported) {
    std::string path;
    std::string error;
    const unsigned char pixel[3] = {1, 2, 3};
    EXPECT_FALSE(WriteNextScreenshotPng("/no/such/dir", 1, 1, pixel, path, error));
    // The error names the first number tried. A missing folder must end the search with an error,
    // not be taken for a used name and lead on to the next number.
    EXPECT_EQ(error, "/no/such/dir/kelmira-lab-0001.png: No such file or directory");
}

TEST(ScreenshotName, AFailedWriteLeavesNoFileBehind) {
    const std::string dir = TempDir();
    // Takes number 1, so the failing write is aimed at number 2.
    Touch(dir + "/kelmira-lab-0001.png", "earlier");
    const std::vector<unsigned char> noise = Noise();
    // The chosen path stays in the child; the parent learns the name from the error text. Success
    // travels as 1 and failure as 0.
    const ChildResult child = InChild(1000, [&](std::string& error) {
        std::string path;
        return WriteNextScreenshotPng(dir, noiseSide, noiseSide, noise.data(), path, error) ? 1 : 0;
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.result, 0);
    EXPECT_EQ(child.error, dir + "/kelmira-lab-0002.png: write failed: File too large");
    // Neither a partial kelmira-lab-0002.png nor a temporary file may remain, so the number is
    // still free for the next attempt.
    EXPECT_EQ(Names(dir), std::set<std::string>{"kelmira-lab-0001.png"});
    EXPECT_EQ(Content(dir + "/kelmira-lab-0001.png"), "earlier");
}

}  // namespace
