// Draws one frame from the scene's tables (SceneParts.h): one or two passes
// chosen by normalMode, each drawing the ground's parts, then the animated
// figure's. Allocates nothing.
#pragma once

#include <GL/glew.h>

// The modelview location of the program of the current pass.
extern GLint modelviewMatLocCurrent;

// Clears, draws the passes of normalMode and reports GL errors.
void RenderFrame();
// One pass with the program and modelviewMatLocCurrent already set: the
// ground's parts, a GL error report, then DrawFigure.
void DrawScene();
// Advances the animation, then draws the figure's parts.
void DrawFigure();
