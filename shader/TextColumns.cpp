#include "TextColumns.h"

#include "Utf8.h"

namespace {

bool IsZeroWidth(char32_t c) {
    return (c >= 0x0300 && c <= 0x036f) || c == 0x00ad || (c >= 0x200b && c <= 0x200f) ||
        (c >= 0x202a && c <= 0x202e) || (c >= 0x2060 && c <= 0x2069) || c == 0xfeff;
}

// East Asian wide and fullwidth, in the ranges a shader file meets.
bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf && c != 0x303f) ||
        (c >= 0xac00 && c <= 0xd7a3) || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) ||
        (c >= 0xff00 && c <= 0xff60) || (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x1f300 && c <= 0x1faff) ||
        (c >= 0x20000 && c <= 0x3fffd);
}

}  // namespace

char32_t CharacterAt(std::string_view text, std::size_t at, std::size_t& length) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    length = lead < 0x80 ? 1 : Utf8Length(text, at);
    if (length <= 1) {
        length = 1;
        return lead;
    }
    char32_t c = lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3f);
    }
    return c;
}

unsigned long long CharacterColumn(std::string_view line, unsigned long long byteColumn) {
    if (byteColumn == 0) {
        return 0;
    }
    const unsigned long long before = byteColumn - 1;
    unsigned long long column = 1;
    std::size_t at = 0;
    while (at < line.size() && at < before) {
        std::size_t length = 1;
        CharacterAt(line, at, length);
        at += length;
        ++column;
    }
    return column + (before > line.size() ? before - line.size() : 0);
}

std::size_t ByteOfColumn(std::string_view line, unsigned long long column) {
    std::size_t at = 0;
    unsigned long long c = 1;
    while (c < column && at < line.size()) {
        std::size_t length = 1;
        CharacterAt(line, at, length);
        at += length;
        ++c;
    }
    return at + static_cast<std::size_t>(column > c ? column - c : 0);
}

std::size_t TerminalWidth(std::string_view text) {
    std::size_t cells = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 1;
        const char32_t c = CharacterAt(text, at, length);
        cells += IsZeroWidth(c) ? 0 : IsWide(c) ? 2 : 1;
        at += length;
    }
    return cells;
}
