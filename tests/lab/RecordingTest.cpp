// A recording's files, without GL: the frames' names, and what is refused
// before the first frame so that no file is replaced unless asked.
#include "Recording.h"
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

// A path that can't be examined, such as a missing one, counts as no folder, since stat then
// returns non-zero. The file type is read only after stat has succeeded.
bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(Recording, FramesAreNumberedFromOneInFourDigits) {
    EXPECT_EQ(RecordFramePath("out", 1), "out/frame-0001.png");
    EXPECT_EQ(RecordFramePath("out/", 42), "out/frame-0042.png");
    // The largest allowed number must still fit the four digits: maxRecordFrames has to print as
    // 9999, so names sort in frame order.
    EXPECT_EQ(RecordFramePath("/tmp/f", maxRecordFrames), "/tmp/f/frame-9999.png");
}

TEST(Recording, RefusesBeforeTheFirstFrameWhatWouldReplaceAFileOrCannotBeMade) {
    const TempDir temp("kelmira-record-test");
    // This binds to the string inside temp through its conversion operator, so it is valid only as
    // long as temp lives.
    const std::string& dir = temp;
    std::ofstream(dir + "/file") << "a file";
    ASSERT_EQ(mkdir((dir + "/frames").c_str(), 0777), 0);
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // checks run. Frame 3 is the turning point of the cases: a recording of 2 frames never reaches
    // it, one of 3 would replace it.
    std::ofstream(dir + "/frames/frame-0003.png") << "earlier";

    struct Case {
        std::string target;
        int frames;
        bool replace;
        const char* error;  // nullptr: accepted
    };
    const Case cases[] = {
        {dir + "/new", 5, false, nullptr},
        {dir + "/new/", 5, false, nullptr},
        {dir + "/frames", 2, false, nullptr},
        {dir + "/frames", 3, false, "/frames/frame-0003.png exists: not replaced (--overwrite replaces it)"},
        {dir + "/frames", 3, true, nullptr},
        {dir + "/file", 1, false, "/file is not a folder"},
        {dir + "/file", 1, true, "/file is not a folder"},
        {dir + "/file/new", 1, false, "/file/new: Not a directory"},
    };
    for (const Case& c : cases) {
        std::string error;
        const bool accepted = CheckRecordTarget(c.target, c.frames, c.replace, error);
        EXPECT_EQ(accepted, c.error == nullptr) << c.target << ": " << error;
        if (c.error != nullptr) {
            EXPECT_EQ(error, dir + c.error);
        }
    }
    std::string error;
    EXPECT_FALSE(CheckRecordTarget(dir + "/missing/new", 1, false, error));
    EXPECT_EQ(error, dir + "/missing/new: no such folder, and " + dir + "/missing is not a folder to make it in");
    // One case above was accepted with replace set, so this shows that the check alone neither
    // empties nor removes the old frame.
    std::ifstream earlier(dir + "/frames/frame-0003.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "earlier");
}

TEST(Recording, TheFolderIsMadeWhenMissingAndKeptWhenThere) {
    const TempDir temp("kelmira-record-test");
    const std::string& dir = temp;
    std::ofstream(dir + "/file") << "a file";
    std::string error;
    EXPECT_TRUE(MakeRecordFolder(dir + "/frames", error)) << error;
    EXPECT_TRUE(IsFolder(dir + "/frames"));
    EXPECT_TRUE(MakeRecordFolder(dir + "/frames", error)) << error;
    EXPECT_FALSE(MakeRecordFolder(dir + "/file", error));
    EXPECT_EQ(error, dir + "/file: File exists");
    // Only the last folder of a path is made; a missing parent is an error, not something to
    // create on the way.
    EXPECT_FALSE(MakeRecordFolder(dir + "/missing/frames", error));
    EXPECT_EQ(error, dir + "/missing/frames: No such file or directory");
}

}  // namespace
