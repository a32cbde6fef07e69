/*
 * Defines the two shared matrices and fits the GL viewport to the framebuffer.
 */
#include "Camera.h"

#include <GL/glew.h>

MatR4 projMatrix;
MatR4 viewMatrix;

void FramebufferSizeCallback(GLFWwindow* /*window*/, int width, int height) {
    glViewport(0, 0, width, height);
}

void UpdateViewMatrix() {
    viewMatrix.SetIdentity();
}
