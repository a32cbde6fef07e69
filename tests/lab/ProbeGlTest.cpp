// The probe of a line of Kelmira.glsl on a real GL (Mesa), against what the
// frame itself shows and what the pick worked out: the fragColor line is the
// picture's pixel, the gl_Position line's corners are the pick's clip
// coordinates, a varying interpolated from the corners is what the fragment
// stage receives, a geometry line's vertices are the ones it emitted, and
// the picture is the same with a probe as without. Each test runs in a
// process of its own, right after the Lab's start-up, with the animation
// stopped so that every frame is the same.
#include "GlslScan.h"
#include "Inspector.h"
#include "LabApp.h"
#include "LabOptions.h"
#include "LabTestSupport.h"
#include "LabWindow.h"
#include "PartShades.h"
#include "ShaderProbe.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Image = std::vector<unsigned char>;  // RGB, top row first

// Lines of the shipped Kelmira.glsl.
constexpr int plainPositionLine = 34;  // gl_Position = projectionMatrix * (modelviewMatrix * ...)
constexpr int plainColorLine = 39;     // theColor = vertColor * (ambient + ...)
constexpr int fragColorLine = 53;      // fragColor = vec4(theColor, 1.0)
constexpr int normalsPositionLine = 78;
constexpr int normalColorLine = 131;   // theColor = normalColor, before each normal's vertex
constexpr int cornerPositionLine = 132;  // gl_Position = gl_in[i].gl_Position
constexpr int normalMatrixLine = 36;     // mat3 normalMatrix = transpose(inverse(mat3(modelviewMatrix)))
constexpr int drawEdgesLine = 104;       // uniform int drawEdges

constexpr Color normalsYellow = {1.0f, 1.0f, 0.0f};  // the shipped geometry shader's

GLFWwindow* StartStillLab(const std::string& keys) {
    GLFWwindow* window = StartLabWith({"--screenshot", MakeTempDir() + "/unused.png", "--no-overlay"});
    if (window == nullptr || !DrawOffscreen(window, 800, 600)) {
        return nullptr;
    }
    PressKeys(window, "r " + keys);
    LabFrame();
    return window;
}

// The next frame picks (x, y), GL's convention, and probes `line` there.
const ProbeResult* ProbeAt(int x, int y, int line) {
    FrameInspection f;
    f.record = true;
    f.pick = true;
    f.pickX = x;
    f.pickY = y;
    f.probeLine = line;
    InspectNextFrame(f);
    LabFrame();
    return LastProbe();
}

const unsigned char* PixelOf(const Image& frame, int x, int y) {
    return &frame[3 * (static_cast<std::size_t>(599 - y) * 800u + static_cast<std::size_t>(x))];
}

bool Drawn(const Image& frame, int x, int y) {
    const unsigned char* p = PixelOf(frame, x, y);
    return p[0] + p[1] + p[2] > 0;
}

// The drawn pixels of a grid over the scene.
std::vector<std::pair<int, int>> DrawnPixels(const Image& frame, int step) {
    std::vector<std::pair<int, int>> pixels;
    for (int y = 3; y < 600; y += step) {
        for (int x = 2; x < 800; x += step) {
            if (Drawn(frame, x, y)) {
                pixels.emplace_back(x, y);
            }
        }
    }
    return pixels;
}

double Scale(double x) { return std::max(1.0, std::fabs(x)); }

