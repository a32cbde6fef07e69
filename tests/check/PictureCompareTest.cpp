// The expected counts, worst pixels and lines are what the course's Python
// comparison (Pillow) gave for the same pictures.
#include "GoalFiles.h"
#include "PictureCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

RgbPicture Solid(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
    RgbPicture picture;
    picture.width = width;
    picture.height = height;
    for (int i = 0; i < width * height; ++i) {
        picture.rgb.insert(picture.rgb.end(), {r, g, b});
    }
    return picture;
}

void Put(RgbPicture& picture, int x, int y, unsigned char r, unsigned char g, unsigned char b) {
    unsigned char* p = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

// n single pixels, 5 apart, none touching another: off, but no patch.
RgbPicture Scattered(int n) {
    RgbPicture picture = Solid(100, 100, 0, 0, 0);
    for (int k = 0, y = 2; y < 100; y += 5) {
        for (int x = 2; x < 100; x += 5, ++k) {
            if (k < n) {
                Put(picture, x, y, 255, 255, 255);
            }
        }
    }
    return picture;
}

// A black picture size x size with a side x side square of grey at x, y.
RgbPicture Square(int size, int x0, int y0, int side, unsigned char grey) {
    RgbPicture picture = Solid(size, size, 0, 0, 0);
    for (int y = y0; y < y0 + side; ++y) {
        for (int x = x0; x < x0 + side; ++x) {
            Put(picture, x, y, grey, grey, grey);
        }
    }
    return picture;
}

struct PictureCase {
    const char* name;
    std::function<RgbPicture()> picture;
    std::function<RgbPicture()> reference;
    long long off;
    long long blocks;
    int worstX, worstY;  // -1: none
    bool passed;
    const char* described;
};

const char* const none = "none in a solid 3x3 patch; at most 0.50 % may be, and none in a patch";
const char* const patches = "solid 3x3 patches among them; at most 0.50 % may be, and none in a patch";

TEST(PictureCompare, TableOfPictures) {
    const PictureCase cases[] = {
        {"an edge a pixel over passes",
         [] {
             RgbPicture p = Solid(30, 20, 0, 0, 0);
             for (int y = 0; y < 20; ++y)
                 for (int x = 11; x < 30; ++x) Put(p, x, y, 255, 255, 255);
             return p;
         },
         [] {
             RgbPicture p = Solid(30, 20, 0, 0, 0);
             for (int y = 0; y < 20; ++y)
                 for (int x = 10; x < 30; ++x) Put(p, x, y, 255, 255, 255);
             return p;
         },
         0, 0, -1, -1, true, "0.00 % of the pixels off, "},
        {"a solid 3x3 patch fails though it is small",
         [] {
             RgbPicture p = Solid(100, 100, 0, 0, 0);
             for (int y = 40; y < 43; ++y)
                 for (int x = 60; x < 63; ++x) Put(p, x, y, 200, 0, 0);
             return p;
         },
         [] { return Solid(100, 100, 0, 0, 0); }, 9, 1, 61, 41, false, "0.09 % of the pixels off, "},
        {"a share of exactly 0.5 % passes", [] { return Scattered(50); }, [] { return Solid(100, 100, 0, 0, 0); }, 50,
         0, 2, 2, true, "0.50 % of the pixels off, "},
        {"one pixel more fails", [] { return Scattered(51); }, [] { return Solid(100, 100, 0, 0, 0); }, 51, 0, 2, 2,
         false, "0.51 % of the pixels off, "},
        {"12 levels apart is close enough", [] { return Solid(10, 10, 100, 112, 100); },
         [] { return Solid(10, 10, 100, 100, 100); }, 0, 0, -1, -1, true, "0.00 % of the pixels off, "},
        {"13 levels apart is off everywhere", [] { return Solid(10, 10, 100, 113, 100); },
         [] { return Solid(10, 10, 100, 100, 100); }, 100, 100, 0, 0, false, "100.00 % of the pixels off, "},
        // The edge repeats outside: 2x2 in a corner is a whole patch, and
        // the worst pixel is taken inside it, not the larger one beside.
        {"a 2x2 patch in a corner is a patch",
         [] {
             RgbPicture p = Solid(10, 10, 0, 0, 0);
             for (int y = 0; y < 2; ++y)
                 for (int x = 0; x < 2; ++x) Put(p, x, y, 90, 90, 90);
             Put(p, 1, 1, 95, 90, 90);
             return p;
         },
         [] { return Solid(10, 10, 0, 0, 0); }, 4, 1, 0, 0, false, "4.00 % of the pixels off, "},
        {"a 2x2 square is no patch", [] { return Square(100, 10, 10, 2, 255); },
         [] { return Solid(100, 100, 0, 0, 0); }, 4, 0, 10, 10, true, "0.04 % of the pixels off, "},
        {"a 5x5 square is nine patches", [] { return Square(100, 10, 10, 5, 255); },
         [] { return Solid(100, 100, 0, 0, 0); }, 25, 9, 11, 11, false, "0.25 % of the pixels off, "},
        // The worst pixel is the patch's, though a lone pixel (a moved
        // edge) is further off; with no patch it is the lone pixel.
        {"the worst pixel lies in a patch that is off",
         [] {
             RgbPicture p = Solid(20, 10, 0, 0, 0);
             Put(p, 2, 2, 255, 255, 255);
             for (int y = 4; y < 8; ++y)
                 for (int x = 10; x < 14; ++x) Put(p, x, y, 100, 0, 0);
             Put(p, 12, 6, 140, 0, 0);
             return p;
         },
         [] { return Solid(20, 10, 0, 0, 0); }, 17, 4, 12, 6, false, "8.50 % of the pixels off, "},
        {"with no patch the worst pixel is the furthest off",
         [] {
             RgbPicture p = Solid(20, 10, 0, 0, 0);
             Put(p, 2, 2, 255, 255, 255);
             return p;
         },
         [] { return Solid(20, 10, 0, 0, 0); }, 1, 0, 2, 2, true, "0.50 % of the pixels off, "},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Comparison result = ComparePictures(c.picture(), c.reference());
        ASSERT_TRUE(result.comparable);
        EXPECT_EQ(result.offCount, c.off);
        EXPECT_EQ(result.blocks, c.blocks);
        EXPECT_EQ(result.hasWorst, c.worstX >= 0);
        if (result.hasWorst) {
            EXPECT_EQ(result.worst.x, c.worstX);
            EXPECT_EQ(result.worst.y, c.worstY);
        }
        EXPECT_EQ(result.Passed(), c.passed);
        EXPECT_EQ(DescribeComparison(result), std::string(c.described) + (c.blocks ? patches : none));
    }
}

RgbPicture Goal(const char* name) {
    RgbPicture picture;
    std::string why;
    EXPECT_TRUE(ReadGoalPicture(KELMIRA_COURSE_DIR, std::string("reference/") + name, picture, why)) << why;
    return picture;
}

// picture moved by dx, dy; what leaves one edge comes in at the other (the
// goals' edges are background).
RgbPicture Shifted(const RgbPicture& picture, int dx, int dy) {
    RgbPicture out = picture;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const int sx = ((x - dx) % picture.width + picture.width) % picture.width;
            const int sy = ((y - dy) % picture.height + picture.height) % picture.height;
            for (int c = 0; c < 3; ++c) {
                out.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3 + c] =
                    picture.rgb[(static_cast<std::size_t>(sy) * picture.width + sx) * 3 + c];
            }
        }
    }
    return out;
}

