// The mistakes the module names itself, each a small shader file: what the
// desktop prints after Mesa's log (or none, where Mesa builds it) and what
// the page prints after ANGLE's, the same place and the same words; the
// checks' own tables (the characters named, the whole numbers found, the
// conditions, the encodings). No GL: the logs are those the compilers wrote
// for these files.
#include "GlslCharacters.h"
#include "GlslExpressions.h"
#include "GlslScan.h"
#include "GlslSilentMistakes.h"
#include "ShaderBlockParser.h"
#include "ShaderDiagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The file's blocks as the shader manager reads them.
std::vector<DiagnosticBlock> ReadBlocks(std::string_view file) {
    // The sink's callbacks capture nothing, so what they gather has to reach them through the
    // void* they get as first argument. This local is that state; a struct around the vector gives
    // the casts below one named type to go back to.
    struct Reading {
        std::vector<DiagnosticBlock> blocks;
    } reading;
    // The callbacks stand in the order the sink declares them: a block begins, a source line
    // arrives, a block ends, and a text that is ignored here. Because that last text is dropped, a
    // malformed test file shows up only as wrong blocks, which is why callers check the count or
    // the contents.
    const ShaderBlockSink sink{
        &reading,
        [](void* c, std::string_view type, std::string_view name, unsigned long long line) {
            // The stage as a number: 0 vertex, 1 fragment, 2 geometry, and 3 for whatever other
            // type name comes. The blocks built by hand further down use the same numbers, so a
            // change here has to be carried over to them.
            const int index = type == "vertexshader" ? 0
                : type == "fragmentshader"           ? 1
                : type == "geometryshader"           ? 2
                                                     : 3;
            static_cast<Reading*>(c)->blocks.push_back({std::string(name), index, line, 0, ""});
            return true;
        },
        [](void* c, std::string_view line) {
            // Appends to the newest block, so a begin must have come before any source line;
            // back() on an empty vector is undefined. The "\n" is added for the last line too, so
            // a source read this way ends with one.
            static_cast<Reading*>(c)->blocks.back().source.append(line).append("\n");
        },
        [](void* c, unsigned long long line) { static_cast<Reading*>(c)->blocks.back().endLine = line; },
        [](void*, const std::string&) {}};
    // The sink points at a local, so the callbacks have to be done when this call returns; the
    // blocks are handed back straight after it.
    ShaderBlockParser::ParseText(file, "Kelmira.glsl", sink);
    return reading.blocks;
}

// For files meant to hold a single block. A wrong count is recorded with EXPECT, since gtest's
// ASSERT macros return nothing and cannot stand in a function with a result. With no block the
// caller goes on with an empty one instead of reading past the vector.
DiagnosticBlock OnlyBlock(std::string_view file) {
    const std::vector<DiagnosticBlock> blocks = ReadBlocks(file);
    EXPECT_EQ(blocks.size(), 1u);
    return blocks.empty() ? DiagnosticBlock{} : blocks[0];
}

// The block's report after its log: the module's checks, then what the log
// says, one report per cause.
std::vector<ShaderDiagnostic> Report(const DiagnosticBlock& block, std::string_view log) {
    // Only here because CheckBlockText wants somewhere to write it; these tests look at the
    // diagnostics and not at this flag.
    bool refused = false;
    std::vector<ShaderDiagnostic> all = CheckBlockText(block, true, refused);
    // The result is a temporary that lives as long as the loop, so its elements can be moved out
    // rather than copied.
    for (ShaderDiagnostic& d : DiagnoseCompilerLog(log, block)) {
        all.push_back(std::move(d));
    }
    return FoldByBlock(std::move(all));
}

// A report's lines but its fold, the compiler's own words taken out of the
// headline: Mesa and ANGLE word and knock on each in their own ways.
std::vector<std::string> Shown(const ShaderDiagnostic& d) {
    // Without a fold this gives the headline, the source line and the caret line, in that order; a
    // fold adds one line at the end.
    std::vector<std::string> lines = FormatDiagnostic(d, "Kelmira.glsl");
    // Either field means there is a fold line: messages kept in the list, or only a count of
    // further ones. Dropping the last line without this test would cut off the caret line of a
    // report with nothing folded.
    if (!d.folded.empty() || d.moreFolded != 0) {
        lines.pop_back();
    }
    std::string& headline = lines[0];
    // Looks for the first " [" and the last "] (block ", so brackets inside the compiler's quoted
    // words do not end the cut early. An expected headline with " [" in its own words would lose
    // text from there on whenever compiler words follow.
    const std::size_t open = headline.find(" [");
    const std::size_t close = headline.rfind("] (block ");
    if (open != std::string::npos && close != std::string::npos && close > open) {
        // Takes out the blank before the bracket and all up to and including "]", which leaves the
        // one blank before "(block". So "assigns to 'd' [words] (block v)" becomes "assigns to 'd'
        // (block v)". The test that close lies after open keeps this length from wrapping round.
        headline.erase(open, close + 1 - open);
    }
    return lines;
}

