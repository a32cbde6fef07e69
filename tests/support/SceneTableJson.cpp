// Prints the program's scene table as JSON, for the end-to-end tests, which
// look for the parts in pictures by the colours the program really draws:
//   {"parts": [{"name": "floor", "mesh": "floor", "color": [1, 0.400000006, 0.400000006],
//               "group": "ground", "passes": ["plain", "normals"]}, ...]}
// Colours are the floats as drawn, to the last digit. No GL, no window.
#include "SceneParts.h"

#include <cstdio>

namespace {

void PrintString(const char* text) {
    std::putchar('"');
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '"' || *c == '\\') {
            std::putchar('\\');
        }
        std::putchar(*c);
    }
    std::putchar('"');
}

}  // namespace

int main() {
    std::printf("{\"parts\": [");
    const char* separator = "\n";
    for (const ScenePart& part : SceneParts()) {
        std::printf("%s  {\"name\": ", separator);
        PrintString(part.name);
        std::printf(", \"mesh\": ");
        PrintString(part.mesh->name);
        std::printf(", \"color\": [%.9g, %.9g, %.9g], \"group\": \"%s\", \"passes\": [", part.color.r, part.color.g,
                    part.color.b, part.group == SceneGroup::Ground ? "ground" : "figure");
        const char* passSeparator = "";
        if ((part.passes & plainPass) != 0) {
            std::printf("\"plain\"");
            passSeparator = ", ";
        }
        if ((part.passes & normalsPass) != 0) {
            std::printf("%s\"normals\"", passSeparator);
        }
        std::printf("]}");
        separator = ",\n";
    }
    std::printf("\n]}\n");
    return 0;
}
