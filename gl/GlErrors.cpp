#include "GlErrors.h"

#include "GlEntryPoints.h"

#include <cstdio>

void ErrorCallback(int /*error*/, const char* description) { std::fputs(description, stderr); }

namespace {

// The name printed for a GL error code; index 0 names every code outside the table.
const char* GlErrorName(GLenum code) {
    // clang-format off
    static const char* const names[8] = {
        "Unknown OpenGL error",
        "GL_INVALID_ENUM",
        "GL_INVALID_VALUE",
        "GL_INVALID_OPERATION",
        "GL_STACK_OVERFLOW",
        "GL_STACK_UNDERFLOW",
        "GL_OUT_OF_MEMORY",
        "GL_INVALID_FRAMEBUFFER_OPERATION",
    };
    // clang-format on
    if (code >= GL_INVALID_ENUM && code <= GL_INVALID_FRAMEBUFFER_OPERATION) {
        return names[code - GL_INVALID_ENUM + 1];
    }
    return names[0];
}

// The errors of one frame, in the order they were read. A GL holds at most one
// flag per error code, so one drain reads a handful and a frame a few dozen.
struct FrameErrors {
    static constexpr int capacity = 64;
    GLenum codes[capacity];
    int count = 0;
};

bool inFrame = false;
bool frameReads = true;
bool repeatNoticeShown = false;
FrameErrors previousFrame;
FrameErrors currentFrame;

// True when the errors just read continue the previous frame's list exactly.
bool RepeatsPreviousFrame(const GLenum* codes, int n) {
    const int start = currentFrame.count;
    if (start + n > previousFrame.count) {
        return false;
    }
    for (int k = 0; k < n; ++k) {
        if (codes[k] != previousFrame.codes[start + k]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool ReportGlErrors() {
    if (inFrame && !frameReads) {
        return false;
    }
    GLenum codes[FrameErrors::capacity];
    int numErrors = 0;
    for (GLenum code = glGetError(); code != GL_NO_ERROR; code = glGetError()) {
        codes[numErrors] = code;
        if (++numErrors == FrameErrors::capacity) {
            break;  // only a broken GL gets here; the next call reads on
        }
    }
    if (numErrors == 0) {
        return false;
    }
    const bool silent = inFrame && RepeatsPreviousFrame(codes, numErrors);
    if (inFrame) {
        for (int k = 0; k < numErrors && currentFrame.count < FrameErrors::capacity; ++k) {
            currentFrame.codes[currentFrame.count++] = codes[k];
        }
    }
    if (silent) {
        if (!repeatNoticeShown) {
            std::fputs(
                "OpenGL error: the errors above repeat every frame; "
                "they are printed again when they change.\n",
                stderr);
            repeatNoticeShown = true;
        }
        return true;
    }
    for (int k = 0; k < numErrors; ++k) {
        std::printf("OpenGL ERROR: %s.\n", GlErrorName(codes[k]));
    }
    std::fflush(stdout);
    std::fputs("OpenGL error: Check console window for error messages!\n", stderr);
    return true;
}

void BeginFrameErrorReports() {
    inFrame = true;
    currentFrame.count = 0;
}

void EndFrameErrorReports() {
    inFrame = false;
    if (frameReads) {
        previousFrame = currentFrame;  // a frame that read nothing repeats nothing
    }
}

void SetFrameErrorReads(bool on) { frameReads = on; }