struct Mistake {
    const char* name;
    const char* file;
    const char* mesa;                // the block's log on the desktop; "" where Mesa builds it
    const char* angle;               // in the page
    // What Shown leaves of the report: headline, source line, caret line. Compiler words in
    // brackets and the fold line do not belong here.
    std::vector<std::string> shown;  // on the desktop
    // Null where both sides show the same severity. When set, the headline in shown must contain
    // ": warning: ", as that is the text the test replaces.
    const char* pageSeverity;        // where the page's differs (its compiler refuses a warning's text)
};

// gtest finds this by argument lookup, so it has to stay in the namespace of Mistake. Without it a
// failing parameter would be printed as raw bytes.
void PrintTo(const Mistake& m, std::ostream* os) { *os << m.name; }

// ColumnsCountCharacters takes its file from mistakes[1], so MinusSignPasted must remain the
// second entry; put new ones at the end. The geometry entry's 10 comes from its two loops: 3
// rounds of 2 vertices and 4 rounds of 1, against a max_vertices of 6.
const Mistake mistakes[] = {
    {"CommentLeftOpen",
     "#beginglsl vertexshader v\n#version 330 core\nvoid main()\n{\n    /* the position\n    gl_Position = "
     "vec4(0.0);\n}\n"
     "#endglsl\n",
     "0:6(1): preprocessor error: Unterminated comment",
     "ERROR: 0:7: 'EOF while in a comment' : unexpected end of file found in comment\nERROR: 0:7: '' : syntax error",
     {"Kelmira.glsl:5:5: error: this '/*' is never closed with '*/': the rest of the block is read as a comment "
      "(block v)",
      " 5 |     /* the position", "   |     ^~"},
     nullptr},
    {"MinusSignPasted",
     "#beginglsl vertexshader v\n#version 330 core\nconst float a = 0.5;\nvoid main()\n{\n"
     "    float d = 1.0 \u2212 a \u2212 a;\n    gl_Position = vec4(d);\n}\n#endglsl\n",
     "0:5(16): error: syntax error, unexpected end of file, expecting ',' or ';'",
     "ERROR: 0:5: '' : boolean expression expected\nERROR: 0:5: '' : boolean expression expected\n"
     "ERROR: 0:5: ';' : syntax error",
     {"Kelmira.glsl:6:19: error: U+2212 MINUS SIGN, which looks like '-', is not ASCII; GLSL needs '-' here (block v)",
      " 6 |     float d = 1.0 \u2212 a \u2212 a;", "   |                   ^"},
     nullptr},
    {"GlFragColorInA330Block",
     "#beginglsl fragmentshader f\n#version 330 core\nin vec3 theColor;\nout vec4 fragColor;\nvoid main()\n{\n"
     "    gl_FragColor = vec4(theColor, 1.0);\n}\n#endglsl\n",
     "",
     "ERROR: 0:6: 'gl_FragColor' : undeclared identifier\nERROR: 0:6: 'assign' : l-value required (can't modify a "
     "const)\nERROR: 0:6: '=' : dimension mismatch\nERROR: 0:6: 'assign' : cannot convert from 'highp 4-component "
     "vector of float' to 'const highp float'",
     {"Kelmira.glsl:7:5: error: 'gl_FragColor' is not for a #version 330 block: write the output this block "
      "declares, 'fragColor' (block f)",
      " 7 |     gl_FragColor = vec4(theColor, 1.0);", "   |     ^~~~~~~~~~~~"},
     nullptr},
    {"AssignmentAsCondition",
     "#beginglsl vertexshader v\n#version 330 core\nvoid main()\n{\n    float d = 0.5;\n    if (d = 0.0) d = 0.1;\n"
     "    gl_Position = vec4(d);\n}\n#endglsl\n",
     "0:5(6): error: if-statement condition must be scalar boolean",
     "ERROR: 0:5: '' : boolean expression expected\nERROR: 0:5: '' : boolean expression expected",
     {"Kelmira.glsl:6:11: error: this '=' assigns to 'd' instead of comparing; did you mean '=='? (block v)",
      " 6 |     if (d = 0.0) d = 0.1;", "   |           ^"},
     nullptr},
    {"WholeNumberInAFloatExpression",
     "#beginglsl vertexshader v\n#version 330 core\nconst float ambient = 0.3;\nvoid main()\n{\n"
     "    float d = (1 - ambient) * 0.5;\n    gl_Position = vec4(d);\n}\n#endglsl\n",
     "",
     "ERROR: 0:5: '-' : wrong operand types - no operation '-' exists that takes a left-hand operand of type 'const "
     "int' and a right operand of type 'const highp float' (or there is no acceptable conversion)\n"
     "ERROR: 0:5: '*' : wrong operand types - no operation '*' exists that takes a left-hand operand of type 'const "
     "int' and a right operand of type 'const float' (or there is no acceptable conversion)\n"
     "ERROR: 0:5: '=' : cannot convert from 'const int' to 'highp float'",
     {"Kelmira.glsl:6:16: warning: '1' is a whole number where a float is needed: GLSL ES (the page, WebGL, phones) "
      "needs '1.0' here (block v)",
      " 6 |     float d = (1 - ambient) * 0.5;", "   |                ^"},
     "error"},
    {"WholeNumberForAFloat",
     "#beginglsl vertexshader v\n#version 330 core\nvoid main()\n{\n    float d = 1;\n"
     "    gl_Position = vec4(max(d, 0));\n}\n#endglsl\n",
     "",
     "ERROR: 0:4: '=' : cannot convert from 'const int' to 'highp float'\n"
     "ERROR: 0:5: 'max' : no matching overloaded function found",
     {"Kelmira.glsl:5:15: warning: '1' is a whole number where a float is needed: GLSL ES (the page, WebGL, phones) "
      "needs '1.0' here (block v)",
      " 5 |     float d = 1;", "   |               ^"},
     "error"},
    {"NoVersionLine",
     "#beginglsl fragmentshader f\nin vec3 theColor;\nout vec4 fragColor;\nvoid main()\n{\n"
     "    fragColor = vec4(theColor, 1.0);\n}\n#endglsl\n",
     "0:1(1): error: `in' qualifier in declaration of `theColor' only valid for function parameters in GLSL 1.10\n"
     "0:2(1): error: `out' qualifier in declaration of `fragColor' only valid for function parameters in GLSL 1.10",
     "ERROR: 0:1: 'in' : storage qualifier supported in GLSL ES 3.00 and above only\n"
     "ERROR: 0:1: '' : No precision specified for (float)\n"
     "ERROR: 0:2: 'out' : storage qualifier supported in GLSL ES 3.00 and above only\n"
     "ERROR: 0:2: '' : No precision specified for (float)",
     {"Kelmira.glsl:2:1: error: this block has no #version line: add '#version 330 core' as its first line (block f)",
      " 2 | in vec3 theColor;", "   | ^"},
     nullptr},
    // Both compile, and then the picture is wrong without a word.
    {"ZeroVectorNormalised",
     "#beginglsl vertexshader v\n#version 330 core\nconst vec3 lightDir = normalize(vec3(0.0));\nvoid main()\n{\n"
     "    gl_Position = vec4(lightDir, 1.0);\n}\n#endglsl\n",
     "",
     "",
     {"Kelmira.glsl:3:23: warning: normalize of a zero vector is not a number (NaN): every value computed from it is "
      "NaN (block v)",
      " 3 | const vec3 lightDir = normalize(vec3(0.0));", "   |                       ^~~~~~~~~"},
     nullptr},
    {"GeometryEmitsPastMaxVertices",
     "#beginglsl geometryshader g\n#version 330 core\nlayout (triangles) in;\n"
     "layout (line_strip, max_vertices = 6) out;\nvoid main()\n{\n    for (int i = 0; i < 3; i++) {\n"
     "        gl_Position = gl_in[i].gl_Position;\n        EmitVertex();\n        EmitVertex();\n"
     "        EndPrimitive();\n    }\n    for (int i = 0; i < 4; i++) {\n        EmitVertex();\n    }\n}\n"
     "#endglsl\n",
     "",
     "",
     {"Kelmira.glsl:4:36: warning: this geometry shader can emit 10 vertices, but max_vertices is 6: the vertices "
      "after the 6th are dropped (block g)",
      " 4 | layout (line_strip, max_vertices = 6) out;", "   |                                    ^"},
     nullptr},
};

