// The program's two tables without GL: the scene's parts and meshes with the
// colours and placements they are drawn with, and the keys with the key
// guide they print. A colour changed in the table fails here and in the
// reference pictures, and nowhere else.
#include "AppState.h"
#include "Camera.h"
#include "KeyControls.h"
#include "SceneParts.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

// What one part must hold. The mesh is given by name, so the test needs no access to the mesh
// objects themselves.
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
    // Parts found by name are compared by address: within one table a later row has the higher
    // address. Rows in between do not matter, and the first part has nothing to be compared with.
    const ScenePart* previous = nullptr;
    for (const PartRow& e : expected) {
        const ScenePart* part = FindScenePart(e.name);
        ASSERT_NE(part, nullptr) << e.name;
        EXPECT_STREQ(part->mesh->name, e.mesh) << e.name;
        // Colours are compared exactly, without a tolerance, so the literals here must be the ones
        // in the table.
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
    // No scene is started in this test, so the view matrix is brought up to date here before it is
    // read as the base of every expected matrix.
    UpdateViewMatrix();
    // A phase other than 0 makes the sphere's turn count: 0.3 of a full turn is about 1.885
    // radians, or 108 degrees.
    animPhase = 0.3;
    // The lambdas below capture nothing, which is what lets them convert to this plain function
    // pointer.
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
             // The figure's three parts share this base point. The offset that follows stays a
             // call of its own: adding the two translations first could round differently and fail
             // the exact comparison.
             m.PostTranslate(-2.5, 2.0, -2.5);
             m.PostTranslate(0, 0, 0.3);
             // The angle is pi/6 in radians, 30 degrees about z. The second cylinder has the
             // opposite sign here and in its z offset, so the two lean against each other.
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
             // The turn comes before the step of 1.8 along z, so the animation phase moves the
             // sphere around the base point instead of spinning it in place.
             m.PostRotate(0.3 * 6.283185307179586, 0, 1, 0);
             m.PostTranslate(0, 0, 1.8);
             m.PostScale(0.5, 0.2, 1.0);
         }},
    };
    for (const Placement& p : placements) {
        // Each part starts again from the view, so no part's transforms carry over into the next.
        MatR4 expected = viewMatrix;
        p.transforms(expected);
        const MatR4 got = PartModelview(*FindScenePart(p.name));
        for (int k = 0; k < 16; ++k) {
            // An exact comparison: a different order or grouping of the transforms can change the
            // last bits and is meant to fail, even where the picture would look the same.
            EXPECT_EQ(got.m[k], expected.m[k]) << p.name << " entry " << k;
        }
    }
}

// The floor and surface are FloorSurfaceMesh's, the figure's meshes are set
// up from the table, the sphere before the cylinder.
TEST(SceneTable, SetsUpTheSphereBeforeTheCylinderAndHoldsEveryMeshAPartDraws) {
    const char* const names[] = {"floor", "surface", "sphere", "cylinder"};
    // Meshes may be added after these four. The check is fatal because the loop below indexes the
    // list.
    ASSERT_GE(SceneMeshes().count, static_cast<int>(std::size(names)));
    for (int i = 0; i < static_cast<int>(std::size(names)); ++i) {
        const SceneMesh& mesh = *SceneMeshes()[i];
        EXPECT_STREQ(mesh.name, names[i]);
        // The two kinds of mesh fill opposite members. For i = 0 and 1 bind is set and the other
        // three are null; for i = 2 and 3 bind is null and initialize, followResolution and
        // release are set.
        const bool strips = i < 2;
        EXPECT_EQ(mesh.bind != nullptr, strips) << mesh.name;
        EXPECT_EQ(mesh.initialize == nullptr, strips) << mesh.name;
        EXPECT_EQ(mesh.followResolution == nullptr, strips) << mesh.name;
        EXPECT_EQ(mesh.release == nullptr, strips) << mesh.name;
    }
    // This covers every part in the table, including rows added later. The search compares
    // pointers, so a second mesh object with the same name would not pass.
    for (const ScenePart& part : SceneParts()) {
        EXPECT_NE(std::find(SceneMeshes().begin(), SceneMeshes().end(), part.mesh), SceneMeshes().end()) << part.name;
    }
}

