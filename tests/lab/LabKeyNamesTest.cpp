// The Lab's --keys names come from the program's key table: each key's own
// name, and any other letter as that key, upper case with Shift.
#include "KeyControls.h"
#include "LabOptions.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LabKeyNames, EveryKeyOfTheTableIsNamedAsTheTableNamesIt) {
    for (const KeyRow& row : Keys()) {
        LabKey key{};
        ASSERT_TRUE(ParseKeyName(row.name, key)) << row.name;
        EXPECT_EQ(key.key, row.key) << row.name;
        EXPECT_EQ(key.mods, row.shift == ShiftRule::With ? GLFW_MOD_SHIFT : 0) << row.name;
        const KeyRow* acting = FindKey(key.key, key.mods != 0);
        EXPECT_EQ(acting, &row) << row.name << " presses a key that acts by another row";
    }
}

TEST(LabKeyNames, OtherLettersAreTheirKeysWithShiftInUpperCase) {
    struct Case {
        const char* name;
        LabKey key;
    };
    const Case cases[] = {
        {"R", {GLFW_KEY_R, GLFW_MOD_SHIFT}},
        {"N", {GLFW_KEY_N, GLFW_MOD_SHIFT}},
        {"z", {GLFW_KEY_Z, 0}},
        {"Q", {GLFW_KEY_Q, GLFW_MOD_SHIFT}},
    };
    for (const Case& c : cases) {
        LabKey key{};
        ASSERT_TRUE(ParseKeyName(c.name, key)) << c.name;
        EXPECT_EQ(key, c.key) << c.name;
    }
    LabKey key{};
    for (const char* name : {"left", "ESCAPE", "escape", "Shift", "F5", "", "mm", "1"}) {
        EXPECT_FALSE(ParseKeyName(name, key)) << name;
    }
}

}  // namespace
