// The blanks between the tokens of a shader file's directive lines and of a
// compiler's log lines: space, \t, \v, \f, and \r (what is left of a CR LF
// line end read as LF). No GL.
#pragma once

#include <string_view>

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// s without the blanks at either end.
inline std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}
