#include "LabInput.h"

#include "AppState.h"
#include "Camera.h"
#include "GlEntryPoints.h"
#include "Inspector.h"
#include "KeyControls.h"
#include "LabKeyControls.h"
#include "LabKeys.h"
#include "LabWindow.h"
#include "OrbitDrag.h"
#include "Overlay.h"

#include <GLFW/glfw3.h>

#include <cmath>

namespace {

// All of the Lab's input state: the drag and the pointer.
struct LabInputState {
    OrbitDrag orbit;           // a left-button drag turning the view
    bool cursorKnown = false;  // a move or a press has said where the pointer is
    double cursorX = 0;        // the pointer, in window units
    double cursorY = 0;        // (y down from the top)
};

LabInputState input;

// Each step is one arrow key's call, in the arrow's own words.
void Turn(OrbitSteps steps) {
    for (int i = 0; i < steps.right; ++i) {
        TurnAzimuth(angleStep);
    }
    for (int i = 0; i < -steps.right; ++i) {
        TurnAzimuth(-angleStep);
    }
    for (int i = 0; i < steps.up; ++i) {
        SetElevation(elevationAngle + angleStep);
    }
    for (int i = 0; i < -steps.up; ++i) {
        SetElevation(elevationAngle - angleStep);
    }
}

// A press at the pointer that picks: in inspect mode, or with Ctrl (which
// starts it). The pointer in window units to the framebuffer's pixel under
// it, then to GL's rows from the bottom; false off the scene.
bool PickUnderPointer(int mods) {
    if (!InspectMode() && (mods & GLFW_MOD_CONTROL) == 0) {
        return false;
    }
    int windowWidth = 0;
    int windowHeight = 0;
    int framebufferWidth = 0;
    int framebufferHeight = 0;
    LabWindowSize(windowWidth, windowHeight);
    LabFramebufferSize(framebufferWidth, framebufferHeight);
    const double scaleX = windowWidth > 0 ? static_cast<double>(framebufferWidth) / windowWidth : 1.0;
    const double scaleY = windowHeight > 0 ? static_cast<double>(framebufferHeight) / windowHeight : 1.0;
    const int x = static_cast<int>(std::floor(input.cursorX * scaleX));
    const int row = static_cast<int>(std::floor(input.cursorY * scaleY));
    int sceneWidth = 0;
    int sceneHeight = 0;
    LabSceneSize(sceneWidth, sceneHeight);
    if (x < 0 || row < 0 || x >= sceneWidth || row >= sceneHeight) {
        return false;
    }
    if (!InspectMode()) {
        RunLabKey(LabKeyAction::ToggleInspecting);  // as F2 starts it
    }
    PickAt(x, sceneHeight - 1 - row);
    return true;
}

}  // namespace

void InstallLabCallbacks(GLFWwindow* window) {
    ReadLabWindowSizes(window);
    glfwSetKeyCallback(window, LabKeyCallback);
    glfwSetCharCallback(window, LabCharCallback);
    glfwSetMouseButtonCallback(window, LabMouseButtonCallback);
    glfwSetCursorPosCallback(window, LabCursorPosCallback);
    glfwSetCursorEnterCallback(window, LabCursorEnterCallback);
    glfwSetScrollCallback(window, LabScrollCallback);
    glfwSetWindowSizeCallback(window, LabWindowSizeCallback);
    glfwSetFramebufferSizeCallback(window, LabFramebufferSizeCallback);
}

void LabKeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods) {
    OverlayOnKey(window, key, scancode, action, mods);
    if (const LabKeyRow* row = FindLabKey(key)) {
        if (action == GLFW_PRESS || (action == GLFW_REPEAT && row->repeats)) {
            RunLabKey(row->action);
        }
        return;
    }
    if (OverlayWantsKeyboard()) {
        return;
    }
    KeyCallback(window, key, scancode, action, mods);
}

void LabCharCallback(GLFWwindow* window, unsigned int codepoint) { OverlayOnChar(window, codepoint); }

void LabMouseButtonCallback(GLFWwindow* window, int button, int action, int mods) {
    OverlayOnMouseButton(button, action);
    if (button != GLFW_MOUSE_BUTTON_LEFT) {
        return;
    }
    if (action == GLFW_PRESS) {
        if (!input.cursorKnown) {
            glfwGetCursorPos(window, &input.cursorX, &input.cursorY);
            input.cursorKnown = true;
        }
        // A press on a panel is the overlay's. The pointer may have come or
        // gone since the last frame, so where it is now decides, not ImGui's
        // capture flag of the last frame.
        if (!OverlayIsAt(input.cursorX, input.cursorY) && !PickUnderPointer(mods)) {
            input.orbit.Begin(input.cursorX, input.cursorY);  // so the first move counts from the press
        }
    } else if (action == GLFW_RELEASE) {
        input.orbit.End();
    }
}

void LabCursorPosCallback(GLFWwindow* /*window*/, double x, double y) {
    input.cursorKnown = true;
    input.cursorX = x;
    input.cursorY = y;
    OverlayOnCursorPos(x, y);
    Turn(input.orbit.Move(x, y));
}

void LabCursorEnterCallback(GLFWwindow* /*window*/, int entered) {
    if (!entered) {
        OverlayOnCursorLeft();
    }
}

void LabScrollCallback(GLFWwindow* window, double dx, double dy) { OverlayOnScroll(window, dx, dy); }
