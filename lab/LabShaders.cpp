/*
 * Builds the inspector's two shader programs at the first request and hands out the same pair
 * afterwards. GetLabPrograms runs Build until it succeeds or fails for good, and the file-wide
 * state remembers which. Build needs a current GL context, and so does the first call.
 */
#include "LabShaders.h"

#include "GlShaderMgr.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* labGlslName = "KelmiraLab.glsl (built into the Lab)";
constexpr const char* positionVertex = "kelmiraLab_positionVertex";
constexpr const char* idFragment = "kelmiraLab_idFragment";
constexpr const char* outlineFragment = "kelmiraLab_outlineFragment";

// The programs once built, and how building went.
struct LabShaderState {
    bool built = false;
    bool failed = false;         // for good: the text or the GL
    bool clashReported = false;  // a name taken by Kelmira.glsl was reported; tried again each time
    LabPrograms programs{};
} state;

// Returns 0 when either block does not compile, without trying to link.
GLuint Link(const char* vertex, const char* fragment) {
    const char* const v[1] = {vertex};
    const char* const f[1] = {fragment};
    const GLuint shaders[2] = {GlShaderMgr::CompileShader(1, v), GlShaderMgr::CompileShader(1, f)};
    if (shaders[0] == 0 || shaders[1] == 0) {
        return 0;
    }
    return GlShaderMgr::LinkShaderProgram(2, shaders);
}

bool Build(LabPrograms& p) {
    // The registry holds the student's blocks too: a name of theirs would be
    // found before ours.
    for (const char* name : {positionVertex, idFragment, outlineFragment}) {
        // An index equal to the count means the name was not found. This test has to run before
        // the Lab's own text is loaded, which brings in these same names. A clash returns with
        // failed still false, so the next call looks again.
        if (GlShaderMgr::FindShdrInfo(name) != GlShaderMgr::NumShdrInfo()) {
            if (!state.clashReported) {
                std::fprintf(stderr,
                             "KelmiraLab: Kelmira.glsl has a block named %s, a name of the Lab's own; the inspector "
                             "cannot pick or outline until that block is renamed.\n",
                             name);
                state.clashReported = true;
            }
            return false;
        }
    }
    // Set ahead of the work so that each early return below leaves it true; only the end of a full
    // build clears it.
    state.failed = true;  // from here on, whatever goes wrong stays wrong
    if (!GlShaderMgr::LoadShaderText(kelmiraLabGlsl, labGlslName)) {
        std::fprintf(stderr, "KelmiraLab: the inspector's shaders could not be read; it cannot pick or outline.\n");
        return false;
    }
    p.id = Link(positionVertex, idFragment);
    p.outline = Link(positionVertex, outlineFragment);
    if (p.id == 0 || p.outline == 0) {
        std::fprintf(stderr, "KelmiraLab: the inspector's shaders did not build; it cannot pick or outline.\n");
        return false;
    }
    // Locations belong to one linked program, so each program's are asked for separately even
    // where the uniform names match.
    p.idProjection = glGetUniformLocation(p.id, "projectionMatrix");
    p.idModelview = glGetUniformLocation(p.id, "modelviewMatrix");
    p.idPartCode = glGetUniformLocation(p.id, "partCode");
    p.idDrawCode = glGetUniformLocation(p.id, "drawCode");
    p.outlineProjection = glGetUniformLocation(p.outline, "projectionMatrix");
    p.outlineModelview = glGetUniformLocation(p.outline, "modelviewMatrix");
    p.outlineColor = glGetUniformLocation(p.outline, "outlineColor");
    state.failed = false;
    return true;
}

}  // namespace

// Null means no picking or outlining for now; callers must check for it. Otherwise the pointer is
// to static storage and is not the caller's to free.
const LabPrograms* GetLabPrograms() {
    if (!state.built && !state.failed) {
        state.built = Build(state.programs);
    }
    return state.built ? &state.programs : nullptr;
}
