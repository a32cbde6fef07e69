#include "CoverageCheck.h"

#include "AppState.h"
#include "ConsoleText.h"
#include "ProbeSites.h"
#include "Inspector.h"
#include "SceneCoverage.h"
#include "ShaderReload.h"

#include "GlEntryPoints.h"

#include <cstdio>
#include <string>

namespace {

struct CoverageCheck {
    double checkedBuild = -1;  // the lastLoadTime of the build last checked
    GLuint query = 0;
    bool counting = false;  // the query is around this frame's RenderFrame
    bool pending = false;   // its result not read yet
} check;

}  // namespace

void BeginCoverageCheck() {
    const ShaderFileStatus& status = GetShaderFileStatus();
    const bool newBuild = status.lastLoadTime >= 0 && status.lastLoadTime != check.checkedBuild;
    // A frame stepped short of its last draw leaves pixels out on purpose: wait for a whole one.
    if (!newBuild || check.pending || (InspectMode() && !EveryDrawChosen())) {
        return;
    }
    check.checkedBuild = status.lastLoadTime;
    if (check.query == 0) {
        glGenQueries(1, &check.query);
    }
    glBeginQuery(GL_ANY_SAMPLES_PASSED, check.query);
    check.counting = true;
}

void EndCoverageCheck() {
    if (check.counting) {
        glEndQuery(GL_ANY_SAMPLES_PASSED);
        check.counting = false;
        check.pending = true;
    }
}

void ReadCoverageCheck(bool wait) {
    if (!check.pending) {
        return;
    }
    GLuint available = 0;
    if (!wait) {
        glGetQueryObjectuiv(check.query, GL_QUERY_RESULT_AVAILABLE, &available);
        if (available == 0) {
            return;  // the next frame looks again
        }
    }
    GLuint anySamples = 0;
    glGetQueryObjectuiv(check.query, GL_QUERY_RESULT, &anySamples);
    check.pending = false;
    if (anySamples == 0) {
        std::printf("%s\n", EscapeControlBytes(UncoveredSceneLine(ModeGlPositionLine(normalMode))).c_str());
        std::fflush(stdout);
    }
}
