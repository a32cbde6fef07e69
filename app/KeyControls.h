// The keys' actions: what each row of the key table (KeyTable.h) does, and
// the GLFW key callback that finds the row of a key event and acts on it.
//
// An action changes the state first, without a GL or GLFW call (ChangeState,
// which the tests run without a context), then does the GL work that change
// leaves (DoGlWork). Each state change is a function of its own, so another
// front end (a control, a mouse drag) changes the state exactly as the key
// does. The mesh resolution's is SetMeshResolution (SceneSetup.h).
#pragma once

#include "KeyTable.h"

struct GLFWwindow;

// The view angle one arrow key turns, in radians.
constexpr double angleStep = 0.01;

// What GL or the window is left to do once an action has changed the state.
enum class KeyGlWork {
    None,
    Culling,      // GL_CULL_FACE and the normals shader's cullBackFaces, as cullBackFacesOn
    PolygonMode,  // GL_LINE or GL_FILL, as wireframeOn
    Meshes,       // the floor and surface rebuilt at meshResolution, the figure told it
    CloseWindow,  // the window's close flag
};

// An action's change of the state alone; returns the GL work it leaves.
KeyGlWork ChangeState(KeyAction action);

// The GL work ChangeState returned: GL and the window brought in line with
// the state. CloseWindow needs the window.
void DoGlWork(KeyGlWork work, GLFWwindow* window);

// What a row of the key table does: ChangeState, then DoGlWork.
void Act(KeyAction action, GLFWwindow* window);

// Acts on the row FindKeyEvent finds, if any.
void KeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);

// Left/Right: azimuth += delta, wrapped once into [-pi, pi]; then the view.
void TurnAzimuth(double delta);
// Up/Down: elevation clamped to +-elevationLimit (AppState.h); then the view.
void SetElevation(double elevation);
// F (faster, with Shift) and f: animStep times sqrt(2) or sqrt(1/2), until
// it reaches a bound, where the press changes nothing: so the step never
// grows to inf (the phase would be NaN, the sphere gone for good) nor
// shrinks to 0 (where no F brings it back), and the presses that took it
// there take it back. Below the bounds every press multiplies as always.
void ScaleAnimStep(bool faster);
// F stops at a step of 2^52 (about 4.5e15, 118 presses from the start): a
// step that large has no fraction left, so the sphere stands at phase 0
// however much faster. f stops at 2^-52 (91 presses), where a turn takes
// 2^52 frames.
constexpr double maxAnimStep = 4503599627370496.0;
constexpr double minAnimStep = 1.0 / 4503599627370496.0;
// N: normal mode 0 -> 1 -> 2 -> 0.
void CycleNormalMode();
// R: out of single-step mode into running, else pause or resume.
void ToggleRunning();
// S: single-step mode with one step pending.
void StartSingleStep();
// C: GL's back-face culling and the normals shader's, together.
void ToggleCulling();
// W: GL_LINE or GL_FILL polygons.
void ToggleWireframe();
