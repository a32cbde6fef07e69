// The scene's table without a GL call: the scene's own parts, each with the
// mesh, colour and transforms it is drawn with, pinned here once, row by
// row. Rows added to the table (a part of your own) change nothing here:
// what the frame does with every row is the frame's test (SceneFrameGlTest.cpp).
// A colour changed in the table fails here and in the reference pictures,
// and nowhere else.
#include "AppState.h"
#include "Camera.h"
#include "SceneParts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

struct PinnedPart {
    const char* name;
    const char* mesh;
    Color color;
    SceneGroup group;
    void (*transforms)(MatR4& m);  // after the view, in this order
};

// In drawing order; the table may hold other rows between and after them.
// Angles in radians: pi/6 is 0.5235987755982988, 2 pi 6.283185307179586.
const PinnedPart scenesParts[] = {
    {"floor", "floor", {1.0f, 0.4f, 0.4f}, SceneGroup::Ground, [](MatR4&) {}},
    {"surface",
     "surface",
     {1.0f, 0.8f, 0.4f},
     SceneGroup::Ground,
     [](MatR4& m) {
         m.PostTranslate(2.5, 0.65, 2.5);
         m.PostScale(0.4, 0.5, 0.4);
     }},
    {"first cylinder",
     "cylinder",
     {0.4f, 0.9f, 0.4f},
     SceneGroup::Figure,
     [](MatR4& m) {
         m.PostTranslate(-2.5, 2.0, -2.5);
         m.PostTranslate(0, 0, 0.3);
         m.PostRotate(-0.5235987755982988, 0, 0, 1);
         m.PostScale(0.4, 2.0, 0.2);
     }},
    {"second cylinder",
     "cylinder",
     {0.4f, 0.9f, 0.4f},
     SceneGroup::Figure,
     [](MatR4& m) {
         m.PostTranslate(-2.5, 2.0, -2.5);
         m.PostTranslate(0, 0, -0.3);
         m.PostRotate(0.5235987755982988, 0, 0, 1);
         m.PostScale(0.4, 2.0, 0.2);
     }},
    {"sphere",
     "sphere",
     {0.6f, 0.4f, 1.0f},
     SceneGroup::Figure,
     [](MatR4& m) {
         m.PostTranslate(-2.5, 2.0, -2.5);
         m.PostRotate(animPhase * 6.283185307179586, 0, 1, 0);
         m.PostTranslate(0, 0, 1.8);
         m.PostScale(0.5, 0.2, 1.0);
     }},
};

std::string Rgb(const Color& c) {
    return testing::PrintToString(c.r) + ", " + testing::PrintToString(c.g) + ", " + testing::PrintToString(c.b);
}

// Each part's modelview is the view with its transforms, composed in double
// in this order, bit for bit; the sphere's at a phase that shows its turn.
TEST(SceneTable, HoldsTheScenesPartsWithTheirMeshesColoursAndTransformsInDrawingOrder) {
    UpdateViewMatrix();
    animPhase = 0.3;
    const ScenePart* previous = nullptr;
    for (const PinnedPart& pinned : scenesParts) {
        SCOPED_TRACE(testing::Message() << "the row \"" << pinned.name << "\"");
        const ScenePart* part = FindScenePart(pinned.name);
        if (part == nullptr) {
            ADD_FAILURE() << "no part \"" << pinned.name << "\" in the table";
            continue;
        }
        EXPECT_STREQ(part->mesh->name, pinned.mesh) << "its mesh";
        EXPECT_TRUE(part->color == pinned.color)
            << "its colour is " << Rgb(part->color) << ", not " << Rgb(pinned.color);
        EXPECT_EQ(part->group, pinned.group) << "its group (the ground's, or the figure's after the step)";
        EXPECT_EQ(part->passes, everyPass) << "its passes";
        EXPECT_TRUE(previous == nullptr || part > previous) << "drawn before the row above it";
        previous = part;
        MatR4 expected = viewMatrix;
        pinned.transforms(expected);
        const MatR4 got = PartModelview(*part);
        for (int k = 0; k < 16; ++k) {
            EXPECT_EQ(got.m[k], expected.m[k]) << "its modelview, entry " << k;
        }
    }
    EXPECT_EQ(FindScenePart("no such part"), nullptr);
}

// The floor and surface are FloorSurfaceMesh's, the figure's meshes are set
// up from the table, the sphere before the cylinder.
TEST(SceneTable, SetsUpTheSphereBeforeTheCylinderAndHoldsEveryMeshAPartDraws) {
    const char* const names[] = {"floor", "surface", "sphere", "cylinder"};
    ASSERT_GE(SceneMeshes().count, static_cast<int>(std::size(names)));
    for (int i = 0; i < static_cast<int>(std::size(names)); ++i) {
        const SceneMesh& mesh = *SceneMeshes()[i];
        EXPECT_STREQ(mesh.name, names[i]);
        const bool strips = i < 2;
        EXPECT_EQ(mesh.bind != nullptr, strips) << mesh.name;
        EXPECT_EQ(mesh.initialize == nullptr, strips) << mesh.name;
        EXPECT_EQ(mesh.followResolution == nullptr, strips) << mesh.name;
        EXPECT_EQ(mesh.release == nullptr, strips) << mesh.name;
    }
    for (const ScenePart& part : SceneParts()) {
        EXPECT_NE(std::find(SceneMeshes().begin(), SceneMeshes().end(), part.mesh), SceneMeshes().end()) << part.name;
    }
}

}  // namespace
