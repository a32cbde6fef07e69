// Where a headless run's files go (--screenshot, --part-map, --record),
// looked at before anything is drawn, without GL: no two of them are one
// file, and none would replace what it must not (PngFile.h: a file only with
// --overwrite, and then a regular file only).
#pragma once

#include "LabOptions.h"

#include <string>

enum class OutputTargets {
    Free,     // go on
    Taken,    // a target is not to be replaced or cannot be made: exit 1
    OneFile,  // two outputs name one file: a bad argument, exit 2
};

// The reason, when not Free, in `error`.
OutputTargets CheckOutputTargets(const LabOptions& options, std::string& error);
