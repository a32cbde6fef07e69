/*
 * Turns the command line into a LabOptions and a verdict: help, run, check or error.
 * ParseLabOptions looks for a help request first, then takes the arguments in order: each is found
 * in one table of rows, noted as given, and its value handed to the row's apply function, which
 * tests and stores it. Rules that involve several options wait until the whole line is read, so
 * the order of the options doesn't matter to them. The first failure puts its message in the
 * shared error string and ends the parse. The usage text is built apart from this, with the Lab's
 * keys filled in from their own table.
 */
#include "LabOptions.h"

#include "LabKeys.h"
#include "Recording.h"

#include <algorithm>
#include <cstring>

namespace {

// The lowest count is 1, so callers can treat 0 as not given.
bool ParseCount(const std::string& text, int max, int& value) { return ParseWholeNumber(text, 1, max, value); }

// "X,Y", each from 0 to below the largest picture's side.
bool ParsePixel(const std::string& text, int& x, int& y) {
    // The first comma splits the text: in "12,34" it is at 2, so "12" goes to x and "34" to y. A
    // second comma would stay in y's text.
    const std::size_t comma = text.find(',');
    // The comma test has to come first: without a comma, comma + 1 would wrap round to 0 and y
    // would be read from the whole text. The top is one below the side because pixels count from
    // 0. x may already be set when y fails, so the pair counts only on true.
    return comma != std::string::npos && ParseWholeNumber(text.substr(0, comma), 0, maxLabPictureSide - 1, x) &&
        ParseWholeNumber(text.substr(comma + 1), 0, maxLabPictureSide - 1, y);
}

// A file name given to an option: not empty, and not an option itself.
bool IsFileName(const std::string& value) { return !value.empty() && value[0] != '-'; }

// As ParsePixel does, but split at a lower-case x and counted from 1: "800x600" gives width 800
// and height 600, and a side of 0 is out of range.
bool ParseSize(const std::string& text, int& width, int& height) {
    const std::size_t x = text.find('x');
    return x != std::string::npos && ParseCount(text.substr(0, x), maxLabPictureSide, width) &&
        ParseCount(text.substr(x + 1), maxLabPictureSide, height);
}

// Each option's value into the options; false with the error when it is no good.
using ApplyOption = bool (*)(const std::string& value, LabOptions& options, std::string& error);

// `name` is the option, `what` the kind of name it needs.
bool TakeName(const char* name, const char* what, const std::string& value, std::string& into, std::string& error) {
    // The dash test catches a forgotten name: in "--screenshot --record out" the text taken as the
    // picture's name is "--record", and this refuses it. A name that does begin with a dash can be
    // given as "./-name".
    if (!IsFileName(value)) {
        error = std::string(name) + " needs a " + what + " name, not '" + value + "'";
        return false;
    }
    // Since an empty name was refused above, a path or folder that is not empty later means that
    // its option was given. Nothing here looks at the disk.
    into = value;
    return true;
}

// A stored path also makes the run headless, which ParseLabOptions works out once all the
// arguments are read.
bool ApplyScreenshot(const std::string& value, LabOptions& options, std::string& error) {
    return TakeName("--screenshot", "file", value, options.screenshotPath, error);
}

bool ApplyRecord(const std::string& value, LabOptions& options, std::string& error) {
    return TakeName("--record", "folder", value, options.recordDir, error);
}

bool ApplyPartMap(const std::string& value, LabOptions& options, std::string& error) {
    return TakeName("--part-map", "file", value, options.partMapPath, error);
}

bool ApplyKeys(const std::string& value, LabOptions& options, std::string& error) {
    // Passing LabKeyByName lets the list hold the Lab's own names, such as F12, beside the
    // program's keys. The message is ParseKeyList's; only the option's name is added to it.
    if (!ParseKeyList(value, options.keys, error, LabKeyByName)) {
        error += " in --keys";
        return false;
    }
    return true;
}

bool ApplyFrames(const std::string& value, LabOptions& options, std::string& error) {
    // This is the general limit. Recording has a limit of its own, left to CheckTogether because
    // --record may come later on the line.
    if (!ParseCount(value, maxLabFrames, options.frames)) {
        error = "--frames needs a whole number from 1 to " + std::to_string(maxLabFrames) + ", not '" + value + "'";
        return false;
    }
    return true;
}

bool ApplySize(const std::string& value, LabOptions& options, std::string& error) {
    // A good width with a bad height can leave the new width stored. That does no harm, because
    // false makes ParseLabOptions return Error.
    if (!ParseSize(value, options.width, options.height)) {
        error =
            "--size needs WIDTHxHEIGHT, each from 1 to " + std::to_string(maxLabPictureSide) + ", not '" + value + "'";
        return false;
    }
    return true;
}

// "X1,Y1;X2,Y2;...": each item a pixel, none empty, at most maxLabInspectPixels.
bool ParsePixelList(const std::string& value, std::vector<LabPixel>& pixels, std::string& error) {
    // One item more than there are semicolons: "1,2;3,4" has one, so two items. A semicolon at the
    // end counts as one more, empty item, which the loop refuses. Counting first turns away a list
    // that is too long before any of it is parsed.
    const std::size_t count = static_cast<std::size_t>(std::count(value.begin(), value.end(), ';')) + 1;
    if (count > static_cast<std::size_t>(maxLabInspectPixels)) {
        error = "--inspect picks at most " + std::to_string(maxLabInspectPixels) + " pixels at once, not " +
            std::to_string(count);
        return false;
    }
    pixels.clear();
    std::size_t start = 0;
    // Counted from 1 because the number goes into the messages.
    for (std::size_t item = 1; item <= count; ++item) {
        // The last item has no semicolon after it, so find gives npos, the largest size_t, and min
        // brings it back to the text's end. In "1,2;3,4" the items run from 0 to 3 and from 4 to
        // 7. After a final semicolon start equals the size, which substr still accepts, giving an
        // empty text.
        const std::size_t end = std::min(value.find(';', start), value.size());
        const std::string text = value.substr(start, end - start);
        LabPixel pixel{0, 0};
        // Tested before ParsePixel so that "1,2;;3,4" is reported as having an empty pixel 2, not
        // as a malformed one.
        if (text.empty()) {
            error = "--inspect's list X1,Y1;X2,Y2;... has an empty item, pixel " + std::to_string(item) + ", in '" +
                value + "'";
            return false;
        }
        if (!ParsePixel(text, pixel.x, pixel.y)) {
            error = "--inspect's pixel " + std::to_string(item) +
                " needs X,Y, counted from the picture's top-left corner, not '" + text + "'";
            return false;
        }
        pixels.push_back(pixel);
        // Steps over the semicolon to the next item's first character.
        start = end + 1;
    }
    return true;
}

bool ApplyInspect(const std::string& value, LabOptions& options, std::string& error) {
    options.inspect = true;
    // A semicolon alone decides the form. A single pixel leaves inspectList empty, and
    // CheckTogether relies on that to tell the two forms apart when --probe is given.
    if (value.find(';') != std::string::npos) {
        if (!ParsePixelList(value, options.inspectList, error)) {
            return false;
        }
        // The list can't be empty here: with at least one semicolon, a successful parse holds two
        // pixels or more. The single-pixel fields repeat the first, so code that reads only them
        // still has a pixel of this list.
        options.inspectX = options.inspectList.front().x;
        options.inspectY = options.inspectList.front().y;
        return true;
    }
    if (!ParsePixel(value, options.inspectX, options.inspectY)) {
        error = "--inspect needs X,Y, a pixel of the picture counted from its top-left corner, not '" + value + "'";
        return false;
    }
    return true;
}

bool ApplyDraws(const std::string& value, LabOptions& options, std::string& error) {
    // 0 is a real choice, the clear alone, so CheckTogether takes any value from 0 up as given,
    // not just those above 0.
    if (!ParseWholeNumber(value, 0, maxLabDraws, options.draws)) {
        error = "--draws needs a whole number from 0 to " + std::to_string(maxLabDraws) + ", not '" + value + "'";
        return false;
    }
    return true;
}

// At most a line of each two bytes of the largest shader file.
constexpr int maxProbeLine = 8 << 20;

bool ApplyProbe(const std::string& value, LabOptions& options, std::string& error) {
    // Lines count from 1, which lets CheckTogether read a probeLine above 0 as given. The top, 8
    // << 20, is 8388608.
    if (!ParseWholeNumber(value, 1, maxProbeLine, options.probeLine)) {
        error = "--probe needs a line of Kelmira.glsl, a whole number from 1 to " + std::to_string(maxProbeLine) +
            ", not '" + value + "'";
        return false;
    }
    return true;
}

bool ApplyCheck(const std::string& value, LabOptions& options, std::string& error) {
    // Only an empty value is refused here; whether the exercise exists is not looked at.
    // ParseLabOptions takes an empty checkExercise to mean that there was no --check, so an empty
    // one must not get through.
    if (value.empty()) {
        error = "--check needs an exercise's number, 01 to 07";
        return false;
    }
    options.checkExercise = value;
    return true;
}

bool ApplySeed(const std::string& value, LabOptions& options, std::string& error) {
    // The top has nine digits, so each accepted seed fits a 32-bit int.
    if (!ParseWholeNumber(value, 0, 999999999, options.checkSeed)) {
        error = "--seed needs the whole number your teacher gave you, not '" + value + "'";
        return false;
    }
    // 0 is a seed too, so the number alone can't tell a given seed from none; this flag does.
    options.checkSeedGiven = true;
    return true;
}

bool ApplyCourse(const std::string& value, LabOptions& options, std::string& error) {
    return TakeName("--course", "folder", value, options.courseFolder, error);
}

bool ApplyOut(const std::string& value, LabOptions& options, std::string& error) {
    return TakeName("--out", "folder", value, options.checkOut, error);
}

bool ApplyAnswers(const std::string& value, LabOptions& options, std::string& error) {
    return TakeName("--answers", "folder", value, options.answersFolder, error);
}

bool ApplyGoals(const std::string& value, LabOptions& options, std::string& error) {
    return TakeName("--goals", "folder", value, options.goalsFolder, error);
}

// An option without a value gets an empty string from TakeOption. The unused parameters stay so
// that the function fits ApplyOption and can stand in the table.
bool ApplyNoKeep(const std::string& /*value*/, LabOptions& options, std::string& /*error*/) {
    options.keepAnswer = false;
    return true;
}

bool ApplyNoOverlay(const std::string& /*value*/, LabOptions& options, std::string& /*error*/) {
    options.overlay = false;
    return true;
}

bool ApplyOverwrite(const std::string& /*value*/, LabOptions& options, std::string& /*error*/) {
    options.overwrite = true;
    return true;
}

// It stores no path, so the run becomes headless through its Document role instead.
bool ApplyListDraws(const std::string& /*value*/, LabOptions& options, std::string& /*error*/) {
    options.listDraws = true;
    return true;
}

bool ApplyDrawn(const std::string& value, LabOptions& options, std::string& error) {
    return TakeName("--drawn", "folder", value, options.drawnFolder, error);
}

// What an option does to the kind of run.
enum class OptionRole {
    Setting,   // changes a headless run; alone, it is an error
    // These may be combined with one Document option, as in --screenshot with --inspect.
    Output,    // a headless run that writes files
    // NoteOption lets one of these through per command line, since two documents on standard
    // output could not be told apart by a program reading it.
    Document,  // a headless run whose JSON document standard output holds
    Check,     // the course's check, alone
    Course,    // changes the check; alone, it is an error
};

// takesValue tells TakeOption whether to use up the next argument, and role tells NoteOption which
// rules the option falls under. The rest of the parser works from these fields, so a plain new
// option needs a row and an apply function.
struct LabOptionRow {
    const char* name;
    bool takesValue;
    OptionRole role;
    ApplyOption apply;
};

// Every option the Lab takes; the usage text below says what each means.
constexpr LabOptionRow labOptionRows[] = {
    {"--screenshot", true, OptionRole::Output, ApplyScreenshot},
    {"--record", true, OptionRole::Output, ApplyRecord},
    {"--keys", true, OptionRole::Setting, ApplyKeys},
    {"--frames", true, OptionRole::Setting, ApplyFrames},
    {"--size", true, OptionRole::Setting, ApplySize},
    {"--no-overlay", false, OptionRole::Setting, ApplyNoOverlay},
    {"--overwrite", false, OptionRole::Setting, ApplyOverwrite},
    {"--list-draws", false, OptionRole::Document, ApplyListDraws},
    {"--inspect", true, OptionRole::Document, ApplyInspect},
    {"--draws", true, OptionRole::Setting, ApplyDraws},
    {"--part-map", true, OptionRole::Document, ApplyPartMap},
    {"--probe", true, OptionRole::Setting, ApplyProbe},
    {"--drawn", true, OptionRole::Course, ApplyDrawn},
    {"--check", true, OptionRole::Check, ApplyCheck},
    {"--seed", true, OptionRole::Course, ApplySeed},
    {"--course", true, OptionRole::Course, ApplyCourse},
    {"--out", true, OptionRole::Course, ApplyOut},
    {"--answers", true, OptionRole::Course, ApplyAnswers},
    {"--no-keep", false, OptionRole::Course, ApplyNoKeep},
    {"--goals", true, OptionRole::Course, ApplyGoals},
};
// Taken from the table itself, so that OptionsSeen's array grows with it. A row's index stands for
// the option in both.
constexpr int labOptionCount = sizeof(labOptionRows) / sizeof(labOptionRows[0]);

// What the arguments so far have given, beyond the options' values.
struct OptionsSeen {
    // Indexed by row of labOptionRows; all false at the start.
    bool given[labOptionCount] = {};
    // This and the three pointers below point at names in labOptionRows, so nothing is copied or
    // freed. Each stays null until an option of its kind is seen.
    const char* firstSetting = nullptr;  // the first option that needs a headless run
    const char* document = nullptr;      // the option whose JSON document standard output holds
    const char* firstOther = nullptr;    // the first option that is not the check's
    const char* firstCourse = nullptr;   // the first option of the check's own
};

// Help is asked for anywhere on the line, and wins over any mistake.
bool AsksForHelp(int argc, const char* const* argv) {
    // Starts at 1 to pass over the program's name. Values are compared too, so "--screenshot
    // --help" asks for help and is not a bad file name.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return true;
        }
    }
    return false;
}

