// Writing the Lab's pictures, without GL: PNG files through stb_image_write.
//
// Nothing is lost: a picture is written whole into a temporary file in the
// target's folder, flushed, and only then given its name, so a failed write
// (a full disk, a file size limit) leaves the target as it was and no
// temporary file behind. An existing file is replaced only when asked, and
// only a regular file: a device, a FIFO, a socket, a folder or a symbolic
// link at the name is never replaced, whoever runs the program. A
// screenshot's numbered name never replaces anything.
//
// Pixels are RGB, 3 bytes each (or 8-bit grey, 1 byte), rows packed with no
// padding, the first row in memory the bottom row of the picture (as
// glReadPixels gives them); the PNG's first row is the top.
#pragma once

#include <string>

enum class PngWrite {
    Written,
    Exists,  // the target exists and was not to be replaced: left as it is
    Failed,  // the reason in `error`; the target is as it was
};

// Whether a picture may be given the name `path`: nothing is there, or
// `replace` and a regular file is. False with why not: Exists (something is
// there and is not to be replaced; `error` is "PATH exists") or Failed (it is
// no regular file; `error` says what it is). A path that cannot be looked at
// is left for the write to report.
bool PngTargetAllowed(const std::string& path, bool replace, PngWrite& refusal, std::string& error);

// Whether two paths name one entry of one folder: the same name in the same
// folder on the disk ("a.png", "./a.png" and "sub/../a.png" are one), so
// that two outputs cannot write over each other. A folder that cannot be
// looked at (not made yet) is compared by its text.
bool SameOutputPath(const std::string& a, const std::string& b);

// The picture at path; a file already there is replaced only if `replace`,
// and only if it is a regular file (PngTargetAllowed).
PngWrite WritePngFileBottomUp(const std::string& path, int width, int height, const unsigned char* rgb, bool replace,
                              std::string& error);

// The same for an 8-bit grey picture: 1 byte a pixel, rows packed, bottom row first.
PngWrite WriteGreyPngFileBottomUp(const std::string& path, int width, int height, const unsigned char* grey,
                                  bool replace, std::string& error);

// The picture as the first of dir/kelmira-lab-0001.png, -0002.png, ... that
// is free when it is written (a name taken meanwhile is skipped, never
// replaced); its path in `path`. False with the reason in `error`.
bool WriteNextScreenshotPng(const std::string& dir, int width, int height, const unsigned char* rgb, std::string& path,
                            std::string& error);
