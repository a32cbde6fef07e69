/*
 * Describes characters that are easily mistaken for ASCII and tells UTF-16 and UTF-32 text from
 * other text. FindLookAlike computes the answer for the fullwidth forms, building their names with
 * AsciiName, and searches a fixed table for the others. DetectWideEncoding works on raw bytes: it
 * looks for a byte order mark first and only then weighs where the NULs fall. The functions share
 * nothing but constant tables, so they can be called in any order.
 */
#include "GlslCharacters.h"

#include <cstddef>

namespace {

// One character and what to say of it. looksLike is the ASCII it resembles and instead is what to
// write in its place, and the two can differ: the multiplication sign looks like x but is replaced
// by *, and the logical and looks like ^ but is replaced by &&.
struct Entry {
    char32_t code;
    const char* name;
    const char* looksLike;
    const char* instead;
};

// Searched from the top with the first match winning, so a code listed twice would use its upper
// row. The fullwidth forms U+FF01 to U+FF5E are answered before the search, so a row for one of
// them would have no effect.
constexpr Entry table[] = {
    {0x00a0, "NO-BREAK SPACE", " ", " "},
    {0x00ad, "SOFT HYPHEN", "", ""},
    {0x00b4, "ACUTE ACCENT", "'", ""},
    {0x00b7, "MIDDLE DOT", ".", "."},
    {0x00d7, "MULTIPLICATION SIGN", "x", "*"},
    {0x00f7, "DIVISION SIGN", "/", "/"},
    {0x02bc, "MODIFIER LETTER APOSTROPHE", "'", ""},
    {0x02c6, "MODIFIER LETTER CIRCUMFLEX ACCENT", "^", "^"},
    {0x02dc, "SMALL TILDE", "~", "~"},
    {0x037e, "GREEK QUESTION MARK", ";", ";"},
    {0x0391, "GREEK CAPITAL LETTER ALPHA", "A", "A"},
    {0x0392, "GREEK CAPITAL LETTER BETA", "B", "B"},
    {0x0395, "GREEK CAPITAL LETTER EPSILON", "E", "E"},
    {0x0396, "GREEK CAPITAL LETTER ZETA", "Z", "Z"},
    {0x0397, "GREEK CAPITAL LETTER ETA", "H", "H"},
    {0x0399, "GREEK CAPITAL LETTER IOTA", "I", "I"},
    {0x039a, "GREEK CAPITAL LETTER KAPPA", "K", "K"},
    {0x039c, "GREEK CAPITAL LETTER MU", "M", "M"},
    {0x039d, "GREEK CAPITAL LETTER NU", "N", "N"},
    {0x039f, "GREEK CAPITAL LETTER OMICRON", "O", "O"},
    {0x03a1, "GREEK CAPITAL LETTER RHO", "P", "P"},
    {0x03a4, "GREEK CAPITAL LETTER TAU", "T", "T"},
    {0x03a5, "GREEK CAPITAL LETTER UPSILON", "Y", "Y"},
    {0x03a7, "GREEK CAPITAL LETTER CHI", "X", "X"},
    {0x03bf, "GREEK SMALL LETTER OMICRON", "o", "o"},
    {0x0410, "CYRILLIC CAPITAL LETTER A", "A", "A"},
    {0x0412, "CYRILLIC CAPITAL LETTER VE", "B", "B"},
    {0x0415, "CYRILLIC CAPITAL LETTER IE", "E", "E"},
    {0x041a, "CYRILLIC CAPITAL LETTER KA", "K", "K"},
    {0x041c, "CYRILLIC CAPITAL LETTER EM", "M", "M"},
    {0x041d, "CYRILLIC CAPITAL LETTER EN", "H", "H"},
    {0x041e, "CYRILLIC CAPITAL LETTER O", "O", "O"},
    {0x0420, "CYRILLIC CAPITAL LETTER ER", "P", "P"},
    {0x0421, "CYRILLIC CAPITAL LETTER ES", "C", "C"},
    {0x0422, "CYRILLIC CAPITAL LETTER TE", "T", "T"},
    {0x0425, "CYRILLIC CAPITAL LETTER HA", "X", "X"},
    {0x0430, "CYRILLIC SMALL LETTER A", "a", "a"},
    {0x0435, "CYRILLIC SMALL LETTER IE", "e", "e"},
    {0x043e, "CYRILLIC SMALL LETTER O", "o", "o"},
    {0x0440, "CYRILLIC SMALL LETTER ER", "p", "p"},
    {0x0441, "CYRILLIC SMALL LETTER ES", "c", "c"},
    {0x0443, "CYRILLIC SMALL LETTER U", "y", "y"},
    {0x0445, "CYRILLIC SMALL LETTER HA", "x", "x"},
    {0x1680, "OGHAM SPACE MARK", " ", " "},
    {0x2000, "EN QUAD", " ", " "},
    {0x2001, "EM QUAD", " ", " "},
    {0x2002, "EN SPACE", " ", " "},
    {0x2003, "EM SPACE", " ", " "},
    {0x2004, "THREE-PER-EM SPACE", " ", " "},
    {0x2005, "FOUR-PER-EM SPACE", " ", " "},
    {0x2006, "SIX-PER-EM SPACE", " ", " "},
    {0x2007, "FIGURE SPACE", " ", " "},
    {0x2008, "PUNCTUATION SPACE", " ", " "},
    {0x2009, "THIN SPACE", " ", " "},
    {0x200a, "HAIR SPACE", " ", " "},
    {0x200b, "ZERO WIDTH SPACE", "", ""},
    {0x200c, "ZERO WIDTH NON-JOINER", "", ""},
    {0x200d, "ZERO WIDTH JOINER", "", ""},
    {0x200e, "LEFT-TO-RIGHT MARK", "", ""},
    {0x200f, "RIGHT-TO-LEFT MARK", "", ""},
    {0x2010, "HYPHEN", "-", "-"},
    {0x2011, "NON-BREAKING HYPHEN", "-", "-"},
    {0x2012, "FIGURE DASH", "-", "-"},
    {0x2013, "EN DASH", "-", "-"},
    {0x2014, "EM DASH", "-", "-"},
    {0x2015, "HORIZONTAL BAR", "-", "-"},
    {0x2016, "DOUBLE VERTICAL LINE", "||", "||"},
    {0x2018, "LEFT SINGLE QUOTATION MARK", "'", ""},
    {0x2019, "RIGHT SINGLE QUOTATION MARK", "'", ""},
    {0x201a, "SINGLE LOW-9 QUOTATION MARK", ",", ""},
    {0x201b, "SINGLE HIGH-REVERSED-9 QUOTATION MARK", "'", ""},
    {0x201c, "LEFT DOUBLE QUOTATION MARK", "\"", ""},
    {0x201d, "RIGHT DOUBLE QUOTATION MARK", "\"", ""},
    {0x201e, "DOUBLE LOW-9 QUOTATION MARK", "\"", ""},
    {0x201f, "DOUBLE HIGH-REVERSED-9 QUOTATION MARK", "\"", ""},
    {0x2024, "ONE DOT LEADER", ".", "."},
    {0x2026, "HORIZONTAL ELLIPSIS", "...", "..."},
    {0x2028, "LINE SEPARATOR", "", ""},
    {0x2029, "PARAGRAPH SEPARATOR", "", ""},
    {0x202a, "LEFT-TO-RIGHT EMBEDDING", "", ""},
    {0x202b, "RIGHT-TO-LEFT EMBEDDING", "", ""},
    {0x202c, "POP DIRECTIONAL FORMATTING", "", ""},
    {0x202d, "LEFT-TO-RIGHT OVERRIDE", "", ""},
    {0x202e, "RIGHT-TO-LEFT OVERRIDE", "", ""},
    {0x202f, "NARROW NO-BREAK SPACE", " ", " "},
    {0x2032, "PRIME", "'", ""},
    {0x2033, "DOUBLE PRIME", "\"", ""},
    {0x2039, "SINGLE LEFT-POINTING ANGLE QUOTATION MARK", "<", "<"},
    {0x203a, "SINGLE RIGHT-POINTING ANGLE QUOTATION MARK", ">", ">"},
    {0x2044, "FRACTION SLASH", "/", "/"},
    {0x205f, "MEDIUM MATHEMATICAL SPACE", " ", " "},
    {0x2060, "WORD JOINER", "", ""},
    {0x2061, "FUNCTION APPLICATION", "", ""},
    {0x2062, "INVISIBLE TIMES", "", ""},
    {0x2066, "LEFT-TO-RIGHT ISOLATE", "", ""},
    {0x2067, "RIGHT-TO-LEFT ISOLATE", "", ""},
    {0x2068, "FIRST STRONG ISOLATE", "", ""},
    {0x2069, "POP DIRECTIONAL ISOLATE", "", ""},
    {0x2212, "MINUS SIGN", "-", "-"},
    {0x2215, "DIVISION SLASH", "/", "/"},
    {0x2217, "ASTERISK OPERATOR", "*", "*"},
    {0x2219, "BULLET OPERATOR", ".", "*"},
    {0x2223, "DIVIDES", "|", "|"},
    {0x2227, "LOGICAL AND", "^", "&&"},
    {0x2228, "LOGICAL OR", "v", "||"},
    {0x2260, "NOT EQUAL TO", "!=", "!="},
    {0x2264, "LESS-THAN OR EQUAL TO", "<=", "<="},
    {0x2265, "GREATER-THAN OR EQUAL TO", ">=", ">="},
    {0x22c5, "DOT OPERATOR", ".", "*"},
    {0x2502, "BOX DRAWINGS LIGHT VERTICAL", "|", "|"},
    {0x3000, "IDEOGRAPHIC SPACE", " ", " "},
    {0x3001, "IDEOGRAPHIC COMMA", ",", ","},
    {0x3002, "IDEOGRAPHIC FULL STOP", ".", "."},
    {0xfe58, "SMALL EM DASH", "-", "-"},
    {0xfe63, "SMALL HYPHEN-MINUS", "-", "-"},
    {0xfeff, "ZERO WIDTH NO-BREAK SPACE (a byte order mark)", "", ""},
};

// The names of printable ASCII from '!' to '~' but letters and digits, in order.
constexpr const char* asciiPunctuationNames[] = {"EXCLAMATION MARK",
                                                 "QUOTATION MARK",
                                                 "NUMBER SIGN",
                                                 "DOLLAR SIGN",
                                                 "PERCENT SIGN",
                                                 "AMPERSAND",
                                                 "APOSTROPHE",
                                                 "LEFT PARENTHESIS",
                                                 "RIGHT PARENTHESIS",
                                                 "ASTERISK",
                                                 "PLUS SIGN",
                                                 "COMMA",
                                                 "HYPHEN-MINUS",
                                                 "FULL STOP",
                                                 "SOLIDUS",
                                                 "COLON",
                                                 "SEMICOLON",
                                                 "LESS-THAN SIGN",
                                                 "EQUALS SIGN",
                                                 "GREATER-THAN SIGN",
                                                 "QUESTION MARK",
                                                 "COMMERCIAL AT",
                                                 "LEFT SQUARE BRACKET",
                                                 "REVERSE SOLIDUS",
                                                 "RIGHT SQUARE BRACKET",
                                                 "CIRCUMFLEX ACCENT",
                                                 "LOW LINE",
                                                 "GRAVE ACCENT",
                                                 "LEFT CURLY BRACKET",
                                                 "VERTICAL LINE",
                                                 "RIGHT CURLY BRACKET",
                                                 "TILDE"};

// Indexed by the digit's value, so the order must stay zero to nine.
constexpr const char* digitNames[] = {"ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"};

// The Unicode name of a printable ASCII character but space.
std::string AsciiName(char c) {
    // The argument must lie between '!' and '~', which FindLookAlike ensures with its range test.
    // A character past '~' would run the index below off the end of the punctuation names.
    if (c >= '0' && c <= '9') {
        return std::string("DIGIT ") + digitNames[c - '0'];
    }
    if (c >= 'A' && c <= 'Z') {
        return std::string("LATIN CAPITAL LETTER ") + c;
    }
    if (c >= 'a' && c <= 'z') {
        return std::string("LATIN SMALL LETTER ") + static_cast<char>(c - 'a' + 'A');
    }
    // The index is the number of punctuation characters before c. For ':' the loop counts the 15
    // from '!' to '/' and skips the ten digits, giving 15, COLON; for '[' it adds the seven from
    // ':' to '@' and skips the capitals, giving 22, LEFT SQUARE BRACKET.
    std::size_t index = 0;
    for (char p = '!'; p < c; ++p) {
        const bool alphanumeric = (p >= '0' && p <= '9') || (p >= 'A' && p <= 'Z') || (p >= 'a' && p <= 'z');
        index += alphanumeric ? 0 : 1;
    }
    return asciiPunctuationNames[index];
}

}  // namespace

