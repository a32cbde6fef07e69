// A check of one exercise of the course, run by the program that draws
// (the Lab's --check, the page): the engine asks for pictures, part maps
// and picks through CheckDrawing, judges them and writes the check's lines.
#pragma once

#include "CheckTypes.h"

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

// What the student wrote: the shader file drawn is the program's own; the
// answer files are read by the engine from `workFolder`.
struct CheckRequest {
    std::string exercise;  // "01", "1" or "01-light-from-the-left"
    int seed = 0;          // the teacher's; 0 and !seedGiven: the answer file's, else the page's own question
    bool seedGiven = false;
    std::string workFolder;
};

// 0: done; 1: not yet; 2: the check could not run (the reason is the last
// line of `lines`, as check-exercise.sh prints it on standard error).
struct CheckOutcome {
    int status = 2;
    std::string lines;  // standard output's lines, '\n' after each
    std::string error;  // standard error's, for status 2
};

CheckOutcome RunCheck(const CheckRequest& request, const CourseData& course, const CheckDrawing& drawing);
