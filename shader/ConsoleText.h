// Text that came from the shader file (a block name, a quoted line, a
// compiler's log that quotes it) made safe to print on a console, where a
// control byte would move the cursor, clear the screen or retitle the
// terminal. No GL.
//
// Escaped, hex digits in lower case:
//   - C0 controls other than tab (0x00 to 0x1f) and DEL (0x7f): \xNN, one a byte;
//   - C1 controls (U+0080 to U+009F, the two bytes 0xc2 0x80 to 0xc2 0x9f):
//     \u00NN, one a character;
//   - a byte that does not begin a whole, shortest-form UTF-8 sequence (a
//     stray continuation byte, a cut sequence, an overlong form, a
//     surrogate, past U+10FFFF): \xNN.
// Everything else is kept byte for byte: tab, printable ASCII, every other
// UTF-8 character ("Ü", U+2212). A backslash is not escaped, so printable
// text comes out unchanged (and an escape cannot be told from the same
// characters typed).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// text escaped as above. With starts, starts[i] is where byte i of text
// lands in the result: a character's first byte at its start (its escape's
// backslash), its k-th byte k places after; starts[text.size()] is the
// result's size. A caret line uses it to stand under the right character.
std::string EscapeControlBytes(std::string_view text, std::vector<std::size_t>* starts = nullptr);

// Text of many lines (a compiler's log) escaped line by line as above: its
// line feeds, and a carriage return just before one, are kept as they are,
// so the lines stay lines.
std::string EscapeControlBytesOfLines(std::string_view text);
