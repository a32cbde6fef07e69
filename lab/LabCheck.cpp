/*
 * Draws views of the scene in a hidden Lab and hands what was drawn to the course's checks through
 * a CheckDrawing table of callbacks. LabCheckDrawing stores the settings and fills that table; the
 * first callback that needs a frame starts the Lab by way of ShowView and StartOnce, and later
 * ones reuse the frame while the view stays the same. Picture, part map, picks, draws and probe
 * are then read from that last frame and turned into the course's own types, rows running from the
 * top. One file-wide state holds the window, the console's text and the scratch folder, so
 * StopLabCheck must run after the check and before its outcome is printed.
 */
#include "LabCheck.h"

#include "CheckRun.h"
#include "ConsoleCapture.h"
#include "ConsoleText.h"
#include "Exercises.h"
#include "GoalFiles.h"
#include "Inspector.h"
#include "JsonText.h"
#include "KeptAnswer.h"
#include "LabApp.h"
#include "LabCourse.h"
#include "LabFiles.h"
#include "LabKeys.h"
#include "LabOptions.h"
#include "LabShaderFile.h"
#include "LabWindow.h"
#include "PngFile.h"
#include "Probe.h"
#include "SceneParts.h"
#include "Screenshot.h"
#include "StartState.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Difference pictures of one name: the name, then -2 up to -999.
constexpr int maxNumberedNames = 999;
// A kept answer's shader file, as the Lab reads one, and the whole kept file.
constexpr std::size_t maxKeptShader = std::size_t{16} << 20;
// The 4096 bytes beyond the largest shader leave room for what KeptAnswerBytes adds around it:
// 16777216 + 4096 = 16781312.
constexpr std::size_t maxKeptFile = maxKeptShader + 4096;
// Temporary names tried for a kept answer before giving up.
// A console line quoted as a failure's reason.
constexpr std::size_t maxReasonBytes = 160;

// The callbacks share this one instance, so one Lab runs at a time; StopLabCheck puts it back to
// these defaults, after which a new check can start.
struct LabCheckState {
    LabCheckSettings settings;
    bool started = false;  // StartLab was tried
    GLFWwindow* window = nullptr;
    // Also set when the window exists but the working folder could not be restored, so a window
    // alone does not mean the Lab is usable.
    std::string startError;    // why the Lab did not start
    // With startErr, marks where start-up ends in the captured text; ShowView uses both to put
    // start-up's lines before one view's own.
    std::size_t startOut = 0;  // the console's bytes once start-up was over
    std::size_t startErr = 0;
    // Cleared before a new view is drawn and set once it succeeded, so a view that failed halfway
    // is drawn again instead of reused.
    bool shown = false;  // the last frame is shownView's
    CheckView shownView;
    std::string viewOut;  // what the console had while it was drawn
    std::string viewErr;
    // Kept even when filling the folder failed, so that RemoveShaderFolder still finds it.
    std::string shaderFolder;  // where the Lab read settings.shaderText; empty: none made
    std::string notDone;       // why the student's shader file cannot be drawn with; empty: it can
} state;

// Splits at newlines and drops them. A last line without a newline counts too, while a newline at
// the end adds no empty line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// An empty line is blank as well, since the search for another character then finds nothing.
bool Blank(const std::string& line) { return line.find_first_not_of(" \t\r\n\v\f") == std::string::npos; }

// Searching backwards from position 0 can match at the line's start alone, so the rest of the line
// is not scanned.
bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// What the console said of the shaders, as the course's checks show it: its
// lines after the key guide but the state's, the picture's and GL's error
// reports, then standard error's but GL's and the Lab's own.
std::string ShaderLines(const std::string& out, const std::string& err) {
    // If the key guide's closing line is absent, as when start-up stopped early, nothing is cut
    // and the filters below see the whole text.
    std::vector<std::string> lines = Lines(out);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "Press ESCAPE to exit.") {
            // The + 1 takes the closing line itself too: found at index 4, five lines go.
            lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            break;
        }
    }
    std::string kept;
    for (const std::string& line : lines) {
        if (!Blank(line) && !StartsWith(line, "Kelmira Lab state:") && !StartsWith(line, "Kelmira Lab: picture") &&
            !StartsWith(line, "OpenGL ERROR")) {
            kept += line + "\n";
        }
    }
    for (const std::string& line : Lines(err)) {
        if (!Blank(line) && !StartsWith(line, "OpenGL error:") && !StartsWith(line, "KelmiraLab: ")) {
            kept += line + "\n";
        }
    }
    return kept;
}

