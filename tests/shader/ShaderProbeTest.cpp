// A line of a block probed without GL: the statement found there, the
// variable it assigns or declares, its type, why a line cannot be probed,
// and the instrumented text (the write after the statement, every line of
// the block back at its own number).
#include "ShaderProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Body lines numbered as the comments say.
const char* const vertexBlock =
    "#version 330 core\n"                                                  // 1
    "layout (location = 0) in vec3 vertPos;\n"                             // 2
    "uniform mat4 modelviewMatrix;\n"                                      // 3
    "out vec3 theColor;\n"                                                 // 4
    "out VertexData {\n"                                                   // 5
    "    vec3 eyeNormal;\n"                                                // 6
    "} vOut;\n"                                                            // 7
    "// a comment\n"                                                       // 8
    "const vec3 lightDir = normalize(vec3(0.0, 1.0, 0.0));\n"              // 9
    "float weights[3];\n"                                                  // 10
    "void main()\n"                                                        // 11
    "{\n"                                                                  // 12
    "    gl_Position = modelviewMatrix * vec4(vertPos, 1.0);\n"            // 13
    "    mat3 normalMatrix = transpose(inverse(mat3(modelviewMatrix)));\n" // 14
    "    vec3 n = normalize(normalMatrix * vertPos), m = n;\n"             // 15
    "    float diffuse;\n"                                                 // 16
    "    diffuse = max(dot(n, lightDir),\n"                                // 17
    "                  0.0);\n"                                            // 18
    "    if (diffuse > 0.5) theColor.xy = vec2(diffuse); else theColor = n;\n"  // 19
    "    vOut.eyeNormal = n;\n"                                            // 20
    "    int k = 0; k++;\n"                                                // 21
    "    weights[1] = diffuse;\n"                                          // 22
    "    normalMatrix[2] = n;\n"                                           // 23
    "    return;\n"                                                        // 24
    "\n"                                                                   // 25
    "}\n";                                                                 // 26

// One row of the parameterised test below. A null variable turns the row into an expected refusal,
// and type then holds a piece of the error message in place of a GLSL type name.
struct SiteCase {
    unsigned line;
    const char* variable;  // null: the line cannot be probed
    const char* type;      // or the error's words
    bool global;
};

class ProbeSites : public testing::TestWithParam<SiteCase> {};

// Runs once per row of the instantiation below, each time with a single line of vertexBlock. The
// lookup gets no third argument here, so messages carry the block's own line numbers.
TEST_P(ProbeSites, FindTheStatementItsVariableAndTypeOrSayWhyNot) {
    const SiteCase& c = GetParam();
    const ProbeSite site = FindProbeSite(vertexBlock, c.line);
    SCOPED_TRACE("line " + std::to_string(c.line));
    // A refusal is matched by a fragment of its message, so the advice that follows the reason may
    // be reworded without touching the table. The return also keeps the null variable out of the
    // string comparisons below.
    if (c.variable == nullptr) {
        EXPECT_NE(site.error.find(c.type), std::string::npos) << site.error;
        return;
    }
    // An empty error is the sign that a site was found; variable, type and global are compared on
    // that condition.
    EXPECT_EQ(site.error, "");
    EXPECT_EQ(site.variable, c.variable);
    EXPECT_EQ(site.type.name, c.type);
    EXPECT_EQ(site.global, c.global);
}

// Every line of the block that can be probed, and one of each kind that cannot.
INSTANTIATE_TEST_SUITE_P(
    VertexBlock, ProbeSites,
    testing::Values(SiteCase{1, nullptr, "line 1 is a preprocessor line", false},
                    SiteCase{2, "vertPos", "vec3", true}, SiteCase{3, "modelviewMatrix", "mat4", true},
                    SiteCase{4, nullptr, "declares the output theColor: probe the line that assigns it", false},
                    SiteCase{6, nullptr, "a member of a struct or an interface block", false},
                    SiteCase{8, nullptr, "line 8 is a comment", false}, SiteCase{9, "lightDir", "vec3", true},
                    SiteCase{10, nullptr, "declares an array", false},
                    SiteCase{11, nullptr, "line 11 assigns nothing", false},
                    SiteCase{12, nullptr, "line 12 assigns nothing", false},
                    SiteCase{13, "gl_Position", "vec4", false}, SiteCase{14, "normalMatrix", "mat3", false},
                    SiteCase{15, "m", "vec3", false},  // the last declared
                    SiteCase{16, nullptr, "declares diffuse without a value", false},
                    SiteCase{17, "diffuse", "float", false},  // either line of the statement
                    SiteCase{18, "diffuse", "float", false},
                    SiteCase{19, "theColor", "vec3", false},  // the last statement: the else's
                    SiteCase{20, "vOut.eyeNormal", "vec3", false}, SiteCase{21, "k", "int", false},
                    SiteCase{22, "weights[1]", "float", false}, SiteCase{23, "normalMatrix[2]", "vec3", false},
                    SiteCase{24, nullptr, "line 24 assigns nothing", false},
                    SiteCase{25, nullptr, "line 25 is empty", false},
                    SiteCase{27, nullptr, "line 27 is not in the block", false}));

