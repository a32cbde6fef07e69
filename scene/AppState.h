// The demo's shared state: plain globals with static lifetime, set to their
// initial values before main runs. Written by the key callback, the animation
// and the scene set-up; read by the camera, the meshes and the frame.
#pragma once

#include "GlEntryPoints.h"

// Vertex attribute locations, fixed in the shaders (nothing is bound by name).
constexpr GLuint posAttribLoc = 0;     // position, 3 floats
constexpr GLuint colorAttribLoc = 1;   // colour, 3 floats, always a constant value
constexpr GLuint normalAttribLoc = 2;  // normal, 3 floats

// Interactive state.
extern int meshResolution;  // minMeshResolution to maxMeshResolution
extern double animPhase;    // in [0, 1)
extern double animStep;     // phase advance per drawn figure
extern bool animRunning;
extern bool animSingleStep;
extern int normalMode;         // 0, 1 or 2
extern bool cullBackFacesOn;   // matches glEnable(GL_CULL_FACE)
extern bool wireframeOn;       // matches glPolygonMode(..., GL_LINE)
extern double azimuthAngle;    // radians, in [-pi, pi]
extern double elevationAngle;  // radians, in [-elevationLimit, elevationLimit]

// Where the up and down keys stop the camera: pi/4 - 0.05, about 42 degrees.
constexpr double elevationLimit = 0.7353981633974482;

// Where the m and M keys stop the mesh resolution.
constexpr int minMeshResolution = 3;
constexpr int maxMeshResolution = 80;

// Shader programs (0 when not built) and their uniform locations (-1 when absent).
extern GLuint programPlain;
extern GLuint programNormals;
extern GLint projMatLocPlain;
extern GLint modelviewMatLocPlain;
extern GLint projMatLocNormals;
extern GLint modelviewMatLocNormals;
extern GLint drawEdgesLoc;
extern GLint cullBackFacesLoc;

// Every matrix reaches a shader through this one array: ToFloatColumns into it,
// then glUniformMatrix4fv(location, 1, GL_FALSE, matUploadBuf).
extern float matUploadBuf[16];
