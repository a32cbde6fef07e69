/*
 * Measures how far two pictures differ, then words, draws and attributes the difference.
 * ComparePictures runs BestMatchDistance once in each direction, takes the larger distance per
 * pixel, thresholds it into a mask and erodes that mask to find solid patches. The Comparison it
 * fills is what DescribeComparison and DifferencePicture read, so it has to run first, and its
 * mask has the layout PartsUnder expects. Pixels are indexed row by row as y * width + x, and
 * pictures hold three bytes per pixel. Nothing is kept between calls.
 */
#include "PictureCompare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

int Clamp(int v, int low, int high) {
    return v < low ? low : v > high ? high : v;
}

// The value of a one-channel picture at x, y, its edges repeated outside.
unsigned char At(const std::vector<unsigned char>& values, int width, int height, int x, int y) {
    // x and y are clamped separately, so a place beyond a corner reads the corner pixel: (-1, -1)
    // gives the value at (0, 0).
    return values[static_cast<std::size_t>(Clamp(y, 0, height - 1)) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(Clamp(x, 0, width - 1))];
}

// 255 where the whole square of `side` around a pixel (edges repeated) is 255.
std::vector<unsigned char> Eroded(const std::vector<unsigned char>& mask, int width, int height, int side) {
    // Written to a second buffer because neighbouring squares overlap: clearing pixels in mask
    // itself would eat into squares not yet examined.
    std::vector<unsigned char> out(mask.size(), 0);
    // A side of 3 gives half 1, offsets -1 to 1. The square is centred on its pixel, so an even
    // side would cover one more than asked.
    const int half = side / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char low = 255;
            for (int dy = -half; dy <= half; ++dy) {
                for (int dx = -half; dx <= half; ++dx) {
                    // One 0 in the square is enough to clear the pixel. Since edges repeat, the
                    // corner pixel (0, 0) survives when just the 2x2 pixels at that corner are
                    // 255, so a patch against the border needs fewer real pixels than one inside.
                    low = std::min(low, At(mask, width, height, x + dx, y + dy));
                }
            }
            out[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = low;
        }
    }
    return out;
}

// The first pixel from the top left of the largest distance where among is
// 255; false when among has none. Inside a patch that is off, the pixel is
// a part's, not an edge a rasteriser moved.
bool WorstPixel(const std::vector<unsigned char>& distance, const std::vector<unsigned char>& among, int width,
                CheckPixel& worst) {
    unsigned char top = 0;
    std::size_t found = 0;
    for (std::size_t i = 0; i < distance.size(); ++i) {
        // among holds 255 or 0, so the minimum is either the distance itself or 0, which removes
        // the pixel from the search.
        const unsigned char masked = std::min(distance[i], among[i]);
        // Strictly greater, so of several equal distances the first in row order is kept.
        if (masked > top) {
            top = masked;
            found = i;
        }
    }
    // No pixel with a distance above 0 lies under the mask; worst is left as the caller had it.
    if (top == 0) {
        return false;
    }
    // Undoes y * width + x: with width 100, index 205 is x 5, y 2.
    worst.x = static_cast<int>(found % static_cast<std::size_t>(width));
    worst.y = static_cast<int>(found / static_cast<std::size_t>(width));
    return true;
}

// The format must take a double, a string and a double in that order; text beyond 255 characters
// is cut.
std::string Format(const char* format, double a, const char* b, double c) {
    char text[256];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

}  // namespace

// Works in one direction only: a thin line that only b has can go unnoticed, since each pixel of a
// beside it still finds the background. ComparePictures therefore calls it again with the pictures
// swapped.
std::vector<unsigned char> BestMatchDistance(const RgbPicture& a, const RgbPicture& b) {
    const int w = a.width, h = a.height;
    std::vector<unsigned char> best(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 255);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x);
            const unsigned char* pa = &a.rgb[i * 3];
            int low = 255;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const std::size_t j = static_cast<std::size_t>(Clamp(y + dy, 0, h - 1)) * static_cast<std::size_t>(w) +
                                          static_cast<std::size_t>(Clamp(x + dx, 0, w - 1));
                    const unsigned char* pb = &b.rgb[j * 3];
                    int d = 0;
                    for (int c = 0; c < 3; ++c) {
                        // The largest channel difference counts, not the sum: (10, 20, 30) against
                        // (12, 15, 30) is 5.
                        d = std::max(d, std::abs(pa[c] - pb[c]));
                    }
                    low = std::min(low, d);
                }
            }
            best[i] = static_cast<unsigned char>(low);
        }
    }
    return best;
}

