/*
 * Fills the program skeleton's hooks in a table built at compile time, which callers share by
 * reference; hooks not set here keep the skeleton's defaults.
 */
#include "KelmiraProgram.h"

#include "KeyControls.h"
#include "SceneRender.h"
#include "ShaderReload.h"

namespace {

void AfterScene(GLFWwindow* /*window*/) { PrintStartUpReport(false); }  // after every text of start-up's own

constexpr ProgramParts KelmiraParts() {
    ProgramParts parts;
    parts.afterScene = AfterScene;
    parts.frame = RenderFrame;
    parts.onKey = KeyCallback;
    return parts;
}

constexpr ProgramParts kelmira = KelmiraParts();

}  // namespace

const ProgramParts& KelmiraProgram() { return kelmira; }
