// The check's flow on a drawing of the test's own: the callbacks return
// fixed pictures, part maps and picks, as a program's drawing would. The
// expected lines are what the course's Python check printed for the same
// pictures, picks and answer files.
#include "CheckRun.h"
#include "GoalFiles.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// The drawing: what each callback gives, and what it was asked.
struct FakeDrawing {
    // Has to be set by a test whose exercise draws views: it is called without a check, and an
    // empty std::function throws.
    std::function<Drawn(const CheckView&, RgbPicture&, std::string&)> picture;
    // May stay empty; the drawing then answers CannotRun with "no part map here", which some tests
    // count on.
    std::function<Drawn(const CheckView&, PartMap&, std::string&)> partMap;
    // Answers one pixel at a time. It need not fill in the pixel, as the picks callback does that
    // afterwards.
    std::function<CoursePick(CheckPixel, const std::string& keys)> pick;
    std::vector<std::string> asked;  // "x,y keys" of each pick
    std::vector<std::string> kept;   // the difference pictures' names
    // Width of the last difference picture handed over, enough to tell that three pictures stand
    // side by side.
    int keptWidth = 0;
    // Read when Drawing() is called, so setting it later has no effect on a CheckDrawing already
    // made.
    bool keepsAnswers = false;              // a drawing that keeps a passing answer
    std::vector<std::string> answersKept;  // "NN seed" of each

    // The callbacks capture nothing and find their way back through context, which points at this
    // object; it must stay in place as long as the CheckDrawing is used. They look up picture,
    // partMap and pick at each call, so a test may swap those after Drawing() and the same
    // CheckDrawing uses the new ones.
    CheckDrawing Drawing() {
        CheckDrawing drawing;
        drawing.context = this;
        drawing.picture = [](void* c, const CheckView& view, RgbPicture& picture, std::string& error) {
            return static_cast<FakeDrawing*>(c)->picture(view, picture, error);
        };
        drawing.partMap = [](void* c, const CheckView& view, PartMap& map, std::string& error) {
            FakeDrawing* self = static_cast<FakeDrawing*>(c);
            if (!self->partMap) {
                error = "no part map here";
                return Drawn::CannotRun;
            }
            return self->partMap(view, map, error);
        };
        drawing.picks = [](void* c, const CheckView& view, const std::vector<CheckPixel>& pixels,
                           std::vector<CoursePick>& picks, std::string&) {
            FakeDrawing* self = static_cast<FakeDrawing*>(c);
            for (const CheckPixel& pixel : pixels) {
                // Logged before the pick is answered, as in "140,230 w Right ...", so tests can
                // check both the pixel chosen and the keys that lead to the view.
                self->asked.push_back(std::to_string(pixel.x) + "," + std::to_string(pixel.y) + " " + view.keys);
                picks.push_back(self->pick(pixel, view.keys));
                // Stamped here because functions such as FloorPick ignore the pixel they are
                // given.
                picks.back().pixel = pixel;
            }
            return Drawn::Drawn;
        };
        // Writes no file. The path it returns is what the check prints after "difference
        // picture:".
        drawing.keepDifference = [](void* c, const std::string& name, const RgbPicture& picture, std::string&) {
            FakeDrawing* self = static_cast<FakeDrawing*>(c);
            self->kept.push_back(name);
            self->keptWidth = picture.width;
            return "out/course/" + name;
        };
        // Only then does the drawing have this callback; the text it returns appears after "your
        // answer:" in the check's lines.
        if (keepsAnswers) {
            drawing.keepAnswer = [](void* c, const std::string& exercise, long long seed) {
                static_cast<FakeDrawing*>(c)->answersKept.push_back(exercise + " " + std::to_string(seed));
                return std::string("kept here");
            };
        }
        return drawing;
    }
};

// A work folder of the test's own, with answers/ in it, and the course.
class CheckRunTest : public ::testing::Test {
protected:
    // The answers folder has to exist first, because Write opens files in it and an ofstream makes
    // no folders. The course is the real one, so its goal pictures and texts are what the expected
    // lines rest on.
    void SetUp() override {
        work_ = TestFolderName("check");
        std::filesystem::remove_all(work_);
        ASSERT_TRUE(std::filesystem::create_directories(work_ + "/answers"));
        course_.folder = KELMIRA_COURSE_DIR;
    }
    void TearDown() override { std::filesystem::remove_all(work_); }

