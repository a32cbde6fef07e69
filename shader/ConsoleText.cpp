/*
 * Rewrites text for printing so that control characters and broken UTF-8 come out as visible
 * escapes while the rest passes unchanged. The function for many lines hands each line, without
 * its ending, to the one for a single text and puts the ending back itself. Neither keeps state
 * between calls.
 */
#include "ConsoleText.h"

#include "Utf8.h"

namespace {

void AppendHex(std::string& out, const char* prefix, unsigned char value) {
    constexpr char digits[] = "0123456789abcdef";
    out += prefix;
    out += digits[value >> 4];
    out += digits[value & 0xf];
}

}  // namespace

std::string EscapeControlBytes(std::string_view text, std::vector<std::size_t>* starts) {
    std::string out;
    out.reserve(text.size());
    if (starts != nullptr) {
        starts->clear();
        starts->reserve(text.size() + 1);
    }
    std::size_t at = 0;
    while (at < text.size()) {
        const unsigned char u = static_cast<unsigned char>(text[at]);
        const std::size_t start = out.size();
        std::size_t length = 1;
        if ((u < 0x20 && u != '\t') || u == 0x7f) {
            AppendHex(out, "\\x", u);
        } else if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (length = Utf8Length(text, at); length == 0) {
            // Only one byte is consumed, so the byte after a bad one is judged afresh: 0xc3
            // followed by '(' gives \xc3 and then a plain '('.
            length = 1;
            AppendHex(out, "\\x", u);
        } else if (length == 2 && u == 0xc2 && static_cast<unsigned char>(text[at + 1]) < 0xa0) {
            AppendHex(out, "\\u00", static_cast<unsigned char>(text[at + 1]));
        } else {
            out.append(text.substr(at, length));
        }
        if (starts != nullptr) {
            for (std::size_t k = 0; k < length; ++k) {
                starts->push_back(start + k);
            }
        }
        at += length;
    }
    if (starts != nullptr) {
        starts->push_back(out.size());
    }
    return out;
}

std::string EscapeControlBytesOfLines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        const bool lineFeed = end != std::string_view::npos;
        if (!lineFeed) {
            end = text.size();
        }
        // A carriage return with no line feed after it stays in the line and so comes out as \x0d.
        const bool carriageReturn = lineFeed && end > at && text[end - 1] == '\r';
        out += EscapeControlBytes(text.substr(at, end - at - (carriageReturn ? 1 : 0)));
        if (carriageReturn) {
            out += '\r';
        }
        if (lineFeed) {
            out += '\n';
        }
        at = end + 1;
    }
    return out;
}