struct ModeCase {
    const char* name;
    const char* keys;
    int atLeast;  // pixels compared
    bool edges;   // mode 1: the pick finds the triangles' edges the geometry shader draws
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class ProbeFragColor : public testing::TestWithParam<ModeCase> {};

// The fragment stage's fragColor at a pixel is the colour the picture has
// there (to the 8 bits it keeps), in every normal mode; and the picture is
// the same, byte for byte, after all those probes and in the frame after
// them, with no GL error. A normal's line is left
// out: the pick finds triangles, and the line over one may be another
// draw's.
TEST_P(ProbeFragColor, IsThePicturesPixel) {
    const ModeCase& c = GetParam();
    GLFWwindow* window = StartStillLab(c.keys);
    ASSERT_NE(window, nullptr);
    const Image frame = ReadPixelsTopDown(800, 600);
    int compared = 0;
    int noFragment = 0;
    const bool edges = c.edges;
    const std::vector<std::pair<int, int>> pixels = DrawnPixels(frame, edges ? 3 : 17);
    for (const auto& [x, y] : pixels) {
        const unsigned char* shown = PixelOf(frame, x, y);
        if (IsShadeOf(normalsYellow, shown[0], shown[1], shown[2])) {
            continue;
        }
        const ProbeResult* probe = ProbeAt(x, y, fragColorLine);
        ASSERT_NE(probe, nullptr);
        SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
        if (LastPick()->draw == 0) {
            EXPECT_EQ(probe->error, "no part of the scene is drawn at the picked pixel");
            continue;
        }
        if (edges && probe->error == "the picked draw's shaders leave no fragment at the pixel") {
            ++noFragment;  // the edge the ID pass drew as a triangle's line, the geometry shader a pixel aside
            continue;
        }
        ASSERT_EQ(probe->error, "");
        EXPECT_EQ(probe->variable, "fragColor");
        EXPECT_EQ(probe->stage, ProbeStage::fragment);
        ASSERT_TRUE(probe->hasValue);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(std::lround(probe->value.components[k] * 255.0), shown[k], 1) << "component " << k;
        }
        EXPECT_EQ(probe->value.components[3], 1.0);
        ++compared;
    }
    EXPECT_GE(compared, c.atLeast);
    EXPECT_LE(noFragment, compared / 4);
    EXPECT_TRUE(ReadPixelsTopDown(800, 600) == frame) << "a probe changed the picture";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    LabFrame();
    EXPECT_TRUE(ReadPixelsTopDown(800, 600) == frame) << "a probe left GL's state changed for the next frame";
}

INSTANTIATE_TEST_SUITE_P(NormalModes, ProbeFragColor,
                         testing::Values(ModeCase{"Plain", "w", 100, false}, ModeCase{"NormalsAndEdges", "w n", 50, true},
                                         ModeCase{"NormalsThenPlain", "w n n", 100, false}),
                         [](const testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

struct PositionCase {
    const char* name;
    const char* keys;
    int line;
    int step;  // of the grid of pixels; mode 1's picks lie on lines only
};

void PrintTo(const PositionCase& c, std::ostream* out) { *out << c.name; }

class ProbeGlPosition : public testing::TestWithParam<PositionCase> {};

// A vertex block's gl_Position at the picked triangle's corners is the clip
// coordinates the pick worked out on the CPU from the uploaded matrices, in
// the same order (the GPU's single precision against double: z is the
// difference of two terms as large as w).
TEST_P(ProbeGlPosition, CornersAreThePicksClipCoordinates) {
    const PositionCase& c = GetParam();
    GLFWwindow* window = StartStillLab(c.keys);
    ASSERT_NE(window, nullptr);
    const Image frame = ReadPixelsTopDown(800, 600);
    int compared = 0;
    for (const auto& [x, y] : DrawnPixels(frame, c.step)) {
        const ProbeResult* probe = ProbeAt(x, y, c.line);
        const PickResult* pick = LastPick();
        if (pick == nullptr || pick->draw == 0) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
        ASSERT_NE(probe, nullptr);
        ASSERT_EQ(probe->error, "");
        EXPECT_EQ(probe->variable, "gl_Position");
        ASSERT_TRUE(probe->hasCorners);
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < 4; ++k) {
                const double cpu = pick->vertices[i].clip[k];
                EXPECT_NEAR(probe->corners[i].components[k], cpu, 2e-6 * Scale(pick->vertices[i].clip[3]))
                    << "corner " << i << " [" << k << "]";
            }
        }
        ++compared;
    }
    EXPECT_GE(compared, 10);
}

INSTANTIATE_TEST_SUITE_P(VertexBlocks, ProbeGlPosition,
                         testing::Values(PositionCase{"Plain", "w", plainPositionLine, 23},
                                         PositionCase{"Normals", "w n", normalsPositionLine, 5}),
                         [](const testing::TestParamInfo<PositionCase>& info) { return info.param.name; });

