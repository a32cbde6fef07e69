// Floor and surface generation on plain arrays: exact values at tiny
// resolutions, the strip layout, and properties over the whole range 3..80.
#include "FloorSurfaceGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using Indices = std::vector<std::uint32_t>;

// The array is sized by the count function and its length is handed to the generator, which stops
// on a length that doesn't fit n. A count that disagrees with the generator therefore fails in
// every test that uses this helper.
std::vector<float> FloorVertices(int n) {
    std::vector<float> v(static_cast<std::size_t>(floorFloatsPerVertex * FloorNumVertices(n)));
    GenerateFloorVertices(n, v.data(), static_cast<int>(v.size()));
    return v;
}

Indices FloorIndices(int n) {
    Indices idx(static_cast<std::size_t>(FloorNumIndices(n)));
    GenerateFloorIndices(n, idx.data(), static_cast<int>(idx.size()));
    return idx;
}

std::vector<float> SurfaceVertices(int n) {
    std::vector<float> v(static_cast<std::size_t>(surfaceFloatsPerVertex * SurfaceNumVertices(n)));
    GenerateSurfaceVertices(n, v.data(), static_cast<int>(v.size()));
    return v;
}

Indices SurfaceIndices(int n) {
    Indices idx(static_cast<std::size_t>(SurfaceNumIndices(n)));
    GenerateSurfaceIndices(n, idx.data(), static_cast<int>(idx.size()));
    return idx;
}

struct Point {
    float x, y, z;
};

// The stride is in floats, not bytes. Only the first three floats of vertex k are read, so the
// same helper serves the floor's bare positions and the surface's vertices, whose normal follows
// in floats 3 to 5.
Point At(const std::vector<float>& v, int stride, std::uint32_t k) {
    const std::size_t base = static_cast<std::size_t>(stride) * k;
    return {v[base], v[base + 1], v[base + 2]};
}

// The y component of the normal of triangle (a, b, c), counter-clockwise:
// positive when the triangle's front face looks up.
double UpwardArea(Point a, Point b, Point c) {
    // This is the y term of the cross product u x v, taken from x and z alone, so the surface's
    // height doesn't affect it. For the floor triangle 0, 4, 1 at n = 3, u is (0, 3.33) and v is
    // (3.33, 0) in (x, z), which gives about +11.1: facing up.
    const double ux = b.x - a.x, uz = b.z - a.z, vx = c.x - a.x, vz = c.z - a.z;
    return uz * vx - ux * vz;
}

// Every triangle of every strip faces up, and no index leaves the mesh.
void ExpectStripsFaceUp(const std::vector<float>& v, int stride, const Indices& idx, int strips, int stripLength) {
    const auto numVertices = static_cast<std::uint32_t>(v.size() / static_cast<std::size_t>(stride));
    for (int s = 0; s < strips; ++s) {
        const std::uint32_t* strip = idx.data() + s * stripLength;
        // The whole strip is checked before any vertex is fetched, because At does no bounds
        // check. A failed ASSERT leaves only this helper; the calling test goes on with its next
        // resolution.
        for (int k = 0; k < stripLength; ++k) {
            ASSERT_LT(strip[k], numVertices) << "strip " << s << " position " << k;
        }
        // A strip of L indices holds L - 2 triangles, each made of three neighbouring indices.
        for (int k = 0; k + 2 < stripLength; ++k) {
            // A strip flips the winding of every second triangle.
            const std::uint32_t a = strip[k];
            // Swapping the last two corners of odd triangles undoes the flip. The strip 0, 4, 1, 5
            // gives (0, 4, 1) for k = 0 and (4, 5, 1) for k = 1, both counter-clockwise seen from
            // above.
            const std::uint32_t b = (k % 2 == 0) ? strip[k + 1] : strip[k + 2];
            const std::uint32_t c = (k % 2 == 0) ? strip[k + 2] : strip[k + 1];
            EXPECT_GT(UpwardArea(At(v, stride, a), At(v, stride, b), At(v, stride, c)), 0.0)
                << "strip " << s << " triangle " << k;
        }
    }
}

TEST(FloorSurfaceCounts, SizesMatchTheUploadTable) {
    struct Case {
        int n, floorVertices, floorIndices, surfaceVertices, surfaceIndices;
    };
    // The floor has (n+1)² vertices and n strips of 2(n+1) indices; the surface has one centre
    // plus n rings of n vertices, and n strips of 2n+1 indices. For n = 3 that is 16 and 3 * 8 =
    // 24, then 1 + 9 = 10 and 3 * 7 = 21.
    const Case cases[] = {{3, 16, 24, 10, 21}, {4, 25, 40, 17, 36}, {80, 6561, 12960, 6401, 12880}};
    for (const Case& c : cases) {
        EXPECT_EQ(FloorNumVertices(c.n), c.floorVertices) << c.n;
        EXPECT_EQ(FloorNumIndices(c.n), c.floorIndices) << c.n;
        EXPECT_EQ(SurfaceNumVertices(c.n), c.surfaceVertices) << c.n;
        EXPECT_EQ(SurfaceNumIndices(c.n), c.surfaceIndices) << c.n;
    }
    EXPECT_EQ(FloorStripLength(3), 8);
    EXPECT_EQ(SurfaceStripLength(3), 7);
}