// The console's last line that says something, for a failure's reason.
std::string LastLine(const std::string& out, const std::string& err) {
    // Standard error comes first, so a line there wins over a later one on standard output.
    for (const std::string* text : {&err, &out}) {
        const std::vector<std::string> lines = Lines(*text);
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            if (!Blank(*line)) {
                // The cut counts bytes, so a quoted reason is at most 160 of them plus the three
                // dots.
                return line->size() > maxReasonBytes ? line->substr(0, maxReasonBytes) + "..." : *line;
            }
        }
    }
    return "nothing";
}

// A folder of the check's own holding the shader file to draw with, the
// working directory while the Lab starts (it reads Kelmira.glsl there).
bool EnterShaderFolder(std::string& error) {
    // On failure there is no folder to remove, so the name is cleared; after the later failures it
    // stays for the clean-up.
    int failed = MakeScratchFolder(state.shaderFolder);
    if (failed != 0) {
        state.shaderFolder.clear();
        error = std::string("no folder for the course's shader file: ") + std::strerror(failed);
        return false;
    }
    const std::string path = JoinPath(state.shaderFolder, "Kelmira.glsl");
    const std::string& text = state.settings.shaderText;
    int fd = -1;
    failed = CreateNewFile(path, fd);
    if (failed == 0) {
        failed = WriteToFile(fd, text.data(), text.size());
        // The file is closed even if the write failed, and the write's error is then the one
        // reported, being the first cause.
        const int closed = SyncAndClose(fd);
        failed = failed != 0 ? failed : closed;
    }
    if (failed == 0) {
        // Entered once the file is complete, because StartLab reads Kelmira.glsl from the working
        // directory.
        failed = ChangeFolder(state.shaderFolder);
    }
    if (failed != 0) {
        error = path + ": " + std::strerror(failed);
        return false;
    }
    return true;
}

// The file goes first, since the folder can be removed only when empty. Does nothing if no folder
// was made, so it can be called after any start.
void RemoveShaderFolder() {
    if (!state.shaderFolder.empty()) {
        RemoveFile(JoinPath(state.shaderFolder, "Kelmira.glsl"));
        RemoveEmptyFolder(state.shaderFolder);
        state.shaderFolder.clear();
    }
}

// Why the shader file the Lab reads (the working directory's) cannot be
// drawn with, in the check's words; empty when it can (the Lab's loader
// says the rest).
std::string ShaderFileUnusable() {
    PathKind kind = PathKind::missing;
    const int failed = LookAtPath("Kelmira.glsl", kind);
    // A missing file is not an error to LookAtPath, which returns 0 with the kind set, so ENOENT
    // supplies the wording.
    if (failed != 0 || kind == PathKind::missing) {
        return std::string("your shader file cannot be used: Kelmira.glsl: ") +
            std::strerror(failed != 0 ? failed : ENOENT);
    }
    if (!IsRegularFilePath("Kelmira.glsl")) {
        return "your shader file cannot be used: Kelmira.glsl is not a regular file";
    }
    return "";
}

