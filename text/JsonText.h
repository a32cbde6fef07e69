// JSON text as every program and test here writes it. No GL, nothing of the
// scene: the lowest layer, for the Lab, the page and the tests alike.
//
// Strings: the bytes as given, but '"' and '\' escaped, and every control
// character (U+0000 to U+001F, U+007F, U+0080 to U+009F) written as \u00xx
// (lower-case hex); a byte that does not start a whole UTF-8 sequence is
// written as \ufffd, so the text is always valid UTF-8 JSON.
// Numbers: a double with 17 significant digits (%.17g), a float with 9
// (%.9g), so either reads back as the same value; one that is not finite
// (inf, -inf, nan) is written as null, which JSON has instead.
#pragma once

#include <string>
#include <string_view>

void AppendJsonString(std::string& out, std::string_view text);
void AppendJsonNumber(std::string& out, double value);
void AppendJsonFloat(std::string& out, float value);

// The same, as a string of their own.
std::string JsonString(std::string_view text);
std::string JsonNumber(double value);
std::string JsonFloat(float value);
