#include "KeyControls.h"

#include "AppState.h"
#include "Camera.h"
#include "Pi.h"
#include "SceneSetup.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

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

void ScaleAnimStep(bool faster) {
    if (faster ? animStep < maxAnimStep : animStep > minAnimStep) {
        animStep *= faster ? std::sqrt(2.0) : std::sqrt(0.5);
    }
}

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

namespace {

// clang-format off
const KeyRow keyRows[] = {
    // key            shift               name      guide line, then action, then the Lab's control
    {GLFW_KEY_LEFT,   ShiftRule::Either,  "Left",   "Use Arrow Keys to adjust the view angle.\n   ",
     [](GLFWwindow*) { TurnAzimuth(-angleStep); }, ""},
    {GLFW_KEY_RIGHT,  ShiftRule::Either,  "Right",  nullptr,
     [](GLFWwindow*) { TurnAzimuth(angleStep); }, ""},
    {GLFW_KEY_DOWN,   ShiftRule::Either,  "Down",   nullptr,
     [](GLFWwindow*) { SetElevation(elevationAngle - angleStep); }, ""},
    {GLFW_KEY_UP,     ShiftRule::Either,  "Up",     nullptr,
     [](GLFWwindow*) { SetElevation(elevationAngle + angleStep); }, ""},
    {GLFW_KEY_R,      ShiftRule::Either,  "r",      "Press 'r' or 'R' (Run) to toggle(off and on) running the animation.\n",
     [](GLFWwindow*) { ToggleRunning(); }, "run (r)"},
    {GLFW_KEY_S,      ShiftRule::Either,  "s",      "Press 's' or 'S' to single - step animation.\n",
     [](GLFWwindow*) { StartSingleStep(); }, "step (s)"},
    {GLFW_KEY_C,      ShiftRule::Either,  "c",      "Press 'c' or 'C' (cull) to toggle whether back faces are culled.\n",
     [](GLFWwindow*) { ToggleCulling(); }, "back-face culling (c)"},
    {GLFW_KEY_W,      ShiftRule::Either,  "w",      "Press 'w' or 'W' (wireframe) to toggle whether wireframe or fill mode.\n",
     [](GLFWwindow*) { ToggleWireframe(); }, "wireframe (w)"},
    {GLFW_KEY_M,      ShiftRule::With,    "M",      "Press 'M' (mesh) to increase the mesh resolution.\n",
     [](GLFWwindow*) { SetMeshResolution(meshResolution + 1); }, "+"},
    {GLFW_KEY_M,      ShiftRule::Without, "m",      "Press 'm' (mesh) to decrease the mesh resolution.\n",
     [](GLFWwindow*) { SetMeshResolution(meshResolution - 1); }, "-"},
    {GLFW_KEY_F,      ShiftRule::With,    "F",      "Press 'F'(faster) or 'f' (slower) to speed up or slow down the animation.\n",
     [](GLFWwindow*) { ScaleAnimStep(true); }, "faster (F)"},
    {GLFW_KEY_F,      ShiftRule::Without, "f",      nullptr,
     [](GLFWwindow*) { ScaleAnimStep(false); }, "slower (f)"},
    {GLFW_KEY_N,      ShiftRule::Either,  "n",      "Press 'n' or 'N' to cycle through the three modes of drawing normal vectors.\n",
     [](GLFWwindow*) { CycleNormalMode(); }, "normal mode (n)"},
    {GLFW_KEY_ESCAPE, ShiftRule::Either,  "Escape", "Press ESCAPE to exit.\n",
     [](GLFWwindow* window) { glfwSetWindowShouldClose(window, GLFW_TRUE); }, nullptr},
};
// clang-format on

bool ShiftMatches(ShiftRule rule, bool shift) {
    return rule == ShiftRule::Either || (rule == ShiftRule::With) == shift;
}

}  // namespace

KeyTable Keys() { return {keyRows, static_cast<int>(sizeof keyRows / sizeof keyRows[0])}; }

const KeyRow* FindKey(int key, bool shift) {
    for (const KeyRow& row : Keys()) {
        if (row.key == key && ShiftMatches(row.shift, shift)) {
            return &row;
        }
    }
    return nullptr;
}

void PrintKeyGuide() {
    std::fputs("------------------------------\n", stdout);
    for (const KeyRow& row : Keys()) {
        if (row.guideLine != nullptr) {
            std::fputs(row.guideLine, stdout);
        }
    }
}

void KeyCallback(GLFWwindow* window, int key, int /*scancode*/, int action, int mods) {
    if (action == GLFW_RELEASE) {
        return;
    }
    const KeyRow* row = FindKey(key, (mods & GLFW_MOD_SHIFT) != 0);
    if (row != nullptr) {
        row->action(window);
    }
}
