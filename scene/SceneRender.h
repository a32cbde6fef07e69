// Draws one frame from the scene's tables (SceneParts.h): one or two passes
// chosen by normalMode, each drawing the ground's parts, then the animated
// figure's. Allocates nothing.
#pragma once

#include "GlEntryPoints.h"
#include "SceneParts.h"

// The modelview location of the program of the current pass.
extern GLint modelviewMatLocCurrent;

// What the frame is drawing, for whoever watches its draw calls (the Lab's
// frame inspector, GlDrawObserver.h): kept as the frame goes, no GL call.
struct FrameProgress {
    int passIndex;          // the frame's passes counted from 0
    ScenePass pass;         // plainPass or normalsPass
    GLuint program;         // the pass's program
    int drawEdges;          // the normals pass's drawEdges value; -1 in a plain pass
    const ScenePart* part;  // the part being drawn, a row of SceneParts(); null between parts
};
const FrameProgress& CurrentFrameProgress();

// Clears, draws the passes of normalMode and reports GL errors.
void RenderFrame();
// One pass with the program and modelviewMatLocCurrent already set: the
// ground's parts, a GL error report, then DrawFigure.
void DrawScene();
// Advances the animation, then draws the figure's parts.
void DrawFigure();
