// Characters that are not ASCII in GLSL text, named, and the ASCII each is
// taken for; and text that is not UTF-8 at all (UTF-16, UTF-32). Pasted
// from a web page or a word processor, a minus sign, a curly quote or a
// no-break space looks right and is not GLSL. No GL.
#pragma once

#include <string>
#include <string_view>

// A character that looks like ASCII, or like nothing.
struct LookAlike {
    std::string name;       // its Unicode name: "MINUS SIGN"
    std::string looksLike;  // the ASCII it is taken for: "-"; "" for one that cannot be seen
    std::string instead;    // what GLSL takes in its place: "-"; "" when it is to be deleted (GLSL has no quotes)
};

// "U+2212": the code point as Unicode writes it, four hex digits at least.
std::string CodePointText(char32_t c);

// True, with `found` filled, for a character of the look-alike table (dashes
// and the minus sign, curly quotes and primes, spaces and invisible ones, the
// byte order mark, operator signs, the Greek and Cyrillic letters drawn as
// Latin ones, the fullwidth forms of all of ASCII).
bool FindLookAlike(char32_t c, LookAlike& found);

enum class WideEncoding { none, utf16, utf32 };

// What the first bytes of a file say it was saved as: UTF-16 or UTF-32 by
// their byte order mark, or without one by the NUL bytes ASCII text has in
// those encodings (every second byte, or three of every four). Text with no
// NUL is neither.
WideEncoding DetectWideEncoding(std::string_view start);
