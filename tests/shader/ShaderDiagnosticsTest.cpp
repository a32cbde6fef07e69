// The diagnostics module without GL: each mistake's log as Mesa writes it
// (the desktop) and as ANGLE writes it (the page) gives the same place and
// the same words; the module's own checks of a block and between stages.
#include "GlslScan.h"
#include "ShaderDiagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A vertex block whose body starts on file line 11, so body line n is file line 10 + n.
const char* const vertexSource =
    "#version 330 core\n"                                              // 11
    "layout (location = 0) in vec3 vertPos;\n"                         // 12
    "uniform mat4 modelviewMatrix;\n"                                  // 13
    "out vec3 theColor;\n"                                             // 14
    "const vec3 lightDir = vec3(0.0, 1.0, 0.0);\n"                     // 15
    "void main()\n"                                                    // 16
    "{\n"                                                              // 17
    "    vec3 n = normalize(mat3(modelviewMatrix) * vertPos)\n"        // 18: no ';'
    "    float d = max(0.0, 1.0) * max(dot(n, lightDr));\n"            // 19
    "\ttheColor = n.xyw * d + normalise(n);\n"                         // 20
    "    gl_Position = vec4(vertPos, 1.0);\n"                          // 21
    "    vec4 c = n;\n"                                                // 22
    "}\n";                                                             // 23

DiagnosticBlock VertexBlock() { return {"v", 0, 10, 24, vertexSource}; }

// One mistake of vertexSource, with what two compilers say of it and the single report both must
// lead to.
struct LogCase {
    const char* name;
    const char* mesa;   // Mesa's line, in the block's body lines and its preprocessed columns
    // It has a line but no column, so the expected column can only come from searching the source
    // line for what the message names.
    const char* angle;  // ANGLE's
    unsigned long long line;
    // Counted from 1, with a tab as one column: in "\ttheColor = n.xyw" the tab is column 1,
    // theColor starts at 2 and xyw at 15.
    unsigned long long column;
    const char* words;  // the start of the message
};

const LogCase logCases[] = {
    {"MissingSemicolon", "0:9(2): error: syntax error, unexpected BASIC_TYPE_TOK, expecting ',' or ';'",
     "ERROR: 0:9: 'float' : syntax error", 18, 56, "expected ';' after ')'"},
    {"Undeclared", "0:9(38): error: `lightDr' undeclared", "ERROR: 0:9: 'lightDr' : undeclared identifier", 19, 42,
     "'lightDr' is not declared; did you mean 'lightDir'?"},
    {"WrongArgumentCount", "0:9(28): error: no matching function for call to `max(float)'; candidates are:",
     "ERROR: 0:9: 'max' : no matching overloaded function found", 19, 31, "'max' takes 2 arguments, not 1"},
    {"Swizzle", "0:10(13): error: invalid swizzle / mask `xyw'", "ERROR: 0:10: 'w' : vector field selection out of range",
     20, 15, "'xyw' is not a component selection of 'n', a vec3 (components x, y, z)"},
    {"MisspeltBuiltIn", "0:10(25): error: no function with name 'normalise'",
     "ERROR: 0:10: 'normalise' : no matching overloaded function found", 20, 25,
     "there is no function 'normalise'; did you mean 'normalize'?"},
    {"Vec3IntoVec4", "0:12(2): error: value of type vec3 cannot be assigned to variable of type vec4",
     "ERROR: 0:12: '=' : cannot convert from 'highp 3-component vector of float' to 'highp 4-component vector of float'",
     22, 5, "a vec3 cannot be assigned to a vec4"},
};

// Holds no state of its own; it ties the test below to the table, one run for each row.
class CompilerLogs : public testing::TestWithParam<LogCase> {};

