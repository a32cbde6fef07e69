// Key names, as the Lab's --keys and the page's address give them, parsed in
// one place with the key table (KeyTable.h), without GL or a window:
// a row's name is its key ("Left", "m", "M": Shift+m); any other single
// letter is that key, upper case meaning with Shift ("R" is Shift+r). A
// program with keys of its own (the Lab's F1, F2, F12) passes their names too.
// Also the whole numbers both take (--frames, &frames=).
#pragma once

#include <string>
#include <vector>

// One key press as GLFW reports it: a GLFW_KEY_* code and GLFW_MOD_* bits.
struct KeyPress {
    int key;
    int mods;
    bool operator==(const KeyPress& o) const { return key == o.key && mods == o.mods; }
};

// A program's own keys beyond the key table: the key code of a name, or false.
using MoreKeyNames = bool (*)(const std::string& name, int& key);

// "M" -> Shift+m, "Left" -> the left arrow; false for any other name.
bool ParseKeyName(const std::string& name, KeyPress& key, MoreKeyNames more = nullptr);

// Space-separated key names; false if one is unknown, with
// "unknown key name 'NAME'" in `error`.
bool ParseKeyList(const std::string& text, std::vector<KeyPress>& keys, std::string& error,
                  MoreKeyNames more = nullptr);

// The most frames a scripted run draws (the Lab's --frames, the page's
// &frames=), and the largest side of its picture (--size, &size=).
constexpr int maxScriptedFrames = 100000;
constexpr int maxPictureSide = 8192;

// Digits only, no sign, within [min, max].
bool ParseWholeNumber(const std::string& text, int min, int max, int& value);
