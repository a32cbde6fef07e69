// The camera's GL-free arithmetic: projection extents and entries for the
// window shapes that take each branch, and the eye the view matrix implies.
#include "Camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double elevationLimit = 0.7353981633974482;
constexpr double pi = 3.141592653589793;

TEST(ProjectionExtents, EachWindowShapeGivesExactHalfExtentsAndScales) {
    struct Case {
        int width, height;
        double halfWidth, halfHeight, m00, m11;
    };
    const Case cases[] = {
        {800, 600, 8, 6, 2.5, 3.333333333333333},       // exactly 4:3
        {1600, 600, 16, 6, 1.25, 3.333333333333333},    // wider: r = 2
        {600, 800, 8, 10.666666666666666, 2.5, 1.875},  // narrower: r = 0.5625
        {0, 0, 8, 8, 2.5, 2.5},                         // zero counts as 1: r = 0.75
    };
    for (const Case& c : cases) {
        const ProjectionExtents e = ProjectionHalfExtents(c.width, c.height);
        EXPECT_EQ(e.halfWidth, c.halfWidth) << c.width << "x" << c.height;
        EXPECT_EQ(e.halfHeight, c.halfHeight) << c.width << "x" << c.height;

        MatR4 p;
        SetProjection(p, c.width, c.height);
        EXPECT_EQ(p(0, 0), c.m00) << c.width << "x" << c.height;
        EXPECT_EQ(p(1, 1), c.m11) << c.width << "x" << c.height;
        EXPECT_EQ(p(0, 2), 0.0);
        EXPECT_EQ(p(1, 2), 0.0);
        EXPECT_EQ(p(2, 2), -3.222222222222222);
        EXPECT_EQ(p(3, 2), -1.0);
        EXPECT_EQ(p(2, 3), -84.44444444444444);
        EXPECT_EQ(p(3, 3), 0.0);
        EXPECT_EQ(p(0, 1), 0.0);
        EXPECT_EQ(p(0, 3), 0.0);
        EXPECT_EQ(p(1, 3), 0.0);
    }
}

// Eye position in world coordinates: for a rigid view matrix [R | t] the eye is -R^T t.
void EyeOf(const MatR4& v, double eye[3]) {
    for (int k = 0; k < 3; ++k) {
        eye[k] = -(v(0, k) * v(0, 3) + v(1, k) * v(1, 3) + v(2, k) * v(2, 3));
    }
}

TEST(ViewMatrix, EyeCirclesTheCentreOfInterestAndLooksAtIt) {
    struct Case {
        double azimuth, elevation;
    };
    const Case cases[] = {{0.0, 0.25}, {0.0, elevationLimit}, {0.0, -elevationLimit}, {0.5, 0.25}, {-2.0, 0.1}};
    for (const Case& c : cases) {
        MatR4 v;
        SetViewFromAngles(v, c.azimuth, c.elevation);
        double eye[3];
        EyeOf(v, eye);
        const double ce = std::cos(c.elevation);
        EXPECT_NEAR(eye[0], 29 * ce * std::sin(c.azimuth), 1e-12) << c.azimuth << " " << c.elevation;
        EXPECT_NEAR(eye[1], 3.5 + 29 * std::sin(c.elevation), 1e-12) << c.azimuth << " " << c.elevation;
        EXPECT_NEAR(eye[2], 29 * ce * std::cos(c.azimuth), 1e-12) << c.azimuth << " " << c.elevation;
        // The centre of interest lands on the view axis, 29 in front of the eye.
        const double centre[4] = {0, 3.5, 0, 1};
        double seen[3];
        for (int r = 0; r < 3; ++r) {
            seen[r] = v(r, 0) * centre[0] + v(r, 1) * centre[1] + v(r, 2) * centre[2] + v(r, 3) * centre[3];
        }
        EXPECT_NEAR(seen[0], 0.0, 1e-12);
        EXPECT_NEAR(seen[1], 0.0, 1e-12);
        EXPECT_NEAR(seen[2], -29.0, 1e-12);
        // World up stays up on the screen.
        EXPECT_GT(v(1, 1), 0.0);
    }
}

TEST(ViewMatrix, InitialEyeIsAboveThePlusZSide) {
    MatR4 v;
    SetViewFromAngles(v, 0.0, 0.25);
    double eye[3];
    EyeOf(v, eye);
    EXPECT_NEAR(eye[0], 0.0, 1e-12);
    EXPECT_NEAR(eye[1], 10.67, 0.01);
    EXPECT_NEAR(eye[2], 28.10, 0.01);
}

TEST(ViewMatrix, AzimuthPlusAndMinusPiGiveTheSameView) {
    MatR4 plus;
    MatR4 minus;
    SetViewFromAngles(plus, pi, 0.3);
    SetViewFromAngles(minus, -pi, 0.3);
    for (int k = 0; k < 16; ++k) {
        EXPECT_NEAR(plus.m[k], minus.m[k], 1e-13) << k;
    }
    double eye[3];
    EyeOf(plus, eye);
    EXPECT_LT(eye[2], -27.0);  // the -z side
}

}  // namespace