// The row of `arg`; -1 for none.
int FindOptionRow(const std::string& arg) {
    // The whole argument has to match a name: "--size=800x600" and a shortened "--scr" are both
    // unknown.
    for (int row = 0; row < labOptionCount; ++row) {
        if (arg == labOptionRows[row].name) {
            return row;
        }
    }
    return -1;
}

// Given once, and at most one of the options that print a document.
bool NoteOption(int row, OptionsSeen& seen, std::string& error) {
    // row must be a real index; TakeOption has turned away -1 before it calls this.
    const LabOptionRow& option = labOptionRows[row];
    // A repeat is an error, so neither value in "--frames 2 --frames 3" quietly wins.
    if (seen.given[row]) {
        error = std::string(option.name) + " is given twice";
        return false;
    }
    seen.given[row] = true;
    // Only the first of a kind is kept, because a message needs just one name: "--size 10x10
    // --frames 2" by itself is refused in the name of --size.
    if (option.role == OptionRole::Setting && seen.firstSetting == nullptr) {
        seen.firstSetting = option.name;
    }
    if (option.role == OptionRole::Course && seen.firstCourse == nullptr) {
        seen.firstCourse = option.name;
    }
    // Covers settings, outputs and documents alike, as none of them may stand beside --check.
    if (option.role != OptionRole::Course && option.role != OptionRole::Check && seen.firstOther == nullptr) {
        seen.firstOther = option.name;
    }
    if (option.role == OptionRole::Document) {
        // seen.document still holds the earlier option here, so the message names the two in the
        // order they were given.
        if (seen.document != nullptr) {
            error = std::string(seen.document) + " and " + option.name +
                " each print a JSON document on standard output: give one of them";
            return false;
        }
        seen.document = option.name;
    }
    return true;
}

