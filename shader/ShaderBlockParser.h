// ShaderBlockParser: reads code-block text, from memory or from a stream,
// and hands what it reads to a sink (GlShaderMgr's registry, or a test's
// record), with no GL. Both give the same calls for the same bytes.
//
// Lines: a line ends at a line feed, which is not part of it; a carriage
// return directly before the line feed is dropped too. The last line needs
// no line feed. Any length, any bytes (NULs included), no conversion.
// Lines are numbered from 1, every line counted.
//
// A line's first token (after blanks: space, \t, \v, \f, \r) decides:
//   starts with "#beginglsl"  begin a block; 2nd token type, 3rd token name
//   starts with "#endglsl"    end the block
//   anything else             body line inside a block, ignored outside
//
// Messages go to the sink, each problem as its own line followed by
// "     Error on line N of <fileName>."; parsing stops there. What the sink
// took before a problem stays taken.
#pragma once

#include "ShaderSourceFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Where the parser hands what it reads, in the order the input has it; every
// function gets `context`.
struct ShaderBlockSink {
    void* context;
    // A #beginglsl line: its second and third tokens (either may be empty) and
    // its line number. False refuses the block, the sink having said why with
    // its own message; parsing stops there.
    bool (*beginBlock)(void* context, std::string_view type, std::string_view name, unsigned long long line);
    // A line inside the block, without its line end.
    void (*bodyLine)(void* context, std::string_view line);
    // The block's #endglsl line.
    void (*endBlock)(void* context, unsigned long long line);
    // One message line of the parser's own.
    void (*message)(void* context, const std::string& text);
};

class ShaderBlockParser {
public:
    static constexpr std::size_t defaultReadBytes = 1 << 16;

    // fileName only names the input in messages. True when the input was read
    // to its end without a problem and the sink took at least one block.
    static bool ParseText(std::string_view text, const char* fileName, const ShaderBlockSink& sink);
    // Reads an open stream (binary mode) to its end, readBytes at a time. A
    // read error is reported instead of passing for the end of the input, and
    // so is more than maxBytes of input (a file that grows while read): the
    // read stops there.
    static bool ParseStream(std::FILE* file, const char* fileName, const ShaderBlockSink& sink,
                            std::size_t readBytes = defaultReadBytes, std::uint64_t maxBytes = maxShaderFileBytes);

private:
    ShaderBlockParser(const char* fileName, const ShaderBlockSink& sink);

    // One line without its line end; false after reporting a problem.
    bool TakeLine(const char* line, std::size_t length);
    // The checks at the end of the input; false after reporting a problem.
    // overLimit: the input went on past maxBytes.
    bool Finish(bool readFailed, bool overLimit = false, std::uint64_t maxBytes = 0);
    // Writes the line-number line and gives false.
    bool Fail() const;

    const char* fileName;
    const ShaderBlockSink& sink;
    std::size_t blocks = 0;  // the blocks the sink took
    unsigned long long lineNumber = 1;
    bool insideBlock = false;
};
