/*
 * Turns key events into changes of the shared program state. KeyCallback looks the event up in the
 * key table and hands the row's action to Act, which picks the function for it. Angle changes call
 * UpdateViewMatrix at once and mesh changes rebuild through SetMeshResolution, while the animation
 * and normal-mode settings are only stored for the next frame to read.
 */
#include "KeyControls.h"

#include "AppState.h"
#include "Camera.h"
#include "Pi.h"
#include "SceneSetup.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

void TurnAzimuth(double delta) {
    azimuthAngle += delta;
    // One correction is enough for a start within the range and a delta of at most a full turn:
    // 3.14 + 0.01 = 3.15 passes pi and becomes about -3.133.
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

void ScaleAnimStep(bool faster) {
    if (faster ? animStep < maxAnimStep : animStep > minAnimStep) {
        animStep *= faster ? std::sqrt(2.0) : std::sqrt(0.5);
    }
}

void CycleNormalMode() { normalMode = (normalMode + 1) % 3; }

void ToggleRunning() {
    // A single step already taken has cleared animRunning and a pending one has not, so leaving
    // this mode sets it outright instead of flipping it.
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
    // glUniform writes to the program in use, hence the glUseProgram before it. The normals
    // program stays current afterwards; each pass selects its own in UsePass.
    glUniform1i(cullBackFacesLoc, cullBackFacesOn ? 1 : 0);
}

void ToggleWireframe() {
    wireframeOn = !wireframeOn;
    glPolygonMode(GL_FRONT_AND_BACK, wireframeOn ? GL_LINE : GL_FILL);
}

void Act(KeyAction action, GLFWwindow* window) {
    switch (action) {
    case KeyAction::TurnLeft: TurnAzimuth(-angleStep); break;
    case KeyAction::TurnRight: TurnAzimuth(angleStep); break;
    case KeyAction::TurnDown: SetElevation(elevationAngle - angleStep); break;
    case KeyAction::TurnUp: SetElevation(elevationAngle + angleStep); break;
    case KeyAction::ToggleRunning: ToggleRunning(); break;
    case KeyAction::SingleStep: StartSingleStep(); break;
    case KeyAction::ToggleCulling: ToggleCulling(); break;
    case KeyAction::ToggleWireframe: ToggleWireframe(); break;
    // SetMeshResolution clamps, so a press at either bound rebuilds the meshes at the same
    // resolution.
    case KeyAction::FinerMesh: SetMeshResolution(meshResolution + 1); break;
    case KeyAction::CoarserMesh: SetMeshResolution(meshResolution - 1); break;
    case KeyAction::Faster: ScaleAnimStep(true); break;
    case KeyAction::Slower: ScaleAnimStep(false); break;
    case KeyAction::CycleNormalMode: CycleNormalMode(); break;
    case KeyAction::Close: glfwSetWindowShouldClose(window, GLFW_TRUE); break;
    }
}

void KeyCallback(GLFWwindow* window, int key, int /*scancode*/, int action, int mods) {
    if (action == GLFW_RELEASE) {
        return;
    }
    const KeyRow* row = FindKey(key, (mods & GLFW_MOD_SHIFT) != 0);
    if (row != nullptr) {
        Act(row->action, window);
    }
}
