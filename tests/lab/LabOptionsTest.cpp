// KelmiraLab's command line, without GL: what each accepted command means,
// and every kind of argument it refuses.
#include "LabOptions.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

LabCommand Parse(std::vector<const char*> args, LabOptions& options, std::string& error) {
    args.insert(args.begin(), "KelmiraLab");
    return ParseLabOptions(static_cast<int>(args.size()), args.data(), options, error);
}

constexpr int shift = GLFW_MOD_SHIFT;

struct Accepted {
    std::vector<const char*> args;
    bool headless;
    const char* path;
    std::vector<LabKey> keys;
    int frames, width, height;
    bool overlay;
    bool overwrite = false;
};

TEST(LabOptions, AcceptedCommandsMeanWhatTheySay) {
    const Accepted cases[] = {
        {{}, false, "", {}, 1, 800, 600, true},
        {{"--screenshot", "a.png"}, true, "a.png", {}, 1, 800, 600, true},
        {{"--screenshot", "out/b.png", "--keys", "w M Left m Up", "--frames", "25", "--size", "801x601",
          "--no-overlay"},
         true,
         "out/b.png",
         {{GLFW_KEY_W, 0}, {GLFW_KEY_M, shift}, {GLFW_KEY_LEFT, 0}, {GLFW_KEY_M, 0}, {GLFW_KEY_UP, 0}},
         25,
         801,
         601,
         false},
        {{"--no-overlay", "--size", "1x8192", "--screenshot", "c.png", "--frames", "100000"},
         true,
         "c.png",
         {},
         100000,
         1,
         8192,
         false},
        {{"--screenshot", "d.png", "--keys", ""}, true, "d.png", {}, 1, 800, 600, true},
        {{"--screenshot", "e.png", "--keys", "  n   N Right Down z "},
         true,
         "e.png",
         {{GLFW_KEY_N, 0}, {GLFW_KEY_N, shift}, {GLFW_KEY_RIGHT, 0}, {GLFW_KEY_DOWN, 0}, {GLFW_KEY_Z, 0}},
         1,
         800,
         600,
         true},
        {{"--overwrite", "--screenshot", "f.png"}, true, "f.png", {}, 1, 800, 600, true, true},
        {{"--screenshot", "Kelmira.glsl", "--no-overlay", "--overwrite"},
         true,
         "Kelmira.glsl",
         {},
         1,
         800,
         600,
         false,
         true},
    };
    for (const Accepted& c : cases) {
        LabOptions o;
        std::string error;
        ASSERT_EQ(Parse(c.args, o, error), LabCommand::Run) << error;
        EXPECT_EQ(o.headless, c.headless);
        EXPECT_EQ(o.screenshotPath, c.path);
        EXPECT_EQ(o.keys, c.keys) << c.path;
        EXPECT_EQ(o.frames, c.frames);
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.height, c.height);
        EXPECT_EQ(o.overlay, c.overlay);
        EXPECT_EQ(o.overwrite, c.overwrite) << c.path;
    }
}

TEST(LabOptions, RecordTakesAFolderAndGoesWithTheOptionsOfAPicture) {
    struct Case {
        std::vector<const char*> args;
        const char* dir;
        const char* path;
        int frames;
        bool overlay;
        bool overwrite;
    };
    const Case cases[] = {
        {{"--record", "frames"}, "frames", "", 1, true, false},
        {{"--record", "out/f/", "--frames", "9999", "--keys", "w", "--size", "64x48", "--no-overlay"},
         "out/f/",
         "",
         9999,
         false,
         false},
        {{"--overwrite", "--record", "f", "--screenshot", "last.png", "--frames", "3"}, "f", "last.png", 3, true, true},
    };
    for (const Case& c : cases) {
        LabOptions o;
        std::string error;
        ASSERT_EQ(Parse(c.args, o, error), LabCommand::Run) << error;
        EXPECT_TRUE(o.headless);
        EXPECT_EQ(o.recordDir, c.dir);
        EXPECT_EQ(o.screenshotPath, c.path);
        EXPECT_EQ(o.frames, c.frames);
        EXPECT_EQ(o.overlay, c.overlay);
        EXPECT_EQ(o.overwrite, c.overwrite);
    }
    LabOptions o;
    std::string error;
    ASSERT_EQ(Parse({"--screenshot", "a.png"}, o, error), LabCommand::Run);
    EXPECT_EQ(o.recordDir, "");
}

TEST(LabOptions, HelpWinsOverEverythingElse) {
    for (const std::vector<const char*>& args :
         {std::vector<const char*>{"--help"}, {"-h"}, {"--screenshot", "a.png", "--help"}, {"--bogus", "-h"}}) {
        LabOptions o;
        std::string error;
        EXPECT_EQ(Parse(args, o, error), LabCommand::Help) << args.size();
    }
}

struct Refused {
    std::vector<const char*> args;
    const char* error;
};

