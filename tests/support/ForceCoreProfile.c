/* Preloaded (LD_PRELOAD) into a GLFW program: every window gets a 3.3 core,
 * forward-compatible context, the only kind macOS offers for GL 3.2 and
 * later, so the program's GL runs here as it would there. */
#define _GNU_SOURCE
#include <GLFW/glfw3.h>
#include <dlfcn.h>
#include <string.h>

/* What a test may expect of the program's context with this shim loaded. */
const char kelmiraShimContext[] = "core";

typedef GLFWwindow* (*CreateWindowFn)(int, int, const char*, GLFWmonitor*, GLFWwindow*);

GLFWwindow* glfwCreateWindow(int width, int height, const char* title, GLFWmonitor* monitor, GLFWwindow* share) {
    CreateWindowFn real;
    void* next = dlsym(RTLD_NEXT, "glfwCreateWindow");
    memcpy(&real, &next, sizeof real); /* ISO C has no cast from void* to a function */
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    return real(width, height, title, monitor, share);
}
