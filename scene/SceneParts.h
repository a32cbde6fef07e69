// The scene as two tables: the meshes, and the parts drawn with them. The
// set-up, the frame, the Lab's panels and numbers and the tests all read these
// tables, so a row added here is built, drawn in every pass, listed with its
// matrix and counted, with no other change. The rows refer to the program's
// plain globals (floorVao, figureSphere, viewMatrix, animPhase, ...).
//
// Conventions
// - World coordinates: y is up; the floor is the square -5..5 in x and z on
//   y = 0; the camera circles the point (0, 3.5, 0) at distance 29 and starts
//   on the +z side, a little above (Camera.h).
// - A part's modelview is viewMatrix post-multiplied by its placement, so of
//   the transforms a placement applies the one written last acts first on the
//   part's own coordinates (MatR4's Post* operations).
// - Colours are red, green and blue from 0 to 1, given to the shaders as the
//   constant colour attribute; the plain program shades them by 0.3 (ambient
//   light alone) to 1 (Kelmira.glsl). A part of the same colour as the part
//   drawn just before it in the pass sets no colour of its own: the two
//   cylinders share one.
// - Each pass draws the ground's parts in table order, reports GL errors,
//   advances the animation one step, then draws the figure's parts in table
//   order (DrawScene, DrawFigure).
// - The floor and surface meshes are created and rebuilt by FloorSurfaceMesh;
//   every other mesh is set up from the mesh table at start-up and follows
//   meshResolution from then on. Every mesh a part draws is in the mesh table.
//
// A row of the parts table, and what each column means:
//
//   {"sphere", &sphereMesh, {0.6f, 0.4f, 1.0f}, PlaceSphere, SceneGroup::Figure, everyPass}
//     |         |            |                   |            |                   passes it is drawn in
//     |         |            |                   |            drawn after the animation's step
//     |         |            |                   its transforms after the view; nullptr: none
//     |         |            its colour (r, g, b)
//     |         the mesh it draws
//     its name in the Lab's matrices panel and in the tests
#pragma once

#include "AppState.h"
#include "GlGeomCounts.h"
#include "GlGeomCylinder.h"
#include "GlGeomSphere.h"
#include "LinearR4.h"

struct Color {
    float r, g, b;
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color& o) const { return !(*this == o); }
};

struct MeshSize {
    int vertices;
    int triangles;
};

// One mesh: how a part draws it, how it is set up, and what it has done in GL.
struct SceneMesh {
    const char* name;                   // as the Lab's meshes panel shows it
    void (*bind)();                     // before a part's colour (the strips' vertex array); nullptr: nothing
    int (*draw)();                      // after a part's modelview; returns the glDrawElements calls it made
    void (*followResolution)();         // takes meshResolution, to be built at the next draw; nullptr: rebuilt at once
    void (*initialize)();               // at set-up: attribute locations and the first upload; nullptr: done elsewhere
    void (*release)();                  // before the context goes: deletes its GL objects; nullptr: they go with it
    MeshSize (*size)();                 // at the current resolution
    const GlGeomCounts& (*glCounts)();  // its draw calls and uploads, counted where they are made
    int* drawsThisFrame;                // the frame's draw calls of the mesh, counted by the frame
};

enum class SceneGroup {
    Ground,  // drawn first in each pass
    Figure,  // drawn after the animation's step
};

// The passes of the normal modes: mode 0 is a plain pass, mode 1 a normals
// pass, mode 2 a normals pass and then a plain one.
enum ScenePass : unsigned { plainPass = 1, normalsPass = 2 };
constexpr unsigned everyPass = plainPass | normalsPass;

struct ScenePart {
    const char* name;
    const SceneMesh* mesh;
    Color color;
    void (*place)(MatR4& modelview);  // post-multiplies its transforms; nullptr: the view itself
    SceneGroup group;
    unsigned passes;  // ScenePass bits
};

