// The JSON the page's script reads its key controls from: the key table.
#include "KeyTable.h"
#include "PageJson.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// clang-format off
const KeyRow fixtureRows[] = {
    {GLFW_KEY_LEFT,   ShiftRule::Either,  "Left",   "Arrows turn the view.\n   ", KeyAction::TurnLeft, ""},
    {GLFW_KEY_RIGHT,  ShiftRule::Either,  "Right",  nullptr,                       KeyAction::TurnRight, ""},
    {GLFW_KEY_M,      ShiftRule::With,    "M",      "Press 'M' for \"more\".\n",   KeyAction::FinerMesh, "+"},
    {GLFW_KEY_R,      ShiftRule::Without, "r",      "\tRun\\walk\n",               KeyAction::ToggleRunning, "run (r)"},
    {GLFW_KEY_S,      ShiftRule::Either,  "s",      "Step.\n",                     KeyAction::SingleStep, "step (s)"},
    {GLFW_KEY_ESCAPE, ShiftRule::Either,  "Escape", "Press ESCAPE to exit.\n",     KeyAction::Close, nullptr},
};
// clang-format on

TEST(KeyTableJson, OneObjectARowWithItsKeyLabelAndGuideLine) {
    // The count is worked out from the array, so a row added to the fixture reaches the table by
    // itself, and the expected text below then needs its object too.
    const KeyTable table{fixtureRows, static_cast<int>(sizeof fixtureRows / sizeof fixtureRows[0])};
    // The Right row has a null guide and repeats the Left row's text, so the two arrows share one
    // line. Whitespace around a guide is cut before it is written: "\tRun\\walk\n" loses its tab
    // and newline, and its backslash is then escaped. Only ShiftRule::With gives mods 1. An empty
    // label stays an empty string, while a null one becomes JSON null.
    EXPECT_EQ(KeyTableJson(table),
              "["
              "{\"name\":\"Left\",\"key\":263,\"mods\":0,\"label\":\"\",\"guide\":\"Arrows turn the view.\"},"
              "{\"name\":\"Right\",\"key\":262,\"mods\":0,\"label\":\"\",\"guide\":\"Arrows turn the view.\"},"
              "{\"name\":\"M\",\"key\":77,\"mods\":1,\"label\":\"+\",\"guide\":\"Press 'M' for \\\"more\\\".\"},"
              "{\"name\":\"r\",\"key\":82,\"mods\":0,\"label\":\"run (r)\",\"guide\":\"Run\\\\walk\"},"
              "{\"name\":\"s\",\"key\":83,\"mods\":0,\"label\":\"step (s)\",\"guide\":\"Step.\"},"
              "{\"name\":\"Escape\",\"key\":256,\"mods\":0,\"label\":null,\"guide\":\"Press ESCAPE to exit.\"}"
              "]");
}

// The rows are there but the count is 0, so the count alone must decide how many are read.
TEST(KeyTableJson, AnEmptyTableIsAnEmptyList) { EXPECT_EQ(KeyTableJson(KeyTable{fixtureRows, 0}), "[]"); }

TEST(KeyTableJson, TheProgramsTableHasAnObjectForEachRow) {
    const std::string json = KeyTableJson(Keys());
    int objects = 0;
    // Quotes inside a JSON string are escaped, so this pattern can match only where an object
    // really opens, not in a label or guide. Searching on from at + 1 steps past the match just
    // counted.
    for (std::size_t at = json.find("{\"name\":"); at != std::string::npos; at = json.find("{\"name\":", at + 1)) {
        ++objects;
    }
    EXPECT_EQ(objects, Keys().count);
    for (const KeyRow& row : Keys()) {
        // The row's name goes into the pattern unescaped, so this holds for names that JSON writes
        // as they are.
        EXPECT_NE(json.find("{\"name\":\"" + std::string(row.name) + "\",\"key\":" + std::to_string(row.key)),
                  std::string::npos)
            << row.name;
    }
}

}  // namespace
