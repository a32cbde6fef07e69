/*
 * Cuts shader blocks out of text or a file and hands them to a sink line by line. ParseText and
 * ParseStream differ only in how they find lines: both pass each line to TakeLine, which tracks
 * whether a block is open, and end with Finish, which checks what only the end of input can show.
 * StreamLines reads in pieces and joins lines that cross a read. The sink receives blocks while
 * parsing goes on, so a later failure does not take back what it already got.
 */
#include "ShaderBlockParser.h"

#include "TextBlanks.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

const char* SkipBlanks(const char* p, const char* end) {
    while (p != end && IsBlank(*p)) {
        ++p;
    }
    return p;
}

const char* SkipToken(const char* p, const char* end) {
    while (p != end && !IsBlank(*p)) {
        ++p;
    }
    return p;
}

// A first token starting with the directive; the token may continue after it.
bool StartsWith(const char* token, const char* end, const char* directive) {
    // The length is compared first, so memcmp does not read beyond the end of a short line.
    const std::size_t n = std::strlen(directive);
    return static_cast<std::size_t>(end - token) >= n && std::memcmp(token, directive, n) == 0;
}

// Length of a line that ended at a line feed, without a carriage return
// directly before it.
std::size_t WithoutCr(const char* line, std::size_t length) {
    return length > 0 && line[length - 1] == '\r' ? length - 1 : length;
}

// Hands out the lines of a stream. A line is returned in place from the read
// buffer when it lies in one read, else from `spill`.
class StreamLines {
public:
    // A read size of zero becomes one, because a read of no bytes would look like the end of the
    // file.
    StreamLines(std::FILE* file, std::size_t readBytes, std::uint64_t maxBytes)
        : file(file), buffer(readBytes > 0 ? readBytes : 1), maxBytes(maxBytes) {}

    // False at the end of the input or on a read error (then Failed() is true).
    bool Next(const char*& line, std::size_t& length) {
        spill.clear();
        bool spilled = false;
        for (;;) {
            if (pos == filled && !Refill()) {
                break;
            }
            const char* start = buffer.data() + pos;
            const std::size_t avail = filled - pos;
            const char* lf = static_cast<const char*>(std::memchr(start, '\n', avail));
            // No line feed in the rest of the buffer: keep the piece and read on. With 4-byte
            // reads, "abcdef\ngh" gives "abcd" and then "ef", joined in spill, and later "g" and
            // "h" as the last line.
            if (lf == nullptr) {
                spill.append(start, avail);
                spilled = true;
                pos = filled;
                continue;
            }
            const std::size_t n = static_cast<std::size_t>(lf - start);
            pos += n + 1;
            if (spilled) {
                // The pieces are joined before the carriage return is looked for, so a "\r\n"
                // split between two reads is still removed whole.
                spill.append(start, n);
                line = spill.data();
                length = WithoutCr(line, spill.size());
            } else {
                line = start;
                length = WithoutCr(line, n);
            }
            return true;
        }
        // The last line without a line feed, unless reading it failed.
        if (spilled && !failed) {
            line = spill.data();
            length = spill.size();
            return true;
        }
        return false;
    }

    bool Failed() const { return failed; }
    bool OverLimit() const { return overLimit; }

private:
    bool Refill() {
        if (atEnd) {
            return false;
        }
        // Up to one byte past the limit, which tells a file of exactly the
        // limit from a longer one; a longer one is not read on.
        const std::uint64_t room = maxBytes - total;
        // With a limit of 10 and a buffer of 4, 8 bytes are in after two reads, so the third asks
        // for 3. Getting 2 means the file may fit exactly; getting 3 means it is too long.
        const std::size_t want = room < buffer.size() ? static_cast<std::size_t>(room) + 1 : buffer.size();
        filled = std::fread(buffer.data(), 1, want, file);
        pos = 0;
        // Bytes that arrive before a read error are still handed out. The error shows at the next
        // read, which gives nothing while ferror stays set.
        if (filled == 0) {
            atEnd = true;
            failed = std::ferror(file) != 0;
            return false;
        }
        total += filled;
        if (total > maxBytes) {
            // Discards the bytes just read, so no line from beyond the limit reaches the parser.
            filled = 0;
            atEnd = true;
            failed = true;
            overLimit = true;
            return false;
        }
        return true;
    }

    std::FILE* file;
    std::vector<char> buffer;
    std::size_t pos = 0;
    std::size_t filled = 0;
    std::uint64_t maxBytes;
    std::uint64_t total = 0;  // bytes read so far
    bool atEnd = false;
    bool failed = false;
    bool overLimit = false;
    std::string spill;
};

}  // namespace

ShaderBlockParser::ShaderBlockParser(const char* fileName, const ShaderBlockSink& sink)
    : fileName(fileName), sink(sink) {}