// The Lab, hidden and headless without its panels, as a headless run of the
// scene alone starts it; its start state noted. NotDone: the student's
// shader file cannot be drawn with.
Drawn StartOnce(std::string& error) {
    // The student's file matters only when no shader text was given. While the Lab has not
    // started, it is looked at anew on every call, so nothing is started in vain.
    if (state.settings.shaderText.empty() && !state.started) {
        state.notDone = ShaderFileUnusable();
    }
    if (!state.notDone.empty()) {
        error = state.notDone;
        return Drawn::NotDone;
    }
    if (!state.started) {
        // Set before the attempt, so a failed start is not tried again; later calls return the
        // same startError.
        state.started = true;
        std::string why;
        // Capture begins before StartLab so that the shader lines printed during start-up are held
        // for ShaderLines and LastLine.
        if (!BeginConsoleCapture(why)) {
            state.startError = why;
        } else if (!state.settings.shaderText.empty() && !EnterShaderFolder(why)) {
            state.startError = why;
        } else {
            LabOptions options;
            options.headless = true;
            options.overlay = false;
            state.window = StartLab(options);
            std::string out;
            std::string err;
            CapturedConsole(out, err);
            state.startOut = out.size();
            state.startErr = err.size();
            if (state.window == nullptr) {
                state.startError = "KelmiraLab could not start: " + LastLine(out, err);
            } else if (!state.shaderFolder.empty() && ChangeFolder(state.settings.workFolder) != 0) {
                state.startError = "the working folder " + state.settings.workFolder + " cannot be gone back to";
            } else {
                // Must come before any view presses keys, as ReturnToStartState brings the scene
                // back to what is noted here.
                NoteStartState();
                return Drawn::Drawn;
            }
        }
    }
    error = state.startError;
    // Reached by later calls and by failures; both tests are needed, because a failed return to
    // the working folder leaves a window and an error.
    return state.window != nullptr && state.startError.empty() ? Drawn::Drawn : Drawn::CannotRun;
}

// The name is left out: two views that differ in name alone show the same frame, so the second
// needs no drawing.
bool SameView(const CheckView& a, const CheckView& b) {
    return a.keys == b.keys && a.frames == b.frames && a.width == b.width && a.height == b.height;
}

// The view's last frame, recorded with the ID pass of the whole scene: what
// the drawing's functions read. ShadersFailed when the view's normal mode
// draws with programs that were not built.
Drawn ShowView(const CheckView& view, std::string& error) {
    // Every callback that reads the frame goes through here first. Asking for picture, part map
    // and picks of one view therefore draws it once, unless another view came between.
    const Drawn started = StartOnce(error);
    if (started != Drawn::Drawn) {
        return started;
    }
    if (!state.shown || !SameView(state.shownView, view)) {
        state.shown = false;
        LabOptions options;
        options.headless = true;
        options.overlay = false;
        options.frames = view.frames;
        options.width = view.width;
        options.height = view.height;
        std::string why;
        // Key names are turned into keys before the scene is touched, so an unknown one leaves the
        // Lab's state alone.
        if (!ParseKeyList(view.keys, options.keys, why, LabKeyByName)) {
            error = "view " + view.name + " has keys the Lab has not: " + why;
            return Drawn::CannotRun;
        }
        // The limits are inclusive: 1 to maxLabFrames frames, and sides of 1 to maxLabPictureSide
        // pixels.
        if (view.frames < 1 || view.frames > maxLabFrames || view.width < 1 || view.height < 1 ||
            view.width > maxLabPictureSide || view.height > maxLabPictureSide) {
            error = "view " + view.name + " has no frames or no pixels the Lab draws";
            return Drawn::CannotRun;
        }
        std::string out;
        std::string err;
        // The console's lengths before drawing are taken here, so that what this view prints can
        // be told from what came earlier.
        CapturedConsole(out, err);
        // Without this, the keys of the previous view would still be in force and a view's picture
        // would depend on the order of the checks.
        ReturnToStartState();
        FrameInspection last;
        // The record is what LastDrawList gives to Draws and ProbeLine; the ID pass serves the
        // part map and the picks.
        last.record = true;
        last.idPass = true;
        const bool drawn = DrawHeadlessView(state.window, options, last);
        std::string outAfter;
        std::string errAfter;
        CapturedConsole(outAfter, errAfter);
        // With 500 bytes before and 620 after, the last 120 are this view's. The min keeps the
        // start within the text, because substr throws on a start beyond the end.
        state.viewOut = outAfter.substr(std::min(out.size(), outAfter.size()));
        state.viewErr = errAfter.substr(std::min(err.size(), errAfter.size()));
        if (!drawn) {
            error = "KelmiraLab could not draw view " + view.name + ": " + LastLine(state.viewOut, state.viewErr);
            return Drawn::CannotRun;
        }
        state.shown = true;
        state.shownView = view;
    }
    // Asked for a reused frame too, so each callback on such a view gets ShadersFailed and the
    // same lines, not a picture without the scene.
    if (!SceneProgramsBuilt()) {
        std::string out;
        std::string err;
        CapturedConsole(out, err);
        // Joins start-up's part with this view's, leaving out what other views printed in between;
        // compiler lines may stand in either.
        error =
            ShaderLines(out.substr(0, state.startOut) + state.viewOut, err.substr(0, state.startErr) + state.viewErr);
        return Drawn::ShadersFailed;
    }
    return Drawn::Drawn;
}

