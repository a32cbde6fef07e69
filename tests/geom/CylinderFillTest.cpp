// GlGeomCylinder::FillBuffers on plain arrays: counts, coverage, exact values,
// winding and seams. No GL.
#include "GlGeomCylinder.h"
#include "MeshChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>

using namespace meshcheck;

namespace {

// Slices go round the axis, stacks along it, and rings from a cap's centre out to its rim. The
// order is that of SetResolution's arguments, so a brace list reads the same in both places.
struct Counts {
    int slices;
    int stacks;
    int rings;
};

// Recovers the counts from the count functions: the seam column adds K + 1
// vertices, and vertices - 2 - indices / 6 = 2 S.
Counts CountsOf(const GlGeomCylinder& cylinder) {
    const int columnSize = cylinder.GetNumVertices(true) - cylinder.GetNumVertices(false);
    // With S slices, K stacks and R rings a mesh without the seam column has 2 (S R + 1) + S (K +
    // 1) vertices and 6 S (2 R - 1 + K) indices, so R and K cancel here. For 3x1x1: (14 - 2 - 36 /
    // 6) / 2 = 3.
    const int slices = (cylinder.GetNumVertices(false) - 2 - cylinder.GetNumElements() / 6) / 2;
    const int stacks = columnSize - 1;
    // Needs slices and stacks first, as indices / (6 S) is 2 R - 1 + K. For 3x1x255 the 9180
    // indices give 9180 / 18 = 510, and (510 - 1 + 1) / 2 = 255.
    const int rings = (cylinder.GetNumElements() / (6 * slices) - stacks + 1) / 2;
    return {slices, stacks, rings};
}

// Caps (all three corners on one end plane) face along y, the side away from the axis.
Vec3 OutwardOfCylinder(const Vec3& a, const Vec3& b, const Vec3& c) {
    // Exact comparison is enough: cap corners have y of exactly -1 or 1, while a side triangle has
    // corners on two different rows. That y then doubles as the direction, down for the bottom and
    // up for the top.
    if (a[1] == b[1] && b[1] == c[1]) {
        return {0.0f, a[1], 0.0f};
    }
    // The sum of the corners is three times their centroid. It is left undivided because the
    // direction is what counts, and y is dropped because the side's normals have no y part.
    return {a[0] + b[0] + c[0], 0.0f, a[2] + b[2] + c[2]};
}

// The numbering of the header, for spot checks.
struct Numbers {
    Counts n;
    // The size of one cap, S R ring vertices and a centre. As the bottom cap comes first, it is
    // also the index of the top centre: 3 * 1 + 1 = 4 in the 3x1x1 table below.
    unsigned int T() const { return static_cast<unsigned int>(n.slices * n.rings + 1); }
    // k runs from 1, the innermost ring, to R, the rim; the centre is vertex 0. With 2 rings B(1,
    // 2) = 2 * 1 + 2 = 4.
    unsigned int B(int i, int k) const { return static_cast<unsigned int>(n.rings * i + k); }
    unsigned int U(int i, int k) const { return T() + B(i, k); }
    // The side follows both caps, column by column, with j rising from the bottom row. In 3x1x1
    // W(1, 0) = 2 * 4 + 2 * 1 + 0 = 10. Column c = S is the seam, present only in layouts with
    // texture coordinates.
    unsigned int W(int c, int j) const { return 2 * T() + static_cast<unsigned int>((n.stacks + 1) * c + j); }
};

TEST(CylinderFill, CountsMatchTableAndEveryLayoutFillsExactlyItsBuffers) {
    struct Row {
        Counts resolution;
        RowCounts counts;
    };
    // A row holds the vertices without the seam, the vertices with it, and the indices. For 4x4x4
    // these are 2 * 17 + 4 * 5 = 54, then 54 + 5 = 59, and 6 * 4 * (7 + 4) = 264.
    for (const Row row :
         {Row{{3, 3, 3}, {32, 36, 144}}, Row{{4, 4, 4}, {54, 59, 264}}, Row{{80, 80, 80}, {19282, 19363, 114720}},
          Row{{255, 255, 255}, {195332, 195588, 1168920}}, Row{{5, 1, 1}, {22, 24, 60}}}) {
        const Counts& r = row.resolution;
        SCOPED_TRACE(::testing::Message() << r.slices << "x" << r.stacks << "x" << r.rings);
        GlGeomCylinder cylinder(1, 1, 1);
        cylinder.SetResolution(r.slices, r.stacks, r.rings);
        ExpectRowInEveryLayout(cylinder, row.counts);
    }
}

TEST(CylinderFill, SetResolutionClampsEachCount) {
    struct Case {
        Counts request, want;
    };
    // Slices are held to 3..255, stacks and rings to 1..255. The last case lies within the limits
    // and must come through unchanged.
    for (const Case c :
         {Case{{2, 0, 300}, {3, 1, 255}}, Case{{1000, -5, 0}, {255, 1, 1}}, Case{{6, 2, 3}, {6, 2, 3}}}) {
        GlGeomCylinder cylinder(1, 1, 1);
        cylinder.SetResolution(c.request.slices, c.request.stacks, c.request.rings);
        const Counts got = CountsOf(cylinder);
        SCOPED_TRACE(::testing::Message() << c.request.slices << ", " << c.request.stacks << ", " << c.request.rings);
        EXPECT_EQ(got.slices, c.want.slices);
        EXPECT_EQ(got.stacks, c.want.stacks);
        EXPECT_EQ(got.rings, c.want.rings);
    }
}

// 3 slices, 1 stack, 1 ring, positions and normals: every float and index,
// computed independently in single precision.
const float kCylinder3x1x1Vertices[] = {
    0.0f,          -1.0f, 0.0f,         0.0f,          -1.0f, 0.0f,          // 0 bottom centre
    -0.0f,         -1.0f, -1.0f,        0.0f,          -1.0f, 0.0f,          // 1 B(0, 1)
    -0.866025388f, -1.0f, 0.50000006f,  0.0f,          -1.0f, 0.0f,          // 2 B(1, 1)
    0.866025448f,  -1.0f, 0.499999911f, 0.0f,          -1.0f, 0.0f,          // 3 B(2, 1)
    0.0f,          1.0f,  0.0f,         0.0f,          1.0f,  0.0f,          // 4 top centre
    -0.0f,         1.0f,  -1.0f,        0.0f,          1.0f,  0.0f,          // 5 U(0, 1)
    -0.866025388f, 1.0f,  0.50000006f,  0.0f,          1.0f,  0.0f,          // 6 U(1, 1)
    0.866025448f,  1.0f,  0.499999911f, 0.0f,          1.0f,  0.0f,          // 7 U(2, 1)
    -0.0f,         -1.0f, -1.0f,        -0.0f,         0.0f,  -1.0f,         // 8 W(0, 0)
    -0.0f,         1.0f,  -1.0f,        -0.0f,         0.0f,  -1.0f,         // 9 W(0, 1)
    -0.866025388f, -1.0f, 0.50000006f,  -0.866025388f, 0.0f,  0.50000006f,   // 10 W(1, 0)
    -0.866025388f, 1.0f,  0.50000006f,  -0.866025388f, 0.0f,  0.50000006f,   // 11 W(1, 1)
    0.866025448f,  -1.0f, 0.499999911f, 0.866025448f,  0.0f,  0.499999911f,  // 12 W(2, 0)
    0.866025448f,  1.0f,  0.499999911f, 0.866025448f,  0.0f,  0.499999911f,  // 13 W(2, 1)
};
// With one ring a cap is a plain fan of 3 triangles, and a side slice with one stack is 2
// triangles, so there are 3 + 3 + 6 = 12 triangles or 36 indices. The two fans turn opposite ways
// because they are seen from opposite sides.
const unsigned int kCylinder3x1x1Indices[] = {
    0,  2,  1,  0,  3,  2,  0, 1, 3,  // bottom fan
    4,  5,  6,  4,  6,  7,  4, 7, 5,  // top fan
    10, 9,  8,  10, 11, 9,            // side, slice 0
    12, 11, 10, 12, 13, 11,           // slice 1
    8,  13, 12, 8,  9,  13,           // slice 2 closes onto column 0
};

TEST(CylinderFill, TinyMeshMatchesItsFullExpectedArrays) {
    GlGeomCylinder cylinder(3, 1, 1);
    ExpectFullArrays(Fill(cylinder, kPosNorm), kCylinder3x1x1Vertices, kCylinder3x1x1Indices);
}

TEST(CylinderFill, EveryTriangleFacesOutwardAndTheSurfaceIsClosed) {
    for (const Counts counts : {Counts{3, 1, 1}, Counts{4, 4, 4}, Counts{7, 2, 3}, Counts{5, 6, 1}, Counts{32, 3, 5}}) {
        // One layout without the seam column and one with it, so both ways of closing the side are
        // tried. Cap rims and side ends share places but not vertices: in 3x1x1, vertices 1 and 8
        // both lie at (-0, -1, -1).
        for (const Layout& layout : {kPos, kPosTex}) {
            SCOPED_TRACE(::testing::Message()
                         << counts.slices << "x" << counts.stacks << "x" << counts.rings << ", " << layout.name);
            GlGeomCylinder cylinder(counts.slices, counts.stacks, counts.rings);
            const Mesh mesh = Fill(cylinder, layout);
            EXPECT_TRUE(AllCounterClockwiseFromOutside(mesh, OutwardOfCylinder));
            EXPECT_TRUE(ClosedAndConsistent(mesh));
        }
    }
}

TEST(CylinderFill, LastSideSliceClosesOntoColumnZeroWithoutTexCoordsAndOntoSeamColumnWithThem) {
    const Numbers num{{5, 3, 2}};
    const int S = num.n.slices;
    const int K = num.n.stacks;
    GlGeomCylinder cylinder(S, K, num.n.rings);
    for (const Layout& layout : {kPosNorm, kPosNormTex}) {
        SCOPED_TRACE(layout.name);
        const Mesh mesh = Fill(cylinder, layout);
        // For 5x3x2, T is 11 and W(c, j) = 22 + 4 c + j. The last slice joins column 4 (38 to 41)
        // to column 0 (22 to 25), or with texture coordinates to column 5 (42 to 45).
        const int next = layout.HasTex() ? S : 0;
        std::set<unsigned int> expected;
        for (int j = 0; j <= K; ++j) {
            expected.insert(num.W(S - 1, j));
            expected.insert(num.W(next, j));
        }
        // Relies on the side being written last and slice by slice: a slice takes 6 indices per
        // stack, so the last 6 K belong to slice S - 1. The end is taken from numElements, not
        // from the size of the vector.
        const std::set<unsigned int> used(mesh.indices.begin() + mesh.numElements - 6 * K,
                                          mesh.indices.begin() + mesh.numElements);
        EXPECT_EQ(used, expected);
    }
    // The seam column repeats column 0 bit for bit, with s = 1.
    const Mesh mesh = Fill(cylinder, kPosNormTex);
    for (int j = 0; j <= K; ++j) {
        const float* first = mesh.At(num.W(0, j));
        // The 6 floats are position and normal. Any difference in their bits, even of rounding,
        // could open a crack along the seam.
        EXPECT_TRUE(SameBits(mesh.At(num.W(S, j)), std::vector<float>(first, first + 6))) << "row " << j;
        EXPECT_EQ(mesh.Tex(num.W(S, j))[0], 1.0f);
        EXPECT_EQ(Bits(mesh.Tex(num.W(S, j))[1]), Bits(mesh.Tex(num.W(0, j))[1]));
    }
}

TEST(CylinderFill, AllLayoutsAgreeWithTheFullLayout) {
    for (const Counts counts : {Counts{6, 2, 3}, Counts{80, 80, 80}}) {
        GlGeomCylinder cylinder(counts.slices, counts.stacks, counts.rings);
        const Mesh full = Fill(cylinder, kPosNormTex);
        for (const Layout& layout : {kPos, kPosNorm, kPosTex}) {
            // S (K + 1) is the number of side vertices before the seam column, and so the distance
            // from W(0, j) to W(S, j): 6 * 3 = 18 for 6x2x3.
            EXPECT_TRUE(AgreesWithFullLayout(Fill(cylinder, layout), full,
                                             static_cast<unsigned int>(counts.slices * (counts.stacks + 1))));
        }
    }
}

TEST(CylinderFill, CentresAndCapRimTexCoordsAreBitExactAtFourSlices) {
    const Numbers num{{4, 2, 2}};
    GlGeomCylinder cylinder(4, 2, 2);
    const Mesh mesh = Fill(cylinder, kPosNormTex);
    // SameBits tells -0 from 0, which a float comparison would not, so the signs of zeros in these
    // lists matter.
    EXPECT_TRUE(SameBits(mesh.At(0), {0.0f, -1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.5f, -0.5f}));
    EXPECT_TRUE(SameBits(mesh.At(num.T()), {0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, -0.5f}));
    // Slice 1's rim, x = -1: s is mirrored between the caps.
    EXPECT_TRUE(SameBits(mesh.Tex(num.B(1, 2)).data(), {1.0f, -0.5f}));
    // At x = -1 the top gives s = (1 + x) / 2 = 0 where the bottom gives (1 - x) / 2 = 1. The
    // rim's z is about 4.4e-08, which is lost when 1 is added, so t is exactly -0.5.
    EXPECT_TRUE(SameBits(mesh.Tex(num.U(1, 2)).data(), {0.0f, -0.5f}));
    // Slice 0's rim, (x, z) = (-0, -1): t = (z + 1) * -0.5 = -0.
    EXPECT_TRUE(SameBits(mesh.At(num.B(0, 2)), {-0.0f, -1.0f, -1.0f, 0.0f, -1.0f, 0.0f, 0.5f, -0.0f}));
    EXPECT_TRUE(SameBits(mesh.At(num.U(0, 2)), {-0.0f, 1.0f, -1.0f, 0.0f, 1.0f, 0.0f, 0.5f, -0.0f}));
    // Half-way ring of slice 1, and the side's middle row of column 1.
    EXPECT_TRUE(SameBits(mesh.At(num.U(1, 1)), {-0.5f, 1.0f, 2.18556941e-08f, 0.0f, 1.0f, 0.0f, 0.25f, -0.5f}));
    // W(1, 1) is vertex 18 + 3 + 1 = 22. Row 1 of 2 stacks lies at y = 0, with s = 1 / 4 and t = 1
    // / 2; the normal repeats x and z of the position.
    EXPECT_TRUE(
        SameBits(mesh.At(num.W(1, 1)), {-1.0f, 0.0f, 4.37113883e-08f, -1.0f, 0.0f, 4.37113883e-08f, 0.25f, 0.5f}));
}

TEST(CylinderFillDeathTest, ZeroStrideOrNegativePositionOffsetStops) {
    GlGeomCylinder cylinder(4, 4, 4);
    // Large enough for a proper fill at 4x4x4, which needs 54 * 6 = 324 floats and 264 indices, so
    // a stop comes from the argument check and not from an overrun.
    std::vector<float> vertices(600);
    std::vector<unsigned int> indices(300);
    // The two calls break one half of the condition each: here the stride is 0 with a good
    // position offset, below the offset is -1 with a good stride of 6.
    EXPECT_DEATH(cylinder.FillBuffers(vertices.data(), indices.data(), 0, 3, -1, 0),
                 "vertPosOffset >= 0 && stride > 0");
    EXPECT_DEATH(cylinder.FillBuffers(vertices.data(), indices.data(), -1, 3, -1, 6),
                 "vertPosOffset >= 0 && stride > 0");
}

}  // namespace
