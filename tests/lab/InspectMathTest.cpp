// The inspector's arithmetic on small fixtures whose answers are worked out
// by hand: the 800x600 start projection, a right triangle in window space,
// a strip of five indices.
#include "InspectMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

MatR4 Identity() {
    MatR4 m;
    m.SetIdentity();
    return m;
}

// The frustum's half sizes 8 and 6 have the 4:3 shape of the 800x600 window, so the near plane's
// corner (8, 6, -20) lands exactly on the window's corner (800, 600).
MatR4 StartProjection() {  // the projection of an 800x600 framebuffer
    MatR4 p;
    p.SetFrustum(-8, 8, -6, 6, 20, 38);
    return p;
}

constexpr InspectViewport window800x600{0, 0, 800, 600};

struct StageCase {
    const char* what;
    float object[3];
    double window[3];
};

class TransformVertexTest : public testing::TestWithParam<StageCase> {};

TEST_P(TransformVertexTest, ReachesTheWindowWhereTheFrustumPutsIt) {
    const StageCase& c = GetParam();
    const VertexStages s = TransformVertex(Identity(), StartProjection(), window800x600, c.object);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.object[i], static_cast<double>(c.object[i]));
        EXPECT_EQ(s.eye[i], static_cast<double>(c.object[i]));  // the modelview is the identity
        // Exact equality holds here because the test repeats the same single division in double;
        // the window coordinates below go through further rounded steps and get a tolerance.
        EXPECT_EQ(s.ndc[i], s.clip[i] / s.clip[3]);
        EXPECT_NEAR(s.window[i], c.window[i], 1e-9) << c.what << ", coordinate " << i;
    }
    EXPECT_EQ(s.eye[3], 1.0);
    EXPECT_EQ(s.clip[3], -static_cast<double>(c.object[2]));  // w is the distance in front of the eye
}

// Depth is not linear in distance: z = -29 is halfway between the planes, yet its window depth is
// (38/18) * (9/29) = 19/29, about 0.655. For x, 4 * 20 / 29 is about 2.76 on the near plane, which
// is 10/29 of the half width 8, so the window has 400 + 400 * 10/29, about 537.9.
INSTANTIATE_TEST_SUITE_P(Corners, TransformVertexTest,
                         testing::Values(StageCase{"near plane, centre", {0, 0, -20}, {400, 300, 0}},
                                         StageCase{"near plane, top right", {8, 6, -20}, {800, 600, 0}},
                                         StageCase{"near plane, bottom left", {-8, -6, -20}, {0, 0, 0}},
                                         StageCase{"far plane, centre", {0, 0, -38}, {400, 300, 1}},
                                         // x/w = 4/29 of the near plane's half width
                                         StageCase{
                                             "mid depth",
                                             {4, 0, -29},
                                             {400 + 400 * (4.0 * 20 / 29 / 8), 300, (38.0 / 18) * (1 - 20.0 / 29)}}));

TEST(TransformVertexTest, TheViewportOffsetAndTheModelviewApply) {
    MatR4 mv = Identity();
    mv.PostTranslate(0, 0, -20);
    const float origin[3] = {0, 0, 0};
    // The origin reaches the near plane's centre only through the modelview's translation. That is
    // (400, 300) within the viewport, and the offset (100, 50) moves it to (500, 350).
    const VertexStages s = TransformVertex(mv, StartProjection(), InspectViewport{100, 50, 800, 600}, origin);
    const double eye[4] = {0, 0, -20, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.eye[i], eye[i]);
    }
    EXPECT_NEAR(s.window[0], 500, 1e-9);
    EXPECT_NEAR(s.window[1], 350, 1e-9);
}

// The normal matrix keeps a normal at right angles to its surface where the
// modelview scales unevenly, and a mirroring modelview keeps it on its side.
TEST(EyeNormalTest, IsTheInverseTransposeMadeUnitLength) {
    struct Case {
        const char* what;
        MatR4 modelview;
        float normal[3];
        double eye[3];
    };
    MatR4 squashed = Identity();
    squashed.PostScale(2, 1, 1);  // the plane x + y = 0 becomes x / 2 + y = 0
    MatR4 turned = Identity();
    // acos(-1) / 2 is a quarter turn in radians, which takes x to y. The scale by 3 is uniform, so
    // it changes the normal's length alone, and making it unit length removes that.
    turned.PostRotate(std::acos(-1.0) / 2, 0, 0, 1);
    turned.PostScale(3, 3, 3);
    MatR4 mirrored = Identity();
    mirrored.PostScale(-1, 1, 1);
    // The inverse transpose of the scale (2, 1, 1) takes (1, 1, 0) to (0.5, 1, 0), whose length is
    // sqrt(1.25). The tangent (1, -1, 0) becomes (2, -1, 0), and 2 * 0.5 - 1 = 0 keeps the right
    // angle.
    const double s = 1 / std::sqrt(1.25);
    // The mirrored case tells the inverse transpose from the bare cofactor matrix, which would
    // leave (1, 0, 0) unchanged because the determinant is negative. The zero normal has no
    // direction and must come back as zero; a division by its length would give NaN, which fails
    // EXPECT_NEAR.
    const Case cases[] = {
        {"squashed", squashed, {1, 1, 0}, {0.5 * s, s, 0}},
        {"turned and scaled", turned, {1, 0, 0}, {0, 1, 0}},
        {"mirrored", mirrored, {1, 0, 0}, {-1, 0, 0}},
        {"zero", squashed, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        double eye[3];
        EyeNormal(c.modelview, c.normal, eye);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(eye[i], c.eye[i], 1e-12) << c.what << " " << i;
        }
    }
}