// The vertex stage's theColor, interpolated at the pixel from its corners
// perspective-correct, is the theColor the fragment stage receives there
// (its fragColor's red, green and blue).
TEST(ProbeVarying, InterpolatedIsWhatTheFragmentStageReceives) {
    GLFWwindow* window = StartStillLab("w");
    ASSERT_NE(window, nullptr);
    const Image frame = ReadPixelsTopDown(800, 600);
    int compared = 0;
    double worst = 0;
    for (const auto& [x, y] : DrawnPixels(frame, 19)) {
        const ProbeResult* vertex = ProbeAt(x, y, plainColorLine);
        if (LastPick()->draw == 0) {
            continue;
        }
        ASSERT_EQ(vertex->error, "");
        const ProbeResult atVertex = *vertex;
        const ProbeResult* fragment = ProbeAt(x, y, fragColorLine);
        ASSERT_EQ(fragment->error, "");
        for (int k = 0; k < 3; ++k) {
            worst = std::max(worst, std::fabs(atVertex.value.components[k] - fragment->value.components[k]));
        }
        ++compared;
    }
    EXPECT_GE(compared, 100);
    EXPECT_LT(worst, 2e-6) << "the largest difference";
}

// In normal mode 1, at a pixel of a normal's line: the geometry shader's
// theColor is the normals' yellow there and at each of the ten vertices it
// emitted for the primitive; its corner positions are the pick's clip
// coordinates, at the first vertex of each normal.
TEST(ProbeGeometry, AtANormalsLineIsWhatItEmitted) {
    GLFWwindow* window = StartStillLab("w n");
    ASSERT_NE(window, nullptr);
    const Image frame = ReadPixelsTopDown(800, 600);
    int found = 0;
    for (const auto& [x, y] : DrawnPixels(frame, 1)) {
        const unsigned char* shown = PixelOf(frame, x, y);
        if (found >= 5 || !IsShadeOf(normalsYellow, shown[0], shown[1], shown[2]) || (x + y) % 5 != 0) {
            continue;
        }
        const ProbeResult* color = ProbeAt(x, y, normalColorLine);
        if (LastPick()->draw == 0 || !color->hasValue || color->value.components[2] != 0.0) {
            continue;  // not a pick, or the edge's white lies over the yellow there
        }
        SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
        ASSERT_EQ(color->error, "");
        EXPECT_EQ(color->stage, ProbeStage::geometry);
        EXPECT_EQ(color->value.components[0], 1.0);
        EXPECT_EQ(color->value.components[1], 1.0);
        ASSERT_EQ(color->emitted.size(), 10u) << "3 normals of 2 vertices, 4 for the edges";
        for (const ProbeValue& v : color->emitted) {
            EXPECT_TRUE(v.ran);
            EXPECT_EQ(v.components[0], 1.0);
            EXPECT_EQ(v.components[2], 0.0);
        }
        const PickResult pick = *LastPick();
        const ProbeResult* corner = ProbeAt(x, y, cornerPositionLine);
        ASSERT_EQ(corner->emitted.size(), 10u);
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < 4; ++k) {
                const double cpu = pick.vertices[i].clip[k];
                EXPECT_NEAR(corner->emitted[static_cast<std::size_t>(2 * i)].components[k], cpu,
                            2e-6 * Scale(pick.vertices[i].clip[3]));
            }
        }
        ++found;
    }
    EXPECT_GE(found, 1);
}

// A matrix, a column a pass: the vertex stage's normal matrix takes each
// corner's normal to the eye-space normal the pick worked out (EyeNormal).
TEST(ProbeMatrix, ColumnsTakeTheNormalToEyeSpace) {
    GLFWwindow* window = StartStillLab("w");
    ASSERT_NE(window, nullptr);
    const Image frame = ReadPixelsTopDown(800, 600);
    int compared = 0;
    for (const auto& [x, y] : DrawnPixels(frame, 29)) {
        const ProbeResult* probe = ProbeAt(x, y, normalMatrixLine);
        const PickResult* pick = LastPick();
        if (pick->draw == 0 || !pick->hasNormals) {
            continue;  // the floor's normal is a constant attribute
        }
        SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
        ASSERT_EQ(probe->error, "");
        EXPECT_EQ(probe->type.columns, 3);
        for (int i = 0; i < 3; ++i) {
            const double* m = probe->corners[i].components;  // columns of 4 slots, 3 used
            double n[3] = {};
            for (int row = 0; row < 3; ++row) {
                for (int col = 0; col < 3; ++col) {
                    n[row] += m[4 * col + row] * pick->normals[i][col];
                }
            }
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(n[k] / length, pick->eyeNormals[i][k], 1e-5) << "corner " << i;
            }
        }
        ++compared;
    }
    EXPECT_GE(compared, 10);
}