    // Binary mode keeps "\r\n" as written on every platform, which the shader file with mixed line
    // ends needs.
    void Write(const std::string& rel, const std::string& bytes) const {
        std::ofstream(work_ + "/" + rel, std::ios::binary) << bytes;
    }
    // Runs one exercise as a student would: without a seed unless seedGiven is true, and with no
    // goal folder or answer folder of its own. A new CheckDrawing is made at each call, so changes
    // to fake between runs, keepsAnswers included, take effect.
    CheckOutcome Run(const std::string& exercise, FakeDrawing& fake, int seed = 0, bool seedGiven = false) const {
        CheckRequest request;
        request.exercise = exercise;
        request.seed = seed;
        request.seedGiven = seedGiven;
        request.workFolder = work_;
        const CheckDrawing drawing = fake.Drawing();
        return RunCheck(request, course_, drawing);
    }

    std::string work_;
    CourseData course_;
};

// Loads a goal picture from the course, so a callback that returns it unchanged is 0.00 % off. A
// file that cannot be read marks the test as failed but still returns the picture, since EXPECT
// does not stop.
RgbPicture Goal(const std::string& rel) {
    RgbPicture picture;
    std::string why;
    EXPECT_TRUE(ReadGoalPicture(KELMIRA_COURSE_DIR, rel, picture, why)) << why;
    return picture;
}

// Fills the map row by row, x running fastest. Code 0 is the background and code n stands for
// names[n - 1], so with {"floor", "sphere"} a 1 means floor.
PartMap MapOf(int width, int height, const std::vector<std::string>& names,
              const std::function<unsigned char(int x, int y)>& code) {
    PartMap map;
    map.width = width;
    map.height = height;
    map.names = names;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) map.codes.push_back(code(x, y));
    return map;
}

const char* const exercise02 = "Exercise 02, Colour by the normal (docs/course/02-colour-by-the-normal.md)\n";
// The rest of a passing view's line when no pixel is off. Both limits are in it: the share of
// pixels and the solid 3x3 patch.
const char* const noPatch = "none in a solid 3x3 patch; at most 0.50 % may be, and none in a patch";

TEST_F(CheckRunTest, PicturesLikeTheGoalPass) {
    FakeDrawing fake;
    fake.picture = [](const CheckView& view, RgbPicture& picture, std::string&) {
        picture = Goal("reference/02-" + view.name + ".png");
        return Drawn::Drawn;
    };
    // The number may be written without its zero; the lines still say 02.
    const CheckOutcome outcome = Run("2", fake);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.lines, std::string(exercise02) + "  view front: pass (0.00 % of the pixels off, " + noPatch +
                                 ")\n  view turned: pass (0.00 % of the pixels off, " + noPatch +
                                 ")\nExercise 02: done: every view matches the goal.\n");
    // A difference picture is made only for a view that fails.
    EXPECT_TRUE(fake.kept.empty());
}

TEST_F(CheckRunTest, APatchOffTheGoalFailsWithItsPartsAndADifferencePicture) {
    FakeDrawing fake;
    fake.picture = [](const CheckView& view, RgbPicture& picture, std::string&) {
        picture = Goal("reference/02-" + view.name + ".png");
        if (view.name == "front") {
            // 20 rows of 40 pixels are 800 pixels, the 0.67 % in the expected line. That is above
            // the 0.50 % allowed, and the block is solid as well, so the view breaks both limits.
            // The other view is left alone to show that views are judged one by one.
            for (int y = 230; y < 250; ++y)
                for (int x = 200; x < 240; ++x) {
                    // Three bytes a pixel, rows from the top: with a width of 400, pixel 200,230
                    // starts at byte (230 * 400 + 200) * 3 = 276600.
                    unsigned char* p = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
                    p[0] = 250;
                    p[1] = 250;
                    p[2] = 0;
                }
        }
        return Drawn::Drawn;
    };
    // Yours shows nothing there; the goal's own part map says what it shows.
    fake.partMap = [](const CheckView& view, PartMap& map, std::string&) {
        // Code 0 everywhere, so the "floor" in the list is never used and the student's side reads
        // background 100 %.
        map = MapOf(view.width, view.height, {"floor"}, [](int, int) { return 0; });
        return Drawn::Drawn;
    };
    // The exercise may also be given by its full file name.
    const CheckOutcome outcome = Run("02-colour-by-the-normal", fake);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.lines,
              std::string(exercise02) +
                  "  view front: FAIL (0.67 % of the pixels off, solid 3x3 patches among them; at most 0.50 % may be, "
                  "and none in a patch)\n"
                  "    where they are off, your picture shows background 100 %\n"
                  "    and the goal shows surface 47 %, background 40 %, floor 13 %\n"
                  "    difference picture: out/course/02-front-diff.png (the goal, yours, and yours with the pixels "
                  "that are off in magenta)\n"
                  "  view turned: pass (0.00 % of the pixels off, " + noPatch + ")\n"
                  "Exercise 02: not done yet: 1 of 2 views differ from the goal.\n");
    // The goal, the student's picture and the marked copy, each 400 wide, plus 8 columns more:
    // 1208.
    EXPECT_EQ(fake.keptWidth, 3 * 400 + 8);
}

