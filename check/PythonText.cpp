/*
 * Turns text into numbers and lines by Python's rules rather than the C library's. PythonFloat
 * narrows a field step by step and keeps from strtod the spellings that only C accepts, so those
 * refusals have to come before that call. PythonLines walks the bytes once, without decoding them.
 * Neither keeps any state, though PythonFloat reads the process's locale.
 */
#include "PythonText.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Python's float() of a field: spaces around it, underscores between digits;
// no hexadecimal, which strtod would take.
std::optional<double> PythonFloat(std::string text) {
    const char* spaces = " \t\n\v\f\r\x1c\x1d\x1e\x1f";
    const std::size_t begin = text.find_first_not_of(spaces);
    if (begin == std::string::npos) return std::nullopt;
    text = text.substr(begin, text.find_last_not_of(spaces) - begin + 1);
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_') {
            // An underscore needs a digit on both sides: "1_000" becomes 1000, while "_1", "1_"
            // and "1__0" give none. The end tests come first, so that i - 1 and i + 1 stay inside
            // the text.
            if (i == 0 || i + 1 == text.size() || !IsDigit(text[i - 1]) || !IsDigit(text[i + 1])) return std::nullopt;
            continue;
        }
        plain += text[i];
    }
    std::string lower;
    for (char c : plain) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const std::string word = lower.substr(lower[0] == '+' || lower[0] == '-' ? 1 : 0);
    if (word == "inf" || word == "infinity") return lower[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    if (word == "nan") return std::nan("");
    // Keeps out "0x10" and the like. Misplaced signs, points and exponents, as in "--1", "1.2.3"
    // or "1e", pass here and are caught below, where strtod stops short of the end.
    if (plain.find_first_not_of("0123456789+-.eE") != std::string::npos) return std::nullopt;
    // The course's numbers are written with a point, whatever the locale says.
    const char* point = std::localeconv()->decimal_point;
    if (std::strcmp(point, ".") != 0) {
        const std::size_t dot = plain.find('.');
        if (dot != std::string::npos) plain.replace(dot, 1, point);
    }
    char* end = nullptr;
    const double value = std::strtod(plain.c_str(), &end);
    if (end != plain.c_str() + plain.size()) return std::nullopt;
    return value;
}

std::vector<std::string> PythonLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t breakLength = 0;
        if (c == '\r') {
            breakLength = i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
        } else if (c == '\n' || c == 0x0b || c == 0x0c || c == 0x1c || c == 0x1d || c == 0x1e) {
            breakLength = 1;
        } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85) {
            breakLength = 2;  // U+0085
        } else if (c == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xa8 || static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
            breakLength = 3;  // U+2028, U+2029
        }
        if (breakLength) {
            lines.push_back(line);
            line.clear();
            i += breakLength;
        } else {
            line += text[i++];
        }
    }
    // Only unfinished text makes a last line: "a\n\nb\n" gives "a", "" and "b", and empty text
    // gives no lines.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

