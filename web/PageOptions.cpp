/*
 * Turns a query string into PageOptions, one pair at a time. ParsePageQuery resets the options,
 * cuts the text at each '&' and at the pair's first '=', decodes the value, refuses a repeated
 * known name, and lets ParseOne store the result. The first failure ends the parse with a message
 * in error, and options then keep what earlier pairs set.
 */
#include "PageOptions.h"

#include <algorithm>
#include <array>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A message as the page shows it: control characters (a NUL would end it)
// as \xNN, and at most a line's length of a long value.
std::string Printable(const std::string& text) {
    constexpr std::size_t longest = 200;
    static const char hex[] = "0123456789abcdef";
    std::string out;
    // The limit is tested on the output, before each character. An escape adds four characters, so
    // the text can reach 203 before the dots.
    for (std::size_t i = 0; i < text.size() && out.size() < longest; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            // The high four bits come first: a line feed, 0x0a, becomes \x0a.
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (out.size() >= longest) {
        out += "...";
    }
    return out;
}

// Checks a decoded value and stores it in its option's field. An unknown name matches no branch
// and returns true. Messages quote the value as it came, so the caller passes them through
// Printable.
bool ParseOne(std::string_view name, const std::string& value, PageOptions& options, std::string& error) {
    if (name == "keys") {
        std::string keyError;
        if (!ParseKeyList(value, options.keys, keyError)) {
            error = keyError + " in keys";
            return false;
        }
    } else if (name == "frames") {
        if (!ParseWholeNumber(value, 1, maxScriptedFrames, options.frames)) {
            error = "frames needs a whole number from 1 to " + std::to_string(maxScriptedFrames) + ", not '" + value + "'";
            return false;
        }
    } else if (name == "overlay") {
        if (value != "0" && value != "1") {
            error = "overlay is 0 or 1, not '" + value + "'";
            return false;
        }
        options.overlay = value == "1";
    } else if (name == "wireframe") {
        if (value != "edges" && value != "auto") {
            error = "wireframe is edges or auto, not '" + value + "'";
            return false;
        }
        options.barycentricWireframe = value == "edges";
    } else if (name == "size") {
        // The cut is at the first 'x': "400x300" gives 400 and 300, while "4x3x2" leaves "3x2" to
        // be parsed as the height. The npos test must come first, as x + 1 would wrap to 0.
        const std::size_t x = value.find('x');
        if (x == std::string::npos ||
            !ParseWholeNumber(value.substr(0, x), 1, maxPictureSide, options.width) ||
            !ParseWholeNumber(value.substr(x + 1), 1, maxPictureSide, options.height)) {
            error = "size needs WIDTHxHEIGHT, each from 1 to " + std::to_string(maxPictureSide) + ", not '" +
                value + "'";
            return false;
        }
    }
    return true;
}

}  // namespace

bool DecodeQueryValue(std::string_view encoded, std::string& decoded) {
    // After a failure, decoded holds the text before the bad '%'.
    decoded.clear();
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text, so "%4" at its end fails. "%2B" gives 2 * 16 +
            // 11 = 43, a plus sign, which is appended as it is and not turned into a blank.
            const int high = i + 2 < encoded.size() ? HexDigit(encoded[i + 1]) : -1;
            const int low = i + 2 < encoded.size() ? HexDigit(encoded[i + 2]) : -1;
            if (high < 0 || low < 0) {
                return false;
            }
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += c;
        }
    }
    return true;
}

bool ParsePageQuery(std::string_view query, PageOptions& options, std::string& error) {
    options = PageOptions();
    if (!query.empty() && query.front() == '?') {
        query.remove_prefix(1);
    }
    // The parameters the page knows: each at most once, as the Lab's options.
    static const std::array<std::string_view, 5> known = {"keys", "frames", "overlay", "wireframe", "size"};
    // These are views into the query's text, so nothing is copied.
    std::vector<std::string_view> given;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        // Without an '&', amp is npos and substr takes all that is left.
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        // A doubled or trailing '&' leaves an empty pair.
        if (pair.empty()) {
            continue;
        }
        const std::size_t eq = pair.find('=');
        // The name is compared as written; only the value is decoded. A name without '=' gets an
        // empty value.
        const std::string_view name = pair.substr(0, eq);
        std::string value;
        if (!DecodeQueryValue(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), value)) {
            error = Printable("the value of '" + std::string(name) + "' is not URL-encoded");
            return false;
        }
        // Only known names are recorded, so an unknown one may repeat.
        if (std::find(known.begin(), known.end(), name) != known.end()) {
            if (std::find(given.begin(), given.end(), name) != given.end()) {
                error = std::string(name) + " is given twice";
                return false;
            }
            given.push_back(name);
        }
        if (!ParseOne(name, value, options, error)) {
            error = Printable(error);
            return false;
        }
    }
    return true;
}
