// The keys on a real GL (Mesa), through the program's key callback: what each
// changes of the state and of GL's, with and without Shift, pressed and
// repeated, and what it uploads. Each test runs in a process of its own,
// right after the program's start-up.
#include "AppState.h"
#include "Camera.h"
#include "FloorSurfaceMesh.h"
#include "SceneGlTest.h"
#include "SceneRender.h"
#include "SceneSetup.h"
#include "StartUp.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Where the elevation must stop, in radians, with either sign. The tests compare with it exactly,
// so the program must reach this very double.
constexpr double elevationLimit = 0.7353981633974482;
// One full turn, which the program adds or subtracts when the azimuth passes plus or minus pi.
constexpr double twoPi = 6.283185307179586;

// The state a key might change, both the program's own variables and what GL reports, taken
// together so that a test can show that nothing else moved.
struct AppSnapshot {
    int meshResolution, normalMode;
    double animPhase, animStep, azimuth, elevation;
    bool running, singleStep, cull, wireframe;
    GLboolean cullEnabled;
    GLint polygonMode;
    std::array<double, 16> view;
    // Doubles are compared without a tolerance, because a value nobody touched is bit for bit the
    // same. A new field must be added here too, or a change in it goes unnoticed.
    bool operator==(const AppSnapshot& o) const {
        return meshResolution == o.meshResolution && normalMode == o.normalMode && animPhase == o.animPhase &&
            animStep == o.animStep && azimuth == o.azimuth && elevation == o.elevation && running == o.running &&
            singleStep == o.singleStep && cull == o.cull && wireframe == o.wireframe && cullEnabled == o.cullEnabled &&
            polygonMode == o.polygonMode && view == o.view;
    }
};

AppSnapshot Snapshot() {
    // The values are matched to the members by position, so their order must follow the struct's.
    // The view starts as zeros and is copied below.
    AppSnapshot s{meshResolution,
                  normalMode,
                  animPhase,
                  animStep,
                  azimuthAngle,
                  elevationAngle,
                  animRunning,
                  animSingleStep,
                  cullBackFacesOn,
                  wireframeOn,
                  glIsEnabled(GL_CULL_FACE),
                  PolygonMode(),
                  {}};
    for (int k = 0; k < 16; ++k) {
        s.view[static_cast<std::size_t>(k)] = viewMatrix.m[k];
    }
    return s;
}

// The keys the program acts on, used to check that letting go of one does nothing.
const int tableKeys[] = {GLFW_KEY_ESCAPE, GLFW_KEY_RIGHT, GLFW_KEY_LEFT, GLFW_KEY_DOWN, GLFW_KEY_UP, GLFW_KEY_C,
                         GLFW_KEY_F,      GLFW_KEY_M,     GLFW_KEY_N,    GLFW_KEY_R,    GLFW_KEY_S,  GLFW_KEY_W};

// Two groups of events that must have no effect: releases of the keys in use, and presses and
// repeats of keys that have no use, the Shift keys themselves included.
TEST_F(SceneTest, ReleasesAndUnlistedKeysChangeNothing) {
    struct Event {
        int key, action;
    };
    std::vector<Event> events;
    for (int key : tableKeys) {
        events.push_back({key, GLFW_RELEASE});
    }
    for (int key :
         {GLFW_KEY_A, GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT, GLFW_KEY_SPACE, GLFW_KEY_Z, GLFW_KEY_KP_ADD}) {
        events.push_back({key, GLFW_PRESS});
        events.push_back({key, GLFW_REPEAT});
    }
    for (const Event& e : events) {
        for (int mods : {0, GLFW_MOD_SHIFT}) {
            // Taken anew for each event, so that a failure names the event that caused it and does
            // not spread to the ones after it.
            const AppSnapshot before = Snapshot();
            GlSpy spy;
            Press(e.key, mods, e.action);
            EXPECT_TRUE(Snapshot() == before) << "key " << e.key << " action " << e.action << " mods " << mods;
            EXPECT_TRUE(spy.log.buffers.empty()) << "key " << e.key;
            EXPECT_TRUE(spy.log.uniformInts.empty()) << "key " << e.key;
            // The close flag is not part of the snapshot, so it is asked for separately; a release
            // of Escape would show up here.
            EXPECT_FALSE(glfwWindowShouldClose(SceneWindow())) << "key " << e.key;
        }
    }
}

