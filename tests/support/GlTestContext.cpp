/*
 * Creates one hidden GLFW window for the process, makes its context current on request, and reads
 * errors and pixels back from whichever context is current. The window pointer is the only shared
 * state: once set, RequireGlContext skips the set-up.
 */
#include "GlTestContext.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

GLFWwindow* window = nullptr;

void PrintGlfwError(int code, const char* description) {
    std::fprintf(stderr, "GLFW error %d: %s\n", code, description);
}

}  // namespace

void RequireGlContext() {
    if (window == nullptr) {
        glfwSetErrorCallback(PrintGlfwError);
        ASSERT_TRUE(ConnectGlfw()) << "no GLFW: is DISPLAY set to a running X server?";
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        window = glfwCreateWindow(800, 600, "Kelmira GL test", nullptr, nullptr);
        ASSERT_NE(window, nullptr) << "no window: is DISPLAY set to a running X server?";
        glfwMakeContextCurrent(window);
        // GLEW loads its entry points from the current context, so this must follow
        // glfwMakeContextCurrent.
        ASSERT_EQ(glewInit(), static_cast<GLenum>(GLEW_OK));
        // glewInit can leave a GL error queued, which a test's own check would otherwise count.
        DrainGlErrors();
    }
    glfwMakeContextCurrent(window);
}

bool ConnectGlfw() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (glfwInit()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

int DrainGlErrors() {
    int count = 0;
    // Each glGetError call returns and clears one error, hence the loop.
    while (glGetError() != GL_NO_ERROR) {
        ++count;
    }
    return count;
}

std::vector<unsigned char> ReadPixelsTopDown(int width, int height) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    // GL's row 0 is the bottom one, so the copy starts at the last: for 800x600, row 599, at byte
    // 599 * 800 * 4 = 1916800. Three of each four bytes are kept, dropping alpha.
    for (int row = height - 1; row >= 0; --row) {
        const unsigned char* p = rgba.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width) * 4;
        for (int x = 0; x < width; ++x, p += 4) {
            rgb.insert(rgb.end(), p, p + 3);
        }
    }
    return rgb;
}
