#include "LabReplay.h"

#include "CheckReplay.h"
#include "CheckRun.h"
#include "ConsoleText.h"
#include "Exercises.h"
#include "LabCheck.h"
#include "LabCourse.h"
#include "LabFiles.h"
#include "LabOptions.h"
#include "LabShaderFile.h"
#include "PngFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int maxNumberedNames = 999;  // a difference picture's name, then -2 up to -999

struct Kept {
    std::string outFolder;   // empty: out/course/ of the student's folder
    std::string workFolder;  // the student's folder: names are shown from it
} kept;

// A difference picture the check names now and writes once its run is
// known to be the check's (a run given stand-ins keeps nothing).
struct Pending {
    std::string path;
    RgbPicture picture;
};
std::vector<Pending> pending;

bool Reserved(const std::string& path) {
    for (const Pending& p : pending) {
        if (p.path == path) {
            return true;
        }
    }
    return false;
}

std::string KeepDifference(void* /*context*/, const std::string& fileName, const RgbPicture& picture,
                           std::string& error) {
    const std::string folder =
        !kept.outFolder.empty() ? kept.outFolder : JoinPath(JoinPath(kept.workFolder, "out"), "course");
    if (!MakeFolders(folder, error)) {
        return "";
    }
    for (int n = 1; n <= maxNumberedNames; ++n) {
        const std::string path = JoinPath(folder, NumberedName(fileName, n));
        PathKind kind = PathKind::missing;
        const int failed = LookAtPath(path, kind);
        if (failed != 0) {
            error = path + ": " + std::strerror(failed);
            return "";
        }
        if (kind != PathKind::missing || Reserved(path)) {
            continue;
        }
        pending.push_back({path, picture});
        return ShownPath(path, kept.workFolder);
    }
    error = folder + " holds " + std::to_string(maxNumberedNames) + " of them already";
    return "";
}

// The difference pictures named, written under their names (never over a
// file: one taken meanwhile is left as it is).
void WritePending() {
    for (const Pending& p : pending) {
        // Bottom row first, as the PNG writer takes it.
        const std::size_t row = static_cast<std::size_t>(p.picture.width) * 3;
        std::vector<unsigned char> rgb(p.picture.rgb.size());
        for (int y = 0; y < p.picture.height; ++y) {
            std::memcpy(&rgb[static_cast<std::size_t>(p.picture.height - 1 - y) * row],
                        &p.picture.rgb[static_cast<std::size_t>(y) * row], row);
        }
        std::string why;
        if (WritePngFileBottomUp(p.path, p.picture.width, p.picture.height, rgb.data(), false, why) ==
            PngWrite::Failed) {
            std::fprintf(stderr, "KelmiraLab: %s\n", EscapeControlBytes(why).c_str());
        }
    }
    pending.clear();
}

// The requests written whole: a temporary name beside them, renamed into place.
int WriteRequests(const std::string& folder, const std::string& text) {
    return WriteFileWhole(folder, JoinPath(folder, "requests.json"), "requests", text);
}

}  // namespace

int RunReplayCheck(const LabOptions& options) {
    std::string work;
    if (CurrentFolder(work) != 0) {
        std::fprintf(stderr, "KelmiraLab: --check: the working folder has no name\n");
        return 2;
    }
    const std::string drawn = AbsoluteFolder(options.drawnFolder, work);
    if (!IsFolderPath(drawn)) {
        std::fprintf(stderr, "KelmiraLab: --drawn %s is not a folder\n", EscapeControlBytes(options.drawnFolder).c_str());
        return 2;
    }
    CheckRequest request;
    CourseData course;
    if (!CheckRequestOf(options, work, request, course)) {
        return 2;
    }
    // The shader file the other Lab drew with lies beside its drawings: the
    // worst pixel's line is found in it.
    request.workFolder = drawn;
    kept.outFolder = options.checkOut;
    kept.workFolder = work;
    ReplayState state;
    state.folder = drawn;
    state.kept.keepDifference = KeepDifference;
    const CheckOutcome outcome = RunCheck(request, course, ReplayDrawing(state));
    if (!state.requests.empty()) {
        const int failed = WriteRequests(drawn, ReplayRequestsJson(state));
        if (failed != 0) {
            std::fprintf(stderr, "KelmiraLab: --drawn: %s cannot be written: %s\n",
                         EscapeControlBytes(JoinPath(drawn, "requests.json")).c_str(), std::strerror(failed));
            return 2;
        }
        return replayNeedsDrawings;
    }
    WritePending();
    return SayCheckOutcome(options, outcome);
}
