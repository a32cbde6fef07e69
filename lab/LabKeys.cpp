#include "LabKeys.h"

#define GLFW_INCLUDE_NONE  // the key codes only: no GL header, no GLFW call
#include <GLFW/glfw3.h>

namespace {

// clang-format off
const LabKeyRow labKeyRows[] = {
    // key          name   action                          repeats  control label  what it does
    {GLFW_KEY_F1,   "F1",  LabKeyAction::ToggleOverlay,    false,   "panels",      "hides the panels and shows them again"},
    {GLFW_KEY_F2,   "F2",  LabKeyAction::ToggleInspecting, false,   "inspect",     "inspects the frame"},
    // GLFW reports presses closer together than 20 ms as repeats, and each
    // press is a picture; held, F12 repeats as every key of the scene does.
    {GLFW_KEY_F12,  "F12", LabKeyAction::Screenshot,       true,    "screenshot",  "saves a screenshot of the scene"},
};
// clang-format on

}  // namespace

LabKeyTable LabKeys() { return {labKeyRows, static_cast<int>(sizeof labKeyRows / sizeof labKeyRows[0])}; }

const LabKeyRow* FindLabKey(int key) {
    for (const LabKeyRow& row : LabKeys()) {
        if (row.key == key) {
            return &row;
        }
    }
    return nullptr;
}

bool LabKeyByName(const std::string& name, int& key) {
    for (const LabKeyRow& row : LabKeys()) {
        if (name == row.name) {
            key = row.key;
            return true;
        }
    }
    return false;
}