// Bottom row first, as GL reads them, into top row first, as the check has them.
template <typename T>
void FlipRows(const std::vector<T>& from, int width, int height, int channels, std::vector<unsigned char>& to) {
    // Rows are taken as tightly packed, without padding. With height 3, output row 0 comes from
    // source row 2 and row 1 from itself, so the same call also turns top-first into bottom-first,
    // as KeepDifference needs.
    const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    to.resize(row * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const std::size_t source = static_cast<std::size_t>(height - 1 - y) * row;
        for (std::size_t i = 0; i < row; ++i) {
            // Narrows to a byte, so values must lie within 0 to 255.
            to[static_cast<std::size_t>(y) * row + i] = static_cast<unsigned char>(from[source + i]);
        }
    }
}

// The picture is filled only after ShowView succeeded; otherwise its status and error go to the
// caller unchanged.
Drawn Picture(void* /*context*/, const CheckView& view, RgbPicture& picture, std::string& error) {
    const Drawn shown = ShowView(view, error);
    if (shown != Drawn::Drawn) {
        return shown;
    }
    int width = 0;
    int height = 0;
    OffscreenSize(width, height);  // the scene alone, without the panels' column
    std::vector<unsigned char> rgb;
    ReadFramebufferRgb(width, height, rgb);
    picture.width = width;
    picture.height = height;
    FlipRows(rgb, width, height, 3, picture.rgb);
    return Drawn::Drawn;
}

Drawn MapParts(void* /*context*/, const CheckView& view, PartMap& map, std::string& error) {
    const Drawn shown = ShowView(view, error);
    if (shown != Drawn::Drawn) {
        return shown;
    }
    std::vector<unsigned char> grey;
    int width = 0;
    int height = 0;
    // The map's codes are single bytes, so a larger table is refused before the map is asked for.
    // The message tests the count again to tell the two causes apart.
    if (SceneParts().count > 255 || !LastPartMap(grey, width, height)) {
        error = "KelmiraLab could not map the parts of view " + view.name +
            (SceneParts().count > 255 ? ": its table has more than 255 parts" : ": the ID pass could not be drawn");
        return Drawn::CannotRun;
    }
    map.width = width;
    map.height = height;
    FlipRows(grey, width, height, 1, map.codes);
    // Names follow the scene table's order; clearing first keeps a map that is used again from
    // growing.
    map.names.clear();
    for (const ScenePart& part : SceneParts()) {
        map.names.push_back(part.name);
    }
    return Drawn::Drawn;
}

