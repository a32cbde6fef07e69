// The one state report of the programs, with one text form (the Lab's state
// line) and one JSON form (the page's state): what the keys have made of the
// state, read from AppState's globals. No GL.
#pragma once

#include <string>

struct StateReport {
    int resolution;
    int normalMode;
    bool wireframe;
    bool culling;
    const char* animation;  // "running", "paused", "single step pending", "single step stopped"
    double step;
    double phase;
    double azimuth;    // radians
    double elevation;  // radians
};

StateReport CurrentState();

// "resolution 4, normal mode 0, wireframe on, culling on, animation running,
// step 0.01, phase 0.25, azimuth 0.00 deg, elevation 14.32 deg": every double
// to the last digit, the angles in degrees as a float to 2 decimals.
std::string StateText(const StateReport& state);

// "\"resolution\":4,\"normalMode\":0,...,\"elevation\":0.25" (the angles in
// radians), the members of an object the caller opens and closes.
void AppendStateJson(std::string& out, const StateReport& state);