std::string CodePointText(char32_t c) {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    // Digits come out lowest first, so each goes in at the front. The size test pads to four and
    // makes zero print as U+0000: 0xa0 yields 0, A, 0, 0 and so U+00A0, while 0x1f600 runs on to
    // five digits.
    for (char32_t v = c; v != 0 || hex.size() < 4; v >>= 4) {
        hex.insert(hex.begin(), digits[v & 0xf]);
    }
    return "U+" + hex;
}

// Returns false and leaves found as it was when the character is not known, so the result has to
// be tested before found is read.
bool FindLookAlike(char32_t c, LookAlike& found) {
    if (c >= 0xff01 && c <= 0xff5e) {  // the fullwidth forms of '!' to '~'
        // Both ranges hold 94 characters in the same order, so one offset maps them: 0xff1b is 26
        // past 0xff01, and 26 past '!' is ';', named FULLWIDTH SEMICOLON.
        const char ascii = static_cast<char>(c - 0xff01 + '!');
        found = {"FULLWIDTH " + AsciiName(ascii), std::string(1, ascii), std::string(1, ascii)};
        return true;
    }
    for (const Entry& e : table) {
        if (e.code == c) {
            found = {e.name, e.looksLike, e.instead};
            return true;
        }
    }
    return false;
}

