// Prints the names --keys takes from the key tables, the program's and the
// Lab's, with their GLFW key codes, for the end-to-end tests (a name that no
// row has is an unknown key, whatever rows the tables hold):
//   {"keys": [{"name": "Left", "key": 263}, ...], "lab keys": [{"name": "F1", "key": 290}, ...]}
// No GL, no window.
#include "JsonText.h"
#include "KeyTable.h"
#include "LabKeys.h"

#include <cstdio>
#include <string>

namespace {

template <typename Row>
std::string Names(KeyRows<Row> rows) {
    std::string out = "[";
    const char* separator = "";
    for (const Row& row : rows) {
        out += separator;
        out += "{\"name\": " + JsonString(row.name) + ", \"key\": " + std::to_string(row.key) + "}";
        separator = ", ";
    }
    return out + "]";
}

}  // namespace

int main() {
    const std::string out = "{\"keys\": " + Names(Keys()) + ",\n \"lab keys\": " + Names(LabKeys()) + "}\n";
    std::fputs(out.c_str(), stdout);
    return 0;
}
