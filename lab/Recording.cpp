/*
 * Names a recording's frame files, checks those names ahead of the run and makes the folder.
 * CheckRecordTarget only looks and creates nothing, so a missing folder still needs
 * MakeRecordFolder before a frame can be written.
 */
#include "Recording.h"

#include "LabFiles.h"
#include "PngFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

std::string RecordFramePath(const std::string& dir, int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", frame);
    return JoinPath(dir, name);
}

bool CheckRecordTarget(const std::string& dir, int frames, bool replace, std::string& error) {
    PathKind kind = PathKind::missing;
    if (const int looked = LookAtPath(dir, kind); looked != 0) {
        error = dir + ": " + std::strerror(looked);
        return false;
    }
    if (kind == PathKind::missing) {
        const std::string parent = FolderOfPath(dir);
        if (!IsFolderPath(parent)) {
            error = dir + ": no such folder, and " + parent + " is not a folder to make it in";
            return false;
        }
        return true;  // made before the first frame; nothing in it to replace
    }
    if (!IsFolderPath(dir)) {
        error = dir + " is not a folder";
        return false;
    }
    // Stops at the first refused name, so error speaks of one frame only.
    for (int frame = 1; frame <= frames; ++frame) {
        PngWrite refusal = PngWrite::Failed;
        if (!PngTargetAllowed(RecordFramePath(dir, frame), replace, refusal, error)) {
            // Exists is returned only without replace, the one case where the option would help.
            if (refusal == PngWrite::Exists) {
                error += ": not replaced (--overwrite replaces it)";
            }
            return false;
        }
    }
    return true;
}

bool MakeRecordFolder(const std::string& dir, std::string& error) {
    const int made = MakeFolder(dir);
    // EEXIST counts as success when a folder is there, so recording into an existing folder works.
    if (made == 0 || (made == EEXIST && IsFolderPath(dir))) {
        return true;
    }
    error = dir + ": " + std::strerror(made);
    return false;
}
