// Compiler log lines restated as lines and columns of the shader file: the
// three log formats, Mesa's columns mapped back through the block's source,
// candidate lists folded, and what is left alone.
#include "ShaderLogLines.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// A block body whose line n starts `text` (one line or several), the lines
// before it empty, every line ended by "\n" as the shader manager keeps it.
std::string At(unsigned n, const std::string& text) { return std::string(n - 1, '\n') + text + "\n"; }

struct Case {
    const char* name;
    std::string body;  // the block's source; "" where the format gives no column
    const char* logLine;
    unsigned long long beginLine;
    const char* expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case formatCases[] = {
    // Mesa, a block deep in the file and one whose #beginglsl is line 1.
    {"MesaError", At(12, "y = x;"), "0:12(5): error: `x' undeclared", 40,
     "Kelmira.glsl:52:5: error: `x' undeclared (block B)"},
    {"MesaFirstLineOfFileBlock", "#version 990\n", "0:1(10): error: GLSL 9.90 is not supported", 1,
     "Kelmira.glsl:2:10: error: GLSL 9.90 is not supported (block B)"},
    {"MesaWarning", At(8, "w = 2*v;"), "0:8(7): warning: `v' used uninitialized", 40,
     "Kelmira.glsl:48:7: warning: `v' used uninitialized (block B)"},
    {"MesaPreprocessor", At(3, "# !"), "0:3(1): preprocessor error: Invalid tokens after #", 40,
     "Kelmira.glsl:43:1: preprocessor error: Invalid tokens after # (block B)"},
    {"MesaExtraBlanks", At(12, "y = x;"), "  0 : 12 ( 5 ) :   error:   spaced out  \r", 40,
     "Kelmira.glsl:52:5: error: spaced out (block B)"},
    // NVIDIA: no column, the error code stays with the severity.
    {"NvidiaError", "", "0(12) : error C0000: syntax error, unexpected '}' at token \"}\"", 40,
     "Kelmira.glsl:52: error C0000: syntax error, unexpected '}' at token \"}\" (block B)"},
    {"NvidiaWarning", "", "0(3) : warning C7022: unrecognized profile specifier \"cor\"", 1,
     "Kelmira.glsl:4: warning C7022: unrecognized profile specifier \"cor\" (block B)"},
    {"NvidiaNoBlanks", "", "0(12):error C1008:undefined variable \"y\"", 40,
     "Kelmira.glsl:52: error C1008: undefined variable \"y\" (block B)"},
    // AMD and Intel on Windows: severity first, in capitals.
    {"AmdError", "", "ERROR: 0:12: 'x' : undeclared identifier", 40,
     "Kelmira.glsl:52: error: 'x' : undeclared identifier (block B)"},
    {"AmdWarning", "", "WARNING: 0:4: 'y' : unused", 1, "Kelmira.glsl:5: warning: 'y' : unused (block B)"},
    {"AmdExtraBlanks", "", "\tERROR :  0 : 12 :  'x' : undeclared identifier ", 40,
     "Kelmira.glsl:52: error: 'x' : undeclared identifier (block B)"},
    // Anything else comes back as it was (less a carriage return).
    {"AmdSummary", "", "ERROR: 1 compilation errors.  No code generated.", 40,
     "ERROR: 1 compilation errors.  No code generated."},
    {"NoLocation", "", "error: linking with uncompiled/unspecialized shader", 40,
     "error: linking with uncompiled/unspecialized shader"},
    {"OtherSourceString", "", "1:12(5): error: `x' undeclared", 40, "1:12(5): error: `x' undeclared"},
    {"NotASeverity", "", "0:12(5): note: see the declaration", 40, "0:12(5): note: see the declaration"},
    {"LineTooLarge", "", "0:99999999999999999999(1): error: x", 40, "0:99999999999999999999(1): error: x"},
    {"CarriageReturn", "", "the driver says something\r", 40, "the driver says something"},
};

// Mesa counts columns after its preprocessor has made every run of blanks
// and comments one space; each column comes back to the line as written, or
// the line comes alone where the column cannot be known. Each log line but
// the last is one Mesa 22.3 (llvmpipe) printed for the source beside it.
const Case mesaCases[] = {
    // From the shipped Kelmira.glsl with one name mistyped.
    {"LeadingSpaces", At(7, "    fragColor = vec4(theColour, 1.0);"), "0:7(19): error: `theColour' undeclared", 46,
     "Kelmira.glsl:53:22: error: `theColour' undeclared (block B)"},
    {"LeadingSpacesInACall", At(21, "    float diffuse = max(dot(n, lightDr), 0.0);"),
     "0:21(29): error: `lightDr' undeclared", 17, "Kelmira.glsl:38:32: error: `lightDr' undeclared (block B)"},
    {"LeadingTab", At(21, "\tfloat diffuse = max(dot(n, lightDr), 0.0);"), "0:21(29): error: `lightDr' undeclared", 17,
     "Kelmira.glsl:38:29: error: `lightDr' undeclared (block B)"},
    {"LeadingSpacesDeepInTheFile", At(49, "            theColor = edgeColour;"),
     "0:49(13): error: `edgeColour' undeclared", 93, "Kelmira.glsl:142:24: error: `edgeColour' undeclared (block B)"},
    {"LeadingTabsDeepInTheFile", At(49, "\t\t\ttheColor = edgeColour;"), "0:49(13): error: `edgeColour' undeclared", 93,
     "Kelmira.glsl:142:15: error: `edgeColour' undeclared (block B)"},
    {"BlanksMidLine", At(7, "    fragColor = vec4(theColor,    alpha);"), "0:7(29): error: `alpha' undeclared", 46,
     "Kelmira.glsl:53:35: error: `alpha' undeclared (block B)"},
    {"CommentBeforeTheToken", At(7, "    fragColor = /* tint */ vec4(theColour, 1.0);"),
     "0:7(19): error: `theColour' undeclared", 46, "Kelmira.glsl:53:33: error: `theColour' undeclared (block B)"},
    {"CommentBeforeTheExpression", At(7, "    fragColor = /* tint */ vec4(theColour, 1.0);"),
     "0:7(14): error: cannot construct `vec4' from a non-numeric data type", 46,
     "Kelmira.glsl:53:28: error: cannot construct `vec4' from a non-numeric data type (block B)"},
    {"WarningLateInALongLine", At(22, "    theColor = vertColor * (ambient + (1.0 - ambient) * diffuse);"),
     "0:22(54): warning: `diffuse' used uninitialized", 17,
     "Kelmira.glsl:39:57: warning: `diffuse' used uninitialized (block B)"},
    // Blanks of every kind, and two statements on a line.
    {"BlanksAndTabsLeading", At(11, " \t float a7 = zz;"), "0:11(13): error: `zz' undeclared", 40,
     "Kelmira.glsl:51:15: error: `zz' undeclared (block B)"},
    {"SpacesMidLine", At(12, "float a8 =    zz;"), "0:12(12): error: `zz' undeclared", 40,
     "Kelmira.glsl:52:15: error: `zz' undeclared (block B)"},
    {"TabsMidLine", At(13, "float a9 =\t\tzz;"), "0:13(12): error: `zz' undeclared", 40,
     "Kelmira.glsl:53:13: error: `zz' undeclared (block B)"},
    {"VerticalTab", At(13, "float c9 =\vzz;"), "0:13(12): error: `zz' undeclared", 40,
     "Kelmira.glsl:53:12: error: `zz' undeclared (block B)"},
    {"SecondStatementOnALine", At(20, "float b7 = zz; float b8 =   zz;"), "0:20(27): error: `zz' undeclared", 40,
     "Kelmira.glsl:60:29: error: `zz' undeclared (block B)"},
    {"NextTokenOnTheNextLine", At(2, "void main() { float y = 1.0\n   \n   float z = 2.0; }"),
     "0:4(2): error: syntax error, unexpected BASIC_TYPE_TOK, expecting ',' or ';'", 40,
     "Kelmira.glsl:44:4: error: syntax error, unexpected BASIC_TYPE_TOK, expecting ',' or ';' (block B)"},
    // Text after a comment over several lines, or after a backslash line
    // end, is reported on the line where it began; it is found where it is.
    {"AfterACommentOverLines", At(5, "float e1 = 1.0; /* one\ntwo\nthree */   float e2 = zz; /* x */ float e3 = zz;"),
     "0:5(28): error: `zz' undeclared", 40, "Kelmira.glsl:47:23: error: `zz' undeclared (block B)"},
    {"AfterTwoComments", At(5, "float e1 = 1.0; /* one\ntwo\nthree */   float e2 = zz; /* x */ float e3 = zz;"),
     "0:5(43): error: `zz' undeclared", 40, "Kelmira.glsl:47:46: error: `zz' undeclared (block B)"},
    {"AfterABackslashLineEnd", At(9, "flo\\\nat e5 = zz;"), "0:9(12): error: `zz' undeclared", 40,
     "Kelmira.glsl:50:9: error: `zz' undeclared (block B)"},
    // A lone carriage return ends a line for Mesa, not for the file.
    {"AfterALoneCarriageReturn", At(4, "    float a = 1.0;\rfloat b = zz;\n    float d = zz;"),
     "0:5(11): error: `zz' undeclared", 40, "Kelmira.glsl:44:30: error: `zz' undeclared (block B)"},
    {"LineAfterALoneCarriageReturn", At(4, "    float a = 1.0;\rfloat b = zz;\n    float d = zz;"),
     "0:6(12): error: `zz' undeclared", 40, "Kelmira.glsl:45:15: error: `zz' undeclared (block B)"},
    // Macros: exact up to the first expansion, the line alone after it.
    {"BeforeAMacro", "#version 330 core\n#define X 1.0\nout vec4 c;\nvoid main() {\n    float h1 = zz + X;\n",
     "0:5(13): error: `zz' undeclared", 40, "Kelmira.glsl:45:16: error: `zz' undeclared (block B)"},
    {"AfterAMacro", "#version 330 core\nout vec4 fragColor;\n#define X 1.0\n" + At(6, "float g2 = X + zz;"),
     "0:9(18): error: `zz' undeclared", 40, "Kelmira.glsl:49: error: `zz' undeclared (block B)"},
    {"AfterAPredefinedMacro", At(12, "float g5 = __LINE__ + zz;"), "0:12(17): error: `zz' undeclared", 40,
     "Kelmira.glsl:52: error: `zz' undeclared (block B)"},
    // Mesa writes #version anew and keeps #extension's rest as written.
    {"ExtensionAsMesaWritesIt", At(2, "#extension GL_ARB_gpu_shader5 : bogus"),
     "0:2(33): error: unknown extension behavior `bogus'", 40,
     "Kelmira.glsl:42:33: error: unknown extension behavior `bogus' (block B)"},
    {"ExtensionSpacedOut", At(2, "   #  extension GL_FOO_bar   :   require"),
     "0:2(12): error: extension `GL_FOO_bar' unsupported in fragment shader", 40,
     "Kelmira.glsl:42: error: extension `GL_FOO_bar' unsupported in fragment shader (block B)"},
    {"VersionSpacedOut", "#version   990\n", "0:1(10): error: GLSL 9.90 is not supported", 40,
     "Kelmira.glsl:41: error: GLSL 9.90 is not supported (block B)"},
    {"VersionSpacedAfterTheHash", "# version 990\n", "0:1(10): error: GLSL 9.90 is not supported", 40,
     "Kelmira.glsl:41: error: GLSL 9.90 is not supported (block B)"},
    // Past the last token, and lines the log numbers by a #line directive.
    {"EndOfFile", "#version 330 core\nvoid main() {\nfloat a = 1.0;\n",
     "0:3(15): error: syntax error, unexpected end of file", 40,
     "Kelmira.glsl:43: error: syntax error, unexpected end of file (block B)"},
    {"AfterALineDirective", "#version 330 core\nout vec4 c;\nvoid main() {\n#line 100\n    float h1 = zz;\n",
     "0:100(13): error: `zz' undeclared", 40, "Kelmira.glsl:140: error: `zz' undeclared (block B)"},
    // The preprocessor's own messages count the line as written.
    {"PreprocessorSpaces", "#version 330 core\n#define F(a) (a)\nvoid main() {\n    float   x =   F(1, 2);\n",
     "0:4(19): preprocessor error: Error: macro F invoked with 2 arguments (expected 1)", 40,
     "Kelmira.glsl:44:19: preprocessor error: Error: macro F invoked with 2 arguments (expected 1) (block B)"},
    {"PreprocessorTabAndComment",
     "#version 330 core\n#define F(a) (a)\nvoid main() {\n\t/* c */ float   x =   F(1, 2);\n",
     "0:4(24): preprocessor error: Error: macro F invoked with 2 arguments (expected 1)", 40,
     "Kelmira.glsl:44:24: preprocessor error: Error: macro F invoked with 2 arguments (expected 1) (block B)"},
    {"PreprocessorAfterACommentOverLines", At(2, "/* c\nd */ #error x"), "0:3(6): preprocessor error: #error x", 40,
     "Kelmira.glsl:43:6: preprocessor error: #error x (block B)"},
    {"PreprocessorPastTheEnd", At(2, "#if 1 +\n#endif"), "0:2(8): preprocessor error: syntax error, unexpected NEWLINE",
     40, "Kelmira.glsl:42: preprocessor error: syntax error, unexpected NEWLINE (block B)"},
    {"PreprocessorBackslashLineEnds", At(2, "#if 1 \\\n  + \\\n  \n#endif"),
     "0:2(13): preprocessor error: syntax error, unexpected NEWLINE", 40,
     "Kelmira.glsl:42: preprocessor error: syntax error, unexpected NEWLINE (block B)"},
    // A line the block does not have.
    {"LineNotInTheBlock", At(2, "x;"), "0:9(1): error: syntax error", 40,
     "Kelmira.glsl:49: error: syntax error (block B)"},
};

class MapLogLine : public testing::TestWithParam<Case> {};

TEST_P(MapLogLine, RestatesAsFileLine) {
    const Case& c = GetParam();
    EXPECT_EQ(MapCompilerLog(c.logLine, "Kelmira.glsl", c.beginLine, "B", c.body),
              std::vector<std::string>{c.expected});
}

const auto caseName = [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(Formats, MapLogLine, testing::ValuesIn(formatCases), caseName);
INSTANTIATE_TEST_SUITE_P(MesaColumns, MapLogLine, testing::ValuesIn(mesaCases), caseName);

TEST(ShaderLogLines, ParsesEveryField) {
    CompilerLogLine parsed{};
    ASSERT_TRUE(ParseCompilerLogLine("0:7(19): error: `theColour' undeclared", parsed));
    EXPECT_EQ(parsed.line, 7u);
    EXPECT_TRUE(parsed.hasColumn);
    EXPECT_EQ(parsed.column, 19u);
    EXPECT_EQ(parsed.severity, "error");
    EXPECT_EQ(parsed.message, "`theColour' undeclared");
    EXPECT_FALSE(parsed.indented);
    ASSERT_TRUE(ParseCompilerLogLine("0:21(22): error:    float dot(float, float)", parsed));
    EXPECT_EQ(parsed.message, "float dot(float, float)");
    EXPECT_TRUE(parsed.indented);
    EXPECT_FALSE(ParseCompilerLogLine("", parsed));
}

// fragmentShader_simple as shipped (#beginglsl on line 46), theColor mistyped.
const char fragmentBody[] =
    "#version 330 core\n"
    "in vec3 theColor;\n"
    "out vec4 fragColor;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    fragColor = vec4(theColour, 1.0);\n"
    "}\n";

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
        "Kelmira.glsl:53:22: error: `theColour' undeclared (block fragmentShader_simple)",
        "Kelmira.glsl:53:17: error: cannot construct `vec4' from a non-numeric data type (block fragmentShader_simple)",
        "something else",
    };
    EXPECT_EQ(MapCompilerLog(log, "Kelmira.glsl", 46, "fragmentShader_simple", fragmentBody), expected);
    EXPECT_TRUE(MapCompilerLog("", "Kelmira.glsl", 46, "B", fragmentBody).empty());
}

