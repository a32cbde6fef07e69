// The expected pixels are what the course's Python checker chose on the
// same part maps (its PIL filters and random.Random), printed by it.
#include "PickChoice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Block {
    unsigned char code;
    int x0, y0, x1, y1;  // [x0, x1) x [y0, y1)
};

PartMap MapOf(int width, int height, const std::vector<std::string>& names, const std::vector<Block>& blocks) {
    PartMap map;
    map.width = width;
    map.height = height;
    map.names = names;
    map.codes.assign(static_cast<std::size_t>(width) * height, 0);
    for (const Block& b : blocks)
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x) map.codes[static_cast<std::size_t>(y) * width + x] = b.code;
    return map;
}

std::vector<std::pair<int, int>> Pairs(const std::vector<CheckPixel>& pixels) {
    std::vector<std::pair<int, int>> out;
    for (const CheckPixel& p : pixels) out.push_back({p.x, p.y});
    return out;
}

// A ball above a floor that fills the bottom, and a cone too small to hold a 5x5 square.
PartMap Scene() {
    return MapOf(60, 40, {"ball", "floor", "cone"}, {{1, 5, 3, 30, 25}, {2, 0, 25, 60, 40}, {3, 40, 8, 43, 11}});
}

TEST(PickChoiceTest, SpreadPicksChooseAsThePythonChecker) {
    const PartMap scene = Scene();
    struct {
        std::vector<std::string> parts;
        int count;
        const char* seed;
        std::vector<std::pair<int, int>> chosen;
    } const cases[] = {
        {{"ball", "floor", "cone"}, 20, "front",
         {{2, 35}, {14, 5}, {32, 32}, {53, 35}, {23, 17}, {17, 29}, {8, 17}, {44, 29}}},
        // The count stops the choice; another seed, another shuffle.
        {{"floor"}, 3, "side", {{17, 32}, {56, 35}, {2, 32}}},
        // A part the map does not name is no part.
        {{"ball", "sky"}, 20, "front-left", {{8, 11}, {14, 20}, {23, 8}}},
        {{"cone"}, 20, "front", {}},
        {{"sky"}, 20, "front", {}},
        {{"ball", "floor"}, 0, "front", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.seed) + " " + std::to_string(c.count) + " " + c.parts[0]);
        EXPECT_EQ(Pairs(SpreadPicks(scene, c.parts, c.count, c.seed)), c.chosen);
    }
}

TEST(PickChoiceTest, SpreadPicksKeepApartOnTheGridInsideTheirParts) {
    const PartMap scene = Scene();
    const std::vector<CheckPixel> chosen = SpreadPicks(scene, {"ball", "floor"}, 50, "front");
    ASSERT_FALSE(chosen.empty());
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        EXPECT_EQ((chosen[i].x - 2) % 3, 0);
        EXPECT_EQ((chosen[i].y - 2) % 3, 0);
        EXPECT_NE(scene.codes[static_cast<std::size_t>(chosen[i].y) * scene.width + chosen[i].x], 0);
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_GT(std::abs(chosen[i].x - chosen[j].x) + std::abs(chosen[i].y - chosen[j].y), 12);
    }
}

TEST(PickChoiceTest, PixelsWellInsideInPythonsSortedOrder) {
    // The floor's corner cuts the ball's squares at the bottom right; the
    // order is by x, then y, so a seed's choice() of them takes Python's pixel.
    const PartMap corner = MapOf(10, 9, {"ball", "floor"}, {{1, 0, 0, 10, 9}, {2, 6, 5, 10, 9}});
    const std::vector<std::pair<int, int>> ball = {{2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {3, 2}, {3, 3},
                                                   {3, 4}, {3, 5}, {3, 6}, {4, 2}, {5, 2}, {6, 2}, {7, 2}};
    EXPECT_EQ(Pairs(PixelsWellInside(corner, "ball")), ball);
    // The floor's corner is 4x4 against the edge: no pixel two in from the edge has its square.
    EXPECT_TRUE(PixelsWellInside(corner, "floor").empty());
    EXPECT_TRUE(PixelsWellInside(corner, "sky").empty());

    const PartMap inside = MapOf(12, 12, {"ball", "floor"}, {{1, 0, 0, 12, 12}, {2, 3, 3, 9, 9}});
    const std::vector<std::pair<int, int>> floor = {{5, 5}, {5, 6}, {6, 5}, {6, 6}};
    EXPECT_EQ(Pairs(PixelsWellInside(inside, "floor")), floor);
}

TEST(PickChoiceTest, MapsTooSmallOrMalformedGiveNone) {
    const PartMap tiny = MapOf(4, 4, {"ball"}, {{1, 0, 0, 4, 4}});
    EXPECT_TRUE(PixelsWellInside(tiny, "ball").empty());
    EXPECT_TRUE(SpreadPicks(tiny, {"ball"}, 5, "front").empty());
    PartMap shortCodes = MapOf(12, 12, {"ball"}, {{1, 0, 0, 12, 12}});
    shortCodes.codes.resize(100);
    EXPECT_TRUE(PixelsWellInside(shortCodes, "ball").empty());
    EXPECT_TRUE(SpreadPicks(shortCodes, {"ball"}, 5, "front").empty());
}

}  // namespace
