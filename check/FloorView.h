// The view matrix a picked floor triangle gives: the floor has no placement,
// so its modelview is the view itself and takes each corner's object
// coordinates (x, 0, z) to its eye coordinates.
#pragma once

#include "CheckTypes.h"

#include <string>

// Hand-worked matrix entries: within 0.01, or 0.2 % of the Lab's value when
// that is more (the translations come from products of rounded sines and cosines).
constexpr double matrixTolerance = 0.01;
constexpr double matrixRelativeTolerance = 0.002;

// x with a x = b for a 3x3 a (Cramer's rule); false when a is singular.
bool Solve3(const double a[3][3], const double b[3], double x[3]);

// The view matrix (rows) from a pick of the floor at `pixel`: three corners
// give its first, third and fourth columns; the second is the third crossed
// with the first, as the upper 3x3 of a view is a rotation. False with why
// (the pick is not the floor's, its corners are off y = 0, no area).
bool ViewFromFloorPick(const CoursePick& pick, CheckPixel pixel, double view[4][4], std::string& why);

bool MatrixEntryMatches(double given, double labValue);
