// The probe of one line of Kelmira.glsl at a picked pixel, as the check
// shows it: the values as the probe's JSON document holds them.
#pragma once

#include <string>
#include <vector>

// A number, true or false, a word ("NaN", "inf", "-inf"), a list (a
// vector's components, a matrix's columns) or nothing (null: the line did
// not run for it).
struct ProbeShown {
    enum class Kind { Null, Number, Bool, Word, List };
    Kind kind = Kind::Null;
    double number = 0;
    bool flag = false;
    std::string word;
    std::vector<ProbeShown> items;
};

struct CourseProbe {
    std::string error;     // not empty: the line cannot be probed there, and why
    std::string variable;  // the probed line's variable; empty: the document names none
    ProbeShown value;      // the value at the pixel
    std::vector<ProbeShown> emitted;  // a geometry line's: each vertex emitted for the primitive
};
