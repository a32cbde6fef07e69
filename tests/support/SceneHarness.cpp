#include "SceneHarness.h"

#include "GlErrors.h"
#include "GlTestContext.h"
#include "KelmiraProgram.h"
#include "OffscreenTarget.h"
#include "SceneRender.h"
#include "StartUp.h"

#include <GLFW/glfw3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

GLFWwindow* window = nullptr;
std::string startDirectory = KELMIRA_ASSETS_DIR;
std::string setupOutput;
OffscreenTarget offscreen;

// The program's own start-up, Kelmira's parts of the skeleton as main starts
// them, from the window to the first frame. Each test runs in a process of
// its own, so this is the state every test starts from.
void StartTheProgram() {
    // An X server the tests share may refuse a moment: GLFW is connected with
    // a few tries first, and the program's own glfwInit then finds it started.
    ASSERT_TRUE(ConnectGlfw()) << "no GLFW: is DISPLAY set to a running X server?";
    // The program reads Kelmira.glsl from its working directory.
    ASSERT_EQ(chdir(startDirectory.c_str()), 0) << startDirectory;
    setupOutput = StdoutOf([] { window = StartProgram(KelmiraProgram()); });
    ASSERT_NE(window, nullptr) << "no window: is DISPLAY set to a running X server? " << setupOutput;
    // Frames go to an offscreen framebuffer of the window's size, whose
    // pixels do not depend on the X server.
    std::string error;
    ASSERT_TRUE(offscreen.Create(sceneWidth, sceneHeight, error)) << error;
}

}  // namespace

void RequireScene() {
    if (window == nullptr) {
        StartTheProgram();
        if (testing::Test::HasFatalFailure()) {
            return;
        }
    }
    ASSERT_EQ(glfwGetCurrentContext(), window);
}

void RequireSceneIn(const std::string& directory) {
    ASSERT_EQ(window, nullptr) << "the program has started already";
    startDirectory = directory;
    RequireScene();
}

GLFWwindow* SceneWindow() { return window; }

const std::string& SetupOutput() { return setupOutput; }

namespace {

struct LoopGoal {
    bool (*done)();
    double deadline;  // glfwGetTime()
    bool met;
} loopGoal;

void FrameTowardsTheGoal() {
    RenderFrame();
    loopGoal.met = loopGoal.done();
    if (loopGoal.met || glfwGetTime() > loopGoal.deadline) {
        glfwSetWindowShouldClose(window, GLFW_TRUE);
    }
}

}  // namespace

void RunLoopUntil(bool (*done)(), double seconds) {
    loopGoal = {done, glfwGetTime() + seconds, false};
    RunFrames(window, FrameTowardsTheGoal);
    glfwSetWindowShouldClose(window, GLFW_FALSE);  // the harness asked, not the program
    EXPECT_TRUE(loopGoal.met) << "not done within " << seconds << " s of the frame loop";
}

std::vector<unsigned char> ReadScenePixels() {
    offscreen.Bind();
    return ReadPixelsTopDown(sceneWidth, sceneHeight);
}