// The frame loop then ends before it draws another frame.
TEST_F(SceneTest, EscapeAsksTheWindowToCloseAndEndsTheFrameLoop) {
    // The release comes first: once the press has set the flag, a release that also set it could
    // not be told apart.
    Press(GLFW_KEY_ESCAPE, 0, GLFW_RELEASE);
    EXPECT_FALSE(glfwWindowShouldClose(SceneWindow()));
    Press(GLFW_KEY_ESCAPE);
    EXPECT_TRUE(glfwWindowShouldClose(SceneWindow()));
    GlSpy spy;
    // The flag is already set, so the loop must return without a single draw or program change in
    // the spy's log.
    RunFrames(SceneWindow(), RenderFrame);
    EXPECT_TRUE(spy.log.draws.empty());
    EXPECT_TRUE(spy.log.programs.empty());
}

// A key's effect from a given state, the same with and without Shift, and the
// same for a press and a repeat.
struct KeyCase {
    const char* name;
    // Changes the start-up state where a case needs another one; an empty function means that the
    // case begins as the program starts.
    void (*before)();
    int key;
    void (*check)();
};

// The expected angles repeat the program's arithmetic in the same order, because they are compared
// exactly: 3.14 + 0.01 is past pi, and less a full turn gives about -3.1332. The cases with an
// empty before also pin the start values, such as azimuth 0 and elevation 0.25.
const KeyCase keyCases[] = {
    {"RightAt314WrapsPastPi", [] { azimuthAngle = 3.14; }, GLFW_KEY_RIGHT,
     [] { EXPECT_EQ(azimuthAngle, (3.14 + 0.01) - twoPi); }},
    {"LeftAtMinus314WrapsPastMinusPi", [] { azimuthAngle = -3.14; }, GLFW_KEY_LEFT,
     [] { EXPECT_EQ(azimuthAngle, (-3.14 - 0.01) + twoPi); }},
    {"RightInsideTheRange", [] {}, GLFW_KEY_RIGHT, [] { EXPECT_EQ(azimuthAngle, 0.01); }},
    {"Up", [] {}, GLFW_KEY_UP, [] { EXPECT_EQ(elevationAngle, 0.25 + 0.01); }},
    {"Down", [] {}, GLFW_KEY_DOWN, [] { EXPECT_EQ(elevationAngle, 0.25 - 0.01); }},
    {"NFrom0", [] {}, GLFW_KEY_N, [] { EXPECT_EQ(normalMode, 1); }},
    {"NFrom2Wraps", [] { normalMode = 2; }, GLFW_KEY_N, [] { EXPECT_EQ(normalMode, 0); }},
    {"RPauses", [] {}, GLFW_KEY_R,
     [] {
         EXPECT_FALSE(animRunning);
         EXPECT_FALSE(animSingleStep);
     }},
    {"RResumes", [] { animRunning = false; }, GLFW_KEY_R,
     [] {
         EXPECT_TRUE(animRunning);
         EXPECT_FALSE(animSingleStep);
     }},
    {"RLeavesSingleStepWithAStepPending", [] { animSingleStep = true; }, GLFW_KEY_R,
     [] {
         // Running was already true here. A plain toggle would have paused, as in RPauses, but
         // leaving single-step mode must keep the animation running.
         EXPECT_TRUE(animRunning);
         EXPECT_FALSE(animSingleStep);
     }},
    {"RLeavesSingleStepWhenStopped",
     [] {
         animSingleStep = true;
         animRunning = false;
     },
     GLFW_KEY_R,
     [] {
         EXPECT_TRUE(animRunning);
         EXPECT_FALSE(animSingleStep);
     }},
    {"SWhileRunning", [] {}, GLFW_KEY_S,
     [] {
         // S sets both flags whatever running was before, so this case and the paused one end
         // alike.
         EXPECT_TRUE(animRunning);
         EXPECT_TRUE(animSingleStep);
     }},
    {"SWhilePaused", [] { animRunning = false; }, GLFW_KEY_S,
     [] {
         EXPECT_TRUE(animRunning);
         EXPECT_TRUE(animSingleStep);
     }},
    {"WToFill", [] {}, GLFW_KEY_W,
     [] {
         // The program starts in wireframe, so the first press goes to fill.
         EXPECT_FALSE(wireframeOn);
         EXPECT_EQ(PolygonMode(), GL_FILL);
     }},
    {"CTurnsCullingOff", [] {}, GLFW_KEY_C,
     [] {
         EXPECT_FALSE(cullBackFacesOn);
         EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
         // Culling lives in three places that must agree: the program's flag, GL's own switch and
         // this uniform of programNormals. The program in use afterwards is checked as well.
         EXPECT_EQ(ReadUniformInt(programNormals, cullBackFacesLoc), 0);
         EXPECT_EQ(CurrentProgram(), static_cast<GLint>(programNormals));
     }},
};