// vertexShader_PosColorOnly2 as shipped (#beginglsl on line 17), lightDir
// mistyped inside dot(...); a light of its own, so the shipped one can change.
const char vertexBody[] =
    "#version 330 core\n"
    "layout (location = 0) in vec3 vertPos;\n"
    "layout (location = 1) in vec3 vertColor;\n"
    "layout (location = 2) in vec3 vertNormal;\n"
    "\n"
    "uniform mat4 projectionMatrix;\n"
    "uniform mat4 modelviewMatrix;\n"
    "\n"
    "out vec3 theColor;\n"
    "\n"
    "// Direction towards the light in eye space: straight up.\n"
    "const vec3 lightDir = normalize(vec3(0.0, 1.0, 0.0));\n"
    "const float ambient = 0.3;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    gl_Position = projectionMatrix * (modelviewMatrix * vec4(vertPos, 1.0));\n"
    "    // Normals need the inverse transpose: the scene scales non-uniformly.\n"
    "    mat3 normalMatrix = transpose(inverse(mat3(modelviewMatrix)));\n"
    "    vec3 n = normalize(normalMatrix * vertNormal);\n"
    "    float diffuse = max(dot(n, lightDr), 0.0);\n"
    "    theColor = vertColor * (ambient + (1.0 - ambient) * diffuse);\n"
    "}\n";

