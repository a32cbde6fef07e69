/* Preloaded (LD_PRELOAD) into a GLFW program: its first window gets an
 * OpenGL 2.1 context, the default one on macOS, and every later window what
 * the program asks for. The 2.1 context comes from OSMesa, a Mesa of its own,
 * because Mesa keeps the first version override it reads for the rest of the
 * process: set for the window's driver, it would refuse the later 3.3 core
 * context too. */
#define _GNU_SOURCE
#include <GLFW/glfw3.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

/* The program's answer to a 2.1 default: a 3.3 core, forward-compatible context. */
const char kelmiraShimContext[] = "core";

typedef GLFWwindow* (*CreateWindowFn)(int, int, const char*, GLFWmonitor*, GLFWwindow*);

static const char overrideVariable[] = "MESA_GL_VERSION_OVERRIDE";
static int windowsCreated = 0;

GLFWwindow* glfwCreateWindow(int width, int height, const char* title, GLFWmonitor* monitor, GLFWwindow* share) {
    CreateWindowFn real;
    GLFWwindow* window;
    char* saved;
    void* next = dlsym(RTLD_NEXT, "glfwCreateWindow");
    memcpy(&real, &next, sizeof real); /* ISO C has no cast from void* to a function */
    if (windowsCreated++ > 0) {
        return real(width, height, title, monitor, share);
    }
    saved = getenv(overrideVariable) != NULL ? strdup(getenv(overrideVariable)) : NULL;
    setenv(overrideVariable, "2.1", 1);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_OSMESA_CONTEXT_API);
    window = real(width, height, title, monitor, share);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_NATIVE_CONTEXT_API);
    if (saved != NULL) {
        setenv(overrideVariable, saved, 1);
        free(saved);
    } else {
        unsetenv(overrideVariable);
    }
    return window;
}
