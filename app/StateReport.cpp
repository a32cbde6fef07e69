/*
 * Copies AppState's globals into one snapshot and writes that snapshot as text or JSON. Neither
 * writer reads the globals, so both forms of one snapshot agree. Angles stay in radians until
 * StateText converts them.
 */
#include "StateReport.h"

#include "AppState.h"
#include "JsonText.h"
#include "Pi.h"

#include <cstdio>

StateReport CurrentState() {
    const char* animation = animSingleStep ? (animRunning ? "single step pending" : "single step stopped")
                                           : (animRunning ? "running" : "paused");
    // The values follow the field order of StateReport; swapping two of the same type would still
    // compile.
    return {meshResolution, normalMode, wireframeOn, cullBackFacesOn, animation,
            animStep,       animPhase,  azimuthAngle, elevationAngle};
}

namespace {

// As the Lab's sliders show them: a float of degrees.
float Degrees(double radians) { return static_cast<float>(radians * (180.0 / pi)); }

}  // namespace

std::string StateText(const StateReport& s) {
    char text[512];
    // 17 significant digits are enough to read the same double back. An elevation of 0.25 radians
    // prints as 14.32 deg.
    std::snprintf(text, sizeof text,
                  "resolution %d, normal mode %d, wireframe %s, culling %s, animation %s, step %.17g, phase %.17g, "
                  "azimuth %.2f deg, elevation %.2f deg",
                  s.resolution, s.normalMode, s.wireframe ? "on" : "off", s.culling ? "on" : "off", s.animation,
                  s.step, s.phase, Degrees(s.azimuth), Degrees(s.elevation));
    return text;
}

void AppendStateJson(std::string& out, const StateReport& s) {
    // No comma comes before the first member, so a caller that has already written members must
    // add one.
    out += "\"resolution\":" + std::to_string(s.resolution);
    out += ",\"normalMode\":" + std::to_string(s.normalMode);
    out += s.wireframe ? ",\"wireframe\":true" : ",\"wireframe\":false";
    out += s.culling ? ",\"culling\":true" : ",\"culling\":false";
    out += ",\"animation\":";
    AppendJsonString(out, s.animation);
    out += ",\"step\":";
    AppendJsonNumber(out, s.step);
    out += ",\"phase\":";
    AppendJsonNumber(out, s.phase);
    out += ",\"azimuth\":";
    AppendJsonNumber(out, s.azimuth);
    out += ",\"elevation\":";
    AppendJsonNumber(out, s.elevation);
}
