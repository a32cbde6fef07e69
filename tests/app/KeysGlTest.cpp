// The keys on a real GL (Mesa), through the program's key callback: the GL
// work each leaves (GL's state, the meshes rebuilt and uploaded, the window's
// close flag), and nothing for a release or a key of no row. What each key
// does to the state is tested without GL (KeyStateTest.cpp). Each test runs
// in a process of its own, right after the program's start-up.
#include "AppState.h"
#include "Camera.h"
#include "FloorSurfaceMesh.h"
#include "SceneGlTest.h"
#include "SceneRender.h"
#include "SceneSetup.h"
#include "StartUp.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// The state a key might change, both the program's own variables and what GL reports, taken
// together so that a test can show that nothing else moved.
struct AppSnapshot {
    int meshResolution, normalMode;
    double animPhase, animStep, azimuth, elevation;
    bool running, singleStep, cull, wireframe;
    GLboolean cullEnabled;
    GLint polygonMode;
    std::array<double, 16> view;
    // Doubles are compared without a tolerance, because a value nobody touched is bit for bit the
    // same. A new field must be added here too, or a change in it goes unnoticed.
    bool operator==(const AppSnapshot& o) const {
        return meshResolution == o.meshResolution && normalMode == o.normalMode && animPhase == o.animPhase &&
            animStep == o.animStep && azimuth == o.azimuth && elevation == o.elevation && running == o.running &&
            singleStep == o.singleStep && cull == o.cull && wireframe == o.wireframe && cullEnabled == o.cullEnabled &&
            polygonMode == o.polygonMode && view == o.view;
    }
};

AppSnapshot Snapshot() {
    // The values are matched to the members by position, so their order must follow the struct's.
    // The view starts as zeros and is copied below.
    AppSnapshot s{meshResolution,
                  normalMode,
                  animPhase,
                  animStep,
                  azimuthAngle,
                  elevationAngle,
                  animRunning,
                  animSingleStep,
                  cullBackFacesOn,
                  wireframeOn,
                  glIsEnabled(GL_CULL_FACE),
                  PolygonMode(),
                  {}};
    for (int k = 0; k < 16; ++k) {
        s.view[static_cast<std::size_t>(k)] = viewMatrix.m[k];
    }
    return s;
}

TEST_F(SceneTest, ReleasesAndUnlistedKeysChangeNothing) {
    struct Event {
        int key, action;
    };
    std::vector<Event> events;
    for (const KeyRow& row : Keys()) {
        events.push_back({row.key, GLFW_RELEASE});
    }
    for (int key :
         {GLFW_KEY_A, GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT, GLFW_KEY_SPACE, GLFW_KEY_Z, GLFW_KEY_KP_ADD}) {
        events.push_back({key, GLFW_PRESS});
        events.push_back({key, GLFW_REPEAT});
    }
    for (const Event& e : events) {
        for (int mods : {0, GLFW_MOD_SHIFT}) {
            const AppSnapshot before = Snapshot();
            GlSpy spy;
            Press(e.key, mods, e.action);
            EXPECT_TRUE(Snapshot() == before) << "key " << e.key << " action " << e.action << " mods " << mods;
            EXPECT_TRUE(spy.log.buffers.empty()) << "key " << e.key;
            EXPECT_TRUE(spy.log.uniformInts.empty()) << "key " << e.key;
            EXPECT_FALSE(glfwWindowShouldClose(SceneWindow())) << "key " << e.key;
        }
    }
}

// The frame loop then ends before it draws another frame.
TEST_F(SceneTest, EscapeAsksTheWindowToCloseAndEndsTheFrameLoop) {
    // The release comes first: once the press has set the flag, a release that also set it could
    // not be told apart.
    Press(GLFW_KEY_ESCAPE, 0, GLFW_RELEASE);
    EXPECT_FALSE(glfwWindowShouldClose(SceneWindow()));
    Press(GLFW_KEY_ESCAPE);
    EXPECT_TRUE(glfwWindowShouldClose(SceneWindow()));
    GlSpy spy;
    // The flag is already set, so the loop must return without a single draw or program change in
    // the spy's log.
    RunFrames(SceneWindow(), RenderFrame);
    EXPECT_TRUE(spy.log.draws.empty());
    EXPECT_TRUE(spy.log.programs.empty());
}

