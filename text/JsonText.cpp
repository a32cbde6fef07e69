/*
 * Builds JSON text by appending to a string the caller owns, so a larger document can be put
 * together in one buffer. Strings are walked from byte to byte, and each non-ASCII sequence is
 * checked before it is copied. Numbers share one formatter, which differs only in its precision.
 * The functions that return a string wrap the appending ones.
 */
#include "JsonText.h"

#include <cmath>
#include <cstdio>

namespace {

void AppendEscape(std::string& out, unsigned code) {
    // Room for the backslash, the u, four digits and the terminator, 7 bytes in all.
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
    out += escaped;
}

// How many bytes the UTF-8 sequence at text[at] has when it is whole and
// shortest-form, else 0.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned low = 0x80;  // the second byte's range, narrowed against overlong forms and surrogates
    unsigned high = 0xbf;
    // 0xc0 and 0xc1 are left out because they could only start overlong forms; 0x80 to 0xbf only
    // continue a sequence.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        // 0xe0 0x9f 0xbf would spell U+07FF in three bytes, though two are enough.
        low = lead == 0xe0 ? 0xa0 : 0x80;
        // 0xed 0xa0 0x80 would be the surrogate U+D800.
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        // 0xf4 0x90 would start a code above U+10FFFF.
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    // The size test has to come first, since it keeps byte() from reading past the end of the
    // view.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xbf) {
            return 0;
        }
    }
    return length;
}

void AppendFormatted(std::string& out, const char* format, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The longest %.17g text, such as -1.7976931348623157e+308, has 24 characters.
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
            out += "\\ufffd";
            ++at;
        } else if (length == 2 && u == 0xc2 && static_cast<unsigned char>(text[at + 1]) < 0xa0) {
            // After 0xc2 the second byte equals the code point: 0xc2 0x85 is U+0085.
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
