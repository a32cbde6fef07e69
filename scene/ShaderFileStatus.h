// What live editing keeps of the shader file's last build, for the Lab's
// panel and the page (GetShaderFileStatus, ShaderReload.h): each line as the
// console printed it. Types only; the report (ShaderReloadReport.h) fills it.
#pragma once

#include "ShaderDiagnostics.h"

#include <cstddef>
#include <string>
#include <vector>

// At most this many lines are kept in ShaderFileStatus::errors, the last of a
// longer list saying "... and N more lines": a screenful for the Lab's panel,
// while a file with thousands of errors would keep every line and draw it.
constexpr std::size_t maxStatusLines = 200;

// The errors folded under one line of ShaderFileStatus::errors (its "= and
// N more" line), for a panel that expands them.
struct FoldedErrorLines {
    std::size_t errorIndex;
    std::vector<std::string> lines;  // each as "Kelmira.glsl:L:C: error: ..."
};

struct ShaderFileStatus {
    double lastLoadTime;                        // the time of the last successful build, -1 if none
    bool hasErrors;                             // the last attempt failed (running shaders kept)
    std::vector<std::string> errors;            // each as the console printed it: "Kelmira.glsl:L:C: error: ..."
    std::vector<ShaderDiagnostic> diagnostics;  // what the errors explain, one per cause (ShaderDiagnostics.h)
    std::vector<FoldedErrorLines> folds;
};