// The parameters are the case, the modifier bits and the action, in that order, as the Combine
// below supplies them.
class ShiftInsensitiveKey : public SceneTest, public testing::WithParamInterface<std::tuple<KeyCase, int, int>> {};

TEST_P(ShiftInsensitiveKey, ActsOnPressAndRepeat) {
    const KeyCase& c = std::get<0>(GetParam());
    const int mods = std::get<1>(GetParam());
    const int action = std::get<2>(GetParam());
    c.before();
    // A before function may have set the azimuth directly, so the matrix is brought in line with
    // the angles before the key is pressed.
    UpdateViewMatrix();
    GlSpy spy;
    Press(c.key, mods, action);
    c.check();
    MatR4 view;
    // The expected matrix is built from the angles as the key left them. For a key that moves no
    // angle this shows that the matrix was left in step too.
    SetViewFromAngles(view, azimuthAngle, elevationAngle);
    for (int k = 0; k < 16; ++k) {
        ASSERT_EQ(viewMatrix.m[k], view.m[k]) << "view matrix not updated, entry " << k;
    }
    EXPECT_TRUE(spy.log.buffers.empty()) << "only M rebuilds";
}

// Gives names such as Up_Shift_Repeat. GoogleTest needs them unique within the suite, which holds
// as long as the names in keyCases are.
std::string KeyCaseName(const testing::TestParamInfo<std::tuple<KeyCase, int, int>>& info) {
    const KeyCase& c = std::get<0>(info.param);
    return std::string(c.name) + (std::get<1>(info.param) != 0 ? "_Shift" : "") +
        (std::get<2>(info.param) == GLFW_REPEAT ? "_Repeat" : "_Press");
}

// 15 cases, two modifier states and two actions make 60 tests.
INSTANTIATE_TEST_SUITE_P(Keys, ShiftInsensitiveKey,
                         testing::Combine(testing::ValuesIn(keyCases), testing::Values(0, GLFW_MOD_SHIFT),
                                          testing::Values(GLFW_PRESS, GLFW_REPEAT)),
                         KeyCaseName);

TEST_F(SceneTest, HeldUpStopsExactlyAtTheLimitAndDownAtMinusTheLimit) {
    // 0.25 plus 48 steps of 0.01 is about 0.73, still below the limit of about 0.7354. The 49th
    // step would give 0.74 and must land on the limit itself.
    for (int k = 1; k <= 48; ++k) {
        Press(GLFW_KEY_UP, 0, k == 1 ? GLFW_PRESS : GLFW_REPEAT);
    }
    EXPECT_LT(elevationAngle, elevationLimit);
    Press(GLFW_KEY_UP, 0, GLFW_REPEAT);
    EXPECT_EQ(elevationAngle, elevationLimit) << "49th event";
    for (int k = 0; k < 10; ++k) {
        Press(GLFW_KEY_UP, 0, GLFW_REPEAT);
    }
    EXPECT_EQ(elevationAngle, elevationLimit);
    // From limit to limit is about 1.4708, or 148 steps of 0.01, so 200 events go well past the
    // lower end.
    for (int k = 0; k < 200; ++k) {
        Press(GLFW_KEY_DOWN, 0, GLFW_REPEAT);
    }
    EXPECT_EQ(elevationAngle, -elevationLimit);
    MatR4 view;
    SetViewFromAngles(view, 0.0, -elevationLimit);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(viewMatrix.m[k], view.m[k]) << k;
    }
}

