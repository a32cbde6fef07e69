#include "SceneSetup.h"

#include "AppState.h"
#include "Camera.h"
#include "FloorSurfaceMesh.h"
#include "GlErrors.h"
#include "SceneParts.h"
#include "ShaderPrograms.h"

#include <algorithm>

GlGeomSphere figureSphere(6, 6);
GlGeomCylinder figureCylinder(1, 1, 1);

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
