// Compiler log lines restated as lines of the shader file: the three log
// formats, blocks at the top and deep in the file, and what is left alone.
#include "ShaderLogLines.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    const char* logLine;
    unsigned long long beginLine;
    const char* expected;
};

const Case cases[] = {
    // Mesa, a block deep in the file and one whose #beginglsl is line 1.
    {"MesaError", "0:12(5): error: `x' undeclared", 40, "Kelmira.glsl:52:5: error: `x' undeclared (block B)"},
    {"MesaFirstLineOfFileBlock", "0:1(10): error: GLSL 9.90 is not supported", 1,
     "Kelmira.glsl:2:10: error: GLSL 9.90 is not supported (block B)"},
    {"MesaWarning", "0:8(7): warning: `v' used uninitialized", 40,
     "Kelmira.glsl:48:7: warning: `v' used uninitialized (block B)"},
    {"MesaPreprocessor", "0:3(1): preprocessor error: Invalid tokens after #", 40,
     "Kelmira.glsl:43:1: preprocessor error: Invalid tokens after # (block B)"},
    {"MesaExtraBlanks", "  0 : 12 ( 5 ) :   error:   spaced out  \r", 40,
     "Kelmira.glsl:52:5: error: spaced out (block B)"},
    // NVIDIA: no column, the error code stays with the severity.
    {"NvidiaError", "0(12) : error C0000: syntax error, unexpected '}' at token \"}\"", 40,
     "Kelmira.glsl:52: error C0000: syntax error, unexpected '}' at token \"}\" (block B)"},
    {"NvidiaWarning", "0(3) : warning C7022: unrecognized profile specifier \"cor\"", 1,
     "Kelmira.glsl:4: warning C7022: unrecognized profile specifier \"cor\" (block B)"},
    {"NvidiaNoBlanks", "0(12):error C1008:undefined variable \"y\"", 40,
     "Kelmira.glsl:52: error C1008: undefined variable \"y\" (block B)"},
    // AMD and Intel on Windows: severity first, in capitals.
    {"AmdError", "ERROR: 0:12: 'x' : undeclared identifier", 40,
     "Kelmira.glsl:52: error: 'x' : undeclared identifier (block B)"},
    {"AmdWarning", "WARNING: 0:4: 'y' : unused", 1, "Kelmira.glsl:5: warning: 'y' : unused (block B)"},
    {"AmdExtraBlanks", "\tERROR :  0 : 12 :  'x' : undeclared identifier ", 40,
     "Kelmira.glsl:52: error: 'x' : undeclared identifier (block B)"},
    // Anything else comes back as it was (less a carriage return).
    {"AmdSummary", "ERROR: 1 compilation errors.  No code generated.", 40,
     "ERROR: 1 compilation errors.  No code generated."},
    {"NoLocation", "error: linking with uncompiled/unspecialized shader", 40,
     "error: linking with uncompiled/unspecialized shader"},
    {"OtherSourceString", "1:12(5): error: `x' undeclared", 40, "1:12(5): error: `x' undeclared"},
    {"NotASeverity", "0:12(5): note: see the declaration", 40, "0:12(5): note: see the declaration"},
    {"LineTooLarge", "0:99999999999999999999(1): error: x", 40, "0:99999999999999999999(1): error: x"},
    {"CarriageReturn", "the driver says something\r", 40, "the driver says something"},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class MapLogLine : public testing::TestWithParam<Case> {};

TEST_P(MapLogLine, RestatesAsFileLine) {
    const Case& c = GetParam();
    EXPECT_EQ(MapCompilerLogLine(c.logLine, "Kelmira.glsl", c.beginLine, "B"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, MapLogLine, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ShaderLogLines, ParsesEveryField) {
    CompilerLogLine parsed{};
    ASSERT_TRUE(ParseCompilerLogLine("0:7(19): error: `theColour' undeclared", parsed));
    EXPECT_EQ(parsed.line, 7u);
    EXPECT_TRUE(parsed.hasColumn);
    EXPECT_EQ(parsed.column, 19u);
    EXPECT_EQ(parsed.severity, "error");
    EXPECT_EQ(parsed.message, "`theColour' undeclared");
    EXPECT_FALSE(ParseCompilerLogLine("", parsed));
}

// A whole Mesa log as glGetShaderInfoLog gives it: line feeds, a blank line,
// a carriage return, the terminating NUL and whatever follows it.
TEST(ShaderLogLines, MapsEveryLineOfALog) {
    const char raw[] =
        "0:7(19): error: `theColour' undeclared\n"
        "0:7(14): error: cannot construct `vec4' from a non-numeric data type\r\n"
        "\n"
        "  \n"
        "something else\n\0garbage";
    const std::string log(raw, sizeof raw - 1);
    const std::vector<std::string> expected = {
        "Kelmira.glsl:53:19: error: `theColour' undeclared (block fragmentShader_simple)",
        "Kelmira.glsl:53:14: error: cannot construct `vec4' from a non-numeric data type (block fragmentShader_simple)",
        "something else",
    };
    EXPECT_EQ(MapCompilerLog(log, "Kelmira.glsl", 46, "fragmentShader_simple"), expected);
    EXPECT_TRUE(MapCompilerLog("", "Kelmira.glsl", 46, "B").empty());
}

}  // namespace