TEST_F(SceneTest, AzimuthNeverLeavesPlusMinusPi) {
    // 700 steps are 7 radians, more than a full turn, so the angle wraps at plus pi once. The 1400
    // steps back are 14 radians and wrap at minus pi twice. Checking after every event catches a
    // value that leaves the range for one step only.
    for (int k = 0; k < 700; ++k) {
        Press(GLFW_KEY_RIGHT, 0, GLFW_REPEAT);
        ASSERT_LE(std::fabs(azimuthAngle), 3.141592653589793) << k;
    }
    for (int k = 0; k < 1400; ++k) {
        Press(GLFW_KEY_LEFT, 0, GLFW_REPEAT);
        ASSERT_LE(std::fabs(azimuthAngle), 3.141592653589793) << k;
    }
}

struct SpeedCase {
    const char* name;
    std::vector<int> mods;  // one F press each
    // The exact step expected after those presses, starting from 0.01. Slower and then faster does
    // not quite cancel in doubles, hence the 0.010000000000000002 below.
    double animStep;
};

class SpeedKey : public SceneTest, public testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedKey, OnlyScalesTheStepAndShiftChoosesTheDirection) {
    const AppSnapshot before = Snapshot();
    for (int mods : GetParam().mods) {
        Press(GLFW_KEY_F, mods);
    }
    EXPECT_EQ(animStep, GetParam().animStep);
    AppSnapshot after = Snapshot();
    // The one field that may differ is put back, so that the comparison covers all the others.
    after.animStep = before.animStep;
    EXPECT_TRUE(after == before) << "F changed more than animStep";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SpeedKey,
    testing::Values(SpeedCase{"TwoShiftFDouble", {GLFW_MOD_SHIFT, GLFW_MOD_SHIFT}, 0.020000000000000004},
                    SpeedCase{"FSlows", {0}, 0.01 * 0.7071067811865476},
                    SpeedCase{"FThenShiftFIsNotExactly001", {0, GLFW_MOD_SHIFT}, 0.010000000000000002}),
    [](const auto& info) { return std::string(info.param.name); });

