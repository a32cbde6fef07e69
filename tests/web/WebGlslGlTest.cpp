// The page's normals program (PagePrograms.h: KelmiraWeb.glsl's
// vertexShader_NormalLines with Kelmira.glsl's fragmentShader_simple) built
// by the desktop's own start-up and reload on the desktop's GL: its GLSL is
// written in the desktop dialect, so it compiles and links here as it does
// in the browser after the version line is rewritten, and it has every
// uniform the page's shims and the frame set.
#include "AppState.h"
#include "GlTestContext.h"
#include "PagePrograms.h"
#include "SceneHarness.h"
#include "ShaderReload.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

namespace {

// The uniforms of the normals program that the frame and the page's shims set.
void ExpectThePageUniforms(GLuint program) {
    for (const char* name : {"projectionMatrix", "modelviewMatrix", "cullBackFaces", "meshTriangles", "meshPositions",
                             "meshNormals", "firstTriangle", "stripMode", "hasNormals", "constantNormal"}) {
        EXPECT_NE(glGetUniformLocation(program, name), -1) << name;
    }
    // A block that reads endsPerTriangle is drawn the older, slower way.
    EXPECT_EQ(glGetUniformLocation(program, "endsPerTriangle"), -1);
    // The page's two blocks, and no geometry shader.
    GLint attached = 0;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 2);
}

TEST(WebNormalsProgram, CompilesAndLinksWithTheUniformsThePageSets) {
    UseNormalsProgramBlocks(pageNormalsBlocks);  // as the page's main does before the start-up
    RequireScene();
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_NE(programPlain, 0u);
    ASSERT_NE(programNormals, 0u);
    ExpectThePageUniforms(programNormals);
    EXPECT_FALSE(GetShaderFileStatus().hasErrors);
    EXPECT_EQ(DrainGlErrors(), 0);
}

// A reload empties the registry and reads Kelmira.glsl alone: the page's
// blocks are read again from their own file.
TEST(WebNormalsProgram, AReloadBuildsItAgainFromThePageBlocks) {
    UseNormalsProgramBlocks(pageNormalsBlocks);
    RequireScene();
    if (HasFatalFailure()) {
        return;
    }
    const GLuint before = programNormals;
    ASSERT_TRUE(ReloadShaderFile(glfwGetTime()));
    EXPECT_NE(programNormals, before);
    ASSERT_NE(programNormals, 0u);
    ExpectThePageUniforms(programNormals);
    EXPECT_EQ(glIsProgram(before), GL_FALSE);  // the build it replaced is deleted
    EXPECT_EQ(DrainGlErrors(), 0);
}

}  // namespace
