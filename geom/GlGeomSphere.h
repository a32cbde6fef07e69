// GlGeomSphere: the unit sphere centred at the origin, generated straight into
// mapped GL buffers and drawn as one indexed triangle list.
//
// Conventions
// - Axes: the poles lie on the y axis, bottom pole (0, -1, 0), top pole (0, 1, 0).
//   Column c sits at the angle theta = c * 2pi / S around y, with
//   (x, z) = (-sin theta, -cos theta): column 0 lies in the half-plane x = 0,
//   z <= 0 and the columns advance towards -x.
// - Winding: every triangle is counter-clockwise seen from outside, so the
//   outside faces are GL front faces.
// - Vertex layout: interleaved floats, position (x, y, z), then the normal
//   (x, y, z) when a normal location is given, then the texture coordinates
//   (s, t) when a texture location is given; stride 3, 6, 5 or 8 floats.
//   Indices are unsigned 32-bit.
// - Texture coordinates: s = c / S (column S, the seam copy of column 0, has
//   s = 1; both poles have s = 0.5), t = j / K from the bottom.
//
// Vertex numbering, S = slices, K = stacks; V(c, j) is the vertex of column c,
// row j, with V(c, 0) = 0 and V(c, K) = 1 for every c:
//
//                              1                               row K (top pole)
//   row K-1    K        2K-1      ...   S(K-1)+1     [(S+1)(K-1)+1]
//     ...     ...        ...              ...              ...
//   row 2      3         K+2      ...   2+(S-1)(K-1)+1   [2+S(K-1)+1]
//   row 1      2         K+1      ...   2+(S-1)(K-1)     [2+S(K-1)]
//                              0                               row 0 (bottom pole)
//            col 0      col 1     ...     col S-1        [col S: with texture coordinates only]
//
//   V(c, j) = 2 + c(K-1) + (j-1) for rows 1 to K-1
//   vertices: S(K-1) + 2 without texture coordinates, (S+1)(K-1) + 2 with them
//   indices:  6 S (K-1), two triangles per slice and band, the pole bands as fans
#pragma once

#include "GlGeomCounts.h"

#include <vector>

class GlGeomSphere {
public:
    // What a row contributes to each of its vertices (FillBuffers' table).
    struct Row {
        float sinPhi;  // exactly 0 in the top row
        float cosPhi;
        float t;
    };

    // Stores the counts unchanged; no GL call.
    GlGeomSphere(int slices, int stacks);
    ~GlGeomSphere();
    GlGeomSphere(const GlGeomSphere&) = delete;
    GlGeomSphere& operator=(const GlGeomSphere&) = delete;

    // Clamps both counts to 3..255; the next Render rebuilds when they differ
    // from the uploaded ones. No GL call.
    void SetResolution(int slices, int stacks);

    // Records the attribute locations (-1: attribute absent) and uploads the
    // mesh. Needs a current GL context.
    void InitializeAttribLocations(int posLoc, int normLoc = -1, int texLoc = -1);

    // Draws the mesh, rebuilding it first when the counts changed.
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
    unsigned int V(int c, int j) const;
    bool IsUploaded() const;

    int sliceCount;
    int stackCount;
    unsigned int vao = 0;
    unsigned int vbo = 0;
    unsigned int ebo = 0;
    int uploadedSlices = 0;
    int uploadedStacks = 0;
    int posLoc = 0;
    int normLoc = 0;
    int texLoc = 0;
    GlGeomCounts glCounts;
    std::vector<Row> rows;  // kept between rebuilds
};
