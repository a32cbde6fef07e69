#include "StartUp.h"

#include "Camera.h"
#include "GlEntryPoints.h"
#include "GlErrors.h"
#include "KeyControls.h"
#include "SceneSetup.h"
#include "ShaderReload.h"

#include <GLFW/glfw3.h>

#include <cstdio>

namespace {

bool HasGeometryShaders(GLFWwindow* window) {
    const int major = glfwGetWindowAttrib(window, GLFW_CONTEXT_VERSION_MAJOR);
    const int minor = glfwGetWindowAttrib(window, GLFW_CONTEXT_VERSION_MINOR);
    return major > 3 || (major == 3 && minor >= 2);
}

}  // namespace

GLFWwindow* CreateDemoWindow() {
    GLFWwindow* window = glfwCreateWindow(800, 600, "Kelmira Demo", nullptr, nullptr);
    if (window == nullptr || HasGeometryShaders(window)) {
        return window;
    }
    glfwDestroyWindow(window);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    return glfwCreateWindow(800, 600, "Kelmira Demo", nullptr, nullptr);
}

bool InitializeGlew() {
    // A core profile hides the extension string GLEW's default loader reads.
    GLFWwindow* window = glfwGetCurrentContext();
    const bool coreProfile = glfwGetWindowAttrib(window, GLFW_OPENGL_PROFILE) == GLFW_OPENGL_CORE_PROFILE;
    glewExperimental = coreProfile ? GL_TRUE : GL_FALSE;
    const GLenum result = glewInit();
    if (coreProfile) {
        while (glGetError() != GL_NO_ERROR) {
            // glewInit's own probe of the extension string on a core profile
        }
    }
    if (result == GLEW_OK) {
        return true;
    }
    // GLEW built for GLX loads the GL entry points first and then finds no
    // GLX display when the context is EGL's (GLFW on Wayland): GL works, so
    // that one code counts as success when the loading itself did.
    return result == GLEW_ERROR_NO_GLX_DISPLAY && GLEW_VERSION_1_1 && __glewCreateShader != nullptr;
}

void PrintBannerAndKeyGuide() {
    std::printf("Renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("OpenGL version supported %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    std::printf("Supported GLSL version is %s.\n",
                reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)));
    std::printf("Using GLEW version %s.\n", reinterpret_cast<const char*>(glewGetString(GLEW_VERSION)));

    PrintKeyGuide();
}

void SetFixedGlState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glEnable(GL_CULL_FACE);
    ReportGlErrors();
}

void FramebufferSizeCallback(GLFWwindow* /*window*/, int width, int height) { SetViewportAndProjection(width, height); }

void StartScene(GLFWwindow* window) {
    glfwSetFramebufferSizeCallback(window, FramebufferSizeCallback);
    glfwSetKeyCallback(window, KeyCallback);
    SetFixedGlState();
    WatchShaderFile(glfwGetTime());  // before SetupScene reads it, so no save goes unseen
    SetupScene();
    // The framebuffer's real size: on a HiDPI screen it is larger than the
    // window's 800x600, and GLFW reports no size change at creation.
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    FramebufferSizeCallback(window, width, height);
}

void RunFrames(GLFWwindow* window, void (*frame)()) {
    while (!glfwWindowShouldClose(window)) {
        frame();
        glfwSwapBuffers(window);
        glfwWaitEventsTimeout(frameWait);
        PollShaderFile(glfwGetTime());
    }
}
