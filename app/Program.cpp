/*
 * Runs a program's life around its hooks: StartProgram brings up GLFW, window, context, GLEW and
 * scene, RunProgram hands the frame hook to the loop, and StopProgram takes it all down.
 * StopProgram belongs to a start that gave a window; after a null one GLFW has already ended or
 * never started.
 */
#include "Program.h"

#include "GlErrors.h"
#include "SceneSetup.h"
#include "StartUp.h"

#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstring>

GLFWwindow* StartProgram(const ProgramParts& parts) {
    // Set before glfwInit, which GLFW allows, so that errors of the initialization itself reach
    // the callback.
    glfwSetErrorCallback(parts.glfwError != nullptr ? parts.glfwError : ErrorCallback);
    // Unless told otherwise, a failure shows up as a failed window creation.
    if (glfwInit() != GLFW_TRUE && parts.glfwInitFailure != nullptr) {
        std::fprintf(stderr, "%s\n", parts.glfwInitFailure);
        return nullptr;
    }
    if (parts.windowHints != nullptr) {
        parts.windowHints();
    }
    GLFWwindow* window = parts.makeWindow != nullptr ? parts.makeWindow() : CreateDemoWindow();
    if (window == nullptr) {
        std::printf("Failed to create GLFW window!\n");
        glfwTerminate();
        return nullptr;
    }
    if (std::strcmp(parts.title, "Kelmira Demo") != 0) {
        glfwSetWindowTitle(window, parts.title);
    }
    // GLEW loads its function pointers from the current context, so this comes before
    // InitializeGlew.
    glfwMakeContextCurrent(window);
    if (!InitializeGlew()) {
        std::printf("Failed to initialize GLEW!.\n");
        glfwTerminate();
        return nullptr;
    }
    if (parts.beforeBanner != nullptr) {
        parts.beforeBanner();
    }
    PrintBannerAndKeyGuide();
    StartScene(window);
    if (parts.afterScene != nullptr) {
        parts.afterScene(window);
    }
    return window;
}

void RunProgram(GLFWwindow* window, const ProgramParts& parts) { RunFrames(window, parts.frame); }

void PressKeys(GLFWwindow* window, const ProgramParts& parts, const std::vector<KeyPress>& keys) {
    for (const KeyPress& k : keys) {
        // Called without a null check, so parts.onKey must be set.
        parts.onKey(window, k.key, 0, GLFW_PRESS, k.mods);
        parts.onKey(window, k.key, 0, GLFW_RELEASE, k.mods);
    }
}

void StopProgram() {
    ReleaseScene();
    glfwTerminate();
}
