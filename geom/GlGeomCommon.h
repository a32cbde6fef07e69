// Internal to the mesh classes of geom/: the pieces GlGeomSphere,
// GlGeomCylinder and any new one share, namely single-precision angle
// helpers, the vertex writer and the GL upload/draw/release sequence. Not for
// use outside geom/.
#pragma once

#include "GlDrawObserver.h"
#include "GlEntryPoints.h"
#include "GlGeomCounts.h"
#include "Pi.h"

#include <cassert>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>

namespace GlGeomCommon {

// Sine and cosine of a single-precision angle, evaluated in double and
// rounded to float.
struct SinCos {
    float sin;
    float cos;
};
inline SinCos SinCosOf(float angle) {
    const double a = angle;
    return {static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a))};
}

// Angle of column c of `slices` columns around the y axis: multiplication
// first, then division, all in single precision. Column `slices` is the seam
// copy of column 0.
inline SinCos ColumnSinCos(int c, int slices) {
    return SinCosOf((static_cast<float>(c % slices) * twoPiF) / static_cast<float>(slices));
}

// Stores whole vertices into interleaved float storage that may be
// write-combined mapped GL memory: it only ever writes, never reads, and
// stores the floats of one vertex in the order position, normal, texture
// coordinates (the increasing address order of every layout the upload uses).
// A negative offset means the attribute is absent.
class VertexWriter {
public:
    VertexWriter(float* base, int posOffset, int normOffset, int texOffset, unsigned int stride)
        : base(base), stride(stride), posOffset(posOffset), normOffset(normOffset), texOffset(texOffset) {}

    bool HasTexCoords() const { return texOffset >= 0; }

    // Vertex number `number` gets position p, normal n and texture coordinates (s, t).
    void Put(unsigned int number, float px, float py, float pz, float nx, float ny, float nz, float s, float t) const {
        float* v = base + static_cast<size_t>(number) * stride;
        v[posOffset] = px;
        v[posOffset + 1] = py;
        v[posOffset + 2] = pz;
        if (normOffset >= 0) {
            v[normOffset] = nx;
            v[normOffset + 1] = ny;
            v[normOffset + 2] = nz;
        }
        if (texOffset >= 0) {
            v[texOffset] = s;
            v[texOffset + 1] = t;
        }
    }

private:
    float* base;
    unsigned int stride;
    int posOffset;
    int normOffset;
    int texOffset;
};

// The GL names one mesh owns.
struct MeshNames {
    GLuint& vao;
    GLuint& vbo;
    GLuint& ebo;
};

// Where the attributes lie in one interleaved vertex, in floats: position
// first, then the normal and the texture coordinates when their locations
// are given (-1: absent).
struct VertexLayout {
    int normOffset;
    int texOffset;
    int strideFloats;
};
inline VertexLayout LayoutFor(int normLoc, int texLoc) {
    return {normLoc != -1 ? 3 : -1, texLoc != -1 ? (normLoc != -1 ? 6 : 3) : -1,
            3 + (normLoc != -1 ? 3 : 0) + (texLoc != -1 ? 2 : 0)};
}
inline GLsizei StrideBytes(const VertexLayout& layout) {
    return static_cast<GLsizei>(layout.strideFloats * sizeof(float));
}

// The bound vertex array's attributes, from the bound vertex buffer.
inline void SetVertexAttributes(const VertexLayout& layout, int posLoc, int normLoc, int texLoc) {
    const GLsizei strideBytes = StrideBytes(layout);
    glVertexAttribPointer(static_cast<GLuint>(posLoc), 3, GL_FLOAT, GL_FALSE, strideBytes, nullptr);
    glEnableVertexAttribArray(static_cast<GLuint>(posLoc));
    if (normLoc != -1) {
        glVertexAttribPointer(static_cast<GLuint>(normLoc), 3, GL_FLOAT, GL_FALSE, strideBytes,
                              reinterpret_cast<const void*>(layout.normOffset * sizeof(float)));
        glEnableVertexAttribArray(static_cast<GLuint>(normLoc));
    }
    if (texLoc != -1) {
        glVertexAttribPointer(static_cast<GLuint>(texLoc), 2, GL_FLOAT, GL_FALSE, strideBytes,
                              reinterpret_cast<const void*>(layout.texOffset * sizeof(float)));
        glEnableVertexAttribArray(static_cast<GLuint>(texLoc));
    }
}

