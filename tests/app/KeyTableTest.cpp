// The key table without GL or a window: the key guide it prints, and the one
// row each key and each key event finds with and without Shift.
#include "KeyTable.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

namespace {

// The text is compared whole, so the order of the lines, their odd spacing and the last line end
// all count. Capturing starts before the guide is printed, and fetching the text ends it.
TEST(KeyTable, GuideIsTheSeparatorAndTheKeysLines) {
    testing::internal::CaptureStdout();
    PrintKeyGuide();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "------------------------------\n"
              "Use Arrow Keys to adjust the view angle.\n"
              "   Press 'r' or 'R' (Run) to toggle(off and on) running the animation.\n"
              "Press 's' or 'S' to single - step animation.\n"
              "Press 'c' or 'C' (cull) to toggle whether back faces are culled.\n"
              "Press 'w' or 'W' (wireframe) to toggle whether wireframe or fill mode.\n"
              "Press 'M' (mesh) to increase the mesh resolution.\n"
              "Press 'm' (mesh) to decrease the mesh resolution.\n"
              "Press 'F'(faster) or 'f' (slower) to speed up or slow down the animation.\n"
              "Press 'n' or 'N' to cycle through the three modes of drawing normal vectors.\n"
              "Press ESCAPE to exit.\n");
}

// A null controlLabel and an empty one are different answers: Escape's row has null, the arrow
// keys' rows have "".
struct KeyCase {
    int key;
    bool shift;
    const char* name;          // of the row found; nullptr: none
    const char* controlLabel;  // of that row
};

// M and F find a different row with Shift than without. Escape and Left are asked both ways and
// must give the same row; the last five keys must find none.
TEST(KeyTable, EachKeyWithOrWithoutShiftFindsItsOneRow) {
    const KeyCase cases[] = {
        {GLFW_KEY_LEFT, false, "Left", ""},
        {GLFW_KEY_LEFT, true, "Left", ""},
        {GLFW_KEY_RIGHT, false, "Right", ""},
        {GLFW_KEY_DOWN, true, "Down", ""},
        {GLFW_KEY_UP, false, "Up", ""},
        {GLFW_KEY_R, true, "r", "run (r)"},
        {GLFW_KEY_S, false, "s", "step (s)"},
        {GLFW_KEY_C, true, "c", "back-face culling (c)"},
        {GLFW_KEY_W, false, "w", "wireframe (w)"},
        {GLFW_KEY_M, true, "M", "+"},
        {GLFW_KEY_M, false, "m", "-"},
        {GLFW_KEY_F, true, "F", "faster (F)"},
        {GLFW_KEY_F, false, "f", "slower (f)"},
        {GLFW_KEY_N, true, "n", "normal mode (n)"},
        {GLFW_KEY_ESCAPE, false, "Escape", nullptr},
        {GLFW_KEY_ESCAPE, true, "Escape", nullptr},
        {GLFW_KEY_A, false, nullptr, nullptr},
        {GLFW_KEY_Z, true, nullptr, nullptr},
        {GLFW_KEY_SPACE, false, nullptr, nullptr},
        {GLFW_KEY_LEFT_SHIFT, true, nullptr, nullptr},
        {GLFW_KEY_KP_ADD, false, nullptr, nullptr},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << (c.shift ? " with Shift" : ""));
        const KeyRow* row = FindKey(c.key, c.shift);
        // Nothing more can be checked without a row, so the case ends here.
        if (c.name == nullptr) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        // An ASSERT, since the lines below read through row.
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->name, c.name);
        if (c.controlLabel == nullptr) {
            EXPECT_EQ(row->controlLabel, nullptr);
        } else {
            EXPECT_STREQ(row->controlLabel, c.controlLabel);
        }
    }
    // One row per key and Shift state: no row hides another.
    for (const KeyRow& row : Keys()) {
        for (bool shift : {false, true}) {
            const KeyRow* found = FindKey(row.key, shift);
            // Take the row "m" asked with Shift: "M" is found instead, which is right only if the
            // two rows have different Shift rules and "m" is not an Either row. Two rows for one
            // key with the same rule would fail the first check, and an Either row that was passed
            // over would fail the second.
            if (found != &row) {
                EXPECT_NE(found->shift, row.shift) << row.name;
                EXPECT_NE(row.shift, ShiftRule::Either) << row.name;
            }
        }
    }
}

// The callback's event: a release finds no row, a press and a repeat the
// row of the key with the event's Shift bit, whatever other bits it has.
TEST(KeyTable, AReleaseFindsNoRowAndAPressOrARepeatTheRowOfItsShift) {
    for (const KeyRow& row : Keys()) {
        for (const int mods : {0, GLFW_MOD_SHIFT, GLFW_MOD_CONTROL | GLFW_MOD_ALT, GLFW_MOD_SHIFT | GLFW_MOD_SUPER}) {
            SCOPED_TRACE(testing::Message() << row.name << ", mods " << mods);
            const bool shift = (mods & GLFW_MOD_SHIFT) != 0;
            EXPECT_EQ(FindKeyEvent(row.key, GLFW_RELEASE, mods), nullptr);
            EXPECT_EQ(FindKeyEvent(row.key, GLFW_PRESS, mods), FindKey(row.key, shift));
            EXPECT_EQ(FindKeyEvent(row.key, GLFW_REPEAT, mods), FindKey(row.key, shift));
        }
    }
    EXPECT_EQ(FindKeyEvent(GLFW_KEY_A, GLFW_PRESS, 0), nullptr);
}

}  // namespace
