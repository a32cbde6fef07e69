/*
 * Carries out the file calls with POSIX functions, handing back errno straight after the call that
 * failed. A file descriptor goes from CreateNewFile through WriteToFile to SyncAndClose, which
 * ends its use. The one state shared between calls is the saved signal action, so
 * IgnoreFileSizeSignal must come before RestoreFileSizeSignal and the two do not nest.
 */
#include "LabFiles.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// The file size signal's action while IgnoreFileSizeSignal holds.
struct sigaction fileSizeSignalBefore {};

}  // namespace

int LookAtPath(const std::string& path, PathKind& kind) {
    kind = PathKind::missing;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        // A missing name is an answer, not an error: 0 with kind missing. A name below a regular
        // file gives ENOTDIR, which is returned.
        return errno == ENOENT ? 0 : errno;
    }
    kind = S_ISREG(st.st_mode)    ? PathKind::file
        : S_ISDIR(st.st_mode)     ? PathKind::folder
        : S_ISLNK(st.st_mode)     ? PathKind::link
        : S_ISFIFO(st.st_mode)    ? PathKind::fifo
        : S_ISCHR(st.st_mode)     ? PathKind::characterDevice
        : S_ISBLK(st.st_mode)     ? PathKind::blockDevice
        : S_ISSOCK(st.st_mode)    ? PathKind::socket
                                  : PathKind::other;
    return 0;
}

bool IsRegularFilePath(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IdentifyPath(const std::string& path, FileIdentity& identity) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return false;
    }
    identity = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    return true;
}

bool IsFolderPath(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    return dir + (!dir.empty() && dir.back() == '/' ? "" : "/") + name;
}

std::string FolderOfPath(const std::string& path) {
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') {
        --end;  // "out/frames/" is "out/frames"
    }
    // "out/frames/" has end 10 and its slash at 3, giving "out"; "/out" has its slash at 0 and
    // gives "/". An empty path gives ".".
    const std::size_t slash = end == 0 ? std::string::npos : path.rfind('/', end - 1);
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOfPath(const std::string& path) {
    // A path ending in a slash has an empty last name.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int MakeFolder(const std::string& path) { return mkdir(path.c_str(), 0777) == 0 ? 0 : errno; }

int CreateNewFile(const std::string& path, int& fd) {
    // O_CREAT with O_EXCL makes the test for an existing name and the creation one step, so two
    // processes cannot both get the same name. A symbolic link at the name counts as existing.
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd >= 0 ? 0 : errno;
}

int WriteToFile(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write of 0 bytes becomes EIO; going on would repeat it without end.
            return n < 0 ? errno : EIO;
        }
        // write may take fewer bytes than asked, so the rest is offered again from where it
        // stopped.
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

int SyncAndClose(int fd) {
    int error = 0;
    if (fsync(fd) != 0 && errno != EINVAL) {  // EINVAL: a file system that cannot sync
        error = errno;
    }
    // The descriptor is closed whatever the sync gave, and a sync error is kept over a close
    // error.
    if (close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

int RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0 ? 0 : errno; }

int RenameFile(const std::string& from, const std::string& to, bool replace) {
    if (replace) {
        return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // These two mean that the file system or the kernel lacks the flag, so the link way below is
    // tried. Any other error, EEXIST among them, is final.
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
#endif
    // A file system without an exclusive rename: a second name, which link()
    // never puts over an existing file, then the first name goes.
    if (link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    // The new name is in place by now, so a failure to drop the old one is not reported.
    unlink(from.c_str());
    return 0;
}

long ProcessNumber() { return static_cast<long>(getpid()); }

std::FILE* OpenScratchFile() { return std::tmpfile(); }

int MakeScratchFolder(std::string& path) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kelmira-lab-XXXXXX";
    // mkdtemp writes the chosen letters over the X's in the string itself, and `path` is set only
    // once the folder exists.
    if (mkdtemp(&pattern[0]) == nullptr) {
        return errno;
    }
    path = pattern;
    return 0;
}

int RemoveEmptyFolder(const std::string& path) { return rmdir(path.c_str()) == 0 ? 0 : errno; }

int ChangeFolder(const std::string& path) { return chdir(path.c_str()) == 0 ? 0 : errno; }

int CurrentFolder(std::string& path) {
    std::string buffer(4096, '\0');
    while (getcwd(&buffer[0], buffer.size()) == nullptr) {
        // The buffer doubles from 4096 bytes while the path does not fit, with 2 MiB the last size
        // tried.
        if (errno != ERANGE || buffer.size() > (1u << 20)) {
            return errno;
        }
        buffer.resize(buffer.size() * 2);
    }
    // Going through c_str() cuts the string at the terminator and drops the unused rest of the
    // buffer.
    path = buffer.c_str();
    return 0;
}

void IgnoreFileSizeSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // With the signal ignored, write returns EFBIG, which WriteToFile passes on. A second call
    // before the restore would save the ignoring action as the earlier one.
    sigaction(SIGXFSZ, &ignore, &fileSizeSignalBefore);
}

void RestoreFileSizeSignal() { sigaction(SIGXFSZ, &fileSizeSignalBefore, nullptr); }