TEST(AsUploadedTest, EveryEntryIsRoundedToFloat) {
    MatR4 m;
    for (int k = 0; k < 16; ++k) {
        // Values such as 0.1 have no exact float, so an entry passed on as a double would differ
        // from the expected one: 0.1 becomes about 0.1000000015.
        m.m[k] = 0.1 * (k + 1);
    }
    const MatR4 u = AsUploaded(m);
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(u.m[k], static_cast<double>(static_cast<float>(0.1 * (k + 1))));
    }
}

// Sets the window coordinates and leaves the other stages zero, so the expected weights, depths
// and areas can follow from the window position alone.
VertexStages AtWindow(double x, double y, double z) {
    VertexStages s{};
    s.window[0] = x;
    s.window[1] = y;
    s.window[2] = z;
    return s;
}

struct WeightCase {
    const char* what;
    double x, y;
    bool inside;
    double weights[3];
};

class WeighPixelCentreTest : public testing::TestWithParam<WeightCase> {};

// Corners (0,0) z 0, (10,0) z 0.5, (0,10) z 1: counter-clockwise.
TEST_P(WeighPixelCentreTest, WeightsAndDepthOfTheCentre) {
    const WeightCase& c = GetParam();
    const VertexStages corners[3] = {AtWindow(0, 0, 0), AtWindow(10, 0, 0.5), AtWindow(0, 10, 1)};
    const PixelWeights w = WeighPixelCentre(corners, c.x, c.y);
    EXPECT_EQ(w.inside, c.inside) << c.what;
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(w.weights[i], c.weights[i]) << c.what << ", weight " << i;
    }
    // Window depth is linear across the triangle, so the weights blend the corners' depths 0, 0.5
    // and 1. At (2.5, 2.5) that is 0.125 + 0.25 = 0.375. The same sum is expected outside the
    // triangle, where a weight is negative.
    EXPECT_DOUBLE_EQ(w.depth, 0.5 * c.weights[1] + c.weights[2]) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Points, WeighPixelCentreTest,
                         testing::Values(WeightCase{"inside", 2.5, 2.5, true, {0.5, 0.25, 0.25}},
                                         WeightCase{"a corner", 10, 0, true, {0, 1, 0}},
                                         WeightCase{"on the long edge", 5, 5, true, {0, 0.5, 0.5}},
                                         WeightCase{"beyond the long edge", 6, 6, false, {-0.2, 0.6, 0.6}},
                                         WeightCase{"left of the triangle", -1, 5, false, {0.6, -0.1, 0.5}}));

TEST(WeighPixelCentreTest, ATriangleOfNoAreaHoldsNoPixel) {
    // The point (5, 5) lies on this line, but the corners span zero area and weights cannot be had
    // by dividing by it, so the answer must be false.
    const VertexStages line[3] = {AtWindow(0, 0, 0), AtWindow(5, 5, 0), AtWindow(10, 10, 0)};
    EXPECT_FALSE(WeighPixelCentre(line, 5, 5).inside);
}

TEST(WindowSignedArea2Test, CounterClockwiseIsPositive) {
    const VertexStages ccw[3] = {AtWindow(0, 0, 0), AtWindow(10, 0, 0), AtWindow(0, 10, 0)};
    const VertexStages cw[3] = {AtWindow(0, 0, 0), AtWindow(0, 10, 0), AtWindow(10, 0, 0)};
    // The value is twice the area: legs of 10 and 10 give 100, not 50.
    EXPECT_EQ(WindowSignedArea2(ccw), 100.0);
    EXPECT_EQ(WindowSignedArea2(cw), -100.0);
}

TEST(StripTriangleTest, OddTrianglesSwapTheirFirstTwoCorners) {
    const unsigned strip[5] = {10, 11, 12, 13, 14};
    const unsigned expected[3][3] = {{10, 11, 12}, {12, 11, 13}, {12, 13, 14}};
    // A strip of n indices makes n - 2 triangles, so five indices allow k from 0 to 2. Triangle 1
    // covers 11, 12, 13 and comes out as 12, 11, 13.
    for (int k = 0; k < 3; ++k) {
        unsigned t[3];
        StripTriangle(strip, k, t);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(t[i], expected[k][i]) << "triangle " << k << ", corner " << i;
        }
    }
}

TEST(StripTriangleTest, EveryTriangleOfAStripHasTheFirstOnesWinding) {
    // A zigzag strip along x: bottom and top rows alternate.
    const VertexStages points[5] = {AtWindow(0, 0, 0), AtWindow(0, 1, 0), AtWindow(1, 0, 0), AtWindow(1, 1, 0),
                                    AtWindow(2, 0, 0)};
    const unsigned strip[5] = {0, 1, 2, 3, 4};
    for (int k = 0; k < 3; ++k) {
        unsigned t[3];
        StripTriangle(strip, k, t);
        const VertexStages corners[3] = {points[t[0]], points[t[1]], points[t[2]]};
        // Unswapped, triangle 1 would be (0,1), (1,0), (1,1) with a doubled area of +1, against -1
        // for triangle 0. The swap brings it to -1 as well.
        EXPECT_LT(WindowSignedArea2(corners), 0) << "triangle " << k;  // this strip starts clockwise
    }
}

}  // namespace