class OwnCheck : public testing::TestWithParam<Mistake> {};

// One report, first in the list, the same on the desktop and in the page:
// the compilers' messages on it fold into it or are it, in its words.
TEST_P(OwnCheck, IsNamedAtItsPlaceAndTheSameInThePage) {
    const Mistake& m = GetParam();
    const DiagnosticBlock block = OnlyBlock(m.file);
    // Both logs are put to the same parsed block, so the two rounds can differ only in what the
    // log adds.
    for (const char* log : {m.mesa, m.angle}) {
        // Compares pointers, not text. Two empty literals may share one address, but the entries
        // with both logs empty leave pageSeverity null, so the expected lines are the same
        // whichever way this comes out.
        const bool page = log == m.angle;
        const std::vector<ShaderDiagnostic> report = Report(block, log);
        // ASSERT, because report[0] is read below. It also demands that the compiler's follow-on
        // errors, up to four in the table, leave no second report.
        ASSERT_EQ(report.size(), 1u) << (page ? "page" : "desktop");
        std::vector<std::string> expected = m.shown;
        if (page && m.pageSeverity != nullptr) {
            // ": warning: " is 11 characters, the length replaced in the next line, colons and
            // blanks included. Were it missing, find would give npos and replace would throw
            // std::out_of_range.
            const std::size_t at = expected[0].find(": warning: ");
            expected[0].replace(at, 11, std::string(": ") + m.pageSeverity + ": ");
        }
        EXPECT_EQ(Shown(report[0]), expected) << (page ? "page" : "desktop");
        for (const ShaderDiagnostic& f : report[0].folded) {
            // rfind with position 0 asks only whether the report's message starts with the folded
            // one. A folded message fails when it has the same line, the same column and such a
            // beginning; the same words at another place, as with a second minus sign, are fine.
            EXPECT_FALSE(f.line == report[0].line && f.column == report[0].column &&
                         report[0].message.rfind(f.message, 0) == 0)
                << "said twice: " << f.message;
        }
    }
}

// The entry's name becomes the last part of the test's name, so it must be unique in the table and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Mistakes, OwnCheck, testing::ValuesIn(mistakes),
                         [](const testing::TestParamInfo<Mistake>& info) { return std::string(info.param.name); });

