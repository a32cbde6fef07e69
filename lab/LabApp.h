// KelmiraLab's start-up, frame and loop, one function per stage as main runs
// them; the Lab's tests and benchmark call the same functions.
//
// The Lab is the program plus the overlay: it starts exactly as Kelmira does
// (StartUp.h: window, GLEW, banner and key guide, StartScene), then adds its
// callbacks and the overlay; each frame is Kelmira's RenderFrame, then a
// picture if one was asked for, then the overlay over it.
#pragma once

struct GLFWwindow;
struct LabOptions;

// From the GLFW error callback to the overlay. The window is titled
// "Kelmira Lab", and stays hidden for a headless picture. Null when the
// window or GLEW failed (said on the console as Kelmira says it).
GLFWwindow* StartLab(const LabOptions& options);

// One frame: the scene, the picture F12 asked for (the scene alone), the overlay.
void LabFrame();

// The next LabFrame writes kelmira-lab-NNNN.png (F12).
void RequestScreenshot();

// Frames until the window is asked to close, polling the shader file after
// each event wait.
void RunLabLoop(GLFWwindow* window);

// From now on frames are drawn into an offscreen framebuffer of this size,
// with the viewport and projection of a framebuffer of that size. False,
// with the reason printed, when GL cannot make it.
bool DrawOffscreen(GLFWwindow* window, int width, int height);

// The headless picture: the keys, the frames, the PNG; the exit status.
int RunHeadless(GLFWwindow* window, const LabOptions& options);

// A one-line summary of the state the keys and controls change.
void PrintLabState();

// The overlay, the figure's GL objects, GLFW.
void StopLab();
