// Two mistakes read from a block's expressions, with the types of what they
// meet (GlslScan.h has the declarations): a whole-number literal where GLSL
// needs a float, and '=' where a condition means '=='. Where a type is not
// known nothing is said; the compiler stays the judge. No GL.
//
// Whole numbers: desktop GLSL converts an int to a float where one is
// needed ((1 - ambient) is (1.0 - ambient), float x = 1; is 1.0), GLSL ES
// does not, so WebGL and phones refuse what the desktop builds. Found where
// an integer literal (or its negation) meets a float-based value (float,
// vecN, matN): either side of an arithmetic or comparison operator, the
// value of an assignment or compound assignment to one, the initialiser of
// a float, a return from a float function, an argument of a built-in
// function that takes floats only (sin, pow, mix, step, dot, ...) or of one
// taking ints too (min, max, clamp, abs, sign) beside a float argument, and
// a float parameter of the block's own function. A constructor (vec3(1, 0,
// 0), float(i)) converts in both and is left alone.
#pragma once

#include "GlslScan.h"

#include <cstddef>
#include <string>
#include <vector>

struct WholeNumberUse {
    std::size_t literal;  // index into GlslReading::tokens of the number
    std::size_t meets;    // index of what needs the float: the operator, '=', 'return' or the function's name
    std::string asFloat;  // the literal written as a float: "1.0" for 1, "16.0" for 0x10
};

// In the order of the text. Nothing for a block nested or chained deeper
// than the reading follows (a block the compiler will refuse on its own).
std::vector<WholeNumberUse> WholeNumbersForFloats(const GlslReading& r);

struct ConditionAssignment {
    std::size_t assign;  // index of the '=' at the top of an if's or a while's condition
    std::string target;  // the name assigned to, "" when it is not a plain name
    bool boolean;        // the name is a bool: valid GLSL, and still most likely meant as '=='
};

std::vector<ConditionAssignment> AssignmentsInConditions(const GlslReading& r);