// Each row of the key table on GL: GL's culling, its polygon mode and the
// normals shader's culling stay those of the state; only the mesh keys
// upload buffers, only C sets a program and a uniform, only Escape asks the
// window to close. What each key does to the state: KeyStateTest.cpp.
TEST_F(SceneTest, EachKeyOfTheTableDoesItsGlWorkAndNoOther) {
    for (const KeyRow& row : Keys()) {
        SCOPED_TRACE(row.name);
        const bool mesh = row.action == KeyAction::FinerMesh || row.action == KeyAction::CoarserMesh;
        const bool culling = row.action == KeyAction::ToggleCulling;
        const bool closing = row.action == KeyAction::Close;
        const int closeBefore = glfwWindowShouldClose(SceneWindow());
        GlSpy spy;
        Press(row.key, row.shift == ShiftRule::With ? GLFW_MOD_SHIFT : 0);
        EXPECT_EQ(!spy.log.buffers.empty(), mesh) << "buffer uploads";
        EXPECT_TRUE(spy.log.draws.empty());
        EXPECT_EQ(spy.log.programs, culling ? std::vector<GLuint>{programNormals} : std::vector<GLuint>{});
        EXPECT_EQ(spy.log.uniformInts.size(), culling ? 1u : 0u);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), cullBackFacesOn ? GL_TRUE : GL_FALSE);
        EXPECT_EQ(ReadUniformInt(programNormals, cullBackFacesLoc), cullBackFacesOn ? 1 : 0);
        EXPECT_EQ(PolygonMode(), wireframeOn ? GL_LINE : GL_FILL);
        EXPECT_EQ(glfwWindowShouldClose(SceneWindow()), closing ? GLFW_TRUE : closeBefore);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(SceneTest, MAlwaysRebuildsFloorAndSurfaceAtTheClampedResolution) {
    struct Case {
        int from, mods, to;
    };
    // 3 and 80 are the ends of the range. Pressing towards the outside there keeps the number, yet
    // the meshes must still be uploaded again.
    const Case cases[] = {{3, 0, 3},
                          {80, GLFW_MOD_SHIFT, 80},
                          {4, 0, 3},
                          {79, GLFW_MOD_SHIFT, 80},
                          {10, 0, 9},
                          {10, GLFW_MOD_SHIFT, 11},
                          {4, GLFW_MOD_SHIFT, 5}};
    for (const Case& c : cases) {
        for (int action : {GLFW_PRESS, GLFW_REPEAT}) {
            SCOPED_TRACE(testing::Message() << "from " << c.from << " mods " << c.mods << " action " << action);
            // Set directly, without a rebuild, so the uploads logged below come from the key
            // press.
            meshResolution = c.from;
            GlSpy spy;
            Press(GLFW_KEY_M, c.mods, action);
            const int n = c.to;
            EXPECT_EQ(meshResolution, n);
            // Floor then surface, vertices then indices, at the new sizes.
            const std::vector<BufferUpload>& b = spy.log.buffers;
            // An ASSERT, because the checks below index four uploads.
            ASSERT_EQ(b.size(), 4u);
            EXPECT_EQ(b[0].buffer, floorVbo);
            // Sizes are in bytes. For n = 9 the floor takes 1200 for vertices and 720 for indices,
            // the surface 1968 and 684.
            EXPECT_EQ(b[0].size, 12 * (n + 1) * (n + 1));
            EXPECT_EQ(b[1].buffer, floorEbo);
            EXPECT_EQ(b[1].size, 8 * n * (n + 1));
            EXPECT_EQ(b[2].buffer, surfaceVbo);
            EXPECT_EQ(b[2].size, 24 * (n * n + 1));
            EXPECT_EQ(b[3].buffer, surfaceEbo);
            EXPECT_EQ(b[3].size, 4 * n * (2 * n + 1));
            // The figure follows (its buffers are rebuilt at its next Render).
            EXPECT_EQ(figureSphere.GetNumElements(), SphereElements(n));
            EXPECT_EQ(figureCylinder.GetNumElements(), CylinderElements(n));
        }
    }
}

TEST_F(SceneTest, WAndCTwiceReturnToTheStartState) {
    // The second press has Shift, which must make no difference: the two still cancel. This also
    // covers the way back to wireframe and culling, which the single-press cases leave out.
    Press(GLFW_KEY_W);
    Press(GLFW_KEY_W, GLFW_MOD_SHIFT);
    EXPECT_TRUE(wireframeOn);
    EXPECT_EQ(PolygonMode(), GL_LINE);
    Press(GLFW_KEY_C);
    Press(GLFW_KEY_C, GLFW_MOD_SHIFT);
    EXPECT_TRUE(cullBackFacesOn);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(ReadUniformInt(programNormals, cullBackFacesLoc), 1);
}

}  // namespace
