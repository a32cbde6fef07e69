// What a check asks of the program that draws, and the course it measures
// against: the engine's parts take them without the check's entry point.
#pragma once

#include "CheckTypes.h"
#include "CourseProbe.h"

#include <string>
#include <vector>

// The drawing a check asks of its program: plain functions and the
// program's own context, so that the Lab and the page each give theirs.
struct CheckDrawing {
    void* context = nullptr;
    // The view's picture. ShadersFailed: `error` holds the compiler's and
    // the shader manager's lines, as the console showed them.
    Drawn (*picture)(void* context, const CheckView& view, RgbPicture& picture, std::string& error) = nullptr;
    Drawn (*partMap)(void* context, const CheckView& view, PartMap& map, std::string& error) = nullptr;
    // The inspector's picks at `pixels` of one frame of the view, in their order.
    Drawn (*picks)(void* context, const CheckView& view, const std::vector<CheckPixel>& pixels,
                   std::vector<CoursePick>& picks, std::string& error) = nullptr;
    // A difference picture kept for the student: the name it was given, as
    // the check's line shows it; empty with why not in `error`. May be null.
    std::string (*keepDifference)(void* context, const std::string& fileName, const RgbPicture& picture,
                                  std::string& error) = nullptr;
    // The inspector's pick at `pixel` of the view with the probe of
    // Kelmira.glsl's line `line` there (a line that cannot be probed there
    // is Drawn, its reason in the probe's error). May be null: no value shown.
    Drawn (*probe)(void* context, const CheckView& view, CheckPixel pixel, int line, CoursePick& pick,
                   CourseProbe& probe, std::string& error) = nullptr;
    // The draw list of the view's last frame (the Lab's --list-draws), in
    // its order. May be null: exercise 03's check cannot run.
    Drawn (*draws)(void* context, const CheckView& view, std::vector<CourseDraw>& draws, std::string& error) = nullptr;
    // A passing check of a shader exercise keeps the shader file it drew
    // for the grader: the text of the "your answer: ..." line. May be null
    // (a grader's check, the page): no line.
    std::string (*keepAnswer)(void* context, const std::string& exercise, long long seed) = nullptr;
};

struct PartColour {
    std::string part;
    double rgb[3];
};

// The course as the check measures against it.
struct CourseData {
    std::string folder;               // the course's pages and reference/ pictures
    std::vector<PartColour> colours;  // the parts' colours as the course starts them
    std::string startShader;          // Kelmira.glsl as the course starts it
};