// The option at argv[i] and its value, if it takes one; i is left on the last argument taken.
bool TakeOption(int argc, const char* const* argv, int& i, LabOptions& options, OptionsSeen& seen, std::string& error) {
    const std::string arg = argv[i];
    const int row = FindOptionRow(arg);
    // Has to come before the row is used as an index.
    if (row < 0) {
        error = "unknown argument '" + arg + "'";
        return false;
    }
    const LabOptionRow& option = labOptionRows[row];
    // Guards the read of the next argument: with --size last on the line, i + 1 equals argc and
    // there is nothing to take.
    if (option.takesValue && i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
    }
    // Moves i on to the value, so the caller's own ++i then reaches the next option.
    const std::string value = option.takesValue ? argv[++i] : "";
    // Noting comes first, and && stops there on failure, so a repeated option can't overwrite the
    // value stored the first time.
    return NoteOption(row, seen, error) && option.apply(value, options, error);
}

// What the options say together, once each is known to be good alone.
bool CheckTogether(const LabOptions& options, const OptionsSeen& seen, std::string& error) {
    // An empty path means that the option was not given, as TakeName stores no empty one.
    const bool screenshot = !options.screenshotPath.empty();
    const bool recording = !options.recordDir.empty();
    // --probe and --draws are settings too, but their narrower rules come before the general one
    // for settings, so that a lone --probe is told it needs --inspect and not just some headless
    // option.
    if (options.probeLine > 0 && !options.inspect) {
        error = "--probe only goes with --inspect";
        return false;
    }
    if (options.probeLine > 0 && !options.inspectList.empty()) {
        error = "--probe goes with --inspect of one pixel, not a list";
        return false;
    }
    // Being headless is not enough for this one: "--record out --draws 3" would pass the test for
    // settings below, yet it makes no single picture to cut short.
    if (options.draws >= 0 && !screenshot) {
        error = "--draws only goes with --screenshot";
        return false;
    }
    // Reads options.headless, so ParseLabOptions has to work that out before it calls this.
    if (seen.firstSetting != nullptr && !options.headless) {
        error = std::string(seen.firstSetting) +
            " only goes with --screenshot, --record, --list-draws, --inspect or --part-map";
        return false;
    }
    // Tests the final number of frames, wherever --frames stood on the line.
    if (recording && options.frames > maxRecordFrames) {
        error = "--record writes at most " + std::to_string(maxRecordFrames) + " frames, not " +
            std::to_string(options.frames);
        return false;
    }
    // One run can write both pictures, and each needs a file of its own.
    if (screenshot && !options.partMapPath.empty() && options.screenshotPath == options.partMapPath) {
        error = "--screenshot and --part-map name the same file";
        return false;
    }
    // The size is final only now, since --size may follow --inspect. The list goes before the
    // single-pixel test, so that a bad first pixel is reported with its number in the list.
    for (std::size_t i = 0; i < options.inspectList.size(); ++i) {
        const LabPixel& p = options.inspectList[i];
        // Only the upper ends need a test, as ParsePixel starts at 0. In a scene 800 wide the last
        // column is 799, and x = 800 is refused.
        if (p.x >= options.width || p.y >= options.height) {
            error = "--inspect's pixel " + std::to_string(i + 1) + ", " + std::to_string(p.x) + "," +
                std::to_string(p.y) + ", is not a pixel of the scene, which is " + std::to_string(options.width) +
                "x" + std::to_string(options.height) + " (the panels' column lies to its right)";
            return false;
        }
    }
    // For a list this repeats the test of its first pixel, which has passed by now, so the message
    // here is the single form's.
    if (options.inspect && (options.inspectX >= options.width || options.inspectY >= options.height)) {
        error = "--inspect " + std::to_string(options.inspectX) + "," + std::to_string(options.inspectY) +
            " is not a pixel of the scene, which is " + std::to_string(options.width) + "x" +
            std::to_string(options.height) + " (the panels' column lies to its right)";
        return false;
    }
    return true;
}

}  // namespace