// A seed's goal pictures, drawn by the course's tools into a folder of
// their own, are compared as the course's are, their parts named from it.
TEST_F(CheckRunTest, ASeedsViewsAreComparedWithTheGoalsGiven) {
    const std::string goals = work_ + "/goals";
    std::filesystem::create_directories(goals);
    const std::string course = KELMIRA_COURSE_DIR;
    for (const char* view : {"front", "turned"}) {
        // In a goal folder the files carry no exercise number: 02-front.png becomes front.png, and
        // its part map front-parts.png. The list of part names is copied below as parts.json.
        std::filesystem::copy_file(course + "/reference/02-" + view + ".png", goals + "/" + view + ".png");
        std::filesystem::copy_file(course + "/reference/02-" + view + "-parts.png", goals + "/" + view + "-parts.png");
    }
    std::filesystem::copy_file(course + "/reference/02-parts.json", goals + "/parts.json");
    FakeDrawing fake;
    // Captured by reference, so one callback and one CheckDrawing serve both the matching run and
    // the failing one. It has to outlive those runs.
    bool off = false;
    fake.picture = [&off](const CheckView& view, RgbPicture& picture, std::string&) {
        picture = Goal("reference/02-" + view.name + ".png");
        if (off && view.name == "front") {
            for (int y = 230; y < 250; ++y)
                for (int x = 200; x < 240; ++x) picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3] ^= 0x80;
        }
        return Drawn::Drawn;
    };
    fake.partMap = [](const CheckView& view, PartMap& map, std::string&) {
        map = MapOf(view.width, view.height, {"floor"}, [](int, int) { return 0; });
        return Drawn::Drawn;
    };
    CheckRequest request;
    request.exercise = "02";
    request.seed = 5;
    request.seedGiven = true;
    request.workFolder = work_;
    request.goalFolder = goals;
    const CheckDrawing drawing = fake.Drawing();
    // The pictures and the goals are copies of the same files, so this run must pass, seed or no
    // seed.
    CheckOutcome outcome = RunCheck(request, course_, drawing);
    EXPECT_EQ(outcome.status, 0) << outcome.lines << outcome.error;
    EXPECT_NE(outcome.lines.find("  your question (seed 5): "), std::string::npos) << outcome.lines;
    EXPECT_NE(outcome.lines.find("Exercise 02: done: every view matches the goal.\n"), std::string::npos)
        << outcome.lines;

    off = true;
    outcome = RunCheck(request, course_, drawing);
    EXPECT_EQ(outcome.status, 1) << outcome.lines << outcome.error;
    // Needs the part map and the names from the goal folder: "surface" can only come from the
    // goal's side, as the student's map here is all background.
    EXPECT_NE(outcome.lines.find("    and the goal shows surface "), std::string::npos) << outcome.lines;

    // Without them the views wait for the teacher's grading.
    request.goalFolder.clear();
    outcome = RunCheck(request, course_, drawing);
    // Status 2 means not checked, which is neither passed nor failed, and so no view line may
    // appear.
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.lines.find("view front"), std::string::npos) << outcome.lines;
}

// The exercise's own line of the student's Kelmira.glsl probed at the worst pixel.
TEST_F(CheckRunTest, TheWorstPixelIsProbedAfterTheDifferencePicture) {
    Write("Kelmira.glsl", "#beginglsl vertexshader vertexShader_PosColorOnly2\nvoid main() {\n"
                          "    theColor = 0.5 * n + 0.5;\n}\n#endglsl\n");
    FakeDrawing fake;
    fake.picture = [](const CheckView& view, RgbPicture& picture, std::string&) {
        picture = Goal("reference/02-" + view.name + ".png");
        // A 40x40 corner in both views, so each fails with a solid patch. No part map is set here,
        // and the views still count as failed.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3] ^= 0x80;
        return Drawn::Drawn;
    };
    CheckDrawing drawing = fake.Drawing();
    // FakeDrawing has no probe, so it is put in by hand. It fails on purpose: the reason goes into
    // a line in brackets and the status stays 1, because a probe only adds an explanation to a
    // failed view.
    drawing.probe = [](void*, const CheckView&, CheckPixel, int, CoursePick&, CourseProbe&, std::string& error) {
        error = "no probe here";
        return Drawn::CannotRun;
    };
    CheckRequest request;
    request.exercise = "02";
    request.workFolder = work_;
    const CheckOutcome outcome = RunCheck(request, course_, drawing);
    EXPECT_EQ(outcome.status, 1);
    // Searched for as one piece, so the probe's line must follow the difference picture's line
    // directly.
    const std::string after = "    difference picture: out/course/02-front-diff.png (the goal, yours, and yours with "
                              "the pixels that are off in magenta)\n"
                              "    (the value of line 3 at the worst pixel cannot be shown: no probe here)\n";
    EXPECT_NE(outcome.lines.find(after), std::string::npos) << outcome.lines;
}

