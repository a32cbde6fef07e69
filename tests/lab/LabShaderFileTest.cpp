// Which Kelmira.glsl the Lab names: in a folder of the test's own, with the
// file, without it, and with a folder of that name in its place.
#include "LabShaderFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// What is put where the shader file belongs, and whether it must be found. The name becomes the
// end of the test's name, so it has to be unique and made of letters, digits and underscores.
struct FileCase {
    const char* name;
    const char* put;  // "file", "folder" or "" for nothing
    bool found;
};

class LocateShaderFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(LocateShaderFileTest, NamesTheFileByItsFullPathOrWhereItLooked) {
    // An array and not a pointer to a literal, because mkdtemp writes the folder's real name over
    // the X's.
    char pattern[] = "/tmp/kelmira-shader-file-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string path = folder + "/Kelmira.glsl";
    if (std::string(GetParam().put) == "file") {
        // An empty file will do: the file counts as found whatever it holds.
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    } else if (std::string(GetParam().put) == "folder") {
        ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    }
    const LabShaderFile file = LocateShaderFile(folder);
    // The full path is expected in all three cases, found or not.
    EXPECT_EQ(file.path, path);
    EXPECT_EQ(file.found, GetParam().found);
    EXPECT_EQ(ShaderFileLine(file), GetParam().found
                  ? "Kelmira Lab: shader file " + path
                  : "Kelmira Lab: no Kelmira.glsl in " + folder +
                        ", where the Lab reads it: the scene is drawn without its shaders");
    // The folder must be empty before the last rmdir can remove it. Calls that find nothing left
    // to remove just fail, and their results are ignored.
    std::remove(path.c_str());
    rmdir(path.c_str());
    rmdir(folder.c_str());
}

INSTANTIATE_TEST_SUITE_P(Folders, LocateShaderFileTest,
                         testing::Values(FileCase{"file", "file", true}, FileCase{"missing", "", false},
                                         FileCase{"a_folder_in_its_place", "folder", false}),
                         [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

}  // namespace
