/*
 * Appends JSON text to a string the caller owns; the functions that return a string start an empty
 * one and call the appending form. Strings go through one loop that writes the byte at `at`, its
 * escape or its replacement, then moves on by exactly the bytes it used. Doubles and floats share
 * one formatter and differ only in the format.
 */
#include "JsonText.h"

#include "Utf8.h"

#include <cmath>
#include <cstdio>

namespace {

void AppendEscape(std::string& out, unsigned code) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
    out += escaped;
}

void AppendFormatted(std::string& out, const char* format, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The longest %.17g text, such as -1.7976931348623157e+308, has 24 characters, so it fits with
    // its terminator.
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    out += text;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    std::size_t at = 0;
    while (at < text.size()) {
        const unsigned char u = static_cast<unsigned char>(text[at]);
        if (u == '"' || u == '\\') {
            out += '\\';
            out += static_cast<char>(u);
            ++at;
        } else if (u < 0x20 || u == 0x7f) {
            AppendEscape(out, u);
            ++at;
        } else if (u < 0x80) {
            out += static_cast<char>(u);
            ++at;
        } else if (const std::size_t length = Utf8Length(text, at); length == 0) {
            // Only one byte is passed over, so the broken e2 82 41 gives two replacements and then
            // A.
            out += "\\ufffd";
            ++at;
        } else if (length == 2 && u == 0xc2 && static_cast<unsigned char>(text[at + 1]) < 0xa0) {
            // After the lead c2 the second byte equals the code point: c2 85 is U+0085.
            AppendEscape(out, static_cast<unsigned char>(text[at + 1]));  // U+0080 to U+009F
            at += 2;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    out += '"';
}

void AppendJsonNumber(std::string& out, double value) { AppendFormatted(out, "%.17g", value); }

void AppendJsonFloat(std::string& out, float value) { AppendFormatted(out, "%.9g", static_cast<double>(value)); }

std::string JsonString(std::string_view text) {
    std::string out;
    AppendJsonString(out, text);
    return out;
}

std::string JsonNumber(double value) {
    std::string out;
    AppendJsonNumber(out, value);
    return out;
}

std::string JsonFloat(float value) {
    std::string out;
    AppendJsonFloat(out, value);
    return out;
}
