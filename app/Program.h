// The one skeleton of the programs: start-up, the frame loop, input and the
// state report (StateReport.h). Kelmira, KelmiraLab and the page each fill it
// with parts of their own, one set of hooks; the page's frame loop is the
// browser's, which calls its frame as RunFrames does.
//
// Start-up, in this order: GLFW's error callback (parts.glfwError, else
// ErrorCallback), GLFW (where it fails and parts.glfwInitFailure is given,
// that line on standard error and no window), the 800x600 window
// (parts.windowHints first; CreateDemoWindow unless parts.makeWindow) with its context, GLEW, parts.beforeBanner, the
// banner and key guide, StartScene (callbacks, fixed GL state, the scene, the
// framebuffer's size), parts.afterScene. A window or GLEW that fails prints
// the console's line for it, ends GLFW and gives no window.
#pragma once

#include "KeyNames.h"

#include <vector>

struct GLFWwindow;

// Each program sets the fields it needs by name, in a function of its own;
// the others keep what is written here.
struct ProgramParts {
    const char* title = "Kelmira Demo";  // the window's title; "Kelmira Demo" is the one it is made with
    void (*glfwError)(int error, const char* description) = nullptr;  // nullptr: ErrorCallback
    const char* glfwInitFailure = nullptr;  // nullptr: a GLFW that did not start shows as a failed window
    void (*windowHints)() = nullptr;        // before the window is made; nullptr: none
    GLFWwindow* (*makeWindow)() = nullptr;  // the window and its context; nullptr: CreateDemoWindow
    void (*beforeBanner)() = nullptr;       // after GLEW (the page's GL stand-ins); nullptr: nothing
    // After StartScene (the start-up report, the Lab's callbacks and panels); nullptr: nothing.
    void (*afterScene)(GLFWwindow*) = nullptr;
    // One frame: RenderFrame, or the program's own around it. Every program gives one.
    void (*frame)() = nullptr;
    // The window's key callback. Every program gives one.
    void (*onKey)(GLFWwindow*, int key, int scancode, int action, int mods) = nullptr;
};

GLFWwindow* StartProgram(const ProgramParts& parts);

// Until the window is asked to close: parts.frame, the swap, the wait for
// events, the look at the shader file (RunFrames).
void RunProgram(GLFWwindow* window, const ProgramParts& parts);

// Keys given on a command line or an address, in order: each a press and a
// release through parts.onKey, as the keyboard gives them.
void PressKeys(GLFWwindow* window, const ProgramParts& parts, const std::vector<KeyPress>& keys);

// The figure's GL objects go while their context exists, then GLFW ends.
void StopProgram();
