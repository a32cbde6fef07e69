// A GLSL compiler's log restated in lines of the shader file, so an editor
// can jump to the mistake. No GL here.
//
// Lines: a block is compiled alone, so line n of its log is line n of the
// block's body, and the first body line is the line right after #beginglsl.
// With beginLine the file line of that #beginglsl line, body line n is file
// line beginLine + n. blockSource is the block's sourceText: every body line
// followed by "\n".
//
// Columns: 1-based bytes of the line as it stands in the file, a tab one
// column, as compilers' byte columns and editors' quickfix lists count. Only
// Mesa's log gives columns, and it counts them in its preprocessor's output,
// not in the file (the rule is at the top of ShaderLogLines.cpp); each is
// mapped back through blockSource. Where that cannot be done with certainty
// the line is given alone, never a column that may be wrong.
//
// Log formats understood (the source-string number must be 0):
//   Mesa                      0:12(5): error: MESSAGE
//   NVIDIA                    0(12) : error C0000: MESSAGE
//   AMD, Intel on Windows     ERROR: 0:12: MESSAGE
// The severity is any run of words with "error" or "warning" among them, in
// any case (Mesa's "preprocessor error", NVIDIA's "warning C7022", AMD's
// "ERROR"); that word is lower-cased and the others are kept.
//
// Restated: "FILE:LINE:COLUMN: SEVERITY: MESSAGE (block NAME)", without
// ":COLUMN" when there is none. Mesa's list after "...; candidates are:",
// one indented line per overload, becomes one line after its error:
// "FILE:LINE:COLUMN: note: 21 candidates: A, B, C, ... (block NAME)".
// A line of any other format comes back as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CompilerLogLine {
    unsigned long long line;  // in the block's body, from 1 (0 when the log says 0)
    bool hasColumn;
    unsigned long long column;  // as the log gives it, when hasColumn
    std::string severity;       // "error", "warning", "error C0000", "preprocessor error", ...
    std::string message;        // the rest, without surrounding blanks
    bool indented;              // the message began after two blanks or more (Mesa's candidate lines)
};

// True and `out` filled when text (one log line, no line end) has one of the
// formats above.
bool ParseCompilerLogLine(std::string_view text, CompilerLogLine& out);

// The lines of a log that hold more than blanks, without their line ends
// (line feed, and a carriage return before it); a NUL ends the log.
std::vector<std::string_view> SplitLogLines(std::string_view log);

// One line of a log placed in the file: a line of a known format with its
// file line and column (0 when there is none), its candidate list folded
// into it; any other line as it was.
struct LocatedLogLine {
    bool known;
    std::string raw;  // the line as the log has it
    CompilerLogLine parsed;
    unsigned long long line;
    unsigned long long column;
    std::vector<std::string> candidates;  // Mesa's overloads after "candidates are:"
};

std::vector<LocatedLogLine> LocateCompilerLog(std::string_view log, unsigned long long beginLine,
                                              std::string_view blockSource);

// "no matching function for call to `f(int)'; candidates are:" less its
// last clause; other messages unchanged.
std::string_view WithoutCandidatesAre(std::string_view message);

// SplitLogLines, each line restated, candidate lists folded.
std::vector<std::string> MapCompilerLog(std::string_view log, std::string_view fileName, unsigned long long beginLine,
                                        std::string_view blockName, std::string_view blockSource);
