// The course checks' picture comparison: a picture passes against its
// reference when nearly every pixel has a close match nearby.
//
// Another driver rasterises the same triangles a little differently: an
// edge or a line lands a pixel over, and shading differs by a level or two.
// So each pixel is compared with the best match in the 3x3 neighbourhood of
// the same place in the other picture, both ways (a line missing from
// either picture is found), and a pixel is off when even its best match is
// further than colourTolerance in colour. The pictures agree when at most
// offShare of their pixels are off and no patchSide x patchSide square of
// pixels is off as a whole: what rasterisation moves is thin, and what an
// exercise changes, however small on the screen, is a solid patch. Colour
// distance is the largest of the three channel differences, in levels.
#pragma once

#include "CheckTypes.h"

#include <string>
#include <vector>

// Another rasteriser's shading stays within a few levels; a changed light,
// colour or normal moves whole areas by tens of levels.
constexpr int colourTolerance = 12;
// Pixels without a match, as a share of the picture.
constexpr double offShare = 0.005;
// The side of the smallest solid patch of pixels that fails a picture.
constexpr int patchSide = 3;

struct Comparison {
    bool comparable = false;
    std::string reason;               // why not comparable
    std::vector<unsigned char> off;   // 1 where a pixel has no match; the picture's size
    long long offCount = 0;
    long long total = 0;
    long long blocks = 0;  // pixels at the centre of a square off as a whole
    bool hasWorst = false;
    CheckPixel worst;      // furthest from a match, inside a patch when there is one

    double Share() const { return total ? static_cast<double>(offCount) / static_cast<double>(total) : 1.0; }
    bool Passed() const { return comparable && Share() <= offShare && blocks == 0; }
};

// For each pixel of a, the colour distance to its best match among the 3x3
// pixels of b around the same place (b's edges repeated); same sizes.
std::vector<unsigned char> BestMatchDistance(const RgbPicture& a, const RgbPicture& b);

Comparison ComparePictures(const RgbPicture& picture, const RgbPicture& reference, int tolerance = colourTolerance);

// "0.02 % of the pixels off, none in a solid 3x3 patch; at most 0.50 % may
// be, and none in a patch".
std::string DescribeComparison(const Comparison& result);

// Three panels side by side: the reference, the picture, and the picture
// dimmed with its pixels without a match in magenta.
RgbPicture DifferencePicture(const RgbPicture& picture, const RgbPicture& reference, const Comparison& result);

// "floor 61 %, background 39 %": the parts the map shows under the off
// pixels, the largest share first; "nothing" when none is off. `names`
// names the codes (code k is names[k - 1]). Same size as the mask.
std::string PartsUnder(const std::vector<unsigned char>& mask, const PartMap& map,
                       const std::vector<std::string>& names);