TEST_F(CheckRunTest, ShadersThatDoNotBuildAreShownAsLinesOfTheShaderFile) {
    Write("Kelmira.glsl",
          "line 1\r\nline 2\n\n#beginglsl vertexshader vertShader\nvoid main(){}\n#endglsl\n"
          "  #beginglsl   fragmentshader\tfragShader\nvoid main(){ x }\n#endglsl\n");
    FakeDrawing fake;
    fake.picture = [](const CheckView&, RgbPicture&, std::string& error) {
        // Two compilers' ways of writing an error, 0:1(13) and ERROR: 0:2, mixed with the Lab's
        // own output. The block is named only after its errors, so they cannot be placed until the
        // "Above errors" line has been read.
        error = "Kelmira Demo banner\nPress ESCAPE to exit.\n0:1(13): error: syntax error, unexpected '}'\n"
                "ERROR: 0:2: 'x' : undeclared identifier\n  Above errors from compiling: fragShader.\n"
                "GlShaderMgr::CompileShader: something \x1b[31m\n\nKelmira Lab state: x\n0:4(1): error: other\n"
                "Above errors from compiling: unknownBlock.\n"
                "OpenGL error: 1280\nKelmiraLab: stopped\nreal stderr line\n";
        return Drawn::ShadersFailed;
    };
    const CheckOutcome outcome = Run("02", fake);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.lines, std::string(exercise02) +
                                 "  view front: FAIL: the shaders it draws with did not build\n"
                                 "    Kelmira.glsl:8:13: error: syntax error, unexpected '}'\n"
                                 "    Kelmira.glsl:9: error: 'x' : undeclared identifier\n"
                                 "    Above errors from compiling: fragShader.\n"
                                 "    GlShaderMgr::CompileShader: something \\x1b[31m\n"
                                 "    0:4(1): error: other\n"
                                 "    Above errors from compiling: unknownBlock.\n"
                                 "    real stderr line\n"
                                 "  view turned: FAIL: the shaders it draws with did not build\n"
                                 "Exercise 02: not done yet: 2 of 2 views differ from the goal.\n");
}

TEST_F(CheckRunTest, ChecksThatCannotRunSayWhyOnOneLine) {
    FakeDrawing fake;
    fake.picture = [](const CheckView&, RgbPicture&, std::string& error) {
        error = "KelmiraLab could not draw view front";
        return Drawn::CannotRun;
    };
    CheckOutcome outcome = Run("02", fake);
    // Nothing is said against the student's work when the Lab itself cannot draw: status 2, only
    // the heading in lines, and the reason in error.
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.lines, exercise02);
    EXPECT_EQ(outcome.error, "Exercise 02 could not be checked: KelmiraLab could not draw view front\n");

    // A seed's goal is drawn by the teacher's grading: the views are drawn, not compared.
    fake.picture = [](const CheckView& view, RgbPicture& picture, std::string&) {
        picture = Goal("reference/02-" + view.name + ".png");
        return Drawn::Drawn;
    };
    // The pictures equal the course's goal, yet nothing passes: a seed asks for other colours, and
    // that goal is not at hand here.
    outcome = Run("02", fake, 7, true);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.lines, std::string(exercise02) +
                                 "  your question (seed 7): colour = 0.5 * vec3(n.z, n.x, n.y) + 0.5 (each colour "
                                 "from that component of the unit eye-space normal n)\n"
                                 "  views: not compared here: the goal of seed 7 is drawn when your teacher grades\n");
    EXPECT_EQ(outcome.error, "Exercise 02 could not be checked: the views of your question (seed 7) are compared "
                             "with its goal when your teacher grades\n");

    // An unknown number is refused before the heading is made, so lines stays empty.
    outcome = Run("9", fake);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.lines, "");
    EXPECT_EQ(outcome.error, "there is no exercise 9: the exercises are 01 to 07 (docs/course/README.md)\n");
}

