/*
 * Builds a JSON array by appending one object per key row, with its strings written by
 * AppendJsonString. The guide text is carried from row to row, so the table's order decides which
 * guide a row gets.
 */
#include "PageJson.h"

#define GLFW_INCLUDE_NONE  // the key codes only: no GL header, no GLFW call
#include <GLFW/glfw3.h>

#include <cstring>

namespace {

std::string WithoutBlanksAround(const char* text) {
    std::string s(text);
    const char* const blanks = " \t\r\n";
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return std::string();
    }
    // A non-blank character exists here, so the backward search finds one too.
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::string KeyTableJson(KeyTable keys) {
    std::string out = "[";
    // Rows before the first guide line get an empty guide.
    const char* guide = "";
    for (const KeyRow& row : keys) {
        if (row.guideLine != nullptr) {
            guide = row.guideLine;
        }
        // More than the opening bracket means an object is already there and needs a comma after
        // it.
        if (out.size() > 1) {
            out += ',';
        }
        out += "{\"name\":";
        AppendJsonString(out, row.name);
        out += ",\"key\":" + std::to_string(row.key);
        out += ",\"mods\":" + std::to_string(row.shift == ShiftRule::With ? GLFW_MOD_SHIFT : 0);
        out += ",\"label\":";
        if (row.controlLabel == nullptr) {
            out += "null";
        } else {
            AppendJsonString(out, row.controlLabel);
        }
        out += ",\"guide\":";
        AppendJsonString(out, WithoutBlanksAround(guide));
        out += '}';
    }
    out += ']';
    return out;
}
