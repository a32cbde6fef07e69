// The code-block reader, without GL. The registry is process-wide and never
// cleared, so every case puts its own prefix into its block names ('$' in the
// texts below) and checks only the records appended by its loads. '@' in an
// expected message stands for the path of the case's file.
#include "GlShaderMgr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

struct Record {
    int type;
    std::string name;
    std::string source;
};

struct Load {
    std::string text;  // file content
    bool ok;
    std::string err;   // expected stderr
};

struct Case {
    const char* name;
    std::vector<Load> loads;  // files of one case, loaded in order
    std::vector<Record> added;
};

std::string Substitute(std::string text, const std::string& prefix, const std::string& path) {
    std::string out;
    for (char c : text) {
        if (c == '$') {
            out += prefix;
        } else if (c == '@') {
            out += path;
        } else {
            out += c;
        }
    }
    return out;
}

const std::string& TempDir() {
    static const std::string dir = [] {
        char pattern[] = "/tmp/kelmira_shader_XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        return std::string(made != nullptr ? made : "");
    }();
    return dir;
}

// Removes the case files when the binary ends.
class TempDirCleanup : public testing::Environment {
public:
    void TearDown() override {
        if (!TempDir().empty()) {
            std::filesystem::remove_all(TempDir());
        }
    }
};
const testing::Environment* const cleanup = testing::AddGlobalTestEnvironment(new TempDirCleanup);

std::string WriteFile(const std::string& fileName, const std::string& content) {
    const std::string path = TempDir() + "/" + fileName;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr) << path;
    if (f != nullptr) {
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    return path;
}

bool LoadCapturing(const std::string& path, std::string& err) {
    testing::internal::CaptureStderr();
    const bool ok = GlShaderMgr::LoadShaderSource(path.c_str());
    err = testing::internal::GetCapturedStderr();
    return ok;
}

const std::string eofInBlock =
    "GlShaderMgr::LoadShaderSource: Unexpected EOF encountered, missing #endglsl.\n";
const std::string noBegin = "GlShaderMgr::LoadShaderSource: File contained no #beginglsl line!\n";

std::string ErrLine(int line) {
    return "     Error on line " + std::to_string(line) + " of @.\n";
}