CoursePick CoursePickOf(const PickResult& p, const CheckPixel& pixel) {
    CoursePick pick;
    pick.pixel = pixel;
    // A hit needs a draw number above 0 and a part inside the table, which also guards the index
    // below. Otherwise the pick carries the pixel alone, the rest at its defaults.
    if (p.draw <= 0 || p.part < 0 || p.part >= SceneParts().count) {
        return pick;  // the background
    }
    pick.part = SceneParts()[p.part].name;
    pick.triangle = p.triangle;
    // The inspector holds twice the area; halving keeps the sign, which tells the triangle's
    // winding in the window: -84 becomes -42.
    pick.windowSignedArea = p.windowArea2 / 2;
    pick.hasBarycentric = true;
    for (int i = 0; i < 3; ++i) {
        pick.barycentric[i] = p.weights.weights[i];
        PickCorner& c = pick.corners[i];
        const VertexStages& v = p.vertices[i];
        std::copy(std::begin(v.object), std::end(v.object), std::begin(c.object));
        std::copy(std::begin(v.eye), std::end(v.eye), std::begin(c.eye));
        std::copy(std::begin(v.clip), std::end(v.clip), std::begin(c.clip));
        c.hasNormal = p.hasNormals;
        c.hasEyeNormal = p.hasNormals;
        // Without normals the corner's arrays stay as they were made, and the two flags tell the
        // reader not to use them.
        if (p.hasNormals) {
            std::copy(std::begin(p.normals[i]), std::end(p.normals[i]), std::begin(c.normal));
            std::copy(std::begin(p.eyeNormals[i]), std::end(p.eyeNormals[i]), std::begin(c.eyeNormal));
        }
    }
    return pick;
}

Drawn Picks(void* /*context*/, const CheckView& view, const std::vector<CheckPixel>& pixels,
            std::vector<CoursePick>& picks, std::string& error) {
    const Drawn shown = ShowView(view, error);
    if (shown != Drawn::Drawn) {
        return shown;
    }
    std::vector<ScenePixel> scene;
    for (const CheckPixel& p : pixels) {
        // One pixel outside the view fails the whole request before anything is inspected, and the
        // caller's picks stay as they were.
        if (p.x < 0 || p.y < 0 || p.x >= view.width || p.y >= view.height) {
            error = "pixel " + std::to_string(p.x) + "," + std::to_string(p.y) + " is not in view " + view.name;
            return Drawn::CannotRun;
        }
        // In a view 600 high, y 0 becomes 599 and y 599 becomes 0.
        scene.push_back({p.x, view.height - 1 - p.y});  // the picture's rows run down, GL's up
    }
    PickInLastFrame(scene);
    const std::vector<PickResult>* found = LastPickList();
    // The results are paired with the pixels by index below, so a list of another length cannot be
    // used.
    if (found == nullptr || found->size() != pixels.size()) {
        error = "KelmiraLab could not inspect view " + view.name + ": the ID pass could not be drawn";
        return Drawn::CannotRun;
    }
    picks.clear();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        picks.push_back(CoursePickOf((*found)[i], pixels[i]));
    }
    return Drawn::Drawn;
}

// The view's last frame's draw calls, as --list-draws lists them.
Drawn Draws(void* /*context*/, const CheckView& view, std::vector<CourseDraw>& draws, std::string& error) {
    const Drawn shown = ShowView(view, error);
    if (shown != Drawn::Drawn) {
        return shown;
    }
    draws.clear();
    for (const DrawRecord& d : LastDrawList().draws) {
        CourseDraw draw;
        // A draw outside the scene's table is still listed, its part left at the default, so the
        // list keeps the frame's number and order of draws.
        if (d.part >= 0 && d.part < SceneParts().count) {
            draw.part = SceneParts()[d.part].name;
        }
        draw.pass = d.passNumber;
        draw.hasCount = true;
        draw.count = d.count;
        draws.push_back(draw);
    }
    return Drawn::Drawn;
}

// A component as the probe's JSON document writes it and a reader of it
// reads it back: a float the GPU had to its 9 digits, so that the numbers
// are those of the course's other checkers.
ProbeShown ShownComponent(const ProbeType& type, double x) {
    ProbeShown shown;
    if (type.scalar == ProbeScalar::boolean) {
        shown.kind = ProbeShown::Kind::Bool;
        shown.flag = x != 0.0;
    } else if (std::isnan(x) || std::isinf(x)) {
        // JSON has no number for these, so they travel as words; the order of the tests matters,
        // as NaN is neither above nor below 0.
        shown.kind = ProbeShown::Kind::Word;
        shown.word = std::isnan(x) ? "NaN" : x > 0 ? "inf" : "-inf";
    } else {
        std::string text;
        // A value that survives the trip to float and back was a float. 0.1f, held as
        // 0.10000000149..., is written with 9 digits and read back as 0.100000001; the double 0.1
        // fails the test and goes to the other writer.
        if (type.scalar == ProbeScalar::floating && static_cast<double>(static_cast<float>(x)) == x) {
            AppendJsonFloat(text, static_cast<float>(x));
        } else {
            AppendJsonNumber(text, x);
        }
        shown.kind = ProbeShown::Kind::Number;
        shown.number = std::strtod(text.c_str(), nullptr);
    }
    return shown;
}

