// Where --check finds the course, the parts' colours it measures with, and
// the names its difference pictures take and show. No GL.
#include "LabCourse.h"

#include "LabFiles.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A folder counts as a course as soon as it holds a reference/ subfolder; the tests below leave
// that subfolder empty. A failed ASSERT here returns from this helper only, so the calling test
// would run on.
void MakeCourse(const std::string& folder) {
    ASSERT_EQ(MakeFolder(folder), 0);
    ASSERT_EQ(MakeFolder(JoinPath(folder, "reference")), 0);
}

// Each place in its turn: the one given alone, else the first of the
// program's course/, the working folder's docs/course/ and the sources'.
TEST(LabCourse, TheCourseIsTheFirstFolderWithItsPictures) {
    const TempDir dir("lab-course");
    const std::string& root = dir;
    const std::string program = JoinPath(root, "program");
    const std::string work = JoinPath(root, "work");
    const std::string source = JoinPath(root, "source");
    // Each parent stands before its docs in the list. The program gets no docs folder, because its
    // course is looked for directly under it.
    for (const std::string& f : {program, work, source, JoinPath(work, "docs"), JoinPath(source, "docs")}) {
        ASSERT_EQ(MakeFolder(f), 0);
    }
    std::string error;
    // The empty first field means no folder was given, so the three places are searched.
    const CourseSearch search{"", program, work, source};
    EXPECT_EQ(FindCourseFolder(search, error), "");
    EXPECT_EQ(error,
              "the course is not found: no reference/ pictures in " + program + "/course, " + work +
                  "/docs/course nor " + source + "/docs/course (--course DIR names it)");
    // Courses are added from the last place searched to the first, so each new one has to win over
    // those already there. Made in the opposite order, the first would hide the others and prove
    // nothing about them.
    MakeCourse(JoinPath(source, "docs/course"));
    EXPECT_EQ(FindCourseFolder(search, error), source + "/docs/course");
    MakeCourse(JoinPath(work, "docs/course"));
    EXPECT_EQ(FindCourseFolder(search, error), work + "/docs/course");
    MakeCourse(JoinPath(program, "course"));
    EXPECT_EQ(FindCourseFolder(search, error), program + "/course");
    // With the program and source folders empty, the working folder's course is still found.
    EXPECT_EQ(FindCourseFolder({"", "", work, ""}, error), work + "/docs/course");

    EXPECT_EQ(FindCourseFolder({source + "/docs/course", program, work, source}, error), source + "/docs/course");
    // The course in work/docs/course does not help: reference/ must lie directly in the folder
    // given, and no other place is tried.
    EXPECT_EQ(FindCourseFolder({work, program, work, source}, error), "") << "a folder given is the only one";
    EXPECT_EQ(error, "--course " + work + " is no course: it has no reference/ pictures");
}

// As a table writes them: the decimal each float was written as, which
// the course's other checkers read from its text.
TEST(LabCourse, ColoursAreTheTablesLiterals) {
    const ScenePart rows[] = {{"sphere", nullptr, {0.6f, 0.4f, 1.0f}, nullptr, SceneGroup::Figure, everyPass},
                              {"floor", nullptr, {0.9f, 0.35f, 0.35f}, nullptr, SceneGroup::Ground, everyPass},
                              {"thirds", nullptr, {0.33333334f, 0.0f, 1e-7f}, nullptr, SceneGroup::Ground, plainPass}};
    const std::vector<PartColour> colours = CourseColours({rows, 3});
    ASSERT_EQ(colours.size(), 3u);
    const double literals[3][3] = {{0.6, 0.4, 1.0}, {0.9, 0.35, 0.35}, {0.33333334, 0.0, 1e-7}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(colours[i].part, rows[i].name);
        for (int c = 0; c < 3; ++c) {
            // Equality is exact on purpose: 0.6f merely widened to double is 0.6000000238...,
            // which is not 0.6 and would fail here.
            EXPECT_EQ(colours[i].rgb[c], literals[i][c]) << rows[i].name << " " << c;
        }
    }
}

TEST(LabCourse, DifferencePicturesAreNumberedAndShownFromTheWorkingFolder) {
    // Number 1 leaves the name as it is; higher ones go before the extension, or at the end when
    // there is none.
    const struct {
        const char* name;
        int n;
        const char* numbered;
    } numbered[] = {{"01-front-diff.png", 1, "01-front-diff.png"},
                    {"01-front-diff.png", 2, "01-front-diff-2.png"},
                    {"01-front-diff.png", 999, "01-front-diff-999.png"},
                    {"picture", 3, "picture-3"}};
    for (const auto& c : numbered) {
        EXPECT_EQ(NumberedName(c.name, c.n), c.numbered);
    }
    // The working folder is cut off only at a folder boundary: /home/meat begins with the
    // characters of /home/me but stays whole. A trailing slash changes nothing, and a path equal
    // to the working folder is shown in full, not as an empty name.
    const struct {
        const char* path;
        const char* work;
        const char* shown;
    } shown[] = {{"/home/me/out/course/a.png", "/home/me", "out/course/a.png"},
                 {"/home/me/out/course/a.png", "/home/me/", "out/course/a.png"},
                 {"/home/meat/a.png", "/home/me", "/home/meat/a.png"},
                 {"/tmp/a.png", "/home/me", "/tmp/a.png"},
                 {"pictures/a.png", "/home/me", "pictures/a.png"},
                 {"/a.png", "/", "a.png"},
                 {"/home/me", "/home/me", "/home/me"}};
    for (const auto& c : shown) {
        EXPECT_EQ(ShownPath(c.path, c.work), c.shown) << c.path << " in " << c.work;
    }
}

}  // namespace
