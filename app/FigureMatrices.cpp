/*
 * Builds the three part matrices from one shared base, each on its own copy, so no part's rotation
 * or scale reaches another.
 */
#include "FigureMatrices.h"

namespace {

constexpr double piOver6 = 0.5235987755982988;
constexpr double twoPi = 6.283185307179586;

}  // namespace

FigureMatrices ComposeFigureMatrices(const MatR4& view, double phase) {
    MatR4 base = view;
    base.PostTranslate(-2.5, 2.0, -2.5);

    FigureMatrices f;
    f.firstCylinder = base;
    f.firstCylinder.PostTranslate(0, 0, 0.3);
    f.firstCylinder.PostRotate(-piOver6, 0, 0, 1);
    f.firstCylinder.PostScale(0.4, 2.0, 0.2);

    f.secondCylinder = base;
    f.secondCylinder.PostTranslate(0, 0, -0.3);
    f.secondCylinder.PostRotate(piOver6, 0, 0, 1);
    f.secondCylinder.PostScale(0.4, 2.0, 0.2);

    f.sphere = base;
    // Turning before moving out makes the sphere orbit: at phase 0.25 the offset (0, 0, 1.8)
    // becomes (1.8, 0, 0).
    f.sphere.PostRotate(phase * twoPi, 0, 1, 0);
    f.sphere.PostTranslate(0, 0, 1.8);
    f.sphere.PostScale(0.5, 0.2, 1.0);
    return f;
}
