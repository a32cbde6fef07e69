// Live editing of the shaders: a saved Kelmira.glsl (in the working
// directory) is rebuilt into both programs while the program runs.
//
// A change is a new size, modification time or file identity (device and
// inode, so a save by rename counts), or the file going or coming. Every
// poll looks (one stat(), about 1.5 us), and a change is taken once the file
// has looked the same for shaderFileSettleTime, so a file written in pieces is not
// read half-written. With the file unchanged a poll makes no GL call,
// prints nothing and allocates nothing.
//
// A file is judged as start-up judges it: the blocks the shader manager
// read are compiled and linked even when it reported a problem (a
// duplicated block name, an unclosed block), and where both programs build
// they replace the running ones. The manager's messages go to stderr as at
// start-up; the rest of the report goes to standard output, restated in
// file lines, with no raw compiler log:
//   "Kelmira.glsl reloaded: both shader programs rebuilt."
//   "Kelmira.glsl has errors: the running shaders are kept."
//       then each compiler log line as "Kelmira.glsl:LINE:COLUMN: error:
//       MESSAGE (block NAME)" (ShaderLogLines.h), each block once, and the
//       link log's lines as GL wrote them
//   "Kelmira.glsl is missing: the running shaders are kept."
//   "Kelmira.glsl cannot be read: the running shaders are kept."
//       then "Kelmira.glsl: REASON" (a FIFO, too large, a link that loops...)
// After the headline, a block the file left open gets
//   "Kelmira.glsl:LINE: note: block NAME begins here".
// The programs are replaced only when both link; a good rebuild then deletes
// every shader and program of the build it replaces, and a failed one
// deletes everything it created and leaves the running programs as they were.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Seconds a change must look the same before it is read. An editor's save is
// one write, or a few within a millisecond or two, and a writer that pauses
// between pieces pauses for less than this; short enough that a save shows
// within 100 ms (the loop looks once per 1/60 s pass).
constexpr double shaderFileSettleTime = 0.03;

// The file as start-up reads it: called just before start-up reads the file.
void WatchShaderFile();

// Called by the start-up build right after it (no GL call): its programs and
// shaders become the build that a good rebuild replaces, and managerLines
// (what the shader manager wrote on stderr meanwhile) go into the status.
void NoteStartUpBuild(const std::vector<std::string>& managerLines);

// From the frame loop after each event wait; now = glfwGetTime().
void PollShaderFile(double now);

// Reads Kelmira.glsl and rebuilds both programs now, whether it changed or
// not; true when the programs were replaced. The file as read becomes the
// one the polls compare with.
bool ReloadShaderFile();

// At most this many lines are kept in ShaderFileStatus::errors, the last of a
// longer list saying "... and N more lines": a screenful for the Lab's panel,
// while a file with thousands of errors would keep every line and draw it.
constexpr std::size_t maxStatusLines = 200;

struct ShaderFileStatus {
    double lastLoadTime;              // glfwGetTime() of the last successful build, -1 if none
    bool hasErrors;                   // the last attempt failed (running shaders kept)
    std::vector<std::string> errors;  // each as the console printed it: "Kelmira.glsl:L:C: error: ..."
};

// errors holds what says what is wrong with the file: the shader manager's
// messages (a broken block structure, a missing block), a note on a block
// left open, the compiler's and linker's lines, or for a missing or
// unreadable file its headline and reason. A build that succeeded despite
// the manager's messages has them too, with hasErrors false. After start-up:
// the manager's messages of the start-up load, and lastLoadTime when both
// programs were built, else hasErrors (start-up prints its own compiler logs).
const ShaderFileStatus& GetShaderFileStatus();
