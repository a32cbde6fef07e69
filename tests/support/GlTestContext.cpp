#include "GlTestContext.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

GLFWwindow* window = nullptr;

void PrintGlfwError(int code, const char* description) {
    std::fprintf(stderr, "GLFW error %d: %s\n", code, description);
}

}  // namespace

void RequireGlContext() {
    if (window == nullptr) {
        glfwSetErrorCallback(PrintGlfwError);
        ASSERT_TRUE(glfwInit()) << "no GLFW: is DISPLAY set to a running X server?";
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        window = glfwCreateWindow(800, 600, "Kelmira GL test", nullptr, nullptr);
        ASSERT_NE(window, nullptr) << "no window: is DISPLAY set to a running X server?";
        glfwMakeContextCurrent(window);
        ASSERT_EQ(glewInit(), static_cast<GLenum>(GLEW_OK));
        DrainGlErrors();
    }
    glfwMakeContextCurrent(window);
}

int DrainGlErrors() {
    int count = 0;
    while (glGetError() != GL_NO_ERROR) {
        ++count;
    }
    return count;
}
