// Writing the Lab's pictures, without GL: PNG files through stb_image_write,
// and screenshot names that never overwrite an earlier picture.
//
// Pixels are RGB, 3 bytes each, rows packed with no padding.
#pragma once

#include <string>

// Creates the first of dir/kelmira-lab-0001.png, -0002.png, ... that does not
// exist yet (O_CREAT | O_EXCL, so a file that appears meanwhile is skipped,
// never replaced). Returns the open descriptor and its path, or -1 with the
// reason in `error`.
int CreateNextScreenshotFile(const std::string& dir, std::string& path, std::string& error);

// Encodes width x height pixels whose first row in memory is the bottom row
// of the picture (as glReadPixels gives them) into a PNG whose first row is
// the top, and writes it to fd. The descriptor is left open.
bool WritePngBottomUp(int fd, int width, int height, const unsigned char* rgb, std::string& error);

// The same into a new or replaced file at path.
bool WritePngFileBottomUp(const std::string& path, int width, int height, const unsigned char* rgb, std::string& error);
