/*
 * Turns the command line into a LabOptions in one pass from left to right, then checks the rules
 * that tie options to one another. A first look for --help comes before that pass, and the first
 * error found ends the parse with its message. The checks between options wait until every
 * argument is read, so the order in which options are typed does not matter to them. The usage
 * text is built here too, with the key list taken from the Lab's key table.
 */
#include "LabOptions.h"

#include "LabKeys.h"
#include "Recording.h"

#include <algorithm>
#include <cstring>

namespace {


// The lower bound of 1 refuses a zero, both for a number of frames and for a side of the picture.
bool ParseCount(const std::string& text, int max, int& value) { return ParseWholeNumber(text, 1, max, value); }

// "X,Y", each from 0 to below the largest picture's side.
bool ParsePixel(const std::string& text, int& x, int& y) {
    // "12,34" gives x 12 and y 34. The bound here is the largest side and not the picture's own,
    // because a --size may still follow; ParseLabOptions compares with the real size once all is
    // read.
    const std::size_t comma = text.find(',');
    return comma != std::string::npos && ParseWholeNumber(text.substr(0, comma), 0, maxLabPictureSide - 1, x) &&
        ParseWholeNumber(text.substr(comma + 1), 0, maxLabPictureSide - 1, y);
}

// A file name given to an option: not empty, and not an option itself.
bool IsFileName(const std::string& value) { return !value.empty() && value[0] != '-'; }

bool ParseSize(const std::string& text, int& width, int& height) {
    // Splits at the first lower-case x, so "800x600" gives 800 and 600; with no x, or a side
    // outside its range, it returns false.
    const std::size_t x = text.find('x');
    return x != std::string::npos && ParseCount(text.substr(0, x), maxLabPictureSide, width) &&
        ParseCount(text.substr(x + 1), maxLabPictureSide, height);
}

}  // namespace

