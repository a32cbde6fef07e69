// The messages and values are what the course's Python reader gave for the
// same files.
#include "Answers.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Both a path inside the test's folder and the start of the expected messages, which spell it out.
// Changing it means changing those strings and the directory SetUp makes.
const char* const rel = "answers/x.txt";

// A folder of the test's own, with answers/ in it.
class AnswerFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = TestFolderName("answers");
        // A run that was cut short may have left the folder behind. create_directories returns
        // false when there is nothing to create, so the assertion below would fail without this.
        std::filesystem::remove_all(folder_);
        ASSERT_TRUE(std::filesystem::create_directories(folder_ + "/answers"));
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Path() const { return folder_ + "/" + rel; }
    void Write(const std::string& bytes) const {
        // Opening an existing link for writing would write to its target, so the old entry goes
        // first. The result is ignored because there may be nothing to remove.
        std::remove(Path().c_str());
        // Binary mode keeps "\n" and "\r\n" as the cases spell them, where text mode on Windows
        // would change them. The temporary stream closes at the end of the statement, so the bytes
        // are on disk before a reader opens the file.
        std::ofstream(Path(), std::ios::binary) << bytes;
    }
    // The matrix's rows, or the message.
    std::string Matrix(WrittenSeed& seed) const {
        // Left uninitialised: the values are read only after ReadAnswerMatrix has returned true.
        double rows[4][4];
        std::string error;
        if (!ReadAnswerMatrix(folder_, rel, seed, rows, error)) {
            return error;
        }
        std::string out;
        for (const auto& row : rows) {
            for (const double v : row) {
                char text[32];
                // %g drops trailing zeros and keeps six significant digits, so -29.5 prints as
                // "-29.5" and 1 as "1". Each number ends in a space and each row in "| ", which
                // the expected strings must match, down to the last space.
                std::snprintf(text, sizeof text, "%g ", v);
                out += text;
            }
            out += "| ";
        }
        return out;
    }
    // Gives each line as "number:text|", or the message if reading fails. The numbers let a test
    // see which lines were left out, since the ones that remain keep their place in the file.
    std::string Lines() const {
        std::vector<AnswerLine> lines;
        std::string error;
        if (!ReadAnswerLines(folder_, rel, lines, error)) {
            return error;
        }
        std::string out;
        for (const AnswerLine& line : lines) {
            out += std::to_string(line.number) + ":" + line.text + "|";
        }
        return out;
    }

    // Has no slash at the end: Path() adds one, and the link test appends a suffix to make a name
    // beside the folder.
    std::string folder_;
};