TEST(KeyTable, GuideIsTheSeparatorAndTheKeysLines) {
    // The guide is compared as a whole, so the order of the lines, the leading blanks of the Run
    // line and the final line feed all count. Reading the captured text also ends the capture.
    testing::internal::CaptureStdout();
    PrintKeyGuide();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "------------------------------\n"
              "Use Arrow Keys to adjust the view angle.\n"
              "   Press 'r' or 'R' (Run) to toggle(off and on) running the animation.\n"
              "Press 's' or 'S' to single - step animation.\n"
              "Press 'c' or 'C' (cull) to toggle whether back faces are culled.\n"
              "Press 'w' or 'W' (wireframe) to toggle whether wireframe or fill mode.\n"
              "Press 'M' (mesh) to increase the mesh resolution.\n"
              "Press 'm' (mesh) to decrease the mesh resolution.\n"
              "Press 'F'(faster) or 'f' (slower) to speed up or slow down the animation.\n"
              "Press 'n' or 'N' to cycle through the three modes of drawing normal vectors.\n"
              "Press ESCAPE to exit.\n");
}

// One key press and the row it must lead to. With a null name no row may be found, and
// controlLabel is then not looked at.
struct KeyCase {
    int key;
    bool shift;
    const char* name;          // of the row found; nullptr: none
    const char* controlLabel;  // of that row
};

TEST(KeyTable, EachKeyWithOrWithoutShiftFindsItsOneRow) {
    // M and F have a row for each Shift state, so both states are listed with different names.
    // Left and Escape are listed in both states with the same row. The last five keys belong to no
    // row, the keypad plus among them.
    const KeyCase cases[] = {
        {GLFW_KEY_LEFT, false, "Left", ""},
        {GLFW_KEY_LEFT, true, "Left", ""},
        {GLFW_KEY_RIGHT, false, "Right", ""},
        {GLFW_KEY_DOWN, true, "Down", ""},
        {GLFW_KEY_UP, false, "Up", ""},
        {GLFW_KEY_R, true, "r", "run (r)"},
        {GLFW_KEY_S, false, "s", "step (s)"},
        {GLFW_KEY_C, true, "c", "back-face culling (c)"},
        {GLFW_KEY_W, false, "w", "wireframe (w)"},
        {GLFW_KEY_M, true, "M", "+"},
        {GLFW_KEY_M, false, "m", "-"},
        {GLFW_KEY_F, true, "F", "faster (F)"},
        {GLFW_KEY_F, false, "f", "slower (f)"},
        {GLFW_KEY_N, true, "n", "normal mode (n)"},
        {GLFW_KEY_ESCAPE, false, "Escape", nullptr},
        {GLFW_KEY_ESCAPE, true, "Escape", nullptr},
        {GLFW_KEY_A, false, nullptr, nullptr},
        {GLFW_KEY_Z, true, nullptr, nullptr},
        {GLFW_KEY_SPACE, false, nullptr, nullptr},
        {GLFW_KEY_LEFT_SHIFT, true, nullptr, nullptr},
        {GLFW_KEY_KP_ADD, false, nullptr, nullptr},
    };
    for (const KeyCase& c : cases) {
        // Adds the key and Shift state to every failure message of this pass, since the checks
        // below do not name them.
        SCOPED_TRACE(testing::Message() << "key " << c.key << (c.shift ? " with Shift" : ""));
        const KeyRow* row = FindKey(c.key, c.shift);
        if (c.name == nullptr) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        // Fatal, because the row is read right after; the remaining cases are then not run.
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->name, c.name);
        if (c.controlLabel == nullptr) {
            EXPECT_EQ(row->controlLabel, nullptr);
        } else {
            EXPECT_STREQ(row->controlLabel, c.controlLabel);
        }
    }
    // One row per key and Shift state: no row hides another.
    for (const KeyRow& row : Keys()) {
        // Looks each row up by its own key in both Shift states. Finding another row is allowed
        // only when the two rows split the key between them: the m row looked up with Shift gives
        // the M row. A second row with the same key and the same rule would be hidden by the first
        // and fail here, and so would a row for either state that is not found in both.
        for (bool shift : {false, true}) {
            const KeyRow* found = FindKey(row.key, shift);
            if (found != &row) {
                EXPECT_NE(found->shift, row.shift) << row.name;
                EXPECT_NE(row.shift, ShiftRule::Either) << row.name;
            }
        }
    }
}

}  // namespace