// Maps both bound buffers write-only and, when both map, lets `fill` write
// them. `mapped`: both mapped; `unmapped`: no unmapping reported the store
// corrupted.
template <typename Fill>
void MapAndFill(const VertexLayout& layout, Fill& fill, bool& mapped, bool& unmapped) {
    void* vertices = glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY);
    void* indices = glMapBuffer(GL_ELEMENT_ARRAY_BUFFER, GL_WRITE_ONLY);
    mapped = vertices != nullptr && indices != nullptr;
    if (mapped) {
        fill(static_cast<float*>(vertices), static_cast<GLuint*>(indices), 0, layout.normOffset, layout.texOffset,
             static_cast<unsigned int>(layout.strideFloats));
    }
    // Unmap only what did map: unmapping an unmapped buffer is a GL error.
    // A false result means the store was corrupted while mapped.
    unmapped = true;
    if (vertices != nullptr) {
        unmapped = glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE;
    }
    if (indices != nullptr) {
        unmapped = (glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER) == GL_TRUE) && unmapped;
    }
}

// Whether the upload holds a mesh; why not on stderr, naming `who`.
inline bool UploadHoldsMesh(const char* who, bool mapped, bool unmapped) {
    if (!mapped) {
        std::fprintf(
            stderr,
            "%s::InitializeAttribLocations: glMapBuffer failed; the mesh will be built again at the next draw.\n", who);
        return false;
    }
    if (!unmapped) {
        std::fprintf(stderr,
                     "%s::InitializeAttribLocations: glUnmapBuffer reported corrupted buffer contents; the mesh will "
                     "be built again at the next draw.\n",
                     who);
        return false;
    }
    return true;
}

// Creates the names on first use, (re)specifies both stores, records the
// vertex layout in the vertex array, maps both buffers write-only and lets
// `fill(vertices, indices, posOffset, normOffset, texOffset, stride)` write
// the mesh. Every binding is undone before returning; the vertex array is
// unbound first so that clearing the index binding does not detach the index
// buffer from it. Returns false, with a message on stderr naming `who`, when a
// mapping or an unmapping fails: the buffers then hold no valid mesh. The
// bytes it gives glBufferData and the time it takes go into `counts`.
template <typename Fill>
bool UploadMesh(const char* who, MeshNames names, int posLoc, int normLoc, int texLoc, int numVertices, int numElements,
                GlGeomCounts& counts, Fill fill) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const VertexLayout layout = LayoutFor(normLoc, texLoc);

    if (names.vao == 0) {
        glGenVertexArrays(1, &names.vao);
        glGenBuffers(1, &names.vbo);
        glGenBuffers(1, &names.ebo);
    }
    const GLsizeiptr vertexBytes = static_cast<GLsizeiptr>(numVertices) * StrideBytes(layout);
    const GLsizeiptr indexBytes = static_cast<GLsizeiptr>(numElements) * static_cast<GLsizeiptr>(sizeof(GLuint));
    glBindVertexArray(names.vao);
    glBindBuffer(GL_ARRAY_BUFFER, names.vbo);
    glBufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, names.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, nullptr, GL_STATIC_DRAW);
    SetVertexAttributes(layout, posLoc, normLoc, texLoc);
    bool mapped = false;
    bool unmapped = false;
    MapAndFill(layout, fill, mapped, unmapped);

    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    ++counts.uploads;
    counts.uploadedBytes = static_cast<long long>(vertexBytes) + static_cast<long long>(indexBytes);
    counts.uploadMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return UploadHoldsMesh(who, mapped, unmapped);
}

// One indexed triangle-list draw of the whole mesh, counted; leaves no vertex
// array bound.
inline void DrawMesh(GLuint vao, int numElements, GlGeomCounts& counts) {
    glBindVertexArray(vao);
    DrawIndexed({vao, GL_TRIANGLES, numElements, GL_UNSIGNED_INT, 0});
    ++counts.drawCalls;
    glBindVertexArray(0);
}

// Deletes the names that exist and zeroes them; no GL call when all are 0,
// so an object destroyed after its context is gone touches no GL.
inline void ReleaseMesh(MeshNames names) {
    if (names.vao != 0) {
        glDeleteVertexArrays(1, &names.vao);
    }
    if (names.vbo != 0) {
        glDeleteBuffers(1, &names.vbo);
    }
    if (names.ebo != 0) {
        glDeleteBuffers(1, &names.ebo);
    }
    names.vao = 0;
    names.vbo = 0;
    names.ebo = 0;
}

}  // namespace GlGeomCommon
