// KelmiraLab's command line, without GL: what each accepted command means,
// and every kind of argument it refuses.
#include "LabOptions.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs argument lists through the command-line parser and compares the command it returns, the
// options it fills in and, for a refusal, the exact wording of the error. Each list passes through
// this helper, which puts a program name in slot 0, as the argc and argv of a real start would
// have it, so the tables hold only what a user types. It works on its own copy of the list, so the
// const rows stay as written. Several tests parse again and again into the same options object,
// and so also rely on each parse starting from the defaults.
LabCommand Parse(std::vector<const char*> args, LabOptions& options, std::string& error) {
    args.insert(args.begin(), "KelmiraLab");
    return ParseLabOptions(static_cast<int>(args.size()), args.data(), options, error);
}

// The case of a letter in --keys carries the modifier: "M" is expected as GLFW_KEY_M with this bit
// and "m" as the same key with 0. Named keys such as Left are expected with 0.
constexpr int shift = GLFW_MOD_SHIFT;

// One accepted command line and the options it must give. Rows are filled by position, so a new
// field belongs at the end with a default, or every row has to change.
struct Accepted {
    std::vector<const char*> args;
    bool headless;
    const char* path;
    // Compared as a whole list, so the order of the keys, their number and each modifier all
    // count.
    std::vector<LabKey> keys;
    int frames, width, height;
    bool overlay;
    // The default lets the rows that don't use --overwrite leave it out, and they then check that
    // it is off unless given.
    bool overwrite = false;
};

