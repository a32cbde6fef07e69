// What each key does to the state, without GL or a window: the key
// callback's own path (FindKeyEvent, then ChangeState) up to the GL work it
// leaves, which KeysGlTest.cpp does on Mesa. Each case sets the whole state
// it starts from, so the cases pass in any order.
#include "AppState.h"
#include "Camera.h"
#include "KeyControls.h"
#include "KeyTable.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr double pi = 3.141592653589793;
constexpr double twoPi = 6.283185307179586;
constexpr double limit = 0.7353981633974482;  // the elevation's

// The state the keys change.
struct KeyState {
    int resolution;
    int normalMode;
    double phase, step;
    bool running, singleStep, cull, wireframe;
    double azimuth, elevation;
};

// Away from every bound; each case changes what it needs.
constexpr KeyState base = {10, 0, 0.5, 0.01, true, false, true, true, 0.0, 0.25};

void SetState(const KeyState& s) {
    meshResolution = s.resolution;
    normalMode = s.normalMode;
    animPhase = s.phase;
    animStep = s.step;
    animRunning = s.running;
    animSingleStep = s.singleStep;
    cullBackFacesOn = s.cull;
    wireframeOn = s.wireframe;
    azimuthAngle = s.azimuth;
    elevationAngle = s.elevation;
    UpdateViewMatrix();
}

// Each field as the keys left it, and the view made from the angles.
void ExpectState(const KeyState& want) {
    EXPECT_EQ(meshResolution, want.resolution) << "meshResolution";
    EXPECT_EQ(normalMode, want.normalMode) << "normalMode";
    EXPECT_EQ(animPhase, want.phase) << "animPhase";
    EXPECT_EQ(animStep, want.step) << "animStep";
    EXPECT_EQ(animRunning, want.running) << "animRunning";
    EXPECT_EQ(animSingleStep, want.singleStep) << "animSingleStep";
    EXPECT_EQ(cullBackFacesOn, want.cull) << "cullBackFacesOn";
    EXPECT_EQ(wireframeOn, want.wireframe) << "wireframeOn";
    EXPECT_EQ(azimuthAngle, want.azimuth) << "azimuthAngle";
    EXPECT_EQ(elevationAngle, want.elevation) << "elevationAngle";
    MatR4 view;
    SetViewFromAngles(view, azimuthAngle, elevationAngle);
    for (int k = 0; k < 16; ++k) {
        ASSERT_EQ(viewMatrix.m[k], view.m[k]) << "the view is not that of the angles, entry " << k;
    }
}

const char* WorkName(KeyGlWork work) {
    switch (work) {
    case KeyGlWork::None:
        return "none";
    case KeyGlWork::Culling:
        return "culling";
    case KeyGlWork::PolygonMode:
        return "polygon mode";
    case KeyGlWork::Meshes:
        return "meshes";
    case KeyGlWork::CloseWindow:
        return "close window";
    }
    return "?";
}

// A key event through the key callback's path, but for its GL work, which
// is returned: none for an event that finds no row.
KeyGlWork PressWithoutGl(int key, int mods = 0, int action = GLFW_PRESS) {
    const KeyRow* row = FindKeyEvent(key, action, mods);
    return row != nullptr ? ChangeState(row->action) : KeyGlWork::None;
}

// The modifiers a case is pressed with: Shift and Control either way, or
// Shift held or not (Control never matters).
enum class Mods { Any, Shift, NoShift };

std::vector<int> ModsOf(Mods m) {
    switch (m) {
    case Mods::Any:
        return {0, GLFW_MOD_SHIFT, GLFW_MOD_CONTROL, GLFW_MOD_SHIFT | GLFW_MOD_CONTROL};
    case Mods::Shift:
        return {GLFW_MOD_SHIFT, GLFW_MOD_SHIFT | GLFW_MOD_CONTROL};
    case Mods::NoShift:
        return {0, GLFW_MOD_CONTROL};
    }
    return {};
}

// A key from a state (base with `before`) to a state (that with `after`),
// leaving its GL work; the same for a press and a repeat.
struct KeyCase {
    const char* name;
    int key;
    Mods mods;
    void (*before)(KeyState&);
    void (*after)(KeyState&);
    KeyGlWork work;
};

void Unchanged(KeyState&) {}

