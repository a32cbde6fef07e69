// The Lab on a real GL (Mesa): its pictures, its overlay's controls and the
// mouse orbit (what the overlay shows against what the frame does is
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
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Image = RgbImage;

void PressKeys(GLFWwindow* window, const std::string& names) {
    std::vector<LabKey> keys;
    std::string error;
    ASSERT_TRUE(ParseKeyList(names, keys, error)) << error;
    for (const LabKey& k : keys) {
        PressKey(window, k.key, k.mods);
    }
}

std::string Repeated(const std::string& name, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += name + " ";
    }
    return text;
}

// The floor's colour, shaded.
bool FloorColoured(const Image& image, std::size_t pixel) { return ShowsPart("floor", image.data(), pixel); }

// ---- pictures ----

// 801 x 3 bytes per row is not a multiple of 4: with GL's default packing
// the rows would shear. The PNG must hold the frame exactly, top row first.
TEST(LabPicture, OddSizeComesOutUnshearedAndUpright) {
    const std::string path = MakeTempDir() + "/odd.png";
    GLFWwindow* window =
        StartLabWith({"--screenshot", path, "--size", "801x601", "--no-overlay", "--keys", "w", "--frames", "2"});
    ASSERT_NE(window, nullptr);
    testing::internal::CaptureStdout();
    const int status = RunHeadless(window, StartedOptions());
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("Kelmira Lab: picture written to " + path + " (801x601)\n"), std::string::npos) << out;

    const Image frame = ReadPixelsTopDown(801, 601);  // the offscreen framebuffer still holds it
    int width = 0;
    int height = 0;
    Image png;
    ASSERT_TRUE(ReadPngRgb(path, width, height, png)) << path;
    ASSERT_EQ(width, 801);
    ASSERT_EQ(height, 601);
    EXPECT_TRUE(png == frame) << "the PNG is not the frame as glReadPixels reads it";

    // Upright: black sky on top, the filled floor in the lower half only.
    const std::size_t half = 801u * 300u;
    std::size_t floorTop = 0;
    std::size_t floorBottom = 0;
    for (std::size_t p = 0; p < 801u * 601u; ++p) {
        (p < half ? floorTop : floorBottom) += FloorColoured(png, p) ? 1 : 0;
    }
    EXPECT_EQ(floorTop, 0u);
    EXPECT_GT(floorBottom, 20000u);
    EXPECT_TRUE(std::all_of(png.begin(), png.begin() + 801 * 3, [](unsigned char c) { return c == 0; }));
}

struct ReferenceCase {
    const char* reference;
    const char* keys;
};

void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << c.reference << " after \"" << c.keys << "\""; }

class LabReferencePicture : public testing::TestWithParam<ReferenceCase> {};

// With the overlay hidden, the Lab's headless picture is the program's picture.
TEST_P(LabReferencePicture, WithTheOverlayHiddenIsKelmirasPicture) {
    const ReferenceCase c = GetParam();
    const std::string path = MakeTempDir() + "/lab.png";
    GLFWwindow* window = StartLabWith({"--screenshot", path, "--no-overlay", "--keys", c.keys});
    ASSERT_NE(window, nullptr);
    // The references' state: resolution 4, the start view, paused at phase 0.125.
    animRunning = false;
    animPhase = 0.125;
    testing::internal::CaptureStdout();
    const int status = RunHeadless(window, StartedOptions());
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0);

    int width = 0;
    int height = 0;
    Image lab;
    Image reference;
    ASSERT_TRUE(ReadPngRgb(path, width, height, lab));
    ASSERT_TRUE(ReadPngRgb(std::string(KELMIRA_REFERENCE_DIR) + "/" + c.reference + ".png", width, height, reference));
    ASSERT_EQ(lab.size(), reference.size());
    EXPECT_LE(DifferingPixels(lab, reference, referenceChannelTolerance), referenceMaxDifferingPixels) << c.reference;
}

INSTANTIATE_TEST_SUITE_P(NormalModes, LabReferencePicture,
                         testing::Values(ReferenceCase{"mode0_wire", ""}, ReferenceCase{"mode0_fill", "w"},
                                         ReferenceCase{"mode1_wire", "n"}, ReferenceCase{"mode1_fill", "n w"},
                                         ReferenceCase{"mode2_wire", "n n"}, ReferenceCase{"mode2_fill", "W N n"}),
                         [](const testing::TestParamInfo<ReferenceCase>& info) { return info.param.reference; });

// Columns x0 to x1 of a picture `width` wide.
Image Columns(const Image& image, int width, int x0, int x1) {
    Image part;
    const std::size_t rows = image.size() / (static_cast<std::size_t>(width) * 3);
    for (std::size_t row = 0; row < rows; ++row) {
        const auto start = image.begin() + static_cast<long>((row * static_cast<std::size_t>(width) + x0) * 3);
        part.insert(part.end(), start, start + (x1 - x0) * 3);
    }
    return part;
}