// The column counts characters, as an editor does, and so does the caret:
// the second minus sign is column 23 (byte 25), and a wide character before a
// mistake takes two cells.
TEST(OwnChecks, ColumnsCountCharacters) {
    // With an empty log all that is reported comes from the module's own checks: the first minus
    // sign heads the report and the second is the one folded message.
    const std::vector<ShaderDiagnostic> report = Report(OnlyBlock(mistakes[1].file), "");
    ASSERT_EQ(report.size(), 1u);
    ASSERT_EQ(report[0].folded.size(), 1u);
    EXPECT_EQ(report[0].folded[0].column, 23u);
    // The end column is the one after the last character: a single character at 23 ends at 24,
    // though it takes three bytes in UTF-8.
    EXPECT_EQ(report[0].folded[0].endColumn, 24u);

    const DiagnosticBlock wide = OnlyBlock(
        "#beginglsl vertexshader v\n#version 330 core\nvoid main() { float \uff44 = 1.0 \u2212 2.0; }\n#endglsl\n");
    const std::vector<ShaderDiagnostic> named = Report(wide, "");
    ASSERT_EQ(named.size(), 1u);
    // "void main() { float " is 20 characters, which puts the fullwidth letter at column 21.
    EXPECT_EQ(named[0].column, 21u);
    const std::vector<std::string> lines = FormatDiagnostic(named[0], "Kelmira.glsl");
    ASSERT_GE(lines.size(), 3u);
    // The third line is the caret line, hence the size check before it. Its 20 blanks match the 20
    // narrow characters in front, and the mark is two cells long for a single character.
    EXPECT_EQ(lines[2], "   | " + std::string(20, ' ') + "^~") << "the fullwidth d is two cells wide";
    ASSERT_EQ(named[0].folded.size(), 1u);
    // The fullwidth letter counts once here: after it at 21 come " = 1.0 " in columns 22 to 28, so
    // the minus sign is at 29, although on screen it stands one cell further right.
    EXPECT_EQ(named[0].folded[0].column, 29u);
}

// Each character by its code point, its name and the ASCII it is taken for;
// one the table lacks by its code point alone; in a comment, none.
TEST(OwnChecks, CharactersOutsideAsciiAreNamed) {
    struct Case {
        const char* character;
        const char* words;  // "" for none
    };
    const Case cases[] = {
        {"\u2212", "U+2212 MINUS SIGN, which looks like '-', is not ASCII; GLSL needs '-' here"},
        {"\u2013", "U+2013 EN DASH, which looks like '-', is not ASCII; GLSL needs '-' here"},
        {"\u00a0", "U+00A0 NO-BREAK SPACE, which looks like a space, is not ASCII; GLSL needs a plain space here"},
        {"\u200b", "U+200B ZERO WIDTH SPACE, which cannot be seen, is not ASCII; delete it"},
        {"\ufeff",
         "U+FEFF ZERO WIDTH NO-BREAK SPACE (a byte order mark), which cannot be seen, is not ASCII; delete it"},
        {"\u2019", "U+2019 RIGHT SINGLE QUOTATION MARK, which looks like \"'\", is not ASCII; delete it"},
        {"\u201c", "U+201C LEFT DOUBLE QUOTATION MARK, which looks like '\"', is not ASCII; delete it"},
        {"\uff1b", "U+FF1B FULLWIDTH SEMICOLON, which looks like ';', is not ASCII; GLSL needs ';' here"},
        {"\uff41", "U+FF41 FULLWIDTH LATIN SMALL LETTER A, which looks like 'a', is not ASCII; GLSL needs 'a' here"},
        {"\u00d7", "U+00D7 MULTIPLICATION SIGN, which looks like 'x', is not ASCII; GLSL needs '*' here"},
        {"\u0430", "U+0430 CYRILLIC SMALL LETTER A, which looks like 'a', is not ASCII; GLSL needs 'a' here"},
        {"\u00e9", "U+00E9 is not ASCII; GLSL takes only ASCII outside comments"},
        {"\U0001F600", "U+1F600 is not ASCII; GLSL takes only ASCII outside comments"},
        {"\xe9", "the byte 0xE9 is neither ASCII nor UTF-8; GLSL takes only ASCII outside comments"},
    };
    for (const Case& c : cases) {
        // Tried in a statement and in a macro's replacement text, since a directive has to be
        // checked like any other code. Both beginnings are 14 characters long, so one expected
        // column, 15, serves for the two.
        for (const std::string& line : {std::string("float d = 1.0 ") + c.character + " 2.0;",
                                        std::string("#define D 1.0 ") + c.character + " 2.0"}) {
            bool refused = false;
            const std::vector<ShaderDiagnostic> found =
                CheckBlockText({"b", 3, 10, 30, "#version 330 core\n" + line + "\n"}, true, refused);
            ASSERT_EQ(found.size(), 1u) << line;
            EXPECT_EQ(found[0].message, c.words);
            EXPECT_EQ(found[0].line, 12u);
            EXPECT_EQ(found[0].column, 15u) << line;
        }
    }
    bool refused = false;
    // A comment on its own line, a block comment, and one after a macro's value, where only the
    // part before // is code. The list must be empty altogether, so no other check may speak up
    // about this text either.
    EXPECT_TRUE(CheckBlockText({"b", 3, 10, 30, "// 1.0 \u2212 2.0\n/* \u201cquoted\u201d */\n#define D 1 // \u2212\n"},
                               true, refused)
                    .empty())
        << "a comment may hold any character";
}

