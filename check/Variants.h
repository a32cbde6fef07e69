// Each student's own variant of the light and colour exercises, chosen from
// the teacher's seed with Python's random numbers so that the grader's
// Python and this engine ask the same question for a seed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

using Direction = std::array<double, 3>;

// The page's own light of exercise 01, towards the light and not unit.
constexpr Direction pageLight = {-1.0, 0.5, 0.5};

// Degrees between two directions.
double AngleBetween(const Direction& a, const Direction& b);

// The plain program's light in a shader file's text: the numbers of its
// `const vec3 lightDir = normalize(vec3(...));` line; none without one.
std::optional<Direction> DefaultLight(const std::string& shader);

// The level of the shader file's first `const float ambient = ...;` line;
// none without one or when the text is not UTF-8.
std::optional<double> AmbientLevel(const std::string& shader);

// Directions towards a light above and in front of the scene that a seed
// may ask for: each far from the others, the page's and `defaultLight`.
std::vector<Direction> SeedLights(const std::optional<Direction>& defaultLight);

// The light exercise `number` ("01" or "06") asks for with `seed`: the
// page's (01) or the course's default (06) for seed 0.
std::optional<Direction> SeedLight(const std::string& number, int seed, const std::optional<Direction>& defaultLight);

// Exercise 02's colours for a seed: for red, green and blue, which axis of
// the normal (0 x, 1 y, 2 z) and its sign, the colour 0.5 * sign * n[axis] + 0.5.
struct ColourAxis {
    int axis;
    int sign;
};
std::array<ColourAxis, 3> SeedColours(int seed);