TEST_F(CheckRunTest, WhatCannotBeDrawnIsNotDone) {
    FakeDrawing fake;
    fake.picture = [](const CheckView&, RgbPicture&, std::string& error) {
        error = "your shader file cannot be used: Kelmira.glsl is not a regular file; it is a folder";
        return Drawn::NotDone;
    };
    const CheckOutcome outcome = Run("02", fake);
    // NotDone is the student's to put right, so the status is 1 and not 2. The reason comes once
    // although there are two views, and the last line gives it only up to the semicolon.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.lines, std::string(exercise02) +
                                 "  your shader file cannot be used: Kelmira.glsl is not a regular file; it is a "
                                 "folder\nExercise 02: not done yet: your shader file cannot be used: Kelmira.glsl "
                                 "is not a regular file.\n");
}

// Exercise 01 measures the light after its views, from picks its part maps choose.
TEST_F(CheckRunTest, TheLightIsMeasuredAfterTheViews) {
    // partMap is left empty so that the measuring step stops right away, which shows that it comes
    // after the views.
    FakeDrawing fake;
    fake.picture = [](const CheckView& view, RgbPicture& picture, std::string&) {
        picture = Goal("reference/01-" + view.name + ".png");
        return Drawn::Drawn;
    };
    const CheckOutcome outcome = Run("01", fake);
    // Views that passed keep their lines, but the exercise as a whole counts as not checked.
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.lines, "Exercise 01, The light from the left (docs/course/01-light-from-the-left.md)\n"
                             "  view front: pass (0.00 % of the pixels off, " + std::string(noPatch) + ")\n"
                             "  view turned: pass (0.00 % of the pixels off, " + noPatch + ")\n");
    EXPECT_EQ(outcome.error, "Exercise 01 could not be checked: no part map here\n");
}

TEST_F(CheckRunTest, AMissingGoalPictureIsNamed) {
    const std::string course = work_ + "/course";
    ASSERT_TRUE(std::filesystem::create_directory(course));
    // Points the check at an empty course folder. SetUp puts the real one back for the next test.
    course_.folder = course;
    FakeDrawing fake;
    // Claims to have drawn but leaves the picture empty; the missing goal must be what is
    // reported.
    fake.picture = [](const CheckView&, RgbPicture&, std::string&) { return Drawn::Drawn; };
    const CheckOutcome outcome = Run("02", fake);
    EXPECT_EQ(outcome.status, 2);
    // A course beside the program names its files from its own folder.
    EXPECT_EQ(outcome.lines, "Exercise 02, Colour by the normal (course/02-colour-by-the-normal.md)\n");
    EXPECT_EQ(outcome.error, "Exercise 02 could not be checked: the reference picture course/reference/02-front.png "
                             "is missing\n");
}

// A floor triangle seen through a view turned by 0.5 about y and moved.
const double turn = 0.5;
// The last column of the matrix, the move applied after the turn.
const double moved[3] = {0.25, -2.0, -29.0};

double ViewEntry(int i, int j) {
    const double c = std::cos(turn), s = std::sin(turn);
    const double rows[3][4] = {{c, 0, s, moved[0]}, {0, 1, 0, moved[1]}, {-s, 0, c, moved[2]}};
    // rows holds three rows only; the fourth, 0 0 0 1, is answered here so that i = 3 does not
    // read past the array.
    return i < 3 ? rows[i][j] : (j == 3 ? 1 : 0);
}

// Gives a floor triangle with the same corners in object and eye space, from which the check can
// work out the matrix. The part must be "floor", or the check refuses the pick.
CoursePick FloorPick(CheckPixel, const std::string&) {
    CoursePick pick;
    pick.part = "floor";
    pick.triangle = 3;
    // x and z of three corners that do not lie on one line; on a line they would not settle both
    // directions of the floor.
    const double corners[3][2] = {{0, 0}, {2, 0}, {0, 3}};
    for (int k = 0; k < 3; ++k) {
        const double x = corners[k][0], z = corners[k][1];
        pick.corners[k].object[0] = x;
        pick.corners[k].object[2] = z;
        // Matrix times corner. The y column is left out because the floor has y = 0. Corner (2, 0)
        // gives eye x = 0.8776 * 2 + 0.25 = 2.0052, y = -2 and z = -0.4794 * 2 - 29 = -29.9589.
        for (int i = 0; i < 3; ++i) pick.corners[k].eye[i] = ViewEntry(i, 0) * x + ViewEntry(i, 2) * z + ViewEntry(i, 3);
    }
    return pick;
}

