#include "OrbitDrag.h"

#include <cmath>

namespace {

// Whole steps in `carry` pixels, towards zero; the rest stays in carry.
int TakeSteps(double& carry) {
    const double steps = std::trunc(carry / orbitPixelsPerStep);
    carry -= steps * orbitPixelsPerStep;
    return static_cast<int>(steps);
}

}  // namespace

void OrbitDrag::Begin(double x, double y) {
    active = true;
    lastX = x;
    lastY = y;
    carryX = 0;
    carryY = 0;
}

OrbitSteps OrbitDrag::Move(double x, double y) {
    if (!active) {
        return {0, 0};
    }
    carryX += x - lastX;
    carryY += y - lastY;
    lastX = x;
    lastY = y;
    // Dragging right is the Left arrow; dragging down is the Up arrow.
    return {-TakeSteps(carryX), TakeSteps(carryY)};
}

void OrbitDrag::End() { active = false; }
