// Text read as the course's Python reads it, so that a shader file gives the
// engine the lines and numbers it gives the grader.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Python's float() of a field: spaces around it, underscores between
// digits, inf, infinity and nan in any case; none where Python raises.
std::optional<double> PythonFloat(std::string text);

// Python's str.splitlines() of UTF-8 text: every line break it knows
// ("\r\n", '\r', '\n', '\v', '\f', \x1c to \x1e, U+0085, U+2028, U+2029).
std::vector<std::string> PythonLines(const std::string& text);
