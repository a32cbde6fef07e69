// A real draw of each shape into an offscreen target: the outside shows where
// the transform puts it, from the front, the top and the bottom.
#include "GlGeomCylinder.h"
#include "GlGeomSphere.h"
#include "GlTestContext.h"
#include "OffscreenTarget.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

namespace {

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 2) in vec3 normal;
uniform mat4 transform;
out vec3 colour;
void main() {
    colour = normal * 0.5 + 0.5;
    gl_Position = transform * vec4(position, 1.0);
})";
const char* const kFragmentShader = R"(#version 330 core
in vec3 colour;
out vec4 fragColour;
void main() { fragColour = vec4(colour, 1.0); })";

GLuint CompileShader(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_EQ(ok, GL_TRUE) << "test shader does not compile";
    return shader;
}

// A 64x64 colour + depth framebuffer with a program that colours each
// fragment by its interpolated object-space normal, n * 0.5 + 0.5.
class OffscreenDraw : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    void SetUp() override {
        RequireGlContext();
        DrainGlErrors();
        std::string error;
        ASSERT_TRUE(target.Create(kSize, kSize, error)) << error;
        glViewport(0, 0, kSize, kSize);

        const GLuint vs = CompileShader(GL_VERTEX_SHADER, kVertexShader);
        const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        ASSERT_EQ(linked, GL_TRUE);
        glUseProgram(program);
        transformLoc = glGetUniformLocation(program, "transform");

        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
    }

    void TearDown() override {
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glUseProgram(0);
        glDeleteProgram(program);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        EXPECT_EQ(DrainGlErrors(), 0);
    }

    // Object -> clip: rotate about x by `quarterTurns` * 90 degrees, scale by
    // 0.5, move to x = +0.4; z is flipped so that +z faces the viewer.
    void SetTransform(int quarterTurns) {
        const float c = quarterTurns == 0 ? 1.0f : 0.0f;
        const float s = quarterTurns == 0 ? 0.0f : (quarterTurns > 0 ? 1.0f : -1.0f);
        // Rotation about x: y' = c y - s z, z' = s y + c z; columns of the matrix.
        const float m[16] = {0.5f, 0.0f,      0.0f,      0.0f,  // x
                             0.0f, 0.5f * c,  -0.5f * s, 0.0f,  // y
                             0.0f, -0.5f * s, -0.5f * c, 0.0f,  // z
                             0.4f, 0.0f,      0.0f,      1.0f};
        glUniformMatrix4fv(transformLoc, 1, GL_FALSE, m);
    }

    void Clear() {
        const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const GLfloat far = 1.0f;
        glClearBufferfv(GL_COLOR, 0, black);
        glClearBufferfv(GL_DEPTH, 0, &far);
    }

    std::array<int, 4> Pixel(int x, int y) {
        std::array<unsigned char, 4> rgba{};
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    // The shape covers its centre pixel (44, 32) with the outward normal
    // `facing` (object space) and leaves the mirrored place and the space
    // above it empty.
    ::testing::AssertionResult ShowsOutsideAt(const std::array<float, 3>& facing) {
        const std::array<int, 4> centre = Pixel(44, 32);
        if (centre[3] != 255) {
            return ::testing::AssertionFailure() << "nothing drawn at the shape's centre";
        }
        for (int k = 0; k < 3; ++k) {
            const int want = static_cast<int>((facing[k] * 0.5f + 0.5f) * 255.0f + 0.5f);
            if (std::abs(centre[k] - want) > 26) {
                return ::testing::AssertionFailure() << "centre shows normal component " << k << " as " << centre[k]
                                                     << ", want " << want << ": the inside or the far side is shown";
            }
        }
        if (Pixel(19, 32)[3] != 0 || Pixel(44, 54)[3] != 0) {
            return ::testing::AssertionFailure() << "drawn outside the place the transform puts it";
        }
        return ::testing::AssertionSuccess();
    }

    // Seen from the front, turned to show its top, and turned to show its
    // bottom: each time the outside faces the viewer.
    template <typename Mesh>
    void ExpectOutsideFromFrontTopAndBottom(Mesh& mesh) {
        struct View {
            int quarterTurns;
            std::array<float, 3> facing;
        };
        for (const View view : {View{0, {0, 0, 1}}, View{1, {0, 1, 0}}, View{-1, {0, -1, 0}}}) {
            SCOPED_TRACE(view.quarterTurns);
            Clear();
            SetTransform(view.quarterTurns);
            mesh.Render();
            EXPECT_TRUE(ShowsOutsideAt(view.facing));
        }
    }

    OffscreenTarget target;  // lives as long as the test's context
    GLuint program = 0;
    GLint transformLoc = -1;
};

TEST_F(OffscreenDraw, SphereShowsItsOutsideWhereTheTransformPutsIt) {
    GlGeomSphere sphere(32, 16);
    sphere.InitializeAttribLocations(0, 2, -1);
    ExpectOutsideFromFrontTopAndBottom(sphere);
    sphere.ReleaseGlObjects();
}

TEST_F(OffscreenDraw, CylinderShowsItsSideAndBothCapsFromOutside) {
    GlGeomCylinder cylinder(32, 4, 3);
    cylinder.InitializeAttribLocations(0, 2, -1);
    ExpectOutsideFromFrontTopAndBottom(cylinder);
    cylinder.ReleaseGlObjects();
}

}  // namespace
