// A new folder for one test, removed with what it holds at the test's end.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

class TempDir {
public:
    // name: the folder's prefix under $TMPDIR (or /tmp; on Windows $TEMP), so
    // a folder left by a crashed test says whose it is.
    explicit TempDir(const char* name) {
#ifdef _WIN32
        // No mkdtemp here: _mktemp names the folder, which must then be new.
        const char* base = std::getenv("TEMP");
        path = std::string(base != nullptr ? base : ".") + "/" + name + "-XXXXXX";
        EXPECT_NE(_mktemp(path.data()), nullptr) << std::strerror(errno);
        std::error_code made;
        EXPECT_TRUE(std::filesystem::create_directory(path, made)) << path << ": " << made.message();
#else
        const char* base = std::getenv("TMPDIR");
        path = std::string(base != nullptr ? base : "/tmp") + "/" + name + "-XXXXXX";
        EXPECT_NE(mkdtemp(path.data()), nullptr) << std::strerror(errno);
#endif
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
