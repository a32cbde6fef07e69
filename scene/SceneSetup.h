// Builds everything the frames need, once, after the GL context exists: the
// floor and surface, the other meshes of the scene's table (SceneParts.h), the
// view matrix, the two shader programs and their uniform locations.
#pragma once

#include "FigureMeshes.h"  // the figure's meshes, which the set-up builds

void SetupScene();

// Every shape at resolution n, clamped to 3..80: the floor and surface are
// rebuilt and uploaded at once (even when the value did not change), the
// sphere and cylinder at their next Render.
void SetMeshResolution(int n);

// Hands meshResolution to the meshes that take it (the sphere as slices and
// stacks, the cylinder as slices, stacks and rings); they rebuild at their
// next draw.
void SetFigureResolution();

// Frees the GL objects of the meshes that own theirs (the sphere's and the
// cylinder's) while the context still exists.
void ReleaseScene();
