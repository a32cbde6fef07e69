// When a program's console window waits for Enter at exit: only after a
// failure, in a console no other process shares (started from Explorer),
// whose input is that console. A console shared with cmd, or none, or input
// from elsewhere, never waits: the program ends as it always has.
#include "ConsoleLines.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

struct HoldCase {
    const char* name;
    int status;
    unsigned long consoleProcesses;
    bool inputIsConsole;
    bool holds;
};

const HoldCase holdCases[] = {
    {"a failure in a console of its own", 1, 1, true, true},
    {"a start-up failure (-1) there", -1, 1, true, true},
    {"a wrong argument (2) there", 2, 1, true, true},
    {"success there", 0, 1, true, false},
    {"a failure in cmd's console", 1, 2, true, false},
    {"a failure in a console with more processes", 1, 3, true, false},
    {"a failure with no console", 1, 0, false, false},
    {"a failure whose input comes from elsewhere", 1, 1, false, false},
};

class Hold : public testing::TestWithParam<HoldCase> {};

TEST_P(Hold, OnlyAFailureInALoneConsoleWaits) {
    const HoldCase& c = GetParam();
    EXPECT_EQ(HoldsConsoleAtExit(c.status, c.consoleProcesses, c.inputIsConsole), c.holds);
}

INSTANTIATE_TEST_SUITE_P(Cases, Hold, testing::ValuesIn(holdCases),
                         [](const testing::TestParamInfo<HoldCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != '\0'; ++p) {
                                 name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                             }
                             return name;
                         });

// Success never waits, wherever it runs; the status comes back for main.
TEST(HoldConsoleAfterFailure, SuccessReturnsAtOnceWithItsStatus) { EXPECT_EQ(HoldConsoleAfterFailure(0), 0); }

#if !defined(_WIN32)
TEST(HoldConsoleAfterFailure, ElsewhereAFailureReturnsAtOnceWithItsStatus) {
    EXPECT_EQ(HoldConsoleAfterFailure(1), 1);
    EXPECT_EQ(HoldConsoleAfterFailure(-1), -1);
}
#endif

}  // namespace
