/*
 * Owns the figure's sphere and cylinder and keeps all meshes at one resolution: SetMeshResolution
 * clamps it, rebuilds floor and surface, then resizes the figure. SetupScene creates the floor and
 * surface buffers first, because the rebuild fills them.
 */
#include "SceneSetup.h"

#include "AppState.h"
#include "Camera.h"
#include "FloorSurfaceMesh.h"
#include "GlErrors.h"
#include "ShaderPrograms.h"

#include <algorithm>

// Starting sizes only; SetupScene replaces them with meshResolution.
GlGeomSphere figureSphere(6, 6);
GlGeomCylinder figureCylinder(1, 1, 1);

namespace {

constexpr int minResolution = 3;
constexpr int maxResolution = 80;

}  // namespace

void SetFigureResolution() {
    figureSphere.SetResolution(meshResolution, meshResolution);
    figureCylinder.SetResolution(meshResolution, meshResolution, meshResolution);
}

void SetMeshResolution(int n) {
    // A request for 81 stays at 80, and one for 2 at 3.
    meshResolution = std::clamp(n, minResolution, maxResolution);
    BuildFloorMesh();
    BuildSurfaceMesh();
    ReportGlErrors();
    SetFigureResolution();
}

void SetupScene() {
    InitializeFloorAndSurfaceBuffers();
    SetMeshResolution(meshResolution);
    figureSphere.InitializeAttribLocations(posAttribLoc, normalAttribLoc, -1);
    figureCylinder.InitializeAttribLocations(posAttribLoc, normalAttribLoc, -1);
    ReportGlErrors();

    UpdateViewMatrix();
    ReportGlErrors();

    BuildShaderPrograms();
}

void ReleaseScene() {
    figureSphere.ReleaseGlObjects();
    figureCylinder.ReleaseGlObjects();
}
