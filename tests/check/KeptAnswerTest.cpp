// A kept answer's bytes, what is done with what is at its place, and the lines said.
#include "KeptAnswer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A kept answer is one line of text followed by the shader unchanged. IsKeptByCheck recognises it
// by how the bytes begin, so a space in front, or a beginning cut short, makes the file count as
// someone else's.
TEST(KeptAnswerTest, TheFileIsOurLineThenTheShaderFileAsItWas) {
    EXPECT_EQ(KeptAnswerPath("06"), "answers/kept/06-Kelmira.glsl");
    // Mixed line endings and no final newline, to show that the shader's bytes are not normalised.
    const std::string shader = "#beginglsl vertexshader a\r\nvoid main() {}\n#endglsl";
    const std::string bytes = KeptAnswerBytes("06", 123456789, shader);
    EXPECT_EQ(bytes, "Kept by scripts/check-exercise.sh: exercise 06 passed with this answer (seed 123456789); the "
                     "grader grades it from here when your working files have moved on.\n" + shader);
    EXPECT_TRUE(IsKeptByCheck(bytes));
    EXPECT_FALSE(IsKeptByCheck(shader));
    EXPECT_FALSE(IsKeptByCheck(" " + bytes));
    EXPECT_FALSE(IsKeptByCheck("Kept by"));
}

// The order of the decisions matters. A folder that is not the project's own wins over everything,
// even over identical bytes. Next, an empty place is written, and something present that is not
// ours is left alone. For a file of ours, equal bytes mean Same and different bytes mean Write.
TEST(KeptAnswerTest, OnlyNothingOrAnOlderFileOfACheckIsWritten) {
    const std::string data = KeptAnswerBytes("01", 0, "new");
    struct Case {
        bool foldersOwn, present, ours;
        std::string existing;
        KeepStep step;
    };
    for (const Case& c : {
             Case{false, false, false, "", KeepStep::NotOwnFolder},
             Case{false, true, true, data, KeepStep::NotOwnFolder},
             Case{true, false, false, "", KeepStep::Write},
             Case{true, true, true, KeptAnswerBytes("01", 0, "old"), KeepStep::Write},
             Case{true, true, true, data, KeepStep::Same},
             Case{true, true, false, data.substr(1), KeepStep::Theirs},
             Case{true, true, false, "", KeepStep::Theirs},  // a link, a folder, a FIFO in its place
         }) {
        // The label is three digits for the flags, then the old bytes: "110" marks something
        // present that is not ours.
        SCOPED_TRACE(std::to_string(c.foldersOwn) + std::to_string(c.present) + std::to_string(c.ours) + c.existing);
        EXPECT_EQ(DecideKeep(c.foldersOwn, c.present, c.ours, c.existing, data), c.step);
    }
}

// Same and Write both say "kept", but the sentence about the grader comes with Write alone, when
// the answer was new or changed.
TEST(KeptAnswerTest, EachStepIsSaid) {
    EXPECT_EQ(KeptLine(KeepStep::NotOwnFolder, "02"), "not kept: answers/kept is not a folder of the project's own");
    EXPECT_EQ(KeptLine(KeepStep::Theirs, "02"),
              "not kept: answers/kept/02-Kelmira.glsl is a file of yours, not one a check wrote: move it away and "
              "check again to keep this answer");
    EXPECT_EQ(KeptLine(KeepStep::Same, "02"), "kept in answers/kept/02-Kelmira.glsl (commit it)");
    EXPECT_EQ(KeptLine(KeepStep::Write, "02"),
              "kept in answers/kept/02-Kelmira.glsl (commit it): the grader grades 02 from it when your working "
              "files have moved on");
    // The reason in brackets is the caller's text, passed through as given.
    EXPECT_EQ(KeptFailedLine("02", "Permission denied"),
              "not kept: answers/kept/02-Kelmira.glsl cannot be written (Permission denied)");
}

}  // namespace
