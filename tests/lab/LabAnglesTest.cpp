// The view's angles as the Lab shows them and takes them typed, without GL:
// a typed azimuth wraps into [-pi, pi] and a typed elevation stops at its
// limits, as the arrow keys keep them, and NaN and infinities are refused.
#include "LabAngles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr double pi = 3.141592653589793;
constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

struct TypedCase {
    double typed;  // radians
    bool taken;
    double angle;  // what it becomes when taken
};

TEST(LabAngles, ATypedAzimuthWrapsAsTheArrowsWrapIt) {
    const TypedCase cases[] = {
        {0.0, true, 0.0},
        {1.0, true, 1.0},
        {pi, true, pi},    // as TurnAzimuth, pi stays
        {-pi, true, -pi},  // and so does -pi
        {3.5, true, 3.5 - 6.283185307179586},
        {-3.5, true, -3.5 + 6.283185307179586},
        {3 * pi, true, std::fmod(3 * pi, 6.283185307179586)},          // a whole turn off, then pi stays
        {10.0, true, (10.0 - 6.283185307179586) - 6.283185307179586},  // past pi after one turn off
        {-10.0, true, (-10.0 + 6.283185307179586) + 6.283185307179586},
        {1000.0, true, std::fmod(1000.0, 6.283185307179586)},  // 159 turns off
        {1e39, true, std::fmod(1e39, 6.283185307179586)},
        {inf, false, 0},
        {-inf, false, 0},
        {nan, false, 0},
    };
    for (const TypedCase& c : cases) {
        double azimuth = 123.0;
        EXPECT_EQ(TypedAzimuth(c.typed, azimuth), c.taken) << c.typed;
        EXPECT_EQ(azimuth, c.taken ? c.angle : 123.0) << c.typed;
        EXPECT_TRUE(azimuth == 123.0 || (azimuth >= -pi && azimuth <= pi)) << c.typed;
    }
}

TEST(LabAngles, ATypedElevationStopsAtItsLimitsAsTheArrowsStopIt) {
    const TypedCase cases[] = {
        {0.25, true, 0.25},
        {-0.5, true, -0.5},
        {0.7353981633974482, true, 0.7353981633974482},
        {0.8, true, 0.7353981633974482},
        {-1e39, true, -0.7353981633974482},
        {1e300, true, 0.7353981633974482},
        {inf, false, 0},
        {-inf, false, 0},
        {nan, false, 0},
    };
    for (const TypedCase& c : cases) {
        double elevation = 123.0;
        EXPECT_EQ(TypedElevation(c.typed, elevation), c.taken) << c.typed;
        EXPECT_EQ(elevation, c.taken ? c.angle : 123.0) << c.typed;
    }
}

// The state line prints what the sliders show: "%.2f" of the same float.
TEST(LabAngles, ShownInDegreesToTwoDecimalsAsTheSliders) {
    const struct {
        double radians;
        const char* shown;
    } cases[] = {
        {0.0, "0.00"},
        {0.25, "14.32"},
        {-0.05, "-2.86"},
        {0.01, "0.57"},
        {-0.01, "-0.57"},
        {pi, "180.00"},
        {-3.133185307179586, "-179.52"},
        {0.7353981633974482, "42.14"},
        {-0.7353981633974482, "-42.14"},
    };
    for (const auto& c : cases) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(ShownDegrees(c.radians)));
        EXPECT_STREQ(text, c.shown) << c.radians;
    }
}

}  // namespace
