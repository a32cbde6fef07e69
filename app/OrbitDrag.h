// Mouse orbit arithmetic, without GL: a left-button drag becomes whole arrow
// steps, so that a drag turns the view exactly as the same number of arrow
// presses would.
//
// Conventions: cursor positions in window pixels as GLFW gives them (x to the
// right, y down). The scene is grabbed: dragging right turns it right, which
// is the Left arrow (azimuth down); dragging down tips its near side down, so
// the eye rises, which is the Up arrow (elevation up).
#pragma once

// Pixels of cursor travel per arrow step.
constexpr double orbitPixelsPerStep = 2.0;

struct OrbitSteps {
    int right;  // Right arrow presses; negative: Left presses
    int up;     // Up arrow presses; negative: Down presses
};

class OrbitDrag {
public:
    // The drag starts where the button went down: the first move counts from here.
    void Begin(double x, double y);
    // Steps for the travel since the last call; the part of a step left over
    // is carried to the next move. No steps when no drag is going on.
    OrbitSteps Move(double x, double y);
    void End();
    bool Active() const { return active; }

private:
    bool active = false;
    double lastX = 0;
    double lastY = 0;
    double carryX = 0;  // pixels not yet turned into a step, in (-1, 1) steps
    double carryY = 0;
};