// One row means a scalar, shown bare; more rows become a list, so a vec3 is a list of three.
ProbeShown ShownVector(const ProbeType& type, const double* x) {
    if (type.rows == 1) {
        return ShownComponent(type, x[0]);
    }
    ProbeShown list;
    list.kind = ProbeShown::Kind::List;
    for (int r = 0; r < type.rows; ++r) {
        list.items.push_back(ShownComponent(type, x[r]));
    }
    return list;
}

ProbeShown ShownValue(const ProbeType& type, const ProbeValue& v) {
    // A line that did not run there has no value to show, and the default ProbeShown stands for
    // that.
    if (!v.ran) {
        return ProbeShown{};
    }
    if (type.columns == 1) {
        return ShownVector(type, v.components);
    }
    ProbeShown columns;
    columns.kind = ProbeShown::Kind::List;
    for (int c = 0; c < type.columns; ++c) {
        // Columns lie 4 components apart whatever the row count: a mat3's columns start at 0, 4
        // and 8, with three read from each. The result is a list of columns, not of rows.
        columns.items.push_back(ShownVector(type, v.components + 4 * c));
    }
    return columns;
}

CourseProbe CourseProbeOf(const ProbeResult& result) {
    CourseProbe probe;
    probe.error = result.error;
    // With an error the other fields are left at their defaults, so a reader must look at the
    // error first.
    if (!result.error.empty()) {
        return probe;
    }
    probe.variable = result.variable;
    if (result.hasValue) {
        probe.value = ShownValue(result.type, result.value);
    }
    // A geometry shader can emit several vertices, so the value at each emitted one is listed
    // beside the single value.
    if (result.stage == ProbeStage::geometry) {
        for (const ProbeValue& v : result.emitted) {
            probe.emitted.push_back(ShownValue(result.type, v));
        }
    }
    return probe;
}

// The pick at the pixel, and what line `line` of Kelmira.glsl gives there.
Drawn ProbeLine(void* context, const CheckView& view, CheckPixel pixel, int line, CoursePick& pick, CourseProbe& probe,
                std::string& error) {
    // Picks does the drawing and leaves a pick list of one entry, which RunProbe reads below; its
    // success also guarantees that the list is there and not empty.
    std::vector<CoursePick> picks;
    const Drawn shown = Picks(context, view, {pixel}, picks, error);
    if (shown != Drawn::Drawn) {
        return shown;
    }
    pick = picks.front();
    // The line is raised to at least 1 before the cast, since a negative one would turn into a
    // huge unsigned number.
    probe = CourseProbeOf(RunProbe(LastDrawList(), LastPickList()->front(), static_cast<unsigned>(std::max(line, 1))));
    return Drawn::Drawn;
}

std::string KeepDifference(void* /*context*/, const std::string& fileName, const RgbPicture& picture,
                           std::string& error) {
    const LabCheckSettings& s = state.settings;
    // Without an output folder of its own the picture goes to out/course in the answer folder.
    const std::string folder = !s.outFolder.empty() ? s.outFolder : JoinPath(JoinPath(s.answerFolder, "out"), "course");
    if (!MakeFolders(folder, error)) {
        return "";
    }
    std::vector<unsigned char> rgb;
    FlipRows(picture.rgb, picture.width, picture.height, 3, rgb);  // to the bottom row first, as PNG files take it
    // A taken name moves on to the next number, so earlier pictures are kept: with the first two
    // names in use, the third is written. Any other failure ends the search at once, and an empty
    // result tells the caller to read the error.
    for (int n = 1; n <= maxNumberedNames; ++n) {
        const std::string path = JoinPath(folder, NumberedName(fileName, n));
        std::string why;
        switch (WritePngFileBottomUp(path, picture.width, picture.height, rgb.data(), false, why)) {
        case PngWrite::Written:
            return ShownPath(path, s.answerFolder);
        case PngWrite::Exists:
            continue;
        case PngWrite::Failed:
            error = why;
            return "";
        }
    }
    error = folder + " holds " + std::to_string(maxNumberedNames) + " of them already";
    return "";
}

