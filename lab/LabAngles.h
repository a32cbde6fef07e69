// The view's angles as the Lab shows them and as it takes them typed, without
// GL. The overlay's sliders and the headless state line show degrees, as a
// float to 2 decimals ("%.2f deg"); the keys keep radians.
//
// A value typed into a slider (Ctrl+click) can be anything a float holds, so
// it is brought into the range the keys keep: the azimuth wraps into
// [-pi, pi] as TurnAzimuth wraps it, however far out it is; the elevation
// stops at its limits as SetElevation stops it. NaN and the infinities are
// refused: false, and the angle is left as it was.
#pragma once

#include "AppState.h"  // elevationLimit, where SetElevation stops
#include "Pi.h"

constexpr double degreesPerRadian = 180.0 / pi;

// The value a slider shows and the state line prints with "%.2f".
float ShownDegrees(double radians);

bool TypedAzimuth(double radians, double& azimuth);
bool TypedElevation(double radians, double& elevation);
