/*
 * Builds a sphere from rows and columns of shared vertices, uploads it and draws it. A resolution
 * change touches only the counts; Render compares them with those of the last successful upload
 * and, on a mismatch, goes back through InitializeAttribLocations, whose upload callback is
 * FillBuffers. The count getters, V and FillBuffers have to agree on one vertex numbering, since
 * the getters' totals are what UploadMesh is given.
 */
#include "GlGeomSphere.h"

#include "GlGeomCommon.h"

#include <algorithm>
#include <cassert>
#include <vector>

using GlGeomCommon::SinCos;
using GlGeomCommon::VertexWriter;

namespace {

using Row = GlGeomSphere::Row;

// phi runs from 0 in the bottom row to pi in the top one: with 4 stacks, row 1 has t = 0.25 and
// phi = pi/4. The sine of a rounded pi is not quite zero, so the last row is given an exact 0,
// which keeps the top pole on the axis.
void MakeRows(int stacks, std::vector<Row>& rows) {
    rows.resize(static_cast<size_t>(stacks) + 1);
    for (int j = 0; j <= stacks; ++j) {
        const float t = static_cast<float>(j) / static_cast<float>(stacks);
        const SinCos phi = GlGeomCommon::SinCosOf(t * piF);
        rows[static_cast<size_t>(j)] = {j == stacks ? 0.0f : phi.sin, phi.cos, t};
    }
}

// The point of a column and row is its own normal.
void PutPoint(const VertexWriter& out, unsigned int number, SinCos theta, const Row& row, float s) {
    const float x = -(row.sinPhi * theta.sin);
    const float y = -row.cosPhi;
    const float z = -(row.sinPhi * theta.cos);
    out.Put(number, x, y, z, x, y, z, s, row.t);
}

}  // namespace

GlGeomSphere::GlGeomSphere(int slices, int stacks) : sliceCount(slices), stackCount(stacks) {
    rows.reserve(256);  // every clamped count: a rebuild while drawing allocates nothing
}

GlGeomSphere::~GlGeomSphere() { ReleaseGlObjects(); }

void GlGeomSphere::SetResolution(int slices, int stacks) {
    if (slices == sliceCount && stacks == stackCount) {
        return;
    }
    sliceCount = std::clamp(slices, 3, 255);
    stackCount = std::clamp(stacks, 3, 255);
}

// A slice has one triangle in each pole band and two in each of the K - 2 bands between, so 2(K -
// 1) triangles.
int GlGeomSphere::GetNumElements() const { return 6 * sliceCount * (stackCount - 1); }

int GlGeomSphere::GetNumVertices() const { return GetNumVertices(texLoc != -1); }

int GlGeomSphere::GetNumVertices(bool withTexCoords) const {
    const int columns = withTexCoords ? sliceCount + 1 : sliceCount;
    return columns * (stackCount - 1) + 2;
}

// The column is ignored at the poles. With K = 3, V(1, 1) = 4 and V(1, 2) = 5.
unsigned int GlGeomSphere::V(int c, int j) const {
    if (j == 0) {
        return 0;
    }
    if (j == stackCount) {
        return 1;
    }
    return static_cast<unsigned int>(2 + c * (stackCount - 1) + (j - 1));
}

bool GlGeomSphere::IsUploaded() const { return uploadedSlices == sliceCount && uploadedStacks == stackCount; }

void GlGeomSphere::InitializeAttribLocations(int posLocation, int normLocation, int texLocation) {
    // Stored before the upload because GetNumVertices() reads texLoc to decide whether the seam
    // column counts.
    posLoc = posLocation;
    normLoc = normLocation;
    texLoc = texLocation;
    const bool loaded = GlGeomCommon::UploadMesh(
        "GlGeomSphere", {vao, vbo, ebo}, posLoc, normLoc, texLoc, GetNumVertices(), GetNumElements(), glCounts,
        [this](float* vertices, unsigned int* indices, int posOffset, int normOffset, int texOffset,
               unsigned int stride) { FillBuffers(vertices, indices, posOffset, normOffset, texOffset, stride); });
    // Recorded on success only, so changed counts whose upload failed still mismatch and the next
    // Render tries again.
    if (loaded) {
        uploadedSlices = sliceCount;
        uploadedStacks = stackCount;
    }
}

