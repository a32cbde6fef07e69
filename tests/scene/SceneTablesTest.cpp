// The scene's table without a GL call: its parts and meshes with the colours
// and placements they are drawn with. A colour changed in the table fails
// here and in the reference pictures, and nowhere else.
#include "AppState.h"
#include "Camera.h"
#include "SceneParts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

struct PartRow {
    const char* name;
    const char* mesh;
    Color color;
    SceneGroup group;
};

// The scene's parts with their values, in drawing order; rows added to the
// table may come between and after them.
TEST(SceneTable, HoldsTheScenesPartsWithTheirMeshesAndColoursInDrawingOrder) {
    const PartRow expected[] = {
        {"floor", "floor", {1.0f, 0.4f, 0.4f}, SceneGroup::Ground},
        {"surface", "surface", {1.0f, 0.8f, 0.4f}, SceneGroup::Ground},
        {"first cylinder", "cylinder", {0.4f, 0.9f, 0.4f}, SceneGroup::Figure},
        {"second cylinder", "cylinder", {0.4f, 0.9f, 0.4f}, SceneGroup::Figure},
        {"sphere", "sphere", {0.6f, 0.4f, 1.0f}, SceneGroup::Figure},
    };
    const ScenePart* previous = nullptr;
    for (const PartRow& e : expected) {
        const ScenePart* part = FindScenePart(e.name);
        ASSERT_NE(part, nullptr) << e.name;
        EXPECT_STREQ(part->mesh->name, e.mesh) << e.name;
        EXPECT_TRUE(part->color == e.color) << e.name;
        EXPECT_EQ(part->group, e.group) << e.name;
        EXPECT_EQ(part->passes, everyPass) << e.name;
        EXPECT_TRUE(previous == nullptr || part > previous) << e.name << " drawn out of order";
        previous = part;
    }
    EXPECT_EQ(FindScenePart("no such part"), nullptr);
}

// Each part's modelview is the view with the part's transforms, composed in
// double in this order, bit for bit.
TEST(SceneTable, PlacesEachPartByItsTransformsAfterTheView) {
    UpdateViewMatrix();
    animPhase = 0.3;
    struct Placement {
        const char* name;
        void (*transforms)(MatR4& m);
    };
    const Placement placements[] = {
        {"floor", [](MatR4&) {}},
        {"surface",
         [](MatR4& m) {
             m.PostTranslate(2.5, 0.65, 2.5);
             m.PostScale(0.4, 0.5, 0.4);
         }},
        {"first cylinder",
         [](MatR4& m) {
             m.PostTranslate(-2.5, 2.0, -2.5);
             m.PostTranslate(0, 0, 0.3);
             m.PostRotate(-0.5235987755982988, 0, 0, 1);
             m.PostScale(0.4, 2.0, 0.2);
         }},
        {"second cylinder",
         [](MatR4& m) {
             m.PostTranslate(-2.5, 2.0, -2.5);
             m.PostTranslate(0, 0, -0.3);
             m.PostRotate(0.5235987755982988, 0, 0, 1);
             m.PostScale(0.4, 2.0, 0.2);
         }},
        {"sphere",
         [](MatR4& m) {
             m.PostTranslate(-2.5, 2.0, -2.5);
             m.PostRotate(0.3 * 6.283185307179586, 0, 1, 0);
             m.PostTranslate(0, 0, 1.8);
             m.PostScale(0.5, 0.2, 1.0);
         }},
    };
    for (const Placement& p : placements) {
        MatR4 expected = viewMatrix;
        p.transforms(expected);
        const MatR4 got = PartModelview(*FindScenePart(p.name));
        for (int k = 0; k < 16; ++k) {
            EXPECT_EQ(got.m[k], expected.m[k]) << p.name << " entry " << k;
        }
    }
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
