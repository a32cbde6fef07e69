/*
 * Answers key lookups from one constant table by linear search and prints the guide from the same
 * rows. FindKeyEvent reduces an event to a key and a Shift state, and FindKey returns the first
 * row matching both. A key's rows must not overlap in their Shift rules, or the later one is never
 * found. The returned pointers refer to the static table, so they stay valid and are not to be
 * freed.
 */
#include "KeyTable.h"

#define GLFW_INCLUDE_NONE  // the key codes only: no GL header, no GLFW call
#include <GLFW/glfw3.h>

#include <cstdio>

namespace {

// clang-format off
const KeyRow keyRows[] = {
    // key            shift               name      guide line, then action, then the control
    {GLFW_KEY_LEFT,   ShiftRule::Either,  "Left",   "Use Arrow Keys to adjust the view angle.\n   ", KeyAction::TurnLeft, ""},
    {GLFW_KEY_RIGHT,  ShiftRule::Either,  "Right",  nullptr, KeyAction::TurnRight, ""},
    {GLFW_KEY_DOWN,   ShiftRule::Either,  "Down",   nullptr, KeyAction::TurnDown, ""},
    {GLFW_KEY_UP,     ShiftRule::Either,  "Up",     nullptr, KeyAction::TurnUp, ""},
    {GLFW_KEY_R,      ShiftRule::Either,  "r",      "Press 'r' or 'R' (Run) to toggle(off and on) running the animation.\n", KeyAction::ToggleRunning, "run (r)"},
    {GLFW_KEY_S,      ShiftRule::Either,  "s",      "Press 's' or 'S' to single - step animation.\n", KeyAction::SingleStep, "step (s)"},
    {GLFW_KEY_C,      ShiftRule::Either,  "c",      "Press 'c' or 'C' (cull) to toggle whether back faces are culled.\n", KeyAction::ToggleCulling, "back-face culling (c)"},
    {GLFW_KEY_W,      ShiftRule::Either,  "w",      "Press 'w' or 'W' (wireframe) to toggle whether wireframe or fill mode.\n", KeyAction::ToggleWireframe, "wireframe (w)"},
    {GLFW_KEY_M,      ShiftRule::With,    "M",      "Press 'M' (mesh) to increase the mesh resolution.\n", KeyAction::FinerMesh, "+"},
    {GLFW_KEY_M,      ShiftRule::Without, "m",      "Press 'm' (mesh) to decrease the mesh resolution.\n", KeyAction::CoarserMesh, "-"},
    {GLFW_KEY_F,      ShiftRule::With,    "F",      "Press 'F'(faster) or 'f' (slower) to speed up or slow down the animation.\n", KeyAction::Faster, "faster (F)"},
    {GLFW_KEY_F,      ShiftRule::Without, "f",      nullptr, KeyAction::Slower, "slower (f)"},
    {GLFW_KEY_N,      ShiftRule::Either,  "n",      "Press 'n' or 'N' to cycle through the three modes of drawing normal vectors.\n", KeyAction::CycleNormalMode, "normal mode (n)"},
    {GLFW_KEY_ESCAPE, ShiftRule::Either,  "Escape", "Press ESCAPE to exit.\n", KeyAction::Close, nullptr},
};
// clang-format on

bool ShiftMatches(ShiftRule rule, bool shift) {
    // With Either ruled out, two booleans are compared: for Without and no Shift, false == false
    // matches; for With and no Shift, true == false does not.
    return rule == ShiftRule::Either || (rule == ShiftRule::With) == shift;
}

}  // namespace

// The count follows from the array's size, so adding a row needs no change here.
KeyTable Keys() { return {keyRows, static_cast<int>(sizeof keyRows / sizeof keyRows[0])}; }

const KeyRow* FindKey(int key, bool shift) {
    for (const KeyRow& row : Keys()) {
        if (row.key == key && ShiftMatches(row.shift, shift)) {
            return &row;
        }
    }
    return nullptr;
}

const KeyRow* FindKeyEvent(int key, int action, int mods) {
    // Only releases are dropped, so a held key acts again at each repeat, toggles included.
    if (action == GLFW_RELEASE) {
        return nullptr;
    }
    // Other modifier bits are ignored: Ctrl+R finds the same row as R.
    return FindKey(key, (mods & GLFW_MOD_SHIFT) != 0);
}

void PrintKeyGuide() {
    std::fputs("------------------------------\n", stdout);
    for (const KeyRow& row : Keys()) {
        // fputs adds no newline, so each row's text carries its own. The Left row's text ends in
        // three spaces after its newline, which indent the line printed next, that of 'r'.
        if (row.guideLine != nullptr) {
            std::fputs(row.guideLine, stdout);
        }
    }
}