TEST(ProbeSite, NamesTheLineAsTheFileNumbersIt) {
    EXPECT_EQ(FindProbeSite(vertexBlock, 8, 100).error,
              "line 108 is a comment: probe a line that assigns or declares a variable");
    EXPECT_EQ(FindProbeSite(vertexBlock, 16, 100).error,
              "line 116 declares diffuse without a value: probe the line that assigns it");
}

TEST(ProbeSite, ASwizzleHasTheTypeOfItsComponents) {
    const ProbeSite site = FindProbeSite("#version 330 core\nvoid main()\n{\n    vec4 c;\n    c.xy = vec2(1.0);\n}\n", 5);
    EXPECT_EQ(site.variable, "c.xy");
    EXPECT_EQ(site.type.name, "vec2");
}

// A scalar is one column of one row and a vector one column of several rows. Matrices follow
// GLSL's column-first naming, so mat2x4 has 2 columns and 4 rows; swapping the two would still
// pass for mat3 but not for mat2x4.
TEST(ProbeTypes, NameTheirScalarColumnsAndRows) {
    struct Case {
        const char* name;
        bool shown;
        ProbeScalar scalar;
        int columns;
        int rows;
    };
    const Case cases[] = {
        {"float", true, ProbeScalar::floating, 1, 1},   {"vec3", true, ProbeScalar::floating, 1, 3},
        {"ivec2", true, ProbeScalar::integer, 1, 2},    {"uvec4", true, ProbeScalar::unsigned_integer, 1, 4},
        {"bool", true, ProbeScalar::boolean, 1, 1},     {"bvec3", true, ProbeScalar::boolean, 1, 3},
        {"mat3", true, ProbeScalar::floating, 3, 3},    {"mat2x4", true, ProbeScalar::floating, 2, 4},
        {"sampler2D", false, ProbeScalar::floating, 0, 0}, {"vec5", false, ProbeScalar::floating, 0, 0},
        {"dvec3", false, ProbeScalar::floating, 0, 0},  {"Light", false, ProbeScalar::floating, 0, 0},
    };
    for (const Case& c : cases) {
        ProbeType type;
        // The return value says whether the name is a type the probe can show. Names it refuses,
        // such as sampler2D or the non-existent vec5, have filler in the remaining fields of their
        // row, which is why those are compared under c.shown.
        ASSERT_EQ(ProbeTypeOf(c.name, type), c.shown) << c.name;
        if (c.shown) {
            EXPECT_EQ(type.scalar, c.scalar) << c.name;
            EXPECT_EQ(type.columns, c.columns) << c.name;
            EXPECT_EQ(type.rows, c.rows) << c.name;
        }
    }
}

// Element i is line i + 1 of the text, without its newline. An empty line stays as an empty
// string, which keeps later indices right, while the newline that ends the text adds no extra
// element: vertexBlock gives 26.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The student's lines after "#line 2" in the instrumented text, up to the
// probe's own main.
std::vector<std::string> StudentLines(const std::string& instrumented) {
    const std::vector<std::string> all = SplitLines(instrumented);
    std::vector<std::string> lines{all.front()};
    bool inStudent = false;
    for (const std::string& line : all) {
        if (line == "#undef main") {
            break;
        }
        if (inStudent) {
            lines.push_back(line);
        }
        // Set after the push above, so the directive itself is not collected and the next line is
        // the first to be added.
        inStudent = inStudent || line == "#line 2";
    }
    return lines;
}

