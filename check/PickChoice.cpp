/*
 * Chooses pixels to inspect from a part map, keeping to those whose surrounding 5x5 square shows a
 * single part, so that a pick does not land on a part's border. PixelsWellInside lists them all
 * for one part, while SpreadPicks takes a seeded, scattered few over several parts. The order of
 * the candidates is part of the result, as seeded choices go by position.
 */
#include "PickChoice.h"

#include "PythonRandom.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Must hold before SquareCode indexes `codes`, which does no checks of its own.
bool Whole(const PartMap& map) {
    return map.width > 0 && map.height > 0 &&
           map.codes.size() == static_cast<std::size_t>(map.width) * static_cast<std::size_t>(map.height);
}

// The code a part has in the map: its first name's, 0 when it has none.
int CodeOf(const PartMap& map, const std::string& part) {
    // Codes count from 1, so names[0] has code 1 and names[2] code 3; 0 is left for no part.
    const auto at = std::find(map.names.begin(), map.names.end(), part);
    return at == map.names.end() ? 0 : static_cast<int>(at - map.names.begin()) + 1;
}

// The code of the 5x5 square around (x, y) when it is one code, else -1;
// (x, y) at least 2 from every edge.
int SquareCode(const PartMap& map, int x, int y) {
    const int code = map.codes[static_cast<std::size_t>(y) * map.width + x];
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (map.codes[static_cast<std::size_t>(y + dy) * map.width + (x + dx)] != code) return -1;
    return code;
}

}  // namespace

std::vector<CheckPixel> PixelsWellInside(const PartMap& map, const std::string& part) {
    std::vector<CheckPixel> pixels;
    const int code = CodeOf(map, part);
    if (!Whole(map) || code == 0) return pixels;
    // Column by column, unlike SpreadPicks; swapping the loops would change which pixels a seeded
    // choice picks.
    for (int x = 2; x < map.width - 2; ++x)
        for (int y = 2; y < map.height - 2; ++y)
            if (SquareCode(map, x, y) == code) pixels.push_back({x, y});
    return pixels;
}

std::vector<CheckPixel> SpreadPicks(const PartMap& map, const std::vector<std::string>& parts, int count,
                                    const std::string& seed) {
    std::vector<CheckPixel> chosen;
    if (!Whole(map)) return chosen;
    std::vector<int> wanted;
    for (const std::string& part : parts)
        if (CodeOf(map, part) != 0) wanted.push_back(CodeOf(map, part));
    std::vector<CheckPixel> candidates;
    for (int y = 2; y < map.height - 2; y += 3)
        for (int x = 2; x < map.width - 2; x += 3) {
            const int code = SquareCode(map, x, y);
            // Drops the background's 0 and the -1 of a mixed square as well as parts not asked
            // for.
            if (code > 0 && std::find(wanted.begin(), wanted.end(), code) != wanted.end())
                candidates.push_back({x, y});
        }
    PythonRandom rng(seed);
    rng.Shuffle(candidates);
    for (const CheckPixel& pixel : candidates) {
        if (static_cast<int>(chosen.size()) >= count) break;
        // Distance is x and y steps added: after (8, 8), the pixel (14, 14) is 12 away and
        // dropped, (17, 14) is 15 away and kept. A small part may therefore give fewer than
        // `count`.
        const bool apart = std::all_of(chosen.begin(), chosen.end(), [&](const CheckPixel& other) {
            return std::abs(pixel.x - other.x) + std::abs(pixel.y - other.y) > 12;
        });
        if (apart) chosen.push_back(pixel);
    }
    return chosen;
}
