#include "LabApp.h"

#include "AppState.h"
#include "Camera.h"
#include "GlErrors.h"
#include "LabOptions.h"
#include "LabStats.h"
#include "MouseOrbit.h"
#include "OffscreenTarget.h"
#include "Overlay.h"
#include "PngFile.h"
#include "SceneRender.h"
#include "SceneSetup.h"
#include "Screenshot.h"
#include "ShaderReload.h"
#include "StartUp.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

GLFWwindow* labWindow = nullptr;
bool screenshotRequested = false;
OffscreenTarget offscreen;

OverlayDisplay CurrentDisplay() {
    if (offscreen.Exists()) {
        return {offscreen.Width(), offscreen.Height(), 1.0f, 1.0f};
    }
    int windowWidth = 0;
    int windowHeight = 0;
    int framebufferWidth = 0;
    int framebufferHeight = 0;
    LabWindowSize(windowWidth, windowHeight);
    LabFramebufferSize(framebufferWidth, framebufferHeight);
    const float scaleX =
        windowWidth > 0 ? static_cast<float>(framebufferWidth) / static_cast<float>(windowWidth) : 1.0f;
    const float scaleY =
        windowHeight > 0 ? static_cast<float>(framebufferHeight) / static_cast<float>(windowHeight) : 1.0f;
    return {windowWidth, windowHeight, scaleX, scaleY};
}

void PictureSize(int& width, int& height) {
    if (offscreen.Exists()) {
        width = offscreen.Width();
        height = offscreen.Height();
    } else {
        glfwGetFramebufferSize(labWindow, &width, &height);
    }
}

const char* AnimationWords() {
    if (animSingleStep) {
        return animRunning ? "single step pending" : "single step stopped";
    }
    return animRunning ? "running" : "paused";
}

}  // namespace

GLFWwindow* StartLab(const LabOptions& options) {
    glfwSetErrorCallback(ErrorCallback);
    glfwInit();  // a failure shows up as a failed window creation
    if (options.headless) {
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    }
    GLFWwindow* window = CreateDemoWindow();
    if (window == nullptr) {
        std::printf("Failed to create GLFW window!\n");
        glfwTerminate();
        return nullptr;
    }
    glfwSetWindowTitle(window, "Kelmira Lab");
    glfwMakeContextCurrent(window);
    if (!InitializeGlew()) {
        std::printf("Failed to initialize GLEW!.\n");
        glfwTerminate();
        return nullptr;
    }
    labWindow = window;

    PrintBannerAndKeyGuide();
    StartScene(window);
    InstallLabCallbacks(window);
    if (!InitOverlay(window)) {
        std::printf("Kelmira Lab: the overlay could not start; the scene is drawn without it.\n");
    }
    return window;
}

void LabFrame() {
    const double now = glfwGetTime();
    labFrameTimes.NoteFrameStart(now);
    RenderFrame();
    if (screenshotRequested) {
        screenshotRequested = false;
        int width = 0;
        int height = 0;
        PictureSize(width, height);
        SaveNumberedScreenshot(width, height);
    }
    DrawOverlay(CurrentDisplay(), now);
}

void RequestScreenshot() { screenshotRequested = true; }

void RunLabLoop(GLFWwindow* window) {
    while (!glfwWindowShouldClose(window)) {
        LabFrame();
        glfwSwapBuffers(window);
        glfwWaitEventsTimeout(0.016666666666666666);
        PollShaderFile(glfwGetTime());
    }
}

bool DrawOffscreen(GLFWwindow* window, int width, int height) {
    std::string error;
    if (!offscreen.Create(width, height, error)) {
        std::fprintf(stderr, "KelmiraLab: no %dx%d picture: %s\n", width, height, error.c_str());
        return false;
    }
    offscreen.Bind();
    FramebufferSizeCallback(window, width, height);
    return true;
}

int RunHeadless(GLFWwindow* window, const LabOptions& options) {
    if (!DrawOffscreen(window, options.width, options.height)) {
        return 1;
    }
    if (!options.overlay && OverlayShown()) {
        ToggleOverlay();
    }
    // Each key pressed and released, through the window's own key callback.
    for (const LabKey& k : options.keys) {
        LabKeyCallback(window, k.key, 0, GLFW_PRESS, k.mods);
        LabKeyCallback(window, k.key, 0, GLFW_RELEASE, k.mods);
    }
    SettleOverlay(CurrentDisplay(), glfwGetTime());
    for (int i = 0; i < options.frames; ++i) {
        LabFrame();
    }

    std::vector<unsigned char> rgb;
    ReadFramebufferRgb(options.width, options.height, rgb);
    std::string error;
    if (!WritePngFileBottomUp(options.screenshotPath, options.width, options.height, rgb.data(), error)) {
        std::fprintf(stderr, "KelmiraLab: %s\n", error.c_str());
        return 1;
    }
    std::printf("Kelmira Lab: picture written to %s (%dx%d)\n", options.screenshotPath.c_str(), options.width,
                options.height);
    PrintLabState();
    return 0;
}

void PrintLabState() {
    std::printf(
        "Kelmira Lab state: resolution %d, normal mode %d, wireframe %s, culling %s, animation %s, "
        "step %.17g, phase %.17g, azimuth %.17g, elevation %.17g\n",
        meshResolution, normalMode, wireframeOn ? "on" : "off", cullBackFacesOn ? "on" : "off", AnimationWords(),
        animStep, animPhase, azimuthAngle, elevationAngle);
}

void StopLab() {
    ShutdownOverlay();
    ReleaseScene();
    glfwTerminate();
    labWindow = nullptr;
}