// A table: rows in order, not owned.
template <typename Row>
struct SceneTable {
    const Row* rows;
    int count;
    const Row* begin() const { return rows; }
    const Row* end() const { return rows + count; }
    const Row& operator[](int i) const { return rows[i]; }
};

// The tables the scene is drawn from: the program's own, unless a test has
// given others.
SceneTable<ScenePart> SceneParts();
SceneTable<const SceneMesh*> SceneMeshes();

// For a test that adds rows: from now on the scene is drawn from these tables
// (typically the program's rows and its own). Call before the start-up, which
// sets the meshes up; the rows must outlive their use.
void UseSceneTables(SceneTable<ScenePart> parts, SceneTable<const SceneMesh*> meshes);

// The part of this name in SceneParts(); null when there is none.
const ScenePart* FindScenePart(const char* name);

// viewMatrix with the part's placement: the matrix the frame uploads for it.
MatR4 PartModelview(const ScenePart& part);

// ---- the figure's meshes: a global object of a mesh class from geom/ ----
//
// A mesh class has InitializeAttribLocations(pos, normal, texture), Render(),
// GetNumVertices(), GetNumElements(), GetGlCounts() and ReleaseGlObjects(), as
// GlGeomSphere has, and draws through GlGeomCommon's DrawMesh. Its
// SetResolution, if it has one, takes meshResolution for each of its one, two
// or three counts; a class without one keeps its single size.

template <int rank>
struct ResolutionRank : ResolutionRank<rank - 1> {};
template <>
struct ResolutionRank<0> {};

template <typename Geom>
auto SetResolutionCounts(Geom& geom, int n, ResolutionRank<3>) -> decltype(geom.SetResolution(n, n, n)) {
    geom.SetResolution(n, n, n);
}
template <typename Geom>
auto SetResolutionCounts(Geom& geom, int n, ResolutionRank<2>) -> decltype(geom.SetResolution(n, n)) {
    geom.SetResolution(n, n);
}
template <typename Geom>
auto SetResolutionCounts(Geom& geom, int n, ResolutionRank<1>) -> decltype(geom.SetResolution(n)) {
    geom.SetResolution(n);
}
template <typename Geom>
void SetResolutionCounts(Geom&, int, ResolutionRank<0>) {}

template <typename Geom>
void FollowResolution(Geom& geom, int n) {
    SetResolutionCounts(geom, n, ResolutionRank<3>{});
}

template <auto& geom>
int DrawCountedGeom() {
    const long long before = geom.GetGlCounts().drawCalls;
    geom.Render();
    return static_cast<int>(geom.GetGlCounts().drawCalls - before);
}
template <auto& geom>
void FollowMeshResolution() {
    FollowResolution(geom, meshResolution);
}
template <auto& geom>
void InitializeGeom() {
    geom.InitializeAttribLocations(posAttribLoc, normalAttribLoc, -1);
}
template <auto& geom>
void ReleaseGeom() {
    geom.ReleaseGlObjects();
}
template <auto& geom>
MeshSize GeomSize() {
    return {geom.GetNumVertices(), geom.GetNumElements() / 3};
}
template <auto& geom>
const GlGeomCounts& GeomGlCounts() {
    return geom.GetGlCounts();
}
template <auto& geom>
inline int geomDrawsThisFrame = 0;

// The mesh row of a mesh class's global (GlGeomSphere, GlGeomCylinder, or one
// of your own in geom/): positions and normals, no texture coordinates, at
// meshResolution.
//   GlGeomSphere secondSphere(6, 6);
//   const SceneMesh secondSphereMesh = GeomMesh<secondSphere>("second sphere");
template <auto& geom>
constexpr SceneMesh GeomMesh(const char* name) {
    return {name,
            nullptr,
            &DrawCountedGeom<geom>,
            &FollowMeshResolution<geom>,
            &InitializeGeom<geom>,
            &ReleaseGeom<geom>,
            &GeomSize<geom>,
            &GeomGlCounts<geom>,
            &geomDrawsThisFrame<geom>};
}