TEST_P(CompilerLogs, DesktopAndPageGiveOnePlaceAndTheSameWords) {
    const LogCase& c = GetParam();
    // Both logs are held to the same expected values, so words or a place that suit one compiler
    // alone fail here, and the streamed log tells which one it was.
    for (const char* log : {c.mesa, c.angle}) {
        const std::vector<ShaderDiagnostic> d = DiagnoseCompilerLog(log, VertexBlock());
        // Must stop the test when it fails, as the checks after it index d[0].
        ASSERT_EQ(d.size(), 1u) << log;
        EXPECT_EQ(d[0].line, c.line) << log;
        EXPECT_EQ(d[0].column, c.column) << log;
        // rfind from position 0 can match at the start alone, so this is a test for a prefix; what
        // follows the words, such as the compiler's own text, is left open.
        EXPECT_EQ(d[0].message.rfind(c.words, 0), 0u) << d[0].message;
        EXPECT_NE(d[0].message.find(" ["), std::string::npos) << "the compiler's own text is kept: " << d[0].message;
        EXPECT_EQ(d[0].block, "v");
    }
}

// The row's name becomes part of the test's name, where GoogleTest takes letters, digits and
// underscores and wants no name twice; so the names in logCases have no spaces, unlike those of
// the tables that are looped over inside a test.
INSTANTIATE_TEST_SUITE_P(Mistakes, CompilerLogs, testing::ValuesIn(logCases),
                         [](const testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });

// A log past the limit is read up to it and the rest counted, in one report.
TEST(Diagnostics, ALongLogIsCounted) {
    std::string log;
    // The same error a thousand times at one place, so that folding leaves one report and just the
    // counting is put to the test.
    for (int i = 0; i < 1000; ++i) {
        log += "0:1(1): error: `u' undeclared\n";
    }
    const std::vector<ShaderDiagnostic> folded = FoldByBlock(DiagnoseCompilerLog(log, {"b", 0, 10, 20, "u;\n"}));
    ASSERT_EQ(folded.size(), 1u);
    // One of the lines read is the report itself, hence the limit less one.
    EXPECT_EQ(folded[0].folded.size(), maxLogLinesRead - 1);
    // The count takes in the lines that were not read: 1000 in the log less the one reported gives
    // 999, though folded holds fewer entries.
    EXPECT_EQ(FoldedSummary(folded[0]), "and 999 more");
}

// A name in a comment on the line is not the one the compiler means.
TEST(Diagnostics, ANameInACommentIsNotTheOneMeant) {
    // The name stands at columns 4, 25 and 37, and the middle one alone is code. A search for its
    // first occurrence would answer 4, one for its last 37.
    const DiagnosticBlock block{"f", 1, 10, 24, "/* lightDr */ float d = lightDr; // lightDr\n"};
    const std::vector<ShaderDiagnostic> d =
        DiagnoseCompilerLog("ERROR: 0:1: 'lightDr' : undeclared identifier", block);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].line, 11u);
    EXPECT_EQ(d[0].column, 25u);
}

// The knock-on errors of one cause fold into its report: four lines at most,
// the caret under the column (a tab kept, so it lines up).
TEST(Diagnostics, OneCauseOneShortReport) {
    const char* log =
        "0:10(2): error: `lightDr' undeclared\n"
        "0:10(2): error: operands to arithmetic operators must be numeric\n"
        "0:11(2): error: operands to arithmetic operators must be numeric\n";
    const DiagnosticBlock block{"v", 0, 10, 24, "\n\n\n\n\n\n\n\n\n\tx = lightDr + 1.0;\n\ty = 2.0;\n"};
    const std::vector<ShaderDiagnostic> folded = FoldByBlock(DiagnoseCompilerLog(log, block));
    // The third error is on the next line, 21, and still folds into the first: folding goes by
    // block, not by line.
    ASSERT_EQ(folded.size(), 1u);
    const std::vector<std::string> lines = FormatDiagnostic(folded[0], "Kelmira.glsl");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("Kelmira.glsl:20:6: error: 'lightDr' is not declared", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], " 20 | \tx = lightDr + 1.0;");
    // The tab is copied and "x = " becomes four spaces, so the caret is under the name at any tab
    // width; the caret and six tildes span the seven letters of lightDr.
    EXPECT_EQ(lines[2], "    | \t    ^~~~~~~");
    // Counts the two folded errors without the one shown, and gives the range of lines they lie
    // on.
    EXPECT_EQ(lines[3], "    = and 2 more on lines 20-21");
}

