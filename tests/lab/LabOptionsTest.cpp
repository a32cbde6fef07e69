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
        {{"--keys", "w"}, "--keys only goes with --screenshot"},
        {{"--no-overlay"}, "--no-overlay only goes with --screenshot"},
        {{"--size", "10x10", "--frames", "3"}, "--size only goes with --screenshot"},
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
        {{"--overwrite"}, "--overwrite only goes with --screenshot"},
        {{"--overwrite", "--keys", "w"}, "--overwrite only goes with --screenshot"},
        {{"--screenshot", "a.png", "--overwrite", "--overwrite"}, "--overwrite is given twice"},
        {{"--screenshot", "a.png", "--overwrite=yes"}, "unknown argument '--overwrite=yes'"},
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
         {"--screenshot FILE.png", "--keys", "--frames N", "--size WxH", "--no-overlay", "--overwrite", "--help"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    EXPECT_NE(usage.find("an existing FILE.png is left as it is (exit status 1), and the\n"
                         "                         picture takes the name only once it is written whole"),
              std::string::npos);
    EXPECT_NE(usage.find("--overwrite            replace FILE.png if it exists"), std::string::npos);
}

}  // namespace
