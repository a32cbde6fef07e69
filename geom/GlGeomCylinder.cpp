#include "GlGeomCylinder.h"

#include "GlGeomCommon.h"

#include <algorithm>
#include <cassert>
#include <vector>

using GlGeomCommon::SinCos;
using GlGeomCommon::VertexWriter;

GlGeomCylinder::GlGeomCylinder(int slices, int stacks, int rings)
    : sliceCount(slices), stackCount(stacks), ringCount(rings) {
    // Room for every clamped count: a rebuild while drawing allocates nothing.
    columns.reserve(256);
    radii.reserve(256);
    rows.reserve(256);
}

GlGeomCylinder::~GlGeomCylinder() { ReleaseGlObjects(); }

void GlGeomCylinder::SetResolution(int slices, int stacks, int rings) {
    // Compared before clamping: a request beyond the limits re-uploads even
    // when the clamped counts stay the same.
    if (slices == sliceCount && stacks == stackCount && rings == ringCount) {
        return;
    }
    sliceCount = std::clamp(slices, 3, 255);
    stackCount = std::clamp(stacks, 1, 255);
    ringCount = std::clamp(rings, 1, 255);
    buffersLoaded = false;
}

int GlGeomCylinder::GetNumElements() const { return 6 * sliceCount * (stackCount + 2 * ringCount - 1); }

int GlGeomCylinder::GetNumVertices() const { return GetNumVertices(texLoc != -1); }

int GlGeomCylinder::GetNumVertices(bool withTexCoords) const {
    const int columns = withTexCoords ? sliceCount + 1 : sliceCount;
    return columns * (stackCount + 1) + 2 * sliceCount * ringCount + 2;
}

unsigned int GlGeomCylinder::T() const { return static_cast<unsigned int>(sliceCount * ringCount + 1); }

unsigned int GlGeomCylinder::B(int i, int k) const { return static_cast<unsigned int>(ringCount * i + k); }

unsigned int GlGeomCylinder::U(int i, int k) const { return T() + static_cast<unsigned int>(ringCount * i + k); }

unsigned int GlGeomCylinder::W(int c, int j) const {
    return 2 * T() + static_cast<unsigned int>((stackCount + 1) * c + j);
}

unsigned int GlGeomCylinder::CapVertex(bool top, int i, int k) const { return top ? U(i, k) : B(i, k); }

void GlGeomCylinder::InitializeAttribLocations(int posLocation, int normLocation, int texLocation) {
    posLoc = posLocation;
    normLoc = normLocation;
    texLoc = texLocation;
    buffersLoaded = GlGeomCommon::UploadMesh(
        "GlGeomCylinder", {vao, vbo, ebo}, posLoc, normLoc, texLoc, GetNumVertices(), GetNumElements(), glCounts,
        [this](float* vertices, unsigned int* indices, int posOffset, int normOffset, int texOffset,
               unsigned int stride) { FillBuffers(vertices, indices, posOffset, normOffset, texOffset, stride); });
}

void GlGeomCylinder::Render() {
    if (vao == 0) {
        assert(false && "GlGeomCylinder::InitializeAttribLocations must be called before rendering!");
        return;
    }
    if (!buffersLoaded) {
        InitializeAttribLocations(posLoc, normLoc, texLoc);
        if (!buffersLoaded) {
            return;  // the upload failed: the buffers hold no mesh to draw
        }
    }
    GlGeomCommon::DrawMesh(vao, GetNumElements(), glCounts);
}

void GlGeomCylinder::FillBuffers(float* vertDataBuffer, unsigned int* EBOdataBuffer, int vertPosOffset,
                                 int vertNormOffset, int vertTexOffset, unsigned int stride) {
    assert(vertPosOffset >= 0 && stride > 0);
    assert(sliceCount > 0 && stackCount > 0 && ringCount > 0 &&
           "GlGeomCylinder: slice, stack and ring counts must be positive");
    const VertexWriter out(vertDataBuffer, vertPosOffset, vertNormOffset, vertTexOffset, stride);
    const bool withTexCoords = out.HasTexCoords();
    FillTables();

    // Vertices in buffer order: bottom centre and cap, top centre and cap,
    // then the side column by column from the bottom.
    WriteCapVertices(out, false);
    WriteCapVertices(out, true);
    WriteSideVertices(out);

    // Indices: bottom cap, top cap, side.
    unsigned int* toEbo = WriteCapIndices(EBOdataBuffer, false);
    toEbo = WriteCapIndices(toEbo, true);
    toEbo = WriteSideIndices(toEbo, withTexCoords);
    assert(toEbo - EBOdataBuffer == GetNumElements());
}

