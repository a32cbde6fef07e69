// Drawing a frame allocates no memory: this binary counts the global
// operator new calls made on the main thread while frames are drawn
// (AllocationCounter.h).
#include "AllocationCounter.h"
#include "AppState.h"
#include "KeyControls.h"
#include "SceneHarness.h"
#include "SceneRender.h"
#include "ShaderReload.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

namespace {

TEST(FrameAllocation, FramesInEveryNormalModeAllocateNothing) {
    ASSERT_NO_FATAL_FAILURE(RequireScene());
    for (int mode = 0; mode < 3; ++mode) {
        normalMode = mode;
        RenderFrame();  // the driver compiles its variants for this state here
        EXPECT_EQ(AllocationsDuring([] {
                      for (int k = 0; k < 5; ++k) {
                          RenderFrame();
                      }
                  }),
                  0u)
            << "mode " << mode;
    }
}

// The key rebuilds the floor and surface at once; the sphere and cylinder are
// rebuilt by the next frame's draws, which must not allocate either.
TEST(FrameAllocation, FrameThatRebuildsTheFigureAllocatesNothing) {
    ASSERT_NO_FATAL_FAILURE(RequireScene());
    normalMode = 0;
    RenderFrame();
    for (const int mods : {GLFW_MOD_SHIFT, GLFW_MOD_SHIFT, 0, 0, 0}) {
        KeyCallback(nullptr, GLFW_KEY_M, 0, GLFW_PRESS, mods);
        EXPECT_EQ(AllocationsDuring(RenderFrame), 0u) << "at resolution " << meshResolution;
    }
}

// The frame loop's pass with the shader file unchanged: the poll after the
// event wait, over seconds of looks at the file, allocates nothing either.
TEST(FrameAllocation, FramesThatPollTheUnchangedShaderFileAllocateNothing) {
    ASSERT_NO_FATAL_FAILURE(RequireScene());
    const double start = glfwGetTime();
    RenderFrame();
    PollShaderFile(start);
    EXPECT_EQ(AllocationsDuring([start] {
                  for (int k = 1; k <= 40; ++k) {
                      RenderFrame();
                      PollShaderFile(start + 0.1 * k);
                  }
              }),
              0u);
}

TEST(FrameAllocation, TheCounterSeesAnAllocation) {
    int* p = nullptr;
    EXPECT_EQ(AllocationsDuring([&p] { p = new int(1); }), 1u);
    delete p;
}

}  // namespace
