// A small reading of one block's GLSL, enough to know what it declares and
// uses and where: comments, preprocessor lines, names, numbers and
// punctuation, then the declarations of in, out, uniform, locals, functions
// and structs. Not a parser: what it cannot tell it leaves out, and the
// compiler stays the judge of the text. No GL here.
//
// Places: line is the block's body line from 1 (the line after #beginglsl),
// column the 1-based byte of that line, a tab one column.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A character outside ASCII is a punct token of its own, its UTF-8
// sequence whole (one byte where the bytes are not UTF-8).
enum class GlslTokenKind { name, number, punct, directive };

struct GlslToken {
    GlslTokenKind kind;
    std::string_view text;  // into the scanned source; a directive is its whole line from '#'
    unsigned line;
    unsigned column;
};

struct GlslVariable {
    std::string storage;  // "in", "out", "uniform", "global", "local", "param", "block" (an interface block's name)
    std::string type;     // "vec3", a struct's name, or the interface block's name for its instance
    std::string name;
    unsigned line;
    unsigned column;
    bool array;
    std::string interfaceBlock;  // for members and instances of an interface block: its name
};

struct GlslReading {
    std::vector<GlslToken> tokens;
    std::vector<std::string_view> lines;  // the body's lines, without "\n"
    int version = 0;                      // from #version, 0 when none
    bool es = false;                      // "#version 300 es"
    std::vector<GlslVariable> variables;  // in the order declared
    std::vector<std::string> functions;   // declared or defined in the block
    std::vector<std::string> structs;
    std::vector<std::string> macros;  // #define'd names
    // Braces: an opening one never closed, 0 line when all are closed.
    unsigned unclosedLine = 0;
    unsigned unclosedColumn = 0;
    // The first "/*" never closed, 0 line when every comment is closed.
    unsigned openCommentLine = 0;
    unsigned openCommentColumn = 0;
    // A '}' with nothing open.
    unsigned strayCloseLine = 0;
    unsigned strayCloseColumn = 0;
    // The deepest nesting of (, [ and {, and the most operators and commas
    // in one statement, with where that statement begins.
    std::size_t deepestNesting = 0;
    unsigned deepestLine = 0;
    std::size_t longestChain = 0;
    unsigned longestLine = 0;
};

// The reading's tokens and lines are views into `source`: keep it alive as
// long as the reading.
GlslReading ReadGlsl(std::string_view source);

// True for a name GLSL reserves: a keyword, a qualifier or a built-in type.
bool IsGlslKeywordOrType(std::string_view name);
bool IsGlslType(std::string_view name);

// The built-in functions and variables of GLSL 3.30 (es false) or GLSL ES
// 3.00 (es true).
bool IsGlslBuiltIn(std::string_view name, bool es);
bool IsGlslBuiltInFunction(std::string_view name, bool es);
// The fewest and most arguments a built-in function takes; false for none.
bool GlslBuiltInArity(std::string_view name, int& fewest, int& most);
// Every built-in function and variable of the version, for did-you-mean.
std::vector<std::string_view> GlslBuiltInNames(bool es);

// Edit distance, a swap of two neighbours one edit.
std::size_t EditDistance(std::string_view a, std::string_view b);
// The candidate closest to name when it is close (a few edits for its
// length), "" when none is; the first of equals wins.
std::string ClosestName(std::string_view name, const std::vector<std::string_view>& candidates);
