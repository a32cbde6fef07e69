// The camera: a perspective projection that keeps square pixels, and a view
// that circles the centre of interest (0, 3.5, 0) at distance 29.
#pragma once

#include "LinearR4.h"

struct GLFWwindow;

extern MatR4 projMatrix;
extern MatR4 viewMatrix;

// Sets the viewport and sends the new projection to the programs that exist.
void FramebufferSizeCallback(GLFWwindow* window, int width, int height);

// viewMatrix from azimuthAngle and elevationAngle; uploads nothing.
void UpdateViewMatrix();
