// A passing check of a shader exercise keeps the shader file it checked as
// answers/kept/NN-Kelmira.glsl, so that the grader grades the exercise from
// it when the working file has moved on. The bytes and the decision from
// what is there are here; the program writes the file (temporary name,
// renamed into place).
#pragma once

#include <string>

// The first line's start: a kept file that begins with it is one a check
// wrote, and only such a file is replaced.
extern const char* const keptMarker;

// Where under the student's folder the exercise's answer is kept
// ("answers/kept/01-Kelmira.glsl"), and the folders on the way.
std::string KeptAnswerPath(const std::string& number);
extern const char* const keptFolders[2];  // "answers", "kept"

// The kept file's bytes: our first line, then the shader file as checked.
std::string KeptAnswerBytes(const std::string& number, long long seed, const std::string& shader);

// Whether bytes read from the kept file's place are a check's own.
bool IsKeptByCheck(const std::string& bytes);

// What to do, from what is at the kept file's place.
enum class KeepStep {
    NotOwnFolder,  // answers/ or answers/kept is a link or not a folder
    Theirs,        // a file there that no check wrote (or not a regular file)
    Same,          // a check's file holding these bytes already
    Write,         // nothing there, or a check's older file
};
KeepStep DecideKeep(bool foldersOwn, bool present, bool ours, const std::string& existing, const std::string& data);

// The text after "your answer: " for each step; Write's once written.
std::string KeptLine(KeepStep step, const std::string& number);
// The file could not be written: `reason` is the system's words.
std::string KeptFailedLine(const std::string& number, const std::string& reason);