// answers/ and answers/kept/ of the student's folder, made where missing;
// false in `own` where one is a link or not a folder. 0 or the errno.
int KeptFolder(std::string& folder, bool& own) {
    // A link or a plain file in the way gives own false with a return of 0, so a caller has to
    // test both. The walk stops there, and nothing is made beneath it.
    own = true;
    folder = state.settings.answerFolder;
    for (const char* part : keptFolders) {
        folder = JoinPath(folder, part);
        PathKind kind = PathKind::missing;
        int failed = LookAtPath(folder, kind);
        if (failed == 0 && kind == PathKind::missing) {
            failed = MakeFolder(folder);
        } else if (failed == 0 && kind != PathKind::folder) {
            own = false;
        }
        if (failed != 0 || !own) {
            return failed;
        }
    }
    return 0;
}

// The shader file the Lab drew with, kept as the exercise's answer.
std::string KeepAnswer(void* /*context*/, const std::string& number, long long seed) {
    // Success and failure both come back as a line to show, so there is no separate error for the
    // caller to handle.
    std::string shader;
    std::string why;
    if (ReadRegularFile(JoinPath(state.settings.workFolder, "Kelmira.glsl"), maxKeptShader, shader, why) !=
        FileRead::Read) {
        return KeptFailedLine(number, why.empty() ? "Kelmira.glsl cannot be read" : why);
    }
    const std::string data = KeptAnswerBytes(number, seed, shader);
    std::string folder;
    bool own = true;
    int failed = KeptFolder(folder, own);
    if (failed != 0) {
        return KeptFailedLine(number, std::strerror(failed));
    }
    // The path stays empty when the folders are not the student's own, and the look at an existing
    // file is then skipped.
    const std::string path = own ? JoinPath(folder, NameOfPath(KeptAnswerPath(number))) : std::string();
    PathKind kind = PathKind::missing;
    std::string existing;
    bool ours = false;
    if (own) {
        LookAtPath(path, kind);
        // An existing file counts as the check's own if it is a regular file, can be read within
        // the limit and IsKeptByCheck knows its contents; DecideKeep gets the answer, so that a
        // student's own file can be told apart.
        ours = kind == PathKind::file && ReadRegularFile(path, maxKeptFile, existing, why) == FileRead::Read &&
            IsKeptByCheck(existing);
    }
    const KeepStep step = DecideKeep(own, kind != PathKind::missing, ours, existing, data);
    // The file is written for KeepStep::Write alone; the other steps go straight to KeptLine,
    // which words what was decided.
    if (step == KeepStep::Write && (failed = WriteFileWhole(folder, path, number, data)) != 0) {
        return KeptFailedLine(number, std::strerror(failed));
    }
    return KeptLine(step, number);
}

}  // namespace

// Starts nothing itself: a check that draws nothing opens no window. The table refers to the
// file's single state, so a second call replaces the settings of the first.
CheckDrawing LabCheckDrawing(const LabCheckSettings& settings) {
    state.settings = settings;
    if (state.settings.answerFolder.empty()) {
        state.settings.answerFolder = settings.workFolder;
    }
    CheckDrawing drawing;
    drawing.context = &state;
    drawing.picture = Picture;
    drawing.partMap = MapParts;
    drawing.picks = Picks;
    drawing.keepDifference = KeepDifference;
    drawing.probe = ProbeLine;
    drawing.draws = Draws;
    // Left unset otherwise, which is how the check is told not to keep answers.
    if (settings.keepAnswer) {
        drawing.keepAnswer = KeepAnswer;
    }
    return drawing;
}

