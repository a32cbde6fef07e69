// A GL test binary gets one hidden GLFW window whose default context (no
// hints, as the demo asks for) stays current for every test of the binary.
// Tests that need GL call RequireGlContext() in SetUp or at their start.
#pragma once

#include <GL/glew.h>

// Creates the window on first use; fails the calling test when no context
// can be had (for example, no X display).
void RequireGlContext();

// glfwInit, tried again while the X server turns the connection away (a busy
// Xvfb under a parallel test run can); false after about ten seconds.
bool ConnectGlfw();

// Reads and discards queued GL errors; returns how many there were.
int DrainGlErrors();