const KeyCase keyCases[] = {
    {"Right turns by 0.01", GLFW_KEY_RIGHT, Mods::Any, Unchanged, [](KeyState& s) { s.azimuth = 0.01; },
     KeyGlWork::None},
    {"Right at 3.14 wraps past pi", GLFW_KEY_RIGHT, Mods::Any, [](KeyState& s) { s.azimuth = 3.14; },
     [](KeyState& s) { s.azimuth = (3.14 + 0.01) - twoPi; }, KeyGlWork::None},
    {"Left turns by 0.01", GLFW_KEY_LEFT, Mods::Any, Unchanged, [](KeyState& s) { s.azimuth = -0.01; },
     KeyGlWork::None},
    {"Left at -3.14 wraps past -pi", GLFW_KEY_LEFT, Mods::Any, [](KeyState& s) { s.azimuth = -3.14; },
     [](KeyState& s) { s.azimuth = (-3.14 - 0.01) + twoPi; }, KeyGlWork::None},
    {"Up raises by 0.01", GLFW_KEY_UP, Mods::Any, Unchanged, [](KeyState& s) { s.elevation = 0.25 + 0.01; },
     KeyGlWork::None},
    {"Up stops at the limit", GLFW_KEY_UP, Mods::Any, [](KeyState& s) { s.elevation = 0.73; },
     [](KeyState& s) { s.elevation = limit; }, KeyGlWork::None},
    {"Up at the limit stays", GLFW_KEY_UP, Mods::Any, [](KeyState& s) { s.elevation = limit; }, Unchanged,
     KeyGlWork::None},
    {"Down lowers by 0.01", GLFW_KEY_DOWN, Mods::Any, Unchanged, [](KeyState& s) { s.elevation = 0.25 - 0.01; },
     KeyGlWork::None},
    {"Down stops at minus the limit", GLFW_KEY_DOWN, Mods::Any, [](KeyState& s) { s.elevation = -0.73; },
     [](KeyState& s) { s.elevation = -limit; }, KeyGlWork::None},
    {"R pauses", GLFW_KEY_R, Mods::Any, Unchanged, [](KeyState& s) { s.running = false; }, KeyGlWork::None},
    {"R resumes", GLFW_KEY_R, Mods::Any, [](KeyState& s) { s.running = false; }, [](KeyState& s) { s.running = true; },
     KeyGlWork::None},
    {"R leaves single-step mode with a step pending", GLFW_KEY_R, Mods::Any, [](KeyState& s) { s.singleStep = true; },
     [](KeyState& s) { s.singleStep = false; }, KeyGlWork::None},
    {"R leaves single-step mode and runs", GLFW_KEY_R, Mods::Any,
     [](KeyState& s) {
         s.singleStep = true;
         s.running = false;
     },
     [](KeyState& s) {
         s.singleStep = false;
         s.running = true;
     },
     KeyGlWork::None},
    {"S while running", GLFW_KEY_S, Mods::Any, Unchanged, [](KeyState& s) { s.singleStep = true; }, KeyGlWork::None},
    {"S while paused", GLFW_KEY_S, Mods::Any, [](KeyState& s) { s.running = false; },
     [](KeyState& s) {
         s.running = true;
         s.singleStep = true;
     },
     KeyGlWork::None},
    {"S after its step was taken", GLFW_KEY_S, Mods::Any,
     [](KeyState& s) {
         s.running = false;
         s.singleStep = true;
     },
     [](KeyState& s) { s.running = true; }, KeyGlWork::None},
    {"F with Shift is faster", GLFW_KEY_F, Mods::Shift, Unchanged,
     [](KeyState& s) { s.step = 0.01 * 1.4142135623730951; }, KeyGlWork::None},
    {"f is slower", GLFW_KEY_F, Mods::NoShift, Unchanged, [](KeyState& s) { s.step = 0.01 * 0.7071067811865476; },
     KeyGlWork::None},
    {"F at its bound changes nothing", GLFW_KEY_F, Mods::Shift, [](KeyState& s) { s.step = maxAnimStep; }, Unchanged,
     KeyGlWork::None},
    {"f at its bound changes nothing", GLFW_KEY_F, Mods::NoShift, [](KeyState& s) { s.step = minAnimStep; }, Unchanged,
     KeyGlWork::None},
    {"N from 0 to 1", GLFW_KEY_N, Mods::Any, Unchanged, [](KeyState& s) { s.normalMode = 1; }, KeyGlWork::None},
    {"N from 1 to 2", GLFW_KEY_N, Mods::Any, [](KeyState& s) { s.normalMode = 1; },
     [](KeyState& s) { s.normalMode = 2; }, KeyGlWork::None},
    {"N from 2 back to 0", GLFW_KEY_N, Mods::Any, [](KeyState& s) { s.normalMode = 2; },
     [](KeyState& s) { s.normalMode = 0; }, KeyGlWork::None},
    {"C turns culling off", GLFW_KEY_C, Mods::Any, Unchanged, [](KeyState& s) { s.cull = false; }, KeyGlWork::Culling},
    {"C turns culling on", GLFW_KEY_C, Mods::Any, [](KeyState& s) { s.cull = false; },
     [](KeyState& s) { s.cull = true; }, KeyGlWork::Culling},
    {"W to fill", GLFW_KEY_W, Mods::Any, Unchanged, [](KeyState& s) { s.wireframe = false; }, KeyGlWork::PolygonMode},
    {"W to wireframe", GLFW_KEY_W, Mods::Any, [](KeyState& s) { s.wireframe = false; },
     [](KeyState& s) { s.wireframe = true; }, KeyGlWork::PolygonMode},
    {"M one finer", GLFW_KEY_M, Mods::Shift, Unchanged, [](KeyState& s) { s.resolution = 11; }, KeyGlWork::Meshes},
    {"m one coarser", GLFW_KEY_M, Mods::NoShift, Unchanged, [](KeyState& s) { s.resolution = 9; }, KeyGlWork::Meshes},
    {"M from 4 to 5", GLFW_KEY_M, Mods::Shift, [](KeyState& s) { s.resolution = 4; },
     [](KeyState& s) { s.resolution = 5; }, KeyGlWork::Meshes},
    {"M from 79 to 80", GLFW_KEY_M, Mods::Shift, [](KeyState& s) { s.resolution = 79; },
     [](KeyState& s) { s.resolution = 80; }, KeyGlWork::Meshes},
    {"M at 80 stays, and still rebuilds", GLFW_KEY_M, Mods::Shift, [](KeyState& s) { s.resolution = 80; }, Unchanged,
     KeyGlWork::Meshes},
    {"m from 4 to 3", GLFW_KEY_M, Mods::NoShift, [](KeyState& s) { s.resolution = 4; },
     [](KeyState& s) { s.resolution = 3; }, KeyGlWork::Meshes},
    {"m at 3 stays, and still rebuilds", GLFW_KEY_M, Mods::NoShift, [](KeyState& s) { s.resolution = 3; }, Unchanged,
     KeyGlWork::Meshes},
    {"Escape closes the window and changes no state", GLFW_KEY_ESCAPE, Mods::Any, Unchanged, Unchanged,
     KeyGlWork::CloseWindow},
};

