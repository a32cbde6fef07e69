// The scene's start-up on a real GL (Mesa): both programs linked, the shader
// culling in step with GL's, the figure's start resolution, the viewport and
// the projection upload. Each test runs in a process of its own, right after
// the program's start-up.
#include "AppState.h"
#include "Camera.h"
#include "SceneGlTest.h"
#include "SceneSetup.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

TEST_F(SceneTest, SetupLinksBothProgramsSharingTheFragmentShaderWithoutErrors) {
    EXPECT_EQ(SetupOutput().find("ERROR"), std::string::npos) << SetupOutput();
    ASSERT_NE(programPlain, 0u);
    ASSERT_NE(programNormals, 0u);
    // Room for four names, more than either program should have, so an extra attached shader shows
    // in the counts below instead of being cut off.
    GLuint plain[4] = {};
    GLuint normals[4] = {};
    GLsizei numPlain = 0;
    GLsizei numNormals = 0;
    glGetAttachedShaders(programPlain, 4, &numPlain, plain);
    glGetAttachedShaders(programNormals, 4, &numNormals, normals);
    ASSERT_EQ(numPlain, 2);
    ASSERT_EQ(numNormals, 3);
    // The last name of each list is compared: a shader object attached to both programs has the
    // same name in both.
    EXPECT_EQ(plain[1], normals[2]) << "fragment shader compiled twice";
    // GL gives -1 for a uniform that is missing or that the linker dropped as unused, so this also
    // shows that each one is active in its program.
    for (GLint loc : {projMatLocPlain, modelviewMatLocPlain, projMatLocNormals, modelviewMatLocNormals, drawEdgesLoc,
                      cullBackFacesLoc}) {
        EXPECT_GE(loc, 0);
    }
}

TEST_F(SceneTest, SetupStartsTheShaderCullingInStepWithGlCulling) {
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    // The uniform is state of the program object, separate from GL's own cull switch, so the two
    // agree only if both are set.
    EXPECT_EQ(ReadUniformInt(programNormals, cullBackFacesLoc), 1);
}

TEST_F(SceneTest, SetupGivesTheFigureTheStartResolution) {
    EXPECT_EQ(figureSphere.GetNumElements(), SphereElements(4));
    EXPECT_EQ(figureSphere.GetNumVertices(), 4 * 3 + 2);
    EXPECT_EQ(figureCylinder.GetNumElements(), 264);
}

TEST_F(SceneTest, StartUpAppliesTheFramebufferSizeOnce) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Entries 0 and 1 are the viewport's origin; 2 and 3 are its width and height.
    EXPECT_EQ(viewport[2], sceneWidth);
    EXPECT_EQ(viewport[3], sceneHeight);
    MatR4 expected;
    SetProjection(expected, sceneWidth, sceneHeight);
    std::array<float, 16> got{};
    glGetUniformfv(programPlain, projMatLocPlain, got.data());
    // Exact equality works because the double matrix is narrowed to float in column order before
    // the comparison.
    EXPECT_EQ(got, FloatColumns(expected));
}

TEST_F(SceneTest, FramebufferSizeSetsViewportAndUploadsProjectionToBothPrograms) {
    const std::string out = StdoutOf([] { SetViewportAndProjection(1600, 600); });
    EXPECT_EQ(out, "");
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1600);
    EXPECT_EQ(viewport[3], 600);
    MatR4 expected;
    SetProjection(expected, 1600, 600);
    const std::array<float, 16> want = FloatColumns(expected);
    // At 1600x600 the half height stays 6 and the half width is 6 * 1600 / 600 = 16, so the entry
    // is 20 / 16 = 1.25.
    EXPECT_EQ(want[0], 1.25f);
    // Uniform values belong to one program each, so an upload to one leaves the other's projection
    // as it was.
    for (auto [program, location] :
         {std::pair{programPlain, projMatLocPlain}, std::pair{programNormals, projMatLocNormals}}) {
        std::array<float, 16> got{};
        glGetUniformfv(program, location, got.data());
        EXPECT_EQ(got, want) << "program " << program;
    }
}

TEST_F(SceneTest, FramebufferSizeWithoutProgramsSetsOnlyTheViewport) {
    // Nothing restores these globals, since each test has its own process.
    programPlain = 0;
    programNormals = 0;
    GlSpy spy;
    const std::string out = StdoutOf([] { SetViewportAndProjection(0, 0); });
    EXPECT_TRUE(spy.log.programs.empty());
    EXPECT_TRUE(spy.log.matrices.empty());
    EXPECT_EQ(out, "") << "no GL error for a minimised window";
    // Starts at ones so that a query that wrote nothing could not pass for a zero size.
    GLint viewport[4] = {1, 1, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 0);
    EXPECT_EQ(viewport[3], 0);
    // Each zero side counts as 1, so r = 0.75, the half height is 6 / 0.75 = 8 and the entry 20 /
    // 8 = 2.5; the matrix is computed even with no program to receive it.
    EXPECT_EQ(projMatrix(1, 1), 2.5);  // half height 8
}

}  // namespace
