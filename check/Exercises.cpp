/*
 * Holds the fixed table of the course's exercises and turns a seed into an exercise's question, as
 * numbers, as key presses and as words. The table is built once, and lookups hand out pointers
 * into it. The questions of 03, 04, 05 and 07 start a new generator on each call from a text made
 * of the exercise's number and the seed, so the numbers, the keys and the printed sentence agree
 * in whatever order they are asked for. Seed 0 bypasses the generator and gives fixed values. The
 * order of the draws is part of a question: swapping two changes what a seed asks.
 */
#include "Exercises.h"

#include "PythonRandom.h"
#include "Variants.h"

#include <array>
#include <optional>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Puts single spaces between the keys and none at the ends, so callers add their own space between
// two runs: "M" three times gives "M M M". A count of 0 gives an empty string.
std::string Repeat(const std::string& key, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += (i ? " " : "") + key;
    }
    return out;
}

CheckView View(const std::string& name, const std::string& keys, int frames = 1) {
    CheckView view;
    view.name = name;
    view.keys = keys;
    view.frames = frames;
    view.width = viewWidth;
    view.height = viewHeight;
    return view;
}

const char* const shaderFile = "assets/Kelmira.glsl";

// Each brace list fills Exercise by position, so a field added in the middle of the struct shifts
// the values after it. Exercises with views leave the answer file empty and name one of those
// views as their goal; 04 and 05 have no views and carry an answer file and a pixel instead.
std::vector<Exercise> MakeExercises() {
    std::vector<Exercise> all(7);
    Exercise& light = all[0];
    light = {"01", "light-from-the-left", "The light from the left", ExerciseKind::Shader, {shaderFile},
             {View("front", "w"), View("turned", "w " + Repeat("M", 6) + " " + Repeat("Left", 70))},
             "", false, {}, "front", "the light's direction, its length and the ambient level"};
    all[1] = {"02", "colour-by-the-normal", "Colour by the normal", ExerciseKind::Shader, {shaderFile},
              {View("front", "w " + Repeat("M", 4)),
               View("turned", "w " + Repeat("M", 8) + " " + Repeat("Right", 120) + " " + Repeat("Up", 20))},
              "", false, {}, "turned", ""};
    all[2] = {"03", "a-part-of-your-own", "A part of your own", ExerciseKind::Code, {"scene/SceneParts.cpp"},
              {View("frame-1", "w", 1), View("frame-30", "w", 30), View("frame-60", "w", 60)},
              "", false, {}, "frame-30", "the part \"moon\"'s place in the draw lists"};
    all[3] = {"04", "the-view-matrix-by-hand", "The view matrix by hand", ExerciseKind::Matrix,
              {"answers/04-the-view-matrix-by-hand.txt"}, {}, "answers/04-the-view-matrix-by-hand.txt", true,
              {140, 230}, "", ""};
    all[4] = {"05", "a-culled-triangle", "A culled triangle", ExerciseKind::Answers,
              {"answers/05-a-culled-triangle.txt"}, {}, "answers/05-a-culled-triangle.txt", true, {147, 204}, "", ""};
    all[5] = {"06", "flat-shading", "Flat shading in the geometry shader", ExerciseKind::Shader, {shaderFile},
              {View("front", "w n " + Repeat("M", 2)),
               View("turned", "w n " + Repeat("M", 6) + " " + Repeat("Left", 40) + " " + Repeat("Up", 25))},
              "", false, {}, "turned", ""};
    all[6] = {"07", "a-height-function", "Another height function, and its normals", ExerciseKind::Code,
              {"scene/FloorSurfaceGeometry.cpp", "scene/FloorSurfaceGeometry.h"},
              {View("coarse", "w"), View("fine", "w " + Repeat("M", 12)),
               View("normals", "n " + Repeat("M", 12) + " " + Repeat("Up", 30))},
              "", false, {}, "fine", "the surface's heights and normals"};
    return all;
}

std::string Number(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// %g keeps six significant digits and drops trailing zeros, so 3.0 prints as "3" and 2.5 as "2.5".
std::string G(double value) {
    return Number("%g", value);
}

std::string Vector(const Direction& v) {
    std::string out = "(";
    for (std::size_t i = 0; i < v.size(); ++i) {
        out += (i ? ", " : "") + G(v[i]);
    }
    return out + ")";
}

// 03 with seed 5 starts from "03-variant-5", while 04 and 05 build their texts without "-variant".
// Changing the text changes the questions behind the seeds.
PythonRandom Variant(const std::string& number, long long seed) {
    return PythonRandom(number + "-variant-" + std::to_string(seed));
}

std::string ColourVector(int seed) {
    std::string out = "vec3(";
    const std::array<ColourAxis, 3> colours = SeedColours(seed);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // The axis indexes "xyz", so it must be 0, 1 or 2: axis 2 with sign -1 gives "-n.z".
        out += std::string(i ? ", " : "") + (colours[i].sign < 0 ? "-" : "") + "n." + "xyz"[colours[i].axis];
    }
    return out + ")";
}

}  // namespace

std::string Exercise::Page() const {
    return "docs/course/" + number + "-" + name + ".md";
}

const std::vector<Exercise>& CourseExercises() {
    static const std::vector<Exercise> all = MakeExercises();
    return all;
}

