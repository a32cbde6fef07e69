// The line said after a build when the scene's parts cover no pixel of the
// picture: compiled and linked, yet nothing drawn, most often a gl_Position
// put outside the clip volume (matrices multiplied the wrong way round). The
// Lab and the page say it alike; no GL here, so both take it from one place.
#pragma once

#include <string>
#include <string_view>

// The vertex block normal mode `normalMode` draws the scene's triangles
// with: mode 1's normals program, else the plain one (mode 2 draws the
// triangles with the plain program too).
const char* CoverageVertexBlock(int normalMode);

// The file line of the last statement of the block's body `body` that
// assigns gl_Position, body line 1 being file line beginLine + 1; 0 when none
// does.
unsigned GlPositionLine(std::string_view body, unsigned beginLine);

// "the scene's parts cover no pixel of the picture: probe gl_Position (line
// N) to see where they go"; without "(line N)" for 0.
std::string UncoveredSceneLine(unsigned glPositionLine);
