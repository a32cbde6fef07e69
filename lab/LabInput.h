// The Lab's GLFW input callbacks: the Lab's own keys (LabKeys.h), every other
// key to the program's KeyCallback (unless the overlay is taking the keys),
// the pointer to the overlay, a left press on the scene in inspect mode (or
// with Ctrl, which starts it) to the frame inspector as a pick, and
// left-button drags that start elsewhere outside its panels to the camera.
//
// A drag turns the view in whole arrow steps (OrbitDrag.h) through the
// arrows' own functions, TurnAzimuth and SetElevation, so it wraps and clamps
// exactly as the same arrow presses would.
#pragma once

struct GLFWwindow;

// Replaces the key and framebuffer-size callbacks StartScene installed (the
// sizes' callbacks are LabWindow's: a new size lays the Lab out again,
// LayOutLab) and adds the pointer's, once the window's sizes are read.
void InstallLabCallbacks(GLFWwindow* window);

void LabKeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
void LabCharCallback(GLFWwindow* window, unsigned int codepoint);
void LabMouseButtonCallback(GLFWwindow* window, int button, int action, int mods);
void LabCursorPosCallback(GLFWwindow* window, double x, double y);
void LabCursorEnterCallback(GLFWwindow* window, int entered);
void LabScrollCallback(GLFWwindow* window, double dx, double dy);