// A filled view and one of thin lines, a pixel over: not a pixel off.
TEST(PictureCompare, AGoalAPixelOverHasNoPixelOff) {
    for (const char* name : {"01-front.png", "07-normals.png"}) {
        const RgbPicture goal = Goal(name);
        for (const auto& [dx, dy] : {std::pair{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}}) {
            SCOPED_TRACE(std::string(name) + " by " + std::to_string(dx) + "," + std::to_string(dy));
            const Comparison result = ComparePictures(Shifted(goal, dx, dy), goal);
            EXPECT_TRUE(result.Passed());
            EXPECT_EQ(result.offCount, 0);
            EXPECT_EQ(result.blocks, 0);
        }
    }
}

// The light from the left against the normals' colours, and against the
// unchanged light drawn a pixel over.
TEST(PictureCompare, AnotherExercisesGoalFails) {
    const RgbPicture goal = Goal("01-front.png");
    for (const char* other : {"02-front.png", "06-front.png"}) {
        SCOPED_TRACE(other);
        const Comparison result = ComparePictures(Goal(other), goal);
        EXPECT_FALSE(result.Passed());
        EXPECT_GT(result.Share(), 0.05);
        EXPECT_GT(result.blocks, 1000);
    }
}

// Every channel of every pixel raised, the background included.
TEST(PictureCompare, AGoalLighterByTheToleranceAndByOneMore) {
    const RgbPicture goal = Goal("01-front.png");
    for (const int levels : {colourTolerance, colourTolerance + 1}) {
        SCOPED_TRACE(levels);
        RgbPicture lighter = goal;
        for (unsigned char& v : lighter.rgb) v = static_cast<unsigned char>(std::min(255, v + levels));
        const Comparison result = ComparePictures(lighter, goal);
        if (levels == colourTolerance) {
            EXPECT_TRUE(result.Passed());
            EXPECT_EQ(result.offCount, 0);
        } else {  // all but a few whose neighbour happens to be that much lighter
            EXPECT_FALSE(result.Passed());
            EXPECT_GT(result.Share(), 0.95);
        }
    }
}

