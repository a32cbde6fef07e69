// The mouse orbit's arithmetic, without GL: cursor travel into whole arrow
// steps, with the rest carried, counted from the press.
#include "OrbitDrag.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One call on the drag. For a Move, right and up are the steps expected from that call alone, not
// the total since the press.
struct Step {
    enum { Begin, Move, End } kind;
    double x = 0;
    double y = 0;
    int right = 0;  // the steps this Move gives
    int up = 0;
};

struct DragCase {
    const char* name;
    std::vector<Step> steps;
};

TEST(OrbitDrag, TurnsTravelIntoWholeStepsCarryingTheRest) {
    // Expected steps are the whole pairs of pixels since the press, less those already given.
    // Travel to x = 5 holds two pairs, one of them given at x = 2, so the answer is -1 with one
    // pixel left over. Dividing drops the fraction towards zero: -3 pixels give one step, not two.
    // From 0.5 to 2.25 is 1.75 pixels and gives none; at 2.5 the travel reaches 2 and gives one.
    const DragCase cases[] = {
        {"two pixels a step; right is Left, down is Up",
         {{Step::Begin, 100, 100}, {Step::Move, 102, 100, -1, 0}, {Step::Move, 102, 106, 0, 3}}},
        {"the rest carries over",
         {{Step::Begin, 0, 0},
          {Step::Move, 1, 0, 0, 0},
          {Step::Move, 2, 0, -1, 0},
          {Step::Move, 5, 0, -1, 0},
          {Step::Move, 6, 0, -1, 0}}},
        {"towards zero either way",
         {{Step::Begin, 0, 0}, {Step::Move, -3, 0, 1, 0}, {Step::Move, -4, 0, 1, 0}, {Step::Move, -5, -3, 0, -1}}},
        {"back to the start is no turn at all",
         {{Step::Begin, 450, 200}, {Step::Move, 459, 200, -4, 0}, {Step::Move, 450, 200, 4, 0}}},
        {"the first move counts from the press, not from (0, 0)",
         {{Step::Begin, 500, 400}, {Step::Move, 502, 401, -1, 0}}},
        {"no drag: no steps", {{Step::Move, 10, 10, 0, 0}, {Step::Move, 50, 90, 0, 0}}},
        {"after the release, no steps",
         {{Step::Begin, 0, 0}, {Step::Move, 4, 0, -2, 0}, {Step::End}, {Step::Move, 40, 40, 0, 0}}},
        {"a new press drops the old rest",
         {{Step::Begin, 0, 0},
          {Step::Move, 1, 1, 0, 0},
          {Step::End},
          {Step::Begin, 1, 1},
          {Step::Move, 2, 2, 0, 0},
          {Step::Move, 3, 3, -1, 1}}},
        {"fractions of a pixel add up",
         {{Step::Begin, 0.5, 0}, {Step::Move, 2.25, 0, 0, 0}, {Step::Move, 2.5, 0.75, -1, 0}}},
    };
    for (const DragCase& c : cases) {
        // A new drag for each case, so no press or leftover travel reaches the next one.
        OrbitDrag drag;
        for (const Step& s : c.steps) {
            switch (s.kind) {
            case Step::Begin:
                drag.Begin(s.x, s.y);
                EXPECT_TRUE(drag.Active());
                break;
            case Step::End:
                drag.End();
                EXPECT_FALSE(drag.Active());
                break;
            case Step::Move: {
                // Also called with no press before it or after End, where both counts must be 0.
                const OrbitSteps got = drag.Move(s.x, s.y);
                EXPECT_EQ(got.right, s.right) << c.name << " at (" << s.x << ", " << s.y << ")";
                EXPECT_EQ(got.up, s.up) << c.name << " at (" << s.x << ", " << s.y << ")";
                break;
            }
            }
        }
    }
}

}  // namespace
