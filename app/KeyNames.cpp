/*
 * Turns typed key names into key codes with modifier bits, and digit strings into bounded
 * integers. ParseKeyList cuts its text at spaces and gives each name to ParseKeyName, which tries
 * the key table, then the caller's own names, then single letters; the first match wins.
 */
#include "KeyNames.h"

#include "KeyTable.h"

#define GLFW_INCLUDE_NONE  // the key codes only: no GL header, no GLFW call
#include <GLFW/glfw3.h>

bool ParseKeyName(const std::string& name, KeyPress& key, MoreKeyNames more) {
    for (const KeyRow& row : Keys()) {
        if (name == row.name) {
            // A row that takes either Shift state gives no Shift bit: "r" is the plain key, while
            // "R" matches no row and is left to the letters below.
            key = {row.key, row.shift == ShiftRule::With ? GLFW_MOD_SHIFT : 0};
            return true;
        }
    }
    int code = 0;
    if (more != nullptr && more(name, code)) {
        key = {code, 0};
        return true;
    }
    // Any other letter is that key, upper case with Shift ("R" is Shift+r),
    // the keys the program ignores included.
    if (name.size() != 1) {
        return false;
    }
    const char c = name[0];
    if (c >= 'a' && c <= 'z') {
        key = {GLFW_KEY_A + (c - 'a'), 0};
        return true;
    }
    if (c >= 'A' && c <= 'Z') {
        key = {GLFW_KEY_A + (c - 'A'), GLFW_MOD_SHIFT};
        return true;
    }
    return false;
}

bool ParseKeyList(const std::string& text, std::vector<KeyPress>& keys, std::string& error, MoreKeyNames more) {
    // Emptied first, so blank text gives true and no keys; after a failure the list holds the keys
    // before the unknown name.
    keys.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        if (text[start] == ' ') {
            ++start;
            continue;
        }
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string name = text.substr(start, end - start);
        KeyPress key{};
        if (!ParseKeyName(name, key, more)) {
            error = "unknown key name '" + name + "'";
            return false;
        }
        keys.push_back(key);
        start = end;
    }
    return true;
}

bool ParseWholeNumber(const std::string& text, int min, int max, int& value) {
    // Nine digits reach 999999999 at most, which fits even a 32-bit long, so the sum below cannot
    // overflow. Leading zeros count towards the nine.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    long v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + (c - '0');
    }
    if (v < min || v > max) {
        return false;
    }
    value = static_cast<int>(v);
    return true;
}
