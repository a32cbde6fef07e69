// GlGeomCylinder: the closed cylinder of radius 1 around the y axis, from
// y = -1 to y = 1, with ringed end caps; generated straight into mapped GL
// buffers and drawn as one indexed triangle list.
//
// Conventions
// - Axes: the axis is y. Slice or column c sits at the angle
//   theta = c * 2pi / S around y, with (x, z) = (-sin theta, -cos theta):
//   column 0 lies at (0, -1) in (x, z) and the columns advance towards -x.
// - Winding: every triangle is counter-clockwise seen from outside (the
//   bottom cap from below, the top cap from above, the side from outside
//   the axis), so the outside faces are GL front faces.
// - Vertex layout: interleaved floats, position (x, y, z), then the normal
//   (x, y, z) when a normal location is given, then the texture coordinates
//   (s, t) when a texture location is given; stride 3, 6, 5 or 8 floats.
//   Indices are unsigned 32-bit.
// - Texture coordinates: side s = c / S (column S, the seam copy of column 0,
//   has s = 1), t = j / K from the bottom; caps s = (x + 1) / 2 on top and
//   mirrored on the bottom, t = -(z + 1) / 2, so the centres have (0.5, -0.5).
// - The cap rims and the side's end rows share positions but are separate
//   vertices, since their normals differ.
//
// Vertex numbering, S = slices, K = stacks, R = rings, T = S R + 1:
//
//   buffer: 0 | B(0,1)..B(0,R) | ... | B(S-1,1)..B(S-1,R) | T | U(0,1)..U(S-1,R) | W(0,0)..W(0,K) | ... | [W(S,0)..W(S,K)]
//
//   one cap slice i (ring 1 innermost,       one side column c (row 0 at y = -1):
//   ring R the rim):
//                                             W(c,K)   = 2T + (K+1)c + K
//     centre -- (i,1) -- (i,2) -- ... (i,R)     ...
//                                             W(c,1)   = 2T + (K+1)c + 1
//     B(i, k) = R i + k        (bottom)       W(c,0)   = 2T + (K+1)c
//     U(i, k) = T + R i + k    (top)
//
//   columns c = 0..S-1, plus the seam column S with texture coordinates only
//   vertices: S(K+1) + 2SR + 2 without texture coordinates, (S+1)(K+1) + 2SR + 2 with them
//   indices:  6 S (K + 2R - 1): per slice 6K on the side and 6R - 3 on each cap
#pragma once

#include "GlGeomCounts.h"

#include <vector>

namespace GlGeomCommon {
class VertexWriter;
}

class GlGeomCylinder {
public:
    // FillBuffers' tables of what depends on the column, or the side row, alone.
    struct Column {
        float x;  // -sin theta
        float z;  // -cos theta
    };
    struct SideRow {
        float y;
        float t;
    };

    // Stores the counts unchanged; no GL call.
    GlGeomCylinder(int slices, int stacks, int rings);
    ~GlGeomCylinder();
    GlGeomCylinder(const GlGeomCylinder&) = delete;
    GlGeomCylinder& operator=(const GlGeomCylinder&) = delete;

    // A request that differs from the current counts marks the buffers stale
    // and sets the counts clamped to slices 3..255, stacks and rings 1..255.
    // No GL call.
    void SetResolution(int slices, int stacks, int rings);

    // Records the attribute locations (-1: attribute absent) and uploads the
    // mesh. Needs a current GL context.
    void InitializeAttribLocations(int posLoc, int normLoc = -1, int texLoc = -1);

    // Draws the mesh, uploading it first when it is stale.
    void Render();

    int GetNumElements() const;
    // For the recorded texture location.
    int GetNumVertices() const;
    // For an attribute set with or without texture coordinates.
    int GetNumVertices(bool withTexCoords) const;

    // Writes all vertices and indices; offsets and stride count floats, a
    // negative normal or texture offset means the attribute is absent. The
    // targets may be write-only mapped memory: nothing is read back.
    void FillBuffers(float* vertDataBuffer, unsigned int* EBOdataBuffer, int vertPosOffset, int vertNormOffset,
                     int vertTexOffset, unsigned int stride);

    // Deletes the vertex array and buffers (context must be current) and
    // zeroes their names; no GL call when there are none.
    void ReleaseGlObjects();

    // Its draw calls and uploads so far, counted where they are made.
    const GlGeomCounts& GetGlCounts() const { return glCounts; }

private:
    unsigned int T() const;
    unsigned int B(int i, int k) const;
    unsigned int U(int i, int k) const;
    unsigned int W(int c, int j) const;
    unsigned int CapVertex(bool top, int i, int k) const;

    // FillBuffers' steps, in buffer order.
    void FillTables();
    void WriteCapVertices(const GlGeomCommon::VertexWriter& out, bool top) const;
    void WriteSideVertices(const GlGeomCommon::VertexWriter& out) const;
    unsigned int* WriteCapIndices(unsigned int* toEbo, bool top) const;
    unsigned int* WriteSideIndices(unsigned int* toEbo, bool withTexCoords) const;

    int sliceCount;
    int stackCount;
    int ringCount;
    unsigned int vao = 0;
    unsigned int vbo = 0;
    unsigned int ebo = 0;
    bool buffersLoaded = false;
    int posLoc = 0;
    int normLoc = 0;
    int texLoc = 0;
    GlGeomCounts glCounts;
    std::vector<Column> columns;  // kept between rebuilds
    std::vector<float> radii;
    std::vector<SideRow> rows;
};
