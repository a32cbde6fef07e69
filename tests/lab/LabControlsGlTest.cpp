// The Lab's overlay controls on a real GL (Mesa): each against its key, the
// keys the overlay keeps, its shader messages, and values typed into its
// sliders (what the overlay shows against what the frame does is
// LabNumbersGlTest.cpp). Each test runs in a process of its own, right after
// the Lab's start-up.
#include "AppState.h"
#include "Camera.h"
#include "KeyControls.h"
#include "LabApp.h"
#include "LabInput.h"
#include "LabLayout.h"
#include "LabOptions.h"
#include "LabStats.h"
#include "LabTestSupport.h"
#include "Overlay.h"
#include "PartShades.h"
#include "SceneParts.h"
#include "SceneSetup.h"
#include "ShaderReload.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct ControlCase {
    const char* name;
    OverlayControl control;
    const char* keys;
};

void PrintTo(const ControlCase& c, std::ostream* out) { *out << c.name << " as \"" << c.keys << "\""; }

class LabControl : public testing::TestWithParam<ControlCase> {};

// A click on the control and its key, each in a Lab of its own with the same
// frames, end in the same state, GL state and buffers included.
TEST_P(LabControl, ChangesTheStateExactlyAsItsKey) {
    const ControlCase c = GetParam();
    const auto framesThenKeys = [&c](const std::string& keys) {
        return [&c, keys](GLFWwindow* window) {
            LabFrame();
            LabFrame();
            for (int k = 0; k < framesPerClick; ++k) {
                LabFrame();
            }
            PressKeys(window, keys);
            LabFrame();
        };
    };
    LabState byKey{};
    LabState untouched{};
    ASSERT_TRUE(StateOfOtherLab({}, framesThenKeys(c.keys), byKey));
    ASSERT_TRUE(StateOfOtherLab({}, framesThenKeys(""), untouched));
    ASSERT_FALSE(byKey == untouched) << "the key " << c.keys << " changed nothing";

    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    LabFrame();
    LabFrame();  // laid out
    ClickControl(window, c.control);
    LabFrame();
    EXPECT_EQ(CurrentLabState(), byKey) << c.name;
}

INSTANTIATE_TEST_SUITE_P(EveryKeysControl, LabControl,
                         testing::Values(ControlCase{"ResolutionUp", OverlayControl::ResolutionUp, "M"},
                                         ControlCase{"ResolutionDown", OverlayControl::ResolutionDown, "m"},
                                         ControlCase{"NormalsAndEdges", OverlayControl::ModeEdges, "n"},
                                         ControlCase{"NormalsUnderTheScene", OverlayControl::ModeUnder, "n n"},
                                         ControlCase{"Culling", OverlayControl::Culling, "c"},
                                         ControlCase{"Wireframe", OverlayControl::Wireframe, "w"},
                                         ControlCase{"Pause", OverlayControl::RunPause, "r"},
                                         ControlCase{"SingleStep", OverlayControl::SingleStep, "s"},
                                         ControlCase{"Slower", OverlayControl::Slower, "f"},
                                         ControlCase{"Faster", OverlayControl::Faster, "F"},
                                         ControlCase{"AzimuthLeft", OverlayControl::AzimuthLeft, "Left"},
                                         ControlCase{"AzimuthRight", OverlayControl::AzimuthRight, "Right"},
                                         ControlCase{"ElevationDown", OverlayControl::ElevationDown, "Down"},
                                         ControlCase{"ElevationUp", OverlayControl::ElevationUp, "Up"}),
                         [](const testing::TestParamInfo<ControlCase>& info) { return info.param.name; });

