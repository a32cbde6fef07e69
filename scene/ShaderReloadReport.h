// What live editing says of a build (ShaderReload.h): the console's lines,
// written as the module's header shows them, and the status the Lab's panel
// and the page read (ShaderFileStatus.h). The diagnostics are formatted by
// ShaderDiagnostics.h; here they get their headline, the notes on blocks
// left open and their place among the status's lines, folds and all. No GL.
#pragma once

#include "ShaderDiagnostics.h"
#include "ShaderFileStatus.h"

#include <string>
#include <vector>

// The file live editing reads, in the working directory, as every line names it.
constexpr const char* shaderFileName = "Kelmira.glsl";

// Where each block the file left open begins, as notes (the manager names
// only the line where it noticed); from the registry, before a failed build
// empties it.
std::vector<std::string> OpenBlockNotes();

// The start-up build's report: kept for PrintKeptStartUpReport, whole and
// for the blocks in refused alone; the status becomes that of the start-up
// build, built (both programs) at buildTime or not. Prints nothing.
void KeepStartUpReport(const std::vector<std::string>& managerLines, std::vector<ShaderDiagnostic> diagnostics,
                       const std::vector<std::string>& refused, bool built, double buildTime);

// Prints the kept report once, whole (explain) or of the refused blocks alone.
void PrintKeptStartUpReport(bool explain);

// A reload's outcomes, on the console and in the status. The file not read:
void ReportMissingFile();
void ReportUnreadableFile(const std::string& reason);
// Both programs replaced at `now`; diagnostics are warnings and notes only.
void ReportReloaded(const std::vector<std::string>& managerLines, const std::vector<std::string>& notes,
                    std::vector<ShaderDiagnostic> diagnostics, double now);
// The running programs kept; linkLines are the link logs' lines (empty when
// the module explains the errors itself).
void ReportErrors(const std::vector<std::string>& managerLines, const std::vector<std::string>& notes,
                  std::vector<ShaderDiagnostic> diagnostics, const std::vector<std::string>& linkLines);

// The status GetShaderFileStatus hands out.
const ShaderFileStatus& KeptShaderFileStatus();