// Whatever the caller had in options is replaced by the defaults first. After Error they may be
// partly filled in, and only the message in error is of use.
LabCommand ParseLabOptions(int argc, const char* const* argv, LabOptions& options, std::string& error) {
    options = LabOptions();
    // Comes before any option is read, so a mistake elsewhere on the line can't hide the help.
    if (AsksForHelp(argc, argv)) {
        return LabCommand::Help;
    }
    OptionsSeen seen;
    // TakeOption moves i as well when an option has a value, so one turn can use up two arguments.
    for (int i = 1; i < argc; ++i) {
        if (!TakeOption(argc, argv, i, options, seen, error)) {
            return LabCommand::Error;
        }
    }
    // Entered by --check or by any option that belongs to it. This path returns before headless is
    // worked out and before CheckTogether, whose rules concern runs that draw the scene.
    if (!options.checkExercise.empty() || seen.firstCourse != nullptr) {
        // firstCourse can't be null here: with no exercise, it is what let the branch be entered.
        if (options.checkExercise.empty()) {
            error = std::string(seen.firstCourse) + " only goes with --check";
            return LabCommand::Error;
        }
        // "--check 03 --size 10x10" ends here, with --size named in the message.
        if (seen.firstOther != nullptr) {
            error = std::string("--check takes --seed, --course, --out, --answers, --no-keep and --goals alone, not ") +
                seen.firstOther;
            return LabCommand::Error;
        }
        return LabCommand::Check;
    }
    // Worked out from what was asked for, not given by an option of its own. --list-draws,
    // --inspect and --part-map all count through seen.document. Settings don't count, so "--frames
    // 5" alone leaves this false and CheckTogether refuses it.
    options.headless = !options.screenshotPath.empty() || !options.recordDir.empty() || seen.document != nullptr;
    // Run covers the window as well as the headless kinds; options.headless tells the caller
    // which.
    return CheckTogether(options, seen, error) ? LabCommand::Run : LabCommand::Error;
}