// The window goes while the console is still captured, so closing lines do not mix with the
// outcome; then the console is given back, the scratch folder removed and the state reset. It can
// be called when no Lab was started.
void StopLabCheck() {
    if (state.window != nullptr) {
        StopLab();
        state.window = nullptr;
    }
    if (state.started) {
        EndConsoleCapture();
    }
    RemoveShaderFolder();
    state = LabCheckState{};
}

// Returns 2 when the arguments or folders do not allow a check to begin, else the status of the
// outcome.
int RunLabCheck(const LabOptions& options) {
    std::string work;
    if (CurrentFolder(work) != 0) {
        std::fprintf(stderr, "KelmiraLab: --check: the working folder has no name\n");
        return 2;
    }
    CheckRequest request;
    CourseData course;
    if (!CheckRequestOf(options, work, request, course)) {
        return 2;
    }
    // A relative folder is resolved against the working folder now, before the Lab changes
    // directory during start-up.
    const std::string answers = options.answersFolder.empty() ? work : AbsoluteFolder(options.answersFolder, work);
    if (!IsFolderPath(answers)) {
        std::fprintf(stderr, "KelmiraLab: --answers %s is not a folder\n",
                     EscapeControlBytes(options.answersFolder).c_str());
        return 2;
    }
    request.answerFolder = answers;
    const Exercise* exercise = FindExercise(options.checkExercise);
    // Shader exercises are drawn with the student's Kelmira.glsl, other kinds with the course's
    // start shader. An unknown exercise counts as the former, though RunCheck turns it down.
    const bool ownShaders = exercise == nullptr || exercise->kind == ExerciseKind::Shader;
    const CheckOutcome outcome =
        RunCheck(request, course,
                 LabCheckDrawing({work, options.checkOut, ownShaders ? "" : courseStartGlsl, answers, options.keepAnswer}));
    // Has to precede SayCheckOutcome, whose lines would otherwise land in the captured console.
    StopLabCheck();
    return SayCheckOutcome(options, outcome);
}

bool CheckRequestOf(const LabOptions& options, const std::string& work, CheckRequest& request, CourseData& course) {
    PathKind out = PathKind::missing;
    // A folder that does not exist yet is accepted, as KeepDifference makes it when there is a
    // picture to write.
    if (!options.checkOut.empty() && LookAtPath(options.checkOut, out) == 0 && out != PathKind::missing &&
        !IsFolderPath(options.checkOut)) {
        std::fprintf(stderr, "KelmiraLab: --out %s is not a folder\n", EscapeControlBytes(options.checkOut).c_str());
        return false;
    }
    request.exercise = options.checkExercise;
    request.seed = options.checkSeed;
    request.seedGiven = options.checkSeedGiven;
    request.workFolder = work;
    request.goalFolder = options.goalsFolder.empty() ? "" : AbsoluteFolder(options.goalsFolder, work);
    if (FindExercise(options.checkExercise) == nullptr) {
        return true;  // RunCheck says there is no such exercise
    }
    std::string error;
    // The candidates are the folder given by option, the program's, the working one and the source
    // folder set at build time; an empty result means none would do.
    course.folder = FindCourseFolder({options.courseFolder, ProgramFolder(), work, KELMIRA_SOURCE_FOLDER}, error);
    if (course.folder.empty()) {
        std::fprintf(stderr, "KelmiraLab: --check %s: %s\n", EscapeControlBytes(options.checkExercise).c_str(),
                     EscapeControlBytes(error).c_str());
        return false;
    }
    course.colours = CourseColours(SceneParts());
    course.startShader = courseStartGlsl;
    return true;
}

int SayCheckOutcome(const LabOptions& options, const CheckOutcome& outcome) {
    std::fputs(outcome.lines.c_str(), stdout);
    // Standard output is buffered apart from standard error, so flushing here keeps the lines
    // ahead of the error on a shared terminal.
    std::fflush(stdout);
    if (!outcome.error.empty()) {
        // A bad exercise is a bad argument, said as the Lab says those.
        const bool known = FindExercise(options.checkExercise) != nullptr;
        std::fprintf(stderr, "%s%s", known ? "" : "KelmiraLab: ", outcome.error.c_str());
    }
    return outcome.status;
}
