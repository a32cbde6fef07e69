// The Lab's own keys, in a table of their own beside the program's
// (KeyTable.h): they act at a press (and at GLFW's repeats where the row
// says so), whatever has the keyboard, and never reach the program. --keys
// takes their names, and the usage text and the panels list them from this
// table. No GL, no window.
//
//   {GLFW_KEY_F1, "F1", LabKeyAction::ToggleOverlay, false, "panels", "hides the panels and shows them again"}
//    |            |     |                            |      |         what it does, for the usage text
//    |            |     |                            |      its control's label in the panels
//    |            |     |                            acts at each repeat too
//    |            |     what it does (LabInput.cpp acts on it)
//    |            its name in --keys
//    the GLFW key code
#pragma once

#include "KeyTable.h"

#include <string>

enum class LabKeyAction {
    ToggleOverlay,
    ToggleInspecting,
    Screenshot,
};

struct LabKeyRow {
    int key;  // GLFW_KEY_*
    const char* name;
    LabKeyAction action;
    bool repeats;
    const char* controlLabel;
    const char* does;
};

using LabKeyTable = KeyRows<LabKeyRow>;
LabKeyTable LabKeys();

// The row of a key code, or null.
const LabKeyRow* FindLabKey(int key);

// A Lab key's code by its name, for ParseKeyList (KeyNames.h).
bool LabKeyByName(const std::string& name, int& key);
