/*
 * Checks a run's output paths in two stages: first against each other, then against what may be
 * written. A clash of names is therefore reported even when a target is also taken, and the first
 * problem found ends the check with its reason in error.
 */
#include "OutputTargets.h"

#include "LabFiles.h"
#include "PngFile.h"
#include "Recording.h"

#include <cstdio>

namespace {

// The frame of the recording that `path` names, or 0.
int RecordedFrameAt(const LabOptions& options, const std::string& path) {
    if (options.recordDir.empty()) {
        return 0;
    }
    const std::string name = NameOfPath(path);
    int frame = 0;
    char end = 0;
    // The length fits "frame-0012.png" exactly. A result of 1 proves only that the number was
    // read, since sscanf returns it even if ".png" fails to match; the path comparison below
    // settles the rest.
    if (name.size() != 14 || std::sscanf(name.c_str(), "frame-%4d.png%c", &frame, &end) != 1 || frame < 1 ||
        frame > options.frames) {
        return 0;
    }
    return SameOutputPath(path, RecordFramePath(options.recordDir, frame)) ? frame : 0;
}

}  // namespace

OutputTargets CheckOutputTargets(const LabOptions& options, std::string& error) {
    if (!options.screenshotPath.empty() && !options.partMapPath.empty() &&
        SameOutputPath(options.screenshotPath, options.partMapPath)) {
        error = "--screenshot and --part-map name the same file";
        return OutputTargets::OneFile;
    }
    const struct {
        const char* option;
        const std::string& path;
    } outputs[] = {{"--screenshot", options.screenshotPath}, {"--part-map", options.partMapPath}};
    for (const auto& output : outputs) {
        if (const int frame = RecordedFrameAt(options, output.path); frame > 0) {
            error = std::string(output.option) + " names frame " + std::to_string(frame) + " of --record";
            return OutputTargets::OneFile;
        }
    }
    if (!options.recordDir.empty() && !CheckRecordTarget(options.recordDir, options.frames, options.overwrite, error)) {
        return OutputTargets::Taken;
    }
    for (const auto& output : outputs) {
        PngWrite refusal = PngWrite::Failed;
        if (!output.path.empty() && !PngTargetAllowed(output.path, options.overwrite, refusal, error)) {
            // Only an existing file gets the hint about --overwrite; other refusals keep the
            // message as PngTargetAllowed left it.
            if (refusal == PngWrite::Exists) {
                error += ": not replaced (--overwrite replaces it)";
            }
            return OutputTargets::Taken;
        }
    }
    return OutputTargets::Free;
}
