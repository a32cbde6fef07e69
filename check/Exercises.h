// The course's exercises (the course's NN-name.md pages), in order, and what
// each one's check looks at: a picture exercise's views are drawn and
// compared with reference/NN-VIEW.png; 04 and 05 are about reading the Lab:
// the student writes answers into answers/NN-name.txt, and the check asks
// the Lab's inspector for the same numbers.
#pragma once

#include "CheckTypes.h"

#include <string>
#include <vector>

enum class ExerciseKind {
    Shader,   // changes Kelmira.glsl alone
    Code,     // changes the program
    Matrix,   // a view matrix written by hand
    Answers,  // answers read from the inspector
};

struct Exercise {
    std::string number;  // "01"
    std::string name;    // "light-from-the-left"
    std::string title;
    ExerciseKind kind = ExerciseKind::Shader;
    std::vector<std::string> files;  // what the student changes, paths in the project
    std::vector<CheckView> views;
    std::string answer;  // the answer file, for Matrix and Answers
    bool hasPixel = false;
    CheckPixel pixel;      // the pixel the Lab is asked about
    std::string goal;      // the view the page shows
    std::string measures;  // what the check measures besides the pictures, or empty

    std::string Page() const;  // "docs/course/01-light-from-the-left.md"
};

// The views' size: small, so that a check is quick.
constexpr int viewWidth = 400;
constexpr int viewHeight = 300;

const std::vector<Exercise>& CourseExercises();

// The exercise "1", "01" or "01-light-from-the-left" names; null when none.
const Exercise* FindExercise(const std::string& text);

// Exercise 04's question: how many times Right and Up are pressed; seed 0
// asks the page's own.
void MatrixQuestion(long long seed, int& rights, int& ups);
std::string MatrixKeys(long long seed);
// Exercise 05's: how many times Down is pressed.
int BelowQuestion(long long seed);
std::string BelowKeys(long long seed);

// Exercise 03's moon for a seed: how large across, how far from the
// vertical through the figure's base point, and whether it goes round the
// other way from the sphere.
void SeedMoon(long long seed, double& across, double& distance, bool& otherWay);

// Exercise 07's height function y = a sin(b x) cos(c z) for a seed, and its
// words ("y = 1.5 sin(0.5 x) cos z").
void SurfaceHeight(long long seed, double& a, double& b, double& c);
std::string SurfaceHeightText(long long seed);

// The exercise's question for a seed in plain words, printed first; empty
// for 05, whose check words its own, and for seed 0. `startShader`: the
// shader file as the course starts it, whose light no seed's light is near.
std::string SeedQuestion(const std::string& number, long long seed, const std::string& startShader);
