/*
 * Reads and writes RGB8 PNG files through libpng's png_image and counts the pixels in which two
 * pictures differ.
 */
#include "TestImages.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// libpng's simplified API: no setjmp error handling, failures come back as 0
// with the reason in image.message.

bool ReadPngRgb(const std::string& path, int& width, int& height, RgbImage& rgb) {
    png_image png;
    // libpng wants the struct zeroed and its version set before the first call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        return false;
    }
    // Set after the header is read and before the size is taken: PNG_IMAGE_SIZE and the conversion
    // both follow the format. An 800x600 picture needs 800 * 600 * 3 = 1440000 bytes.
    png.format = PNG_FORMAT_RGB;
    width = static_cast<int>(png.width);
    height = static_cast<int>(png.height);
    rgb.assign(PNG_IMAGE_SIZE(png), 0);
    const png_color black = {0, 0, 0};
    // A row stride of 0 means packed rows. When this step fails, width, height and rgb have
    // already been overwritten.
    return png_image_finish_read(&png, &black, rgb.data(), 0, nullptr) != 0;
}

bool WritePngRgb(const std::string& path, int width, int height, const RgbImage& rgb) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGB;
    // Written beside it and renamed into place, so a reference is never half written.
    const std::string temp = path + ".writing";
    if (png_image_write_to_file(&png, temp.c_str(), 0, rgb.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), png.message);
        std::remove(temp.c_str());
        return false;
    }
    // The temporary file is in the same directory, so the rename stays within one file system.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::size_t DifferingPixels(const RgbImage& a, const RgbImage& b, int channelTolerance) {
    std::size_t differing = 0;
    // Stops at the end of the shorter picture and does not compare sizes.
    for (std::size_t p = 0; p + 2 < a.size() && p + 2 < b.size(); p += 3) {
        for (std::size_t c = 0; c < 3; ++c) {
            // The tolerance itself still passes: at 48, levels 100 and 148 match, 100 and 149
            // differ. The break counts a pixel once, however many channels are off.
            if (std::abs(int(a[p + c]) - int(b[p + c])) > channelTolerance) {
                ++differing;
                break;
            }
        }
    }
    return differing;
}