namespace {

// The key lines come from LabKeys(), so a key added to that table shows up in the help without a
// change here.
std::string UsageWithLabKeys() {
    std::string keys;
    for (const LabKeyRow& row : LabKeys()) {
        std::string name = row.name;
        // Pads the name to five characters, or to one more than its length if that is longer, so a
        // space is always left before the description: "F1" gets three spaces and "F12" two. The
        // type is written out because size() and 5 differ in type and max could not deduce one.
        name.resize(std::max<std::size_t>(name.size() + 1, 5), ' ');
        keys += "  " + name + row.does + "\n";
    }
    // The numbers in this text, such as the 460 of the panels' column, are typed in by hand, so a
    // change to one of those constants has to be made here too.
    std::string text = "Usage: KelmiraLab [--screenshot FILE.png [--draws K]] [--list-draws | --inspect X,Y [--probe LINE] | --part-map MAP.png]\n"
           "                  [--keys \"KEYS\"] [--frames N] [--size WxH] [--no-overlay] [--overwrite]\n"
           "       KelmiraLab --record DIR [--keys \"KEYS\"] [--frames N] [--size WxH] [--no-overlay] [--overwrite]\n"
           "       KelmiraLab --check NN [--seed N] [--course DIR] [--out DIR] [--answers DIR] [--no-keep]\n"
           "                  [--goals DIR]\n"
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
           "  --inspect \"X1,Y1;X2,Y2;...\"\n"
           "                         each of these pixels (at most 4096) picked from the one frame, a\n"
           "                         JSON array of their objects in the same order\n"
           "  --probe LINE           with --inspect: the value at the pixel of what line LINE of\n"
           "                         Kelmira.glsl assigns or declares, in the document's \"probe\" (a\n"
           "                         vertex line's at the triangle's corners too, a geometry line's at\n"
           "                         each vertex emitted); a line that cannot be probed says why there\n"
           "                         (exit status 1)\n"
           "  --part-map MAP.png     write the part under each pixel of the scene as an 8-bit grey PNG\n"
           "                         (0 the background, 1 the table's first part, ...) and print the\n"
           "                         parts' names as JSON; MAP.png is never replaced without --overwrite\n"
           "  With one of these three, standard output holds the JSON document alone: the console's\n"
           "  other lines (the key guide, the picture's line) go to standard error.\n"
           "\n"
           "The course (docs/course/):\n"
           "  --check NN             check exercise NN on this folder's Kelmira.glsl and answers/, as\n"
           "                         scripts/check-exercise.sh does, without a window: its lines, and\n"
           "                         exit status 0 when done, 1 when not yet, 2 when it cannot run\n"
           "  --drawn DIR            with --check: judge the drawings another KelmiraLab left in DIR and\n"
           "                         draw none; 3 when DIR/requests.json lists some still to be drawn\n"
           "  --seed N               with --check: your teacher's seed, your own question\n"
           "  --course DIR           with --check: the course to check against (default: course/ beside\n"
           "                         KelmiraLab, else docs/course/ here or in the Lab's sources)\n"
           "  --out DIR              with --check: where difference pictures go (default: out/course/)\n"
           "  --answers DIR          with --check: the folder of your answers/ (default: this folder); a\n"
           "                         passing shader exercise keeps its Kelmira.glsl in answers/kept/\n"
           "  --no-keep              with --check: keep no answer (a grader's check)\n"
           "  --goals DIR            with --check and --seed: the seed's goal pictures to compare with\n"
           "                         (VIEW.png, VIEW-parts.png and parts.json, as the course draws them)\n"
           "  --help                 this text\n"
           "\n"
           "Exit status: 0 for a picture of the scene; 1 when it was not written, or was written but\n"
           "without the shader program its normal mode draws with, or when no window and GL could be\n"
           "had (no display), for the window as for a picture; 2 for a bad argument.\n";
    // 9 is the length of "@LABKEYS@", so a renamed marker needs a new number. The marker must stay
    // in the text: if find gave npos, replace would throw std::out_of_range. Each key line ends in
    // its own line break, so the marker has none after it.
    text.replace(text.find("@LABKEYS@"), 9, keys);
    return text;
}

}  // namespace

const char* LabUsage() {
    // Built at the first call and kept until the program ends, so the pointer returned stays good
    // and callers must not free it.
    static const std::string usage = UsageWithLabKeys();
    return usage.c_str();
}
