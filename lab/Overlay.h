// The Lab's overlay (Dear ImGui, drawn after the scene): the state with a
// control beside each item, the camera and every part's matrices, the mesh sizes
// and rebuilds, the frame times and the shader file's status.
//
// The panels lie in a column of their own to the right of the scene
// (LabLayout.h), none over another: the controls at its foot, and from its
// head down the matrices, the frame inspector (InspectorPanel.h), both
// closed at start (their title bars alone; a click on one opens it, and an
// opened one takes the room), then the meshes, frames and shaders.
//
// Every control calls the function its key calls (KeyControls.h,
// SetMeshResolution), so a click changes the state exactly as the key does.
// ImGui's OpenGL renderer saves and restores the GL state it touches, so the
// next frame of the scene draws as if no overlay had been drawn.
//
// Input reaches ImGui only through the On* functions below, which the Lab's
// GLFW callbacks call; positions are window coordinates (pixels, y down).
#pragma once

#include "OverlayTypes.h"

struct GLFWwindow;

// ImGui with its GLFW backend (no callbacks of its own: the Lab forwards
// them) and its OpenGL 3 renderer. The overlay starts shown.
bool InitOverlay(GLFWwindow* window);
void ShutdownOverlay();

bool OverlayShown();
void ToggleOverlay();

// The inspector panel opens at the next frame (F2, a pick).
void OpenInspectorPanel();
// A panel opened as a click on its title opens it; whether it is open. The
// controls and the meshes, frames and shaders panel are always open.
void OpenOverlayPanel(OverlayPanel panel);
bool OverlayPanelOpen(OverlayPanel panel);

// One ImGui frame: lays out the windows (running the actions of the controls
// clicked) and draws them into the bound framebuffer. Nothing when hidden.
void DrawOverlay(const OverlayDisplay& display, double now);
// Lays the windows out without drawing, so a single frame shows them in
// place (ImGui sizes a new window in the frames after its first).
void SettleOverlay(const OverlayDisplay& display, double now);

// Whether ImGui keeps the pointer or the keys (only while shown), as of
// the last frame.
bool OverlayWantsMouse();
bool OverlayWantsKeyboard();
// Whether the panels' column or a panel, as the last frame laid them out,
// covers this point. Unlike OverlayWantsMouse it holds for where the pointer
// is now, even when it got there since the last frame.
bool OverlayIsAt(double x, double y);

// Where a control or a panel was in the last frame drawn, in window coordinates.
OverlayRect OverlayControlRect(OverlayControl control);

// Whether the last frame's controls window laid out a control for this row
// of the key table (every row with a control label gets one).
struct KeyRow;
bool OverlayShowsKey(const KeyRow& row);
OverlayRect OverlayPanelRect(OverlayPanel panel);

// The region the shader file's error lines scroll in, as the last frame laid
// it out (OverlayScrollRegion).
OverlayScrollRegion OverlayShaderLinesRegion();
// Opens every folded list of knock-on shader errors, as clicking each would.
void ExpandShaderErrorFolds(bool expand);

void OverlayOnKey(GLFWwindow* window, int key, int scancode, int action, int mods);
void OverlayOnChar(GLFWwindow* window, unsigned int codepoint);
void OverlayOnScroll(GLFWwindow* window, double dx, double dy);
void OverlayOnCursorPos(double x, double y);
void OverlayOnCursorLeft();
void OverlayOnMouseButton(int button, int action);