// F1 and F12 through the window's key callback. The panels lie beside the
// scene: with them shown or hidden the scene's 800x600 is the same picture,
// and it is what F12 takes.
TEST(LabOverlay, LeavesTheSceneAsItWasAndF12TakesTheSceneAlone) {
    const std::string dir = MakeTempDir();
    GLFWwindow* window = StartLabWith({"--screenshot", dir + "/unused.png"});
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(DrawOffscreen(window, 800, 600));
    const int wide = 800 + panelColumnWidth;
    ASSERT_EQ(chdir(dir.c_str()), 0);  // where F12 writes; the shaders are read already
    PressKeys(window, "w r");          // filled, and still
    ASSERT_TRUE(OverlayShown());

    PressKey(window, GLFW_KEY_F1);
    ASSERT_FALSE(OverlayShown());
    LabFrame();
    const Image alone = ReadPixelsTopDown(wide, 600);
    const Image scene = Columns(alone, wide, 0, 800);
    ASSERT_GT(DifferingPixels(scene, Image(scene.size(), 0), referenceChannelTolerance), 20000u)
        << "the scene is drawn";
    EXPECT_TRUE(Columns(alone, wide, 800, wide) == Image(panelColumnWidth * 600 * 3, 0)) << "the column is empty";

    PressKey(window, GLFW_KEY_F1);
    ASSERT_TRUE(OverlayShown());
    LabFrame();
    LabFrame();
    const Image shown = ReadPixelsTopDown(wide, 600);
    EXPECT_GT(DifferingPixels(shown, alone, referenceChannelTolerance), 10000u) << "the panels are drawn";
    EXPECT_TRUE(Columns(shown, wide, 0, 800) == scene) << "a panel lies over the scene, or the overlay changed it";

    PressKey(window, GLFW_KEY_F12);
    testing::internal::CaptureStdout();
    LabFrame();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string shot = dir + "/kelmira-lab-0001.png";
    EXPECT_EQ(out, "Kelmira Lab: picture written to " + shot + " (800x600)\n");
    int width = 0;
    int height = 0;
    Image png;
    ASSERT_TRUE(ReadPngRgb(shot, width, height, png));
    EXPECT_TRUE(png == scene) << "F12's picture holds the overlay or another scene";

    PressKey(window, GLFW_KEY_F1);
    LabFrame();
    EXPECT_TRUE(ReadPixelsTopDown(wide, 600) == alone) << "the overlay changed how the scene draws";
}

// The window Kelmira opens, widened by the panels' column: the scene keeps
// the viewport and projection of Kelmira's 800x600, and every panel and
// control lies in the column, on the window.
TEST(LabOverlay, ThePanelsLieInAColumnBesideKelmirasScene) {
    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    LabFrame();
    LabFrame();  // laid out
    int width = 0;
    int height = 0;
    glfwGetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 800 + panelColumnWidth);
    EXPECT_EQ(height, 600);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 800, 600}));
    MatR4 kelmiras;
    SetProjection(kelmiras, 800, 600);
    EXPECT_TRUE(std::equal(std::begin(projMatrix.m), std::end(projMatrix.m), std::begin(kelmiras.m)));
    EXPECT_EQ(LabColumnX(), 800.0);

    const auto inColumn = [width, height](const OverlayRect& r) {
        return r.x0 >= 800 && r.x1 <= width && r.y0 >= 0 && r.y1 <= height && r.x1 > r.x0 && r.y1 > r.y0;
    };
    for (const OverlayPanel panel :
         {OverlayPanel::Controls, OverlayPanel::Matrices, OverlayPanel::Stats, OverlayPanel::Inspector}) {
        EXPECT_TRUE(inColumn(OverlayPanelRect(panel))) << "panel " << static_cast<int>(panel);
    }
    for (int c = 0; c < overlayControlCount; ++c) {
        EXPECT_TRUE(inColumn(OverlayControlRect(static_cast<OverlayControl>(c)))) << "control " << c;
    }
    // The matrices and the inspector start collapsed, their title bars above the other panels.
    const OverlayRect matrices = OverlayPanelRect(OverlayPanel::Matrices);
    const OverlayRect inspector = OverlayPanelRect(OverlayPanel::Inspector);
    EXPECT_LE(matrices.y1, inspector.y0);
    EXPECT_LE(inspector.y1, OverlayPanelRect(OverlayPanel::Stats).y0);
    EXPECT_LE(OverlayPanelRect(OverlayPanel::Stats).y1, OverlayPanelRect(OverlayPanel::Controls).y0);
}

// ---- controls and keys ----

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
    EXPECT_FALSE(ReloadShaderFile());
    testing::internal::GetCapturedStdout();
    const ShaderFileStatus& status = GetShaderFileStatus();
    ASSERT_TRUE(status.hasErrors);
    ASSERT_GE(status.errors.size(), 30u);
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

// ---- mouse orbit ----

struct PointerEvent {
    enum Kind { Move, Press, Release } kind;
    double x = 0;
    double y = 0;
};

