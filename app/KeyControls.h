// The keyboard: one GLFW key callback that changes the demo's state. Press and
// repeat act, release does nothing; Shift matters for M and F only.
#pragma once

struct GLFWwindow;

void KeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