// The matrix's rows as a student writes them, with 4 decimals.
std::string Rows(const std::function<double(int, int)>& entry) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            char number[32];
            // The blank goes before every number but the first, so a row has no blank at its end.
            std::snprintf(number, sizeof number, j ? " %.4f" : "%.4f", entry(i, j));
            text += number;
        }
        text += "\n";
    }
    return text;
}

const char* const exercise04 = "Exercise 04, The view matrix by hand (docs/course/04-the-view-matrix-by-hand.md)\n";
const char* const answer04 = "answers/04-the-view-matrix-by-hand.txt";

TEST_F(CheckRunTest, TheMatrixRightAndWrong) {
    FakeDrawing fake;
    fake.pick = FloorPick;
    Write(answer04, Rows(ViewEntry));
    CheckOutcome outcome = Run("04", fake);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.lines, std::string(exercise04) +
                                 "  row 1: right\n  row 2: right\n  row 3: right\n  row 4: right\n"
                                 "Exercise 04: done: your matrix is the Lab's view matrix.\n");
    // One pick is enough for the whole matrix, at the pixel and with the keys the exercise fixes
    // when there is no seed.
    ASSERT_EQ(fake.asked.size(), 1u);
    EXPECT_EQ(fake.asked[0].substr(0, 14), "140,230 w Righ");

    // Three numbers are spoiled: the first one by 0.1 (0.8776 to 0.9776), row 3 column 4 by 1 (-29
    // to -28), and row 3 column 2 is 0.5 in place of 0. Indices here count from 0, the check's
    // lines from 1. For -29 the 0.2 % is 0.058, so being off by 1 is still wrong.
    Write(answer04, Rows([](int i, int j) {
              return i == 0 && j == 0 ? ViewEntry(i, j) + 0.1 : i == 2 && j == 3 ? ViewEntry(i, j) + 1
                                                           : i == 2 && j == 1 ? 0.5 : ViewEntry(i, j);
          }));
    outcome = Run("04", fake);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.lines, std::string(exercise04) +
                                 "  row 1: not right in column 1 (yours: 0.9776)\n  row 2: right\n"
                                 "  row 3: not right in columns 2, 4 (yours: 0.5, -28)\n  row 4: right\n"
                                 "Exercise 04: not done yet: 2 of 4 rows differ from the Lab's view matrix (each "
                                 "number within 0.01, or 0.2 % of it).\n");

    // A file that cannot be read as a matrix is the student's unfinished work, status 1, and the
    // message gives the file and the line number.
    Write(answer04, "1 2 3\n");
    outcome = Run("04", fake);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.lines, std::string(exercise04) + "  " + answer04 +
                                 ":1: a row has 4 numbers, this one 3\nExercise 04: not done yet.\n");

    // Taken away to test a missing answer, which is told apart from a malformed one.
    std::remove((work_ + "/" + answer04).c_str());
    outcome = Run("04", fake);
    EXPECT_EQ(outcome.lines, std::string(exercise04) + "  " + answer04 +
                                 " does not exist yet: write your answer there\nExercise 04: not done yet.\n");
}

// A student's folder other than the one the program draws in: the answers are read there.
TEST_F(CheckRunTest, AnswersAreReadFromTheAnswerFolderWhenOneIsGiven) {
    FakeDrawing fake;
    fake.pick = FloorPick;
    Write(answer04, Rows(ViewEntry));
    const std::string elsewhere = work_ + "/drawn-here";
    std::filesystem::create_directories(elsewhere + "/answers");
    // The drawing folder gets an answer of its own that would fail, so status 0 can only come from
    // the file in answerFolder.
    std::ofstream(elsewhere + "/" + answer04, std::ios::binary) << "1 2 3\n";
    CheckRequest request;
    request.exercise = "04";
    request.workFolder = elsewhere;
    request.answerFolder = work_;
    const CheckDrawing drawing = fake.Drawing();
    const CheckOutcome outcome = RunCheck(request, course_, drawing);
    EXPECT_EQ(outcome.status, 0) << outcome.lines;
}

