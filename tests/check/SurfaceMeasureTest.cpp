// The lines are what the course's Python check measured on the same picks:
// a floor below, a surface above, each pick's corners on the height
// function asked for (a few of them at the surface's centre).
#include "SurfaceMeasure.h"

#include "Exercises.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Feeds MeasureSurface picks worked out by formula and compares the lines it writes, and the
// number it returns, with fixed values. Measured wraps a Surface in a CheckDrawing: its partMap
// callback says which pixel belongs to which part, and its picks callback turns each pixel into a
// triangle through PickAt, SurfaceCorner and Corner. The Surface reaches the picks through the
// context pointer, so one struct sets both the heights and any fault in the normals. The regions
// in partMap and in PickAt have to agree.
constexpr int width = 400;
constexpr int height = 300;

// The surface the picks lie on, and how its normals are given.
struct Surface {
    double a = 1, b = 1, c = 1;
    double scale = 1;           // the normals' length
    bool flatCentre = false;    // the centre's normal left (0, 1, 0)
};

// Turns the point by 0.5 radians about y, then moves it: the object's origin lands at eye (0.25,
// -2, -29), ahead of a camera that looks down -z.
void Eye(const double p[3], double eye[4]) {
    const double c = std::cos(0.5), s = std::sin(0.5);
    const double m[3][4] = {{c, 0, s, 0.25}, {0, 1, 0, -2.0}, {-s, 0, c, -29.0}};
    for (int i = 0; i < 3; ++i) eye[i] = m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + m[i][3];
    eye[3] = 1;
}

PickCorner Corner(const double p[3], const double* normal) {
    PickCorner corner;
    for (int k = 0; k < 3; ++k) corner.object[k] = p[k];
    Eye(p, corner.eye);
    // With w = -eye z, a point ahead of the camera has a positive w. The origin gives clip x
    // 0.375, y -3 and w 29.
    corner.clip[0] = 1.5 * corner.eye[0];
    corner.clip[1] = 1.5 * corner.eye[1];
    corner.clip[2] = corner.eye[2];
    corner.clip[3] = -corner.eye[2];
    corner.hasEyeNormal = true;
    corner.eyeNormal[1] = 1;
    // Floor corners pass null here and so carry no object-space normal.
    if (normal) {
        corner.hasNormal = true;
        for (int k = 0; k < 3; ++k) corner.normal[k] = normal[k];
    }
    return corner;
}

PickCorner SurfaceCorner(const Surface& s, double x, double z) {
    const double p[3] = {x, s.a * std::sin(s.b * x) * std::cos(s.c * z), z};
    // The gradient of y - a sin(bx) cos(cz). Its y component of 1 keeps the length at 1 or more,
    // so the division below never meets zero.
    double n[3] = {-s.a * s.b * std::cos(s.b * x) * std::cos(s.c * z), 1.0, s.a * s.c * std::sin(s.b * x) * std::sin(s.c * z)};
    // The exact comparison holds because PickAt passes literal zeros for the centre. With a = b =
    // 1 the true normal there is (-1, 1, 0) / sqrt(2), so (0, 1, 0) is 45 degrees off yet still of
    // unit length.
    if (s.flatCentre && x == 0 && z == 0) {
        n[0] = n[2] = 0;
    }
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double& v : n) v = s.scale * v / length;
    return Corner(p, n);
}

CoursePick PickAt(const Surface& s, CheckPixel pixel) {
    CoursePick pick;
    pick.pixel = pixel;
    if (pixel.y >= 200) {
        const double corners[3][3] = {{0, 0, 0}, {2, 0, 0}, {0, 0, 3}};
        pick.part = "floor";
        for (int k = 0; k < 3; ++k) pick.corners[k] = Corner(corners[k], nullptr);
        return pick;
    }
    pick.part = "surface";
    const double u = (pixel.x - 200) / 40.0, v = (pixel.y - 100) / 40.0;
    // True where the steps from pixel (200, 100) add up to a multiple of 7: (203, 104) gives 7 and
    // takes the centre as its first corner, (205, 110) gives 15 and stays at x 0.125, z 0.25.
    const bool centre = (std::abs(pixel.x - 200) + std::abs(pixel.y - 100)) % 7 == 0;
    pick.corners[0] = centre ? SurfaceCorner(s, 0.0, 0.0) : SurfaceCorner(s, u, v);
    pick.corners[1] = SurfaceCorner(s, u + 0.1, v);
    pick.corners[2] = SurfaceCorner(s, u, v + 0.1);
    return pick;
}