TEST(PictureCompare, PicturesOfDifferentSizesAreNotCompared) {
    const Comparison result = ComparePictures(Solid(4, 3, 0, 0, 0), Solid(5, 3, 0, 0, 0));
    EXPECT_FALSE(result.comparable);
    EXPECT_FALSE(result.Passed());
    EXPECT_EQ(result.reason, "the picture is 4x3, the reference 5x3");
    EXPECT_EQ(result.offCount, 12);
    EXPECT_EQ(result.total, 12);
}

// A line missing from either picture is found: each way's best match.
TEST(PictureCompare, ALineMissingFromEitherPictureIsOff) {
    RgbPicture line = Solid(20, 20, 0, 0, 0);
    for (int y = 0; y < 20; ++y) Put(line, 9, y, 255, 255, 255);
    const RgbPicture empty = Solid(20, 20, 0, 0, 0);
    EXPECT_EQ(ComparePictures(line, empty).offCount, 20);
    EXPECT_EQ(ComparePictures(empty, line).offCount, 20);
}

TEST(PictureCompare, DifferencePictureShowsGoalYoursAndTheOffPixels) {
    RgbPicture picture = Solid(3, 1, 25, 100, 255);
    RgbPicture reference = picture;
    Put(picture, 2, 0, 200, 0, 0);
    const Comparison result = ComparePictures(picture, reference);
    const RgbPicture out = DifferencePicture(picture, reference, result);
    ASSERT_EQ(out.width, 3 * 3 + 8);
    ASSERT_EQ(out.height, 1);
    const auto at = [&out](int x) {
        const unsigned char* p = &out.rgb[static_cast<std::size_t>(x) * 3];
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    };
    EXPECT_EQ(at(0), "25,100,255");   // the goal
    EXPECT_EQ(at(3), "64,64,64");     // the gap
    EXPECT_EQ(at(9), "200,0,0");      // yours
    // Yours dimmed as Pillow's blend rounds it (9 and 39, not 10 and 40)...
    EXPECT_EQ(at(14), "9,39,102");
    // ...and the pixel without a match in magenta.
    EXPECT_EQ(at(16), "255,0,255");
}

TEST(PictureCompare, PartsUnderTheOffPixelsLargestShareFirst) {
    PartMap map;
    map.width = 4;
    map.height = 2;
    map.codes = {1, 1, 2, 0, 1, 0, 0, 7};
    const std::vector<unsigned char> mask = {1, 1, 1, 0, 1, 0, 0, 1};
    // Equal shares in the order of their names; a code past the names is "part N".
    EXPECT_EQ(PartsUnder(mask, map, {"floor", "surface"}), "floor 60 %, part 7 20 %, surface 20 %");
    EXPECT_EQ(PartsUnder(std::vector<unsigned char>(8, 0), map, {"floor"}), "nothing");
}

}  // namespace