TEST(KeyState, EachKeyTakesTheStateBeforeToTheStateAfterAndLeavesItsGlWork) {
    for (const KeyCase& c : keyCases) {
        for (const int mods : ModsOf(c.mods)) {
            for (const int action : {GLFW_PRESS, GLFW_REPEAT}) {
                SCOPED_TRACE(testing::Message()
                             << c.name << ", mods " << mods << (action == GLFW_REPEAT ? ", repeat" : ", press"));
                KeyState before = base;
                c.before(before);
                KeyState after = before;
                c.after(after);
                SetState(before);
                EXPECT_STREQ(WorkName(PressWithoutGl(c.key, mods, action)), WorkName(c.work));
                ExpectState(after);
            }
        }
    }
}

// A release, and a key of no row, leave every state as it was.
TEST(KeyState, ReleasesAndKeysOfNoRowChangeNothing) {
    std::vector<std::pair<int, int>> events;  // key, action
    for (const KeyRow& row : Keys()) {
        events.push_back({row.key, GLFW_RELEASE});
    }
    for (const int key :
         {GLFW_KEY_A, GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT, GLFW_KEY_SPACE, GLFW_KEY_Z, GLFW_KEY_KP_ADD}) {
        events.push_back({key, GLFW_PRESS});
        events.push_back({key, GLFW_REPEAT});
    }
    for (const auto& [key, action] : events) {
        for (const int mods : ModsOf(Mods::Any)) {
            SCOPED_TRACE(testing::Message() << "key " << key << " action " << action << " mods " << mods);
            SetState(base);
            EXPECT_STREQ(WorkName(PressWithoutGl(key, mods, action)), WorkName(KeyGlWork::None));
            ExpectState(base);
        }
    }
}

// Keys pressed one after the other, from base.
struct SequenceCase {
    const char* name;
    std::vector<std::pair<int, int>> presses;  // key, mods
    void (*after)(KeyState&);
};

