// Exercise 03's moon measured: in every normal mode the part "moon" is drawn
// in the sphere's passes with the sphere's mesh, and the corners of picked
// triangles of it lie on the ball of the size asked for around the centre
// asked for (the part map finds its pixels, the inspector their corners,
// the floor the view matrix).
#pragma once

#include "CheckDrawing.h"
#include "CheckTypes.h"

#include <string>
#include <vector>

constexpr double moonTolerance = 0.01;  // the floats of a view 30 across

// Where the moon's centre is after `frames`: turned about the vertical
// through the figure's base point by the animation's phase, the way asked
// for, at `distance`, 1 below.
void MoonCentre(double distance, bool otherWay, int frames, double centre[3]);

// The measures' lines appended to `lines`; the number of measures off; -1
// with why in `cannotRun` where a drawing could not run or the views show
// no floor, -2 with the drawing's error where it said what the student made
// cannot be drawn.
int MeasureMoon(const std::vector<CheckView>& views, long long seed, const CheckDrawing& drawing, std::string& lines,
                std::string& cannotRun);
