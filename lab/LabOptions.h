// KelmiraLab's command line, parsed without GL or a window.
//
//   KelmiraLab                       the interactive Lab window
//   KelmiraLab --screenshot FILE.png [--keys "w n M Left"] [--frames N] [--size WxH] [--no-overlay]
//              [--overwrite]         one picture, no window shown, then exit
//   KelmiraLab --help
//
// Key names: a single letter is that key, upper case meaning with Shift
// ("M" = Shift+m); Left, Right, Up and Down are the arrows.
#pragma once

#include <string>
#include <vector>

// One key press as GLFW reports it: a GLFW_KEY_* code and GLFW_MOD_* bits.
struct LabKey {
    int key;
    int mods;
    bool operator==(const LabKey& o) const { return key == o.key && mods == o.mods; }
};

struct LabOptions {
    bool headless = false;       // --screenshot given
    std::string screenshotPath;  // where the headless picture goes
    std::vector<LabKey> keys;    // applied in order before the first frame
    int frames = 1;              // frames drawn before the picture is taken
    int width = 800;             // size of the headless picture's scene
    int height = 600;
    bool overlay = true;     // false with --no-overlay
    bool overwrite = false;  // --overwrite: the picture may replace an existing file
};

enum class LabCommand {
    Run,    // interactive, or headless when options.headless
    Help,   // print LabUsage() on standard output, exit 0
    Error,  // print the error and LabUsage() on standard error, exit 2
};

constexpr int maxLabFrames = 100000;
constexpr int maxLabPictureSide = 8192;

// argv[0] is the program name. On Error, `error` says which argument is wrong.
LabCommand ParseLabOptions(int argc, const char* const* argv, LabOptions& options, std::string& error);

// "M" -> Shift+m, "Left" -> the left arrow; false for any other name.
bool ParseKeyName(const std::string& name, LabKey& key);

// Space-separated key names; false (with the bad name in `error`) if one is unknown.
bool ParseKeyList(const std::string& text, std::vector<LabKey>& keys, std::string& error);

const char* LabUsage();
