// GlGeomSphere::FillBuffers on plain arrays: counts, coverage, exact values,
// winding and seams. No GL.
#include "GlGeomSphere.h"
#include "MeshChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>

using namespace meshcheck;

namespace {

// Fills plain arrays from a sphere and checks them against expected counts, values and geometric
// rules. With S slices and K stacks, a mesh is two poles, vertices 0 and 1, followed by columns of
// K - 1 vertices. Layouts with texture coordinates append a seam column, a copy of column 0 that
// carries s = 1. The tests go through Fill, whose markers reveal gaps and overruns, and use V to
// find a vertex by column and row.
struct Counts {
    int slices;
    int stacks;
};

// Recovers the counts from the count functions: the seam column adds K - 1 vertices.
Counts CountsOf(const GlGeomSphere& sphere) {
    // Without the seam there are 2 + S * (K - 1) vertices. For 5 slices and 7 stacks the counts
    // are 38 and 32, so bandRows is 6, slices (32 - 2) / 6 = 5 and stacks 6 + 1 = 7.
    const int bandRows = sphere.GetNumVertices(true) - sphere.GetNumVertices(false);
    return {(sphere.GetNumVertices(false) - 2) / bandRows, bandRows + 1};
}

// The sphere is centred on the origin, so the sum of the corners points outward. It is three times
// the centroid, but the caller tests just the sign of a dot product, so no division is needed.
Vec3 CentroidDirection(const Vec3& a, const Vec3& b, const Vec3& c) {
    return {a[0] + b[0] + c[0], a[1] + b[1] + c[1], a[2] + b[2] + c[2]};
}

// V(c, j) for rows 1..K-1, as the header numbers them.
unsigned int V(int c, int j, int stacks) { return static_cast<unsigned int>(2 + c * (stacks - 1) + (j - 1)); }

TEST(SphereFill, CountsMatchTableAndEveryLayoutFillsExactlyItsBuffers) {
    struct Row {
        int resolution;
        RowCounts counts;
    };
    // Both ends of the allowed range, 3 and 255, are covered. For 80 the row follows from 2 + 80 *
    // 79 = 6322 vertices, 79 more for the seam, and 6 * 80 * 79 = 37920 indices.
    for (const Row row :
         {Row{3, {8, 10, 36}}, Row{4, {14, 17, 72}}, Row{80, {6322, 6401, 37920}}, Row{255, {64772, 65026, 388620}}}) {
        SCOPED_TRACE(::testing::Message() << "resolution " << row.resolution);
        GlGeomSphere sphere(6, 6);
        sphere.SetResolution(row.resolution, row.resolution);
        ExpectRowInEveryLayout(sphere, row.counts);
    }
}

TEST(SphereFill, SetResolutionClampsBothCounts) {
    struct Case {
        int slices, stacks;
        Counts want;
    };
    // The first two cases push the counts past opposite ends, so a mix-up of slices and stacks or
    // a bound applied to one of them would show.
    for (const Case c :
         {Case{2, 300, {3, 255}}, Case{1000, -5, {255, 3}}, Case{5, 7, {5, 7}}, Case{3, 255, {3, 255}}}) {
        GlGeomSphere sphere(6, 6);
        sphere.SetResolution(c.slices, c.stacks);
        const Counts got = CountsOf(sphere);
        EXPECT_EQ(got.slices, c.want.slices) << c.slices << ", " << c.stacks;
        EXPECT_EQ(got.stacks, c.want.stacks) << c.slices << ", " << c.stacks;
    }
}

// 3 slices, 3 stacks, positions and normals: every float and index, computed
// independently in single precision (poles keep the sign of -(0 * sin 0)).
const float kSphere3x3Vertices[] = {
    -0.0f,       -1.0f,        -0.0f,         -0.0f,       -1.0f,        -0.0f,          // 0 bottom pole
    -0.0f,       1.0f,         -0.0f,         -0.0f,       1.0f,         -0.0f,          // 1 top pole
    -0.0f,       -0.49999997f, -0.866025448f, -0.0f,       -0.49999997f, -0.866025448f,  // 2 column 0
    -0.0f,       0.50000006f,  -0.866025388f, -0.0f,       0.50000006f,  -0.866025388f,  // 3
    -0.75f,      -0.49999997f, 0.433012784f,  -0.75f,      -0.49999997f, 0.433012784f,   // 4 column 1
    -0.75f,      0.50000006f,  0.433012754f,  -0.75f,      0.50000006f,  0.433012754f,   // 5
    0.75000006f, -0.49999997f, 0.433012635f,  0.75000006f, -0.49999997f, 0.433012635f,   // 6 column 2
    0.75f,       0.50000006f,  0.433012605f,  0.75f,       0.50000006f,  0.433012605f,   // 7
};
// A slice runs from the bottom pole to the top one: a pole triangle, two triangles per band
// between rows, then the other pole triangle. That makes 6 * (K - 1) = 12 indices.
const unsigned int kSphere3x3Indices[] = {
    0, 4, 2, 2, 4, 5, 2, 5, 3, 3, 5, 1,  // slice 0
    0, 6, 4, 4, 6, 7, 4, 7, 5, 5, 7, 1,  // slice 1
    0, 2, 6, 6, 2, 3, 6, 3, 7, 7, 3, 1,  // slice 2 closes onto column 0
};

TEST(SphereFill, TinyMeshMatchesItsFullExpectedArrays) {
    GlGeomSphere sphere(3, 3);
    ExpectFullArrays(Fill(sphere, kPosNorm), kSphere3x3Vertices, kSphere3x3Indices);
}

TEST(SphereFill, EveryTriangleFacesOutwardAndTheSurfaceIsClosed) {
    for (const Counts counts : {Counts{3, 3}, Counts{4, 4}, Counts{7, 5}, Counts{5, 9}, Counts{32, 17}}) {
        // These two layouts cover both index lists, without and with the seam column. In the
        // second, the surface closes only if seam positions match column 0 bit for bit, since
        // ClosedAndConsistent merges vertices by their bits.
        for (const Layout& layout : {kPos, kPosTex}) {
            SCOPED_TRACE(::testing::Message() << counts.slices << "x" << counts.stacks << ", " << layout.name);
            GlGeomSphere sphere(counts.slices, counts.stacks);
            const Mesh mesh = Fill(sphere, layout);
            EXPECT_TRUE(AllCounterClockwiseFromOutside(mesh, CentroidDirection));
            EXPECT_TRUE(ClosedAndConsistent(mesh));
        }
    }
}

TEST(SphereFill, LastSliceClosesOntoColumnZeroWithoutTexCoordsAndOntoSeamColumnWithThem) {
    const int S = 5;
    const int K = 4;
    GlGeomSphere sphere(S, K);
    for (const Layout& layout : {kPosNorm, kPosNormTex}) {
        SCOPED_TRACE(layout.name);
        const Mesh mesh = Fill(sphere, layout);
        // For S = 5 and K = 4 the last slice starts from column 4, vertices 14 to 16. It must end
        // on column 0, vertices 2 to 4, or on the seam column, vertices 17 to 19.
        const int next = layout.HasTex() ? S : 0;
        std::set<unsigned int> allowed{0, 1};
        std::set<unsigned int> nextColumn;
        for (int j = 1; j < K; ++j) {
            allowed.insert(V(S - 1, j, K));
            allowed.insert(V(next, j, K));
            nextColumn.insert(V(next, j, K));
        }
        // Slices are written in column order, so the last one owns the final 6 * (K - 1) = 18
        // indices.
        const std::set<unsigned int> used(mesh.indices.begin() + mesh.numElements - 6 * (K - 1),
                                          mesh.indices.begin() + mesh.numElements);
        // The first check rejects a vertex from any other column, the second requires every row of
        // the closing column to be used.
        EXPECT_TRUE(std::includes(allowed.begin(), allowed.end(), used.begin(), used.end()));
        EXPECT_TRUE(std::includes(used.begin(), used.end(), nextColumn.begin(), nextColumn.end()));
    }
    // The seam column repeats column 0 bit for bit, with s = 1.
    const Mesh mesh = Fill(sphere, kPosNormTex);
    for (int j = 1; j < K; ++j) {
        const float* seam = mesh.At(V(S, j, K));
        const float* first = mesh.At(V(0, j, K));
        // The first 6 floats are position and normal. Texture coordinates are compared separately
        // because s differs between the two columns.
        EXPECT_TRUE(SameBits(seam, std::vector<float>(first, first + 6))) << "row " << j;
        EXPECT_EQ(mesh.Tex(V(S, j, K))[0], 1.0f);
        EXPECT_EQ(Bits(mesh.Tex(V(S, j, K))[1]), Bits(mesh.Tex(V(0, j, K))[1]));
    }
}

TEST(SphereFill, AllLayoutsAgreeWithTheFullLayout) {
    for (const Counts counts : {Counts{6, 5}, Counts{80, 80}}) {
        GlGeomSphere sphere(counts.slices, counts.stacks);
        const Mesh full = Fill(sphere, kPosNormTex);
        for (const Layout& layout : {kPos, kPosNorm, kPosTex}) {
            // The shift is the distance from the seam to column 0. With 6 slices and 5 stacks it
            // is 24, so seam vertex 26 of the full mesh becomes vertex 2.
            EXPECT_TRUE(AgreesWithFullLayout(Fill(sphere, layout), full,
                                             static_cast<unsigned int>(counts.slices * (counts.stacks - 1))));
        }
    }
}

TEST(SphereFill, PolesAndEquatorVertexAreBitExact) {
    GlGeomSphere sphere(4, 4);
    const Mesh mesh = Fill(sphere, kPosNormTex);
    // The top pole's sine is exactly 0: otherwise z would pick up -sin(pi) = 8.7e-8.
    EXPECT_TRUE(SameBits(mesh.At(0), {-0.0f, -1.0f, -0.0f, -0.0f, -1.0f, -0.0f, 0.5f, 0.0f}));
    // Both poles are single vertices shared by all slices, so they take the middle value s = 0.5,
    // while t runs from 0 at the bottom to 1 at the top.
    EXPECT_TRUE(SameBits(mesh.At(1), {-0.0f, 1.0f, -0.0f, -0.0f, 1.0f, -0.0f, 0.5f, 1.0f}));
    // Column 1 (theta = pi/2), row 2 (phi = pi/2): the cosines of the float angles are -4.37e-8.
    EXPECT_TRUE(
        SameBits(mesh.At(V(1, 2, 4)),
                 {-1.0f, 4.37113883e-08f, 4.37113883e-08f, -1.0f, 4.37113883e-08f, 4.37113883e-08f, 0.25f, 0.5f}));
}

TEST(SphereFillDeathTest, ZeroStrideOrNegativePositionOffsetStops) {
    GlGeomSphere sphere(4, 4);
    // A 4 by 4 sphere at stride 6 needs 14 * 6 = 84 floats and 72 indices, so the array sizes are
    // not what stops the calls.
    std::vector<float> vertices(200);
    std::vector<unsigned int> indices(100);
    // Each call breaks one half of the condition. The pattern is matched against the condition's
    // own text, so respacing it in FillBuffers would fail this test.
    EXPECT_DEATH(sphere.FillBuffers(vertices.data(), indices.data(), 0, 3, -1, 0), "vertPosOffset >= 0 && stride>0");
    EXPECT_DEATH(sphere.FillBuffers(vertices.data(), indices.data(), -1, 3, -1, 6), "vertPosOffset >= 0 && stride>0");
}

}  // namespace
