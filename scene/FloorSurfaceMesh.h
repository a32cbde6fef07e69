// The floor and the rippled surface in GL: one vertex array, vertex buffer and
// index buffer each, created once and refilled whole at every resolution change.
// Layouts: floor position (location 0) only, 12 bytes per vertex; surface
// position (0) and normal (2), 24 bytes per vertex. Indices are unsigned 32-bit;
// each VAO records its own index buffer. Strip layout: FloorSurfaceGeometry.h.
// Their draw calls and uploads are counted where they are made.
#pragma once

#include "GlEntryPoints.h"
#include "GlGeomCounts.h"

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

// Before a part's colour: the floor's vertex array and the constant normal
// (0, 1, 0) its vertices lack; the surface's vertex array.
void BindFloor();
void BindSurface();

// After a part's modelview: the meshResolution strips of the bound mesh, one
// glDrawElements each; each returns the calls it made.
int DrawFloorStrips();
int DrawSurfaceStrips();

// Draw calls so far, and the bytes and time of the last build and upload.
extern GlGeomCounts floorGlCounts;
extern GlGeomCounts surfaceGlCounts;
