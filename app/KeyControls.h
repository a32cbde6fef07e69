// The keyboard: one GLFW key callback that changes the demo's state. Press and
// repeat act, release does nothing; Shift matters for M and F only.
//
// Each key's action is a function of its own, so another front end (a
// control, a mouse drag) changes the state exactly as the key does. The mesh
// resolution's is SetMeshResolution (SceneSetup.h).
#pragma once

struct GLFWwindow;

// The view angle one arrow key turns, in radians.
constexpr double angleStep = 0.01;

void KeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);

// Left/Right: azimuth += delta, wrapped once into [-pi, pi]; then the view.
void TurnAzimuth(double delta);
// Up/Down: elevation clamped to +-0.7353981633974482 (pi/4 - 0.05); then the view.
void SetElevation(double elevation);
// F (faster, with Shift) and f: animStep times sqrt(2) or sqrt(1/2).
void ScaleAnimStep(bool faster);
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
