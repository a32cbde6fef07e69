#include "KeyControls.h"

#include "AppState.h"
#include "Camera.h"
#include "SceneSetup.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.141592653589793;
constexpr double twoPi = 6.283185307179586;
constexpr double elevationLimit = 0.7353981633974482;  // pi/4 - 0.05

}  // namespace

void TurnAzimuth(double delta) {
    azimuthAngle += delta;
    if (azimuthAngle > pi) {
        azimuthAngle -= twoPi;
    } else if (azimuthAngle < -pi) {
        azimuthAngle += twoPi;
    }
    UpdateViewMatrix();
}

void SetElevation(double e) {
    elevationAngle = std::clamp(e, -elevationLimit, elevationLimit);
    UpdateViewMatrix();
}

void ScaleAnimStep(bool faster) { animStep *= faster ? std::sqrt(2.0) : std::sqrt(0.5); }

void CycleNormalMode() { normalMode = (normalMode + 1) % 3; }

void ToggleRunning() {
    if (animSingleStep) {
        animSingleStep = false;
        animRunning = true;
    } else {
        animRunning = !animRunning;
    }
}

void StartSingleStep() {
    animSingleStep = true;
    animRunning = true;
}

void ToggleCulling() {
    cullBackFacesOn = !cullBackFacesOn;
    if (cullBackFacesOn) {
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
    // The normals' geometry shader culls by itself and must agree.
    glUseProgram(programNormals);
    glUniform1i(cullBackFacesLoc, cullBackFacesOn ? 1 : 0);
}

void ToggleWireframe() {
    wireframeOn = !wireframeOn;
    glPolygonMode(GL_FRONT_AND_BACK, wireframeOn ? GL_LINE : GL_FILL);
}

void KeyCallback(GLFWwindow* window, int key, int /*scancode*/, int action, int mods) {
    if (action == GLFW_RELEASE) {
        return;
    }
    const bool shift = (mods & GLFW_MOD_SHIFT) != 0;
    switch (key) {
    case GLFW_KEY_ESCAPE:
        glfwSetWindowShouldClose(window, GLFW_TRUE);
        break;
    case GLFW_KEY_RIGHT:
        TurnAzimuth(angleStep);
        break;
    case GLFW_KEY_LEFT:
        TurnAzimuth(-angleStep);
        break;
    case GLFW_KEY_DOWN:
        SetElevation(elevationAngle - angleStep);
        break;
    case GLFW_KEY_UP:
        SetElevation(elevationAngle + angleStep);
        break;
    case GLFW_KEY_C:
        ToggleCulling();
        break;
    case GLFW_KEY_F:
        ScaleAnimStep(shift);
        break;
    case GLFW_KEY_M:
        SetMeshResolution(shift ? meshResolution + 1 : meshResolution - 1);
        break;
    case GLFW_KEY_N:
        CycleNormalMode();
        break;
    case GLFW_KEY_R:
        ToggleRunning();
        break;
    case GLFW_KEY_S:
        StartSingleStep();
        break;
    case GLFW_KEY_W:
        ToggleWireframe();
        break;
    default:
        break;
    }
}
