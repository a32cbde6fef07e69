// The keyboard: one GLFW key callback that changes the demo's state.
#pragma once

struct GLFWwindow;

void KeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
