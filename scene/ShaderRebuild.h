// A reload's build: the file read into the shader registry, the candidate
// programs compiled and linked from it, and then either swapped in for the
// running ones or deleted with everything their attempt made. The GL
// objects of the running build are kept here, so that a good rebuild
// deletes each of them once. Prints nothing but GL errors; what a build
// says goes to the report (ShaderReloadReport.h).
#pragma once

#include "ShaderDiagnostics.h"
#include "ShaderPrograms.h"

#include <cstdio>
#include <string>
#include <vector>

// The start-up build's programs, with the shaders compiled for them, become
// the running build (no GL call).
void NoteRunningBuild(const ShaderPrograms& programs);

// Reads the opened file into an emptied registry and closes it. From here
// until DropCandidate or BuildCandidate the manager prints nothing on
// stdout, and its messages (escaped) are kept in managerLines as well.
void LoadCandidate(std::FILE* file, const char* fileName, std::vector<std::string>& managerLines);

// Forgets what LoadCandidate read: the file changed while it was read.
void DropCandidate();

// The module's strict checks of each block read (into checked), then both
// programs compiled and linked from the blocks read, each failed block once
// and a refused one never; a program that failed is 0.
ShaderPrograms BuildCandidate(std::vector<ShaderDiagnostic>& checked);

// The candidate becomes the running build: the one it replaces is deleted,
// the programs installed and given the projection.
void SwapIn(const ShaderPrograms& built);

// Deletes everything the failed candidate made (a block that compiled has
// its shader in the registry, and a program that linked while the other did
// not is in `built`) and empties the registry, so no record names a shader
// that is gone. Returns the link logs of the programs that failed, each line
// escaped for the console.
std::vector<std::string> DiscardCandidate(const ShaderPrograms& built);
