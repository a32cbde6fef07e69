// The keyboard: one table of the keys, from which the GLFW key callback, the
// printed key guide and the Lab's key names all come. Press and repeat act,
// release does nothing; Shift matters for M and F only.
//
// Each key's action is a function of its own, so another front end (a
// control, a mouse drag) changes the state exactly as the key does. The mesh
// resolution's is SetMeshResolution (SceneSetup.h).
//
// A row of the key table, and what each column means:
//
//   {GLFW_KEY_M, ShiftRule::With, "M", "Press 'M' (mesh) to increase the mesh resolution.\n", ..., "+"}
//    |           |                |    |                                                      |    its control's label in the Lab
//    |           |                |    |                                                      what it does
//    |           |                |    its line of the key guide, printed as it stands; nullptr: the row above says it
//    |           |                its name in the Lab's --keys
//    |           with Shift only, without only, or either way
//    the GLFW key code
#pragma once

struct GLFWwindow;

enum class ShiftRule {
    Either,   // acts the same with and without Shift
    With,     // only with Shift
    Without,  // only without Shift
};

struct KeyRow {
    int key;  // GLFW_KEY_*
    ShiftRule shift;
    const char* name;       // "Left", "m", "M": as the Lab's --keys names it
    const char* guideLine;  // exact bytes of its key guide line; nullptr: told by the line of the row above
    void (*action)(GLFWwindow* window);
    const char* controlLabel;  // its control's plain label in the Lab and the page ("" for an arrow); nullptr: none
};

// The keys in the order of the key guide.
struct KeyTable {
    const KeyRow* rows;
    int count;
    const KeyRow* begin() const { return rows; }
    const KeyRow* end() const { return rows + count; }
};
KeyTable Keys();

// The row a key event acts by, or null: the key with Shift held or not.
const KeyRow* FindKey(int key, bool shift);

// The separator, then each row's guide line, each by its own print.
void PrintKeyGuide();

// The view angle one arrow key turns, in radians.
constexpr double angleStep = 0.01;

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
