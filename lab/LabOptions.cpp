#include "LabOptions.h"

#include "KeyControls.h"

#define GLFW_INCLUDE_NONE  // the key codes only: no GL header, no GLFW call
#include <GLFW/glfw3.h>

#include <cstring>

namespace {

// Digits only, no sign, within [1, max].
bool ParseCount(const std::string& text, int max, int& value) {
    if (text.empty() || text.size() > 9) {
        return false;
    }
    long v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > max) {
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

bool ParseSize(const std::string& text, int& width, int& height) {
    const std::size_t x = text.find('x');
    return x != std::string::npos && ParseCount(text.substr(0, x), maxLabPictureSide, width) &&
        ParseCount(text.substr(x + 1), maxLabPictureSide, height);
}

}  // namespace

bool ParseKeyName(const std::string& name, LabKey& key) {
    for (const KeyRow& row : Keys()) {
        if (name == row.name) {
            key = {row.key, row.shift == ShiftRule::With ? GLFW_MOD_SHIFT : 0};
            return true;
        }
    }
    // Any other letter is that key, upper case with Shift ("R" is Shift+r),
    // the keys the program ignores included.
    if (name.size() != 1) {
        return false;
    }
    const char c = name[0];
    if (c >= 'a' && c <= 'z') {
        key = {GLFW_KEY_A + (c - 'a'), 0};
        return true;
    }
    if (c >= 'A' && c <= 'Z') {
        key = {GLFW_KEY_A + (c - 'A'), GLFW_MOD_SHIFT};
        return true;
    }
    return false;
}

bool ParseKeyList(const std::string& text, std::vector<LabKey>& keys, std::string& error) {
    keys.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        if (text[start] == ' ') {
            ++start;
            continue;
        }
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string name = text.substr(start, end - start);
        LabKey key{};
        if (!ParseKeyName(name, key)) {
            error = "unknown key name '" + name + "' in --keys";
            return false;
        }
        keys.push_back(key);
        start = end;
    }
    return true;
}

LabCommand ParseLabOptions(int argc, const char* const* argv, LabOptions& options, std::string& error) {
    options = LabOptions();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return LabCommand::Help;
        }
    }

    bool seenKeys = false;
    bool seenFrames = false;
    bool seenSize = false;
    bool seenNoOverlay = false;
    const char* firstPictureOption = nullptr;  // an option that needs --screenshot

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--screenshot" || arg == "--keys" || arg == "--frames" || arg == "--size";
        if (takesValue && i + 1 >= argc) {
            error = arg + " needs a value";
            return LabCommand::Error;
        }
        const std::string value = takesValue ? argv[++i] : "";
        bool& seen = arg == "--screenshot" ? options.headless
            : arg == "--keys"              ? seenKeys
            : arg == "--frames"            ? seenFrames
            : arg == "--size"              ? seenSize
            : arg == "--overwrite"         ? options.overwrite
                                           : seenNoOverlay;
        if (!takesValue && arg != "--no-overlay" && arg != "--overwrite") {
            error = "unknown argument '" + arg + "'";
            return LabCommand::Error;
        }
        if (seen) {
            error = arg + " is given twice";
            return LabCommand::Error;
        }
        seen = true;
        if (arg != "--screenshot" && firstPictureOption == nullptr) {
            firstPictureOption = argv[takesValue ? i - 1 : i];
        }

        if (arg == "--screenshot") {
            if (value.empty() || value[0] == '-') {
                error = "--screenshot needs a file name, not '" + value + "'";
                return LabCommand::Error;
            }
            options.screenshotPath = value;
        } else if (arg == "--keys") {
            if (!ParseKeyList(value, options.keys, error)) {
                return LabCommand::Error;
            }
        } else if (arg == "--frames") {
            if (!ParseCount(value, maxLabFrames, options.frames)) {
                error =
                    "--frames needs a whole number from 1 to " + std::to_string(maxLabFrames) + ", not '" + value + "'";
                return LabCommand::Error;
            }
        } else if (arg == "--size") {
            if (!ParseSize(value, options.width, options.height)) {
                error = "--size needs WIDTHxHEIGHT, each from 1 to " + std::to_string(maxLabPictureSide) + ", not '" +
                    value + "'";
                return LabCommand::Error;
            }
        } else if (arg == "--no-overlay") {
            options.overlay = false;
        }
    }
    if (firstPictureOption != nullptr && !options.headless) {
        error = std::string(firstPictureOption) + " only goes with --screenshot";
        return LabCommand::Error;
    }
    return LabCommand::Run;
}

const char* LabUsage() {
    return "Usage: KelmiraLab [--screenshot FILE.png [--keys \"KEYS\"] [--frames N] [--size WxH] [--no-overlay]\n"
           "                  [--overwrite]]\n"
           "       KelmiraLab --help\n"
           "\n"
           "Without arguments: the Kelmira scene in a window with the Lab's panels beside it (F1 hides\n"
           "them, F12 saves a screenshot of the scene, the left mouse button turns the view).\n"
           "\n"
           "  --screenshot FILE.png  draw without showing a window, write the picture to FILE.png, exit;\n"
           "                         an existing FILE.png is left as it is (exit status 1), and the\n"
           "                         picture takes the name only once it is written whole\n"
           "  --keys \"KEYS\"          keys applied before the first frame, separated by spaces: a letter\n"
           "                         is that key (upper case with Shift: \"M\" is Shift+m), and Left,\n"
           "                         Right, Up, Down are the arrows; for example \"w n n M M Left\"\n"
           "  --frames N             frames drawn before the picture is taken (default 1); the\n"
           "                         animation advances one step per frame\n"
           "  --size WxH             the scene's size in pixels (default 800x600); the panels add a\n"
           "                         column of 460 to its right\n"
           "  --no-overlay           the scene alone, WxH\n"
           "  --overwrite            replace FILE.png if it exists\n"
           "  --help                 this text\n"
           "\n"
           "Exit status: 0 for a picture of the scene; 1 when it was not written, or was written but\n"
           "without the shader program its normal mode draws with; 2 for a bad argument.\n";
}