// A passing shader exercise keeps its answer, said just before the last
// line; a failing one, or an exercise of another kind, keeps nothing.
TEST_F(CheckRunTest, APassingShaderExerciseKeepsItsAnswerBeforeItsLastLine) {
    FakeDrawing fake;
    fake.pick = FloorPick;
    // Set ahead of Drawing(), which decides then whether keepAnswer is there.
    fake.keepsAnswers = true;
    const CheckDrawing drawing = fake.Drawing();
    // asked is the record expected in answersKept, exercise and seed, or empty if nothing may be
    // kept. lastLines is the end of the output, which shows that the "your answer:" line comes
    // right before the last one.
    struct Case {
        const char* exercise;
        bool drawnLikeTheGoal;
        const char* asked;
        const char* lastLines;
    };
    Write(answer04, Rows(ViewEntry));
    for (const Case& c : {
             Case{"02", true, "02 0", "  your answer: kept here\nExercise 02: done: every view matches the goal.\n"},
             Case{"02", false, "", "Exercise 02: not done yet: 2 of 2 views differ from the goal.\n"},
             Case{"04", true, "", "Exercise 04: done: your matrix is the Lab's view matrix.\n"},
         }) {
        SCOPED_TRACE(std::string(c.exercise) + (c.drawnLikeTheGoal ? " like the goal" : " off the goal"));
        // One FakeDrawing serves all three cases, so the record of the case before has to go.
        fake.answersKept.clear();
        const bool like = c.drawnLikeTheGoal;
        // The CheckDrawing made above still works, since it looks up picture at the time of the
        // call.
        fake.picture = [like](const CheckView& view, RgbPicture& picture, std::string&) {
            picture = Goal("reference/02-" + view.name + ".png");
            if (!like) {
                // The negative of the goal, 250 to 5 for example, puts both views off.
                for (unsigned char& byte : picture.rgb) byte = static_cast<unsigned char>(255 - byte);
            }
            return Drawn::Drawn;
        };
        CheckRequest request;
        request.exercise = c.exercise;
        request.workFolder = work_;
        const CheckOutcome outcome = RunCheck(request, course_, drawing);
        const std::string last = c.lastLines;
        // Stops here if the output is too short; the subtraction below would wrap around to a huge
        // position.
        ASSERT_GE(outcome.lines.size(), last.size());
        EXPECT_EQ(outcome.lines.substr(outcome.lines.size() - last.size()), last) << outcome.lines;
        // The matrix exercise passes too but must keep nothing. In the record "02 0" the 0 is the
        // seed when none was given.
        EXPECT_EQ(fake.answersKept.size(), std::string(c.asked).empty() ? 0u : 1u);
        if (!fake.answersKept.empty()) {
            EXPECT_EQ(fake.answersKept[0], c.asked);
        }
    }
}

TEST_F(CheckRunTest, TheMatrixOfTheAnswerFilesSeed) {
    FakeDrawing fake;
    fake.pick = FloorPick;
    fake.partMap = [](const CheckView& view, PartMap& map, std::string&) {
        // Code 1 is the floor, a block from x 100 to 299 and from y 150 down; the rest is
        // background. The seed's pixel has to be on the floor, and 174,251 below lies inside this
        // block.
        map = MapOf(view.width, view.height, {"floor", "sphere"},
                    [](int x, int y) { return x >= 100 && x < 300 && y >= 150 ? 1 : 0; });
        return Drawn::Drawn;
    };
    // The seed comes from the file's first line alone, as Run is given none; the rows after it are
    // read as before.
    Write(answer04, "seed: 7\n" + Rows(ViewEntry));
    CheckOutcome outcome = Run("04", fake);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.lines, std::string(exercise04) +
                                 "  your question (seed 7): w, then Right 58 times and Up 15 times\n"
                                 "  row 1: right\n  row 2: right\n  row 3: right\n  row 4: right\n"
                                 "Exercise 04: done: your matrix is the Lab's view matrix.\n");
    ASSERT_EQ(fake.asked.size(), 1u);
    EXPECT_EQ(fake.asked[0].substr(0, 8), "174,251 ");

    // Not the floor at the pixel: the check cannot run.
    fake.pick = [](CheckPixel, const std::string&) { return CoursePick(); };
    Write(answer04, Rows(ViewEntry));
    outcome = Run("04", fake);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.error, "Exercise 04 could not be checked: the inspector finds the background, not the floor, "
                             "at pixel 140,230 of the exercise's view\n");
}

// Plays a view in which culling hides a triangle. Keys that end in " c" switch culling off and
// bring out triangle 17 of the cylinder; any other keys give the floor behind it.
CoursePick Culled(CheckPixel, const std::string& keys) {
    CoursePick pick;
    // The size is tested first, because size() - 2 on a shorter string would wrap around.
    const bool off = keys.size() > 2 && keys.compare(keys.size() - 2, 2, " c") == 0;
    pick.part = off ? "first cylinder" : "floor";
    pick.triangle = off ? 17 : 2;
    // The sign carries the answer about the corners: -3.5 counts as clockwise, a positive area as
    // counter-clockwise.
    pick.windowSignedArea = off ? -3.5 : 4.0;
    return pick;
}

