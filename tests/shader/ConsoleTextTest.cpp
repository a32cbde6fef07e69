// Text from the shader file escaped for a console: every byte that could
// steer a terminal comes out as a visible escape, everything printable
// (multibyte UTF-8 and tab included) byte for byte, and each byte's place
// in the result is known for a caret.
#include "ConsoleText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct EscapeCase {
    const char* what;
    std::string text;
    std::string escaped;
};

TEST(ConsoleText, ControlBytesAndBrokenUtf8AreEscapedTheRestIsKept) {
    const EscapeCase cases[] = {
        {"plain", "float d = 1.0; // \\n", "float d = 1.0; // \\n"},
        {"empty", "", ""},
        {"ESC sequences", "\x1b[2J\x1b]0;owned\x07", "\\x1b[2J\\x1b]0;owned\\x07"},
        {"BEL", "\a", "\\x07"},
        {"CR and backspace", "ok\rno\b", "ok\\x0dno\\x08"},
        {"line feed, vertical tab, form feed", "\n\v\f", "\\x0a\\x0b\\x0c"},
        {"NUL inside", std::string("a\0b", 3), "a\\x00b"},
        {"unit separator", "\x1f", "\\x1f"},
        {"DEL", "\x7f", "\\x7f"},
        {"tab kept", "\tx\t", "\tx\t"},
        {"C1 controls", "\xc2\x80\xc2\x85\xc2\x9b\xc2\x9f", "\\u0080\\u0085\\u009b\\u009f"},
        {"first letter past C1", "\xc2\xa0", "\xc2\xa0"},
        {"U+2212 and \xc3\x9c", "a \xe2\x88\x92 \xc3\x9c", "a \xe2\x88\x92 \xc3\x9c"},
        {"four bytes", "\xf0\x9f\x99\x82", "\xf0\x9f\x99\x82"},
        {"8-bit CSI as a lone byte", "\x9b" "2J", "\\x9b" "2J"},
        {"cut sequence at the end", "a\xe2\x88", "a\\xe2\\x88"},
        {"overlong", "\xc0\xaf", "\\xc0\\xaf"},
        {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"invalid lead bytes", "\xf5\xff", "\\xf5\\xff"},
    };
    for (const EscapeCase& c : cases) {
        EXPECT_EQ(EscapeControlBytes(c.text), c.escaped) << c.what;
    }
}

// Where each byte lands: an escape's backslash for its first byte, a kept
// character's bytes one after the other, the end at the result's size.
TEST(ConsoleText, StartsGiveEachBytesPlaceInTheResult) {
    std::vector<std::size_t> starts{99};  // what was in it goes
    const std::string text = "a\x1b\xc3\x9c\xc2\x85\t\xffz";
    const std::string escaped = EscapeControlBytes(text, &starts);
    EXPECT_EQ(escaped, "a\\x1b\xc3\x9c\\u0085\t\\xffz");
    EXPECT_EQ(starts, (std::vector<std::size_t>{0, 1, 5, 6, 7, 8, 13, 14, 18, 19}));
    EXPECT_EQ(escaped.substr(starts[7], 4), "\\xff");

    EXPECT_EQ(EscapeControlBytes("", &starts), "");
    EXPECT_EQ(starts, (std::vector<std::size_t>{0}));
}

// A compiler's log: each line escaped, the line ends kept, so the log keeps
// its lines and a lone carriage return cannot overwrite one.
TEST(ConsoleText, LinesKeepTheirEndsAndAreEscapedEachAsOne) {
    const EscapeCase cases[] = {
        {"one line, no end", "0:2(1): error: #error \x1b]0;x\x07", "0:2(1): error: #error \\x1b]0;x\\x07"},
        {"line feeds kept", "a\x1b\nb\n\n", "a\\x1b\nb\n\n"},
        {"CR before LF kept", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"a lone CR escaped", "a\rb\n\r", "a\\x0db\n\\x0d"},
        {"CR CR LF", "a\r\r\n", "a\\x0d\r\n"},
        {"C1 and broken UTF-8 in a line", "\xc2\x9b\n\xff\n", "\\u009b\n\\xff\n"},
        {"empty", "", ""},
    };
    for (const EscapeCase& c : cases) {
        EXPECT_EQ(EscapeControlBytesOfLines(c.text), c.escaped) << c.what;
    }
}

}  // namespace
