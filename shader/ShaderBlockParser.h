// ShaderBlockParser: reads code-block text into GlShaderMgr's registry, from
// memory or from a stream, with no GL. Both give the same records and the
// same messages for the same bytes.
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
// Messages go to stderr through GlShaderMgr, each problem as its own line
// followed by "     Error on line N of <fileName>."; parsing stops there.
// Records added before a problem stay in the registry.
#pragma once

#include "ShaderSourceFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

class ShaderBlockParser {
public:
    static constexpr std::size_t defaultReadBytes = 1 << 16;

    // fileName only names the input in messages. True when the input was read
    // to its end without a problem and added at least one block.
    static bool ParseText(std::string_view text, const char* fileName);
    // Reads an open stream (binary mode) to its end, readBytes at a time. A
    // read error is reported instead of passing for the end of the input, and
    // so is more than maxBytes of input (a file that grows while read): the
    // read stops there.
    static bool ParseStream(std::FILE* file, const char* fileName, std::size_t readBytes = defaultReadBytes,
                            std::uint64_t maxBytes = maxShaderFileBytes);

private:
    explicit ShaderBlockParser(const char* fileName);

    // One line without its line end; false after reporting a problem.
    bool TakeLine(const char* line, std::size_t length);
    // The checks at the end of the input; false after reporting a problem.
    // overLimit: the input went on past maxBytes.
    bool Finish(bool readFailed, bool overLimit = false, std::uint64_t maxBytes = 0);
    // Writes the line-number line and gives false.
    bool Fail() const;

    const char* fileName;
    std::size_t startCount;  // records in the registry before this input
    unsigned long long lineNumber = 1;
    bool insideBlock = false;
};
