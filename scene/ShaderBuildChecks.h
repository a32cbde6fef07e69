// The diagnostics module's view of a build from the shader registry
// (ShaderDiagnostics.h): its checks of each block before anything is
// compiled, and everything it finds in the build once made. For live
// editing (ShaderReload.h); the registry's own blocks only, not the
// program's built-in texts.
#pragma once

#include "ShaderDiagnostics.h"

#include <string>
#include <vector>

// The checks of each block before anything is compiled; the names of the
// blocks that must not reach the driver are added to refused. strict: a
// reload's limits (CheckBlockText). A file the manager found no block in is
// looked at as a whole (CheckFileText): one saved as UTF-16 or UTF-32 adds
// "" to refused, the file refused whole.
std::vector<ShaderDiagnostic> CheckRegistryBlocks(bool strict, std::vector<std::string>& refused);

// Everything the module finds in the build just made, one report per cause,
// in file order: `found` (its checks before compiling), each failed block's
// log (read from GL, or as the manager printed it) and the checks between
// stages.
std::vector<ShaderDiagnostic> ExplainBuild(std::vector<ShaderDiagnostic> found, bool logsFromGl);

// A block the build does not run, edited since the last build: a note, since
// nothing on the screen changes (the page draws the normals with a block of
// its own). Keeps each such block's text for the next build.
void NoteEditsNotRun(std::vector<ShaderDiagnostic>& diagnostics);

bool AnyError(const std::vector<ShaderDiagnostic>& diagnostics);
