// The whole scene as pixels, compared with reference images in reference/, at
// a fixed state (resolution 4, start view, animation paused at phase 0.125):
// each normal mode in wireframe and filled, named mode<N>_<wire|fill>.png.
//
// Regenerate the references after an intended change to the scene or to
// assets/Kelmira.glsl, then look at them before committing:
//   KELMIRA_UPDATE_REFERENCES=1 ctest -R scene_pixel_test
// A failing comparison writes the rendered image next to the test binary as
// <name>.actual.png.
//
// Tolerance (TestImages.h, which the Lab's pictures are held to as well): a
// pixel differs when one of its channels is off by more than 48;
// an image fails when more than 100 of its 480000 pixels (about 0.02%) differ.
// The count is kept that low because the sphere is small: checked by hand,
// with the sphere not drawn the images differ in 249 (wireframe) to 571
// (filled) pixels, with the floor not drawn in 3461 to 29504, with the figure's
// base point moved by 0.5 in x in 2740 to 7138, and with the surface in the
// floor's colour in 1632 to 1651 (wireframe) and 12443 to 12490 (filled)
// pixels; mode 1 shows no object colours. Mode 1 draws only lines from the
// geometry shader, so its wireframe and filled images are the same. A sphere a
// quarter turn off is a test below.
#include "AppState.h"
#include "KeyControls.h"
#include "SceneHarness.h"
#include "SceneRender.h"
#include "TestImages.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Image = RgbImage;  // sceneWidth x sceneHeight

bool UpdatingReferences() {
    const char* v = std::getenv("KELMIRA_UPDATE_REFERENCES");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

std::string ReferencePath(const std::string& name) { return std::string(KELMIRA_REFERENCE_DIR) + "/" + name + ".png"; }

// A reference of the scene's size; false when missing, unreadable or of
// another size.
bool ReadPng(const std::string& path, Image& image) {
    int width = 0;
    int height = 0;
    return ReadPngRgb(path, width, height, image) && width == sceneWidth && height == sceneHeight;
}

Image Render(int mode, bool fill) {
    normalMode = mode;
    if (fill) {
        KeyCallback(SceneWindow(), GLFW_KEY_W, 0, GLFW_PRESS, 0);
    }
    RenderFrame();
    return ReadScenePixels();
}

void ExpectMatchesReference(const std::string& name, const Image& image) {
    const std::string path = ReferencePath(name);
    if (UpdatingReferences()) {
        ASSERT_TRUE(WritePngRgb(path, sceneWidth, sceneHeight, image)) << path;
        Image readBack;
        ASSERT_TRUE(ReadPng(path, readBack)) << path;
        ASSERT_TRUE(readBack == image) << path << " does not read back as written";
        std::printf("wrote %s\n", path.c_str());
        return;
    }
    Image reference;
    ASSERT_TRUE(ReadPng(path, reference))
        << path << " missing or unreadable; create it with KELMIRA_UPDATE_REFERENCES=1";
    const std::size_t differing = DifferingPixels(image, reference, referenceChannelTolerance);
    if (differing > referenceMaxDifferingPixels) {
        // Absolute: the scene harness changes the working directory to assets/.
        WritePngRgb(std::string(KELMIRA_ACTUAL_DIR) + "/" + name + ".actual.png", sceneWidth, sceneHeight, image);
    }
    EXPECT_LE(differing, referenceMaxDifferingPixels) << name << ": " << differing << " pixels differ";
}

struct SceneCase {
    int mode;
    bool fill;
};

std::string CaseName(const SceneCase& c) { return "mode" + std::to_string(c.mode) + (c.fill ? "_fill" : "_wire"); }

class ScenePixelFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RequireScene());
        animRunning = false;
        animPhase = 0.125;
    }
};

class ScenePixelTest : public ScenePixelFixture, public testing::WithParamInterface<SceneCase> {};

TEST_P(ScenePixelTest, MatchesReference) {
    const SceneCase c = GetParam();
    ExpectMatchesReference(CaseName(c), Render(c.mode, c.fill));
}

INSTANTIATE_TEST_SUITE_P(NormalModes, ScenePixelTest,
                         testing::Values(SceneCase{0, false}, SceneCase{0, true}, SceneCase{1, false},
                                         SceneCase{1, true}, SceneCase{2, false}, SceneCase{2, true}),
                         [](const testing::TestParamInfo<SceneCase>& info) { return CaseName(info.param); });

TEST_F(ScenePixelFixture, ToleranceRejectsTheSphereAQuarterTurnOff) {
    if (UpdatingReferences()) {
        GTEST_SKIP();
    }
    Image reference;
    ASSERT_TRUE(ReadPng(ReferencePath("mode0_fill"), reference));
    animPhase = 0.375;
    EXPECT_GT(DifferingPixels(Render(0, true), reference, referenceChannelTolerance), referenceMaxDifferingPixels);
}

}  // namespace