// Values that depend on the column, the ring or the row alone.
void GlGeomCylinder::FillTables() {
    const int S = sliceCount;
    const int K = stackCount;
    const int R = ringCount;
    columns.resize(static_cast<size_t>(S));
    for (int c = 0; c < S; ++c) {
        const SinCos theta = GlGeomCommon::ColumnSinCos(c, S);
        columns[static_cast<size_t>(c)] = {-theta.sin, -theta.cos};
    }
    radii.resize(static_cast<size_t>(R) + 1);
    for (int k = 1; k <= R; ++k) {
        radii[static_cast<size_t>(k)] = static_cast<float>(k) / static_cast<float>(R);
    }
    rows.resize(static_cast<size_t>(K) + 1);
    for (int j = 0; j <= K; ++j) {
        const float t = static_cast<float>(j) / static_cast<float>(K);
        rows[static_cast<size_t>(j)] = {(t + t) - 1.0f, t};
    }
}

// One cap's centre, then its slices ring by ring outwards.
void GlGeomCylinder::WriteCapVertices(const VertexWriter& out, bool top) const {
    const float y = top ? 1.0f : -1.0f;
    out.Put(top ? T() : 0, 0.0f, y, 0.0f, 0.0f, y, 0.0f, 0.5f, -0.5f);
    for (int i = 0; i < sliceCount; ++i) {
        const Column& column = columns[static_cast<size_t>(i)];
        for (int k = 1; k <= ringCount; ++k) {
            const float r = radii[static_cast<size_t>(k)];
            const float x = r * column.x;
            const float z = r * column.z;
            const float s = (x + 1.0f) * 0.5f;  // mirrored on the bottom cap
            out.Put(CapVertex(top, i, k), x, y, z, 0.0f, y, 0.0f, top ? s : 1.0f - s, (z + 1.0f) * -0.5f);
        }
    }
}

// The side, column by column from the bottom.
void GlGeomCylinder::WriteSideVertices(const VertexWriter& out) const {
    const int S = sliceCount;
    const int K = stackCount;
    // Without texture coordinates, column S would land on column 0's slots
    // with the same values: it is skipped.
    const int lastColumn = out.HasTexCoords() ? S : S - 1;
    for (int c = 0; c <= lastColumn; ++c) {
        const Column& column = columns[static_cast<size_t>(c % S)];
        const float s = static_cast<float>(c) / static_cast<float>(S);
        for (int j = 0; j <= K; ++j) {
            const SideRow& row = rows[static_cast<size_t>(j)];
            out.Put(W(c, j), column.x, row.y, column.z, column.x, 0.0f, column.z, s, row.t);
        }
    }
    assert(W(lastColumn, K) + 1 == static_cast<unsigned int>(GetNumVertices(out.HasTexCoords())));
}

// Per column two triangles a stack; without texture coordinates the last
// column closes on column 0.
unsigned int* GlGeomCylinder::WriteSideIndices(unsigned int* toEbo, bool withTexCoords) const {
    const int S = sliceCount;
    for (int i = 0; i < S; ++i) {
        const int n = withTexCoords ? i + 1 : (i + 1) % S;
        for (int j = 0; j < stackCount; ++j) {
            toEbo[0] = W(n, j);
            toEbo[1] = W(i, j + 1);
            toEbo[2] = W(i, j);
            toEbo[3] = W(n, j);
            toEbo[4] = W(n, j + 1);
            toEbo[5] = W(i, j + 1);
            toEbo += 6;
        }
    }
    return toEbo;
}

// One cap: per slice the centre triangle, then the quads outwards. The top
// cap is the bottom one seen from the other side, so slice i and its
// neighbour n swap places.
unsigned int* GlGeomCylinder::WriteCapIndices(unsigned int* toEbo, bool top) const {
    const unsigned int centre = top ? T() : 0;
    for (int i = 0; i < sliceCount; ++i) {
        const int n = (i + 1) % sliceCount;
        const int a = top ? n : i;
        const int b = top ? i : n;
        toEbo[0] = centre;
        toEbo[1] = CapVertex(top, b, 1);
        toEbo[2] = CapVertex(top, a, 1);
        toEbo += 3;
        for (int k = 1; k < ringCount; ++k) {
            toEbo[0] = CapVertex(top, a, k);
            toEbo[1] = CapVertex(top, b, k);
            toEbo[2] = CapVertex(top, b, k + 1);
            toEbo[3] = CapVertex(top, a, k);
            toEbo[4] = CapVertex(top, b, k + 1);
            toEbo[5] = CapVertex(top, a, k + 1);
            toEbo += 6;
        }
    }
    return toEbo;
}

void GlGeomCylinder::ReleaseGlObjects() {
    GlGeomCommon::ReleaseMesh({vao, vbo, ebo});
    buffersLoaded = false;
}
