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

#include "LabKeys.h"

struct GLFWwindow;

// What a key of the Lab's table does, as its press does it (a panel's control too).
void RunLabKey(LabKeyAction action);

// Replaces the key and framebuffer-size callbacks StartScene installed (a
// new size lays the Lab out again, LayOutLab) and adds the pointer's.
void InstallLabCallbacks(GLFWwindow* window);

// The window's size and its framebuffer's, as the callbacks last reported.
void LabWindowSize(int& width, int& height);
void LabFramebufferSize(int& width, int& height);

void LabKeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
void LabCharCallback(GLFWwindow* window, unsigned int codepoint);
void LabMouseButtonCallback(GLFWwindow* window, int button, int action, int mods);
void LabCursorPosCallback(GLFWwindow* window, double x, double y);
void LabCursorEnterCallback(GLFWwindow* window, int entered);
void LabScrollCallback(GLFWwindow* window, double dx, double dy);
void LabWindowSizeCallback(GLFWwindow* window, int width, int height);
void LabFramebufferSizeCallback(GLFWwindow* window, int width, int height);
