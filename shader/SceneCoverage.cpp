/*
 * Picks the vertex block for a normal mode, finds the last gl_Position assignment in a body by
 * asking FindProbeSite about one line after another, and words the message that points to it.
 */
#include "SceneCoverage.h"

#include "ShaderProbe.h"

#include <algorithm>

const char* CoverageVertexBlock(int normalMode) {
    return normalMode == 1 ? "vertexShader_PosColorNormalInfo" : "vertexShader_PosColorOnly2";
}

unsigned GlPositionLine(std::string_view body, unsigned beginLine) {
    const auto lines = static_cast<unsigned>(std::count(body.begin(), body.end(), '\n'));
    unsigned found = 0;
    for (unsigned line = 1; line <= lines; ++line) {
        // The probe's own statement finding: what it would probe on that line.
        const ProbeSite site = FindProbeSite(body, line, beginLine);
        if (site.error.empty() && site.variable == "gl_Position") {
            found = beginLine + line;
        }
    }
    return found;
}

std::string UncoveredSceneLine(unsigned glPositionLine) {
    std::string text = "the scene's parts cover no pixel of the picture: probe gl_Position";
    if (glPositionLine != 0) {
        text += " (line " + std::to_string(glPositionLine) + ")";
    }
    return text + " to see where they go";
}