const Case cases[] = {
    {"BeginEndWithBlanksAndExtraWords",
     {{" \t#beginglsl  vertexshader\t$a extra words\nbody\n\v#endglsl trailing text\n", true, ""}},
     {{0, "$a", "body\n"}}},
    {"DirectiveGluedToMoreChars",
     {{"#beginglslXYZ fragmentshader $a\nx\n#endglslABC\n", true, ""}},
     {{1, "$a", "x\n"}}},
    {"UpperCaseDirectiveIsBodyInsideIgnoredOutside",
     {{"#BEGINGLSL vertexshader $z\n#beginglsl codeblock $a\n#BEGINGLSL vertexshader $b\n"
       "#ENDGLSL\n#endglsl\n",
       true, ""}},
     {{3, "$a", "#BEGINGLSL vertexshader $b\n#ENDGLSL\n"}}},
    {"TypeNamesAnyCase",
     {{"#beginglsl VertexShader $a\n#endglsl\n#beginglsl CODEBLOCK $b\n#endglsl\n"
       "#beginglsl GeometryShader $c\n#endglsl\n",
       true, ""}},
     {{0, "$a", ""}, {3, "$b", ""}, {2, "$c", ""}}},
    {"MissingTypeName",
     {{"\n#beginglsl\n#endglsl\n", false,
       "GlShaderMgr::AllocateShdrInfo: Invalid shader type name `'.\n" + ErrLine(2)}},
     {}},
    {"BadTypeNameReportedLowered",
     {{"#beginglsl PixelShader\xC3\x89 $a\n", false,
       "GlShaderMgr::AllocateShdrInfo: Invalid shader type name `pixelshader\xC3\x89'.\n" + ErrLine(1)}},
     {}},
    {"MissingBlockNameThenDuplicatedEmptyName",
     {{"#beginglsl codeblock\n#endglsl\n#beginglsl vertexshader\n", false,
       "GlShaderMgr::AllocateShdrInfo: Duplicated shader code block name `'.\n" + ErrLine(3)}},
     {{3, "", ""}}},
    {"EmptyFile", {{"", false, noBegin + ErrLine(1)}}, {}},
    {"OnlyCommentary", {{"just text\n\n  #endgls\n", false, noBegin + ErrLine(4)}}, {}},
    {"UnclosedBlockInTenLineFileKeepsBody",
     {{"#beginglsl fragmentshader $a\n1\n2\n3\n4\n5\n6\n7\n8\n9\n", false, eofInBlock + ErrLine(11)}},
     {{1, "$a", "1\n2\n3\n4\n5\n6\n7\n8\n9\n"}}},
    {"EmptyBlock", {{"#beginglsl codeblock $a\n#endglsl\n", true, ""}}, {{3, "$a", ""}}},
    {"TwoBodyLinesAndBlankBodyLine",
     {{"#beginglsl codeblock $a\n  first line\n\n\tsecond\n#endglsl\n", true, ""}},
     {{3, "$a", "  first line\n\n\tsecond\n"}}},
    {"SecondLoadOfSameFileFailsAtFirstBegin",
     {{"x\n#beginglsl codeblock $a\n#endglsl\n", true, ""},
      {"x\n#beginglsl codeblock $a\n#endglsl\n", false,
       "GlShaderMgr::AllocateShdrInfo: Duplicated shader code block name `$a'.\n" + ErrLine(2)}},
     {{3, "$a", ""}}},
    {"TwoFilesAccumulateInOrder",
     {{"#beginglsl codeblock $a\n#endglsl\n", true, ""},
      {"#beginglsl vertexshader $b\nv\n#endglsl\n", true, ""}},
     {{3, "$a", ""}, {0, "$b", "v\n"}}},
    {"EndLineOutsideBlockKeepsEarlierBlocks",
     {{"#beginglsl codeblock $a\n#endglsl\n#endglsl\n#beginglsl codeblock $b\n#endglsl\n", false,
       "GlShaderMgr::LoadShaderSource: Unexpected #endglsl encountered.\n" + ErrLine(3)}},
     {{3, "$a", ""}}},
    {"BeginInsideBlock",
     {{"#beginglsl codeblock $a\nx\n#beginglsl codeblock $b\n", false,
       "GlShaderMgr::LoadShaderSource: Unexpected #beginglsl while reading source code.\n" + ErrLine(3)}},
     {{3, "$a", "x\n"}}},
    {"ByteOrderMarkHidesFirstDirective",
     {{"\xEF\xBB\xBF#beginglsl codeblock $z\n#beginglsl codeblock $a\n#endglsl\n", true, ""}},
     {{3, "$a", ""}}},
    {"IndentedEndClosesAndDropsRest",
     {{"#beginglsl codeblock $a\nx\n   #endglsl more\ny\n", true, ""}},
     {{3, "$a", "x\n"}}},
    {"CrBeforeLfDroppedOtherCrKept",
     {{"#beginglsl\tcodeblock\t$a\r\nx\ry\r\n\r\r\n#endglsl\r\n", true, ""}},
     {{3, "$a", "x\ry\n\r\n"}}},
    {"NulAndNonAsciiBytesKept",
     {{"#beginglsl codeblock $a\0b\n\0x\xFF\xC3\xA9\n#endglsl\n"s, true, ""}},
     {{3, "$a\0b"s, "\0x\xFF\xC3\xA9\n"s}}},
    {"NoFinalLineFeed",
     {{"#beginglsl codeblock $a\nlast", false, eofInBlock + ErrLine(3)}},
     {{3, "$a", "last\n"}}},
    {"NoFinalLineFeedOnEndLine", {{"#beginglsl codeblock $a\n#endglsl", true, ""}}, {{3, "$a", ""}}},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class LoadCase : public testing::TestWithParam<Case> {};

TEST_P(LoadCase, RecordsAndMessagesAsExpected) {
    const Case& c = GetParam();
    const std::string prefix = std::string(c.name) + "_";
    const std::size_t before = GlShaderMgr::NumShdrInfo();
    for (std::size_t k = 0; k < c.loads.size(); ++k) {
        const Load& load = c.loads[k];
        const std::string path =
            WriteFile(prefix + std::to_string(k) + ".glsl", Substitute(load.text, prefix, ""));
        std::string err;
        EXPECT_EQ(LoadCapturing(path, err), load.ok) << "load " << k;
        EXPECT_EQ(err, Substitute(load.err, prefix, path)) << "load " << k;
    }
    ASSERT_EQ(GlShaderMgr::NumShdrInfo() - before, c.added.size());
    for (std::size_t i = 0; i < c.added.size(); ++i) {
        const ShdrInfo& info = GlShaderMgr::GetShdrInfo(before + i);
        EXPECT_EQ(info.shaderType, c.added[i].type) << i;
        EXPECT_EQ(info.blockName, Substitute(c.added[i].name, prefix, "")) << i;
        EXPECT_EQ(info.sourceText, Substitute(c.added[i].source, prefix, "")) << i;
        EXPECT_EQ(info.compiledShader, 0u) << i;
        EXPECT_EQ(GlShaderMgr::FindShdrInfo(info.blockName), before + i) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(ShaderSource, LoadCase, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ShaderSourceFile, MissingFileOrDirectoryFailsWithMessage) {
    const std::size_t before = GlShaderMgr::NumShdrInfo();
    const std::string missing = TempDir() + "/no_such_file.glsl";
    std::string err;
    EXPECT_FALSE(LoadCapturing(missing, err));
    EXPECT_EQ(err, "GlShaderMgr::LoadShaderSource: Failed to open shader source file " + missing + ".\n");

    // Opening a directory succeeds on Linux and reading it fails: a read
    // error, not an empty file.
    EXPECT_FALSE(LoadCapturing(TempDir(), err));
    EXPECT_EQ(err, "GlShaderMgr::LoadShaderSource: Failed to read shader source file " + TempDir() + ".\n" +
                       "     Error on line 1 of " + TempDir() + ".\n");
    EXPECT_EQ(GlShaderMgr::NumShdrInfo(), before);
}

TEST(ShaderSourceFile, LongLinesAndBigBlocksStayWhole) {
    // Lines straddling read-buffer boundaries (one with a CR LF), and a
    // block of megabytes followed by another block.
    const std::string longLine(700000, 'q');
    const std::string name = "LongLine_" + std::string(70000, 'n');
    const std::string text = "#beginglsl codeblock " + name + "\r\n" + longLine + "\r\n" + longLine + "\n" +
                             longLine + "\n#endglsl\n#beginglsl codeblock " + name + "2\nx\n#endglsl\n";
    const std::string path = WriteFile("long_lines.glsl", text);
    const std::size_t before = GlShaderMgr::NumShdrInfo();
    std::string err;
    EXPECT_TRUE(LoadCapturing(path, err));
    EXPECT_EQ(err, "");
    ASSERT_EQ(GlShaderMgr::NumShdrInfo(), before + 2);
    EXPECT_EQ(GlShaderMgr::GetShdrInfo(before).blockName, name);
    EXPECT_EQ(GlShaderMgr::GetShdrInfo(before).sourceText, longLine + "\n" + longLine + "\n" + longLine + "\n");
    EXPECT_EQ(GlShaderMgr::GetShdrInfo(before + 1).sourceText, "x\n");
}

TEST(ShaderRegistry, AllocateLowersCallersTypeNameAndTypeIsCheckedFirst) {
    std::string type = "FragmentShader";
    testing::internal::CaptureStderr();
    EXPECT_TRUE(GlShaderMgr::AllocateShdrInfo(type, "Registry_a"));
    EXPECT_EQ(type, "fragmentshader");
    std::string badType = "Bogus";
    EXPECT_FALSE(GlShaderMgr::AllocateShdrInfo(badType, "Registry_a"));
    EXPECT_EQ(badType, "bogus");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "GlShaderMgr::AllocateShdrInfo: Invalid shader type name `bogus'.\n");
    EXPECT_EQ(GlShaderMgr::FindShdrInfo("Registry_a") + 1, GlShaderMgr::NumShdrInfo());
    EXPECT_EQ(GlShaderMgr::FindShdrInfo("registry_a"), GlShaderMgr::NumShdrInfo());
    EXPECT_EQ(GlShaderMgr::FindShdrInfo("Registry_a "), GlShaderMgr::NumShdrInfo());
}

}  // namespace
