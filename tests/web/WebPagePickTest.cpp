// The page's CPU picks: which triangle the depth test keeps at a pixel,
// which ones culling, the eye plane and the depth range leave out, and the
// corners and weights a pick reports. A viewport of 8x8 pixels; with the
// identity matrices a corner's ndc is its object x, y, z, so pixel (x, y)
// has its centre at ndc ((x + 0.5) / 4 - 1, (y + 0.5) / 4 - 1).
#include "PagePick.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

MatR4 Identity() {
    MatR4 m;
    m.SetIdentity();
    return m;
}

// One triangle of corners (x, y) at depth z, with one normal for its corners.
PickMesh Triangle(int part, std::vector<float> xy, float z, bool normals = true) {
    PickMesh mesh;
    mesh.part = part;
    mesh.modelview = Identity();
    for (int k = 0; k < 3; ++k) {
        mesh.positions.insert(mesh.positions.end(), {xy[2 * k], xy[2 * k + 1], z});
        if (normals) {
            mesh.normals.insert(mesh.normals.end(), {0.0f, 0.0f, 2.0f});
        }
    }
    mesh.triangles = {0, 1, 2};
    return mesh;
}

const std::vector<float> wholeView{-1, -1, 3, -1, -1, 3};  // counter-clockwise
const std::vector<float> lowerLeft{-1, -1, 0, -1, -1, 0};  // counter-clockwise
const std::vector<float> lowerLeftClockwise{-1, -1, -1, 0, 0, -1};

PickScene Scene(std::vector<PickMesh> meshes, bool cull) { return {std::move(meshes), Identity(), {0, 0, 8, 8}, cull}; }

// The part the pick finds at each pixel, -1 for none.
int PartAt(const PickScene& scene, int x, int y) {
    const PagePick p = PickPixel(scene, RasterizePickScene(scene), x, y);
    return p.found ? p.part : -1;
}

TEST(PagePick, KeepsTheTriangleTheFramesDepthTestKeeps) {
    // Part 1 is nearer than part 0; part 2 lies at part 0's depth, drawn
    // later, and GL_LEQUAL lets it through.
    const PickScene scene = Scene({Triangle(0, wholeView, 0.5f), Triangle(1, lowerLeft, 0.0f)}, true);
    EXPECT_EQ(PartAt(scene, 0, 0), 1);
    EXPECT_EQ(PartAt(scene, 6, 6), 0);
    const PickScene later =
        Scene({Triangle(0, wholeView, 0.5f), Triangle(1, lowerLeft, 0.0f), Triangle(2, wholeView, 0.5f)}, true);
    EXPECT_EQ(PartAt(later, 0, 0), 1);
    EXPECT_EQ(PartAt(later, 6, 6), 2);
}

TEST(PagePick, LeavesOutWhatTheFrameWouldNotDraw) {
    struct Case {
        const char* what;
        PickMesh front;  // drawn nearest, over part 0 at depth 0.5
        bool cull;
        int found;  // at pixel (0, 0)
    };
    MatR4 wFromZ = Identity();  // clip w = 1 - z
    wFromZ(3, 2) = -1;
    PickMesh behind = Triangle(3, lowerLeft, 0.0f);
    behind.positions[2] = 1.0f;  // one corner on the eye plane (w = 0)
    const Case cases[] = {
        {"a clockwise triangle, culled", Triangle(1, lowerLeftClockwise, 0.0f), true, 0},
        {"a clockwise triangle, not culled", Triangle(1, lowerLeftClockwise, 0.0f), false, 1},
        {"in front of the near plane", Triangle(2, lowerLeft, -1.5f), false, 0},
        {"a corner on the eye plane", behind, false, 0},
    };
    for (const Case& c : cases) {
        PickScene scene = Scene({Triangle(0, wholeView, 0.5f), c.front}, c.cull);
        if (c.front.part == 3) {
            scene.projection = wFromZ;
        }
        EXPECT_EQ(PartAt(scene, 0, 0), c.found) << c.what;
    }
}

TEST(PagePick, GivesTheCornersAndTheWeightsOfThePixelCentre) {
    PickMesh floorLike = Triangle(4, lowerLeft, 0.0f, false);
    const PickScene scene = Scene({Triangle(1, lowerLeft, 0.0f), floorLike}, true);
    const PickRaster raster = RasterizePickScene(scene);
    // Window corners (0, 0), (4, 0), (0, 4): the centre (0.5, 1.5) of pixel (0, 1).
    const PagePick p = PickPixel(scene, raster, 0, 1);
    ASSERT_TRUE(p.found);
    EXPECT_EQ(p.part, 4);  // drawn later at the same depth
    EXPECT_EQ(p.triangle, 0);
    EXPECT_FALSE(p.hasNormals);
    EXPECT_DOUBLE_EQ(p.weights.weights[0], 0.5);
    EXPECT_DOUBLE_EQ(p.weights.weights[1], 0.125);
    EXPECT_DOUBLE_EQ(p.weights.weights[2], 0.375);
    EXPECT_DOUBLE_EQ(p.vertices[1].window[0], 4.0);
    EXPECT_DOUBLE_EQ(p.vertices[2].clip[3], 1.0);

    const PickScene alone = Scene({Triangle(1, lowerLeft, 0.0f)}, true);
    const PickRaster aloneRaster = RasterizePickScene(alone);
    const PagePick q = PickPixel(alone, aloneRaster, 1, 0);
    ASSERT_TRUE(q.found);
    ASSERT_TRUE(q.hasNormals);
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(q.eyeNormals[k][2], 1.0) << k;  // made unit
    }
    for (const auto& [x, y] : {std::pair{7, 7}, std::pair{8, 0}, std::pair{0, -1}}) {
        EXPECT_FALSE(PickPixel(alone, aloneRaster, x, y).found) << x << "," << y;
    }
}

}  // namespace
