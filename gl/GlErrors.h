// Console reporters for GLFW and GL errors.
#pragma once

// GLFW error callback: the description exactly as GLFW gives it, on standard
// error, with no code and no line break.
void ErrorCallback(int error, const char* description);

// Drains the GL error queue: one "OpenGL ERROR: <name>." line per error on
// standard output, then one summary on standard error. True when any error was
// read. Between BeginFrameErrorReports and EndFrameErrorReports, a call whose
// errors repeat, call for call, those of the previous frame drains them
// silently, so a broken shader does not print the same lines every frame.
bool ReportGlErrors();

void BeginFrameErrorReports();
void EndFrameErrorReports();

// Whether ReportGlErrors reads the queue between BeginFrameErrorReports and
// EndFrameErrorReports (yes unless told otherwise). The browser page turns
// it off for frames that follow no key or build: there every read waits for
// the GPU process, and errors stay queued until the next frame it reads.
void SetFrameErrorReads(bool on);
