/*
 * A small software rasterizer with a depth buffer, and a lookup into its result.
 * RasterizePickScene projects each triangle and records, per pixel, the numbers of the mesh and
 * triangle that win. PickPixel reads those numbers and projects that one triangle again for the
 * details. The raster holds no geometry, so PickPixel needs the same unchanged scene the raster
 * was made from.
 */
#include "PagePick.h"

#include <algorithm>
#include <cmath>

namespace {

// Projects triangle t's corners, in index order. Both passes use it, so a pick's vertices are
// those the raster tested.
void Corners(const PickScene& scene, const PickMesh& mesh, int t, VertexStages out[3]) {
    for (int k = 0; k < 3; ++k) {
        const unsigned v = mesh.triangles[static_cast<size_t>(3 * t + k)];
        out[k] = TransformVertex(mesh.modelview, scene.projection, scene.viewport, &mesh.positions[3 * v]);
    }
}

}  // namespace

PickRaster RasterizePickScene(const PickScene& scene) {
    PickRaster r;
    r.width = std::max(0, scene.viewport.width);
    r.height = std::max(0, scene.viewport.height);
    const size_t pixels = static_cast<size_t>(r.width) * static_cast<size_t>(r.height);
    r.mesh.assign(pixels, -1);
    r.triangle.assign(pixels, -1);
    // Depth starts at the far end, 1.0, and the test below rejects only greater values, so a
    // triangle at exactly 1 still shows on an empty pixel.
    r.depth.assign(pixels, 1.0);
    const double vx = scene.viewport.x;
    const double vy = scene.viewport.y;
    for (size_t m = 0; m < scene.meshes.size(); ++m) {
        const PickMesh& mesh = scene.meshes[m];
        const int count = static_cast<int>(mesh.triangles.size() / 3);
        for (int t = 0; t < count; ++t) {
            VertexStages c[3];
            Corners(scene, mesh, t, c);
            if (c[0].clip[3] <= 0 || c[1].clip[3] <= 0 || c[2].clip[3] <= 0) {
                continue;
            }
            const double area = WindowSignedArea2(c);
            // The area's sign gives the winding; without culling, either sign is kept and only a
            // triangle of no area is dropped.
            if (area == 0 || (scene.cullBackFaces && area < 0)) {
                continue;
            }
            // The pixels whose centres the triangle's box can hold.
            double lo[2] = {c[0].window[0], c[0].window[1]};
            double hi[2] = {lo[0], lo[1]};
            for (int k = 1; k < 3; ++k) {
                for (int a = 0; a < 2; ++a) {
                    lo[a] = std::min(lo[a], c[k].window[a]);
                    hi[a] = std::max(hi[a], c[k].window[a]);
                }
            }
            // Pixel x has its centre at vx + x + 0.5, so the bounds are shifted back by that much.
            // With vx 0, a box from 2.3 to 5.1 gives floor(1.8) = 1 to ceil(4.6) = 5. The range
            // may be a pixel too wide, as w.inside decides. Clamping keeps the index below within
            // the arrays, and a box outside the viewport gives an empty loop.
            const int x0 = std::max(0, static_cast<int>(std::floor(lo[0] - vx - 0.5)));
            const int x1 = std::min(r.width - 1, static_cast<int>(std::ceil(hi[0] - vx - 0.5)));
            const int y0 = std::max(0, static_cast<int>(std::floor(lo[1] - vy - 0.5)));
            const int y1 = std::min(r.height - 1, static_cast<int>(std::ceil(hi[1] - vy - 0.5)));
            for (int y = y0; y <= y1; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    const PixelWeights w = WeighPixelCentre(c, vx + x + 0.5, vy + y + 0.5);
                    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(r.width) + static_cast<size_t>(x);
                    if (!w.inside || w.depth < 0 || w.depth > 1 || w.depth > r.depth[i]) {
                        continue;
                    }
                    // Depth, mesh and triangle are written together, so they describe the same
                    // winner.
                    r.depth[i] = w.depth;
                    r.mesh[i] = static_cast<int>(m);
                    r.triangle[i] = t;
                }
            }
        }
    }
    return r;
}

PagePick PickPixel(const PickScene& scene, const PickRaster& raster, int x, int y) {
    // Zeroed, so found is false on the early returns, and eyeNormals stay zero for a mesh without
    // normals.
    PagePick p{};
    if (x < 0 || y < 0 || x >= raster.width || y >= raster.height) {
        return p;
    }
    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(raster.width) + static_cast<size_t>(x);
    if (raster.mesh[i] < 0) {
        return p;
    }
    const PickMesh& mesh = scene.meshes[static_cast<size_t>(raster.mesh[i])];
    p.found = true;
    p.part = mesh.part;
    p.triangle = raster.triangle[i];
    Corners(scene, mesh, p.triangle, p.vertices);
    // The same centre the raster weighed, so the weights belong to the hit it recorded.
    p.weights = WeighPixelCentre(p.vertices, scene.viewport.x + x + 0.5, scene.viewport.y + y + 0.5);
    p.hasNormals = !mesh.normals.empty();
    for (int k = 0; k < 3; ++k) {
        p.indices[k] = mesh.triangles[static_cast<size_t>(3 * p.triangle + k)];
        if (p.hasNormals) {
            EyeNormal(mesh.modelview, &mesh.normals[3 * p.indices[k]], p.eyeNormals[k]);
        }
    }
    return p;
}
