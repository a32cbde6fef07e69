/*
 * Converts radians to degrees for showing, and brings typed radians into the view's range, writing
 * the result only when the input is finite.
 */
#include "LabAngles.h"

#include "Pi.h"

#include <algorithm>
#include <cmath>

float ShownDegrees(double radians) { return static_cast<float>(radians * degreesPerRadian); }

bool TypedAzimuth(double radians, double& azimuth) {
    if (!std::isfinite(radians)) {
        return false;
    }
    // Whole turns off at once (exact), then TurnAzimuth's own wrap: pi stays pi.
    double a = std::fmod(radians, twoPi);
    // fmod leaves less than one turn of either sign, so one correction is enough: 3.5 pi becomes
    // 1.5 pi, then -0.5 pi.
    if (a > pi) {
        a -= twoPi;
    } else if (a < -pi) {
        a += twoPi;
    }
    azimuth = a;
    return true;
}

bool TypedElevation(double radians, double& elevation) {
    if (!std::isfinite(radians)) {
        return false;
    }
    elevation = std::clamp(radians, -elevationLimit, elevationLimit);
    return true;
}
