// The questions are the course's Python variants' words for the same seeds.
#include "Exercises.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// FindExercise returns a pointer that is null when nothing matches. Leading zeros may be missing
// or go up to three digits in all, so 1, 01 and 001 find exercise 01, but 0001 finds none. A full
// name such as 07-a-height works too, while 01x fails: trailing text has to be the exercise's own.
// The last case holds bytes outside ASCII.
TEST(Exercises, FoundByTheFormsAStudentTypes) {
    const struct {
        const char* typed;
        const char* number;  // "" for none
    } cases[] = {{"1", "01"}, {"01", "01"}, {"001", "01"}, {"07-a-height", "07"}, {"05-a-culled-triangle", "05"},
                 {"8", ""},   {"0", ""},    {"", ""},      {"01x", ""},         {"-1", ""},
                 {"0001", ""}, {"\xd9\xa1", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const Exercise* found = FindExercise(c.typed);
        // A null result turns into an empty string, so "nothing found" can be compared with the ""
        // of the table.
        EXPECT_EQ(found ? found->number : std::string(), c.number);
    }
}

TEST(Exercises, TheTableOfViewsAndAnswers) {
    const std::vector<Exercise>& all = CourseExercises();
    // The fatal form of the check is needed here: with a shorter table the indexing below would
    // read past its end.
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[0].Page(), "docs/course/01-light-from-the-left.md");
    ASSERT_EQ(all[1].views.size(), 2u);
    const CheckView& turned = all[1].views[1];
    EXPECT_EQ(turned.name, "turned");
    // Eighteen characters are "w " plus eight times "M " (2 + 8 * 2). Whatever follows them in the
    // keys is not compared.
    EXPECT_EQ(turned.keys.substr(0, 18), "w M M M M M M M M ");
    EXPECT_EQ(turned.width, 400);
    EXPECT_EQ(turned.height, 300);
    EXPECT_EQ(all[2].views[2].frames, 60);
    EXPECT_EQ(all[3].kind, ExerciseKind::Matrix);
    EXPECT_EQ(all[3].answer, "answers/04-the-view-matrix-by-hand.txt");
    EXPECT_EQ(all[4].pixel.x, 147);
    EXPECT_EQ(all[4].pixel.y, 204);
}

// The key strings are compared by length or by prefix, so a change to the spelling or spacing of a
// key name shows up here.
TEST(Exercises, KeysOfTheQuestions) {
    // "Right " takes 6 characters and "Up " takes 3, and the last key has no space after it. Seed
    // 0 therefore means 50 Rights and 10 Ups: 2 + 300 - 1 + 30 = 331.
    EXPECT_EQ(MatrixKeys(0).size(), std::string("w ").size() + 50 * 6 - 1 + 10 * 3);
    // Seed 123 presses Up no time: no trailing space.
    EXPECT_EQ(MatrixKeys(123).size(), std::string("w ").size() + 66 * 6 - 1);
    EXPECT_EQ(BelowQuestion(0), 55);
    EXPECT_EQ(BelowQuestion(7), 69);
    EXPECT_EQ(BelowQuestion(999999999), 62);
    // The prefix is 2 + 5 + 5 = 12 characters long.
    EXPECT_EQ(BelowKeys(0).substr(0, 12), "w Down Down ");
}

// The wording is compared in full, so the text is part of the contract. Exercise 04's question for
// seed 123 names the same 66 Rights and no Up that the length of MatrixKeys(123) counts. Exercise
// 05 has an empty question here even with a seed, and so does exercise 01 with seed 0.
TEST(Exercises, QuestionsOfSeeds) {
    // The same shader text goes into each call, and its light (1, 1, 1) differs from the lights in
    // the expected questions.
    const std::string start = "#beginglsl\nconst vec3 lightDir = normalize(vec3(1.0, 1.0, 1.0));\n";
    const struct {
        const char* number;
        long long seed;
        const char* question;
    } cases[] = {
        {"01", 7, "the direction towards the light is (-1, 0.25, 0.25), made unit length; the ambient level stays"},
        {"02", 7, "colour = 0.5 * vec3(n.z, n.x, n.y) + 0.5 (each colour from that component of the unit eye-space "
                  "normal n)"},
        {"03", 7, "a moon 1.2 across, at distance 2.5 from the vertical through the base point and 1 below it, going "
                  "round the other way from the sphere"},
        {"04", 7, "w, then Right 58 times and Up 15 times"},
        {"06", 7, "each triangle lit by its own normal with the light from (-0.5, 1, 1), made unit length, and the "
                  "plain program's ambient level"},
        {"07", 7, "y = 1.5 sin(x) cos(0.5 z), with its unit upward normals"},
        {"02", 123, "colour = 0.5 * vec3(-n.y, -n.x, -n.z) + 0.5 (each colour from that component of the unit "
                    "eye-space normal n)"},
        {"04", 123, "w, then Right 66 times and Up 0 times"},
        {"06", 123, "each triangle lit by its own normal with the light from (1, 0.25, 0.25), made unit length, and "
                    "the plain program's ambient level"},
        {"07", 123, "y = 0.5 sin(1.5 x) cos(0.5 z), with its unit upward normals"},
        {"01", 999999999, "the direction towards the light is (0, 0.5, 1), made unit length; the ambient level stays"},
        {"03", 999999999, "a moon 1 across, at distance 3.5 from the vertical through the base point and 1 below it, "
                          "going round the other way from the sphere"},
        {"05", 7, ""},
        {"01", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " seed " + std::to_string(c.seed));
        EXPECT_EQ(SeedQuestion(c.number, c.seed, start), c.question);
    }
}

}  // namespace
