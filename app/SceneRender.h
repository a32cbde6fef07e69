// Draws one frame: the floor, the surface and the animated figure, with one
// or two passes chosen by normalMode. Allocates nothing.
#pragma once

#include <GL/glew.h>

// The modelview location of the program of the current pass.
extern GLint modelviewMatLocCurrent;

// Clears, draws the passes of normalMode and reports GL errors.
void RenderFrame();
// One pass with the program and modelviewMatLocCurrent already set.
void DrawScene();
// Advances the animation, then draws the two cylinders and the sphere.
void DrawFigure();