CheckDrawing Drawing(Surface& surface) {
    CheckDrawing drawing;
    // Only the address is kept, so the surface must outlive the drawing.
    drawing.context = &surface;
    drawing.partMap = [](void*, const CheckView& view, PartMap& map, std::string&) {
        map.width = view.width;
        map.height = view.height;
        map.names = {"floor", "surface"};
        // Codes go in row by row: 1 for the floor, 2 for the surface's rectangle, 0 for neither.
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
                map.codes.push_back(y >= 200 ? 1 : x >= 100 && x < 300 && y >= 50 && y < 150 ? 2 : 0);
        return Drawn::Drawn;
    };
    drawing.picks = [](void* context, const CheckView&, const std::vector<CheckPixel>& pixels,
                       std::vector<CoursePick>& picks, std::string&) {
        for (const CheckPixel& pixel : pixels) picks.push_back(PickAt(*static_cast<Surface*>(context), pixel));
        return Drawn::Drawn;
    };
    return drawing;
}

// Takes the surface by value, so the context pointer stays valid for the whole call. A negative
// result in wrong means the returned text is the reason, not the lines.
std::string Measured(Surface surface, long long seed, int& wrong) {
    const Exercise* exercise = FindExercise("07");
    std::map<std::string, RgbPicture> pictures = {{"coarse", RgbPicture()}, {"fine", RgbPicture()}};
    std::string lines, why;
    wrong = MeasureSurface(exercise->views, pictures, seed, Drawing(surface), lines, why);
    return wrong < 0 ? why : lines;
}

// The two lines shared by the cases whose heights and lengths both pass; only the direction line
// differs between them.
const char* const pass120 =
    "  the heights: pass (0 of 120 picked corners off y = sin x cos z by more than 0.0001)\n"
    "  the normals' length: pass (0 of 120 picked corners' normals not of unit length (within 0.001))\n";

TEST(SurfaceMeasure, TheSurfaceAskedForPasses) {
    int wrong = -1;
    EXPECT_EQ(Measured(Surface(), 0, wrong),
              std::string(pass120) +
                  "  the normals' direction: pass (0 of 120 picked corners' normals more than 0.5 degrees from the "
                  "surface's)\n");
    EXPECT_EQ(wrong, 0);
}

TEST(SurfaceMeasure, NormalsNotOfUnitLengthOrOffTheSurfacesFail) {
    Surface longer;
    // Doubling the length leaves the angle alone, so only the length line fails.
    longer.scale = 2;
    int wrong = -1;
    EXPECT_EQ(Measured(longer, 0, wrong),
              "  the heights: pass (0 of 120 picked corners off y = sin x cos z by more than 0.0001)\n"
              "  the normals' length: FAIL (120 of 120 picked corners' normals not of unit length (within 0.001))\n"
              "  the normals' direction: pass (0 of 120 picked corners' normals more than 0.5 degrees from the "
              "surface's)\n");
    // One failed line counts once, though all 120 corners are wrong.
    EXPECT_EQ(wrong, 1);
    Surface flat;
    // Only the first corner of a centre pick is bent, hence 7 corners and not 21.
    flat.flatCentre = true;
    EXPECT_EQ(Measured(flat, 0, wrong),
              std::string(pass120) +
                  "  the normals' direction: FAIL (7 of 120 picked corners' normals more than 0.5 degrees from the "
                  "surface's)\n");
    EXPECT_EQ(wrong, 1);
}

// A seed's views are not compared: a triangle at the centre is picked too.
TEST(SurfaceMeasure, ASeedsSurfaceIsMeasuredWithItsCentre) {
    // b stays 1, giving y = 1.5 sin(x) cos(0.5 z). The extra centre triangle brings three corners,
    // 120 + 3 = 123.
    Surface seven;
    seven.a = 1.5;
    seven.c = 0.5;
    int wrong = -1;
    EXPECT_EQ(Measured(seven, 7, wrong),
              "  the heights: pass (0 of 123 picked corners off y = 1.5 sin(x) cos(0.5 z) by more than 0.0001)\n"
              "  the normals' length: pass (0 of 123 picked corners' normals not of unit length (within 0.001))\n"
              "  the normals' direction: pass (0 of 123 picked corners' normals more than 0.5 degrees from the "
              "surface's)\n");
    EXPECT_EQ(wrong, 0);
}

}  // namespace