const char* const exercise05 = "Exercise 05, A culled triangle (docs/course/05-a-culled-triangle.md)\n";
const char* const answer05 = "answers/05-a-culled-triangle.txt";
// The answers that fit Culled. "the first cylinder" is accepted for the part called "first
// cylinder".
const char* const right05 = "part: the first cylinder\ntriangle: 17\ncorners: clockwise\nbehind: floor\n";

TEST_F(CheckRunTest, TheCulledTriangleRightAndWrong) {
    FakeDrawing fake;
    fake.pick = Culled;
    Write(answer05, right05);
    CheckOutcome outcome = Run("5", fake);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.lines, std::string(exercise05) +
                                 "  part: right\n  triangle: right\n  corners: right\n  behind: right\n"
                                 "Exercise 05: done: every answer is right.\n");
    // Two picks at most are needed: the one with culling off gives part, triangle and corners, the
    // other what is behind. The one with culling off comes first, hence "Down c" at the end of its
    // keys.
    ASSERT_EQ(fake.asked.size(), 2u);
    EXPECT_EQ(fake.asked[0].substr(fake.asked[0].size() - 6), "Down c");
    EXPECT_EQ(fake.asked[0].substr(0, 8), "147,204 ");

    // Three wrong answers and one left out. A missing line is reported as "not answered" and
    // counts as not right, which makes 4 of 4. The number may be written with a #, and the
    // student's own spelling is echoed.
    Write(answer05, "part: sphere\ntriangle: #18\ncorners: counter-clockwise\n");
    outcome = Run("5", fake);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.lines, std::string(exercise05) +
                                 "  part: not right (yours: sphere)\n  triangle: not right (yours: #18)\n"
                                 "  corners: not right (yours: counter-clockwise)\n  behind: not answered\n"
                                 "Exercise 05: not done yet: 4 of 4 answers are not right.\n");

    // With no triangle there the question itself does not hold, so right answers give status 2 and
    // not a failure.
    fake.pick = [](CheckPixel, const std::string&) { return CoursePick(); };
    Write(answer05, right05);
    outcome = Run("5", fake);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.error, "Exercise 05 could not be checked: the inspector finds no triangle at pixel 147,204 "
                             "with culling off\n");
}

TEST_F(CheckRunTest, TheCulledTriangleOfASeed) {
    FakeDrawing fake;
    fake.pick = Culled;
    // With culling off a sphere shows that culling hides; a sliver of
    // surface is too small to ask about.
    fake.partMap = [](const CheckView& view, PartMap& map, std::string&) {
        // As in Culled, " c" at the end means culling is off. The keys are taken to have at least
        // two characters.
        const bool off = view.keys.compare(view.keys.size() - 2, 2, " c") == 0;
        map = MapOf(view.width, view.height, {"floor", "surface", "first cylinder", "sphere"}, [off](int x, int y) {
            // Code 3 is the first cylinder, 100 by 100 pixels and the same with culling on or off,
            // so it hides nothing to ask about.
            if (x >= 50 && x < 150 && y >= 100 && y < 200) return 3;
            if (x >= 200 && x < 210 && y >= 100 && y < 110) return 2;
            // Code 4 is the sphere, 50 by 40 pixels that are there only with culling off. The
            // pixel of the question, 271,66, falls inside this block.
            return off && x >= 250 && x < 300 && y >= 50 && y < 90 ? 4 : 0;
        });
        return Drawn::Drawn;
    };
    Write(answer05, std::string("seed: 7\n") + right05);
    CheckOutcome outcome = Run("5", fake);
    // The map only chooses the pixel. The answers are compared with what Culled picks there, which
    // is the cylinder and not the sphere.
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.lines, std::string(exercise05) +
                                 "  your question (seed 7): w, then Down 69 times; pixel 271,66\n"
                                 "  part: right\n  triangle: right\n  corners: right\n  behind: right\n"
                                 "Exercise 05: done: every answer is right.\n");

    // The teacher's seed is not the answer file's.
    Write(answer05, "seed: 8\npart: x\n");
    // The seed given in the request wins. The question printed is that of seed 7, and answers
    // marked for seed 8 are turned down as a whole without being judged line by line.
    outcome = Run("5", fake, 7, true);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.lines, std::string(exercise05) +
                                 "  your question (seed 7): w, then Down 69 times; pixel 271,66\n"
                                 "  " + answer05 + ": your answers are for seed 8; yours is 7\n"
                                 "Exercise 05: not done yet.\n");
}

}  // namespace
