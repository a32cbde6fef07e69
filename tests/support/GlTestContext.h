// A GL test binary gets one hidden GLFW window whose default context (no
// hints, as the demo asks for) stays current for every test of the binary.
// Tests that need GL call RequireGlContext() in SetUp or at their start.
#pragma once

#include <GL/glew.h>

#include <vector>

// Creates the window on first use; fails the calling test when no context
// can be had (for example, no X display).
void RequireGlContext();

// glfwInit, tried again while the X server turns the connection away (a busy
// Xvfb under a parallel test run can); false after about ten seconds.
bool ConnectGlfw();

// Reads and discards queued GL errors; returns how many there were.
int DrainGlErrors();

// RGB of the bound read framebuffer, top row first, as TestImages.h keeps
// pictures. Read as RGBA, whose rows need no padding at GL's pack alignment
// (4), so no GL state is changed.
std::vector<unsigned char> ReadPixelsTopDown(int width, int height);
