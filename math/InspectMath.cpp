/*
 * Follows a triangle's corners from object to window coordinates on the CPU, then works out what a
 * pixel centre sees of it. TransformVertex fills the stages of one corner; three such results feed
 * WindowSignedArea2, WeighPixelCentre and DepthTolerance, so they must come from the same matrices
 * and viewport. Nothing is kept between calls. To match the GPU's numbers, pass the matrices
 * through AsUploaded first.
 */
#include "InspectMath.h"

#include <algorithm>
#include <cmath>

MatR4 AsUploaded(const MatR4& m) {
    float columns[16];
    m.ToFloatColumns(columns);
    MatR4 widened;
    for (int k = 0; k < 16; ++k) {
        // Widening is exact, so only the rounding to float remains: 0.1 comes back as about
        // 0.10000000149.
        widened.m[k] = static_cast<double>(columns[k]);
    }
    return widened;
}

namespace {

void Apply(const MatR4& M, const double in[4], double out[4]) {
    // out is written while in is still being read, so the two must be different arrays.
    for (int r = 0; r < 4; ++r) {
        out[r] = ((M(r, 0) * in[0] + M(r, 1) * in[1]) + M(r, 2) * in[2]) + M(r, 3) * in[3];
    }
}

}  // namespace

VertexStages TransformVertex(const MatR4& modelview, const MatR4& projection, const InspectViewport& viewport,
                             const float object[3]) {
    VertexStages s{};
    const double p[4] = {object[0], object[1], object[2], 1.0};
    for (int i = 0; i < 3; ++i) {
        s.object[i] = p[i];
    }
    Apply(modelview, p, s.eye);
    Apply(projection, s.eye, s.clip);
    for (int i = 0; i < 3; ++i) {
        // A clip w of 0 gives infinities or NaN here; WeighPixelCentre's test for a finite area
        // then reports the pixel as not inside.
        s.ndc[i] = s.clip[i] / s.clip[3];
    }
    s.window[0] = viewport.x + (s.ndc[0] + 1.0) * 0.5 * viewport.width;
    s.window[1] = viewport.y + (s.ndc[1] + 1.0) * 0.5 * viewport.height;
    s.window[2] = (s.ndc[2] + 1.0) * 0.5;
    return s;
}

namespace {

// The bound of the error of one window coordinate of a corner computed in
// single precision: row `row` of the projection (0 x, 1 y, 2 z) over w.
double NdcError(const MatR4& mv, const MatR4& p, const VertexStages& c, int row) {
    const double u = std::ldexp(1.0, -24);  // float's unit roundoff
    const double o[4] = {c.object[0], c.object[1], c.object[2], 1.0};
    double rowTerms = 0;
    double wTerms = 0;
    for (int j = 0; j < 4; ++j) {
        double eyeTerms = 0;  // the magnitude of the terms of eye coordinate j
        for (int k = 0; k < 4; ++k) {
            // Magnitudes are summed because rounding error follows the size of the terms, not
            // their sum: 100 - 99.9 is only 0.1 but carries the error of numbers near 100.
            eyeTerms += std::fabs(mv(j, k) * o[k]);
        }
        rowTerms += std::fabs(p(row, j)) * eyeTerms;
        wTerms += std::fabs(p(3, j)) * eyeTerms;
    }
    const double ndc = std::fabs(c.ndc[row]);
    // In a quotient n / w, the error of n and the error of w times |n / w| both end up divided by
    // |w|; the last term is the rounding of the division itself.
    return (8 * u * (rowTerms + ndc * wTerms)) / std::fabs(c.clip[3]) + u * ndc;
}

}  // namespace

double DepthTolerance(const MatR4& mv, const MatR4& p, const InspectViewport& viewport, const VertexStages c[3],
                      int depthBits) {
    const double u = std::ldexp(1.0, -24);
    double zError = 0;
    double xyError = 0;  // in pixels
    for (int i = 0; i < 3; ++i) {
        // Window z is half of ndc z plus a constant, so the error halves too; u covers the
        // rounding of that step.
        zError = std::max(zError, 0.5 * NdcError(mv, p, c[i], 2) + u);
        // Half the viewport turns an ndc error into pixels: at width 800, 1e-6 becomes 0.0004
        // pixel.
        const double x = 0.5 * viewport.width * NdcError(mv, p, c[i], 0);
        const double y = 0.5 * viewport.height * NdcError(mv, p, c[i], 1);
        xyError = std::max(xyError, std::max(x, y));
    }
    // The plane z = a x + b y + c through the corners.
    const double x1 = c[1].window[0] - c[0].window[0];
    const double y1 = c[1].window[1] - c[0].window[1];
    const double z1 = c[1].window[2] - c[0].window[2];
    const double x2 = c[2].window[0] - c[0].window[0];
    const double y2 = c[2].window[1] - c[0].window[1];
    const double z2 = c[2].window[2] - c[0].window[2];
    // Cramer's rule gives a and b over this determinant, and |a| + |b| bounds how far z moves when
    // x and y each shift by up to a pixel. An edge-on triangle has no such plane and gets slope 0.
    const double area2 = x1 * y2 - y1 * x2;
    const double slope =
        area2 != 0 ? (std::fabs(z1 * y2 - z2 * y1) + std::fabs(z2 * x1 - z1 * x2)) / std::fabs(area2) : 0;
    return zError + slope * xyError + 4 * u + std::ldexp(1.0, -depthBits);
}

