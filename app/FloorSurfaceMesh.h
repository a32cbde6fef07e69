// The floor and the rippled surface in GL: one vertex array, vertex buffer and
// index buffer each, created once and refilled whole at every resolution change.
// Layouts: floor position (location 0) only, 12 bytes per vertex; surface
// position (0) and normal (2), 24 bytes per vertex. Indices are unsigned 32-bit;
// each VAO records its own index buffer. Strip layout: FloorSurfaceGeometry.h.
#pragma once

#include <GL/glew.h>

extern GLuint floorVao;
extern GLuint surfaceVao;
extern GLuint floorVbo;
extern GLuint surfaceVbo;
extern GLuint floorEbo;
extern GLuint surfaceEbo;

// Creates the six GL objects and records the attribute layouts; no storage yet.
void InitializeFloorAndSurfaceBuffers();

// Build and upload the mesh at the current meshResolution; each leaves its
// VAO bound. Callers check GL errors afterwards.
void BuildFloorMesh();
void BuildSurfaceMesh();
