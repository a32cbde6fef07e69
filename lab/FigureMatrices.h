// The modelview matrices of the animated figure's parts, composed with the
// same MatR4 operations in the same order as the frame composes them before
// each upload (SceneRender.cpp DrawFigure), so the Lab shows bit for bit what
// the shaders get. No GL.
#pragma once

#include "LinearR4.h"

struct FigureMatrices {
    MatR4 firstCylinder;   // at z = +0.3 from the base point, tilted by -30 degrees
    MatR4 secondCylinder;  // at z = -0.3, tilted by +30 degrees
    MatR4 sphere;          // circling the base point at animation phase `phase`
};

FigureMatrices ComposeFigureMatrices(const MatR4& view, double phase);