// Control bytes of the file (an ESC sequence in a comment before the
// mistake, a C1 control after it, one in the block's name) are printed
// escaped, and the caret counts the escapes: it stays under the name.
TEST(Diagnostics, ControlBytesArePrintedEscapedWithTheCaretInPlace) {
    const DiagnosticBlock block{"v\x1b[31m", 0, 10, 24, "\t/* \x1b]0;owned\x07 */ x = lightDr + 1.0; // \xc2\x9b\n"};
    const std::vector<ShaderDiagnostic> d =
        DiagnoseCompilerLog("ERROR: 0:1: 'lightDr' : undeclared identifier", block);
    ASSERT_EQ(d.size(), 1u);
    // ESC and BEL count as one byte each here. The column stays that of the raw file, where an
    // editor would look for it, and is not moved by the escapes in the printed line.
    EXPECT_EQ(d[0].column, 23u) << "a byte of the file's line";
    const std::vector<std::string> lines = FormatDiagnostic(d[0], "Kelmira.glsl");
    // Headline, source line and caret line; with nothing folded there is no line of a count.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("Kelmira.glsl:11:23: error: 'lightDr' is not declared", 0), 0u) << lines[0];
    const std::string named = " (block v\\x1b[31m)";
    // The min keeps the start from wrapping below zero when the headline is shorter than the
    // expected ending; the check then fails with the line shown, where substr would otherwise
    // throw.
    EXPECT_EQ(lines[0].substr(lines[0].size() - std::min(lines[0].size(), named.size())), named) << lines[0];
    EXPECT_EQ(lines[1], " 11 | \t/* \\x1b]0;owned\\x07 */ x = lightDr + 1.0; // \\u009b");
    // The text between the tab and the name as printed: 27 characters for 21 bytes of the file,
    // since ESC and BEL each grow from one to four. The control after the name grows too but does
    // not move the caret.
    const std::string before = "/* \\x1b]0;owned\\x07 */ x = ";
    EXPECT_EQ(lines[2], "    | \t" + std::string(before.size(), ' ') + "^~~~~~~");
    for (const std::string& line : lines) {
        // Bytes from 0x80 up pass, as kept UTF-8 is made of them; the cast is needed because a
        // signed char would make them negative and fail them. That the C1 control was escaped is
        // shown by the comparison of the whole source line above.
        for (const char c : line) {
            EXPECT_TRUE(c == '\t' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)) << line;
        }
    }
}

DiagnosticBlock Block(const char* name, int type, unsigned long long begin, const char* source) {
    return {name, type, begin, begin + 20, source};
}