TEST(FloorMesh, ResolutionThreeIsTheWholeExpectedGrid) {
    const float g[4] = {-5.0f, -1.6666666f, 1.6666666f, 5.0f};
    std::vector<float> expected;
    // z is the outer loop and x the inner one, so vertex 4i + j lies at (g[j], 0, g[i]). The
    // vectors are compared with ==, so the literals in g must round to the very floats the
    // generator yields.
    for (float z : g) {
        for (float x : g) {
            expected.insert(expected.end(), {x, 0.0f, z});
        }
    }
    EXPECT_EQ(FloorVertices(3), expected);
    // Strip i pairs each vertex of row i with the one below it in row i + 1, row i first. The
    // strips are stored end to end without restart indices: the second begins at position 8 with
    // 4, 8.
    const Indices expectedIndices = {0, 4, 1, 5, 2, 6, 3, 7, 4, 8, 5, 9, 6, 10, 7, 11, 8, 12, 9, 13, 10, 14, 11, 15};
    EXPECT_EQ(FloorIndices(3), expectedIndices);
}

TEST(FloorMesh, ResolutionFourHasExactQuarterStepsAndFirstStrip) {
    const std::vector<float> v = FloorVertices(4);
    // Steps of 2.5 are exact in binary, so no rounding can hide a mistake in the formula here.
    const float row[5] = {-5.0f, -2.5f, 0.0f, 2.5f, 5.0f};
    for (int i = 0; i <= 4; ++i) {
        for (int j = 0; j <= 4; ++j) {
            // The first argument after n picks the row and so z, the second the column and so x.
            // Swapping them would mirror the grid and turn its triangles over.
            const Point p = At(v, floorFloatsPerVertex, static_cast<std::uint32_t>(FloorV(4, i, j)));
            EXPECT_EQ(p.x, row[j]);
            EXPECT_EQ(p.y, 0.0f);
            EXPECT_EQ(p.z, row[i]);
        }
    }
    const Indices idx = FloorIndices(4);
    EXPECT_EQ(Indices(idx.begin(), idx.begin() + 10), (Indices{0, 5, 1, 6, 2, 7, 3, 8, 4, 9}));
}

TEST(FloorMesh, CornersAreExactAndStripsFaceUpAtEveryResolution) {
    for (int n = 3; n <= 80; ++n) {
        const std::vector<float> v = FloorVertices(n);
        const Point first = At(v, floorFloatsPerVertex, 0);
        // Steps such as 10/3 or 10/7 have no exact float, so the far corner would drift off 5 if
        // positions were summed step by step. Exact equality here demands a formula that ends on
        // the edge itself.
        const Point last = At(v, floorFloatsPerVertex, static_cast<std::uint32_t>(FloorNumVertices(n) - 1));
        EXPECT_EQ(first.x, -5.0f) << n;
        EXPECT_EQ(first.z, -5.0f) << n;
        EXPECT_EQ(last.x, 5.0f) << n;
        EXPECT_EQ(last.z, 5.0f) << n;
        ExpectStripsFaceUp(v, floorFloatsPerVertex, FloorIndices(n), n, FloorStripLength(n));
    }
}

TEST(SurfaceMesh, ResolutionFourIndicesStartAtTheCentreAndWrapToSliceZero) {
    // Vertex 0 is the shared centre, and ring j of slice i is vertex 1 + 4i + (j - 1), so slice 1
    // starts at 5. Each strip starts at the centre, then takes for every ring the next slice's
    // vertex before its own. The last slice has to wrap to slice 0 (1, 2, 3, 4), not run on to 17.
    const Indices expected = {
        0, 5,  1,  6,  2,  7,  3,  8,  4,   // slice 0 with slice 1
        0, 9,  5,  10, 6,  11, 7,  12, 8,   // slice 1 with slice 2
        0, 13, 9,  14, 10, 15, 11, 16, 12,  // slice 2 with slice 3
        0, 1,  13, 2,  14, 3,  15, 4,  16,  // slice 3 with slice 0
    };
    EXPECT_EQ(SurfaceIndices(4), expected);
    const Indices three = SurfaceIndices(3);
    EXPECT_EQ(Indices(three.end() - 7, three.end()), (Indices{0, 1, 7, 2, 8, 3, 9}));
}