TEST(KeyState, KeysInARowAddUpAsPressedOneByOne) {
    const int shift = GLFW_MOD_SHIFT;
    const SequenceCase cases[] = {
        {"two F double the step, up to rounding",
         {{GLFW_KEY_F, shift}, {GLFW_KEY_F, shift}},
         [](KeyState& s) { s.step = 0.020000000000000004; }},
        {"f then F is not exactly the step again",
         {{GLFW_KEY_F, 0}, {GLFW_KEY_F, shift}},
         [](KeyState& s) { s.step = 0.010000000000000002; }},
        {"N three times is mode 0 again", {{GLFW_KEY_N, 0}, {GLFW_KEY_N, shift}, {GLFW_KEY_N, 0}}, Unchanged},
        {"W twice is wireframe again", {{GLFW_KEY_W, 0}, {GLFW_KEY_W, shift}}, Unchanged},
        {"C twice is culling again", {{GLFW_KEY_C, 0}, {GLFW_KEY_C, shift}}, Unchanged},
        {"S twice stays in single-step mode",
         {{GLFW_KEY_S, 0}, {GLFW_KEY_S, 0}},
         [](KeyState& s) { s.singleStep = true; }},
        {"S then R runs on", {{GLFW_KEY_S, 0}, {GLFW_KEY_R, 0}}, Unchanged},
        {"Right then Left turns back", {{GLFW_KEY_RIGHT, 0}, {GLFW_KEY_LEFT, 0}}, Unchanged},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetState(base);
        for (const auto& [key, mods] : c.presses) {
            PressWithoutGl(key, mods);
        }
        KeyState after = base;
        c.after(after);
        ExpectState(after);
    }
}

TEST(KeyState, HeldUpStopsExactlyAtTheLimitAfter49EventsAndDownAtMinusTheLimit) {
    SetState(base);  // elevation 0.25
    for (int k = 1; k <= 48; ++k) {
        PressWithoutGl(GLFW_KEY_UP, 0, k == 1 ? GLFW_PRESS : GLFW_REPEAT);
    }
    EXPECT_LT(elevationAngle, limit);
    PressWithoutGl(GLFW_KEY_UP, 0, GLFW_REPEAT);
    EXPECT_EQ(elevationAngle, limit) << "49th event";
    for (int k = 0; k < 10; ++k) {
        PressWithoutGl(GLFW_KEY_UP, 0, GLFW_REPEAT);
    }
    EXPECT_EQ(elevationAngle, limit);
    for (int k = 0; k < 200; ++k) {
        PressWithoutGl(GLFW_KEY_DOWN, 0, GLFW_REPEAT);
    }
    KeyState after = base;
    after.elevation = -limit;
    ExpectState(after);
}

TEST(KeyState, AzimuthNeverLeavesPlusMinusPi) {
    SetState(base);
    for (int k = 0; k < 700; ++k) {
        PressWithoutGl(GLFW_KEY_RIGHT, 0, GLFW_REPEAT);
        ASSERT_LE(std::fabs(azimuthAngle), pi) << k;
    }
    for (int k = 0; k < 1400; ++k) {
        PressWithoutGl(GLFW_KEY_LEFT, 0, GLFW_REPEAT);
        ASSERT_LE(std::fabs(azimuthAngle), pi) << k;
    }
}

// Held far beyond any use, F and f stop at their bounds: the step stays
// finite and above 0, and the way back is as short as the way there was.
// Before the bounds each press multiplies exactly as it always has. (A frame
// at such a step keeps the phase in [0, 1): SceneFrameGlTest.cpp.)
TEST(KeyState, FAndFStopAtTheirBoundsAndTheWayBackStaysShort) {
    struct Case {
        const char* name;
        int mods;
        int backMods;
        double factor;
    };
    const Case cases[] = {
        {"faster", GLFW_MOD_SHIFT, 0, std::sqrt(2.0)},
        {"slower", 0, GLFW_MOD_SHIFT, std::sqrt(0.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetState(base);
        const double start = animStep;
        double unbounded = start;
        for (int k = 0; k < 80; ++k) {
            PressWithoutGl(GLFW_KEY_F, c.mods, GLFW_REPEAT);
            unbounded *= c.factor;
        }
        EXPECT_EQ(animStep, unbounded) << "80 presses are the same steps as ever";
        for (int k = 0; k < 3000; ++k) {
            PressWithoutGl(GLFW_KEY_F, c.mods, GLFW_REPEAT);
        }
        ASSERT_TRUE(std::isfinite(animStep));
        EXPECT_GT(animStep, 0.0);
        EXPECT_TRUE(c.mods != 0 ? animStep >= maxAnimStep && animStep < maxAnimStep * std::sqrt(2.0)
                                : animStep <= minAnimStep && animStep > minAnimStep * std::sqrt(0.5))
            << animStep;
        int back = 0;
        while ((c.mods != 0 ? animStep > start : animStep < start) && back < 1000) {
            PressWithoutGl(GLFW_KEY_F, c.backMods);
            ++back;
        }
        // 118 presses reach the bound from 0.01 (91 the lower one); as many,
        // give or take one for rounding, come back.
        EXPECT_LE(back, 119) << "presses to come back";
        EXPECT_NEAR(animStep, start, start * 0.42);
    }
}

}  // namespace