TEST(InstrumentBlock, WritesAfterTheStatementAndKeepsEveryLineAtItsNumber) {
    struct Case {
        unsigned line;
        ProbeStage stage;
        const char* written;  // the line as instrumented
    };
    const Case cases[] = {
        {18, ProbeStage::vertex, "                  0.0); kelmiraProbeWrite(diffuse);"},
        {19, ProbeStage::vertex,
         "    if (diffuse > 0.5) theColor.xy = vec2(diffuse); else { theColor = n; kelmiraProbeWrite(theColor); }"},
        {21, ProbeStage::fragment, "    int k = 0; k++; kelmiraProbeWrite(k);"},
        {13, ProbeStage::geometry, "    gl_Position = modelviewMatrix * vec4(vertPos, 1.0); kelmiraProbeWrite(gl_Position);"},
    };
    const std::vector<std::string> original = SplitLines(vertexBlock);
    for (const Case& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.line));
        const ProbeSite site = FindProbeSite(vertexBlock, c.line);
        ASSERT_EQ(site.error, "");
        const std::string text = InstrumentBlock(vertexBlock, site, c.stage, 1);
        const std::vector<std::string> lines = StudentLines(text);
        // Must hold before the loop, which uses the same index into both vectors. A line added or
        // lost inside the block would shift those after it.
        ASSERT_EQ(lines.size(), original.size()) << text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i], i + 1 == site.line ? std::string(c.written) : original[i]) << "line " << i + 1;
        }
        EXPECT_NE(text.find("#define main kelmiraProbeMain\n#line 2\n"), std::string::npos);
        // None of these cases writes a mat3, so finding this overload shows that the helpers are
        // not cut down to the type being probed.
        EXPECT_NE(text.find("void kelmiraProbeWrite(highp mat3 m)"), std::string::npos) << "every overload";
        // Comparing two booleans checks both directions: the macro must be present for a geometry
        // shader and absent for the other stages. The output declaration below is tested the same
        // way for the fragment stage.
        EXPECT_EQ(text.find("#define EmitVertex() kelmiraProbeEmit()") != std::string::npos,
                  c.stage == ProbeStage::geometry);
        EXPECT_EQ(text.find("out highp uvec4 kelmiraProbeOut;") != std::string::npos, c.stage == ProbeStage::fragment);
    }
}

// A global declaration has no place after it where a call could stand, so the write becomes the
// first statement of the probe's main, which then calls the renamed one. The #undef has to come
// first, or this new main would be renamed too.
TEST(InstrumentBlock, WritesAGlobalLineAsMainBegins) {
    const ProbeSite site = FindProbeSite(vertexBlock, 9);
    const std::string text = InstrumentBlock(vertexBlock, site, ProbeStage::fragment, 2);
    EXPECT_NE(text.find("#undef main\nvoid main()\n{\n    kelmiraProbeWrite(lightDir);\n    kelmiraProbeMain();\n"),
              std::string::npos)
        << text;
    // The location is the last argument given to InstrumentBlock, here 2.
    EXPECT_NE(text.find("layout(location = 2) out highp uvec4 kelmiraProbeOut;"), std::string::npos);
    EXPECT_EQ(StudentLines(text), SplitLines(vertexBlock)) << "no line of the block's own is changed";
}

// GLSL ES takes two fragment outputs only when both have a location: the
// block's own gets 0 (the probe's is from 1 up); desktop GLSL assigns one.
TEST(InstrumentBlock, GivesAGlslEsFragmentOutputALocation) {
    const std::string es = "#version 300 es\nprecision mediump float;\nout vec4 fragColor;\nvoid main()\n{\n"
                           "    fragColor = vec4(1.0);\n}\n";
    const ProbeSite site = FindProbeSite(es, 6);
    ASSERT_EQ(site.error, "");
    const std::vector<std::string> lines = SplitLines(InstrumentBlock(es, site, ProbeStage::fragment, 1));
    // The search wants an element equal to the whole line, so the qualifier must be put in front
    // of the declaration on the same line, leaving the line count alone. The desktop check below
    // relies on the same equality: an added layout would make the plain declaration impossible to
    // find.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "layout(location = 0) out vec4 fragColor;"), lines.end());
    const std::string desktop = "#version 330 core\nout vec4 fragColor;\nvoid main()\n{\n    fragColor = vec4(1.0);\n}\n";
    const std::vector<std::string> same =
        SplitLines(InstrumentBlock(desktop, FindProbeSite(desktop, 5), ProbeStage::fragment, 1));
    EXPECT_NE(std::find(same.begin(), same.end(), "out vec4 fragColor;"), same.end());
}

// The search starts at 1 even when nothing names location 0, leaving 0 for the block's own output.
TEST(FreeFragmentLocation, IsTheFirstFromOneNoLayoutNames) {
    EXPECT_EQ(FreeFragmentLocation("out vec4 fragColor;\n"), 1);
    EXPECT_EQ(FreeFragmentLocation("layout (location = 1) out vec4 a;\n"), 2);
    // Locations 0 and 2 are taken, so the gap at 1 is the answer and not one past the highest. The
    // spelling without spaces, location=0, is covered here as well.
    EXPECT_EQ(FreeFragmentLocation("layout(location=0) out vec4 a;\nlayout(location = 2) out vec4 b;\n"), 1);
    EXPECT_EQ(FreeFragmentLocation("layout(location = 1) out vec4 a;\nlayout(location = 2) out vec4 b;\n"), 3);
}

}  // namespace