// Use the options only after Run: an Error leaves in them whatever was stored before the bad
// argument, while Help leaves them at their defaults.
LabCommand ParseLabOptions(int argc, const char* const* argv, LabOptions& options, std::string& error) {
    // Starts from the defaults, so nothing from an earlier parse into the same struct stays
    // behind.
    options = LabOptions();
    for (int i = 1; i < argc; ++i) {
        // Help wins over every mistake elsewhere on the line, and it is found even where another
        // option's value would stand, as in "--keys --help".
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return LabCommand::Help;
        }
    }

    // These flags tell an option that was given from one left at its default: "--frames 1" stores
    // the same number as no --frames, yet only the first needs a headless run.
    bool seenKeys = false;
    bool seenFrames = false;
    bool seenSize = false;
    bool seenNoOverlay = false;
    bool seenScreenshot = false;
    bool seenDraws = false;
    bool seenPartMap = false;
    bool seenRecord = false;
    const char* firstPictureOption = nullptr;  // an option that needs a headless run
    const char* documentOption = nullptr;      // the option whose JSON document standard output holds

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--screenshot" || arg == "--keys" || arg == "--frames" || arg == "--size" ||
            arg == "--inspect" || arg == "--draws" || arg == "--part-map" || arg == "--record";
        const bool isFlag = arg == "--no-overlay" || arg == "--overwrite" || arg == "--list-draws";
        if (!takesValue && !isFlag) {
            error = "unknown argument '" + arg + "'";
            return LabCommand::Error;
        }
        // This test must come before the value is read, since the next line steps i onto it.
        if (takesValue && i + 1 >= argc) {
            error = arg + " needs a value";
            return LabCommand::Error;
        }
        // From here on i stands at the value when there is one, so the option's own name is argv[i
        // - 1]; for a flag it is still argv[i].
        const std::string value = takesValue ? argv[++i] : "";
        // Binds to the one flag that records this option. For --overwrite, --list-draws and
        // --inspect that is the field in options itself, so marking them as seen also switches
        // them on. The last branch can only be --no-overlay, as unknown names were turned away
        // above; a new option needs its own branch here, or it would share that flag.
        bool& seen = arg == "--screenshot" ? seenScreenshot
            : arg == "--record"            ? seenRecord
            : arg == "--keys"              ? seenKeys
            : arg == "--frames"            ? seenFrames
            : arg == "--size"              ? seenSize
            : arg == "--overwrite"         ? options.overwrite
            : arg == "--list-draws"        ? options.listDraws
            : arg == "--inspect"           ? options.inspect
            : arg == "--draws"             ? seenDraws
            : arg == "--part-map"          ? seenPartMap
                                           : seenNoOverlay;
        if (seen) {
            error = arg + " is given twice";
            return LabCommand::Error;
        }
        seen = true;
        // These options make a run headless by themselves. The rest, --overwrite and --draws among
        // them, only shape such a run.
        const bool startsHeadless = arg == "--screenshot" || arg == "--record" || arg == "--list-draws" ||
            arg == "--inspect" || arg == "--part-map";
        if (!startsHeadless && firstPictureOption == nullptr) {
            // Keeps the pointer from argv, because arg is gone at the end of this turn of the loop
            // and the name is needed after it. Only the first such option is kept, to be named in
            // the error.
            firstPictureOption = argv[takesValue ? i - 1 : i];
        }
        if (arg == "--list-draws" || arg == "--inspect" || arg == "--part-map") {
            // Standard output can hold one document, so "--list-draws --inspect 3,4" stops here.
            // The same option given twice never gets this far; the duplicate test has already
            // caught it.
            if (documentOption != nullptr) {
                error = std::string(documentOption) + " and " + arg +
                    " each print a JSON document on standard output: give one of them";
                return LabCommand::Error;
            }
            documentOption = argv[takesValue ? i - 1 : i];
        }

        if (arg == "--screenshot") {
            if (!IsFileName(value)) {
                error = "--screenshot needs a file name, not '" + value + "'";
                return LabCommand::Error;
            }
            options.screenshotPath = value;
        } else if (arg == "--record") {
            if (!IsFileName(value)) {
                error = "--record needs a folder name, not '" + value + "'";
                return LabCommand::Error;
            }
            options.recordDir = value;
        } else if (arg == "--keys") {
            // Passing LabKeyByName lets the list hold the Lab's own names, such as F1, beside the
            // scene's keys. The parser words the error itself, and only the option's name is added
            // to it.
            if (!ParseKeyList(value, options.keys, error, LabKeyByName)) {
                error += " in --keys";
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
        } else if (arg == "--inspect") {
            if (!ParsePixel(value, options.inspectX, options.inspectY)) {
                error =
                    "--inspect needs X,Y, a pixel of the picture counted from its top-left corner, not '" + value + "'";
                return LabCommand::Error;
            }
        } else if (arg == "--draws") {
            // Zero is allowed here, unlike for --frames: it asks for the picture before the first
            // draw call. The default of -1 lies outside this range, so no argument can be mistaken
            // for "every draw".
            if (!ParseWholeNumber(value, 0, maxLabDraws, options.draws)) {
                error =
                    "--draws needs a whole number from 0 to " + std::to_string(maxLabDraws) + ", not '" + value + "'";
                return LabCommand::Error;
            }
        } else if (arg == "--part-map") {
            if (!IsFileName(value)) {
                error = "--part-map needs a file name, not '" + value + "'";
                return LabCommand::Error;
            }
            options.partMapPath = value;
        }
    }
    // Any one of the five starting options is enough; documentOption stands for the three that
    // print JSON.
    options.headless = seenScreenshot || seenRecord || documentOption != nullptr;
    // Comes before the general test below, so that "--draws 3" alone is told about --screenshot,
    // the one option it goes with, and not about all five.
    if (seenDraws && !seenScreenshot) {
        error = "--draws only goes with --screenshot";
        return LabCommand::Error;
    }
    // The interactive window takes none of these options: "--frames 5" by itself is refused with
    // --frames named as the cause.
    if (firstPictureOption != nullptr && !options.headless) {
        error = std::string(firstPictureOption) +
            " only goes with --screenshot, --record, --list-draws, --inspect or --part-map";
        return LabCommand::Error;
    }
    // A recording has its own limit on frames, which can be tested only now because --record and
    // --frames may come in either order.
    if (seenRecord && options.frames > maxRecordFrames) {
        error = "--record writes at most " + std::to_string(maxRecordFrames) + " frames, not " +
            std::to_string(options.frames);
        return LabCommand::Error;
    }
    if (seenScreenshot && seenPartMap && options.screenshotPath == options.partMapPath) {
        error = "--screenshot and --part-map name the same file";
        return LabCommand::Error;
    }
    // Pixels count from 0, so in an 800x600 scene the last one is 799,599 and "--inspect 800,0" is
    // refused.
    if (options.inspect && (options.inspectX >= options.width || options.inspectY >= options.height)) {
        error = "--inspect " + std::to_string(options.inspectX) + "," + std::to_string(options.inspectY) +
            " is not a pixel of the scene, which is " + std::to_string(options.width) + "x" +
            std::to_string(options.height) + " (the panels' column lies to its right)";
        return LabCommand::Error;
    }
    return LabCommand::Run;
}

