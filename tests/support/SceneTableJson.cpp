// Prints the program's scene table as JSON, for the end-to-end tests, which
// look for the parts in pictures by the colours the program really draws:
//   {"parts": [{"name": "floor", "mesh": "floor", "color": [1, 0.400000006, 0.400000006],
//               "group": "ground", "passes": ["plain", "normals"]}, ...]}
// Colours are the floats as drawn, to the last digit. No GL, no window.
#include "JsonText.h"
#include "SceneParts.h"

#include <cstdio>
#include <string>

int main() {
    std::string out = "{\"parts\": [";
    const char* separator = "\n";
    for (const ScenePart& part : SceneParts()) {
        out += separator;
        out += "  {\"name\": " + JsonString(part.name);
        out += ", \"mesh\": " + JsonString(part.mesh->name);
        out += ", \"color\": [" + JsonFloat(part.color.r) + ", " + JsonFloat(part.color.g) + ", " +
               JsonFloat(part.color.b) + "]";
        out += part.group == SceneGroup::Ground ? ", \"group\": \"ground\"" : ", \"group\": \"figure\"";
        out += ", \"passes\": [";
        const char* passSeparator = "";
        if ((part.passes & plainPass) != 0) {
            out += "\"plain\"";
            passSeparator = ", ";
        }
        if ((part.passes & normalsPass) != 0) {
            out += passSeparator;
            out += "\"normals\"";
        }
        out += "]}";
        separator = ",\n";
    }
    out += "\n]}\n";
    std::fputs(out.c_str(), stdout);
    return 0;
}
