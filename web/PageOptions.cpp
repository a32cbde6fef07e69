#include "PageOptions.h"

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


}  // namespace

bool DecodeQueryValue(std::string_view encoded, std::string& decoded) {
    decoded.clear();
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%') {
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
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty()) {
            continue;
        }
        const std::size_t eq = pair.find('=');
        const std::string_view name = pair.substr(0, eq);
        std::string value;
        if (!DecodeQueryValue(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), value)) {
            error = "the value of '" + std::string(name) + "' is not URL-encoded";
            return false;
        }
        if (name == "keys") {
            std::string keyError;
            if (!ParseKeyList(value, options.keys, keyError)) {
                error = keyError + " in keys";
                return false;
            }
        } else if (name == "frames") {
            if (!ParseWholeNumber(value, 1, maxScriptedFrames, options.frames)) {
                error =
                    "frames needs a whole number from 1 to " + std::to_string(maxScriptedFrames) + ", not '" + value + "'";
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
        }
    }
    return true;
}
