// The uncovered scene's line: which line of the vertex block it names (the
// last statement that assigns gl_Position, as the probe finds statements, so
// a comment, a read of gl_in[i].gl_Position or a second statement on the
// line do not fool it) and its words.
#include "SceneCoverage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PositionCase {
    const char* name;
    const char* body;
    unsigned beginLine;
    unsigned expected;
};

TEST(GlPositionLine, IsTheFileLineOfTheLastAssignment) {
    const PositionCase cases[] = {
        {"the plain block, swapped matrices",
         "#version 330 core\n"
         "uniform mat4 projectionMatrix;\n"
         "uniform mat4 modelviewMatrix;\n"
         "in vec3 vertPos;\n"
         "void main() {\n"
         "    gl_Position = modelviewMatrix * (projectionMatrix * vec4(vertPos, 1.0));\n"
         "}\n",
         17, 23},
        {"the last of two, on a line of two statements",
         "#version 330 core\n"
         "void main() {\n"
         "    gl_Position = vec4(0.0);\n"
         "    float a = 1.0; gl_Position = vec4(a);\n"
         "}\n",
         60, 64},
        {"a comment and a read are not assignments",
         "#version 330 core\n"
         "void main() {\n"
         "    gl_Position = vec4(1.0);\n"
         "    // gl_Position = vec4(0.0);\n"
         "    vec4 p = gl_Position;\n"
         "}\n",
         0, 3},
        {"none", "#version 330 core\nvoid main() {\n    vec4 p = vec4(0.0);\n}\n", 10, 0},
        {"empty", "", 10, 0},
    };
    for (const PositionCase& c : cases) {
        EXPECT_EQ(GlPositionLine(c.body, c.beginLine), c.expected) << c.name;
    }
}

TEST(UncoveredSceneLine, NamesTheLineToProbe) {
    EXPECT_EQ(UncoveredSceneLine(34),
              "the scene's parts cover no pixel of the picture: probe gl_Position (line 34) to see where they go");
    EXPECT_EQ(UncoveredSceneLine(0),
              "the scene's parts cover no pixel of the picture: probe gl_Position to see where they go");
}

TEST(CoverageVertexBlock, IsTheBlockThatDrawsTheModesTriangles) {
    EXPECT_STREQ(CoverageVertexBlock(0), "vertexShader_PosColorOnly2");
    EXPECT_STREQ(CoverageVertexBlock(1), "vertexShader_PosColorNormalInfo");
    EXPECT_STREQ(CoverageVertexBlock(2), "vertexShader_PosColorOnly2");
}

}  // namespace
