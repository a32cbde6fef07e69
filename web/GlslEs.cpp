#include "GlslEs.h"

#include "TextBlanks.h"

#include <cstddef>

const char* const glslEsPrecisions =
    "precision highp float; precision highp int; precision highp sampler2D; "
    "precision highp usampler2D; precision highp isampler2D;";

namespace {

bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A desktop version line: "#version", a number, and "core", "compatibility"
// or nothing after it. "#version 300 es" is not one.
bool IsDesktopVersionLine(std::string_view line) {
    line = TrimBlanks(line);
    constexpr std::string_view directive = "#version";
    if (line.substr(0, directive.size()) != directive) {
        return false;
    }
    line = TrimBlanks(line.substr(directive.size()));
    std::size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') {
        ++digits;
    }
    if (digits == 0) {
        return false;
    }
    const std::string_view profile = TrimBlanks(line.substr(digits));
    return profile.empty() || profile == "core" || profile == "compatibility";
}

// Line `number` (from 1) of text, without its line end; false past the end.
bool LineOf(std::string_view text, unsigned long long number, std::string_view& line) {
    for (unsigned long long n = 1; n < number; ++n) {
        const std::size_t lf = text.find('\n');
        if (lf == std::string_view::npos) {
            return false;
        }
        text.remove_prefix(lf + 1);
    }
    line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return true;
}

// Column (from 1) of the first whole-word occurrence of word in line, or 0.
std::size_t WordColumn(std::string_view line, std::string_view word) {
    if (word.empty()) {
        return 0;
    }
    for (std::size_t at = line.find(word); at != std::string_view::npos; at = line.find(word, at + 1)) {
        const bool startsWord = at == 0 || !IsWordChar(line[at - 1]) || !IsWordChar(word.front());
        const std::size_t end = at + word.size();
        const bool endsWord = end == line.size() || !IsWordChar(line[end]) || !IsWordChar(word.back());
        if (startsWord && endsWord) {
            return at + 1;
        }
    }
    return 0;
}

}  // namespace

std::string ToGlslEs(std::string_view source, std::string_view prologue, std::string_view epilogue) {
    std::size_t start = 0;
    unsigned long long number = 1;
    while (start <= source.size()) {
        const std::size_t lf = source.find('\n', start);
        const std::size_t end = lf == std::string_view::npos ? source.size() : lf;
        const std::string_view line = source.substr(start, end - start);
        if (IsDesktopVersionLine(line)) {
            std::string es(source.substr(0, start));
            es += "#version 300 es\n";
            es += glslEsPrecisions;
            if (!prologue.empty()) {
                es += '\n';
                es += prologue;
            }
            es += "\n#line ";
            es += std::to_string(number + 1);
            if (lf != std::string_view::npos) {
                es += source.substr(lf);
            } else {
                es += '\n';
            }
            if (!epilogue.empty()) {
                if (es.back() != '\n') {
                    es += '\n';
                }
                es += epilogue;
            }
            return es;
        }
        const std::string_view first = TrimBlanks(line);
        if (!first.empty() && first.substr(0, 2) != "//") {
            break;  // the version line comes first or not at all
        }
        if (lf == std::string_view::npos) {
            break;
        }
        start = lf + 1;
        ++number;
    }
    return std::string(source);
}

std::string AddErrorColumn(std::string_view errorLine, std::string_view fileName, std::string_view fileText) {
    const std::string unchanged(errorLine);
    if (errorLine.substr(0, fileName.size()) != fileName || errorLine.size() <= fileName.size() ||
        errorLine[fileName.size()] != ':') {
        return unchanged;
    }
    std::string_view rest = errorLine.substr(fileName.size() + 1);
    std::size_t digits = 0;
    unsigned long long line = 0;
    while (digits < rest.size() && digits < 12 && rest[digits] >= '0' && rest[digits] <= '9') {
        line = line * 10 + static_cast<unsigned>(rest[digits] - '0');
        ++digits;
    }
    // "LINE: " then the severity: a line with a column already has ':' next.
    if (digits == 0 || rest.substr(digits, 2) != ": ") {
        return unchanged;
    }
    const std::size_t open = rest.find('\'', digits);
    const std::size_t close = open == std::string_view::npos ? open : rest.find('\'', open + 1);
    if (close == std::string_view::npos) {
        return unchanged;
    }
    std::string_view text;
    if (!LineOf(fileText, line, text)) {
        return unchanged;
    }
    const std::size_t column = WordColumn(text, rest.substr(open + 1, close - open - 1));
    if (column == 0) {
        return unchanged;
    }
    std::string mapped(errorLine.substr(0, fileName.size() + 1 + digits));
    mapped += ':';
    mapped += std::to_string(column);
    mapped += rest.substr(digits);
    return mapped;
}
