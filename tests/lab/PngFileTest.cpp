// The Lab's picture files, without GL: a PNG written from GL's bottom-up rows
// reads back top row first, and screenshot names never replace a file.
#include "PngFile.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

std::string TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/kelmira-png-test-XXXXXX";
    EXPECT_NE(mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    return pattern;
}

void Touch(const std::string& path, const std::string& content) { std::ofstream(path) << content; }

std::string Content(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PngFile, BottomUpRowsComeOutTopRowFirst) {
    // 3 x 2 pixels (9 bytes a row: not a multiple of 4), the bottom row first.
    const std::vector<unsigned char> bottomUp = {
        10, 11, 12, 20, 21, 22, 30, 31, 32,  // bottom row
        40, 41, 42, 50, 51, 52, 60, 61, 62,  // top row
    };
    const std::string path = TempDir() + "/tiny.png";
    std::string error;
    ASSERT_TRUE(WritePngFileBottomUp(path, 3, 2, bottomUp.data(), error)) << error;

    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&png, path.c_str()), 0) << png.message;
    EXPECT_EQ(png.width, 3u);
    EXPECT_EQ(png.height, 2u);
    png.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> read(PNG_IMAGE_SIZE(png));
    ASSERT_NE(png_image_finish_read(&png, nullptr, read.data(), 0, nullptr), 0) << png.message;
    const std::vector<unsigned char> topDown = {
        40, 41, 42, 50, 51, 52, 60, 61, 62, 10, 11, 12, 20, 21, 22, 30, 31, 32,
    };
    EXPECT_EQ(read, topDown);
}

TEST(PngFile, WriteFailureIsReportedWithThePath) {
    const std::string path = TempDir() + "/no/such/dir/x.png";
    const unsigned char pixel[3] = {1, 2, 3};
    std::string error;
    EXPECT_FALSE(WritePngFileBottomUp(path, 1, 1, pixel, error));
    EXPECT_EQ(error, path + ": No such file or directory");
}

TEST(ScreenshotName, TakesTheFirstFreeNumberAndLeavesEveryOtherFileAlone) {
    struct Case {
        std::set<std::string> existing;
        const char* next;
    };
    const Case cases[] = {
        {{}, "kelmira-lab-0001.png"},
        {{"kelmira-lab-0001.png"}, "kelmira-lab-0002.png"},
        {{"kelmira-lab-0001.png", "kelmira-lab-0002.png", "kelmira-lab-0004.png"}, "kelmira-lab-0003.png"},
        {{"kelmira-lab-1.png", "other.png"}, "kelmira-lab-0001.png"},
    };
    for (const Case& c : cases) {
        const std::string dir = TempDir();
        for (const std::string& name : c.existing) {
            Touch(dir + "/" + name, "earlier " + name);
        }
        std::string path;
        std::string error;
        const int fd = CreateNextScreenshotFile(dir, path, error);
        ASSERT_GE(fd, 0) << error;
        close(fd);
        EXPECT_EQ(path, dir + "/" + c.next);
        EXPECT_EQ(Content(path), "");
        for (const std::string& name : c.existing) {
            EXPECT_EQ(Content(dir + "/" + name), "earlier " + name);
        }
    }
}

TEST(ScreenshotName, ADirectoryThatCannotBeWrittenIsReported) {
    std::string path;
    std::string error;
    EXPECT_EQ(CreateNextScreenshotFile("/no/such/dir", path, error), -1);
    EXPECT_EQ(error, "/no/such/dir/kelmira-lab-0001.png: No such file or directory");
}

}  // namespace
