// KelmiraLab's start-up, frame and loop, one function per stage as main runs
// them; the Lab's tests and benchmark call the same functions.
//
// The Lab is the program plus the overlay: it starts exactly as Kelmira does
// (StartUp.h: window, GLEW, banner and key guide, StartScene), then adds its
// callbacks and the overlay; each frame is Kelmira's RenderFrame between the
// frame inspector's two hooks (Inspector.h, which do nothing unless it
// inspects), then a picture if one was asked for, then the overlay.
//
// The scene keeps a region of its own (LabWindow.h, LabLayout.h): with the
// overlay, the window is widened by the panels' column, so the scene's
// viewport is still 800x600 and the panels lie beside it, not over it. F1
// hides the panels and leaves the scene as it is.
#pragma once

#include <cstdio>

struct FrameInspection;
struct GLFWwindow;
struct LabOptions;

// From the GLFW error callback to the overlay. The window is titled
// "Kelmira Lab", and stays hidden for a headless picture. Null when GLFW
// could not start (no display), or the window or GLEW failed (said on the
// console as Kelmira says it); each of GLFW's errors is a line of its own on
// standard error. From here on the shader manager's and the compiler's lines
// come with the control bytes of the file's text escaped (ConsoleText.h).
GLFWwindow* StartLab(const LabOptions& options);

// One frame: the scene, the picture F12 asked for (the scene alone), the overlay.
void LabFrame();

// Frames until the window is asked to close, polling the shader file after
// each event wait.
void RunLabLoop(GLFWwindow* window);

// For a headless run that prints a JSON document (--list-draws, --inspect,
// --part-map): standard output is kept for the document alone, and from now
// on whatever else is printed there (the banner, the key guide, the
// pictures' lines, GL error reports) goes to standard error instead. The
// document's stream; null when the descriptors cannot be had.
std::FILE* SetStandardOutputAside();

// The headless run: the keys, the frames (the last inspected as the options
// ask), then the PNG, the part map and the JSON document into `document`;
// with --record each frame written as it is drawn;
// the exit status, 1 when a file could not be written, --draws asks for
// more draws than the frame made, or the frame does not show the scene (no
// shader program for its normal mode; the files and the document are still
// written then).
int RunHeadless(GLFWwindow* window, const LabOptions& options, std::FILE* document = stdout);

// The frames of a headless run without its files: the picture laid out at
// the options' size, the keys pressed, the frames drawn, the last one
// inspected as `last` asks; with --record each frame written. False when one
// of them failed (said on the console).
bool DrawHeadlessView(GLFWwindow* window, const LabOptions& options, const FrameInspection& last);

// Whether the shader programs the current normal mode draws with were
// built: else a frame shows only what GL drew without them, not the scene.
bool SceneProgramsBuilt();

// A one-line summary of the state the keys and controls change, the angles
// as the overlay shows them.
void PrintLabState();

// The overlay, the figure's GL objects, GLFW.
void StopLab();
