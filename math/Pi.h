// pi and 2 pi for the whole program: in double for the view, the animation
// and the Lab's angles, and rounded to the nearest float for the meshes,
// which are generated in single precision.
#pragma once

constexpr double pi = 3.141592653589793;
constexpr double twoPi = 2 * pi;
constexpr float piF = static_cast<float>(pi);        // 3.1415927f
constexpr float twoPiF = static_cast<float>(twoPi);  // 6.2831855f
