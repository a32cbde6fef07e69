// Pictures in the tests: RGB8, three bytes a pixel, rows packed, top row
// first. PNG files are read and written with libpng's simplified API, and
// pictures are compared with a tolerance per channel. No GL (reading a
// framebuffer is GlTestContext.h's).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

using RgbImage = std::vector<unsigned char>;

// What the program's pictures are held to against the reference pictures
// (tests/scene/reference; ScenePixelTest.cpp says how these were chosen): a
// pixel differs when one of its channels is off by more than 48, and a
// picture fails when more than 100 of its pixels differ.
constexpr int referenceChannelTolerance = 48;
constexpr std::size_t referenceMaxDifferingPixels = 100;

// A PNG file as RGB8, any alpha composed over black (the scene's clear
// colour); false when it is missing or cannot be read.
bool ReadPngRgb(const std::string& path, int& width, int& height, RgbImage& rgb);

// Writes an RGB8 PNG file; false, with libpng's reason on stderr, when it
// cannot.
bool WritePngRgb(const std::string& path, int width, int height, const RgbImage& rgb);

// How many pixels of two pictures of the same size have a channel that
// differs by more than channelTolerance.
std::size_t DifferingPixels(const RgbImage& a, const RgbImage& b, int channelTolerance);
