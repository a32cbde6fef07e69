// Shared by the GL tests of the scene, the program, the Lab and the page: the program's own start-up (StartUp.h) on its
// own window, frames drawn into an 800x600 offscreen framebuffer (RGBA8 +
// depth24), and the spy that records the GL calls the frame and keys make
// (GlCallSpy.h).
// Every test runs in a process of its own, so it starts from the program's
// initial state.
#pragma once

#include "GlCallSpy.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

struct GLFWwindow;

constexpr int sceneWidth = 800;
constexpr int sceneHeight = 600;

// Call at the start of each test (fails the test without a display): starts
// the program the first time, exactly as main does, and binds the offscreen
// framebuffer. Nothing is reset: a test that needs another state gets there
// through the program's own functions.
void RequireScene();

// RequireScene with the program started in `directory` (the Kelmira.glsl it
// reads) instead of the assets directory; only the first call of a process
// can choose.
void RequireSceneIn(const std::string& directory);

// The program's window (for the keys that need a real window).
GLFWwindow* SceneWindow();

// What the start-up printed on standard output.
const std::string& SetupOutput();

// Standard output written while `call` runs.
template <typename F>
std::string StdoutOf(F&& call);

// Passes of the program's own frame loop (RunFrames: the frame, the swap, the
// event wait, the shader file's poll) until done() holds after a pass's
// frame; fails the test when that takes more than `seconds`. The frames go
// to the offscreen framebuffer.
void RunLoopUntil(bool (*done)(), double seconds);

// RGB pixels of the offscreen framebuffer, top row first.
std::vector<unsigned char> ReadScenePixels();

template <typename F>
std::string StdoutOf(F&& call) {
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}
