// The Lab's --keys names come from the program's key table and the Lab's
// own: each key's own name, and any other letter as that key, upper case with
// Shift. The page takes the program's alone.
#include "KeyTable.h"
#include "LabKeys.h"
#include "LabOptions.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes each name to a key and back to its row. The loop variable must stay a reference, since the
// row's address is compared below.
TEST(LabKeyNames, EveryKeyOfTheTableIsNamedAsTheTableNamesIt) {
    for (const KeyRow& row : Keys()) {
        LabKey key{};
        ASSERT_TRUE(ParseKeyName(row.name, key)) << row.name;
        EXPECT_EQ(key.key, row.key) << row.name;
        EXPECT_EQ(key.mods, row.shift == ShiftRule::With ? GLFW_MOD_SHIFT : 0) << row.name;
        const KeyRow* acting = FindKey(key.key, key.mods != 0);
        // Compares addresses, not contents: if two rows shared a key and Shift state, the lookup
        // could return only one, and the other would fail here.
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
    // Names match exactly, case included, and only a single letter gets the fallback: "mm" is too
    // long, "1" no letter, "" empty.
    for (const char* name : {"left", "ESCAPE", "escape", "Shift", "F5", "", "mm", "1"}) {
        EXPECT_FALSE(ParseKeyName(name, key)) << name;
    }
}

TEST(LabKeyNames, TheLabsOwnKeysAreNamedByTheirTableForTheLabAlone) {
    // With an empty table the loop below would pass without checking anything.
    ASSERT_GT(LabKeys().count, 0);
    for (const LabKeyRow& row : LabKeys()) {
        std::vector<LabKey> keys;
        std::string error;
        // The leading "w" puts a program key and a Lab key in one list, so both name sources must
        // work together.
        ASSERT_TRUE(ParseKeyList(std::string("w ") + row.name, keys, error, LabKeyByName)) << error;
        EXPECT_EQ(keys, (std::vector<LabKey>{{GLFW_KEY_W, 0}, {row.key, 0}})) << row.name;
        EXPECT_EQ(FindLabKey(row.key), &row) << row.name;
        EXPECT_EQ(FindKey(row.key, false), nullptr) << row.name << " is also a key of the program";
        EXPECT_FALSE(ParseKeyList(row.name, keys, error)) << row.name << " taken without the Lab's names";
        EXPECT_EQ(error, "unknown key name '" + std::string(row.name) + "'");
        // The spaces around the name make it match whole: "F1" is not found in "  F12 ".
        EXPECT_NE(std::string(LabUsage()).find(std::string("  ") + row.name + " "), std::string::npos) << row.name;
    }
    LabKey key{};
    for (const char* name : {"f1", "F3", "F", "F12 "}) {
        // Only "F" parses, as the letter with Shift; the Lab's names forgive neither lower case
        // nor a trailing space.
        EXPECT_EQ(ParseKeyName(name, key, LabKeyByName), std::string(name) == "F") << name;
    }
}

}  // namespace
