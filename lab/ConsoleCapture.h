// Standard output and error set aside at their descriptors, into scratch
// files (LabFiles.h): what the Lab's start-up and frames print (the banner,
// the key guide, the compiler's lines, GL error reports) stays off the
// console of a run that prints lines of its own, and can be read back. No GL.
#pragma once

#include <cstddef>
#include <string>

// From now on descriptors 1 and 2 write to files of their own; false with
// why not (and nothing changed) when they cannot be had.
bool BeginConsoleCapture(std::string& error);

// What each of them has had since BeginConsoleCapture, at most
// maxCapturedBytes of each; empty while none is set aside.
constexpr std::size_t maxCapturedBytes = std::size_t{4} << 20;
void CapturedConsole(std::string& out, std::string& err);

// The console as it was; the files go.
void EndConsoleCapture();