TEST(LabOptions, RefusesEachBadArgumentWithItsReason) {
    const Refused cases[] = {
        {{"--bogus"}, "unknown argument '--bogus'"},
        {{"picture.png"}, "unknown argument 'picture.png'"},
        {{"--screenshot", "a.png", "extra"}, "unknown argument 'extra'"},
        {{"--screenshot"}, "--screenshot needs a value"},
        {{"--screenshot", "--keys", "w"}, "--screenshot needs a file name, not '--keys'"},
        {{"--screenshot", ""}, "--screenshot needs a file name, not ''"},
        {{"--screenshot", "a.png", "--screenshot", "b.png"}, "--screenshot is given twice"},
        {{"--keys", "w"}, "--keys only goes with --screenshot, --record, --list-draws, --inspect or --part-map"},
        {{"--no-overlay"}, "--no-overlay only goes with --screenshot, --record, --list-draws, --inspect or --part-map"},
        {{"--size", "10x10", "--frames", "3"},
         "--size only goes with --screenshot, --record, --list-draws, --inspect or --part-map"},
        {{"--screenshot", "a.png", "--keys", "w x1"}, "unknown key name 'x1' in --keys"},
        {{"--screenshot", "a.png", "--keys", "Shift"}, "unknown key name 'Shift' in --keys"},
        {{"--screenshot", "a.png", "--keys", "left"}, "unknown key name 'left' in --keys"},
        {{"--screenshot", "a.png", "--keys", "1"}, "unknown key name '1' in --keys"},
        {{"--screenshot", "a.png", "--keys"}, "--keys needs a value"},
        {{"--screenshot", "a.png", "--frames", "0"}, "--frames needs a whole number from 1 to 100000, not '0'"},
        {{"--screenshot", "a.png", "--frames", "-1"}, "--frames needs a whole number from 1 to 100000, not '-1'"},
        {{"--screenshot", "a.png", "--frames", "1.5"}, "--frames needs a whole number from 1 to 100000, not '1.5'"},
        {{"--screenshot", "a.png", "--frames", "100001"},
         "--frames needs a whole number from 1 to 100000, not '100001'"},
        {{"--screenshot", "a.png", "--frames", "9999999999"},
         "--frames needs a whole number from 1 to 100000, not '9999999999'"},
        {{"--screenshot", "a.png", "--frames", "2", "--frames", "3"}, "--frames is given twice"},
        {{"--screenshot", "a.png", "--size", "800"}, "--size needs WIDTHxHEIGHT, each from 1 to 8192, not '800'"},
        {{"--screenshot", "a.png", "--size", "0x600"}, "--size needs WIDTHxHEIGHT, each from 1 to 8192, not '0x600'"},
        {{"--screenshot", "a.png", "--size", "800x8193"},
         "--size needs WIDTHxHEIGHT, each from 1 to 8192, not '800x8193'"},
        {{"--screenshot", "a.png", "--size", "800x600x3"},
         "--size needs WIDTHxHEIGHT, each from 1 to 8192, not '800x600x3'"},
        {{"--screenshot", "a.png", "--size", " 800x600"},
         "--size needs WIDTHxHEIGHT, each from 1 to 8192, not ' 800x600'"},
        {{"--screenshot", "a.png", "--size", "800X600"},
         "--size needs WIDTHxHEIGHT, each from 1 to 8192, not '800X600'"},
        {{"--screenshot", "a.png", "--no-overlay", "--no-overlay"}, "--no-overlay is given twice"},
        {{"--overwrite"}, "--overwrite only goes with --screenshot, --record, --list-draws, --inspect or --part-map"},
        {{"--overwrite", "--keys", "w"},
         "--overwrite only goes with --screenshot, --record, --list-draws, --inspect or --part-map"},
        {{"--screenshot", "a.png", "--overwrite", "--overwrite"}, "--overwrite is given twice"},
        {{"--screenshot", "a.png", "--overwrite=yes"}, "unknown argument '--overwrite=yes'"},
        {{"--record"}, "--record needs a value"},
        {{"--record", ""}, "--record needs a folder name, not ''"},
        {{"--record", "--frames", "3"}, "--record needs a folder name, not '--frames'"},
        {{"--record", "a", "--record", "b"}, "--record is given twice"},
        {{"--record", "a", "--frames", "10000"}, "--record writes at most 9999 frames, not 10000"},
    };
    for (const Refused& c : cases) {
        LabOptions o;
        std::string error;
        EXPECT_EQ(Parse(c.args, o, error), LabCommand::Error) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(LabOptions, UsageNamesEveryOption) {
    const std::string usage = LabUsage();
    for (const char* option :
         {"--screenshot FILE.png", "--record DIR", "--keys", "--frames N", "--size WxH", "--no-overlay", "--overwrite",
          "--help"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    EXPECT_NE(usage.find("an existing FILE.png is left as it is (exit status 1), and the\n"
                         "                         picture takes the name only once it is written whole"),
              std::string::npos);
    EXPECT_NE(usage.find("--overwrite            replace FILE.png if it exists"), std::string::npos);
}

}  // namespace
