/*
 * Fills the skeleton's hooks for Kelmira: the five nulls take StartProgram's defaults, leaving the
 * after-scene, frame and key hooks as its own.
 */
#include "KelmiraProgram.h"

#include "KeyControls.h"
#include "SceneRender.h"
#include "ShaderReload.h"

namespace {

void AfterScene(GLFWwindow* /*window*/) { PrintStartUpReport(false); }  // after every text of start-up's own

const ProgramParts kelmira = {"Kelmira Demo", nullptr, nullptr, nullptr, nullptr, nullptr,
                              AfterScene,     RenderFrame, KeyCallback};

}  // namespace

const ProgramParts& KelmiraProgram() { return kelmira; }
