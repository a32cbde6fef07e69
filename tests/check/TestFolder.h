// A folder of a test's own for the engine's file tests: under gtest's
// temporary folder, named by the kind, the test and the process, so that
// runs side by side never share one.
#pragma once

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

inline std::string TestFolderName(const char* kind) {
#ifdef _WIN32
    const long process = _getpid();
#else
    const long process = getpid();
#endif
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return ::testing::TempDir() + "kelmira-" + kind + "-" + info->name() + "-" + std::to_string(process);
}