// Byte order is not reported: either order gives the same result. Without a mark the answer is a
// judgement from the NULs, which are plentiful only where much of the text is ASCII or Latin-1.
WideEncoding DetectWideEncoding(std::string_view start) {
    const auto bytes = [&start](std::string_view prefix) { return start.substr(0, prefix.size()) == prefix; };
    using namespace std::string_view_literals;
    // The four-byte marks go first because the little-endian UTF-32 mark begins with the UTF-16
    // one, ff fe. The sv suffix keeps the NULs inside the literals; as plain C strings the second
    // would be empty and match any text.
    if (bytes("\xff\xfe\0\0"sv) || bytes("\0\0\xfe\xff"sv)) {
        return WideEncoding::utf32;
    }
    if (bytes("\xff\xfe"sv) || bytes("\xfe\xff"sv)) {
        return WideEncoding::utf16;
    }
    // NULs by their place among four bytes. ASCII in UTF-32 has three in every
    // four places, in UTF-16 one in every two; UTF-8 text has none.
    std::size_t nuls[4] = {0, 0, 0, 0};
    // Bytes after the last whole group of four are left out, so each place is counted over the
    // same number of bytes.
    const std::size_t groups = start.size() / 4;
    for (std::size_t i = 0; i < groups * 4; ++i) {
        nuls[i % 4] += start[i] == '\0' ? 1 : 0;
    }
    // With no groups the tests below would all hold for zero, and an unmarked start of under four
    // bytes would pass as UTF-32.
    if (groups == 0 || nuls[0] + nuls[1] + nuls[2] + nuls[3] == 0) {
        return WideEncoding::none;
    }
    // At least nine tenths, in whole numbers to avoid rounding: of 16 groups, 15 pass (150 against
    // 144) and 14 do not. few allows at most one tenth, so 1 of 16 passes and 2 do not.
    const auto most = [groups](std::size_t n) { return n * 10 >= groups * 9; };
    const auto few = [groups](std::size_t n) { return n * 10 <= groups; };
    // The first half is little-endian, where the low byte leads and three NULs follow; the second
    // is big-endian, with the low byte last. The slack lets in a few characters beyond Latin-1.
    if ((few(nuls[0]) && most(nuls[1]) && most(nuls[2]) && most(nuls[3])) ||
        (most(nuls[0]) && most(nuls[1]) && most(nuls[2]) && few(nuls[3]))) {
        return WideEncoding::utf32;
    }
    // UTF-16: the NULs in one of the two places of each pair, for most pairs
    // (text beyond Latin-1 has none there), and hardly any in the other.
    const std::size_t even = nuls[0] + nuls[2];
    const std::size_t odd = nuls[1] + nuls[3];
    const std::size_t pairs = groups * 2;
    // With 16 groups there are 32 pairs. Plain ASCII in little-endian order gives odd 32 and even
    // 0, which passes; 16 is the fewest NULs that can, and then the other place may hold 1 at
    // most.
    if ((odd * 2 >= pairs && even * 10 <= odd) || (even * 2 >= pairs && odd * 10 <= even)) {
        return WideEncoding::utf16;
    }
    // A few stray NULs end up here: one in 64 bytes falls far short of half the pairs.
    return WideEncoding::none;
}
