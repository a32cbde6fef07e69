// The keyboard as data: one table of the keys, from which the GLFW key
// callback (KeyControls.h), the printed key guide, the Lab's and the page's
// key names and their controls all come. No GL, no GLFW call: only GLFW's
// key codes. Press and repeat act, release does nothing; Shift matters for M
// and F only.
//
// A row of the key table, and what each column means:
//
//   {GLFW_KEY_M, ShiftRule::With, "M", "Press 'M' (mesh) to increase the mesh resolution.\n", KeyAction::FinerMesh, "+"}
//    |           |                |    |                                                       |                    its control's label
//    |           |                |    |                                                       what it does (KeyControls.cpp acts on it)
//    |           |                |    its line of the key guide, printed as it stands; nullptr: the row above says it
//    |           |                its name in the Lab's --keys and the page's address
//    |           with Shift only, without only, or either way
//    the GLFW key code
#pragma once

enum class ShiftRule {
    Either,   // acts the same with and without Shift
    With,     // only with Shift
    Without,  // only without Shift
};

enum class KeyAction {
    TurnLeft,
    TurnRight,
    TurnDown,
    TurnUp,
    ToggleRunning,
    SingleStep,
    ToggleCulling,
    ToggleWireframe,
    FinerMesh,
    CoarserMesh,
    Faster,
    Slower,
    CycleNormalMode,
    Close,
};

struct KeyRow {
    int key;  // GLFW_KEY_*
    ShiftRule shift;
    const char* name;       // "Left", "m", "M": as the Lab's --keys names it
    const char* guideLine;  // exact bytes of its key guide line; nullptr: told by the line of the row above
    KeyAction action;
    const char* controlLabel;  // its control's plain label in the Lab and the page ("" for an arrow); nullptr: none
};

// A table of key rows, in order, not owned: the program's, and a program's
// own keys beside it (the Lab's).
template <typename Row>
struct KeyRows {
    const Row* rows;
    int count;
    const Row* begin() const { return rows; }
    const Row* end() const { return rows + count; }
};

// The keys in the order of the key guide.
using KeyTable = KeyRows<KeyRow>;
KeyTable Keys();

// The row a key event acts by, or null: the key with Shift held or not.
const KeyRow* FindKey(int key, bool shift);

// The row a GLFW key event (GLFW_PRESS, GLFW_REPEAT or GLFW_RELEASE, and
// GLFW_MOD_* bits) acts by, or null: a release finds none, a press and a
// repeat the row FindKey finds with the event's Shift bit.
const KeyRow* FindKeyEvent(int key, int action, int mods);

// The separator, then each row's guide line, each by its own print.
void PrintKeyGuide();
