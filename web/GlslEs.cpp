/*
 * Scans a shader source line by line from the top for a desktop version line and rebuilds the text
 * around it. Blank lines and // comment lines may stand before it; other text ends the scan, and
 * the source is returned as it came. When the line is found, the text before it and after it is
 * copied verbatim, and only the header between them is new.
 */
#include "GlslEs.h"

#include "TextBlanks.h"

#include <cstddef>

const char* const glslEsPrecisions =
    "precision highp float; precision highp int; precision highp sampler2D; "
    "precision highp usampler2D; precision highp isampler2D;";

namespace {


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
    // The profile is what follows the digits: "#version 330 core" leaves "core" and passes,
    // "#version 300 es" leaves "es" and fails.
    const std::string_view profile = TrimBlanks(line.substr(digits));
    return profile.empty() || profile == "core" || profile == "compatibility";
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
                // The tail starts at the line feed itself, which ends the #line directive.
                es += source.substr(lf);
            } else {
                es += '\n';
            }
            if (!epilogue.empty()) {
                // A source whose last line has no line feed would otherwise run into the epilogue.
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