bool ShaderBlockParser::ParseText(std::string_view text, const char* fileName, const ShaderBlockSink& sink) {
    ShaderBlockParser parser(fileName, sink);
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        // A carriage return is removed only before a line feed, as in StreamLines, so both ways of
        // parsing give the same lines for the same bytes.
        const std::size_t length =
            lf != nullptr ? WithoutCr(p, static_cast<std::size_t>(lf - p)) : static_cast<std::size_t>(end - p);
        if (!parser.TakeLine(p, length)) {
            return false;
        }
        p = lf != nullptr ? lf + 1 : end;
    }
    return parser.Finish(false);
}

bool ShaderBlockParser::ParseStream(std::FILE* file, const char* fileName, const ShaderBlockSink& sink,
                                    std::size_t readBytes, std::uint64_t maxBytes) {
    ShaderBlockParser parser(fileName, sink);
    StreamLines lines(file, readBytes, maxBytes);
    const char* line = nullptr;
    std::size_t length = 0;
    while (lines.Next(line, length)) {
        if (!parser.TakeLine(line, length)) {
            return false;
        }
    }
    return parser.Finish(lines.Failed(), lines.OverLimit(), maxBytes);
}

// Handles one line without its line ending. Lines outside a block that are not directives are
// ignored, but they still count towards lineNumber.
bool ShaderBlockParser::TakeLine(const char* line, std::size_t length) {
    const char* end = line + length;
    const char* first = SkipBlanks(line, end);
    if (StartsWith(first, end, "#beginglsl")) {
        if (insideBlock) {
            sink.message(sink.context,
                         "GlShaderMgr::LoadShaderSource: Unexpected #beginglsl while reading source code.");
            return Fail();
        }
        // Skips the whole first token, including anything attached to the directive. "#beginglsl
        // vertex Blur" gives type "vertex" and name "Blur"; a missing word gives an empty view.
        const char* typeStart = SkipBlanks(SkipToken(first, end), end);
        const char* typeEnd = SkipToken(typeStart, end);
        const char* nameStart = SkipBlanks(typeEnd, end);
        const char* nameEnd = SkipToken(nameStart, end);
        // The sink can refuse the block. Only the line note from Fail is then added here, and the
        // block does not count as opened.
        if (!sink.beginBlock(sink.context, std::string_view(typeStart, static_cast<std::size_t>(typeEnd - typeStart)),
                             std::string_view(nameStart, static_cast<std::size_t>(nameEnd - nameStart)), lineNumber)) {
            return Fail();
        }
        ++blocks;
        insideBlock = true;
    } else if (StartsWith(first, end, "#endglsl")) {
        if (!insideBlock) {
            sink.message(sink.context, "GlShaderMgr::LoadShaderSource: Unexpected #endglsl encountered.");
            return Fail();
        }
        sink.endBlock(sink.context, lineNumber);
        insideBlock = false;
    } else if (insideBlock) {
        // The line is passed with its leading blanks, so columns match the file. When reading from
        // a stream the view is good only during this call, so a sink that keeps the text must copy
        // it.
        sink.bodyLine(sink.context, std::string_view(line, length));
    }
    // Moves on only after success, so Fail names the line that caused the error.
    ++lineNumber;
    return true;
}

bool ShaderBlockParser::Finish(bool readFailed, bool overLimit, std::uint64_t maxBytes) {
    // Tested before readFailed, because StreamLines sets both when the limit is passed and the
    // plain message would hide the reason.
    if (overLimit) {
        sink.message(sink.context,
                     std::string("GlShaderMgr::LoadShaderSource: Failed to read shader source file ") + fileName +
                         ": larger than the limit of " + ByteSizeText(maxBytes) + ".");
        return Fail();
    }
    if (readFailed) {
        // Also what reading a directory gives: not the end of a good file.
        sink.message(sink.context,
                     std::string("GlShaderMgr::LoadShaderSource: Failed to read shader source file ") + fileName + ".");
        return Fail();
    }
    // Comes after the read errors, since a file that was cut off also leaves a block open.
    if (insideBlock) {
        sink.message(sink.context, "GlShaderMgr::LoadShaderSource: Unexpected EOF encountered, missing #endglsl.");
        return Fail();
    }
    if (blocks == 0) {
        sink.message(sink.context, "GlShaderMgr::LoadShaderSource: File contained no #beginglsl line!");
        return Fail();
    }
    return true;
}

// Adds the place after the caller's own message, so that one must be sent first. Returns false so
// that callers can write "return Fail()". From Finish, the number is the one after the last line
// taken.
bool ShaderBlockParser::Fail() const {
    sink.message(sink.context, "     Error on line " + std::to_string(lineNumber) + " of " + fileName + ".");
    return false;
}