// Its whole log: 29 lines, 25 of them overloads.
const char vertexLog[] =
    "0:21(29): error: `lightDr' undeclared\n"
    "0:21(22): error: no matching function for call to `dot(vec3, error)'; candidates are:\n"
    "0:21(22): error:    float dot(float, float)\n"
    "0:21(22): error:    float dot(vec2, vec2)\n"
    "0:21(22): error:    float dot(vec3, vec3)\n"
    "0:21(22): error:    float dot(vec4, vec4)\n"
    "0:21(18): error: no matching function for call to `max(error, float)'; candidates are:\n"
    "0:21(18): error:    float max(float, float)\n"
    "0:21(18): error:    vec2 max(vec2, float)\n"
    "0:21(18): error:    vec3 max(vec3, float)\n"
    "0:21(18): error:    vec4 max(vec4, float)\n"
    "0:21(18): error:    vec2 max(vec2, vec2)\n"
    "0:21(18): error:    vec3 max(vec3, vec3)\n"
    "0:21(18): error:    vec4 max(vec4, vec4)\n"
    "0:21(18): error:    int max(int, int)\n"
    "0:21(18): error:    ivec2 max(ivec2, int)\n"
    "0:21(18): error:    ivec3 max(ivec3, int)\n"
    "0:21(18): error:    ivec4 max(ivec4, int)\n"
    "0:21(18): error:    ivec2 max(ivec2, ivec2)\n"
    "0:21(18): error:    ivec3 max(ivec3, ivec3)\n"
    "0:21(18): error:    ivec4 max(ivec4, ivec4)\n"
    "0:21(18): error:    uint max(uint, uint)\n"
    "0:21(18): error:    uvec2 max(uvec2, uint)\n"
    "0:21(18): error:    uvec3 max(uvec3, uint)\n"
    "0:21(18): error:    uvec4 max(uvec4, uint)\n"
    "0:21(18): error:    uvec2 max(uvec2, uvec2)\n"
    "0:21(18): error:    uvec3 max(uvec3, uvec3)\n"
    "0:21(18): error:    uvec4 max(uvec4, uvec4)\n"
    "0:22(54): warning: `diffuse' used uninitialized\n";

