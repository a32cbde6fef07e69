#include "SceneSetup.h"

#include "AppState.h"
#include "Camera.h"
#include "FloorSurfaceMesh.h"
#include "GlErrors.h"
#include "GlShaderMgr.h"
#include "SceneParts.h"
#include "ShaderPrograms.h"
#include "ShaderReload.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The start-up build: reads Kelmira.glsl from the working directory, then
// compiles, links and installs both programs and reports GL errors, and
// hands the build to live editing (NoteStartUpBuild). A bad file leaves the
// affected programs 0; nothing here stops the program.
void BuildShaderPrograms() {
    // The manager's messages are kept for the status as well as printed.
    std::vector<std::string> managerLines;
    GlShaderMgr::SetMessageLog(&managerLines);
    GlShaderMgr::LoadShaderSource("Kelmira.glsl");  // a failure leaves the programs 0
    BuildRules rules;
    rules.refused = CheckBlocksAtStartUp();  // only text that would crash the driver
    const ShaderPrograms built = CompileAndLinkPrograms(rules);
    GlShaderMgr::SetMessageLog(nullptr);
    InstallPrograms(built);
    ReportGlErrors();
    NoteStartUpBuild(managerLines);
}

}  // namespace

void SetFigureResolution() {
    for (const SceneMesh* mesh : SceneMeshes()) {
        if (mesh->followResolution != nullptr) {
            mesh->followResolution();
        }
    }
}

void SetMeshResolution(int n) {
    meshResolution = std::clamp(n, minMeshResolution, maxMeshResolution);
    BuildFloorMesh();
    BuildSurfaceMesh();
    ReportGlErrors();
    SetFigureResolution();
}

void SetupScene() {
    InitializeFloorAndSurfaceBuffers();
    // Going through the setter clamps the initial value too, and fills the buffers created just
    // above.
    SetMeshResolution(meshResolution);
    for (const SceneMesh* mesh : SceneMeshes()) {
        if (mesh->initialize != nullptr) {
            mesh->initialize();
        }
    }
    ReportGlErrors();

    UpdateViewMatrix();
    ReportGlErrors();

    BuildShaderPrograms();
}

void ReleaseScene() {
    for (const SceneMesh* mesh : SceneMeshes()) {
        if (mesh->release != nullptr) {
            mesh->release();
        }
    }
}
