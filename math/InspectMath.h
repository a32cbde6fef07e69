// The frame inspector's arithmetic: where a triangle's corners go at each
// stage of the pipeline, and what the centre of a pixel sees of it. No GL.
// The Lab's inspector and the page's CPU picks share it.
//
// Conventions, once for the whole file:
//  - the matrices are those the frame uploaded: floats (MatR4::ToFloatColumns)
//    widened back to doubles, so the CPU multiplies what the GPU multiplied;
//  - eye = MV * (x, y, z, 1); clip = P * eye; ndc = clip.xyz / clip.w;
//  - window = (vx + (ndc.x + 1) / 2 * vw, vy + (ndc.y + 1) / 2 * vh,
//    (ndc.z + 1) / 2): glViewport(vx, vy, vw, vh) and the default depth range
//    [0, 1], origin bottom-left as GL has it;
//  - pixel (x, y), counted from the bottom-left, has its centre at
//    (x + 0.5, y + 0.5);
//  - barycentric weights are taken in window space, where window z is affine,
//    so the depth at the centre is the weighted sum of the corners' window z.
//    The weights of a point inside the triangle are all in [0, 1].
#pragma once

#include "LinearR4.h"

struct VertexStages {
    double object[3];
    double eye[4];
    double clip[4];
    double ndc[3];
    double window[3];
};

struct InspectViewport {
    int x;
    int y;
    int width;
    int height;
};

// The matrix as the GPU received it: every entry rounded to float.
MatR4 AsUploaded(const MatR4& m);

VertexStages TransformVertex(const MatR4& modelview, const MatR4& projection, const InspectViewport& viewport,
                             const float object[3]);

struct PixelWeights {
    bool inside;        // the centre lies in the triangle (edges included)
    double weights[3];  // of corners 0, 1, 2; they sum to 1
    double depth;       // window z at the centre
};

// Nothing sensible for a triangle of zero area in window space: inside false.
PixelWeights WeighPixelCentre(const VertexStages corners[3], double centreX, double centreY);

// How far the depth the GPU writes at a pixel of the triangle can lie from
// the exact one WeighPixelCentre computes from the same uploaded matrices.
// The GPU transforms each corner in single precision (two products of four
// terms, then the division by w): the projection's two terms of z nearly
// cancel, which loses more than the depth buffer's steps, and the corners'
// window x and y move a little too, which on a steep triangle moves the
// depth at the pixel along its slope. It then interpolates the depth's plane in single
// precision from those corners (as Mesa does; a GPU that interpolates from
// corners snapped to its subpixel grid can differ more on steep triangles)
// and rounds to the buffer's bits. The bound adds, for the worst corner, 8
// float epsilons of the sum of the terms' magnitudes carried through the
// division and the viewport, in z and, times the plane's slope, in x and y;
// 4 epsilons for the plane; and one step of a buffer of `depthBits` bits.
double DepthTolerance(const MatR4& modelview, const MatR4& projection, const InspectViewport& viewport,
                      const VertexStages corners[3], int depthBits);

// A normal in eye space: the inverse transpose of the modelview's upper 3x3
// times it, made unit length (zero stays zero), as the shaders work it out.
void EyeNormal(const MatR4& modelview, const float normal[3], double eye[3]);

// Twice the signed area in window space: positive when the corners run
// counter-clockwise, which GL counts as front-facing by default.
double WindowSignedArea2(const VertexStages corners[3]);

// Triangle k of a triangle strip, its indices in the order GL draws it:
// (k, k+1, k+2) for even k, (k+1, k, k+2) for odd k, so that every triangle
// of the strip has the winding of the first.
void StripTriangle(const unsigned* stripIndices, int k, unsigned out[3]);
