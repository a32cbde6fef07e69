/*
 * Builds the scene for the CPU pick from the program's current state. MakeScenePick walks the
 * parts table, takes each drawn part's matrix, and has MeshCorners generate that mesh's vertices
 * and indices again in memory. Strips are unrolled into separate triangles and interleaved arrays
 * split into positions and normals, the form PickMesh holds. The result is a snapshot: a later
 * change of camera, resolution or settings needs a new one.
 */
#include "ScenePick.h"

#include "AppState.h"
#include "Camera.h"
#include "FloorSurfaceGeometry.h"
#include "InspectMath.h"
#include "SceneParts.h"
#include "SceneSetup.h"

#include <cstdint>
#include <cstring>

namespace {

// n strips of `length` indices, one after another, as triangles.
void StripTriangles(const std::vector<std::uint32_t>& indices, int n, int length, std::vector<unsigned>& out) {
    // Copied because StripTriangle is given a pointer to unsigned. The indices must hold at least
    // n * length entries.
    const std::vector<unsigned> all(indices.begin(), indices.end());
    for (int s = 0; s < n; ++s) {
        const unsigned* strip = &all[static_cast<size_t>(s * length)];
        // A strip of 5 indices gives 3 triangles, and none spans two strips.
        for (int k = 0; k + 2 < length; ++k) {
            unsigned t[3];
            StripTriangle(strip, k, t);
            out.insert(out.end(), t, t + 3);
        }
    }
}

// Positions and normals of an interleaved (x, y, z, nx, ny, nz) array.
void Split(const std::vector<float>& interleaved, PickMesh& mesh) {
    // Six floats are taken at a time; an incomplete vertex at the end is left out.
    for (size_t i = 0; i + 5 < interleaved.size(); i += 6) {
        mesh.positions.insert(mesh.positions.end(), &interleaved[i], &interleaved[i] + 3);
        mesh.normals.insert(mesh.normals.end(), &interleaved[i + 3], &interleaved[i + 3] + 3);
    }
}

template <typename Geom>
void GeomCorners(Geom& geom, PickMesh& mesh) {
    std::vector<float> interleaved(static_cast<size_t>(6 * geom.GetNumVertices(false)));
    std::vector<unsigned> indices(static_cast<size_t>(geom.GetNumElements()));
    // Offsets 0 and 3 with a stride of 6 give the layout Split reads. The buffers are sized
    // beforehand because only raw pointers are passed.
    geom.FillBuffers(interleaved.data(), indices.data(), 0, 3, -1, 6);
    Split(interleaved, mesh);
    mesh.triangles = indices;
}

// The mesh's corners and triangles as its buffers hold them; false for a
// mesh this does not know.
bool MeshCorners(const SceneMesh& sceneMesh, PickMesh& mesh) {
    const int n = meshResolution;
    if (std::strcmp(sceneMesh.name, "floor") == 0) {
        // The floor's array goes straight into positions and normals stay empty, which PickPixel
        // reports as hasNormals false.
        mesh.positions.resize(static_cast<size_t>(floorFloatsPerVertex * FloorNumVertices(n)));
        GenerateFloorVertices(n, mesh.positions.data(), static_cast<int>(mesh.positions.size()));
        std::vector<std::uint32_t> indices(static_cast<size_t>(FloorNumIndices(n)));
        GenerateFloorIndices(n, indices.data(), static_cast<int>(indices.size()));
        StripTriangles(indices, n, FloorStripLength(n), mesh.triangles);
        return true;
    }
    if (std::strcmp(sceneMesh.name, "surface") == 0) {
        std::vector<float> interleaved(static_cast<size_t>(surfaceFloatsPerVertex * SurfaceNumVertices(n)));
        GenerateSurfaceVertices(n, interleaved.data(), static_cast<int>(interleaved.size()));
        Split(interleaved, mesh);
        std::vector<std::uint32_t> indices(static_cast<size_t>(SurfaceNumIndices(n)));
        GenerateSurfaceIndices(n, indices.data(), static_cast<int>(indices.size()));
        StripTriangles(indices, n, SurfaceStripLength(n), mesh.triangles);
        return true;
    }
    if (std::strcmp(sceneMesh.name, "sphere") == 0) {
        // The sphere and cylinder indices are used as triangles directly, with no strips to
        // unroll.
        GeomCorners(figureSphere, mesh);
        return true;
    }
    if (std::strcmp(sceneMesh.name, "cylinder") == 0) {
        GeomCorners(figureCylinder, mesh);
        return true;
    }
    return false;
}

}  // namespace

bool MakeScenePick(int width, int height, PickScene& scene) {
    // On this return the caller's scene is untouched.
    if (wireframeOn || normalMode == 1) {
        return false;
    }
    PickScene made;
    made.projection = AsUploaded(projMatrix);
    made.viewport = {0, 0, width, height};
    made.cullBackFaces = cullBackFacesOn;
    const SceneTable<ScenePart> parts = SceneParts();
    // The ground's parts, then the figure's, as a pass draws them.
    for (const SceneGroup group : {SceneGroup::Ground, SceneGroup::Figure}) {
        // The whole table is walked once per group, because the order of made.meshes settles ties
        // at equal depth.
        for (int i = 0; i < parts.count; ++i) {
            const ScenePart& part = parts[i];
            if (part.group != group || (part.passes & plainPass) == 0) {
                continue;
            }
            PickMesh mesh;
            // The row in the parts table, not the place in made.meshes: skipped parts make the two
            // differ.
            mesh.part = i;
            mesh.modelview = AsUploaded(PartModelview(part));
            // A part whose mesh name is unknown is left out, and the rest of the scene is still
            // made.
            if (MeshCorners(*part.mesh, mesh)) {
                made.meshes.push_back(std::move(mesh));
            }
        }
    }
    // Moved in only once complete, so the caller does not see a half-built scene.
    scene = std::move(made);
    return true;
}
