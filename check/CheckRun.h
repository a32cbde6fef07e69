// A check of one exercise of the course, run by the program that draws
// (the Lab's --check, the page): the engine asks for pictures, part maps
// and picks through CheckDrawing, judges them and writes the check's lines.
#pragma once

#include "CheckDrawing.h"
#include "CheckTypes.h"

#include <string>
#include <vector>

// What the student wrote: the shader file drawn is the program's own (the
// one in `workFolder`); the answer files are read by the engine from
// `answerFolder`, or `workFolder` when it is empty.
struct CheckRequest {
    std::string exercise;  // "01", "1" or "01-light-from-the-left"
    int seed = 0;          // the teacher's; 0 and !seedGiven: the answer file's, else the page's own question
    bool seedGiven = false;
    std::string workFolder;
    std::string answerFolder;
    // A seed's goal pictures, drawn by the course's tools: VIEW.png,
    // VIEW-parts.png and parts.json; empty: a seed's views are not compared.
    std::string goalFolder;
};

// 0: done; 1: not yet; 2: the check could not run: `error` holds the line
// check-exercise.sh prints on standard error ("Exercise 02 could not be
// checked: ..."), or, for a name that is no exercise of the course,
// "there is no exercise 9: ..." for the program to put its name before.
struct CheckOutcome {
    int status = 2;
    std::string lines;  // standard output's lines, '\n' after each
    std::string error;  // standard error's, for status 2, '\n' after it
};

CheckOutcome RunCheck(const CheckRequest& request, const CourseData& course, const CheckDrawing& drawing);
