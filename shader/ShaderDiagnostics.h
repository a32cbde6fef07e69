// What is wrong with a shader file, in plain words at the place a person
// would fix it, the same wherever the file is built (the desktop reload, the
// Lab's panel, start-up, the page). No GL, no driver: the compiler's log is
// text handed in, read with ShaderLogLines.h and GlslScan.h.
//
// Places: file lines from 1; columns 1-based characters of the file's line
// (TextColumns.h: a byte for ASCII, a UTF-8 sequence one, a tab one), as an
// editor counts them; column 0 when only the line is known (the module says
// "line only" rather than guess). A compiler's message is placed at the token it
// names, found from the message's context (the occurrence whose call has the
// wrong number of arguments, the name after a '.', the start of an
// assignment), and a missing ';' at the end of the line that lacks it.
//
// One cause, one report: the first error of a block is shown with its line
// and a caret; the errors after it in the same block come folded into it
// ("and 3 more on lines 39-40"), to be expanded on request. What the module
// finds itself and a compiler then refuses (GLSL ES refusing a whole number)
// is one report, in the module's words, the compiler's in brackets.
//
// Checks of the module's own, which drivers skip or name only in their
// terms: a stage input that the stage before it does not write or writes
// with another type (per program, in link order; the type also where the
// compiler trips first over a use), an output never written, a uniform the
// program sets that the file spells otherwise or two stages declare with
// two types, a block a program asks for that the file lacks, a block left
// open that swallows the next, braces left open, a comment left open, a
// character outside ASCII (by code point, name and the ASCII it looks like,
// GlslCharacters.h), a shader block without #version, gl_FragColor in a
// block whose version has outputs of its own, '=' in a condition, a whole
// number where GLSL ES needs a float (a warning: the desktop builds it,
// GlslExpressions.h), a geometry shader that can emit more vertices than its
// max_vertices and a zero vector normalised (warnings: both build and then
// fail without a word, GlslSilentMistakes.h), and a file saved as UTF-16 or
// UTF-32. Blocks that
// nest or chain expressions beyond a limit, or use more undeclared names
// than a limit, are refused before the driver sees them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A statement of more operators and commas than this is not compiled: Mesa's
// parser overflows its stack on longer chains (with an 8 MiB stack 20,000
// terms crash it, 19,000 pass; everything it compiled before still does).
constexpr std::size_t maxExpressionChain = 16000;
// Brackets nested deeper than this are not compiled at a reload (Mesa's
// parser gives up cleanly at 10,000 with "memory exhausted", so start-up
// leaves them to it).
constexpr std::size_t maxExpressionNesting = 1000;
// A block using undeclared names more often than this is not compiled: the
// driver's log of so many errors takes seconds to build.
constexpr std::size_t maxUndeclaredUses = 1000;
// Lines of one block's compiler log read; the rest are counted.
constexpr std::size_t maxLogLinesRead = 400;

struct DiagnosticBlock {
    std::string name;
    int type;                      // 0 vertex, 1 fragment, 2 geometry, 3 codeblock
    unsigned long long beginLine;  // file line of its #beginglsl line; body line n is beginLine + n
    unsigned long long endLine;    // file line of its #endglsl line, 0 when left open
    std::string source;            // every body line followed by "\n"
};

struct DiagnosticProgram {
    std::vector<std::string> blocks;    // in link order, one typed block each
    std::vector<std::string> uniforms;  // the uniforms the program sets by name
};

struct ShaderDiagnostic {
    std::string severity;           // "error", "warning" or "note"
    unsigned long long line = 0;    // file line, 0 for the file as a whole
    unsigned long long column = 0;  // 0: the line only
    unsigned long long endColumn = 0;  // one past the last byte named, 0 when unknown
    std::string message;               // plain words, a compiler's own text in [brackets] after them
    std::string block;                 // the block it is in, "" for none
    std::string sourceLine;            // the file's line, for the caret
    std::vector<ShaderDiagnostic> folded;  // what follows from it, in order
    std::size_t moreFolded = 0;            // folded beyond those kept (a log past its limit)
    bool knockOn = false;                  // a message that follows from another one's cause
    bool cause = false;                    // the others of its block follow from it: it heads the block's report
};

// The module's own errors and warnings of one block before it is compiled;
// refused is set when the block must not reach the driver: the chain limit
// always, the nesting and undeclared-names limits (which keep a reload
// quick) only when strict. Start-up is not strict: it refuses only what
// would crash the driver.
std::vector<ShaderDiagnostic> CheckBlockText(const DiagnosticBlock& block, bool strict, bool& refused);

// The first bytes of the file read (fileStartChecked are enough): a file
// saved as UTF-16 or UTF-32, whose blocks no reader finds, named as such.
constexpr std::size_t fileStartChecked = 4096;
std::vector<ShaderDiagnostic> CheckFileText(std::string_view start);

// A block's compiler log (Mesa's, ANGLE's, others ShaderLogLines.h reads)
// restated: each message in plain words at its place, in log order.
std::vector<ShaderDiagnostic> DiagnoseCompilerLog(std::string_view log, const DiagnosticBlock& block);

// The checks between the blocks of each program; blocks are those the file
// holds. A block named in unchecked (it did not compile) is not judged, nor
// is a program that uses it, but for the types of the stage inputs both of
// its stages declare.
std::vector<ShaderDiagnostic> CheckPrograms(const std::vector<DiagnosticBlock>& blocks,
                                            const std::vector<DiagnosticProgram>& programs,
                                            const std::vector<std::string>& unchecked = {});

// One report per block: the first error of each block (or a cause the
// others follow from) with the others of the same block folded into it, one
// finding said twice (the module's check and the compiler's error on it) as
// one; diagnostics of no block stay as they are. Order: as first seen.
std::vector<ShaderDiagnostic> FoldByBlock(std::vector<ShaderDiagnostic> diagnostics);

// The text of these two is for a console: control bytes from the file or a
// compiler's log come escaped (ConsoleText.h), and a caret stands under the
// escape of what it names.
// "FILE:LINE:COLUMN: SEVERITY: MESSAGE (block NAME)"
std::string DiagnosticHeadline(const ShaderDiagnostic& d, std::string_view fileName);
// At most four lines: the headline, the source line and its caret (when
// known), and the folded count.
std::vector<std::string> FormatDiagnostic(const ShaderDiagnostic& d, std::string_view fileName);
// "and 3 more on lines 39-40", "" when nothing is folded.
std::string FoldedSummary(const ShaderDiagnostic& d);
