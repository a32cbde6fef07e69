// Kelmira: entry point. Each start-up stage is a function of StartUp.h, which
// the tests and benchmarks call too.
#include "ConsoleLines.h"
#include "GlErrors.h"
#include "SceneRender.h"
#include "SceneSetup.h"
#include "ShaderReload.h"
#include "StartUp.h"

#include <GLFW/glfw3.h>

#include <cstdio>

int main() {
    SetConsoleLineByLine();

    glfwSetErrorCallback(ErrorCallback);
    glfwInit();  // a failure shows up as a failed window creation

    GLFWwindow* window = CreateDemoWindow();
    if (window == nullptr) {
        std::printf("Failed to create GLFW window!\n");
        glfwTerminate();
        return -1;
    }
    glfwMakeContextCurrent(window);
    if (!InitializeGlew()) {
        std::printf("Failed to initialize GLEW!.\n");
        glfwTerminate();
        return -1;
    }

    PrintBannerAndKeyGuide();
    StartScene(window);
    PrintStartUpReport(false);  // after every text of start-up's own
    RunFrames(window, RenderFrame);

    // The figure's GL objects go while their context exists; the other GL
    // objects end with the context.
    ReleaseScene();
    glfwTerminate();
    return 0;
}
