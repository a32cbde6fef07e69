// The page's normals program (KelmiraWeb.glsl's vertexShader_NormalLines with
// Kelmira.glsl's fragmentShader_simple) on the desktop's GL: its GLSL is
// written in the desktop dialect, so it compiles and links here as it does
// in the browser after the version line is rewritten, and it has every
// uniform the page's shims and the frame set.
#include "GlShaderMgr.h"
#include "GlTestContext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WebNormalsProgram, CompilesAndLinksWithTheUniformsThePageSets) {
    RequireGlContext();
    if (HasFatalFailure()) {
        return;
    }
    GlShaderMgr::ClearShdrInfo();
    ASSERT_TRUE(GlShaderMgr::LoadShaderSource(KELMIRA_ASSETS_DIR "/Kelmira.glsl"));
    ASSERT_TRUE(GlShaderMgr::LoadShaderSource(KELMIRA_ASSETS_DIR "/KelmiraWeb.glsl"));
    const char* const vertex[1] = {"vertexShader_NormalLines"};
    const char* const fragment[1] = {"fragmentShader_simple"};
    const GLuint shaders[2] = {GlShaderMgr::CompileShader(1, vertex), GlShaderMgr::CompileShader(1, fragment)};
    ASSERT_NE(shaders[0], 0u);
    ASSERT_NE(shaders[1], 0u);
    const GLuint program = GlShaderMgr::LinkShaderProgram(2, shaders);
    ASSERT_NE(program, 0u);
    for (const char* name : {"projectionMatrix", "modelviewMatrix", "drawEdges", "cullBackFaces", "meshTriangles",
                             "meshPositions", "meshNormals", "firstTriangle", "stripMode", "hasNormals",
                             "constantNormal"}) {
        EXPECT_NE(glGetUniformLocation(program, name), -1) << name;
    }
    EXPECT_EQ(DrainGlErrors(), 0);
}

}  // namespace
