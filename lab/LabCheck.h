// KelmiraLab --check NN: the course's check (check/CheckRun.h) run in this
// process, on the working folder's Kelmira.glsl and answers/, with the Lab
// itself as the drawing: no window shown, no other process. As the course's
// other checkers do, an exercise that changes no shader (the program's
// code, the answers) is drawn with the course's start shader file.
//
// The Lab starts hidden at the first drawing the check asks for (a check
// that needs none, a bad exercise's, starts nothing), with its console set
// aside (ConsoleCapture.h): its banner and the compiler's lines never reach
// the check's own, and the shaders' lines are kept for a view whose shaders
// did not build. Each view is drawn from the start state (StartState.h),
// its keys pressed and its frames drawn as a fresh headless run of
// "--keys K --frames N --size WxH --no-overlay" would, its last frame
// recorded with the ID pass of the whole scene: its picture, part map and
// picks are all of that frame, and a view asked for again right after is
// not drawn again.
//
// A passing shader exercise keeps the shader file drawn in the student's
// folder's answers/kept/ (KeptAnswer.h), unless the check is a grader's.
#pragma once

#include "CheckDrawing.h"
#include "CheckRun.h"

#include <string>

struct LabOptions;

struct LabCheckSettings {
    std::string workFolder;  // absolute: where the Lab reads Kelmira.glsl
    std::string outFolder;   // where the difference pictures go; empty: out/course/ of the student's folder
    // The shader file the Lab draws with in place of the working folder's
    // (the course's start file, for the exercises that change no shader);
    // empty: the working folder's.
    std::string shaderText;
    // Absolute: the student's folder, its answers/kept/ where a passing
    // shader exercise's answer is kept; the difference pictures' names are
    // shown relative to it. Empty: the working folder.
    std::string answerFolder;
    bool keepAnswer = true;  // false: a grader's check, which keeps nothing
};

// The drawing, for RunCheck; its context is the check's own state.
CheckDrawing LabCheckDrawing(const LabCheckSettings& settings);

// The Lab gone, if it started, and the console back.
void StopLabCheck();

// --check: the check's lines on standard output, its reason on standard
// error when it cannot run; its exit status (0 done, 1 not yet, 2 could
// not run, a bad argument among them).
int RunLabCheck(const LabOptions& options);

// The request and the course --check's options give, read in the absolute
// folder `work` (its answer folder left to the caller). False with the
// reason on standard error, for exit status 2: --out names something other
// than a folder, or no course is found.
bool CheckRequestOf(const LabOptions& options, const std::string& work, CheckRequest& request, CourseData& course);

// The check's lines on standard output and its reason on standard error;
// its exit status.
int SayCheckOutcome(const LabOptions& options, const CheckOutcome& outcome);

// Kelmira.glsl as the course starts it (assets/Kelmira.glsl, built in).
extern const char* const courseStartGlsl;
