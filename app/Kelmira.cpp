// Kelmira: entry point, start-up and the frame loop.
#include "Camera.h"
#include "GlErrors.h"
#include "KeyControls.h"
#include "SceneRender.h"
#include "SceneSetup.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstdio>

namespace {

// Geometry shaders need GL 3.2. Where the default context offers less (macOS
// gives 2.1), ask for a 3.3 core, forward-compatible context instead.
bool HasGeometryShaders(GLFWwindow* window) {
    const int major = glfwGetWindowAttrib(window, GLFW_CONTEXT_VERSION_MAJOR);
    const int minor = glfwGetWindowAttrib(window, GLFW_CONTEXT_VERSION_MINOR);
    return major > 3 || (major == 3 && minor >= 2);
}

GLFWwindow* CreateDemoWindow(bool& coreProfile) {
    coreProfile = false;
    GLFWwindow* window = glfwCreateWindow(800, 600, "Kelmira Demo", nullptr, nullptr);
    if (window == nullptr || HasGeometryShaders(window)) {
        return window;
    }
    glfwDestroyWindow(window);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    coreProfile = true;
    return glfwCreateWindow(800, 600, "Kelmira Demo", nullptr, nullptr);
}

void PrintBannerAndKeyGuide() {
    std::printf("Renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("OpenGL version supported %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    std::printf("Supported GLSL version is %s.\n",
                reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)));
    std::printf("Using GLEW version %s.\n", reinterpret_cast<const char*>(glewGetString(GLEW_VERSION)));

    std::printf("------------------------------\n");
    std::printf("Use Arrow Keys to adjust the view angle.\n   ");
    std::printf("Press 'r' or 'R' (Run) to toggle(off and on) running the animation.\n");
    std::printf("Press 's' or 'S' to single - step animation.\n");
    std::printf("Press 'c' or 'C' (cull) to toggle whether back faces are culled.\n");
    std::printf("Press 'w' or 'W' (wireframe) to toggle whether wireframe or fill mode.\n");
    std::printf("Press 'M' (mesh) to increase the mesh resolution.\n");
    std::printf("Press 'm' (mesh) to decrease the mesh resolution.\n");
    std::printf("Press 'F'(faster) or 'f' (slower) to speed up or slow down the animation.\n");
    std::printf("Press 'n' or 'N' to cycle through the three modes of drawing normal vectors.\n");
    std::printf("Press ESCAPE to exit.\n");
}

}  // namespace

int main() {
    // Line-buffered even into a pipe, so the console and a log show the
    // program's lines in the order they were written.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);

    glfwSetErrorCallback(ErrorCallback);
    glfwInit();  // a failure shows up as a failed window creation

    bool coreProfile = false;
    GLFWwindow* window = CreateDemoWindow(coreProfile);
    if (window == nullptr) {
        std::printf("Failed to create GLFW window!\n");
        glfwTerminate();
        return -1;
    }
    glfwMakeContextCurrent(window);

    // A core profile hides the extension string GLEW's default loader reads.
    glewExperimental = coreProfile ? GL_TRUE : GL_FALSE;
    if (glewInit() != GLEW_OK) {
        std::printf("Failed to initialize GLEW!.\n");
        glfwTerminate();
        return -1;
    }
    if (coreProfile) {
        while (glGetError() != GL_NO_ERROR) {
            // glewInit's own probe of the extension string on a core profile
        }
    }

    PrintBannerAndKeyGuide();

    glfwSetFramebufferSizeCallback(window, FramebufferSizeCallback);
    glfwSetKeyCallback(window, KeyCallback);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glEnable(GL_CULL_FACE);
    ReportGlErrors();

    SetupScene();
    FramebufferSizeCallback(window, 800, 600);

    while (!glfwWindowShouldClose(window)) {
        RenderFrame();
        glfwSwapBuffers(window);
        glfwWaitEventsTimeout(0.016666666666666666);
    }

    // The figure's GL objects go while their context exists; the other GL
    // objects end with the context.
    ReleaseScene();
    glfwTerminate();
    return 0;
}