Comparison ComparePictures(const RgbPicture& picture, const RgbPicture& reference, int tolerance) {
    Comparison result;
    const long long size = static_cast<long long>(picture.width) * picture.height;
    if (picture.width != reference.width || picture.height != reference.height) {
        char text[160];
        std::snprintf(text, sizeof text, "the picture is %dx%d, the reference %dx%d", picture.width, picture.height,
                      reference.width, reference.height);
        result.reason = text;
        // With different sizes no pixel has a counterpart, so all count as off. The mask stays
        // empty, and DifferencePicture then draws no marks.
        result.offCount = result.total = size;
        return result;
    }
    result.comparable = true;
    result.total = size;
    const std::vector<unsigned char> there = BestMatchDistance(picture, reference);
    const std::vector<unsigned char> back = BestMatchDistance(reference, picture);
    std::vector<unsigned char> worst(there.size()), off(there.size());
    result.off.resize(there.size());
    for (std::size_t i = 0; i < there.size(); ++i) {
        // Take a black line one pixel wide on white that only the reference has: there is 0 around
        // it, as white finds white next door, while back is 255 on the line. The maximum keeps the
        // line.
        worst[i] = std::max(there[i], back[i]);
        // The tolerance itself still matches: at 12, a distance of 12 is fine and 13 is off.
        off[i] = worst[i] > tolerance ? 255 : 0;
        result.off[i] = off[i] ? 1 : 0;
        result.offCount += off[i] ? 1 : 0;
    }
    // A pixel stays after the erosion only where its whole square is off.
    const std::vector<unsigned char> patches = Eroded(off, picture.width, picture.height, patchSide);
    result.blocks = std::count(patches.begin(), patches.end(), 255);
    // With any solid patch the search is confined to patch centres, even if a thin edge elsewhere
    // is further off; without one it covers all the off pixels.
    result.hasWorst = WorstPixel(worst, result.blocks ? patches : off, picture.width, result.worst);
    return result;
}

std::string DescribeComparison(const Comparison& result) {
    const std::string patches = result.blocks == 0 ? "none in a solid 3x3 patch" : "solid 3x3 patches among them";
    return Format("%.2f %% of the pixels off, %s; at most %.2f %% may be, and none in a patch", 100 * result.Share(),
                  patches.c_str(), 100 * offShare);
}

RgbPicture DifferencePicture(const RgbPicture& picture, const RgbPicture& reference, const Comparison& result) {
    const int w = picture.width, h = picture.height;
    RgbPicture out;
    // Three panels of the picture's width with two gaps of 4: a width of 100 gives 308, with
    // panels starting at 0, 104 and 208.
    out.width = 3 * w + 2 * 4;
    out.height = std::max(h, reference.height);
    // Level 64 in all channels shows as dark grey in the gaps and below a panel shorter than the
    // output.
    out.rgb.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3, 64);
    // Copies one picture with its left edge at column left, clipped to the output. marks is
    // indexed by the source picture's pixels, so it must have that picture's size.
    const auto put = [&out](const RgbPicture& from, int left, bool dimmed, const std::vector<unsigned char>* marks) {
        for (int y = 0; y < from.height && y < out.height; ++y) {
            for (int x = 0; x < from.width && left + x < out.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(from.width) +
                                      static_cast<std::size_t>(x);
                unsigned char* o = &out.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                                             static_cast<std::size_t>(left + x)) * 3];
                for (int c = 0; c < 3; ++c) {
                    const unsigned char v = from.rgb[i * 3 + static_cast<std::size_t>(c)];
                    if (!dimmed) {
                        o[c] = v;
                        continue;
                    }
                    // Blended 60 % towards black in single precision, truncated.
                    const float t = static_cast<float>(v) + 0.6f * static_cast<float>(0 - v);
                    // A level of 101 becomes 101 - 60.6 = 40.4 and is stored as 40.
                    o[c] = t <= 0.0f ? 0 : t >= 255.0f ? 255 : static_cast<unsigned char>(t);
                }
                // Marks are painted after the dimming, so magenta keeps its full strength against
                // the darkened picture.
                if (marks != nullptr && !marks->empty() && (*marks)[i]) {
                    o[0] = 255;
                    o[1] = 0;
                    o[2] = 255;
                }
            }
        }
    };
    put(reference, 0, false, nullptr);
    put(picture, w + 4, false, nullptr);
    put(picture, 2 * w + 8, true, result.comparable ? &result.off : nullptr);
    return out;
}

std::string PartsUnder(const std::vector<unsigned char>& mask, const PartMap& map,
                       const std::vector<std::string>& names) {
    long long counts[256] = {};
    long long total = 0;
    // Stops at the shorter of the two, so neither is read past its end.
    for (std::size_t i = 0; i < mask.size() && i < map.codes.size(); ++i) {
        if (mask[i]) {
            ++counts[map.codes[i]];
            ++total;
        }
    }
    if (total == 0) {
        return "nothing";
    }
    std::vector<std::pair<long long, std::string>> shares;
    for (int value = 0; value < 256; ++value) {
        if (counts[value] == 0) {
            continue;
        }
        const std::size_t k = static_cast<std::size_t>(value);
        // Code 0 is the background, so names start at code 1. With two names, code 2 is names[1]
        // and code 3 is shown as "part 3".
        const std::string name = value == 0 ? "background"
                                 : k - 1 < names.size() ? names[k - 1]
                                                        : "part " + std::to_string(value);
        shares.push_back({counts[value], name});
    }
    // Equal counts are ordered by name, so the text does not depend on how the sort treats ties.
    std::sort(shares.begin(), shares.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::string out;
    for (const auto& share : shares) {
        char text[64];
        // Each share is rounded by itself, so the percentages need not add up to 100: three equal
        // parts read 33 % each.
        std::snprintf(text, sizeof text, " %.0f %%", 100.0 * static_cast<double>(share.first) / static_cast<double>(total));
        out += (out.empty() ? "" : ", ") + share.second + text;
    }
    return out;
}