// Stages that do not fit: reported at the reading stage's declaration.
TEST(Diagnostics, StagesAreCheckedAgainstEachOther) {
    struct Case {
        const char* name;
        const char* vertex;
        const char* fragment;
        const char* expected;  // "" for none
    };
    // Shared by all the cases so that the vertex block alone varies; theColor is at column 9 of
    // its first line, which gives the 21:9 of the mismatch reports.
    const char* const fragment = "in vec3 theColor;\nout vec4 c;\nvoid main() { c = vec4(theColor, 1.0); }\n";
    const Case cases[] = {
        {"fits", "out vec3 theColor;\nvoid main() { theColor = vec3(1.0); }\n", fragment, ""},
        {"renamed", "out vec3 theColour;\nvoid main() { theColour = vec3(1.0); }\n", fragment,
         "Kelmira.glsl:21:9: error: the fragment shader reads 'theColor', which the vertex shader does not write (it "
         "writes 'theColour', line 11) (block f)"},
        {"other type", "out vec4 theColor;\nvoid main() { theColor = vec4(1.0); }\n", fragment,
         "Kelmira.glsl:21:9: error: the fragment shader reads 'theColor' as a vec3, but the vertex shader writes it "
         "as a vec4 (line 11) (block f)"},
        {"never written", "out vec3 theColor;\nvoid main() { }\n", fragment,
         "Kelmira.glsl:11:10: error: the vertex shader declares the output 'theColor' but never writes it (block v)"},
        {"uniform misspelt", "uniform mat4 projectionMatrx;\nout vec3 theColor;\nvoid main() { theColor = vec3(1.0); }\n",
         fragment,
         "Kelmira.glsl:11:14: error: the program sets the uniform 'projectionMatrix', but this block declares "
         "'projectionMatrx'; did you mean 'projectionMatrix'? (block v)"},
    };
    for (const Case& c : cases) {
        const std::vector<DiagnosticBlock> blocks{Block("v", 0, 10, c.vertex), Block("f", 1, 20, c.fragment)};
        // A program is given as its blocks' names and the uniforms it sets. The uniform is set in
        // every case, but just the last declares one like it; that the others say nothing of it
        // shows that a set uniform no block declares is not an error in itself.
        const std::vector<ShaderDiagnostic> found = CheckPrograms(blocks, {{{"v", "f"}, {"projectionMatrix"}}});
        if (std::string(c.expected).empty()) {
            // GoogleTest evaluates the streamed text only when the check fails, so found[0] is not
            // touched while found is empty.
            EXPECT_TRUE(found.empty()) << c.name << ": " << DiagnosticHeadline(found[0], "Kelmira.glsl");
        } else {
            ASSERT_EQ(found.size(), 1u) << c.name;
            EXPECT_EQ(DiagnosticHeadline(found[0], "Kelmira.glsl"), c.expected) << c.name;
        }
    }
    // The names differ in the case of one letter, so lookup has to be exact while the suggestion
    // still finds the near name. Empty mains and no uniforms leave nothing else to report.
    const std::vector<DiagnosticBlock> renamed{Block("vertexShader", 0, 10, "void main() {}\n"),
                                               Block("fragmentShader_Simple", 1, 46, "void main() {}\n")};
    const std::vector<ShaderDiagnostic> missing =
        CheckPrograms(renamed, {{{"vertexShader", "fragmentShader_simple"}, {}}});
    ASSERT_EQ(missing.size(), 1u);
    // The missing block has no place of its own, so the headline borrows the line on which the
    // suggested block begins, 46 and not the body's 47, and has neither a column nor a block's
    // name at its end.
    EXPECT_EQ(DiagnosticHeadline(missing[0], "Kelmira.glsl"),
              "Kelmira.glsl:46: error: a program asks for block 'fragmentShader_simple', which the file lacks; did "
              "you mean 'fragmentShader_Simple' (line 46)?");
}

// A vertex block of source after its #version line: source's first line is
// file line 11.
DiagnosticBlock VersionedBlock(const std::string& source) { return {"b", 0, 9, 30, "#version 330 core\n" + source}; }

