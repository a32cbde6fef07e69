// Live editing of the shaders: a saved Kelmira.glsl (in the working
// directory) is rebuilt into both programs while the program runs.
//
// A change is a new size, modification time or file identity (device and
// inode, so a save by rename counts), or the file going or coming. The file
// is looked at no more than every 0.25 s, and a change is taken once the
// file has looked the same for at least 0.2 s, so a half-written file is not
// read. With the file unchanged a poll makes no GL call, prints nothing and
// allocates nothing: between looks it compares two numbers, at a look it
// adds one stat().
//
// Console, standard output, one line per change:
//   "Kelmira.glsl reloaded: both shader programs rebuilt."
//   "Kelmira.glsl has errors: the running shaders are kept."
//       then each compiler log line as "Kelmira.glsl:LINE:COLUMN: error:
//       MESSAGE (block NAME)" (ShaderLogLines.h); the shader manager's own
//       messages come first, as at start-up
//   "Kelmira.glsl is missing: the running shaders are kept."
//   "Kelmira.glsl cannot be read: the running shaders are kept."
// The programs are replaced only when both link; otherwise everything the
// attempt created is deleted and the running programs stay as they were.
#pragma once

#include <string>
#include <vector>

// The file as start-up reads it: called just before start-up reads the file.
void WatchShaderFile();

// From the frame loop after each event wait; now = glfwGetTime().
void PollShaderFile(double now);

// Reads Kelmira.glsl and rebuilds both programs now, whether it changed or
// not; true when the programs were replaced. The file as read becomes the
// one the polls compare with.
bool ReloadShaderFile();

struct ShaderFileStatus {
    double lastLoadTime;              // glfwGetTime() of the last successful build, -1 if none
    bool hasErrors;                   // the last attempt failed (running shaders kept)
    std::vector<std::string> errors;  // each as the console printed it: "Kelmira.glsl:L:C: error: ..."
};

// errors holds what says what is wrong: the shader manager's messages (a
// broken block structure, a missing block), the compiler's and linker's
// lines, or for a missing or unreadable file that one line. After start-up:
// lastLoadTime is the start-up build's when both programs were built, else
// hasErrors with no lines (start-up prints its own messages).
const ShaderFileStatus& GetShaderFileStatus();
