// The console set aside at its descriptors: what the streams and the
// descriptors write goes to the capture, in order, and read back does not
// lose what comes after; afterwards the console is as it was. No GL.
#include "ConsoleCapture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

TEST(ConsoleCapture, HoldsWhatBothStreamsWriteUntilItEnds) {
    testing::internal::CaptureStdout();  // the console it must give back
    std::printf("before\n");
    std::string error;
    const bool begun = BeginConsoleCapture(error);
    std::printf("Renderer: banner\n");
    std::fflush(stdout);  // as the Lab's console is, line by line
    std::fprintf(stderr, "GLFW: a line\n");
    const bool raw = write(STDOUT_FILENO, "raw\n", 4) == 4;  // a descriptor's write, as a driver's
    std::printf("unflushed");
    std::string out[3];
    std::string err[3];
    CapturedConsole(out[0], err[0]);
    std::printf(" and more\n");
    CapturedConsole(out[1], err[1]);
    EndConsoleCapture();
    std::printf("after\n");
    CapturedConsole(out[2], err[2]);
    const std::string console = testing::internal::GetCapturedStdout();

    ASSERT_TRUE(begun) << error;
    EXPECT_TRUE(raw);
    EXPECT_EQ(out[0], "Renderer: banner\nraw\nunflushed");
    EXPECT_EQ(err[0], "GLFW: a line\n");
    EXPECT_EQ(out[1], "Renderer: banner\nraw\nunflushed and more\n") << "reading leaves the writes' place at the end";
    EXPECT_EQ(out[2] + err[2], "") << "none while nothing is set aside";
    EXPECT_EQ(console, "before\nafter\n");
}

}  // namespace