namespace {

// Builds the usage text around the key table, so that a row added in LabKeys.cpp shows up in the
// help without a change here.
std::string UsageWithLabKeys() {
    std::string keys;
    for (const LabKeyRow& row : LabKeys()) {
        std::string name = row.name;
        // Pads the name to five characters so the descriptions line up: F1 gets three spaces and
        // F12 two. A name of five letters or more still gets one space after it.
        name.resize(std::max<std::size_t>(name.size() + 1, 5), ' ');
        keys += "  " + name + row.does + "\n";
    }
    // The defaults and limits in this text are typed out by hand, such as 800x600 and the column's
    // 460, so changing a constant or a default means changing it here as well.
    std::string text = "Usage: KelmiraLab [--screenshot FILE.png [--draws K]] [--list-draws | --inspect X,Y | --part-map MAP.png]\n"
           "                  [--keys \"KEYS\"] [--frames N] [--size WxH] [--no-overlay] [--overwrite]\n"
           "       KelmiraLab --record DIR [--keys \"KEYS\"] [--frames N] [--size WxH] [--no-overlay] [--overwrite]\n"
           "       KelmiraLab --help\n"
           "\n"
           "Without arguments: the Kelmira scene in a window with the Lab's panels beside it (the left\n"
           "mouse button turns the view; in inspect mode, or with Ctrl, a click on the scene picks its\n"
           "triangle). The Lab's own keys, which --keys takes too:\n"
           "@LABKEYS@"
           "\n"
           "  --screenshot FILE.png  draw without showing a window, write the picture to FILE.png, exit;\n"
           "                         an existing FILE.png is left as it is (exit status 1), and the\n"
           "                         picture takes the name only once it is written whole\n"
           "  --keys \"KEYS\"          keys applied before the first frame, separated by spaces: a letter\n"
           "                         is that key (upper case with Shift: \"M\" is Shift+m), and Left,\n"
           "                         Right, Up, Down are the arrows, and the Lab's keys by name; for\n"
           "                         example \"w n n M M Left\"\n"
           "  --frames N             frames drawn before the picture is taken (default 1); the\n"
           "                         animation advances one step per frame\n"
           "  --size WxH             the scene's size in pixels (default 800x600); the panels add a\n"
           "                         column of 460 to its right\n"
           "  --no-overlay           the scene alone, WxH\n"
           "  --record DIR           draw without showing a window, write every frame as\n"
           "                         DIR/frame-0001.png, frame-0002.png, ... (up to 9999), exit; DIR is\n"
           "                         made if missing, and no frame replaces a file there\n"
           "  --overwrite            replace FILE.png if it exists, and MAP.png and the frames in DIR too\n"
           "                         (regular files only: never a device, FIFO, socket, folder or link)\n"
           "\n"
           "The frame inspector, on the last frame:\n"
           "  --draws K              the picture of the frame up to and including its K-th draw call\n"
           "                         (0: the clear alone)\n"
           "  --list-draws           print the frame's draw calls as a JSON array\n"
           "  --inspect X,Y          print what the frame drew at the picture's pixel X,Y (from the\n"
           "                         top-left corner) as a JSON object: the part, its triangle and the\n"
           "                         triangle's corners at each stage; with --screenshot the picture\n"
           "                         shows the pick as the inspector panel does\n"
           "  --part-map MAP.png     write the part under each pixel of the scene as an 8-bit grey PNG\n"
           "                         (0 the background, 1 the table's first part, ...) and print the\n"
           "                         parts' names as JSON; MAP.png is never replaced without --overwrite\n"
           "  With one of these three, standard output holds the JSON document alone: the console's\n"
           "  other lines (the key guide, the picture's line) go to standard error.\n"
           "  --help                 this text\n"
           "\n"
           "Exit status: 0 for a picture of the scene; 1 when it was not written, or was written but\n"
           "without the shader program its normal mode draws with, or when no window and GL could be\n"
           "had (no display), for the window as for a picture; 2 for a bad argument.\n";
    // The 9 is the length of the marker. The marker has to stay in the text above: without it find
    // returns npos, and replace throws std::out_of_range.
    text.replace(text.find("@LABKEYS@"), 9, keys);
    return text;
}

}  // namespace

const char* LabUsage() {
    // Built at the first call and kept, so the returned pointer stays good after the function
    // returns and the caller must not free it.
    static const std::string usage = UsageWithLabKeys();
    return usage.c_str();
}