PointerEvent To(double x, double y) { return {PointerEvent::Move, x, y}; }
const PointerEvent press{PointerEvent::Press};
const PointerEvent release{PointerEvent::Release};

struct DragCase {
    const char* name;
    double startX, startY;  // where the pointer is for a frame first
    std::vector<PointerEvent> events;
    std::string keys;
};

void PrintTo(const DragCase& c, std::ostream* out) { *out << c.name; }

class LabDrag : public testing::TestWithParam<DragCase> {};

// The drag and its arrow presses, each in a Lab of its own with the same
// frames, end in the same state.
TEST_P(LabDrag, TurnsTheViewExactlyAsTheArrowPresses) {
    const DragCase c = GetParam();
    LabState byKeys{};
    ASSERT_TRUE(StateOfOtherLab(
        {},
        [&c](GLFWwindow* window) {
            for (int k = 0; k < 3; ++k) {
                LabFrame();
            }
            PressKeys(window, c.keys);
            LabFrame();
        },
        byKeys));

    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    LabFrame();
    LabFrame();
    MovePointer(window, c.startX, c.startY);
    LabFrame();  // ImGui sees whether the pointer is over it
    for (const PointerEvent& e : c.events) {
        switch (e.kind) {
        case PointerEvent::Move:
            MovePointer(window, e.x, e.y);
            break;
        case PointerEvent::Press:
            PressLeft(window);
            break;
        case PointerEvent::Release:
            ReleaseLeft(window);
            break;
        }
    }
    LabFrame();
    EXPECT_EQ(CurrentLabState(), byKeys) << c.name;
}

// The scene is x = 0..800 of the window, the panels' column x = 800..1260;
// (1000, 40) is on the title bar of the panel below the matrices'.
std::vector<PointerEvent> LeftFrom500To(int x) {
    std::vector<PointerEvent> events{press};
    for (int to = 400; to >= x; to -= 100) {
        events.push_back(To(to, 200));
    }
    events.push_back(release);
    return events;
}

INSTANTIATE_TEST_SUITE_P(
    Drags, LabDrag,
    testing::Values(
        DragCase{"SmallMovesCarryTheirRest",
                 450,
                 200,
                 {press, To(451, 200), To(453, 200), To(457, 200), release},
                 "Left Left Left"},
        DragCase{"DownIsUpAndClampsAsItDoes", 450, 150, {press, To(450, 250), release}, Repeated("Up", 50)},
        DragCase{"UpIsDownAndClampsAsItDoes",
                 450,
                 300,
                 {press, To(450, 276), To(450, 252), To(450, 204), To(450, 156), To(450, 108), To(450, 60), release},
                 Repeated("Down", 120)},
        DragCase{"LeftIsRightAndWrapsAsItDoes", 500, 200, LeftFrom500To(-200), Repeated("Right", 350)},
        DragCase{"BackAndForthUndoesStepForStep",
                 450,
                 200,
                 {press, To(459, 200), To(450, 200), release},
                 Repeated("Left", 4) + Repeated("Right", 4)},
        DragCase{"NoJumpAtTheFirstMove", 450, 100, {To(480, 300), press, To(482, 300), release}, "Left"},
        DragCase{"ReleaseEndsTheDrag", 450, 200, {press, To(454, 200), release, To(470, 200)}, "Left Left"},
        DragCase{"APressOnTheOverlayIsTheOverlays", 1000, 40, {press, To(1100, 40), To(1100, 100), release}, ""},
        DragCase{"APressInTheColumnBetweenPanelsIsTheOverlays", 804, 300, {press, To(700, 300), release}, ""},
        DragCase{"ADragGoesOnOverThePanels", 790, 300, {press, To(810, 300), release}, Repeated("Left", 10)},
        // The pointer moves between panel and scene and presses before a frame shows where it is.
        DragCase{
            "AQuickMoveOffThePanelStillDrags", 1000, 40, {To(450, 200), press, To(454, 200), release}, "Left Left"},
        DragCase{"AQuickMoveOntoThePanelDoesNotDrag", 450, 200, {To(1000, 40), press, To(1100, 40), release}, ""}),
    [](const testing::TestParamInfo<DragCase>& info) { return info.param.name; });

// The Lab's console is Kelmira's: banner and key guide, and no GL error from
// the overlay's start or its frames.
TEST(LabConsole, IsKelmirasWithNoGlError) {
    GLFWwindow* window = StartLabWith({});
    ASSERT_NE(window, nullptr);
    EXPECT_NE(StartOutput().find("------------------------------\nUse Arrow Keys to adjust the view angle.\n   Press"),
              std::string::npos);
    EXPECT_EQ(StartOutput().substr(StartOutput().find("Press ESCAPE to exit.\n")), "Press ESCAPE to exit.\n");
    testing::internal::CaptureStdout();
    for (int k = 0; k < 3; ++k) {
        LabFrame();
    }
    PressKeys(window, "n n w");
    LabFrame();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
