#include "LabWindow.h"

#include "LabLayout.h"
#include "OffscreenTarget.h"
#include "StartUp.h"

#include <GLFW/glfw3.h>

#include <cstdio>
#include <string>

namespace {

// The smallest window the Lab lets the user make, in window units: the
// panels' column and a scene still worth looking at.
constexpr int minimumSceneWidth = 200;
constexpr int minimumWindowHeight = 200;

// The window's sizes, what its frames draw into, and where the scene goes.
struct LabWindowState {
    int windowWidth = 0;        // the window, in window units
    int windowHeight = 0;       // (as GLFW last reported it)
    int framebufferWidth = 0;   // its framebuffer, in pixels
    int framebufferHeight = 0;  // (as GLFW last reported it)
    OffscreenTarget offscreen;  // once made, the frames draw here instead of the window
    bool panelColumn = false;   // the panels have a column beside the scene (the overlay is up, not --no-overlay)
    LabLayout layout{};         // as LayOutLab last set the viewport
} lab;

LabLayout CurrentLayout() {
    if (lab.offscreen.Exists()) {
        return ComputeLabLayout(lab.offscreen.Width(), lab.offscreen.Width(), lab.offscreen.Height(), lab.panelColumn);
    }
    return ComputeLabLayout(lab.windowWidth, lab.framebufferWidth, lab.framebufferHeight, lab.panelColumn);
}

// Kelmira's 800x600 window widened by the panels' column, so that the scene
// keeps its 800x600 (in window units; twice that in pixels on a HiDPI screen).
void WidenForPanels(GLFWwindow* window) {
    glfwSetWindowSizeLimits(window, panelColumnWidth + minimumSceneWidth, minimumWindowHeight, GLFW_DONT_CARE,
                            GLFW_DONT_CARE);
    glfwSetWindowSize(window, labSceneWidth + panelColumnWidth, labSceneHeight);
    // As GLFW would report them: its own events for the new size may come
    // only after the first frames.
    int width = 0;
    int height = 0;
    glfwGetWindowSize(window, &width, &height);
    LabWindowSizeCallback(window, width, height);
    glfwGetFramebufferSize(window, &width, &height);
    LabFramebufferSizeCallback(window, width, height);
}

}  // namespace

void SetLabPanelColumn(bool column) { lab.panelColumn = column; }

void ReadLabWindowSizes(GLFWwindow* window) {
    glfwGetWindowSize(window, &lab.windowWidth, &lab.windowHeight);
    glfwGetFramebufferSize(window, &lab.framebufferWidth, &lab.framebufferHeight);
}

void LabWindowSize(int& width, int& height) {
    width = lab.windowWidth;
    height = lab.windowHeight;
}

void LabFramebufferSize(int& width, int& height) {
    width = lab.framebufferWidth;
    height = lab.framebufferHeight;
}

void LabWindowSizeCallback(GLFWwindow* /*window*/, int width, int height) {
    lab.windowWidth = width;
    lab.windowHeight = height;
}

void LabFramebufferSizeCallback(GLFWwindow* window, int width, int height) {
    lab.framebufferWidth = width;
    lab.framebufferHeight = height;
    // GLFW reports the framebuffer's new size before the window's.
    glfwGetWindowSize(window, &lab.windowWidth, &lab.windowHeight);
    LayOutLab(window);
}

void FitLabWindow(GLFWwindow* window) {
    if (lab.panelColumn) {
        WidenForPanels(window);
    } else {
        lab.layout = CurrentLayout();  // the whole window, as StartScene set it
    }
}

bool DrawOffscreen(GLFWwindow* window, int width, int height) {
    const int targetWidth = width + (lab.panelColumn ? panelColumnWidth : 0);
    std::string error;
    if (!lab.offscreen.Create(targetWidth, height, error)) {
        std::fprintf(stderr, "KelmiraLab: no %dx%d picture: %s\n", targetWidth, height, error.c_str());
        return false;
    }
    lab.offscreen.Bind();
    LayOutLab(window);
    return true;
}

void LayOutLab(GLFWwindow* window) {
    lab.layout = CurrentLayout();
    FramebufferSizeCallback(window, lab.layout.sceneWidth, lab.layout.sceneHeight);
}

void LabSceneSize(int& width, int& height) {
    width = lab.layout.sceneWidth;
    height = lab.layout.sceneHeight;
}

double LabColumnX() { return lab.layout.columnX; }

void OffscreenSize(int& width, int& height) {
    width = lab.offscreen.Width();
    height = lab.offscreen.Height();
}

OverlayDisplay LabOverlayDisplay() {
    const float columnX = static_cast<float>(lab.layout.columnX);
    if (lab.offscreen.Exists()) {
        return {lab.offscreen.Width(), lab.offscreen.Height(), 1.0f, 1.0f, columnX};
    }
    const float scaleX =
        lab.windowWidth > 0 ? static_cast<float>(lab.framebufferWidth) / static_cast<float>(lab.windowWidth) : 1.0f;
    const float scaleY =
        lab.windowHeight > 0 ? static_cast<float>(lab.framebufferHeight) / static_cast<float>(lab.windowHeight) : 1.0f;
    return {lab.windowWidth, lab.windowHeight, scaleX, scaleY, columnX};
}
