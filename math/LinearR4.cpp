/*
 * Builds and composes transforms in place in one array of 16 doubles. SetIdentity or SetFrustum
 * overwrites the whole matrix and comes first, since zeros stay zeros under the Post operations;
 * those return the matrix so that calls can be chained.
 */
#include "LinearR4.h"

#include <cassert>
#include <cmath>

void MatR4::SetIdentity() {
    // Column-major storage puts the diagonal at 0, 5, 10 and 15, the multiples of 5.
    for (int k = 0; k < 16; ++k) {
        m[k] = (k % 5 == 0) ? 1.0 : 0.0;
    }
}

void MatR4::SetFrustum(double left, double right, double bottom, double top, double nearDist, double farDist) {
    // One reciprocal per extent, then products: this is what fixes the last
    // bit of each entry.
    const double rw = 1.0 / (right - left);
    const double rh = 1.0 / (top - bottom);
    const double rd = 1.0 / (farDist - nearDist);
    for (double& entry : m) {
        entry = 0.0;
    }
    MatR4& M = *this;
    M(0, 0) = rw * (2 * nearDist);
    M(1, 1) = rh * (2 * nearDist);
    M(0, 2) = (left + right) * rw;
    M(1, 2) = (bottom + top) * rh;
    M(2, 2) = -(farDist + nearDist) * rd;
    // Makes clip w equal to -z in eye space, the distance in front of the eye, so that dividing by
    // w shrinks what is far away.
    M(3, 2) = -1.0;
    M(2, 3) = -(2 * farDist * nearDist) * rd;
}

MatR4& MatR4::PostMultiply(const MatR4& B) {
    MatR4& A = *this;
    for (int r = 0; r < 4; ++r) {
        // The row is copied first, because column 0 is overwritten while columns 1 to 3 still need
        // its old value.
        const double a0 = A(r, 0), a1 = A(r, 1), a2 = A(r, 2), a3 = A(r, 3);
        for (int c = 0; c < 4; ++c) {
            A(r, c) = ((a0 * B(0, c) + a1 * B(1, c)) + a2 * B(2, c)) + a3 * B(3, c);
        }
    }
    return *this;
}

MatR4& MatR4::PostTranslate(double x, double y, double z) {
    MatR4& M = *this;
    for (int r = 0; r < 4; ++r) {
        // The new column 3 is M * (x, y, z, 1); the other columns stay as they are.
        M(r, 3) = ((x * M(r, 0) + y * M(r, 1)) + z * M(r, 2)) + M(r, 3);
    }
    return *this;
}

MatR4& MatR4::PostScale(double sx, double sy, double sz) {
    MatR4& M = *this;
    for (int r = 0; r < 4; ++r) {
        M(r, 0) *= sx;
        M(r, 1) *= sy;
        M(r, 2) *= sz;
    }
    return *this;
}

MatR4& MatR4::PostRotate(double angle, double ax, double ay, double az) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double normSq = (ax * ax + ay * ay) + az * az;
    // A zero axis would make k infinite and x, y and z NaN.
    assert(normSq > 0.0);
    const double k = 1.0 / std::sqrt(normSq);
    const double x = k * ax, y = k * ay, z = k * az;
    const double t = 1.0 - c;

    // A quarter turn about z gives R(0, 1) = -1 and R(1, 0) = 1, taking +x to +y.
    MatR4 R;
    R(0, 0) = (t * x) * x + c;
    R(0, 1) = (t * y) * x - z * s;
    R(0, 2) = (t * z) * x + y * s;
    R(1, 0) = (t * x) * y + z * s;
    R(1, 1) = (t * y) * y + c;
    R(1, 2) = (t * z) * y - x * s;
    R(2, 0) = (t * x) * z - y * s;
    R(2, 1) = (t * y) * z + x * s;
    R(2, 2) = (t * z) * z + c;
    R(3, 3) = 1.0;
    return PostMultiply(R);
}

float* MatR4::ToFloatColumns(float out[16]) const {
    for (int k = 0; k < 16; ++k) {
        out[k] = static_cast<float>(m[k]);
    }
    return out;
}
