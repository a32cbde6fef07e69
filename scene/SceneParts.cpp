#include "SceneParts.h"

#include "Camera.h"
#include "FigureMeshes.h"
#include "FloorSurfaceGeometry.h"
#include "FloorSurfaceMesh.h"
#include "Pi.h"

#include <cstring>

namespace {

// ---- placements: where each part stands ----

// The surface's centre at (2.5, 0.65, 2.5), a disc of radius 0.4 * 2.7 pi.
void PlaceSurface(MatR4& m) {
    m.PostTranslate(2.5, 0.65, 2.5);
    m.PostScale(0.4, 0.5, 0.4);
}

// The figure stands on its base point (-2.5, 2, -2.5); its parts are placed
// from there.
void PlaceOnFigureBase(MatR4& m) { m.PostTranslate(-2.5, 2.0, -2.5); }

// At z = +0.3 from the base point, tilted by -30 degrees about z.
void PlaceFirstCylinder(MatR4& m) {
    PlaceOnFigureBase(m);
    m.PostTranslate(0, 0, 0.3);
    m.PostRotate(-pi / 6, 0, 0, 1);
    m.PostScale(0.4, 2.0, 0.2);
}

// At z = -0.3 from the base point, tilted by +30 degrees about z.
void PlaceSecondCylinder(MatR4& m) {
    PlaceOnFigureBase(m);
    m.PostTranslate(0, 0, -0.3);
    m.PostRotate(pi / 6, 0, 0, 1);
    m.PostScale(0.4, 2.0, 0.2);
}

// Circling the vertical through the base point at distance 1.8, one turn
// per unit of animPhase, flattened to 0.5 by 0.2 by 1.
void PlaceSphere(MatR4& m) {
    PlaceOnFigureBase(m);
    m.PostRotate(animPhase * twoPi, 0, 1, 0);
    m.PostTranslate(0, 0, 1.8);
    m.PostScale(0.5, 0.2, 1.0);
}

// ---- the meshes ----

MeshSize FloorSize() {
    const int n = meshResolution;
    return {FloorNumVertices(n), n * (FloorStripLength(n) - 2)};
}
MeshSize SurfaceSize() {
    const int n = meshResolution;
    return {SurfaceNumVertices(n), n * (SurfaceStripLength(n) - 2)};
}
const GlGeomCounts& FloorGlCounts() { return floorGlCounts; }
const GlGeomCounts& SurfaceGlCounts() { return surfaceGlCounts; }

// The frame's draw calls of the floor and the surface (the figure's meshes
// count theirs in geomDrawsThisFrame).
struct StripDraws {
    int floor = 0;
    int surface = 0;
} stripDraws;

// The strips, created and rebuilt by FloorSurfaceMesh; their GL objects end with the context.
// clang-format off
const SceneMesh floorMesh = {"floor", BindFloor, DrawFloorStrips, nullptr, nullptr, nullptr, FloorSize,
                             FloorGlCounts, &stripDraws.floor};
const SceneMesh surfaceMesh = {"surface", BindSurface, DrawSurfaceStrips, nullptr, nullptr, nullptr, SurfaceSize,
                               SurfaceGlCounts, &stripDraws.surface};
// clang-format on
const SceneMesh sphereMesh = GeomMesh<figureSphere>("sphere");
const SceneMesh cylinderMesh = GeomMesh<figureCylinder>("cylinder");

// In the order they are set up: the sphere before the cylinder.
const SceneMesh* const programMeshes[] = {&floorMesh, &surfaceMesh, &sphereMesh, &cylinderMesh};

// ---- the parts, in the order each pass draws them ----

// clang-format off
const ScenePart programParts[] = {
    // name             mesh           colour (r, g, b)     placement            group               passes
    {"floor",           &floorMesh,    {1.0f, 0.4f, 0.4f},  nullptr,             SceneGroup::Ground, everyPass},
    {"surface",         &surfaceMesh,  {1.0f, 0.8f, 0.4f},  PlaceSurface,        SceneGroup::Ground, everyPass},
    {"first cylinder",  &cylinderMesh, {0.4f, 0.9f, 0.4f},  PlaceFirstCylinder,  SceneGroup::Figure, everyPass},
    {"second cylinder", &cylinderMesh, {0.4f, 0.9f, 0.4f},  PlaceSecondCylinder, SceneGroup::Figure, everyPass},
    {"sphere",          &sphereMesh,   {0.6f, 0.4f, 1.0f},  PlaceSphere,         SceneGroup::Figure, everyPass},
};
// clang-format on

template <typename Row, int count>
constexpr SceneTable<Row> TableOf(const Row (&rows)[count]) {
    return {rows, count};
}

// The tables in use.
struct Tables {
    SceneTable<ScenePart> parts = TableOf(programParts);
    SceneTable<const SceneMesh*> meshes = TableOf(programMeshes);
} tables;

}  // namespace

SceneTable<ScenePart> SceneParts() { return tables.parts; }

SceneTable<const SceneMesh*> SceneMeshes() { return tables.meshes; }

void UseSceneTables(SceneTable<ScenePart> parts, SceneTable<const SceneMesh*> meshes) {
    tables.parts = parts;
    tables.meshes = meshes;
}

const ScenePart* FindScenePart(const char* name) {
    for (const ScenePart& part : SceneParts()) {
        if (std::strcmp(part.name, name) == 0) {
            return &part;
        }
    }
    return nullptr;
}

MatR4 PartModelview(const ScenePart& part) {
    MatR4 m = viewMatrix;
    if (part.place != nullptr) {
        part.place(m);
    }
    return m;
}