// Held far beyond any use, F and f stop at their bounds: the step stays
// finite and above 0, the frames keep the phase in [0, 1), and the way back
// is as short as the way there was. Before the bounds each press multiplies
// exactly as it always has.
TEST_F(SceneTest, FAndFStopAtTheirBoundsAndTheWayBackStaysShort) {
    struct Case {
        const char* name;
        int mods;
        // The modifier for the opposite direction, used to undo the presses.
        int backMods;
        double factor;
    };
    const Case cases[] = {
        {"faster", GLFW_MOD_SHIFT, 0, std::sqrt(2.0)},
        {"slower", 0, GLFW_MOD_SHIFT, std::sqrt(0.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double start = animStep;
        double unbounded = start;
        // The reference is multiplied once per press and not computed as a power, since the
        // rounding must be the same for an exact match. 80 presses stay inside both bounds, which
        // are reached after 118 and 91.
        for (int k = 0; k < 80; ++k) {
            Press(GLFW_KEY_F, c.mods, GLFW_REPEAT);
            unbounded *= c.factor;
        }
        EXPECT_EQ(animStep, unbounded) << "80 presses are the same steps as ever";
        // Without bounds, 3080 presses would scale the step by 2 to the power 1540 or its inverse,
        // beyond a double's range: infinity one way, 0 the other.
        for (int k = 0; k < 3000; ++k) {
            Press(GLFW_KEY_F, c.mods, GLFW_REPEAT);
        }
        ASSERT_TRUE(std::isfinite(animStep));
        EXPECT_GT(animStep, 0.0);
        // The step stops at the first value at or past the bound, so it may lie beyond it by less
        // than one press's factor.
        EXPECT_TRUE(c.mods != 0 ? animStep >= maxAnimStep && animStep < maxAnimStep * std::sqrt(2.0)
                                : animStep <= minAnimStep && animStep > minAnimStep * std::sqrt(0.5))
            << animStep;
        // The frames run with the extreme step still set; a huge one must still be wrapped into
        // the phase's range.
        for (int frame = 0; frame < 3; ++frame) {
            RenderFrame();
            EXPECT_TRUE(animPhase >= 0.0 && animPhase < 1.0) << animPhase;
        }
        int back = 0;
        // The count limit ends the loop if the key no longer brings the step back.
        while ((c.mods != 0 ? animStep > start : animStep < start) && back < 1000) {
            Press(GLFW_KEY_F, c.backMods);
            ++back;
        }
        // 118 presses reach the bound from 0.01 (91 the lower one); as many,
        // give or take one for rounding, come back.
        EXPECT_LE(back, 119) << "presses to come back";
        // Rounding may leave the step just short of start, and one more press then overshoots by a
        // factor: about 41.4 % upwards or 29.3 % downwards. 0.42 allows for both.
        EXPECT_NEAR(animStep, start, start * 0.42);
    }
}

TEST_F(SceneTest, MAlwaysRebuildsFloorAndSurfaceAtTheClampedResolution) {
    struct Case {
        int from, mods, to;
    };
    // 3 and 80 are the ends of the range. Pressing towards the outside there keeps the number, yet
    // the meshes must still be uploaded again.
    const Case cases[] = {{3, 0, 3},
                          {80, GLFW_MOD_SHIFT, 80},
                          {4, 0, 3},
                          {79, GLFW_MOD_SHIFT, 80},
                          {10, 0, 9},
                          {10, GLFW_MOD_SHIFT, 11},
                          {4, GLFW_MOD_SHIFT, 5}};
    for (const Case& c : cases) {
        for (int action : {GLFW_PRESS, GLFW_REPEAT}) {
            SCOPED_TRACE(testing::Message() << "from " << c.from << " mods " << c.mods << " action " << action);
            // Set directly, without a rebuild, so the uploads logged below come from the key
            // press.
            meshResolution = c.from;
            GlSpy spy;
            Press(GLFW_KEY_M, c.mods, action);
            const int n = c.to;
            EXPECT_EQ(meshResolution, n);
            // Floor then surface, vertices then indices, at the new sizes.
            const std::vector<BufferUpload>& b = spy.log.buffers;
            // An ASSERT, because the checks below index four uploads.
            ASSERT_EQ(b.size(), 4u);
            EXPECT_EQ(b[0].buffer, floorVbo);
            // Sizes are in bytes. For n = 9 the floor takes 1200 for vertices and 720 for indices,
            // the surface 1968 and 684.
            EXPECT_EQ(b[0].size, 12 * (n + 1) * (n + 1));
            EXPECT_EQ(b[1].buffer, floorEbo);
            EXPECT_EQ(b[1].size, 8 * n * (n + 1));
            EXPECT_EQ(b[2].buffer, surfaceVbo);
            EXPECT_EQ(b[2].size, 24 * (n * n + 1));
            EXPECT_EQ(b[3].buffer, surfaceEbo);
            EXPECT_EQ(b[3].size, 4 * n * (2 * n + 1));
            // The figure follows (its buffers are rebuilt at its next Render).
            EXPECT_EQ(figureSphere.GetNumElements(), SphereElements(n));
            EXPECT_EQ(figureCylinder.GetNumElements(), CylinderElements(n));
        }
    }
}

TEST_F(SceneTest, WAndCTwiceReturnToTheStartState) {
    // The second press has Shift, which must make no difference: the two still cancel. This also
    // covers the way back to wireframe and culling, which the single-press cases leave out.
    Press(GLFW_KEY_W);
    Press(GLFW_KEY_W, GLFW_MOD_SHIFT);
    EXPECT_TRUE(wireframeOn);
    EXPECT_EQ(PolygonMode(), GL_LINE);
    Press(GLFW_KEY_C);
    Press(GLFW_KEY_C, GLFW_MOD_SHIFT);
    EXPECT_TRUE(cullBackFacesOn);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(ReadUniformInt(programNormals, cullBackFacesLoc), 1);
}

TEST_F(SceneTest, NThreeTimesReturnsToModeZero) {
    // 0 to 1 to 2 and back to 0, with a plain press, a Shift press and a repeat all advancing the
    // same cycle.
    Press(GLFW_KEY_N);
    Press(GLFW_KEY_N, GLFW_MOD_SHIFT);
    EXPECT_EQ(normalMode, 2);
    Press(GLFW_KEY_N, 0, GLFW_REPEAT);
    EXPECT_EQ(normalMode, 0);
}

}  // namespace