// The slider sets the resolution it is clicked at, as that many M presses do.
TEST(LabControl, ResolutionSliderActsAsThatManyMPresses) {
    LabState byClick{};
    ASSERT_TRUE(StateOfOtherLab(
        {},
        [](GLFWwindow* window) {
            LabFrame();
            LabFrame();
            ClickControl(window, OverlayControl::ResolutionSlider);
            LabFrame();
        },
        byClick));
    ASSERT_GT(byClick.meshResolution, 20) << "the slider's middle is about 41";

    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    for (int k = 0; k < 2 + framesPerClick; ++k) {
        LabFrame();
    }
    PressKeys(window, Repeated("M", byClick.meshResolution - 4));
    LabFrame();
    EXPECT_EQ(CurrentLabState(), byClick);
}

// While a text field of the overlay has the keys (Ctrl+click turns a slider
// into one), they do not reach the program; F1 stays the Lab's.
TEST(LabKeys, StayWithTheOverlayWhileItsTextFieldHasThem) {
    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    LabFrame();
    LabFrame();
    LabKeyCallback(window, GLFW_KEY_LEFT_CONTROL, 0, GLFW_PRESS, GLFW_MOD_CONTROL);
    ClickControl(window, OverlayControl::ResolutionSlider);
    LabKeyCallback(window, GLFW_KEY_LEFT_CONTROL, 0, GLFW_RELEASE, 0);
    LabFrame();
    ASSERT_TRUE(OverlayWantsKeyboard());

    PressKey(window, GLFW_KEY_W);
    EXPECT_TRUE(wireframeOn) << "w reached the program while the overlay had the keys";
    PressKey(window, GLFW_KEY_F1);
    EXPECT_FALSE(OverlayShown());
    PressKey(window, GLFW_KEY_W);
    EXPECT_FALSE(wireframeOn) << "with the overlay hidden, w is the program's again";
}

// Every key of the key table with a control label has its control in the
// Lab's window, so a key added to the table shows there too.
TEST(LabOverlay, HasAControlForEveryKeyWithALabel) {
    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    LabFrame();
    int labelled = 0;
    for (const KeyRow& row : Keys()) {
        if (row.controlLabel != nullptr) {
            ++labelled;
            EXPECT_TRUE(OverlayShowsKey(row)) << row.name;
        } else {
            EXPECT_FALSE(OverlayShowsKey(row)) << row.name;
        }
    }
    EXPECT_GT(labelled, 0);
}

