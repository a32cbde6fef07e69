// Prints the key tables as docs/lab.md lists them, for its test: each name
// --keys takes with the line that says what the key does, the program's key
// guide line (null where the row above's line tells it too) and the Lab's
// line of the usage text:
//   {"keys": [{"name": "Left", "line": "Use Arrow Keys ..."}, {"name": "Right", "line": null}, ...],
//    "lab keys": [{"name": "F1", "line": "hides the panels and shows them again"}, ...]}
// No GL, no window.
#include "JsonText.h"
#include "KeyTable.h"
#include "LabKeys.h"

#include <cstdio>
#include <string>

namespace {

std::string Row(const char* name, const char* line) {
    return std::string("{\"name\": ") + JsonString(name) + ", \"line\": " + (line ? JsonString(line) : "null") + "}";
}

std::string ProgramRows() {
    std::string out = "[";
    const char* separator = "";
    for (const KeyRow& row : Keys()) {
        out += separator + Row(row.name, row.guideLine);
        separator = ",\n  ";
    }
    return out + "]";
}

std::string LabRows() {
    std::string out = "[";
    const char* separator = "";
    for (const LabKeyRow& row : LabKeys()) {
        out += separator + Row(row.name, row.does);
        separator = ",\n  ";
    }
    return out + "]";
}

}  // namespace

int main() {
    const std::string out = "{\"keys\": " + ProgramRows() + ",\n \"lab keys\": " + LabRows() + "}\n";
    std::fputs(out.c_str(), stdout);
    return 0;
}
