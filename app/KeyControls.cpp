/*
 * Turns a key event into a change of the shared state, then into the GL work that change leaves.
 * KeyCallback finds the row, and Act runs ChangeState before DoGlWork. That order matters:
 * DoGlWork is told only which setting to bring in line and reads the new value from the state
 * itself. ToggleCulling and ToggleWireframe take the same path, so unlike the other state
 * functions they need a current GL context.
 */
#include "KeyControls.h"

#include "AppState.h"
#include "Camera.h"
#include "GlEntryPoints.h"
#include "Pi.h"
#include "SceneSetup.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

void TurnAzimuth(double delta) {
    azimuthAngle += delta;
    // At most one full turn is added or taken, so delta must stay within one turn for the result
    // to land in range. Example: 3.14 + 0.01 = 3.15 becomes about -3.133.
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
    // Only the bound in the direction of the press is tested, so a step at one bound can still
    // move back. The test comes before the multiplication, so the last press may pass the bound,
    // by less than a factor of sqrt(2).
    if (faster ? animStep < maxAnimStep : animStep > minAnimStep) {
        animStep *= faster ? std::sqrt(2.0) : std::sqrt(0.5);
    }
}

void CycleNormalMode() { normalMode = (normalMode + 1) % 3; }

void ToggleRunning() {
    // StartSingleStep sets both flags, so flipping animRunning here would pause; leaving the mode
    // sets it instead.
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

// A null window will do: only KeyGlWork::CloseWindow uses it.
void ToggleCulling() { Act(KeyAction::ToggleCulling, nullptr); }

void ToggleWireframe() { Act(KeyAction::ToggleWireframe, nullptr); }

KeyGlWork ChangeState(KeyAction action) {
    switch (action) {
    case KeyAction::TurnLeft: TurnAzimuth(-angleStep); break;
    case KeyAction::TurnRight: TurnAzimuth(angleStep); break;
    case KeyAction::TurnDown: SetElevation(elevationAngle - angleStep); break;
    case KeyAction::TurnUp: SetElevation(elevationAngle + angleStep); break;
    case KeyAction::ToggleRunning: ToggleRunning(); break;
    case KeyAction::SingleStep: StartSingleStep(); break;
    case KeyAction::ToggleCulling:
        cullBackFacesOn = !cullBackFacesOn;
        return KeyGlWork::Culling;
    case KeyAction::ToggleWireframe:
        wireframeOn = !wireframeOn;
        return KeyGlWork::PolygonMode;
    case KeyAction::FinerMesh:
        meshResolution = std::clamp(meshResolution + 1, minMeshResolution, maxMeshResolution);
        return KeyGlWork::Meshes;
    case KeyAction::CoarserMesh:
        meshResolution = std::clamp(meshResolution - 1, minMeshResolution, maxMeshResolution);
        return KeyGlWork::Meshes;
    case KeyAction::Faster: ScaleAnimStep(true); break;
    case KeyAction::Slower: ScaleAnimStep(false); break;
    case KeyAction::CycleNormalMode: CycleNormalMode(); break;
    case KeyAction::Close: return KeyGlWork::CloseWindow;
    }
    return KeyGlWork::None;
}

void DoGlWork(KeyGlWork work, GLFWwindow* window) {
    switch (work) {
    case KeyGlWork::None: break;
    case KeyGlWork::Culling:
        if (cullBackFacesOn) {
            glEnable(GL_CULL_FACE);
        } else {
            glDisable(GL_CULL_FACE);
        }
        // The normals' geometry shader culls by itself and must agree.
        glUseProgram(programNormals);
        // glUniform1i writes to the program in use, hence the glUseProgram before it;
        // programNormals stays in use afterwards.
        glUniform1i(cullBackFacesLoc, cullBackFacesOn ? 1 : 0);
        break;
    case KeyGlWork::PolygonMode: glPolygonMode(GL_FRONT_AND_BACK, wireframeOn ? GL_LINE : GL_FILL); break;
    // Rebuilt even when the key left the resolution as it was.
    case KeyGlWork::Meshes: SetMeshResolution(meshResolution); break;
    case KeyGlWork::CloseWindow: glfwSetWindowShouldClose(window, GLFW_TRUE); break;
    }
}

void Act(KeyAction action, GLFWwindow* window) { DoGlWork(ChangeState(action), window); }

void KeyCallback(GLFWwindow* window, int key, int /*scancode*/, int action, int mods) {
    const KeyRow* row = FindKeyEvent(key, action, mods);
    // Releases and keys without a row end here with nothing changed.
    if (row != nullptr) {
        Act(row->action, window);
    }
}
