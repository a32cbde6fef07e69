// The expected values are the course's Python (variants.py, light.py) on
// the same seeds and texts, printed by the interpreter.
#include "Variants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Checks the seeded choices of light and colours, and the two readers that find a light or an
// ambient level in shader text, against fixed tables. The light here stands for what DefaultLight
// would read from the course's shader: it is handed to SeedLights and SeedLight as an optional,
// and both give other results without it. Comparisons are exact, with no tolerance, so a change in
// list order or in number parsing shows up as a failure.
const Direction courseLight = {0.4, 0.8, 0.6};

TEST(VariantsTest, SeedLightsAreThePythonList) {
    // Order counts as well as content, since vectors compare element by element. The list holds 19
    // lights.
    const std::vector<Direction> expected = {
        {-1.0, 0.5, 1.0}, {-1.0, 1.0, 0.5}, {-1.0, 1.0, 1.0}, {-1.0, 0.25, 0.25}, {-0.5, 0.5, 1.0},
        {-0.5, 1.0, 0.5}, {-0.5, 1.0, 1.0}, {0.5, 0.5, 0.5},  {0.5, 0.5, 1.0},   {0.5, 0.5, 0.25},
        {0.5, 1.0, 0.25}, {0.5, 0.25, 0.5}, {0.5, 0.25, 0.25}, {1.0, 0.25, 0.25}, {0.0, 0.5, 0.5},
        {0.0, 0.5, 1.0},  {0.0, 0.5, 0.25}, {0.0, 1.0, 0.25}, {0.0, 0.25, 1.0}};
    EXPECT_EQ(SeedLights(courseLight), expected);
    // Without the course's light one more stays near it.
    EXPECT_EQ(SeedLights(std::nullopt).size(), 20u);
}

TEST(VariantsTest, SeedsAskThePythonLightsAndColours) {
    // Seed 0 is the unvaried case: each exercise's own light, and the axes in order with positive
    // signs. In the other rows the axes are still a permutation of 0, 1 and 2. A negative and a
    // large seed are covered too.
    struct {
        int seed;
        Direction light01, light06;
        std::array<ColourAxis, 3> colours;
    } const cases[] = {
        {0, pageLight, courseLight, {{{0, 1}, {1, 1}, {2, 1}}}},
        {1, {0.5, 0.25, 0.25}, {-1.0, 0.25, 0.25}, {{{0, -1}, {1, -1}, {2, 1}}}},
        {2, {0.5, 0.25, 0.5}, {0.5, 0.5, 0.25}, {{{2, -1}, {1, -1}, {0, 1}}}},
        {3, {0.0, 0.5, 0.25}, {0.0, 0.25, 1.0}, {{{1, 1}, {2, 1}, {0, 1}}}},
        {4, {-0.5, 0.5, 1.0}, {0.0, 1.0, 0.25}, {{{0, -1}, {2, -1}, {1, -1}}}},
        {-3, {-0.5, 1.0, 0.5}, {0.0, 0.5, 0.5}, {{{1, 1}, {2, -1}, {0, 1}}}},
        {1000, {0.5, 0.5, 0.25}, {-1.0, 1.0, 0.5}, {{{1, 1}, {2, 1}, {0, -1}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        EXPECT_EQ(SeedLight("01", c.seed, courseLight), c.light01);
        EXPECT_EQ(SeedLight("06", c.seed, courseLight), c.light06);
        const std::array<ColourAxis, 3> colours = SeedColours(c.seed);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(colours[i].axis, c.colours[i].axis) << i;
            EXPECT_EQ(colours[i].sign, c.colours[i].sign) << i;
        }
    }
    // The list a seed chooses from depends on the course's light.
    EXPECT_EQ(SeedLight("01", 3, std::nullopt), (Direction{0.0, 0.5, 1.0}));
    // Seed 0 hands back the light it was given for "06", so with none given there is no result.
    EXPECT_FALSE(SeedLight("06", 0, std::nullopt));
}

TEST(VariantsTest, DefaultLightReadsTheLineAsPythonsPatternDoes) {
    // The whole statement must fill its line, though blanks and even a line break may stand
    // between the numbers. Numbers follow Python's float(), so 3_0 reads as 30, while 0x1 is
    // refused. A line that does not match is passed over, and of two that match the first wins.
    struct {
        const char* text;
        std::optional<Direction> light;
    } const cases[] = {
        {"const vec3 lightDir = normalize(vec3(0.4, 0.8, 0.6));", courseLight},
        // The line must end at '\n': a CRLF line is none.
        {"const vec3 lightDir = normalize(vec3(0.4, 0.8, 0.6));\r\nx", std::nullopt},
        {"a\nconst vec3 lightDir = normalize(vec3( 1 , -2.5e0 ,3_0 ));", Direction{1.0, -2.5, 30.0}},
        {"const vec3 lightDir = normalize(vec3(1,\n2, 3));\n", Direction{1.0, 2.0, 3.0}},
        {"x const vec3 lightDir = normalize(vec3(1, 2, 3));", std::nullopt},
        {"const vec3 lightDir = normalize(vec3(1, 2, 3)); //", std::nullopt},
        {"const vec3 lightDir = normalize(vec3(0x1, 2, 3));", std::nullopt},
        {"const vec3 lightDir = normalize(vec3(1, 2, 3))\nconst vec3 lightDir = normalize(vec3(4, 5, 6));",
         Direction{4.0, 5.0, 6.0}},
        {"const vec3 lightDir = normalize(vec3(1, 2, 3));\nconst vec3 lightDir = normalize(vec3(4, 5, 6));",
         Direction{1.0, 2.0, 3.0}},
        {"no light here", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DefaultLight(c.text), c.light);
    }
    // Kept out of the table because NaN never equals itself, so comparing whole directions would
    // fail even on a right answer.
    const std::optional<Direction> words = DefaultLight("const vec3 lightDir = normalize(vec3(inf, -Infinity, nan));");
    // Stops the test here if nothing was read, as the lines below dereference the optional.
    ASSERT_TRUE(words);
    EXPECT_EQ((*words)[0], HUGE_VAL);
    EXPECT_EQ((*words)[1], -HUGE_VAL);
    EXPECT_TRUE(std::isnan((*words)[2]));
}

TEST(VariantsTest, AmbientLevelIsThePythonsFirstAmbientLine) {
    // Unlike the light's line, this one may end in CRLF. Digits may be missing before the point
    // but not after it: .5 reads as 0.5, while the line with 5. is skipped and the next gives 7.
    // The literals are split after \x0c and \xa8 because the c of const is a hex digit and would
    // join the escape.
    struct {
        std::string text;
        std::optional<double> level;
    } const cases[] = {
        {"const float ambient = 0.3;", 0.3},
        {"const float ambient = .5;\r\n", 0.5},
        {"const float ambient = 5.;\nconst float ambient = 7;", 7.0},
        // Not UTF-8: Python cannot read the file at all.
        {"\xff\nconst float ambient = 0.3;", std::nullopt},
        // Python's line breaks beyond '\n' and '\r'.
        {"x\x0c" "const float ambient = 0.25;", 0.25},
        {"a\xe2\x80\xa8" "const float ambient = 0.125;", 0.125},
        {"const float ambient = 0.3; ", std::nullopt},
        {"const float ambient = -0.3;", std::nullopt},
        {"const float ambient = 1.2.3;", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        // Names the failing text, since the rows share one assertion.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AmbientLevel(c.text), c.level);
    }
}

}  // namespace
