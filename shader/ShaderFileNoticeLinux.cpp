// The notice on Linux: one inotify descriptor, read without blocking, with a
// watch on the folder the path names and, where the path is a link, one on
// the folder of the file it points to.
#include "ShaderFileNotice.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)

#include <limits.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The words listened for: a file made, written, closed after writing, renamed
// onto the name or away from it, removed, its times or rights changed; and
// the folder itself moved or removed.
constexpr std::uint32_t listened = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
    IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

struct Place {
    std::string folder;
    std::string name;
};

Place PlaceOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Where the link at path leads: the file at the end of every link, or where
// that file does not exist yet, the first link's own target.
std::string LinkTarget(const std::string& path) {
    if (char* real = realpath(path.c_str(), nullptr)) {
        std::string target = real;
        std::free(real);
        return target;
    }
    char buffer[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer)) {
        return "";
    }
    const std::string target(buffer, static_cast<std::size_t>(n));
    return target[0] == '/' ? target : PlaceOf(path).folder + "/" + target;
}

// What one word does to the file's state. A time or rights change
// (IN_ATTRIB) leaves it as it was.
void Apply(std::uint32_t mask, NoticedChanges& file) {
    if (mask & IN_MOVED_TO) {
        file.replaced = true;
        file.writing = false;
    } else if (mask & (IN_CREATE | IN_MODIFY)) {
        file.replaced = false;
        file.writing = true;
    } else if (mask & IN_CLOSE_WRITE) {
        file.writing = false;
    } else if (mask & (IN_DELETE | IN_MOVED_FROM)) {
        file.replaced = false;
        file.writing = false;
    }
}

}  // namespace

// Everything the notice holds; the watches' numbers are inotify's.
struct FileNotice::State {
    std::string path;        // as opened
    int fd = -1;             // inotify's, non-blocking
    int folder = -1;         // the watch on the folder the path names; -1: none
    std::string name;        // the file's name there
    int target = -1;         // where the path is a link: the watch on the folder it leads to (may be `folder`)
    std::string targetName;  // the name the link leads to there
    bool link = false;       // the path was a link when last watched
    NoticedChanges file;     // replaced and writing after the last word (changed unused)

    // Sets the watches for where the path leads now and drops those no
    // longer needed; a folder watched before keeps its watch and the file
    // its state.
    void Watch() {
        const Place place = PlaceOf(path);
        const int newFolder = inotify_add_watch(fd, place.folder.c_str(), listened);
        struct stat s;
        const bool newLink = lstat(path.c_str(), &s) == 0 && S_ISLNK(s.st_mode);
        int newTarget = -1;
        Place to;
        if (newLink) {
            to = PlaceOf(LinkTarget(path));
            newTarget = to.name.empty() ? -1 : inotify_add_watch(fd, to.folder.c_str(), listened);
        }
        for (const int old : {folder, target}) {
            if (old >= 0 && old != newFolder && old != newTarget) {
                inotify_rm_watch(fd, old);
            }
        }
        if (newFolder != folder || newTarget != target || to.name != targetName) {
            file = NoticedChanges{};  // another file now: nothing known of it
        }
        folder = newFolder;
        name = place.name;
        target = newTarget;
        targetName = newTarget >= 0 ? to.name : std::string();
        link = newLink;
    }

    NoticedChanges Take() {
        NoticedChanges taken = file;
        taken.changed = false;
        bool watchAgain = false;  // the link or a folder on the way changed
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                break;  // EAGAIN: no more words
            }
            for (ssize_t at = 0; at < n;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    taken = NoticedChanges{true, false, false};  // words lost: nothing known
                    continue;
                }
                const bool inFolder = event->wd == folder;
                const bool inTarget = event->wd == target;
                if (!inFolder && !inTarget) {
                    continue;  // a watch dropped
                }
                if (event->len == 0) {  // the folder itself moved or went
                    taken.changed = true;
                    watchAgain = true;
                    continue;
                }
                const bool onName = inFolder && name == event->name;
                if (!onName && !(inTarget && targetName == event->name)) {
                    continue;
                }
                taken.changed = true;
                Apply(event->mask, taken);
                // A link put under the name, or a link there changed: it may lead elsewhere now.
                watchAgain |= onName && (link || (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0);
            }
        }
        if (watchAgain) {
            Watch();
        }
        file = NoticedChanges{false, taken.replaced, taken.writing};
        return taken;
    }
};

FileNotice::FileNotice() = default;

FileNotice::~FileNotice() { Close(); }

bool FileNotice::Open(const char* path) {
    Close();
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        return false;  // no inotify, or no instance left for this user
    }
    state_ = std::make_unique<State>();
    state_->fd = fd;
    state_->path = path;
    state_->Watch();
    if (state_->folder < 0 && state_->target < 0) {
        Close();
        return false;
    }
    return true;
}

void FileNotice::Renew() {
    if (state_ != nullptr) {
        state_->Watch();
    }
}

NoticedChanges FileNotice::Take() { return state_ != nullptr ? state_->Take() : NoticedChanges{}; }

void FileNotice::Close() {
    if (state_ != nullptr) {
        close(state_->fd);
        state_.reset();
    }
}

#endif  // Linux