const Exercise* FindExercise(const std::string& text) {
    // Without a '-' the whole text is kept. What follows the '-' is not compared: the number alone
    // decides.
    const std::string digits = text.substr(0, text.find('-'));
    // Empty also covers a text that starts with '-'. At most three digits keep the number at 999
    // or below, so the sum below cannot overflow.
    if (digits.empty() || digits.size() > 3) {
        return nullptr;
    }
    int number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return nullptr;
        }
        number = number * 10 + (c - '0');
    }
    for (const Exercise& exercise : CourseExercises()) {
        // Compared as numbers, so "1", "01" and "001" find the same exercise, and 0 finds none.
        if (std::atoi(exercise.number.c_str()) == number) {
            return &exercise;
        }
    }
    return nullptr;
}

void MatrixQuestion(long long seed, int& rights, int& ups) {
    if (seed == 0) {
        rights = 50;
        ups = 10;
        return;
    }
    PythonRandom random("04-" + std::to_string(seed));
    rights = static_cast<int>(random.RandInt(20, 80));
    ups = static_cast<int>(random.RandInt(0, 20));
}

std::string MatrixKeys(long long seed) {
    int rights = 0, ups = 0;
    MatrixQuestion(seed, rights, ups);
    // When ups is 0 its leading space goes too, so the keys do not end in a blank.
    return "w " + Repeat("Right", rights) + (ups ? " " + Repeat("Up", ups) : "");
}

int BelowQuestion(long long seed) {
    if (seed == 0) {
        return 55;
    }
    return static_cast<int>(PythonRandom("05-" + std::to_string(seed)).RandInt(45, 70));
}

std::string BelowKeys(long long seed) {
    return "w " + Repeat("Down", BelowQuestion(seed));
}

void SeedMoon(long long seed, double& across, double& distance, bool& other) {
    across = 0.8;
    distance = 3.0;
    other = true;
    if (seed == 0) {
        return;
    }
    PythonRandom random = Variant("03", seed);
    const double acrosses[] = {0.6, 0.8, 1.0, 1.2};
    const double distances[] = {2.5, 3.0, 3.5, 4.0};
    for (;;) {
        across = acrosses[random.Choice(4)];
        distance = distances[random.Choice(4)];
        other = random.Choice(2) == 0;
        // Draws all three values again while they equal the ones seed 0 gives, so another seed
        // never repeats that moon. The exact comparison works because the tables hold the same
        // literals, 0.8 and 3.0.
        if (!(across == 0.8 && distance == 3.0 && other)) {
            return;
        }
    }
}

void SurfaceHeight(long long seed, double& a, double& b, double& c) {
    double k[3] = {1.0, 1.0, 1.0};
    if (seed != 0) {
        PythonRandom random = Variant("07", seed);
        const double choices[] = {0.5, 1.0, 1.5};
        // Of the 27 combinations only 1, 1, 1 is drawn again, since that is seed 0's surface.
        do {
            for (double& v : k) {
                v = choices[random.Choice(3)];
            }
        } while (k[0] == 1.0 && k[1] == 1.0 && k[2] == 1.0);
    }
    a = k[0];
    b = k[1];
    c = k[2];
}

std::string SurfaceHeightText(long long seed) {
    double k[3];
    SurfaceHeight(seed, k[0], k[1], k[2]);
    // A factor of 1 is left out, as one would write it by hand: 1.5, 0.5 and 1 give "y = 1.5
    // sin(0.5 x) cos(z)".
    const auto times = [](double factor, const char* what) {
        return factor == 1 ? std::string(what) : G(factor) + " " + what;
    };
    return "y = " + (k[0] == 1 ? std::string() : G(k[0]) + " ") + "sin(" + times(k[1], "x") + ") cos(" +
           times(k[2], "z") + ")";
}

std::string SeedQuestion(const std::string& number, long long seed, const std::string& startShader) {
    if (seed == 0) {
        return "";
    }
    // Used by the cases 01 and 06 alone, whose lights are chosen with the starting shader's light
    // in view.
    const std::optional<Direction> defaultLight = DefaultLight(startShader);
    const int small = static_cast<int>(seed);
    if (number == "04") {
        int rights = 0, ups = 0;
        // The same call MatrixKeys makes, so the sentence and the keys pressed cannot differ.
        MatrixQuestion(seed, rights, ups);
        return "w, then Right " + std::to_string(rights) + " times and Up " + std::to_string(ups) + " times";
    }
    if (number == "01") {
        return "the direction towards the light is " + Vector(*SeedLight("01", small, defaultLight)) +
               ", made unit length; the ambient level stays";
    }
    if (number == "02") {
        return "colour = 0.5 * " + ColourVector(small) +
               " + 0.5 (each colour from that component of the unit eye-space normal n)";
    }
    if (number == "03") {
        double across = 0, distance = 0;
        bool other = true;
        SeedMoon(seed, across, distance, other);
        return "a moon " + G(across) + " across, at distance " + G(distance) +
               " from the vertical through the base point and 1 below it, going round " +
               (other ? "the other way from the sphere" : "the same way as the sphere");
    }
    if (number == "06") {
        return "each triangle lit by its own normal with the light from " +
               Vector(*SeedLight("06", small, defaultLight)) +
               ", made unit length, and the plain program's ambient level";
    }
    if (number == "07") {
        return SurfaceHeightText(seed) + ", with its unit upward normals";
    }
    return "";
}
