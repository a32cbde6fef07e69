// Lazy uploads against a real GL context: the sphere and the cylinder have
// different staleness rules.
#include "GeomGlTest.h"
#include "GlGeomCylinder.h"
#include "GlGeomSphere.h"
#include "GlTestContext.h"

#include <gtest/gtest.h>

#include <optional>

using namespace geomgl;

namespace {

// Counts glMapBuffer calls to tell when a draw sends a mesh to GL again. SetUp creates the context
// and then installs the spy with its counter at zero, and TearDown expects no GL error to be left,
// including from the release that ends each test. The sphere goes stale when its clamped counts
// differ from the uploaded ones, the cylinder when the request differs, even if clamping gives the
// same counts.
class GeomGlUploads : public ::testing::Test {
protected:
    // The hook goes on after the context: glewInit sets every entry point.
    void SetUp() override {
        RequireGlContext();
        map.emplace();
    }
    void TearDown() override { EXPECT_EQ(DrainGlErrors(), 0); }
    // Optional because fixture members are constructed before SetUp, which is too early to hook.
    std::optional<ScopedMapSpy> map;
    // One upload maps two buffers, vertices and indices, so 2 calls count as 1.
    int Uploads() const { return MapSpy::calls / 2; }
};

TEST_F(GeomGlUploads, SphereUploadsOnlyWhenItsCountsDifferFromTheUploadedOnes) {
    GlGeomSphere sphere(6, 6);
    sphere.SetResolution(4, 4);
    sphere.InitializeAttribLocations(0, 2, -1);
    EXPECT_EQ(Uploads(), 1);
    sphere.Render();
    sphere.Render();
    EXPECT_EQ(Uploads(), 1) << "Render re-uploaded a current mesh";
    sphere.SetResolution(4, 4);
    sphere.Render();
    EXPECT_EQ(Uploads(), 1) << "an unchanged request made the mesh stale";
    sphere.SetResolution(5, 5);
    sphere.SetResolution(6, 7);
    sphere.Render();
    EXPECT_EQ(Uploads(), 2) << "several changes between draws must cost one upload";
    // 6 slices and 7 stacks give 6 * 6 * (7 - 1) = 216 indices, so the later request won.
    EXPECT_EQ(sphere.GetNumElements(), 6 * 6 * 6);
    sphere.SetResolution(255, 255);
    sphere.Render();
    EXPECT_EQ(Uploads(), 3);
    sphere.SetResolution(300, 300);  // clamps to the counts already uploaded
    sphere.Render();
    EXPECT_EQ(Uploads(), 3) << "the sphere compares counts, not requests";
    sphere.SetResolution(5, 5);
    sphere.SetResolution(255, 255);  // changed and changed back before a draw
    sphere.Render();
    EXPECT_EQ(Uploads(), 3);
    sphere.ReleaseGlObjects();
}

TEST_F(GeomGlUploads, CylinderUploadsWhenARequestDiffersEvenIfClampingKeepsTheCounts) {
    GlGeomCylinder cylinder(1, 1, 1);
    cylinder.SetResolution(4, 4, 4);
    cylinder.InitializeAttribLocations(0, 2, -1);
    EXPECT_EQ(Uploads(), 1);
    cylinder.Render();
    cylinder.Render();
    EXPECT_EQ(Uploads(), 1) << "Render re-uploaded a current mesh";
    cylinder.SetResolution(4, 4, 4);
    cylinder.Render();
    EXPECT_EQ(Uploads(), 1) << "an unchanged request made the mesh stale";
    cylinder.SetResolution(5, 5, 5);
    cylinder.SetResolution(6, 2, 3);
    cylinder.Render();
    EXPECT_EQ(Uploads(), 2) << "several changes between draws must cost one upload";
    // A slice has 2 side bands of two triangles and two end discs of 2 * 3 - 1 triangles: 3 * (4 +
    // 10) = 42 indices, times 6 slices = 252.
    EXPECT_EQ(cylinder.GetNumElements(), 6 * 6 * (2 + 2 * 3 - 1));
    cylinder.SetResolution(255, 255, 255);
    cylinder.Render();
    EXPECT_EQ(Uploads(), 3);
    cylinder.SetResolution(300, 300, 300);  // differs from 255 before clamping
    cylinder.Render();
    EXPECT_EQ(Uploads(), 4);
    EXPECT_EQ(cylinder.GetNumElements(), 6 * 255 * (255 + 2 * 255 - 1));
    // The 300 request has been uploaded by now, so a draw without a new request must cost nothing.
    cylinder.Render();
    EXPECT_EQ(Uploads(), 4);
    cylinder.ReleaseGlObjects();
}

}  // namespace
