// KelmiraLab's command line, parsed without GL or a window.
//
//   KelmiraLab                       the interactive Lab window
//   KelmiraLab --screenshot FILE.png [--keys "w n M Left"] [--frames N] [--size WxH] [--no-overlay]
//              [--overwrite] [--draws K]
//                                    one picture, no window shown, then exit
//   KelmiraLab --list-draws | --inspect X,Y | --part-map MAP.png [--screenshot FILE.png] [...]
//                                    the frame inspector's JSON document on standard output
//   KelmiraLab --inspect "X1,Y1;X2,Y2;..." [...]
//                                    each pixel picked from the one frame, a JSON array in their order
//   KelmiraLab --record DIR [--keys ...] [--frames N] [--size WxH] [--no-overlay] [--overwrite]
//                                    every frame as DIR/frame-0001.png, ... (Recording.h)
//   KelmiraLab --check NN [--seed N] [--course DIR] [--out DIR] [--answers DIR] [--no-keep] [--goals DIR]
//                                    the course's check of exercise NN (LabCheck.h)
//   KelmiraLab --help
//
// Key names (KeyNames.h): a single letter is that key, upper case meaning
// with Shift ("M" = Shift+m); Left, Right, Up and Down are the arrows; F1, F2
// and F12 the Lab's own keys (LabKeys.h).
#pragma once

#include "KeyNames.h"

#include <string>
#include <vector>

using LabKey = KeyPress;

// A pixel of the picture, from its top-left corner.
struct LabPixel {
    int x;
    int y;
};

struct LabOptions {
    bool headless = false;       // --screenshot, --record, --list-draws, --inspect or --part-map given
    std::string screenshotPath;  // where the headless picture goes; empty: no picture
    std::string recordDir;       // --record: where every frame goes; empty: none
    std::vector<LabKey> keys;    // applied in order before the first frame
    int frames = 1;              // frames drawn before the picture is taken
    int width = 800;             // size of the headless picture's scene
    int height = 600;
    bool overlay = true;     // false with --no-overlay
    bool overwrite = false;  // --overwrite: the picture may replace an existing file
    // The frame inspector's, for the last frame.
    bool listDraws = false;  // --list-draws: its draw list as JSON
    bool inspect = false;    // --inspect X,Y: the pixel's part, triangle and stages as JSON
    int inspectX = 0;        // the picture's pixel, from its top-left corner
    int inspectY = 0;
    // --inspect X1,Y1;X2,Y2;...: every pixel in order (the first is inspectX,
    // inspectY), picked from the one frame into a JSON array; empty for one pixel.
    std::vector<LabPixel> inspectList;
    int draws = -1;           // --draws K: the picture up to the K-th draw; -1: every draw
    int probeLine = 0;        // --probe LINE: with --inspect, that line of Kelmira.glsl at the pixel; 0: none
    std::string partMapPath;  // --part-map: the part under each pixel, as a grey PNG; empty: none
    // --check NN: the course's check of that exercise, on the working
    // folder's Kelmira.glsl and answers/.
    std::string checkExercise;    // as given; empty: no check
    // --drawn DIR: the check judged from another Lab's drawings in DIR,
    // drawing none itself (LabReplay.h); empty: this Lab draws.
    std::string drawnFolder;
    bool checkSeedGiven = false;  // --seed N: the teacher's seed
    int checkSeed = 0;
    std::string courseFolder;  // --course DIR: the course to check against; empty: the one found
    std::string checkOut;      // --out DIR: where difference pictures go; empty: out/course/
    // --answers DIR: the student's folder, with answers/ and answers/kept/;
    // empty: the working folder.
    std::string answersFolder;
    bool keepAnswer = true;  // false with --no-keep: a grader's check keeps nothing
    // --goals DIR: a seed's goal pictures (VIEW.png, VIEW-parts.png,
    // parts.json) to compare its views with; empty: they are not compared.
    std::string goalsFolder;
};

// Whether the run prints one of the inspector's JSON documents (--list-draws,
// --inspect, --part-map), which standard output then holds alone.
inline bool PrintsJsonDocument(const LabOptions& options) {
    return options.listDraws || options.inspect || !options.partMapPath.empty();
}

enum class LabCommand {
    Run,    // interactive, or headless when options.headless
    Check,  // the course's check of options.checkExercise
    Help,   // print LabUsage() on standard output, exit 0
    Error,  // print the error and LabUsage() on standard error, exit 2
};

constexpr int maxLabFrames = maxScriptedFrames;
constexpr int maxLabPictureSide = maxPictureSide;
constexpr int maxLabDraws = 1000000;
// A list of picks stays a command line's worth.
constexpr int maxLabInspectPixels = 4096;

// argv[0] is the program name. On Error, `error` says which argument is wrong.
LabCommand ParseLabOptions(int argc, const char* const* argv, LabOptions& options, std::string& error);

const char* LabUsage();

