// The page's GL-free text work: desktop GLSL made GLSL ES line for line, and
// the address's parameters.
#include "GlslEs.h"
#include "PageOptions.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// The expected texts take the precision lines from the constant, so a change of its wording needs
// no change in the cases.
const std::string precisionLine = std::string(glslEsPrecisions) + "\n";

// One conversion and the exact text it must give. The name becomes part of the test's name, so it
// may hold only letters, digits and underscores and must be unique in the list.
struct EsCase {
    const char* name;
    const char* source;
    // A string that owns its text, since most cases join it from literals and precisionLine.
    std::string expected;
};

class ToGlslEsTest : public testing::TestWithParam<EsCase> {};

TEST_P(ToGlslEsTest, KeepsEveryLineNumberAndColumn) { EXPECT_EQ(ToGlslEs(GetParam().source), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Sources, ToGlslEsTest,
    testing::Values(EsCase{"core", "#version 330 core\nin vec3 a;\nvoid main() {}\n",
                           "#version 300 es\n" + precisionLine + "#line 2\nin vec3 a;\nvoid main() {}\n"},
                    EsCase{"no_profile_crlf", "#version 150\r\nvoid main() {}\r\n",
                           "#version 300 es\n" + precisionLine + "#line 2\nvoid main() {}\r\n"},
                    EsCase{"after_comments", "// header\n\n  #version 330 compatibility\nvoid main() {}",
                           "// header\n\n#version 300 es\n" + precisionLine + "#line 4\nvoid main() {}"},
                    EsCase{"last_line", "#version 330 core", "#version 300 es\n" + precisionLine + "#line 2\n"},
                    EsCase{"es_already", "#version 300 es\nvoid main() {}\n", "#version 300 es\nvoid main() {}\n"},
                    EsCase{"no_version", "void main() {}\n#version 330 core\n", "void main() {}\n#version 330 core\n"},
                    EsCase{"not_a_version", "#version core\nvoid main() {}\n", "#version core\nvoid main() {}\n"},
                    EsCase{"empty", "", ""}),
    [](const testing::TestParamInfo<EsCase>& info) { return std::string(info.param.name); });

// The prologue has to stand before #line, or its lines would be counted as the source's. Neither
// the prologue nor the source ends in a newline here, and each is given one so that the next part
// starts on its own line.
TEST(ToGlslEs, PutsPrologueBeforeTheLineDirectiveAndEpilogueAtTheEnd) {
    EXPECT_EQ(ToGlslEs("#version 330 core\nvoid main() {}", "out vec3 b;\n#define main m", "void main() { m(); }\n"),
              "#version 300 es\n" + precisionLine + "out vec3 b;\n#define main m\n#line 2\nvoid main() {}\n" +
                  "void main() { m(); }\n");
}


TEST(ParsePageQuery, TakesKeysFramesOverlayWireframeAndSize) {
    PageOptions options;
    std::string error;
    // A plus sign and %20 both separate key names. The capital M comes out as the M key with
    // Shift, whereas the lower-case w has no modifier. The unknown utm is passed over, even though
    // it is given twice, which is an error for the page's own parameters.
    ASSERT_TRUE(ParsePageQuery("?keys=w+M%20Left&frames=12&overlay=0&wireframe=edges&size=400x300&utm=x&utm=y",
                               options, error))
        << error;
    EXPECT_EQ(options.width, 400);
    EXPECT_EQ(options.height, 300);
    // The presses must come in the order the address gives them.
    const std::vector<KeyPress> keys{{GLFW_KEY_W, 0}, {GLFW_KEY_M, GLFW_MOD_SHIFT}, {GLFW_KEY_LEFT, 0}};
    EXPECT_EQ(options.keys, keys);
    EXPECT_EQ(options.frames, 12);
    EXPECT_FALSE(options.overlay);
    EXPECT_TRUE(options.barycentricWireframe);
}

// An empty query is valid. Its 0 frames cannot be asked for, since frames=0 is refused, so 0 can
// only mean that no number was given.
TEST(ParsePageQuery, DefaultsWithoutParameters) {
    PageOptions options;
    std::string error;
    ASSERT_TRUE(ParsePageQuery("", options, error));
    EXPECT_TRUE(options.keys.empty());
    EXPECT_EQ(options.frames, 0);
    EXPECT_TRUE(options.overlay);
    EXPECT_FALSE(options.barycentricWireframe);
}

// A query that must be refused, with the whole message it must give; the comparison is exact, so
// rewording a message means changing its case.
struct BadQuery {
    const char* name;
    const char* query;
    const char* error;
};

class BadPageQueryTest : public testing::TestWithParam<BadQuery> {};

TEST_P(BadPageQueryTest, SaysWhatIsWrong) {
    PageOptions options;
    std::string error;
    EXPECT_FALSE(ParsePageQuery(GetParam().query, options, error));
    EXPECT_EQ(error, GetParam().error);
}

// The values just past a limit, 0 and 100001 for frames, pin the range at both ends. In "w%2" the
// escape lacks its second hex digit, so decoding fails before any key name is looked up. The
// messages quote the decoded value, with control characters as \x and two hex digits. In
// frames_twice another parameter stands between the two, so repeats are caught even when they are
// not neighbours.
INSTANTIATE_TEST_SUITE_P(
    Queries, BadPageQueryTest,
    testing::Values(BadQuery{"key", "keys=w+Home", "unknown key name 'Home' in keys"},
                    BadQuery{"frames_zero", "frames=0", "frames needs a whole number from 1 to 100000, not '0'"},
                    BadQuery{"frames_sign", "frames=-3", "frames needs a whole number from 1 to 100000, not '-3'"},
                    BadQuery{"frames_big", "frames=100001",
                             "frames needs a whole number from 1 to 100000, not '100001'"},
                    BadQuery{"overlay", "overlay=no", "overlay is 0 or 1, not 'no'"},
                    BadQuery{"wireframe", "wireframe=lines", "wireframe is edges or auto, not 'lines'"},
                    BadQuery{"encoding", "keys=w%2", "the value of 'keys' is not URL-encoded"},
                    // A NUL or newline shown as itself would cut or split the message.
                    BadQuery{"nul", "keys=w%00n", "unknown key name 'w\\x00n' in keys"},
                    BadQuery{"newline", "frames=1%0A2", "frames needs a whole number from 1 to 100000, not '1\\x0a2'"},
                    // Given twice, as the Lab refuses an option given twice; even when both agree.
                    BadQuery{"keys_twice", "keys=w&keys=n", "keys is given twice"},
                    BadQuery{"frames_twice", "frames=3&overlay=0&frames=3", "frames is given twice"},
                    BadQuery{"size", "size=400", "size needs WIDTHxHEIGHT, each from 1 to 8192, not '400'"},
                    BadQuery{"size_big", "size=400x9000", "size needs WIDTHxHEIGHT, each from 1 to 8192, not '400x9000'"},
                    BadQuery{"overlay_twice", "overlay=1&overlay=1", "overlay is given twice"}),
    [](const testing::TestParamInfo<BadQuery>& info) { return std::string(info.param.name); });

}  // namespace
