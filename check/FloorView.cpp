/*
 * Recovers the view matrix from one picked floor triangle, whose corners are known both in object
 * coordinates and in eye space, and compares a matrix entry with the Lab's. The three corners give
 * three linear equations for each of the view's first three rows, which Solve3 works out; the
 * column for y then follows from two of the others.
 */
#include "FloorView.h"

#include <cmath>
#include <cstdio>

namespace {

// In the order the course's own arithmetic takes, so every machine agrees.
double Determinant(const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

std::string AtPixel(const char* format, CheckPixel pixel) {
    char text[200];
    std::snprintf(text, sizeof text, format, pixel.x, pixel.y);
    return text;
}

}  // namespace

// Cramer's rule: x[k] is the determinant of a with column k replaced by b, divided by that of a.
// When a is nearly singular it returns false and leaves x unwritten.
bool Solve3(const double a[3][3], const double b[3], double x[3]) {
    const double d = Determinant(a);
    if (std::fabs(d) < 1e-12) {
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        double m[3][3];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                m[i][j] = j == k ? b[i] : a[i][j];
            }
        }
        x[k] = Determinant(m) / d;
    }
    return true;
}

bool ViewFromFloorPick(const CoursePick& pick, CheckPixel pixel, double view[4][4], std::string& why) {
    if (pick.part != "floor") {
        const std::string found = pick.part.empty() ? "the background" : pick.part;
        char text[300];
        std::snprintf(text, sizeof text, "the inspector finds %s, not the floor, at pixel %d,%d of the exercise's view",
                      found.c_str(), pixel.x, pixel.y);
        why = text;
        return false;
    }
    for (const PickCorner& corner : pick.corners) {
        // With y at 0 the view's column 1 drops out, leaving eye = c0 * x + c2 * z + c3 to solve.
        if (std::fabs(corner.object[1]) > 1e-9) {
            why = AtPixel("the floor's corners at pixel %d,%d are not on y = 0", pixel);
            return false;
        }
    }
    double a[3][3];
    for (int i = 0; i < 3; ++i) {
        a[i][0] = pick.corners[i].object[0];
        a[i][1] = pick.corners[i].object[2];
        a[i][2] = 1.0;
    }
    double columns[3][3];  // rows 0..2 of the view's columns 0, 2 and 3, by row
    for (int k = 0; k < 3; ++k) {
        const double b[3] = {pick.corners[0].eye[k], pick.corners[1].eye[k], pick.corners[2].eye[k]};
        if (!Solve3(a, b, columns[k])) {
            why = AtPixel("the floor's triangle at pixel %d,%d has no area", pixel);
            return false;
        }
    }
    double c0[3], c2[3], c3[3];
    for (int k = 0; k < 3; ++k) {
        c0[k] = columns[k][0];
        c2[k] = columns[k][1];
        c3[k] = columns[k][2];
    }
    // The cross product of c2 and c0, which holds for a view that only rotates and moves: (0, 0,
    // 1) and (1, 0, 0) give (0, 1, 0).
    const double c1[3] = {c2[1] * c0[2] - c2[2] * c0[1], c2[2] * c0[0] - c2[0] * c0[2], c2[0] * c0[1] - c2[1] * c0[0]};
    for (int i = 0; i < 3; ++i) {
        view[i][0] = c0[i];
        view[i][1] = c1[i];
        view[i][2] = c2[i];
        view[i][3] = c3[i];
    }
    view[3][0] = view[3][1] = view[3][2] = 0.0;
    view[3][3] = 1.0;
    return true;
}

bool MatrixEntryMatches(double given, double labValue) {
    // The larger tolerance counts, so an entry near 0 is judged by the absolute one. A NaN never
    // matches.
    return std::fabs(given - labValue) <= std::fmax(matrixTolerance, matrixRelativeTolerance * std::fabs(labValue));
}
