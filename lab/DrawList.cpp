/*
 * Answers questions about recorded draws from their fields alone: what each shows, how many
 * triangles and index bytes it has, and what its settings are called.
 */
#include "DrawList.h"

DrawShows ShownBy(const DrawRecord& draw) {
    if (draw.pass == normalsPass) {
        return draw.drawEdges == 1 ? DrawShows::Edges : DrawShows::NormalsOnly;
    }
    return draw.wireframe ? DrawShows::Edges : DrawShows::Filled;
}

int TrianglesOf(GLenum mode, GLsizei count) {
    switch (mode) {
    case GL_TRIANGLES:
        return count / 3;
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
        // Each index after the second adds a triangle: 10 indices give 8, and fewer than 3 give 0,
        // not a negative count.
        return count >= 3 ? count - 2 : 0;
    default:
        return 0;
    }
}

int IndexBytes(GLenum type) {
    switch (type) {
    case GL_UNSIGNED_BYTE:
        return 1;
    case GL_UNSIGNED_SHORT:
        return 2;
    default:
        return 4;
    }
}

int MeshTriangle(const DrawList& list, int draw, int primitive) {
    // Draw numbers start at 1, so `draw` must lie between 1 and the list's size. If one earlier
    // draw of the same part and pass had 8 triangles, primitive 5 becomes 8 + 5 = 13.
    const DrawRecord& picked = list.draws[static_cast<std::size_t>(draw - 1)];
    int before = 0;
    for (int k = 0; k < draw - 1; ++k) {
        const DrawRecord& d = list.draws[static_cast<std::size_t>(k)];
        if (d.part == picked.part && d.passNumber == picked.passNumber) {
            before += TrianglesOf(d.mode, d.count);
        }
    }
    return before + primitive;
}

const char* ProgramName(const DrawRecord& draw) { return draw.pass == normalsPass ? "normals" : "plain"; }

const char* PrimitiveName(GLenum mode) {
    switch (mode) {
    case GL_TRIANGLES:
        return "GL_TRIANGLES";
    case GL_TRIANGLE_STRIP:
        return "GL_TRIANGLE_STRIP";
    case GL_TRIANGLE_FAN:
        return "GL_TRIANGLE_FAN";
    case GL_LINES:
        return "GL_LINES";
    case GL_POINTS:
        return "GL_POINTS";
    default:
        return "other";
    }
}

const char* PolygonModeName(const DrawRecord& draw) { return draw.wireframe ? "GL_LINE" : "GL_FILL"; }
