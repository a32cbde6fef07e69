// MatR4: a 4x4 matrix of doubles for every transform of the demo.
//
// Conventions, once for the whole type:
//  - storage is column-major: entry (row r, column c) lives at m[4*c + r],
//    so column c is m[4c .. 4c+3];
//  - matrices act on column vectors on their right: p' = M * p, and the
//    translation of an affine matrix is column 3;
//  - every Post* operation multiplies on the right (this = this * X), so of a
//    sequence of calls the one named last acts first on an object;
//  - rotations are right-handed, angles in radians;
//  - all arithmetic is double; ToFloatColumns is the only conversion to float,
//    in the column order that glUniformMatrix4fv expects with no transpose.
//
// The sums are written in a fixed order, bracketed left to right: that order
// fixes the last bit of every entry, so keep it (and keep -ffp-contract=off).
#pragma once

class MatR4 {
public:
    // A fresh matrix holds zeros; the demo always sets a matrix before use.
    MatR4() = default;

    // Entry in row r and column c.
    double operator()(int r, int c) const { return m[4 * c + r]; }
    double& operator()(int r, int c) { return m[4 * c + r]; }

    void SetIdentity();
    // Perspective projection of the view volume, as glFrustum builds it.
    void SetFrustum(double left, double right, double bottom, double top, double nearDist, double farDist);

    // this = this * B; B must be another matrix (rows are updated in place).
    MatR4& PostMultiply(const MatR4& B);
    MatR4& PostTranslate(double x, double y, double z);
    MatR4& PostScale(double sx, double sy, double sz);
    // Rotation by angle about the axis (ax, ay, az), which need not be unit length
    // but must not be zero.
    MatR4& PostRotate(double angle, double ax, double ay, double az);

    // The 16 entries rounded to float, in storage order; returns out.
    float* ToFloatColumns(float out[16]) const;

    double m[16] = {};
};