// A start-up whose file repeats a block name builds both programs from the
// blocks before it, and the panel says so with the shader manager's messages.
TEST(LabOverlay, ShowsTheManagersMessagesOfABuildThatSucceeded) {
    std::ifstream shipped("Kelmira.glsl");
    std::string glsl((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    glsl += "#beginglsl fragmentshader fragmentShader_simple\n#endglsl\n";
    const std::string dir = MakeTempDir();
    std::ofstream(dir + "/Kelmira.glsl") << glsl;
    ASSERT_EQ(chdir(dir.c_str()), 0);
    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    ASSERT_NE(programPlain, 0u);
    ASSERT_NE(programNormals, 0u);
    const ShaderFileStatus& status = GetShaderFileStatus();
    EXPECT_FALSE(status.hasErrors);
    ASSERT_FALSE(status.errors.empty());
    EXPECT_EQ(status.errors.front(),
              "GlShaderMgr::AllocateShdrInfo: Duplicated shader code block name `fragmentShader_simple'.");
    LabFrame();
    LabFrame();
    EXPECT_GT(OverlayShaderLinesRegion().rect.y1, 0.0f) << "the panel shows no message";
}

// A reload that fails with many long errors: the panel shows each wrapped
// at its edge (the region never scrolls sideways), in a region of its own
// that scrolls, and the panels keep their places in the column.
TEST(LabOverlay, ShaderErrorsWrapAndScrollInsideTheirPanel) {
    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    LabFrame();
    LabFrame();
    const OverlayRect stats = OverlayPanelRect(OverlayPanel::Stats);
    const OverlayRect controls = OverlayPanelRect(OverlayPanel::Controls);
    EXPECT_EQ(OverlayShaderLinesRegion().rect.y1, 0.0f) << "a region of errors with no error";

    // The shipped shaders with 60 uses of an identifier nobody declared, in
    // a folder of their own (the shaders were read from the test's already).
    std::ifstream shipped("Kelmira.glsl");
    std::string glsl((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    const std::string good = "    fragColor = vec4(theColor, 1.0);";
    const std::size_t at = glsl.find(good);
    ASSERT_NE(at, std::string::npos);
    std::string bad;
    for (int i = 0; i < 60; ++i) {
        bad += "    fragColor += vec4(anIdentifierThatNobodyDeclaredAnywhereInThisFile" + std::to_string(i) + ");\n";
    }
    glsl.replace(at, good.size(), bad);
    const std::string dir = MakeTempDir();
    std::ofstream(dir + "/Kelmira.glsl") << glsl;
    ASSERT_EQ(chdir(dir.c_str()), 0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ReloadShaderFile(glfwGetTime()));
    testing::internal::GetCapturedStdout();
    const ShaderFileStatus& status = GetShaderFileStatus();
    ASSERT_TRUE(status.hasErrors);
    ASSERT_EQ(status.folds.size(), 1u) << "one cause, its knock-on errors folded";
    ASSERT_GE(status.folds[0].lines.size(), 30u);
    ExpandShaderErrorFolds(true);  // as a click on the fold does
    for (int k = 0; k < 3; ++k) {
        LabFrame();
    }

    const OverlayScrollRegion lines = OverlayShaderLinesRegion();
    const float regionWidth = lines.rect.x1 - lines.rect.x0;
    ASSERT_GT(regionWidth, 100.0f);
    const std::string& first = status.errors.front();
    EXPECT_GT(ImGui::CalcTextSize(first.c_str(), first.c_str() + first.size()).x, regionWidth)
        << "the lines are short enough not to need wrapping: " << first;
    EXPECT_EQ(lines.scrollMaxX, 0.0f) << "a line goes past the panel's edge";
    EXPECT_GT(lines.scrollMaxY, 0.0f) << "the long list does not scroll";
    EXPECT_TRUE(lines.rect.x0 >= stats.x0 && lines.rect.x1 <= stats.x1 && lines.rect.y0 >= stats.y0 &&
                lines.rect.y1 <= stats.y1)
        << "the errors spill out of their panel: " << lines.rect.x0 << "," << lines.rect.y0 << " " << lines.rect.x1
        << "," << lines.rect.y1 << " in " << stats.x0 << "," << stats.y0 << " " << stats.x1 << "," << stats.y1;
    const OverlayRect statsNow = OverlayPanelRect(OverlayPanel::Stats);
    const OverlayRect controlsNow = OverlayPanelRect(OverlayPanel::Controls);
    EXPECT_TRUE(statsNow.x0 == stats.x0 && statsNow.y0 == stats.y0 && statsNow.x1 == stats.x1 &&
                statsNow.y1 == stats.y1)
        << "the panel grew";
    EXPECT_TRUE(controlsNow.y0 == controls.y0 && controlsNow.y1 == controls.y1) << "the controls moved";
}

// ---- values typed into a slider ----

// Ctrl+click turns a slider into a text field with its text selected; the
// text replaces it, a frame after each character or one after all, then Enter.
void TypeIntoSlider(GLFWwindow* window, OverlayControl slider, const std::string& text, bool framePerCharacter) {
    LabKeyCallback(window, GLFW_KEY_LEFT_CONTROL, 0, GLFW_PRESS, GLFW_MOD_CONTROL);
    ClickControl(window, slider);
    LabKeyCallback(window, GLFW_KEY_LEFT_CONTROL, 0, GLFW_RELEASE, 0);
    LabFrame();
    ASSERT_TRUE(OverlayWantsKeyboard()) << "no text field";
    for (const char c : text) {
        LabCharCallback(window, static_cast<unsigned char>(c));
        if (framePerCharacter) {
            LabFrame();
        }
    }
    LabFrame();
    LabKeyCallback(window, GLFW_KEY_ENTER, 0, GLFW_PRESS, 0);
    LabFrame();
    LabKeyCallback(window, GLFW_KEY_ENTER, 0, GLFW_RELEASE, 0);
    LabFrame();
    ASSERT_FALSE(OverlayWantsKeyboard()) << "the text field is still open";
}

constexpr double startElevation = 0.25;
constexpr double elevationLimit = 0.7353981633974482;
constexpr double twoPi = 6.283185307179586;

struct TypedCase {
    const char* name;
    OverlayControl slider;
    const char* text;
    bool framePerCharacter;
    int resolution;
    double azimuth;  // radians
    double elevation;
};

void PrintTo(const TypedCase& c, std::ostream* out) { *out << c.name << ": \"" << c.text << "\""; }

class LabTypedValue : public testing::TestWithParam<TypedCase> {};

// Whatever is typed, the state stays in the range the keys keep and the view
// finite: the azimuth wraps, the elevation stops, the resolution clamps, and
// NaN and infinities leave the value as it was.
TEST_P(LabTypedValue, IsKeptInTheRangeItsKeysKeep) {
    const TypedCase c = GetParam();
    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    LabFrame();
    LabFrame();
    TypeIntoSlider(window, c.slider, c.text, c.framePerCharacter);

    EXPECT_EQ(meshResolution, c.resolution);
    EXPECT_NEAR(azimuthAngle, c.azimuth, 1e-12);
    EXPECT_NEAR(elevationAngle, c.elevation, 1e-12);
    EXPECT_TRUE(azimuthAngle >= -3.141592653589793 && azimuthAngle <= 3.141592653589793) << azimuthAngle;
    MatR4 view;
    SetViewFromAngles(view, azimuthAngle, elevationAngle);
    EXPECT_TRUE(std::equal(std::begin(view.m), std::end(view.m), std::begin(viewMatrix.m))) << "the view is stale";
    EXPECT_TRUE(
        std::all_of(std::begin(viewMatrix.m), std::end(viewMatrix.m), [](double v) { return std::isfinite(v); }));
    const int floorTriangles = GetMeshStats(*FindScenePart("floor")->mesh).triangles;
    EXPECT_EQ(floorTriangles, 2 * meshResolution * meshResolution) << "the floor is not at the resolution";
}

const double degree = 3.141592653589793 / 180.0;

INSTANTIATE_TEST_SUITE_P(
    Sliders, LabTypedValue,
    testing::Values(
        TypedCase{"AzimuthPastHalfATurnWraps", OverlayControl::AzimuthSlider, "190", false, 4,
                  190.0 / (180.0 / 3.141592653589793) - twoPi, startElevation},
        TypedCase{"AzimuthThreeHalfTurnsBackWraps", OverlayControl::AzimuthSlider, "-540", false, 4, -3.141592653589793,
                  startElevation},
        TypedCase{"AzimuthOverflowingAFloatIsRefused", OverlayControl::AzimuthSlider, "1e39", false, 4, 0.0,
                  startElevation},
        // Typed at a frame a character: "1", "1e" and "1e3" are taken, 1e39 is not.
        TypedCase{"AzimuthTypedSlowlyKeepsTheLastFiniteValue", OverlayControl::AzimuthSlider, "1e39", true, 4,
                  -80 * degree, startElevation},
        TypedCase{"AzimuthNanIsRefused", OverlayControl::AzimuthSlider, "nan", false, 4, 0.0, startElevation},
        TypedCase{"AzimuthMinusInfinityIsRefused", OverlayControl::AzimuthSlider, "-inf", false, 4, 0.0,
                  startElevation},
        TypedCase{"ElevationWithinItsLimitsIsTaken", OverlayControl::ElevationSlider, "30", false, 4, 0.0,
                  30.0 / (180.0 / 3.141592653589793)},
        TypedCase{"ElevationStopsAtItsUpperLimit", OverlayControl::ElevationSlider, "1e30", false, 4, 0.0,
                  elevationLimit},
        TypedCase{"ElevationStopsAtItsLowerLimit", OverlayControl::ElevationSlider, "-90", false, 4, 0.0,
                  -elevationLimit},
        TypedCase{"ElevationOverflowingAFloatIsRefused", OverlayControl::ElevationSlider, "1e39", false, 4, 0.0,
                  startElevation},
        TypedCase{"ElevationNanIsRefused", OverlayControl::ElevationSlider, "nan", false, 4, 0.0, startElevation},
        TypedCase{"ResolutionWithinItsRangeIsTaken", OverlayControl::ResolutionSlider, "50", false, 50, 0.0,
                  startElevation},
        TypedCase{"ResolutionClampsAtItsMost", OverlayControl::ResolutionSlider, "1000", false, 80, 0.0,
                  startElevation},
        TypedCase{"ResolutionClampsAtItsLeast", OverlayControl::ResolutionSlider, "-5", false, 3, 0.0, startElevation},
        TypedCase{"ResolutionOfAHugeNumberClamps", OverlayControl::ResolutionSlider, "1e39", false, 80, 0.0,
                  startElevation}),
    [](const testing::TestParamInfo<TypedCase>& info) { return info.param.name; });

// Each closable panel opened by one click on its title, then both, then
// each closed again by another click: at every step no two panels overlap,
// and every one lies in the column.
TEST(LabPanels, OneClickOnATitleOpensAPanelAndNoneLiesOverAnother) {
    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    LabFrame();
    LabFrame();
    const auto clickTitle = [window](OverlayPanel panel) {
        const OverlayRect r = OverlayPanelRect(panel);
        MovePointer(window, (r.x0 + r.x1) / 2, r.y0 + 4);
        LabFrame();
        PressLeft(window);
        LabFrame();
        ReleaseLeft(window);
        LabFrame();
        LabFrame();  // laid out at its new size
    };
    const OverlayPanel all[] = {OverlayPanel::Controls, OverlayPanel::Matrices, OverlayPanel::Stats,
                                OverlayPanel::Inspector};
    struct Step {
        const char* what;
        OverlayPanel clicked;
        bool matricesOpen, inspectorOpen;
    };
    const Step steps[] = {
        {"start", OverlayPanel::Controls, false, false},
        {"matrices opened", OverlayPanel::Matrices, true, false},
        {"inspector opened too", OverlayPanel::Inspector, true, true},
        {"matrices closed", OverlayPanel::Matrices, false, true},
        {"inspector closed", OverlayPanel::Inspector, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.clicked != OverlayPanel::Controls) {
            clickTitle(step.clicked);
        }
        EXPECT_EQ(OverlayPanelOpen(OverlayPanel::Matrices), step.matricesOpen);
        EXPECT_EQ(OverlayPanelOpen(OverlayPanel::Inspector), step.inspectorOpen);
        for (const OverlayPanel a : all) {
            const OverlayRect r = OverlayPanelRect(a);
            EXPECT_TRUE(r.x0 >= 800 && r.y0 >= 0 && r.y1 <= 600 && r.y1 > r.y0) << static_cast<int>(a);
            for (const OverlayPanel b : all) {
                const OverlayRect s = OverlayPanelRect(b);
                const bool overlap = a != b && r.x0 < s.x1 && s.x0 < r.x1 && r.y0 < s.y1 && s.y0 < r.y1;
                EXPECT_FALSE(overlap) << static_cast<int>(a) << " over " << static_cast<int>(b);
            }
        }
        const OverlayRect matrices = OverlayPanelRect(OverlayPanel::Matrices);
        EXPECT_EQ(matrices.y1 - matrices.y0 > 100, step.matricesOpen);
    }
}

}  // namespace