// A uniform's declaration in the geometry block gives the value the frame
// set: drawEdges is 1 in normal mode 1, at every vertex emitted.
TEST(ProbeGeometry, AUniformsDeclarationIsItsValue) {
    GLFWwindow* window = StartStillLab("w n");
    ASSERT_NE(window, nullptr);
    const Image frame = ReadPixelsTopDown(800, 600);
    for (const auto& [x, y] : DrawnPixels(frame, 5)) {
        const ProbeResult* probe = ProbeAt(x, y, drawEdgesLine);
        if (LastPick()->draw == 0) {
            continue;
        }
        ASSERT_EQ(probe->error, "");
        EXPECT_EQ(probe->variable, "drawEdges");
        EXPECT_EQ(probe->type.scalar, ProbeScalar::integer);
        ASSERT_FALSE(probe->emitted.empty());
        for (const ProbeValue& v : probe->emitted) {
            EXPECT_EQ(v.components[0], 1.0);
        }
        return;
    }
    FAIL() << "no pixel picked a triangle's edge";
}

// The compiler places a mistake in the instrumented block where it places
// it in the block itself: the same line and column.
TEST(ProbeInstrumenting, KeepsTheCompilersLinesAndColumns) {
    GLFWwindow* window = StartStillLab("");
    ASSERT_NE(window, nullptr);
    const char* const block =
        "#version 330 core\n"
        "out vec4 fragColor;\n"
        "void main()\n"
        "{\n"
        "    vec3 c = vec3(1.0);\n"
        "    fragColor = vec4(theColour, 1.0);\n"
        "}\n";
    auto firstError = [](const std::string& text) {
        const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
        const char* source = text.c_str();
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        char log[4096] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        const std::string all(log);
        return all.substr(0, all.find('\n'));
    };
    for (unsigned line : {5u, 6u}) {
        const ProbeSite site = FindProbeSite(block, line);
        ASSERT_EQ(site.error, "");
        const std::string original = firstError(block);
        EXPECT_EQ(original.rfind("0:6(", 0), 0u) << original;
        EXPECT_EQ(firstError(InstrumentBlock(block, site, ProbeStage::fragment, 1)), original) << "line " << line;
    }
}

// The page's GLSL ES links two fragment outputs only when both have a
// location (browsers hold to it; Mesa does not): the instrumented block,
// which gives the block's own one, builds as GLSL ES.
TEST(ProbeInstrumenting, LocatesAGlslEsFragmentOutput) {
    GLFWwindow* window = StartStillLab("");
    ASSERT_NE(window, nullptr);
    auto links = [](const std::string& fragment) {
        const std::string vertex = "#version 300 es\nvoid main()\n{\n    gl_Position = vec4(0.0);\n}\n";
        const GLuint program = glCreateProgram();
        for (const auto& [type, text] : {std::pair<GLenum, std::string>{GL_VERTEX_SHADER, vertex},
                                         std::pair<GLenum, std::string>{GL_FRAGMENT_SHADER, fragment}}) {
            const GLuint shader = glCreateShader(type);
            const char* source = text.c_str();
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        glDeleteProgram(program);
        return linked != 0;
    };
    const std::string es = "#version 300 es\nprecision mediump float;\nout vec4 fragColor;\nvoid main()\n{\n"
                           "    fragColor = vec4(0.5);\n}\n";
    EXPECT_TRUE(links(InstrumentBlock(es, FindProbeSite(es, 6), ProbeStage::fragment, 1)));
}

}  // namespace