void EyeNormal(const MatR4& modelview, const float normal[3], double eye[3]) {
    // The inverse transpose is the cofactor matrix over the determinant; its
    // columns are the crosses of the 3x3's columns a0, a1, a2.
    double a[3][3];
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            a[c][r] = modelview.m[4 * c + r];
        }
    }
    const auto cross = [](const double* u, const double* v, double* out) {
        out[0] = u[1] * v[2] - u[2] * v[1];
        out[1] = u[2] * v[0] - u[0] * v[2];
        out[2] = u[0] * v[1] - u[1] * v[0];
    };
    double cof[3][3];
    cross(a[1], a[2], cof[0]);
    cross(a[2], a[0], cof[1]);
    cross(a[0], a[1], cof[2]);
    // Only the sign of the determinant matters, as normalising removes its size, and without a
    // division a singular matrix does no harm here. A mirroring matrix needs the sign: scaling x
    // by -1 turns normal (0, 1, 0) into (0, -1, 0) through the cofactors, and det = -1 turns it
    // back.
    const double det = a[0][0] * cof[0][0] + a[0][1] * cof[0][1] + a[0][2] * cof[0][2];
    double length2 = 0;
    for (int r = 0; r < 3; ++r) {
        eye[r] = 0;
        for (int c = 0; c < 3; ++c) {
            eye[r] += cof[c][r] * static_cast<double>(normal[c]);
        }
        eye[r] = det < 0 ? -eye[r] : eye[r];
        length2 += eye[r] * eye[r];
    }
    if (length2 > 0) {
        const double length = std::sqrt(length2);
        for (int r = 0; r < 3; ++r) {
            eye[r] /= length;
        }
    }
}

double WindowSignedArea2(const VertexStages c[3]) {
    const double ax = c[1].window[0] - c[0].window[0];
    const double ay = c[1].window[1] - c[0].window[1];
    const double bx = c[2].window[0] - c[0].window[0];
    const double by = c[2].window[1] - c[0].window[1];
    return ax * by - ay * bx;
}

PixelWeights WeighPixelCentre(const VertexStages c[3], double x, double y) {
    PixelWeights w{false, {0, 0, 0}, 0};
    const double area2 = WindowSignedArea2(c);
    if (area2 == 0.0 || !std::isfinite(area2)) {
        return w;
    }
    // Weight of corner i: the area of the triangle the point makes with the
    // other two corners, over the whole.
    for (int i = 0; i < 3; ++i) {
        const VertexStages& a = c[(i + 1) % 3];
        const VertexStages& b = c[(i + 2) % 3];
        // Dividing by the signed area makes the weights independent of winding. For corners (0,
        // 0), (4, 0), (0, 4) and the point (1, 1), area2 is 16 and the sub-areas are 8, 4 and 4,
        // so the weights are 0.5, 0.25 and 0.25.
        const double sub2 = (a.window[0] - x) * (b.window[1] - y) - (a.window[1] - y) * (b.window[0] - x);
        w.weights[i] = sub2 / area2;
    }
    // The weights sum to 1, so with none below 0 none can exceed 1 either.
    w.inside = w.weights[0] >= 0 && w.weights[1] >= 0 && w.weights[2] >= 0;
    w.depth = (w.weights[0] * c[0].window[2] + w.weights[1] * c[1].window[2]) + w.weights[2] * c[2].window[2];
    return w;
}

void StripTriangle(const unsigned* strip, int k, unsigned out[3]) {
    // For the strip 7, 8, 9, 10, k = 1 gives 9, 8, 10. Entry k + 2 is read, so k may be at most
    // the strip's length minus 3.
    const bool odd = (k % 2) != 0;
    out[0] = strip[odd ? k + 1 : k];
    out[1] = strip[odd ? k : k + 1];
    out[2] = strip[k + 2];
}
