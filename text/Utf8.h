// UTF-8 as the programs read it from untrusted text: a sequence counts only
// when it is whole and in its shortest form (no overlong forms, no
// surrogates, nothing above U+10FFFF).
#pragma once

#include <cstddef>
#include <string_view>

// How many bytes the UTF-8 sequence at text[at] has when it is whole and
// shortest-form, else 0 (ASCII included: a caller handles bytes below 0x80
// first). at < text.size().
std::size_t Utf8Length(std::string_view text, std::size_t at);
