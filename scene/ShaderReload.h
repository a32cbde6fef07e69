// Live editing of the shaders: a saved Kelmira.glsl (in the working
// directory) is rebuilt into both programs while the program runs.
//
// A change is a new size, modification time or file identity (device and
// inode, so a save by rename counts), or the file going or coming. Every
// poll takes the system's word on the file without waiting (inotify on
// Linux, the folder's change notification on Windows; ShaderFileNotice.h)
// and looks (one stat(); about 1 us for both). A new file put whole under
// the name, as an editor saving by rename does (a new identity, or the word
// that it was renamed there), is taken by the first poll that sees it; any
// other change once the file has looked the same for shaderFileSettleTime.
// Either only while no process holds the file open for writing (on Linux:
// a read lease is refused while one does) and the word tells of no write
// still going on, so a writer that pauses between pieces is waited for; a
// file that changes while it is read is read again once it settles. Where
// no word comes (another system, a folder shared from elsewhere) the looks
// alone see the saves. With the file unchanged a poll makes no GL call,
// prints nothing and allocates nothing.
//
// Before anything is compiled the diagnostics module (ShaderDiagnostics.h)
// reads every block: text that would crash or stall the driver is refused,
// and its checks between the stages of each program count as errors, so a
// build whose stages do not fit together is not installed. A failed block
// is compiled once per reload. Each cause is reported once: its first line
// "Kelmira.glsl:LINE:COLUMN: error: PLAIN WORDS [compiler's text] (block
// NAME)", the source line with a caret, and "= and N more on lines A-B" for
// what follows from it. At start-up the same report follows the start-up's
// own texts, for a file with problems only.
//
// A file is judged as start-up judges it: the blocks the shader manager
// read are compiled and linked even when it reported a problem (a
// duplicated block name, an unclosed block), and where both programs build
// they replace the running ones. The manager's messages go to stderr as at
// start-up; the rest of the report goes to standard output, restated in
// file lines, with no raw compiler log. Everything a reload prints or keeps
// has the control bytes of the file's text escaped (ConsoleText.h), the
// manager's messages too; start-up's own texts are printed as they always
// were, and only the module's report after them is escaped:
//   "Kelmira.glsl reloaded: both shader programs rebuilt."
//   "Kelmira.glsl has errors: the running shaders are kept."
//       then the report of each cause as above, each block once, and the
//       link log's lines as GL wrote them when the module found no error
//   "Kelmira.glsl is missing: the running shaders are kept."
//   "Kelmira.glsl cannot be read: the running shaders are kept."
//       then "Kelmira.glsl: REASON" (a FIFO, too large, a link that loops...)
// After the headline, a block the file left open gets
//   "Kelmira.glsl:LINE: note: block NAME begins here".
// The programs are replaced only when both link and the module finds no
// error (its notes and warnings are printed after the "reloaded" line); a good rebuild then deletes
// every shader and program of the build it replaces, and a failed one
// deletes everything it created and leaves the running programs as they were.
//
// ShaderReload.cpp takes these steps; each is done by a piece of its own:
// the watch on the file (ShaderFileWatch.h), the build (ShaderRebuild.h,
// with the diagnostics module's checks of it in ShaderBuildChecks.h) and the
// report on the console and in the status (ShaderReloadReport.h,
// ShaderFileStatus.h).
#pragma once

#include "ShaderFileStatus.h"

#include <string>
#include <vector>

// Seconds a change other than a whole new file must look the same before it
// is read. An editor's save in place is one write, or a few within a
// millisecond or two, and a writer that pauses between pieces pauses for
// less than this; short enough that such a save shows within 100 ms (the
// loop looks once per 1/60 s pass), where a save by rename shows at the
// first look.
constexpr double shaderFileSettleTime = 0.03;

// Times are seconds on the clock the program hands in (its window's,
// glfwGetTime()): the module keeps no clock of its own.

// The file as start-up reads it: called just before start-up reads the
// file, at `now`, the start-up build's time.
void WatchShaderFile(double now);

// Called by the start-up build after reading the file, before compiling:
// the module's own checks of each block; the names of the blocks that must
// not reach the driver (text that would crash it) come back.
std::vector<std::string> CheckBlocksAtStartUp();

// Called by the start-up build right after it (no GL call): its programs and
// shaders become the build that a good rebuild replaces, and managerLines
// (what the shader manager wrote on stderr meanwhile) go into the status.
void NoteStartUpBuild(const std::vector<std::string>& managerLines);

// Prints the diagnostics module's report of the start-up build (nothing for
// a good file), once; called when start-up has printed all of its own.
// explain: the whole report (the Lab, the page). Otherwise only the blocks
// kept from the driver: Kelmira's start-up console is its compiler's logs and
// the manager's texts alone, whatever the file, and a save explains them.
void PrintStartUpReport(bool explain);

// From the frame loop after each event wait, at `now`.
void PollShaderFile(double now);

// Reads Kelmira.glsl and rebuilds both programs now, whether it changed or
// not; true when the programs were replaced. The file as read becomes the
// one the polls compare with; `now` is the time of a build that succeeds.
bool ReloadShaderFile(double now);

// errors holds what says what is wrong with the file: the shader manager's
// messages (a broken block structure, a missing block), a note on a block
// left open, the compiler's and linker's lines, or for a missing or
// unreadable file its headline and reason. A build that succeeded despite
// the manager's messages has them too, with hasErrors false. After start-up:
// the manager's messages of the start-up load, and lastLoadTime when both
// programs were built, else hasErrors (start-up prints its own compiler logs).
const ShaderFileStatus& GetShaderFileStatus();