struct LogCase {
    const char* name;
    const char* body;
    const char* log;
    unsigned long long beginLine;
    std::vector<std::string> expected;
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

const LogCase logCases[] = {
    // Printed by Mesa. Six lines: with the caller's headline the report
    // stays within eight.
    {"MistypedNameInACall",
     vertexBody,
     vertexLog,
     17,
     {
         "Kelmira.glsl:38:32: error: `lightDr' undeclared (block V)",
         "Kelmira.glsl:38:25: error: no matching function for call to `dot(vec3, error)' (block V)",
         "Kelmira.glsl:38:25: note: 4 candidates: float dot(float, float), float dot(vec2, vec2), float dot(vec3, "
         "vec3), ... (block V)",
         "Kelmira.glsl:38:21: error: no matching function for call to `max(error, float)' (block V)",
         "Kelmira.glsl:38:21: note: 21 candidates: float max(float, float), vec2 max(vec2, float), vec3 max(vec3, "
         "float), ... (block V)",
         "Kelmira.glsl:39:57: warning: `diffuse' used uninitialized (block V)",
     }},
    {"OneCandidate",  // printed by Mesa
     "#version 330 core\nout vec4 c;\nfloat f(vec2 v) { return v.x; }\nvoid main() {\n    c = vec4(f(1.0));\n}\n",
     "0:5(11): error: no matching function for call to `f(float)'; candidates are:\n"
     "0:5(11): error:    float f(vec2)\n"
     "0:5(6): error: cannot construct `vec4' from a non-numeric data type\n",
     40,
     {
         "Kelmira.glsl:45:14: error: no matching function for call to `f(float)' (block V)",
         "Kelmira.glsl:45:14: note: 1 candidate: float f(vec2) (block V)",
         "Kelmira.glsl:45:9: error: cannot construct `vec4' from a non-numeric data type (block V)",
     }},
    // Made up: three overloads are shown whole; lines elsewhere or not
    // indented are no candidates, and a list with no lines stays as said.
    {"WhatIsNoCandidate",
     "x = f(1.0);\n",
     "0:1(5): error: no matching function for call to `f(float)'; candidates are:\n"
     "0:1(5): error:    float f(vec2)\n"
     "0:1(5): error:    float f(vec3)\n"
     "0:1(5): error:    float f(vec4)\n"
     "0:1(5): error: not indented\n"
     "0:1(5): error: no matching function for call to `g(float)'; candidates are:\n"
     "0:1(1): error:    elsewhere\n",
     40,
     {
         "Kelmira.glsl:41:5: error: no matching function for call to `f(float)' (block V)",
         "Kelmira.glsl:41:5: note: 3 candidates: float f(vec2), float f(vec3), float f(vec4) (block V)",
         "Kelmira.glsl:41:5: error: not indented (block V)",
         "Kelmira.glsl:41:5: error: no matching function for call to `g(float)'; candidates are: (block V)",
         "Kelmira.glsl:41:1: error: elsewhere (block V)",
     }},
};

class MapLog : public testing::TestWithParam<LogCase> {};

TEST_P(MapLog, FoldsCandidateLists) {
    const LogCase& c = GetParam();
    EXPECT_EQ(MapCompilerLog(c.log, "Kelmira.glsl", c.beginLine, "V", c.body), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Logs, MapLog, testing::ValuesIn(logCases),
                         [](const testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });

}  // namespace
