// The whole scene as pixels, compared with reference images in reference/, at
// a fixed state (resolution 4, start view, animation paused at phase 0.125).
//
// Regenerate the references after an intended change to the scene or to
// assets/Kelmira.glsl, then look at them before committing:
//   KELMIRA_UPDATE_REFERENCES=1 ctest -R app_scene_pixel_test
// A failing comparison writes the rendered image next to the test binary as
// <name>.actual.ppm.
//
// Tolerance: a pixel differs when one of its channels is off by more than 48;
// an image fails when more than 100 of its 480000 pixels (about 0.02%) differ.
// The count is kept that low because the sphere is small: checked by hand,
// with the sphere not drawn the images differ in 249 (wireframe) to 495
// (filled) pixels, with the floor not drawn in 3461 to 29489, with the figure's
// base point moved by 0.5 in x in 2740 to 6668, and with the surface in the
// floor's colour in 1651 (wireframe) and 12490 (filled) pixels; mode 1 shows
// no object colours. A sphere a quarter turn off is a test below.
#include "AppState.h"
#include "KeyControls.h"
#include "SceneHarness.h"
#include "SceneRender.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int channelTolerance = 48;
constexpr std::size_t maxDifferingPixels = 100;  // of 480000, about 0.02%

using Image = std::vector<unsigned char>;  // RGB, top row first, sceneWidth x sceneHeight

bool UpdatingReferences() {
    const char* v = std::getenv("KELMIRA_UPDATE_REFERENCES");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

std::string ReferencePath(const std::string& name) { return std::string(KELMIRA_REFERENCE_DIR) + "/" + name + ".ppm"; }

bool WritePpm(const std::string& path, const Image& image) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    std::fprintf(f, "P6\n%d %d\n255\n", sceneWidth, sceneHeight);
    const bool ok = std::fwrite(image.data(), 1, image.size(), f) == image.size();
    return std::fclose(f) == 0 && ok;
}

// Reads a binary PPM of the scene's size; false when missing or of another shape.
bool ReadPpm(const std::string& path, Image& image) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    int w = 0, h = 0, maxValue = 0;
    const bool header = std::fscanf(f, "P6 %d %d %d", &w, &h, &maxValue) == 3 && std::fgetc(f) == '\n';
    image.assign(static_cast<std::size_t>(sceneWidth) * sceneHeight * 3, 0);
    const bool ok = header && w == sceneWidth && h == sceneHeight && maxValue == 255 &&
                    std::fread(image.data(), 1, image.size(), f) == image.size();
    std::fclose(f);
    return ok;
}

std::size_t DifferingPixels(const Image& a, const Image& b) {
    std::size_t differing = 0;
    for (std::size_t p = 0; p < a.size(); p += 3) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::abs(int(a[p + c]) - int(b[p + c])) > channelTolerance) {
                ++differing;
                break;
            }
        }
    }
    return differing;
}

class ScenePixelTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RequireScene());
        animRunning = false;
        animPhase = 0.125;
    }

    static Image Render(int mode, bool fill) {
        normalMode = mode;
        if (fill) {
            KeyCallback(SceneWindow(), GLFW_KEY_W, 0, GLFW_PRESS, 0);
        }
        RenderFrame();
        return ReadScenePixels();
    }

    static void ExpectMatchesReference(const std::string& name, const Image& image) {
        const std::string path = ReferencePath(name);
        if (UpdatingReferences()) {
            ASSERT_TRUE(WritePpm(path, image)) << path;
            std::printf("wrote %s\n", path.c_str());
            return;
        }
        Image reference;
        ASSERT_TRUE(ReadPpm(path, reference))
            << path << " missing or unreadable; create it with KELMIRA_UPDATE_REFERENCES=1";
        const std::size_t differing = DifferingPixels(image, reference);
        if (differing > maxDifferingPixels) {
            WritePpm(name + ".actual.ppm", image);
        }
        EXPECT_LE(differing, maxDifferingPixels) << name << ": " << differing << " pixels differ";
    }
};

TEST_F(ScenePixelTest, PlainWireframeMatchesReference) { ExpectMatchesReference("mode0_wire", Render(0, false)); }

TEST_F(ScenePixelTest, PlainFillMatchesReference) { ExpectMatchesReference("mode0_fill", Render(0, true)); }

TEST_F(ScenePixelTest, NormalsAndEdgesMatchReference) { ExpectMatchesReference("mode1_fill", Render(1, true)); }

TEST_F(ScenePixelTest, NormalsOverFillMatchReference) { ExpectMatchesReference("mode2_fill", Render(2, true)); }

TEST_F(ScenePixelTest, ToleranceRejectsTheSphereAQuarterTurnOff) {
    if (UpdatingReferences()) {
        GTEST_SKIP();
    }
    Image reference;
    ASSERT_TRUE(ReadPpm(ReferencePath("mode0_fill"), reference));
    animPhase = 0.375;
    EXPECT_GT(DifferingPixels(Render(0, true), reference), maxDifferingPixels);
}

}  // namespace
