// A new folder for one test, removed with what it holds at the test's end.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

class TempDir {
public:
    // name: the folder's prefix under $TMPDIR (or /tmp), so a folder left by
    // a crashed test says whose it is.
    explicit TempDir(const char* name) {
        const char* base = std::getenv("TMPDIR");
        path = std::string(base != nullptr ? base : "/tmp") + "/" + name + "-XXXXXX";
        EXPECT_NE(mkdtemp(path.data()), nullptr) << std::strerror(errno);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    operator const std::string&() const { return path; }

private:
    std::string path;
};
