// Columns of a line of the shader file counted in characters, as a person
// counts them and an editor shows them, and the cells a printed line takes
// on a terminal. No GL.
//
// A character is a whole, shortest-form UTF-8 sequence (Utf8.h) or, where
// the bytes are no such sequence, one byte; so for ASCII a column is a byte.
// A tab is one column.
#pragma once

#include <cstddef>
#include <string_view>

// The code point of the character at text[at] and its length in bytes (1
// for a byte that begins no sequence, whose value is then returned as is).
char32_t CharacterAt(std::string_view text, std::size_t at, std::size_t& length);

// The character column (from 1) of the 1-based byte column of line; 0 stays
// 0. A byte past the line's end counts one column a byte.
unsigned long long CharacterColumn(std::string_view line, unsigned long long byteColumn);

// The 0-based byte where the character of column (from 1) starts; past the
// line's end, one byte a column.
std::size_t ByteOfColumn(std::string_view line, unsigned long long column);

// The cells text takes on a terminal: a wide character (CJK, the fullwidth
// forms) two, one that cannot be seen (a zero-width space, a joiner, a
// byte order mark, a combining mark) none, any other one.
std::size_t TerminalWidth(std::string_view text);
