/*
 * Reads the framebuffer back, writes it as a numbered PNG, and keeps count of the pictures still
 * owed. RequestScreenshot raises the count and TakeScreenshotRequest lowers it by one, so requests
 * wait until they are taken.
 */
#include "Screenshot.h"

#include "ConsoleText.h"
#include "PngFile.h"

#include "LabFiles.h"

#include <cstdio>
#include <string>

void ReadFramebufferRgb(int width, int height, std::vector<unsigned char>& rgb) {
    // Widened before multiplying, so that a large picture does not overflow int. Rows have no
    // padding: 5 x 2 pixels take 30 bytes, where an alignment of 4 would stretch each 15-byte row
    // to 16.
    rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
}

namespace {

int screenshotsPending = 0;  // F12 presses not yet served: a picture each, one a frame

}  // namespace

bool SaveNumberedScreenshot(int width, int height) {
    std::vector<unsigned char> rgb;
    ReadFramebufferRgb(width, height, rgb);

    std::string cwd;
    if (CurrentFolder(cwd) != 0) {
        std::printf("Kelmira Lab: no picture written: the working directory has no name.\n");
        return false;
    }
    std::string path;
    std::string error;
    if (!WriteNextScreenshotPng(cwd, width, height, rgb.data(), path, error)) {
        std::printf("Kelmira Lab: no picture written: %s\n", EscapeControlBytes(error).c_str());
        return false;
    }
    std::printf("Kelmira Lab: picture written to %s (%dx%d)\n", EscapeControlBytes(path).c_str(), width, height);
    return true;
}

void RequestScreenshot() {
    // Requests beyond the limit are dropped.
    if (screenshotsPending < 9999) {  // as many as the numbered names hold
        ++screenshotsPending;
    }
}

bool TakeScreenshotRequest() {
    if (screenshotsPending == 0) {
        return false;
    }
    --screenshotsPending;
    return true;
}
