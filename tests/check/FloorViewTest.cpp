/*
 * Checks how a view matrix is recovered from one picked triangle of the floor, and how closely a
 * matrix entry must agree. FloorPick builds a pick whose eye positions come from a known turn and
 * shift, so the matrix to expect is known in advance. The tests either recover that matrix or
 * spoil one property of the pick and compare the reason given. The last test covers the tolerance
 * on its own, without a pick.
 */
#include "FloorView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A floor triangle picked in a view turned by `angle` about y and moved by t.
CoursePick FloorPick(double angle, const double t[3]) {
    CoursePick pick;
    pick.part = "floor";
    const double c = std::cos(angle), s = std::sin(angle);
    // These are x and z on the floor. The two edges from the first corner run along the axes, so
    // their eye-space differences divided by 2 and 3 are the first and third columns of the
    // matrix. Height 0 everywhere means the points say nothing directly about the second column.
    const double corners[3][2] = {{0, 0}, {2, 0}, {0, 3}};
    for (int i = 0; i < 3; ++i) {
        const double x = corners[i][0], z = corners[i][1];
        pick.corners[i].object[0] = x;
        pick.corners[i].object[2] = z;
        pick.corners[i].eye[0] = c * x + s * z + t[0];
        // Turning about y leaves a height of 0 unchanged, so just the shift remains.
        pick.corners[i].eye[1] = t[1];
        pick.corners[i].eye[2] = -s * x + c * z + t[2];
    }
    return pick;
}

TEST(FloorView, TheViewMatrixOfAPickedFloorTriangle) {
    const double t[3] = {0.5, -2, -29};
    double view[4][4];
    std::string why;
    // Without a successful result there are no entries worth comparing, hence the fatal check.
    ASSERT_TRUE(ViewFromFloorPick(FloorPick(0.5, t), {140, 230}, view, why));
    const double c = std::cos(0.5), s = std::sin(0.5);
    // Indexed as [row][column], with the shift in the last column. Swapping the indices would flip
    // the signs of s and move the shift to the bottom row.
    const double expected[4][4] = {{c, 0, s, 0.5}, {0, 1, 0, -2}, {-s, 0, c, -29}, {0, 0, 0, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(view[i][j], expected[i][j], 1e-12) << i << "," << j;
}

// The pixel passed in is repeated in the message, so each call uses a different one where the
// message is new.
TEST(FloorView, PicksThatGiveNoView) {
    const double t[3] = {0, 0, -10};
    double view[4][4];
    std::string why;
    CoursePick sphere = FloorPick(0, t);
    sphere.part = "sphere";
    EXPECT_FALSE(ViewFromFloorPick(sphere, {1, 2}, view, why));
    EXPECT_EQ(why, "the inspector finds sphere, not the floor, at pixel 1,2 of the exercise's view");
    // A default pick has no part name, and the message then says "the background".
    EXPECT_FALSE(ViewFromFloorPick(CoursePick(), {1, 2}, view, why));
    EXPECT_EQ(why, "the inspector finds the background, not the floor, at pixel 1,2 of the exercise's view");
    CoursePick raised = FloorPick(0, t);
    // A millionth above the floor is already too much.
    raised.corners[1].object[1] = 1e-6;
    EXPECT_FALSE(ViewFromFloorPick(raised, {3, 4}, view, why));
    EXPECT_EQ(why, "the floor's corners at pixel 3,4 are not on y = 0");
    CoursePick flat = FloorPick(0, t);
    // The corners become (0, 0), (2, 0) and (4, 0): still at height 0, so that check passes and
    // the area check is the one reached.
    flat.corners[2].object[0] = 4;  // on the line of the other two
    flat.corners[2].object[2] = 0;
    EXPECT_FALSE(ViewFromFloorPick(flat, {5, 6}, view, why));
    EXPECT_EQ(why, "the floor's triangle at pixel 5,6 has no area");
}

// The limit is the larger of 0.01 and 0.2 % of the expected value, and reaching it exactly still
// passes. For an expected 0 the share is nothing, so 0.01 decides.
TEST(FloorView, EntriesWithinTheToleranceOrItsShare) {
    EXPECT_TRUE(MatrixEntryMatches(0.8776, 0.87758));
    EXPECT_TRUE(MatrixEntryMatches(0.01, 0.0));
    EXPECT_FALSE(MatrixEntryMatches(0.0101, 0.0));
    // 0.2 % of 29.3 is 0.0586: more than 0.01.
    EXPECT_TRUE(MatrixEntryMatches(-29.25, -29.3));
    // The difference is 0.1, above the 0.0586 allowed, where the line before differs by 0.05.
    EXPECT_FALSE(MatrixEntryMatches(-29.2, -29.3));
}

}  // namespace
