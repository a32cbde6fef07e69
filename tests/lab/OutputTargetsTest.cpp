// Where a headless run's files go, before anything is drawn: two outputs
// that are one file on the disk are refused however they are spelled, and
// --overwrite replaces regular files only, for the picture, the part map and
// the recording's frames alike.
#include "OutputTargets.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// One set of output options and the verdict expected for it; an empty path means that output is
// not asked for.
struct Case {
    std::string screenshot;
    std::string partMap;
    std::string record;
    int frames;
    bool overwrite;
    OutputTargets result;
    // For Taken the test puts the folder's path in front; for OneFile the text is compared as it
    // stands, since it names options instead of paths.
    std::string error;  // after the folder's path where it names one
};

TEST(OutputTargets, TwoOutputsThatAreOneFileAndWhatMayNotBeReplacedAreRefused) {
    const TempDir temp("kelmira-targets-test");
    const std::string& d = temp;
    ASSERT_EQ(mkdir((d + "/sub").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((d + "/rec").c_str(), 0777), 0);
    // A link to its own folder: here/a.png and a.png are one file under two spellings that text
    // alone cannot match.
    ASSERT_EQ(symlink(".", (d + "/here").c_str()), 0);
    ASSERT_EQ(mkfifo((d + "/fifo.png").c_str(), 0600), 0);
    // Sits at frame 2, so a three-frame recording runs into it while a one-frame recording does
    // not.
    ASSERT_EQ(mkfifo((d + "/rec/frame-0002.png").c_str(), 0600), 0);
    // The temporary stream closes at the end of this statement, so the file is complete before any
    // case looks at it.
    std::ofstream(d + "/old.png") << "earlier";

    const OutputTargets free = OutputTargets::Free;
    const OutputTargets one = OutputTargets::OneFile;
    const OutputTargets taken = OutputTargets::Taken;
    const std::string same = "--screenshot and --part-map name the same file";
    const std::string notRegular =
        ", not a regular file: not replaced (--overwrite replaces regular files only)";
    // clang-format off
    const Case cases[] = {
        {d + "/a.png",  d + "/b.png",           "", 1, true,  free,  ""},
        {d + "/a.png",  d + "/sub/a.png",       "", 1, true,  free,  ""},
        {d + "/a.png",  d + "/a.png",           "", 1, true,  one,   same},
        {d + "/a.png",  d + "/./a.png",         "", 1, true,  one,   same},
        {d + "/a.png",  d + "//a.png",          "", 1, true,  one,   same},
        {d + "/a.png",  d + "/sub/../a.png",    "", 1, true,  one,   same},
        {d + "/a.png",  d + "/here/a.png",      "", 1, false, one,   same},
        {d + "/new/a.png", d + "/new/./a.png",  "", 1, true,  one,   same},   // a folder not there: its text
        {d + "/rec/./frame-0003.png", "",       d + "/rec", 3, true, one, "--screenshot names frame 3 of --record"},
        {"", d + "/here/rec/frame-0001.png",    d + "/rec", 3, true, one, "--part-map names frame 1 of --record"},
        {d + "/new/frame-0001.png", "",         d + "/new/", 1, true, one, "--screenshot names frame 1 of --record"},
        {d + "/rec/frame-0004.png", "",         d + "/rec", 3, false, taken,
         "/rec/frame-0002.png exists: not replaced (--overwrite replaces it)"},
        {d + "/rec/frame-0004.png", "",         d + "/rec", 3, true, taken, "/rec/frame-0002.png is a FIFO" + notRegular},
        {d + "/rec/frame-0004.png", "",         d + "/rec", 1, true,  free,  ""},
        {d + "/old.png", "",                    "", 1, false, taken, "/old.png exists: not replaced (--overwrite replaces it)"},
        {d + "/old.png", "",                    "", 1, true,  free,  ""},
        {d + "/fifo.png", "",                   "", 1, true,  taken, "/fifo.png is a FIFO" + notRegular},
        {"", d + "/fifo.png",                   "", 1, true,  taken, "/fifo.png is a FIFO" + notRegular},
        {"", d + "/sub",                        "", 1, true,  taken, "/sub is a folder" + notRegular},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Failures below then show the three paths, which identify the row.
        SCOPED_TRACE(c.screenshot + " | " + c.partMap + " | " + c.record);
        LabOptions options;
        options.headless = true;
        options.screenshotPath = c.screenshot;
        options.partMapPath = c.partMap;
        options.recordDir = c.record;
        options.frames = c.frames;
        options.overwrite = c.overwrite;
        std::string error;
        // One folder serves all the rows, so a check that created or removed something would
        // disturb the rows after it.
        EXPECT_EQ(CheckOutputTargets(options, error), c.result);
        if (c.result == taken) {
            EXPECT_EQ(error, d + c.error);
        } else if (c.result == one) {
            EXPECT_EQ(error, c.error);
        }
    }
    // lstat looks at the name itself. The FIFO must still be there although rows with overwrite on
    // have named it.
    struct stat st {};
    EXPECT_TRUE(lstat((d + "/rec/frame-0002.png").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    // Several rows name paths under new, so a check that made missing folders would show up here.
    EXPECT_FALSE(std::filesystem::exists(d + "/new")) << "nothing is made by looking";
}

}  // namespace