void GlGeomSphere::Render() {
    if (vao == 0) {
        assert(false && "GlGeomSphere::InitializeAttribLocations must be called before rendering!");
        return;
    }
    if (!IsUploaded()) {
        InitializeAttribLocations(posLoc, normLoc, texLoc);
        if (!IsUploaded()) {
            return;  // the upload failed: the buffers hold no mesh to draw
        }
    }
    GlGeomCommon::DrawMesh(vao, GetNumElements(), glCounts);
}

void GlGeomSphere::FillBuffers(float* vertDataBuffer, unsigned int* EBOdataBuffer, int vertPosOffset,
                               int vertNormOffset, int vertTexOffset, unsigned int stride) {
    // The condition is reported as written, so its spacing is kept.
    // clang-format off
    assert(vertPosOffset >= 0 && stride>0);
    // clang-format on
    assert(sliceCount > 0 && stackCount > 0 && "GlGeomSphere: slice and stack counts must be positive");
    const int S = sliceCount;
    const int K = stackCount;
    const VertexWriter out(vertDataBuffer, vertPosOffset, vertNormOffset, vertTexOffset, stride);
    const bool withTexCoords = out.HasTexCoords();

    // Vertices in buffer order: the poles (written once, from column 0), then
    // column by column from the bottom. Without texture coordinates, column S
    // would land on column 0's slots with the same values: it is skipped.
    MakeRows(K, rows);
    // sinPhi is 0 in both pole rows, so any column would give the same two points.
    const SinCos column0 = GlGeomCommon::ColumnSinCos(0, S);
    PutPoint(out, V(0, 0), column0, rows.front(), 0.5f);
    PutPoint(out, V(0, K), column0, rows.back(), 0.5f);
    const int lastColumn = withTexCoords ? S : S - 1;
    for (int c = 0; c <= lastColumn; ++c) {
        const SinCos theta = GlGeomCommon::ColumnSinCos(c, S);
        const float s = static_cast<float>(c) / static_cast<float>(S);
        for (int j = 1; j < K; ++j) {
            PutPoint(out, V(c, j), theta, rows[static_cast<size_t>(j)], s);
        }
    }
    // With a single stack there are no rows between the poles, and V would return a pole's number
    // here.
    assert(K < 2 || V(lastColumn, K - 1) + 1 == static_cast<unsigned int>(GetNumVertices(withTexCoords)));

    // Indices: per slice, the bands from the bottom fan to the top fan.
    unsigned int* toEbo = EBOdataBuffer;
    for (int i = 0; i < S; ++i) {
        // With texture coordinates the last slice ends at the seam column, so with S = 4 its s
        // runs from 0.75 to 1 instead of back to 0.
        const int n = withTexCoords ? i + 1 : (i + 1) % S;
        for (int j = 1; j < K; ++j) {
            // Each pass writes the triangle below row j and the one above it; a middle band is
            // completed by the next pass. At j = 1 the first corner is the bottom pole, at j = K -
            // 1 the last is the top pole. The corner order sets the winding.
            toEbo[0] = V(i, j - 1);
            toEbo[1] = V(n, j);
            toEbo[2] = V(i, j);
            toEbo[3] = V(i, j);
            toEbo[4] = V(n, j);
            toEbo[5] = V(n, j + 1);
            toEbo += 6;
        }
    }
    assert(toEbo - EBOdataBuffer == GetNumElements());
}

void GlGeomSphere::ReleaseGlObjects() {
    GlGeomCommon::ReleaseMesh({vao, vbo, ebo});
    // Zero matches no positive count, so the mesh reads as not uploaded.
    uploadedSlices = 0;
    uploadedStacks = 0;
}