// Where a whole number meets a float, which literal and what it meets; none
// where both sides are ints, or a constructor converts, or a type is unknown.
TEST(OwnChecks, WholeNumbersWhereFloatsAreNeeded) {
    // Known types for the statements to meet: a constant, a function with a float parameter,
    // vectors and a matrix. It leaves main open, and the loop closes it after the statement. It
    // must hold no whole number used as a float itself, or that would turn up in the findings of
    // every case.
    const std::string declarations =
        "#version 330 core\nuniform int count;\nconst float ambient = 0.3;\nfloat Half(float x) { return x * 0.5; }\n"
        "layout (location = 0) in vec3 p;\nvoid main() {\n    float f = 0.5; int i = 2; vec3 v = p; mat3 m = "
        "mat3(1.0);\n";
    struct Case {
        const char* statement;
        std::vector<std::pair<std::string, std::string>> found;  // the literal, what it meets
        const char* asFloat;                                     // the first one's float
    };
    // The second of a pair is the token met: an operator, or the function's name for an argument,
    // so clamp(f, 0, 1) gives clamp twice. In -1 * f the literal is 1 and meets '*', not its sign.
    // The float form is worked out anew: 0x10 becomes 16.0 and 3u loses its suffix. Index numbers,
    // as in m[1][2], are whole numbers by right and are not found.
    const Case cases[] = {
        {"f = (1 - ambient) * f;", {{"1", "-"}}, "1.0"},
        {"float x = 1;", {{"1", "="}}, "1.0"},
        {"f = 2;", {{"2", "="}}, "2.0"},
        {"f *= 2;", {{"2", "*="}}, "2.0"},
        {"f = max(f, 0);", {{"0", "max"}}, "0.0"},
        {"f = clamp(f, 0, 1);", {{"0", "clamp"}, {"1", "clamp"}}, "0.0"},
        {"f = pow(f, 2);", {{"2", "pow"}}, "2.0"},
        {"f = sin(1);", {{"1", "sin"}}, "1.0"},
        {"if (f > 0) f = 0.5;", {{"0", ">"}}, "0.0"},
        {"v = v * 2;", {{"2", "*"}}, "2.0"},
        {"v = m * v / 2;", {{"2", "/"}}, "2.0"},
        {"f = -1 * f;", {{"1", "*"}}, "1.0"},
        {"f = Half(1);", {{"1", "Half"}}, "1.0"},
        {"f = v.x + 1;", {{"1", "+"}}, "1.0"},
        {"f = 0x10 * f;", {{"0x10", "*"}}, "16.0"},
        {"f = 3u * f;", {{"3u", "*"}}, "3.0"},
        {"v = vec3(1, 0, 0);", {}, ""},
        {"i = i * 2 + 1;", {}, ""},
        {"i = max(i, 0);", {}, ""},
        {"f = float(i) * 0.5;", {}, ""},
        {"if (count == 1) f = 0.5;", {}, ""},
        {"f = m[1][2] + v[0];", {}, ""},
        {"f = unknown * 2.0;", {}, ""},
        {"for (int k = 0; k < 3; k++) f += 0.5;", {}, ""},
        {"f = i > 0 ? 1.0 : 0.0;", {}, ""},
    };
    for (const Case& c : cases) {
        const std::string source = declarations + "    " + c.statement + "\n}\n";  // the reading's tokens view it
        const GlslReading r = ReadGlsl(source);
        std::vector<std::pair<std::string, std::string>> found;
        const std::vector<WholeNumberUse> uses = WholeNumbersForFloats(r);
        for (const WholeNumberUse& u : uses) {
            // Both fields are positions in the reading's token list, turned into text here so that
            // a failure shows readable pairs. The order counts too: the literals are expected from
            // left to right.
            found.emplace_back(r.tokens[u.literal].text, r.tokens[u.meets].text);
        }
        EXPECT_EQ(found, c.found) << c.statement;
        // Guards uses[0]; if the finding failed above, EXPECT lets the loop go on and the vector
        // may be empty.
        if (!uses.empty()) {
            EXPECT_EQ(uses[0].asFloat, c.asFloat) << c.statement;
        }
    }
    // A returned value meets the function's declared type: the 1 in a float function is found and
    // the 2 in an int function is not, so a single use is left, meeting the word return.
    const GlslReading returned = ReadGlsl("float One() { return 1; }\nint Two() { return 2; }\n");
    const std::vector<WholeNumberUse> uses = WholeNumbersForFloats(returned);
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(returned.tokens[uses[0].meets].text, "return");
}

