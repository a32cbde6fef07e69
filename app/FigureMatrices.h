// The modelview matrices of the animated figure's parts: each frame uploads
// them (SceneRender.cpp DrawFigure) and the Lab shows them. No GL.
//
// From the base point B = view * T(-2.5, 2, -2.5), each part is composed by
// post-multiplication, so the transform named last acts first:
//   cylinders  B * T(0, 0, +-0.3) * Rz(-+pi/6) * S(0.4, 2, 0.2)
//   sphere     B * Ry(phase * 2pi) * T(0, 0, 1.8) * S(0.5, 0.2, 1)
#pragma once

#include "LinearR4.h"

struct FigureMatrices {
    MatR4 firstCylinder;   // at z = +0.3 from the base point, tilted by -30 degrees
    MatR4 secondCylinder;  // at z = -0.3, tilted by +30 degrees
    MatR4 sphere;          // circling the base point at animation phase `phase`
};

FigureMatrices ComposeFigureMatrices(const MatR4& view, double phase);