TEST_F(AnswerFolder, MatricesAsPeopleWriteThem) {
    // A comma separates numbers, so a decimal comma shows up as too many of them: "0,5 0 -0,25 1"
    // splits into 0, 5, 0, -0, 25, 1, which is the 6 in the message. "1,0 0 0" splits into exactly
    // four and would pass a bare count, yet it must be refused. "1,0,0,0" and "1, 0, 0, 0" use
    // commas as separators throughout and are read.
    const struct {
        const char* bytes;
        const char* read;
    } cases[] = {
        {"\xef\xbb\xbf# my matrix\r\n[1, 0, 0, 0]\r\n0 1 0 0 # row two\r\n(0; 0; 1; -29.5)\r\n\xe2\x88\x92"
         "0.5 0 0 1\r\n",
         "1 0 0 0 | 0 1 0 0 | 0 0 1 -29.5 | -0.5 0 0 1 | "},
        {"1,0,0,0\n0.5,0.5,0.5,0.5\n0 0 1 0\n0 0 0 1\n", "1 0 0 0 | 0.5 0.5 0.5 0.5 | 0 0 1 0 | 0 0 0 1 | "},
        {"1 0 0 0\n0,5 0 -0,25 1\n0 0 1 0\n0 0 0 1\n",
         "answers/x.txt:2: a row has 4 numbers, this one 6: write 0.5, with a decimal point, for 0,5"},
        {"0,8776 0 -0,4794 0\n1 0 0 0\n1 0 0 0\n1 0 0 0\n",
         "answers/x.txt:1: a row has 4 numbers, this one 6: write 0.8776, with a decimal point, for 0,8776"},
        {"1,0 0 0\n1 0 0 0\n1 0 0 0\n1 0 0 0\n",
         "answers/x.txt:1: a row of numbers with a decimal comma: write 1.0, with a decimal point, for 1,0"},
        {"1, 0, 0, 0\n1 0 0 0\n1 0 0 0\n1 0 0 0\n", "1 0 0 0 | 1 0 0 0 | 1 0 0 0 | 1 0 0 0 | "},
        {"1 0 0 0\n0 1 0 0\n0 0 1 nan\n0 0 0 1\n", "answers/x.txt:3: the numbers must be finite"},
        {"1e400 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n", "answers/x.txt:1: the numbers must be finite"},
        {"1 0 0 0\n0 1 zero\xe2\x80\x8b 0\n", "answers/x.txt:2: 'zero\\u200b' is not a number"},
        {"1 0 0 0\n0 1 0 0\n0 0 1 0\n", "answers/x.txt: the matrix has 4 rows of 4 numbers; the file has 3 rows"},
        {"1 0 0 0\n0 1 0\n", "answers/x.txt:2: a row has 4 numbers, this one 3"},
        // Lines are counted by their '\n' alone, from the file's start.
        {"line one\nline\ntwo \xff\n", "answers/x.txt:3: not text (UTF-8): save it as UTF-8"},
        {"a\x0b" "b\x85\n", "answers/x.txt:1: not text (UTF-8): save it as UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        Write(c.bytes);
        // A new seed for each case, so nothing carries over from the one before. Matrix has to run
        // before seed.given is checked, as it passes the seed to the reader.
        WrittenSeed seed;
        EXPECT_EQ(Matrix(seed), c.read);
        EXPECT_FALSE(seed.given);
    }
}

TEST_F(AnswerFolder, SeedLines) {
    // A quoted 17.0 counts as whole, while 1e20 is refused for its length and not its form. The
    // refused files have no matrix rows, so their messages also show that a bad seed is reported
    // ahead of the missing rows.
    const struct {
        const char* bytes;
        const char* error;  // "" when read
        long long seed;
    } cases[] = {
        {"seed: 17\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n", "", 17},
        {"Seed: \"17.0\"\n1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n", "", 17},
        {"Seed: 12abc\n", "answers/x.txt:1: the seed is a whole number, not '12abc'", 0},
        {"seed: -3\n", "answers/x.txt:1: the seed is a whole number, not '-3'", 0},
        {"seed: 1234567890\n", "answers/x.txt:1: the seed is a whole number of at most 9 digits, not '1234567890'", 0},
        {"seed: 1e20\n", "answers/x.txt:1: the seed is a whole number of at most 9 digits, not '1e20'", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        Write(c.bytes);
        WrittenSeed seed;
        const std::string read = Matrix(seed);
        // A refused file is judged by its message alone, and its seed column is not compared. For
        // a file that is read, the matrix text is not compared, only the seed.
        if (*c.error) {
            EXPECT_EQ(read, c.error);
        } else {
            EXPECT_TRUE(seed.given);
            EXPECT_EQ(seed.seed, c.seed);
        }
    }
}

TEST_F(AnswerFolder, FieldsAndTheirMessages) {
    // The messages list the names in this order, between parentheses, so reordering them changes
    // the expected strings.
    const std::vector<std::string> names = {"part", "triangle", "corners", "behind"};
    const struct {
        const char* bytes;
        const char* read;
    } cases[] = {
        {"Part: \"The first cylinder\".\ntriangle = triangle #17\ncorners: Counter-Clockwise # I think\nbehind: "
         "nothing\n",
         "behind=nothing|corners=Counter-Clockwise # I think|part=\"The first cylinder\".|triangle=triangle #17|"},
        {"part: floor\nPART: sphere\n", "answers/x.txt:2: 'part' is answered twice"},
        {"colour: red\n", "answers/x.txt:1: 'colour' is none of the answers asked for (part, triangle, corners, behind)"},
        {"just some words\twith tab\n",
         "answers/x.txt:1: an answer is written as NAME: VALUE (part, triangle, corners, behind), not 'just some words "
         "with tab'"},
        {"\xc3\x9c" "bung: x\n",
         "answers/x.txt:1: '\xc3\xbc" "bung' is none of the answers asked for (part, triangle, corners, behind)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        Write(c.bytes);
        WrittenSeed seed;
        std::map<std::string, std::string> fields;
        std::string error;
        std::string read;
        if (ReadAnswerFields(folder_, rel, names, seed, fields, error)) {
            // A std::map is walked in key order, so the expected text runs behind, corners, part,
            // triangle whatever the order in the file.
            for (const auto& field : fields) {
                read += field.first + "=" + field.second + "|";
            }
        } else {
            read = error;
        }
        EXPECT_EQ(read, c.read);
    }
}

TEST_F(AnswerFolder, LineBreaksAndLookAlikesAsPythonSplitsThem) {
    // \v, \f, \x1c, CR alone and U+2028 end lines; U+2212 is a minus, U+00A0 a space.
    Write("a\x0b" "b\x0c" "c\x1c" "d\r\re\xe2\x80\xa8" "f\r\n#x\n\n  \xe2\x88\x92" "1\xc2\xa0" "2\t\n");
    EXPECT_EQ(Lines(), "1:a|2:b|3:c|4:d|6:e|7:f|10:-1 2|");
}

#ifndef _WIN32
TEST_F(AnswerFolder, FilesThatAreNotAnswerFiles) {
    EXPECT_EQ(Lines(), "answers/x.txt does not exist yet: write your answer there");
    // The flag lets a caller tell a file that is not there yet from one that cannot be used,
    // without comparing messages.
    bool missing = false;
    std::vector<AnswerLine> lines;
    std::string error;
    EXPECT_FALSE(ReadAnswerLines(folder_, rel, lines, error, &missing));
    EXPECT_TRUE(missing);

    // The limit itself is allowed: one byte more is refused, while exactly maxAnswerFile bytes are
    // read as a single line.
    Write(std::string(maxAnswerFile + 1, '1'));
    EXPECT_EQ(Lines(), "answers/x.txt is larger than 65536 bytes: it is not an answer file");
    Write(std::string(maxAnswerFile, '1'));
    EXPECT_EQ(Lines(), "1:" + std::string(maxAnswerFile, '1') + "|");

    std::remove(Path().c_str());
    // An ordinary open of a FIFO for reading waits for a writer, and none comes here, so a reader
    // that blocks would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(Path().c_str(), 0600), 0);  // read without blocking, refused
    EXPECT_EQ(Lines(), "answers/x.txt is not a regular file");
    std::remove(Path().c_str());
    ASSERT_EQ(mkdir(Path().c_str(), 0700), 0);
    EXPECT_EQ(Lines(), "answers/x.txt is not a regular file");
    // Path() has to be free before each new kind of entry, because mkfifo, mkdir and symlink all
    // fail when the name exists.
    rmdir(Path().c_str());

    // The name begins with the folder's own path, so comparing paths as plain text, without the
    // separator, would take it for a file inside. It lies beside the folder, where TearDown does
    // not reach, and is therefore removed by hand below.
    const std::string outside = folder_ + "-outside.txt";
    std::ofstream(outside) << "part: floor\n";
    const char* const out = "answers/x.txt is a link that leads out of the project: write your answer in the file itself";
    ASSERT_EQ(symlink(outside.c_str(), Path().c_str()), 0);
    EXPECT_EQ(Lines(), out);
    std::remove(Path().c_str());
    // The target does not exist, yet the message must be the one about the link: "does not exist
    // yet" would tell the student to write through it.
    ASSERT_EQ(symlink("/nothing/here.txt", Path().c_str()), 0);  // to nothing, but outside
    EXPECT_EQ(Lines(), out);
    std::remove(Path().c_str());
    std::remove(outside.c_str());

    std::ofstream(folder_ + "/answers/real.txt") << "part: floor\n";
    // A relative target is resolved from the directory that holds the link, so this one is
    // answers/real.txt.
    ASSERT_EQ(symlink("real.txt", Path().c_str()), 0);  // a link that stays in the folder is followed
    EXPECT_EQ(Lines(), "1:part: floor|");
    std::remove(Path().c_str());
    // The path climbs out of answers/ and comes back, so it still ends inside the folder. Only the
    // target is absent, which gives the ordinary message.
    ASSERT_EQ(symlink("../answers/./missing.txt", Path().c_str()), 0);
    EXPECT_EQ(Lines(), "answers/x.txt does not exist yet: write your answer there");
}
#endif

// Each right answer of the culled triangle in the forms people write it, and near misses.
TEST(Answers, EveryFormOfARightAnswerAndNoWrongOne) {
    // The same text can count differently by question and by spacing. In "Triangle-17" the hyphen
    // joins word and number, so it matches 17; in "triangle -17" it is a minus sign and does not.
    // Hyphens, underscores and spaces are alike in "first_cylinder" and "counter clockwise", but
    // "clock wise" is not joined up. 1e400 and 17e-400 lie outside the range of a double, and
    // 1e300 is within it but far beyond any integer type; none may match.
    const struct {
        const char* question;
        const char* given;
        const char* expected;
        bool matches;
    } cases[] = {
        {"part", "floor", "floor", true},
        {"part", "Floor", "floor", true},
        {"part", "the floor", "floor", true},
        {"part", "\"floor\"", "floor", true},
        {"part", "\xe2\x80\x9c" "floor\xe2\x80\x9d", "floor", true},  // curly quotes
        {"part", "floor.", "floor", true},
        {"part", "floor  # from the panel", "floor", true},
        {"part", "surface", "floor", false},
        {"part", "floors", "floor", false},
        {"triangle", "17", "17", true},
        {"triangle", "17.0", "17", true},
        {"triangle", "#17", "17", true},
        {"triangle", "triangle 17", "17", true},
        {"triangle", "'17'", "17", true},
        {"triangle", "17.5", "17", false},
        {"triangle", "18", "17", false},
        {"triangle", "1 7", "17", false},
        {"triangle", "inf", "17", false},
        {"triangle", "-Infinity", "17", false},
        {"triangle", "nan", "17", false},
        {"triangle", "1e400", "17", false},
        {"triangle", "17e-400", "17", false},
        {"triangle", "1e300", "17", false},
        {"triangle", "-17", "17", false},
        {"triangle", "triangle -17", "17", false},
        {"triangle", "Triangle-17", "17", true},
        {"triangle", "number 17", "17", true},
        {"corners", "clockwise", "clockwise", true},
        {"corners", "Clockwise", "clockwise", true},
        {"corners", "CW", "clockwise", true},
        {"corners", "counter-clockwise", "clockwise", false},
        {"corners", "anticlockwise", "clockwise", false},
        {"corners", "clock wise", "clockwise", false},
        {"behind", "first cylinder", "first cylinder", true},
        {"behind", "the first cylinder", "first cylinder", true},
        {"behind", "First-Cylinder", "first cylinder", true},
        {"behind", "first_cylinder", "first cylinder", true},
        {"behind", "second cylinder", "first cylinder", false},
        {"behind", "cylinder", "first cylinder", false},
        {"behind", "nothing", "background", true},
        {"corners", "counter clockwise", "counter-clockwise", true},
        {"triangle", "Triangle-17", "17", true},
        {"triangle", "#17.0", "17", true},
        {"triangle", "triangle number 17", "17", true},
        {"triangle", "no. 17", "17", false},
        {"triangle", "number 18", "17", false},
        {"triangle", "-17", "-17", true},
        {"triangle", "17.5", "17", false},
        {"corners", "CCW", "counter-clockwise", true},
        {"corners", "anti-clockwise", "counter-clockwise", true},
        {"corners", "clockwise", "counter-clockwise", false},
        {"corners", "cw", "clockwise", true},
        {"part", "The First_Cylinder.", "first cylinder", true},
        {"part", "'an surface'", "surface", true},
        {"part", "a sphere", "sphere", true},
        {"behind", "none", "background", true},
        {"behind", "the background", "background", true},
        {"behind", "floor", "background", false},
    };
    for (const auto& c : cases) {
        // Several cases share the same given text, so the trace names the question too.
        SCOPED_TRACE(std::string(c.question) + ": " + c.given);
        EXPECT_EQ(AnswerMatches(c.question, c.given, c.expected), c.matches);
    }
}

TEST(Answers, PlainValuesAndExcerpts) {
    // Quotes are peeled in layers: once the comment, the spaces and the semicolon are gone, the
    // straight pair comes off and then the curly pair inside it.
    EXPECT_EQ(PlainAnswer("  \"\xe2\x80\x9cHello World\xe2\x80\x9d\";  # x"), "hello world");
    // With true as the second argument the hyphen stays, while the underscore still becomes a
    // space. That keeps a minus sign from being lost.
    EXPECT_EQ(PlainAnswer("A-b_c", true), "a-b c");
    // Characters that would be invisible or upset a terminal are written as escapes, and the 47
    // characters are cut short with "..." so that a message stays brief.
    EXPECT_EQ(Excerpt("a\x1b" "b\xe2\x80\x8b" "c\td" + std::string(40, 'x')),
              "a\\x1bb\\u200bc\\tdxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...");
    EXPECT_EQ(DecimalCommaHint("1,0,0,0"), "");
    // Only the number with the comma is quoted, its sign kept; 0.5 is passed over. The text starts
    // with ": " because it is appended straight to a message, as in the matrix cases.
    EXPECT_EQ(DecimalCommaHint("0.5 -0,25 1"), ": write -0.25, with a decimal point, for -0,25");
}

}  // namespace