// '=' at the top of an if's or a while's condition; a bool's is valid GLSL,
// so a warning.
TEST(OwnChecks, AssignmentsInConditions) {
    const std::string declarations = "#version 330 core\nvoid main() {\n    float d = 0.5; bool b = false; vec3 v;\n";
    struct Case {
        const char* statement;
        const char* severity;  // "" for none
        const char* words;
    };
    // In the while, b takes the result of d > 0.5, as '=' binds last; that is a bool, hence the
    // warning. A target such as v.x is not a plain name, so the words leave it out. An '=' within
    // inner parentheses, or in the first part of a for, is not at the top of a condition and
    // passes.
    const Case cases[] = {
        {"if (d = 0.0) d = 1.0;", "error", "this '=' assigns to 'd' instead of comparing; did you mean '=='?"},
        {"while (b = d > 0.5) d -= 0.1;", "warning",
         "this '=' assigns to 'b' instead of comparing; did you mean '=='?"},
        {"if (v.x = 1.0) d = 1.0;", "error", "this '=' assigns instead of comparing; did you mean '=='?"},
        {"if (d == 0.0) d = 1.0;", "", ""},
        {"if (d <= 0.0 && (d = 1.0) > 0.0) d = 1.0;", "", ""},
        {"for (d = 0.0; d < 1.0; d += 0.5) b = true;", "", ""},
    };
    for (const Case& c : cases) {
        bool refused = false;
        const std::vector<ShaderDiagnostic> found =
            CheckBlockText({"b", 0, 10, 30, declarations + "    " + c.statement + "\n}\n"}, true, refused);
        if (std::string(c.severity).empty()) {
            // found[0] is read only when the expectation fails, because gtest evaluates the
            // streamed message in that case alone, and then the vector has an element.
            EXPECT_TRUE(found.empty()) << c.statement << ": " << found[0].message;
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << c.statement;
        EXPECT_EQ(found[0].severity, c.severity) << c.statement;
        EXPECT_EQ(found[0].message, c.words);
        EXPECT_EQ(found[0].line, 14u);
    }
}

std::vector<DiagnosticBlock> VertexAndFragment(const char* vertex, const char* fragment) {
    return ReadBlocks(std::string("#beginglsl vertexshader v\n#version 330 core\n") + vertex +
                      "#endglsl\n#beginglsl fragmentshader f\n#version 330 core\n" + fragment + "#endglsl\n");
}

// A uniform two stages declare with two types: at both declarations, each
// naming the other's line and both types.
TEST(OwnChecks, AUniformOfTwoTypesIsNamedAtBothDeclarations) {
    const std::vector<DiagnosticBlock> blocks =
        VertexAndFragment("uniform float drawEdges;\nvoid main() { gl_Position = vec4(drawEdges); }\n",
                          "uniform int drawEdges;\nout vec4 c;\nvoid main() { c = vec4(float(drawEdges)); }\n");
    std::vector<std::string> headlines;
    // One program made of the blocks v and f, given by name. The headlines come out in the order
    // of the blocks, and the comparison below relies on it.
    for (const ShaderDiagnostic& d : CheckPrograms(blocks, {{{"v", "f"}, {}}})) {
        headlines.push_back(DiagnosticHeadline(d, "Kelmira.glsl"));
    }
    EXPECT_EQ(headlines,
              (std::vector<std::string>{
                  "Kelmira.glsl:3:15: error: the uniform 'drawEdges' is a float here, but the fragment shader declares "
                  "it an int (line 8): give it one type in both (block v)",
                  "Kelmira.glsl:8:13: error: the uniform 'drawEdges' is an int here, but the vertex shader declares it "
                  "a float (line 3): give it one type in both (block f)"}));
}

// An input of another type than the stage before writes: named at its
// declaration even where the compiler trips first over a use, and heading
// the block's report; what the compiler said folds into it.
TEST(OwnChecks, AnInputOfAnotherTypeHeadsTheReportWhereItsUseFailed) {
    const std::vector<DiagnosticBlock> blocks =
        VertexAndFragment("out vec3 theColor;\nvoid main() { theColor = vec3(1.0); }\n",
                          "in vec4 theColor;\nout vec4 c;\nvoid main()\n{\n    c = vec4(theColor, 1.0);\n}\n");
    std::vector<ShaderDiagnostic> all =
        DiagnoseCompilerLog("0:6(14): error: too many parameters to `vec4' constructor", blocks[1]);
    // Here f is also passed on its own, as the block that did not compile. The type mismatch is
    // still reported for it.
    for (ShaderDiagnostic& d : CheckPrograms(blocks, {{{"v", "f"}, {}}}, {"f"})) {
        all.push_back(std::move(d));
    }
    // The declaration's message was added after the compiler's and yet has to head the report, so
    // the order of adding does not decide which one leads.
    const std::vector<ShaderDiagnostic> report = FoldByBlock(std::move(all));
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(
        DiagnosticHeadline(report[0], "Kelmira.glsl"),
        "Kelmira.glsl:8:9: error: the fragment shader reads 'theColor' as a vec4, but the vertex shader writes it "
        "as a vec3 (line 3) (block f)");
    ASSERT_EQ(report[0].folded.size(), 1u);
    EXPECT_EQ(report[0].folded[0].line, 12u);

    // Only the type: what the stage before does not write is judged once the stage compiles.
    const std::vector<DiagnosticBlock> renamed =
        VertexAndFragment("out vec3 theColour;\nvoid main() { theColour = vec3(1.0); }\n",
                          "in vec3 theColor;\nout vec4 c;\nvoid main() { c = vec4(theColor); }\n");
    // theColour is written and theColor is read, a mismatch of names and not of types. With f in
    // the last argument nothing may be said of it.
    EXPECT_TRUE(CheckPrograms(renamed, {{{"v", "f"}, {}}}, {"f"}).empty());
}

// gl_FragColor is named at its use; the output it stands in for is not
// reported as never written besides.
TEST(OwnChecks, GlFragColorIsNotAlsoAnOutputNeverWritten) {
    const std::vector<DiagnosticBlock> blocks = VertexAndFragment(
        "out vec3 theColor;\nvoid main() { theColor = vec3(1.0); }\n",
        "in vec3 theColor;\nout vec4 fragColor;\nvoid main() { gl_FragColor = vec4(theColor, 1.0); }\n");
    // fragColor is declared and main writes only gl_FragColor. The use itself is covered by the
    // GlFragColorInA330Block entry; this looks at the check across stages, which must stay silent.
    EXPECT_TRUE(CheckPrograms(blocks, {{{"v", "f"}, {}}}).empty());
}

// What a file's first bytes say it was saved as, with and without a byte
// order mark; UTF-8 (with its mark too) and a stray NUL are neither.
TEST(OwnChecks, AFileSavedAsUtf16OrUtf32IsNamedSo) {
    const std::string text = "#beginglsl vertexshader v\n#version 330 core\nvoid main() {}\n#endglsl\n";
    // Turns each ASCII character into a unit of width bytes, all zero but one: the first byte in
    // little endian, the last in big endian. '#' (0x23) of width 2 becomes 23 00 or 00 23. The
    // mark is taken by value and serves as the buffer, so the units follow it directly.
    auto widened = [&text](std::size_t width, bool bigEndian, std::string mark) {
        for (char c : text) {
            std::string unit(width, '\0');
            unit[bigEndian ? width - 1 : 0] = c;
            mark += unit;
        }
        return mark;
    };
    using namespace std::string_literals;
    // The marks with zero bytes need the s suffix: as plain literals they would be cut at the
    // first NUL, leaving nothing of the big-endian UTF-32 one. The little-endian UTF-32 mark
    // begins with the UTF-16 mark FF FE, so those two rows make sure the longer one is recognised.
    const std::pair<std::string, const char*> cases[] = {
        {widened(2, false, "\xff\xfe"), "saved as UTF-16: save it as UTF-8"},
        {widened(2, true, "\xfe\xff"), "saved as UTF-16: save it as UTF-8"},
        {widened(2, false, ""), "saved as UTF-16: save it as UTF-8"},
        {widened(2, true, ""), "saved as UTF-16: save it as UTF-8"},
        {widened(4, false, "\xff\xfe\0\0"s), "saved as UTF-32: save it as UTF-8"},
        {widened(4, true, "\0\0\xfe\xff"s), "saved as UTF-32: save it as UTF-8"},
        {widened(4, false, ""), "saved as UTF-32: save it as UTF-8"},
        {widened(4, true, ""), "saved as UTF-32: save it as UTF-8"},
        {"\xef\xbb\xbf" + text, ""},
        {text, ""},
        {text + "\0"s + text, ""},
        {"", ""},
    };
    for (const auto& [start, words] : cases) {
        // Only the start of the file is passed on, up to fileStartChecked bytes. substr takes what
        // there is when the text is shorter, and gives an empty string for the empty file.
        const std::vector<ShaderDiagnostic> found = CheckFileText(start.substr(0, fileStartChecked));
        if (std::string(words).empty()) {
            EXPECT_TRUE(found.empty()) << found[0].message;
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        // This finding concerns the whole file, so the headline has no line, no column and no
        // block name.
        EXPECT_EQ(DiagnosticHeadline(found[0], "Kelmira.glsl"), std::string("Kelmira.glsl: error: ") + words);
    }
}

// How many vertices main can emit, by its loops' constant bounds and the
// larger branch of an if; nothing said where it cannot be counted or fits.
TEST(OwnChecks, VerticesEmittedPastMaxVertices) {
    struct Case {
        const char* body;
        int maxVertices;
        unsigned long long emitted;  // 0: nothing said
    };
    // Counted by hand: i <= 3 from 0 runs 4 times, the nested loops give 2 * 3 = 6, and the if
    // adds its larger branch, 2, to the 1 after it. An early return does not lower the count,
    // since the other path still emits 4. A loop that cannot be counted (a uniform bound, a break,
    // a counter changed in the body, a while) silences the check only if it emits.
    const Case cases[] = {
        {"EmitVertex(); EmitVertex(); EmitVertex();", 2, 3},
        {"EmitVertex(); EmitVertex(); EmitVertex();", 3, 0},
        {"for (int i = 0; i < 3; ++i) { EmitVertex(); EmitVertex(); }", 5, 6},
        {"for (int i = 0; i <= 3; i++) EmitVertex();", 3, 4},
        {"for (int i = 3; i > 0; i--) { EmitVertex(); }", 2, 3},
        {"for (int i = 0; i < count; ++i) { EmitVertex(); }", 3, 4},
        {"for (int i = 0; i < 2; ++i) { for (int j = 0; j < 3; ++j) EmitVertex(); EndPrimitive(); }", 5, 6},
        {"if (on == 1) { EmitVertex(); EmitVertex(); } else { EmitVertex(); } EmitVertex();", 2, 3},
        {"if (on == 1) { return; } for (int i = 0; i < 4; i++) { EmitVertex(); }", 3, 4},
        {"for (int i = 0; i < 100; i++) { }  EmitVertex(); EmitVertex();", 1, 2},
        {"for (int i = 0; i < 4; i--) { EmitVertex(); }", 1, 0},
        {"for (int i = 0; i < on; ++i) { EmitVertex(); }", 1, 0},
        {"for (int i = 0; i < 9; ++i) { EmitVertex(); if (i == 2) break; }", 1, 0},
        {"for (int i = 0; i < 9; ++i) { EmitVertex(); i += 2; }", 1, 0},
        {"int k = 0; while (k < 9) { EmitVertex(); ++k; }", 1, 0},
        {"int k = 0; while (k < 9) { ++k; } EmitVertex(); EmitVertex();", 1, 2},
    };
    for (const Case& c : cases) {
        // count is a constant the loop bounds may use, giving 4 rounds, while on is a uniform
        // whose value is unknown when the text is read. The cases depend on that difference.
        const std::string block = "#version 330 core\nlayout (triangles) in;\nlayout (points, max_vertices = " +
            std::to_string(c.maxVertices) + ") out;\nconst int count = 4;\nuniform int on;\n"
            "void main()\n{\n    " + c.body + "\n}\n";
        const GlslReading r = ReadGlsl(block);
        EmitOverflow found{};
        const bool over = EmitsBeyondMaxVertices(r, found);
        // The fields of found are read only when the call returned true; otherwise the count is
        // taken as 0, the table's sign for nothing said.
        EXPECT_EQ(over ? found.emitted : 0, c.emitted) << c.body;
        if (over) {
            EXPECT_EQ(found.declared, static_cast<unsigned long long>(c.maxVertices)) << c.body;
            // maxVertices is the position of the number's token, not its value, which is in
            // declared. It is what lets a report put its caret under the number.
            EXPECT_EQ(r.tokens[found.maxVertices].text, std::to_string(c.maxVertices)) << c.body;
        }
    }
    // Without a max_vertices there is nothing to exceed; a function of the
    // block's own that emits is not counted.
    EmitOverflow found{};
    EXPECT_FALSE(EmitsBeyondMaxVertices(ReadGlsl("void main() { EmitVertex(); EmitVertex(); }\n"), found));
    // main alone emits 2 here, already more than 1, and still nothing is said: a call to a
    // function that emits makes the whole count unknown, rather than being left out of the sum.
    EXPECT_FALSE(EmitsBeyondMaxVertices(
        ReadGlsl("layout (points, max_vertices = 1) out;\nvoid Emit() { EmitVertex(); }\n"
                 "void main() { Emit(); Emit(); EmitVertex(); EmitVertex(); }\n"),
        found));
}

// A zero vector normalised: written out, or a name initialised from one that
// nothing changes; not a vector that only starts as zero.
TEST(OwnChecks, ZeroVectorsNormalised) {
    struct Case {
        const char* code;
        std::size_t found;
    };
    // Zero may be written 0, 0., .0, -0.0 or 0.0f, while 0x1 starts with a zero and is one. A name
    // counts only if it starts as zero and stays so: a write to a component, a +=, or passing it
    // to an out parameter each rule it out, and a parameter has no starting value to go by.
    const Case cases[] = {
        {"const vec3 l = normalize(vec3(0.0));", 1},
        {"const vec3 l = normalize(vec3(0, 0, 0));", 1},
        {"const vec3 l = normalize(vec3(0., -0.0, .0));", 1},
        {"vec4 f() { return normalize(vec4(0.0f)); }", 1},
        {"const vec3 z = vec3(0.0);\nvec3 f() { return normalize(z); }", 1},
        {"vec3 f() { vec3 z = vec3(0, 0, 0); return normalize(z); }", 1},
        {"const vec3 l = normalize(vec3(0.2, 0.5, 0.9));", 0},
        {"const vec3 l = normalize(vec3(0.0, 1.0, 0.0));", 0},
        {"const vec3 l = normalize(vec3(0.0) + vec3(1.0));", 0},
        {"const vec3 l = normalize(vec3(0e1, 0x1, 0));", 0},
        {"vec3 f(vec3 p) { vec3 z = vec3(0.0); z.x = p.x; return normalize(z); }", 0},
        {"vec3 f(vec3 p) { vec3 z = vec3(0.0); z += p; return normalize(z); }", 0},
        {"void g(out vec3 v) { v = vec3(1.0); }\nvec3 f() { vec3 z = vec3(0.0); g(z); return normalize(z); }", 0},
        {"vec3 f(vec3 z) { return normalize(z); }", 0},
    };
    for (const Case& c : cases) {
        const std::string source = std::string("#version 330 core\n") + c.code + "\n";  // the reading's tokens view it
        const GlslReading r = ReadGlsl(source);
        // Gives positions in the token list, one for each call found; the loop below checks that
        // they point at the word normalize and not at its argument, since that is where the
        // warning is placed.
        const std::vector<std::size_t> found = ZeroVectorNormalizations(r);
        EXPECT_EQ(found.size(), c.found) << c.code;
        for (const std::size_t k : found) {
            EXPECT_EQ(r.tokens[k].text, "normalize") << c.code;
        }
    }
}

}  // namespace
