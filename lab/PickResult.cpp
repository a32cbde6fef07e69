/*
 * Builds the record of one picked pixel in layers. BackgroundPick notes the pixel and its depth,
 * TrianglePick starts from that and runs the triangle's corners through the draw's matrices, and
 * SetPickNormals completes a triangle's pick. TriangleIndexSlots stands apart, mapping a primitive
 * to its index-list entries.
 */
#include "PickResult.h"

PickResult BackgroundPick(int pixelX, int pixelY, double bufferDepth, int depthBits) {
    PickResult r{};
    r.pixelX = pixelX;
    r.pixelY = pixelY;
    r.bufferDepth = bufferDepth;
    r.depthBits = depthBits;
    r.draw = 0;
    // Zero would be a real row or triangle in these fields, so -1 means none.
    r.part = -1;
    r.primitive = -1;
    r.triangle = -1;
    return r;
}

MatR4 MatrixOfFloats(const float columns[16]) {
    MatR4 m;
    for (int k = 0; k < 16; ++k) {
        m.m[k] = static_cast<double>(columns[k]);
    }
    return m;
}

PickResult TrianglePick(const DrawList& list, int draw, int primitive, const unsigned indices[3],
                        const float corners[3][3], int pixelX, int pixelY, double bufferDepth, int depthBits) {
    PickResult r = BackgroundPick(pixelX, pixelY, bufferDepth, depthBits);
    // Draws count from 1: draw 1 is list.draws[0], and 0, the background, must not come here.
    const DrawRecord& d = list.draws[static_cast<std::size_t>(draw - 1)];
    r.draw = draw;
    r.part = d.part;
    r.primitive = primitive;
    r.triangle = MeshTriangle(list, draw, primitive);
    const MatR4 modelview = MatrixOfFloats(d.modelview);
    const MatR4 projection = MatrixOfFloats(list.projection);
    for (int i = 0; i < 3; ++i) {
        r.indices[i] = indices[i];
        r.vertices[i] = TransformVertex(modelview, projection, list.viewport, corners[i]);
    }
    // Pixel 10 spans 10 to 11 in window space, so its centre is 10.5.
    r.weights = WeighPixelCentre(r.vertices, pixelX + 0.5, pixelY + 0.5);
    r.windowArea2 = WindowSignedArea2(r.vertices);
    r.depthTolerance = DepthTolerance(modelview, projection, list.viewport, r.vertices, depthBits);
    return r;
}

// Call after TrianglePick, whose draw number selects the modelview used here.
void SetPickNormals(PickResult& pick, const DrawList& list, const float normals[3][3]) {
    const MatR4 modelview = MatrixOfFloats(list.draws[static_cast<std::size_t>(pick.draw - 1)].modelview);
    pick.hasNormals = true;
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 3; ++c) {
            pick.normals[i][c] = static_cast<double>(normals[i][c]);
        }
        EyeNormal(modelview, normals[i], pick.eyeNormals[i]);
    }
}

bool TriangleIndexSlots(GLenum mode, int primitive, int slots[3]) {
    if (mode == GL_TRIANGLES) {
        for (int i = 0; i < 3; ++i) {
            slots[i] = 3 * primitive + i;
        }
        return true;
    }
    if (mode == GL_TRIANGLE_STRIP) {
        // As StripTriangle orders them: an odd triangle swaps its first two.
        const bool odd = primitive % 2 != 0;
        // Primitive 2 gives 2, 3, 4 and primitive 3 gives 4, 3, 5, so both keep the same winding.
        slots[0] = odd ? primitive + 1 : primitive;
        slots[1] = odd ? primitive : primitive + 1;
        slots[2] = primitive + 2;
        return true;
    }
    return false;
}
