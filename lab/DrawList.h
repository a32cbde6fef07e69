// The frame's draw list, as the frame inspector records it: one record per
// glDrawElements call the frame made, in order, with the part it drew, its
// pass and program, its arguments and the state it ran with. No GL call here:
// the records are filled where the frame draws (Inspector.h), and what is
// worked out from them (names, triangle counts) needs no GL.
//
// Conventions
// - Draws are numbered from 1 in the order the frame made them; draw 0 is
//   the clear alone. Passes are numbered from 1 as well.
// - A record's matrices are the floats the frame uploaded (column-major, as
//   glUniformMatrix4fv took them); the viewport is GL's (origin bottom-left).
// - A part is named by its index in SceneParts().
#pragma once

#include "GlEntryPoints.h"
#include "InspectMath.h"
#include "SceneParts.h"

#include <cstdint>
#include <vector>

struct DrawRecord {
    int part;               // its row in SceneParts()
    int passNumber;         // 1 or 2
    ScenePass pass;         // plainPass or normalsPass
    GLuint program;         // in use for the call
    int drawEdges;          // the normals program's drawEdges; -1 in a plain pass
    bool culling;           // back faces culled: GL_CULL_FACE, and the normals shader's cullBackFaces
    bool wireframe;         // polygon mode GL_LINE, else GL_FILL
    GLuint vao;             // bound for the call
    GLenum mode;            // GL_TRIANGLES or GL_TRIANGLE_STRIP
    GLsizei count;          // indices
    GLenum type;            // of the indices
    std::uintptr_t offset;  // into the element buffer, in bytes
    float modelview[16];    // as uploaded for the part
};

struct DrawList {
    std::vector<DrawRecord> draws;  // draw k is draws[k - 1]
    float projection[16];           // as uploaded to both programs
    InspectViewport viewport;
};

// What a draw leaves in the picture, and so what of it a pixel can show:
// the plain program fills its triangles or, in wireframe, draws their edges;
// the normals program draws lines, the triangles' edges only with drawEdges.
enum class DrawShows {
    Filled,      // the triangles' insides
    Edges,       // the triangles' edges
    NormalsOnly  // lines along the normals: no triangle can be picked from them
};
DrawShows ShownBy(const DrawRecord& draw);

// Triangles a call of this mode and index count assembles.
int TrianglesOf(GLenum mode, GLsizei count);

// Bytes per index of this type (GL_UNSIGNED_INT 4, SHORT 2, BYTE 1).
int IndexBytes(GLenum type);

// The triangle of the part's mesh that primitive `primitive` of draw
// `draw` is: the triangles of the part's draws before it in the same pass,
// plus the primitive.
int MeshTriangle(const DrawList& list, int draw, int primitive);

// For the panels and the JSON documents.
const char* ProgramName(const DrawRecord& draw);      // "plain" or "normals"
const char* PrimitiveName(GLenum mode);               // "GL_TRIANGLES", "GL_TRIANGLE_STRIP", ...
const char* PolygonModeName(const DrawRecord& draw);  // "GL_LINE" or "GL_FILL"