TEST(LabOptions, AcceptedCommandsMeanWhatTheySay) {
    // The first row, with no arguments, fixes the defaults: one frame, 800x600, overlay on and not
    // headless. The others mix the order of the options, reach the upper limits (100000 frames, a
    // side of 8192) and use unequal sides, which would show width and height swapped. An empty
    // --keys is no error and gives no keys, and runs of spaces between key names count as one
    // separator. The Kelmira.glsl row shows that the parser itself does not insist on a .png name.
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
        // A new object for each row, so no option from the row before can make this one pass.
        LabOptions o;
        std::string error;
        // ASSERT leaves the whole test at the first row that is refused, since its options would
        // mean nothing; the EXPECTs below report every field that differs.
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

// One accepted command line of the inspector's options. Options that are not given have a fixed
// mark: -1 for draws, because 0 is a count one can ask for, and an empty string for the two file
// names.
struct InspectorAccepted {
    std::vector<const char*> args;
    bool listDraws;
    bool inspect;
    int inspectX, inspectY;
    int draws;
    const char* partMap;
    const char* screenshot;
};

// The inspector's options make a headless run with or without a picture.
TEST(LabOptions, TheInspectorsOptionsMeanWhatTheySay) {
    // The pixels lie on the last column or row that is still accepted: 799,599 for the default
    // 800x600, and 0,49 when --size makes the picture 100x50. The draws rows take both ends of the
    // range, 0 and 1000000.
    const InspectorAccepted cases[] = {
        {{"--list-draws"}, true, false, 0, 0, -1, "", ""},
        {{"--list-draws", "--keys", "n", "--frames", "3"}, true, false, 0, 0, -1, "", ""},
        {{"--inspect", "799,599"}, false, true, 799, 599, -1, "", ""},
        {{"--size", "100x50", "--inspect", "0,49"}, false, true, 0, 49, -1, "", ""},
        {{"--screenshot", "a.png", "--draws", "0"}, false, false, 0, 0, 0, "", "a.png"},
        {{"--draws", "1000000", "--screenshot", "a.png", "--inspect", "5,6"}, false, true, 5, 6, 1000000, "", "a.png"},
        {{"--part-map", "map.png"}, false, false, 0, 0, -1, "map.png", ""},
        {{"--part-map", "map.png", "--screenshot", "a.png", "--overwrite"}, false, false, 0, 0, -1, "map.png", "a.png"},
    };
    for (const InspectorAccepted& c : cases) {
        LabOptions o;
        std::string error;
        ASSERT_EQ(Parse(c.args, o, error), LabCommand::Run) << error;
        // Holds for the rows without a screenshot too: listing draws, inspecting or writing a part
        // map is enough to run without a window.
        EXPECT_TRUE(o.headless);
        EXPECT_EQ(o.listDraws, c.listDraws);
        EXPECT_EQ(o.inspect, c.inspect);
        EXPECT_EQ(o.inspectX, c.inspectX);
        EXPECT_EQ(o.inspectY, c.inspectY);
        EXPECT_EQ(o.draws, c.draws);
        EXPECT_EQ(o.partMapPath, c.partMap);
        EXPECT_EQ(o.screenshotPath, c.screenshot);
        // Worked out from the row itself: a JSON document is expected for --list-draws, --inspect
        // or --part-map, and not for a screenshot alone. The row with --draws 0 is the one that
        // expects false here.
        EXPECT_EQ(PrintsJsonDocument(o), c.listDraws || c.inspect || *c.partMap != '\0');
    }
}

// A list of pixels: each in order, repeats kept, the first also the one
// pixel's fields; one pixel is no list.
TEST(LabOptions, InspectTakesAListOfPixelsInOrder) {
    LabOptions o;
    std::string error;
    // The size comes after the list, yet 399,299 is the last pixel of 400x300, so this list just
    // fits the picture it is given with.
    ASSERT_EQ(Parse({"--inspect", "3,4;0,0;399,299;3,4", "--size", "400x300"}, o, error), LabCommand::Run) << error;
    ASSERT_EQ(o.inspectList.size(), 4u);
    const int expected[4][2] = {{3, 4}, {0, 0}, {399, 299}, {3, 4}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(o.inspectList[static_cast<std::size_t>(i)].x, expected[i][0]) << i;
        EXPECT_EQ(o.inspectList[static_cast<std::size_t>(i)].y, expected[i][1]) << i;
    }
    EXPECT_TRUE(o.inspect && o.headless && PrintsJsonDocument(o));
    EXPECT_EQ(o.inspectX, 3);
    EXPECT_EQ(o.inspectY, 4);
    // Parsed into the object that still holds four pixels from the call above. The empty list
    // expected next shows both that a single pixel goes to inspectX and inspectY alone and that a
    // parse clears what an earlier one left.
    ASSERT_EQ(Parse({"--inspect", "3,4"}, o, error), LabCommand::Run) << error;
    EXPECT_TRUE(o.inspectList.empty());

    // Builds the longest list allowed. The first item has no separator before it, because a
    // leading semicolon would count as an empty item: three pixels would read 1,1;1,1;1,1.
    std::string most;
    for (int i = 0; i < maxLabInspectPixels; ++i) {
        most += i == 0 ? "1,1" : ";1,1";
    }
    ASSERT_EQ(Parse({"--inspect", most.c_str()}, o, error), LabCommand::Run) << error;
    EXPECT_EQ(o.inspectList.size(), static_cast<std::size_t>(maxLabInspectPixels));
    // Kept in a named string because the table below stores only the pointer from c_str(), which
    // has to stay valid until that row is parsed.
    const std::string tooMany = most + ";1,1";

    // Items are numbered from 1 in the messages, and an empty one is counted, so "1,2;" fails at
    // pixel 2 and ";1,2" at pixel 1. Unlike --keys, the list allows no spaces. Pixel 400,3 would
    // fit the default 800x600 but is refused because of the --size that follows it, so the bounds
    // have to be checked after all arguments are read. The row for too many pixels spells out 4096
    // and 4097, and must be changed along with maxLabInspectPixels.
    const std::pair<std::vector<const char*>, const char*> refused[] = {
        {{"--inspect", "1,2;"}, "--inspect's list X1,Y1;X2,Y2;... has an empty item, pixel 2, in '1,2;'"},
        {{"--inspect", ";1,2"}, "--inspect's list X1,Y1;X2,Y2;... has an empty item, pixel 1, in ';1,2'"},
        {{"--inspect", "1,2;;3,4"}, "--inspect's list X1,Y1;X2,Y2;... has an empty item, pixel 2, in '1,2;;3,4'"},
        {{"--inspect", "1,2; 3,4"},
         "--inspect's pixel 2 needs X,Y, counted from the picture's top-left corner, not ' 3,4'"},
        {{"--inspect", "1,2;3,4;5"},
         "--inspect's pixel 3 needs X,Y, counted from the picture's top-left corner, not '5'"},
        {{"--inspect", "1,2;3,-4"},
         "--inspect's pixel 2 needs X,Y, counted from the picture's top-left corner, not '3,-4'"},
        {{"--inspect", "1,2;400,3", "--size", "400x300"},
         "--inspect's pixel 2, 400,3, is not a pixel of the scene, which is 400x300 (the panels' column lies to its "
         "right)"},
        {{"--inspect", "1,300;1,2", "--size", "400x300"},
         "--inspect's pixel 1, 1,300, is not a pixel of the scene, which is 400x300 (the panels' column lies to its "
         "right)"},
        {{"--inspect", tooMany.c_str()}, "--inspect picks at most 4096 pixels at once, not 4097"},
        {{"--inspect", "1,2;3,4", "--probe", "53"}, "--probe goes with --inspect of one pixel, not a list"},
    };
    // The expected text doubles as the label of a failure. It is compared whole, so any rewording
    // of a message in the parser has to be made here as well.
    for (const auto& [args, why] : refused) {
        EXPECT_EQ(Parse(args, o, error), LabCommand::Error) << why;
        EXPECT_EQ(error, why);
    }
}

// --check NN is a command of its own: with the seed, the course and the
// folder of the difference pictures, and nothing of a picture's.
TEST(LabOptions, CheckTakesAnExerciseAndItsOwnOptionsAlone) {
    LabOptions o;
    std::string error;
    ASSERT_EQ(Parse({"--check", "01"}, o, error), LabCommand::Check) << error;
    EXPECT_EQ(o.checkExercise, "01");
    // A check is not a headless picture run, so that flag stays off. The seed has a flag of its
    // own because 0 is a seed one can give, as the next command does.
    EXPECT_FALSE(o.checkSeedGiven || o.headless);
    // Joining the two strings tests both at once: the sum is empty only if each of them is.
    EXPECT_EQ(o.courseFolder + o.checkOut, "");
    ASSERT_EQ(Parse({"--out", "pictures", "--seed", "0", "--check", "light", "--course", "docs/course"}, o, error),
              LabCommand::Check)
        << error;
    EXPECT_EQ(o.checkExercise, "light") << "the check itself says which exercises there are";
    EXPECT_TRUE(o.checkSeedGiven);
    EXPECT_EQ(o.checkSeed, 0);
    EXPECT_EQ(o.courseFolder, "docs/course");
    EXPECT_EQ(o.checkOut, "pictures");
    ASSERT_EQ(Parse({"--check", "7", "--seed", "999999999"}, o, error), LabCommand::Check) << error;
    // The largest seed accepted; one more, 1000000000, is among the refusals below.
    EXPECT_EQ(o.checkSeed, 999999999);
    // Help takes precedence over a complete and valid check as well.
    EXPECT_EQ(Parse({"--check", "01", "--help"}, o, error), LabCommand::Help);
    // A grader's check: the student's folder given, nothing kept in it.
    EXPECT_TRUE(o.keepAnswer);
    ASSERT_EQ(Parse({"--check", "01", "--answers", "ada", "--no-keep", "--goals", "g"}, o, error), LabCommand::Check)
        << error;
    // The space between the two names keeps them apart, so a folder stored in the wrong field
    // cannot pass unnoticed.
    EXPECT_EQ(o.answersFolder + " " + o.goalsFolder, "ada g");
    EXPECT_FALSE(o.keepAnswer);

    // The refusals work in both directions: options of a check without --check, and options of a
    // picture with it, whichever comes first on the line. An option's name in the place of a
    // folder, as in "--course --out", counts as a missing folder name and not as a folder called
    // --out. Flags without a value, such as --no-keep, may be given only once too.
    const std::pair<std::vector<const char*>, const char*> refused[] = {
        {{"--check"}, "--check needs a value"},
        {{"--check", ""}, "--check needs an exercise's number, 01 to 07"},
        {{"--check", "01", "--check", "02"}, "--check is given twice"},
        {{"--seed", "3"}, "--seed only goes with --check"},
        {{"--screenshot", "a.png", "--out", "o"}, "--out only goes with --check"},
        {{"--course", "c", "--list-draws"}, "--course only goes with --check"},
        {{"--check", "01", "--seed", "-1"}, "--seed needs the whole number your teacher gave you, not '-1'"},
        {{"--check", "01", "--seed", "1000000000"},
         "--seed needs the whole number your teacher gave you, not '1000000000'"},
        {{"--check", "01", "--out", ""}, "--out needs a folder name, not ''"},
        {{"--check", "01", "--course", "--out"}, "--course needs a folder name, not '--out'"},
        {{"--check", "01", "--keys", "w"},
         "--check takes --seed, --course, --out, --answers, --no-keep and --goals alone, not --keys"},
        {{"--screenshot", "a.png", "--check", "01"},
         "--check takes --seed, --course, --out, --answers, --no-keep and --goals alone, not --screenshot"},
        {{"--no-keep"}, "--no-keep only goes with --check"},
        {{"--check", "01", "--answers", ""}, "--answers needs a folder name, not ''"},
        {{"--check", "01", "--no-keep", "--no-keep"}, "--no-keep is given twice"},
    };
    for (const auto& [args, why] : refused) {
        EXPECT_EQ(Parse(args, o, error), LabCommand::Error) << why;
        EXPECT_EQ(error, why);
    }
}

// Recording shares the picture options but has a lower limit on frames: 9999 is accepted here,
// while 10000 is refused in the table of bad arguments, although --frames alone allows up to
// 100000.
TEST(LabOptions, RecordTakesAFolderAndGoesWithTheOptionsOfAPicture) {
    struct Case {
        std::vector<const char*> args;
        const char* dir;
        const char* path;
        int frames;
        bool overlay;
        bool overwrite;
    };
    // The folder is kept as typed, with its trailing slash. The last row combines a recording with
    // a screenshot, and each keeps its own path.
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
    // An empty folder is what tells a run without a recording from one with it.
    EXPECT_EQ(o.recordDir, "");
}

TEST(LabOptions, HelpWinsOverEverythingElse) {
    // The first list names its type so that the bare lists after it are taken as the same kind of
    // vector. The last one puts -h behind an unknown argument: the parser may not refuse --bogus
    // before it has looked for a request for help.
    for (const std::vector<const char*>& args :
         {std::vector<const char*>{"--help"}, {"-h"}, {"--screenshot", "a.png", "--help"}, {"--bogus", "-h"}}) {
        LabOptions o;
        std::string error;
        EXPECT_EQ(Parse(args, o, error), LabCommand::Help) << args.size();
    }
}

// A command line that must fail, with its full message, which also names the row when a check
// fails.
struct Refused {
    std::vector<const char*> args;
    const char* error;
};

TEST(LabOptions, RefusesEachBadArgumentWithItsReason) {
    // Values are judged strictly. Key names depend on case, so "left" is unknown although Left is
    // a key; a size takes a small x and no spaces, and 0x600 is a width of 0, not a hexadecimal
    // number. 9999999999 does not fit a 32-bit int and has to be refused, not wrapped into the
    // range. Some rows are valid option by option and fail only in combination: two options that
    // each print a JSON document, a picture and a part map of the same name, or --draws without
    // --screenshot.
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
        {{"--draws", "3"}, "--draws only goes with --screenshot"},
        {{"--list-draws", "--draws", "3"}, "--draws only goes with --screenshot"},
        {{"--screenshot", "a.png", "--draws", "-1"}, "--draws needs a whole number from 0 to 1000000, not '-1'"},
        {{"--screenshot", "a.png", "--draws", "1000001"},
         "--draws needs a whole number from 0 to 1000000, not '1000001'"},
        {{"--list-draws", "--list-draws"}, "--list-draws is given twice"},
        {{"--list-draws", "--inspect", "1,1"},
         "--list-draws and --inspect each print a JSON document on standard output: give one of them"},
        {{"--part-map", "m.png", "--list-draws"},
         "--part-map and --list-draws each print a JSON document on standard output: give one of them"},
        {{"--inspect", "10"}, "--inspect needs X,Y, a pixel of the picture counted from its top-left corner, not '10'"},
        {{"--inspect", "-1,2"},
         "--inspect needs X,Y, a pixel of the picture counted from its top-left corner, not '-1,2'"},
        {{"--inspect", "1,2,3"},
         "--inspect needs X,Y, a pixel of the picture counted from its top-left corner, not '1,2,3'"},
        {{"--inspect", "800,10"},
         "--inspect 800,10 is not a pixel of the scene, which is 800x600 (the panels' column lies to its right)"},
        {{"--inspect", "10,50", "--size", "100x50"},
         "--inspect 10,50 is not a pixel of the scene, which is 100x50 (the panels' column lies to its right)"},
        {{"--part-map", ""}, "--part-map needs a file name, not ''"},
        {{"--part-map", "--list-draws"}, "--part-map needs a file name, not '--list-draws'"},
        {{"--part-map", "same.png", "--screenshot", "same.png"}, "--screenshot and --part-map name the same file"},
    };
    for (const Refused& c : cases) {
        LabOptions o;
        std::string error;
        // EXPECT, not ASSERT, so one wrong message does not hide the rows after it.
        EXPECT_EQ(Parse(c.args, o, error), LabCommand::Error) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(LabOptions, UsageNamesEveryOption) {
    // The options are looked for as plain text in the usage, from a list kept by hand: a new
    // option is covered only once it is added there.
    const std::string usage = LabUsage();
    for (const char* option :
         {"--screenshot FILE.png", "--keys", "--frames N", "--size WxH", "--no-overlay", "--overwrite", "--help",
          "--draws K", "--list-draws", "--inspect X,Y", "--inspect \"X1,Y1;X2,Y2;...\"", "--part-map MAP.png",
          "--record DIR", "--check NN", "--seed N", "--course DIR", "--out DIR", "--answers DIR", "--no-keep", "--goals DIR"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    // Matches the line break and the indentation as well as the words, so a change to the layout
    // of the usage text fails here too.
    EXPECT_NE(usage.find("an existing FILE.png is left as it is (exit status 1), and the\n"
                         "                         picture takes the name only once it is written whole"),
              std::string::npos);
    EXPECT_NE(usage.find("--overwrite            replace FILE.png if it exists"), std::string::npos);
}

}  // namespace

// --probe LINE goes with --inspect alone, and takes a line from 1 up.
TEST(LabOptions, ProbeTakesALineOfTheShaderFileWithInspect) {
    LabOptions o;
    std::string error;
    // Other options of a headless run, here --keys, may go along with a probe.
    ASSERT_EQ(Parse({"--inspect", "5,6", "--probe", "53", "--keys", "w"}, o, error), LabCommand::Run) << error;
    EXPECT_EQ(o.probeLine, 53);
    EXPECT_TRUE(o.inspect);
    ASSERT_EQ(Parse({"--inspect", "5,6"}, o, error), LabCommand::Run);
    EXPECT_EQ(o.probeLine, 0) << "none unless asked for";
    // A picture or a list of draws does not make up for a missing --inspect. The rule that a probe
    // takes one pixel and not a list is tested with the lists of pixels.
    const std::pair<std::vector<const char*>, const char*> refused[] = {
        {{"--probe", "53"}, "--probe only goes with --inspect"},
        {{"--list-draws", "--probe", "53"}, "--probe only goes with --inspect"},
        {{"--screenshot", "a.png", "--probe", "53"}, "--probe only goes with --inspect"},
        {{"--inspect", "1,1", "--probe", "0"},
         "--probe needs a line of Kelmira.glsl, a whole number from 1 to 8388608, not '0'"},
        {{"--inspect", "1,1", "--probe", "x"},
         "--probe needs a line of Kelmira.glsl, a whole number from 1 to 8388608, not 'x'"},
        {{"--inspect", "1,1", "--probe", "3", "--probe", "4"}, "--probe is given twice"},
    };
    for (const auto& [args, why] : refused) {
        EXPECT_EQ(Parse(args, o, error), LabCommand::Error) << why;
        EXPECT_EQ(error, why);
    }
}