// The block's own text: what would crash or stall the driver is refused
// before it, braces left open are placed where the '}' goes.
TEST(Diagnostics, BlockTextChecks) {
    // Builds a main whose one statement is either a sum of that many terms, which has one plus
    // sign fewer, or a single number inside that many pairs of parentheses. The sum is long but
    // flat and the other deep but without a plus, so each reaches one limit without the other.
    auto chain = [](std::size_t terms, bool nest) {
        std::string e;
        for (std::size_t i = 0; i < terms; ++i) {
            e += nest ? "(" : (i == 0 ? "1.0" : "+1.0");
        }
        if (nest) {
            e += "1.0" + std::string(terms, ')');
        }
        return "void main() {\n    float q = " + e + ";\n}\n";
    };
    std::string undeclared = "void main() {\n";
    // The <= makes one use more than the limit. Each name is used once and each f is declared, so
    // the count in the report is that of the u names alone.
    for (std::size_t i = 0; i <= maxUndeclaredUses; ++i) {
        undeclared += "    float f" + std::to_string(i) + " = u" + std::to_string(i) + ";\n";
    }
    undeclared += "}\n";
    struct Case {
        const char* name;
        std::string source;
        bool strict;  // a reload's checks; start-up refuses only what would crash the driver
        bool refused;
        const char* words;  // "" for no report
    };
    // The inputs grow with the limits' constants but the numbers in the expected words are written
    // out, so a changed limit needs its words changed here as well.
    const Case cases[] = {
        {"chain at the limit", chain(maxExpressionChain, false), true, false, ""},
        {"chain past the limit", chain(maxExpressionChain + 2, false), true, true, "this statement has 16002 operators"},
        {"chain past the limit, start-up", chain(maxExpressionChain + 2, false), false, true,
         "this statement has 16002 operators"},
        {"nesting at the limit", chain(maxExpressionNesting - 1, true), true, false, ""},
        {"nesting past the limit", chain(maxExpressionNesting + 1, true), true, true, "brackets nest 1002 deep"},
        {"nesting past the limit, start-up", chain(maxExpressionNesting + 1, true), false, false, ""},
        {"undeclared past the limit", undeclared, true, true, "1001 uses of names that are not declared, the first 'u0'"},
        {"undeclared past the limit, start-up", undeclared, false, false, ""},
        {"brace left open", "void main() {\n    float x = 1.0;  \n\n", true, false,
         "expected '}' before the end of the block, to close the '{' of line 11"},
        {"stray brace", "void main() {\n}\n}\n", true, false, "this '}' closes nothing"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so that a refusal in one row cannot carry over into the next.
        bool refused = false;
        const std::vector<ShaderDiagnostic> found = CheckBlockText(VersionedBlock(c.source), c.strict, refused);
        // Checked apart from the reports, because a report need not refuse the block: the two
        // brace cases have words to say and still leave refused false.
        EXPECT_EQ(refused, c.refused) << c.name;
        if (std::string(c.words).empty()) {
            EXPECT_TRUE(found.empty()) << c.name << ": " << found[0].message;
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << c.name;
        EXPECT_EQ(found[0].message.rfind(c.words, 0), 0u) << c.name << ": " << found[0].message;
    }
    bool refused = false;
    const std::vector<ShaderDiagnostic> open =
        CheckBlockText(VersionedBlock("void main() {\n    float x = 1.0;  \n\n"), true, refused);
    ASSERT_EQ(open.size(), 1u);
    // The brace belongs after the last code, so the two trailing spaces and the empty line are
    // passed over: "    float x = 1.0;" is 18 characters long, which makes the column 19.
    EXPECT_EQ(open[0].line, 12u);
    EXPECT_EQ(open[0].column, 19u) << "just past the last line's code";
}

TEST(Diagnostics, DidYouMeanNeedsACloseName) {
    const std::vector<std::string_view> names{"lightDir", "normalize", "theColor"};
    // Each of the first three is one edit away: a letter put in, a letter exchanged, a letter
    // taken out.
    EXPECT_EQ(ClosestName("lightDr", names), "lightDir");
    EXPECT_EQ(ClosestName("normalise", names), "normalize");
    EXPECT_EQ(ClosestName("theColour", names), "theColor");
    EXPECT_EQ(ClosestName("banana", names), "");
    // No name is near enough to a single letter, and the answer is then an empty string, not the
    // least distant name.
    EXPECT_EQ(ClosestName("x", names), "");
    EXPECT_EQ(ClosestName("vertexShader_PosColorNormalInfo", {"vertexShader_PosColorOnly2"}), "")
        << "a shared start is not a misspelling";
    // Two neighbouring letters exchanged count as one edit; counted as two replacements they would
    // be 2.
    EXPECT_EQ(EditDistance("ab", "ba"), 1u);
}

}  // namespace
