#include "Recording.h"

#include "PngFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::string ParentOf(const std::string& dir) {
    std::size_t end = dir.size();
    while (end > 1 && dir[end - 1] == '/') {
        --end;  // "out/frames/" is "out/frames"
    }
    const std::size_t slash = dir.rfind('/', end - 1);
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : dir.substr(0, slash);
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string RecordFramePath(const std::string& dir, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", frame);
    return dir + (!dir.empty() && dir.back() == '/' ? "" : "/") + name;
}

bool CheckRecordTarget(const std::string& dir, int frames, bool replace, std::string& error) {
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            error = dir + ": " + std::strerror(errno);
            return false;
        }
        if (!IsFolder(ParentOf(dir))) {
            error = dir + ": no such folder, and " + ParentOf(dir) + " is not a folder to make it in";
            return false;
        }
        return true;  // made before the first frame; nothing in it to replace
    }
    if (!IsFolder(dir)) {
        error = dir + " is not a folder";
        return false;
    }
    for (int frame = 1; frame <= frames; ++frame) {
        PngWrite refusal = PngWrite::Failed;
        if (!PngTargetAllowed(RecordFramePath(dir, frame), replace, refusal, error)) {
            if (refusal == PngWrite::Exists) {
                error += ": not replaced (--overwrite replaces it)";
            }
            return false;
        }
    }
    return true;
}

bool MakeRecordFolder(const std::string& dir, std::string& error) {
    if (mkdir(dir.c_str(), 0777) == 0 || (errno == EEXIST && IsFolder(dir))) {
        return true;
    }
    error = dir + ": " + std::strerror(errno);
    return false;
}
