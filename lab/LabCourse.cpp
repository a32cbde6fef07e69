/*
 * Serves the check's needs around its drawing: it picks the course folder, turns part colours into
 * exact decimals, works out names and paths, and puts files on the disk. The functions keep no
 * state between calls and reach the disk through LabFiles.h, so the platform differences left here
 * are about which paths count as absolute and what separates names. Failures come back as text in
 * an error string or as an errno number.
 */
#include "LabCourse.h"

#include "LabFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int maxTemporaryNames = 100;  // tries at a temporary name of a file written whole

// Only the presence of a reference folder is tested, so an empty one passes too.
bool HoldsCourse(const std::string& folder) { return IsFolderPath(JoinPath(folder, "reference")); }

// The shortest decimal that gives the float back: what its literal says.
double LiteralOf(float value) {
    char text[32];
    // 0.6f prints as "0.6" at one digit and reads back as the same float, so the loop stops there;
    // 0.25f needs two. Nine digits are enough for every finite float.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) {
            break;
        }
    }
    return std::strtod(text, nullptr);
}

bool IsSeparator(char c) {
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

}  // namespace

std::string FindCourseFolder(const CourseSearch& search, std::string& error) {
    if (!search.given.empty()) {
        if (HoldsCourse(search.given)) {
            return search.given;
        }
        error = "--course " + search.given + " is no course: it has no reference/ pictures";
        return "";
    }
    std::vector<std::string> places;
    if (!search.programFolder.empty()) {
        places.push_back(JoinPath(search.programFolder, "course"));
    }
    places.push_back(JoinPath(JoinPath(search.workFolder, "docs"), "course"));
    if (!search.sourceFolder.empty()) {
        places.push_back(JoinPath(JoinPath(search.sourceFolder, "docs"), "course"));
    }
    // The message grows as places fail, so it holds text even when a place is returned: only an
    // empty result means failure.
    error = "the course is not found: no reference/ pictures in ";
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (HoldsCourse(places[i])) {
            return places[i];
        }
        // Three places read "A, B nor C"; testing i == 0 first keeps a single place free of "nor".
        error += (i == 0 ? "" : i + 1 == places.size() ? " nor " : ", ") + places[i];
    }
    error += " (--course DIR names it)";
    return "";
}

std::vector<PartColour> CourseColours(SceneTable<ScenePart> parts) {
    std::vector<PartColour> colours;
    for (const ScenePart& part : parts) {
        colours.push_back({part.name, {LiteralOf(part.color.r), LiteralOf(part.color.g), LiteralOf(part.color.b)}});
    }
    return colours;
}

std::string NumberedName(const std::string& fileName, int n) {
    if (n <= 1) {
        return fileName;
    }
    const std::string suffix = "-" + std::to_string(n);
    // For "01-front-diff.png" this is 13, and n = 2 gives "01-front-diff-2.png". A name under four
    // characters, or with another ending, takes the suffix at its end.
    const std::size_t png = fileName.size() >= 4 ? fileName.size() - 4 : std::string::npos;
    if (png != std::string::npos && fileName.compare(png, 4, ".png") == 0) {
        return fileName.substr(0, png) + suffix + ".png";
    }
    return fileName + suffix;
}

std::string ShownPath(const std::string& path, const std::string& workFolder) {
    std::size_t length = workFolder.size();
    while (length > 1 && IsSeparator(workFolder[length - 1])) {
        --length;  // "/home/me/" is "/home/me"
    }
    // The separator test keeps "/home/me2/x" from counting as inside "/home/me"; its second half
    // serves a root folder, whose last character is itself the separator.
    const bool inside = length > 0 && path.size() > length + 1 && path.compare(0, length, workFolder, 0, length) == 0 &&
        (IsSeparator(path[length]) || IsSeparator(workFolder[length - 1]));
    if (!inside) {
        return path;
    }
    std::size_t from = length;
    while (from < path.size() && IsSeparator(path[from])) {
        ++from;
    }
    std::string shown = path.substr(from);
#ifdef _WIN32
    // As the check's lines are on every system: out/course/01-front-diff.png.
    std::replace(shown.begin(), shown.end(), '\\', '/');
#endif
    return shown;
}

std::string AbsoluteFolder(const std::string& given, const std::string& work) {
#ifdef _WIN32
    const bool absolute = (given.size() >= 3 && given[1] == ':' && (given[2] == '\\' || given[2] == '/')) ||
        (given.size() >= 2 && (given[0] == '\\' || given[0] == '/') && (given[1] == '\\' || given[1] == '/'));
#else
    const bool absolute = !given.empty() && given[0] == '/';
#endif
    return absolute ? given : JoinPath(work, given);
}

bool MakeFolders(const std::string& folder, std::string& error) {
    if (IsFolderPath(folder)) {
        return true;
    }
    const std::string above = FolderOfPath(folder);
    // Parents are made first: "out/course" makes "out" before itself. The recursion ends at an
    // existing folder, at "." or at a root, which is its own parent.
    if (above != folder && !above.empty() && above != "." && !MakeFolders(above, error)) {
        return false;
    }
    const int failed = MakeFolder(folder);
    // EEXIST is no failure if a folder is there now, as when another process made it after the
    // first look.
    if (failed == EEXIST && !IsFolderPath(folder)) {
        error = folder + " is not a folder";
        return false;
    }
    if (failed != 0 && failed != EEXIST) {
        error = folder + ": " + std::strerror(failed);
        return false;
    }
    return true;
}

int WriteFileWhole(const std::string& folder, const std::string& path, const std::string& name,
                   const std::string& data) {
    // Starting at EEXIST lets the loop run; after that only a taken name leads to another try, and
    // any other error ends it.
    int failed = EEXIST;
    std::string temp;
    int fd = -1;
    for (int n = 0; n < maxTemporaryNames && failed == EEXIST; ++n) {
        temp = JoinPath(folder, "." + name + "-" + std::to_string(ProcessNumber()) + "-" + std::to_string(n));
        failed = CreateNewFile(temp, fd);
    }
    if (failed != 0) {
        return failed;
    }
    failed = WriteToFile(fd, data.data(), data.size());
    // The file is synced and closed before the rename, so `path` does not get the new file before
    // its bytes are flushed. The close happens after a failed write too, and the earlier error is
    // the one kept.
    const int closed = SyncAndClose(fd);
    failed = failed != 0 ? failed : closed;
    if (failed == 0) {
        failed = RenameFile(temp, path, true);
    }
    if (failed != 0) {
        // This also covers a failed rename. The removal's own result is dropped so that the caller
        // sees the first error.
        RemoveFile(temp);
    }
    return failed;
}