TEST(SurfaceMesh, ResolutionFourFirstRingVertex) {
    const std::vector<float> v = SurfaceVertices(4);
    const float* v1 = v.data() + surfaceFloatsPerVertex * SurfaceW(4, 0, 1);
    EXPECT_NEAR(v1[0], 2.120575, 1e-6);
    EXPECT_NEAR(v1[1], -0.5794084, 1e-6);
    // Slice 0 lies in the plane z = 0, so z must be exactly 0 in the position and in the normal.
    // The normal leans towards -x because the surface climbs outwards here, with a slope of about
    // 0.2584 / 0.9660 = 0.2675.
    EXPECT_EQ(v1[2], 0.0f);
    EXPECT_NEAR(v1[3], -0.2584177, 1e-6);
    EXPECT_NEAR(v1[4], 0.9660333, 1e-6);
    EXPECT_EQ(v1[5], 0.0f);
    // The x position of slice 0 is r itself: (1 * 8.482301f) / 4 exactly.
    EXPECT_EQ(v1[0], 2.1205752f);
}

TEST(SurfaceMesh, CentreAndOuterRingAreExactAtEveryResolution) {
    for (int n = 3; n <= 80; ++n) {
        const std::vector<float> v = SurfaceVertices(n);
        const std::vector<float> centre(v.begin(), v.begin() + surfaceFloatsPerVertex);
        EXPECT_EQ(centre, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f})) << n;
        // Slice 0 lies on +x, so its outermost x is the radius itself.
        const float* outer = v.data() + surfaceFloatsPerVertex * SurfaceW(n, 0, n);
        EXPECT_EQ(outer[0], 8.482301f) << n;
        EXPECT_EQ(outer[2], 0.0f) << n;
        EXPECT_NEAR(outer[1], -0.7237, 1e-4) << n;
        for (int i = 0; i < n; ++i) {
            const float* p = v.data() + surfaceFloatsPerVertex * SurfaceW(n, i, n);
            // Away from slice 0 both x and z are rounded, so the radius is only close.
            // Neighbouring floats near 8.48 are about 9.5e-7 apart, which makes the tolerance
            // roughly two such steps.
            EXPECT_NEAR(std::hypot(p[0], p[2]), 8.482301, 2e-6) << n << " slice " << i;
        }
    }
}

TEST(SurfaceMesh, NormalsAreUnitAndUpwardAndStripsFaceUpAtEveryResolution) {
    for (int n = 3; n <= 80; ++n) {
        const std::vector<float> v = SurfaceVertices(n);
        for (int k = 0; k < SurfaceNumVertices(n); ++k) {
            const float* nrm = v.data() + surfaceFloatsPerVertex * k + 3;
            // The squares are summed in double, so the check adds next to no rounding of its own
            // to the error of the stored floats.
            const double len = std::sqrt(double(nrm[0]) * nrm[0] + double(nrm[1]) * nrm[1] + double(nrm[2]) * nrm[2]);
            EXPECT_NEAR(len, 1.0, 3e-7) << n << " vertex " << k;
            EXPECT_GT(nrm[1], 0.0f) << n << " vertex " << k;
        }
        ExpectStripsFaceUp(v, surfaceFloatsPerVertex, SurfaceIndices(n), n, SurfaceStripLength(n));
    }
}

TEST(SurfaceMesh, NormalIsPerpendicularToTheRadialSlope) {
    // The normal must be perpendicular to the surface along a slice: compare
    // with the chord between neighbouring rings of slice 0 at a fine resolution
    // (a wrong sign or a wrong derivative is off by far more than 0.01).
    const int n = 80;
    const std::vector<float> v = SurfaceVertices(n);
    // Starting at ring 1 leaves out the chord from the centre, and stopping before n keeps j + 1
    // on the mesh.
    for (int j = 1; j < n; ++j) {
        const float* a = v.data() + surfaceFloatsPerVertex * SurfaceW(n, 0, j);
        const float* b = v.data() + surfaceFloatsPerVertex * SurfaceW(n, 0, j + 1);
        const double dx = b[0] - a[0], dy = b[1] - a[1];
        // The mean of the two end normals stands for the normal at the chord's middle. Dividing
        // the dot product by the chord's length makes the limit one on the angle, whatever the
        // ring spacing. z plays no part, as slice 0 has z = 0.
        const double nx = 0.5 * (a[3] + b[3]), ny = 0.5 * (a[4] + b[4]);
        EXPECT_NEAR((dx * nx + dy * ny) / std::hypot(dx, dy), 0.0, 1e-2) << "ring " << j;
    }
}

// Both sizes are too small: 48 floats where n = 4 needs 75, and 35 indices where it needs 36. The
// generators run in a child process, and the text they die with must name the parameter that was
// wrong.
TEST(FloorSurfaceMeshDeathTest, WrongArraySizeStopsTheGenerator) {
    std::vector<float> small(static_cast<std::size_t>(floorFloatsPerVertex * FloorNumVertices(3)));
    EXPECT_DEATH(GenerateFloorVertices(4, small.data(), static_cast<int>(small.size())), "numFloats");
    Indices tooFew(static_cast<std::size_t>(SurfaceNumIndices(4) - 1));
    EXPECT_DEATH(GenerateSurfaceIndices(4, tooFew.data(), static_cast<int>(tooFew.size())), "numIndices");
}

}  // namespace
