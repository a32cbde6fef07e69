/*
 * Checks one exercise and returns a written report with a status: 0 for done, 1 for not done yet,
 * 2 when the check itself could not be carried out. RunCheck finds the exercise and Check::Run
 * sends it by kind to a comparison of pictures, a matrix or a set of questions. All drawing and
 * inspecting goes through the CheckDrawing callbacks, while the report grows in `lines`. Helpers
 * that hit an obstacle put the reason in `cannot` and their caller returns 2. A seed other than 0
 * varies the question, and everything chosen from it must come out the same on each run.
 */
#include "CheckRun.h"

#include "Answers.h"
#include "Exercises.h"
#include "FloorView.h"
#include "GoalFiles.h"
#include "LightMeasure.h"
#include "MoonMeasure.h"
#include "PickChoice.h"
#include "ProbeLines.h"
#include "PictureCompare.h"
#include "PythonFormat.h"
#include "PythonRandom.h"
#include "SurfaceMeasure.h"

#include <cstdio>
#include <map>

namespace {

// The answers are asked for and reported in this order. Each name needs an entry in
// CulledTriangle's `expected`, where at() throws on a missing one.
const std::vector<std::string> culledQuestions = {"part", "triangle", "corners", "behind"};
constexpr std::size_t culledPartPixels = 40;  // pixels well inside a part for 05 to ask about it
constexpr std::size_t maxShaderFile = std::size_t{16} << 20;
constexpr std::size_t shownShaderLines = 40;

// Splits at line feeds and drops a carriage return before them. An empty line inside the text is
// kept, but a closing line feed adds none: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end;
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

bool Blank(const std::string& line) {
    return line.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

bool StartsWith(const std::string& text, const std::string& start) {
    // compare() takes no more characters than `text` has, so a text shorter than `start` is just
    // unequal.
    return text.compare(0, start.size(), start) == 0;
}

// One exercise's check; a reason in `cannot` stops it with status 2.
struct Check {
    // These four are references, so a Check must not outlive the call to RunCheck that made it.
    const CheckRequest& request;
    const CourseData& course;
    const CheckDrawing& drawing;
    const Exercise& exercise;
    // Returned to the caller whatever the status, so lines written before an obstacle are still
    // shown.
    std::string lines;
    std::string cannot;

    void Line(const std::string& text) { lines += text + "\n"; }

    const std::string& AnswerFolder() const {
        return request.answerFolder.empty() ? request.workFolder : request.answerFolder;
    }

    // A passing shader exercise's answer kept, said before the last line.
    void KeepAnswer(long long seed) {
        if (exercise.kind == ExerciseKind::Shader && drawing.keepAnswer != nullptr) {
            Line("  your answer: " + drawing.keepAnswer(drawing.context, exercise.number, seed));
        }
    }

    // Returns the status so that callers can stop with a single return statement.
    int CannotRun(const std::string& why) {
        cannot = why;
        return 2;
    }

    int NotDone(const std::string& why) {
        Line("  " + why);
        // The closing line keeps only what stands before the first semicolon, while the line above
        // gives it all: "a; b" closes with "not done yet: a.". Without a semicolon the whole
        // reason is used.
        Line("Exercise " + exercise.number + ": not done yet: " + why.substr(0, why.find(';')) + ".");
        return 1;
    }

    // The teacher's seed when given; else, for 04 and 05, the one the answer
    // file names, whatever else it holds (0 when none or unreadable).
    long long VariantSeed() const {
        if (request.seedGiven) {
            return request.seed;
        }
        if (exercise.answer.empty()) {
            return 0;
        }
        std::vector<AnswerLine> answerLines;
        std::string error;
        WrittenSeed written;
        // Failures are silent here because Matrix and CulledTriangle read the same file again and
        // report what is wrong with it.
        if (!ReadAnswerLines(AnswerFolder(), exercise.answer, answerLines, error) ||
            !ReadAnswerSeed(answerLines, exercise.answer, written, error)) {
            return 0;
        }
        return written.seed;
    }

    // The seed the questions are asked with: the teacher's when given, else
    // the one the answer file names; false with the message when they differ.
    bool QuestionSeed(const WrittenSeed& written, long long& seed, std::string& error) const {
        if (request.seedGiven) {
            // With the teacher's seed 5, answers that name seed 7 are refused, since they belong
            // to another question; answers that name no seed are taken as answers for 5.
            if (written.given && written.seed != request.seed) {
                error = Say("%s: your answers are for seed %lld; yours is %lld", exercise.answer.c_str(), written.seed,
                            static_cast<long long>(request.seed));
                return false;
            }
            seed = request.seed;
            return true;
        }
        seed = written.seed;
        return true;
    }

    // `name` does not change what is looked at here, but a replay hashes it, so views with
    // different names are answered by different files. The frames keep CheckView's default.
    CheckView InspectView(const std::string& name, const std::string& keys) const {
        CheckView view;
        view.name = name;
        view.keys = keys;
        view.width = viewWidth;
        view.height = viewHeight;
        return view;
    }

    // The pick at one pixel of a view; false with the reason in `cannot`.
    bool PickAt(const CheckView& view, CheckPixel pixel, CoursePick& pick) {
        std::vector<CoursePick> picks;
        std::string error;
        if (drawing.picks == nullptr) {
            cannot = "this program cannot inspect a pixel";
            return false;
        }
        const Drawn drawn = drawing.picks(drawing.context, view, {pixel}, picks, error);
        if (drawn != Drawn::Drawn) {
            cannot = error;
            return false;
        }
        if (picks.size() != 1) {
            cannot = "the inspector gave no pick at a pixel";
            return false;
        }
        pick = picks[0];
        return true;
    }

    // Used where the question itself is chosen from the map, so a failure stops the check.
    // NameParts asks for its map directly because there a failure costs only an explanation.
    bool PartMapOf(const CheckView& view, PartMap& map) {
        std::string error;
        if (drawing.partMap == nullptr) {
            cannot = "this program cannot draw a part map";
            return false;
        }
        if (drawing.partMap(drawing.context, view, map, error) != Drawn::Drawn) {
            cannot = error;
            return false;
        }
        return true;
    }

    int Run();
    int Pictures();
    int Matrix();
    int CulledTriangle();
    bool CulledPixel(long long seed, CheckPixel& pixel);
    void ShaderMessages(const std::string& console);
    void NameParts(const CheckView& view, const Comparison& result, bool seedGoals);
    void KeepDifference(const RgbPicture& picture, const RgbPicture& reference, const Comparison& result,
                        const CheckView& view);
};

int Check::Run() {
    const Exercise& e = exercise;
    // The page named as the course's other files are: docs/course/... in
    // the project, course/... beside the program.
    Line("Exercise " + e.number + ", " + e.title + " (" +
         CourseFileName(course.folder, e.number + "-" + e.name + ".md") + ")");
    const long long seed = VariantSeed();
    // Seed 0 means the course's own question, which needs no line here.
    const std::string question = seed ? SeedQuestion(e.number, seed, course.startShader) : std::string();
    if (!question.empty()) {
        Line(Say("  your question (seed %lld): %s", seed, question.c_str()));
    }
    switch (e.kind) {
    case ExerciseKind::Shader:
    case ExerciseKind::Code:
        return Pictures();
    case ExerciseKind::Matrix:
        return Matrix();
    case ExerciseKind::Answers:
        return CulledTriangle();
    }
    return CannotRun("the exercise has no check");
}

// Draws every view, compares it with its goal where there is one, then takes the exercise's
// measures. A view that differs is counted and the loop goes on, so the report covers all of them;
// only an obstacle or a drawing that says NotDone ends it early.
int Check::Pictures() {
    const Exercise& e = exercise;
    const long long seed = VariantSeed();
    // A seed's goal is the solution drawn with its numbers, which the
    // teacher's grading draws: here the views are drawn, not compared.
    std::string noGoal;
    bool later = false;
    // Three cases follow. Without a seed the views are compared with the course's reference
    // pictures, with a seed and a goal folder they are compared with the pictures there, and
    // otherwise they are drawn but not compared. Exercise 07 with a seed falls in the last case
    // even when a goal folder is given.
    const bool seedGoals = seed && !request.goalFolder.empty() && e.number != "07";
    if (seed && e.number == "07") {
        noGoal = "your surface is measured instead (its heights and normals, the centre's among them)";
    } else if (seed && !seedGoals) {
        noGoal = Say("the goal of seed %lld is drawn when your teacher grades", seed);
        later = true;
    }
    if (drawing.picture == nullptr) {
        return CannotRun("this program cannot draw the exercise's views");
    }
    int failed = 0;
    bool shaderMessagesShown = false;
    std::map<std::string, RgbPicture> pictures;
    for (const CheckView& view : e.views) {
        const std::string& goalFolder = seedGoals ? request.goalFolder : course.folder;
        const std::string referenceRel =
            seedGoals ? view.name + ".png" : "reference/" + e.number + "-" + view.name + ".png";
        // Looked for before drawing, so that a missing reference is named without waiting for the
        // picture. For a seed's goal, ReadGoalPicture below reports the trouble.
        if (!seed && !IsRegularFile(CourseFilePath(course.folder, referenceRel))) {
            return CannotRun("the reference picture " + CourseFileName(course.folder, referenceRel) + " is missing");
        }
        RgbPicture picture;
        std::string error;
        const Drawn drawn = drawing.picture(drawing.context, view, picture, error);
        if (drawn == Drawn::CannotRun) {
            return CannotRun(error);
        }
        if (drawn == Drawn::NotDone) {
            return NotDone(error);
        }
        if (drawn == Drawn::ShadersFailed) {
            ++failed;
            Line("  view " + view.name + ": FAIL: the shaders it draws with did not build");
            // The messages are shown for the first view that fails this way and not repeated. The
            // flag also skips the measures further down, which would lack this view's picture.
            if (!shaderMessagesShown) {
                ShaderMessages(error);
                shaderMessagesShown = true;
            }
            continue;
        }
        // Kept before the comparison is skipped or made, because the surface and light measures
        // work on these pictures even when a view has no goal.
        pictures[view.name] = picture;
        if (seed && !seedGoals) {
            continue;
        }
        RgbPicture reference;
        if (!ReadGoalPicture(goalFolder, referenceRel, reference, error)) {
            return CannotRun("a picture cannot be read: " + error);
        }
        const Comparison result = ComparePictures(picture, reference);
        if (result.Passed()) {
            Line("  view " + view.name + ": pass (" + DescribeComparison(result) + ")");
            continue;
        }
        ++failed;
        if (!result.comparable) {
            Line("  view " + view.name + ": FAIL: " + result.reason);
            continue;
        }
        Line("  view " + view.name + ": FAIL (" + DescribeComparison(result) + ")");
        NameParts(view, result, seedGoals);
        // NameParts returns nothing; a goal part map that is unusable shows only as a reason in
        // `cannot`.
        if (!cannot.empty()) {
            return 2;
        }
        KeepDifference(picture, reference, result, view);
        if (result.hasWorst) {
            // The value of the exercise's own line at the worst pixel, from
            // the shader file as the program read it.
            std::string shaderText, why;
            // The probe only adds to the explanation. When the shader file cannot be read it is
            // left out and the view stays failed.
            if (ReadRegularFile(request.workFolder + "/Kelmira.glsl", maxShaderFile, shaderText, why) ==
                FileRead::Read) {
                ProbeWorst(e.number, view, result.worst, shaderText, static_cast<int>(seed), course, drawing, lines);
            }
        }
    }
    if (!noGoal.empty()) {
        Line(std::string("  views: not compared") + (later ? " here" : "") + ": " + noGoal);
    }
    const bool measured = !e.measures.empty();
    int wrong = 0;
    if (measured && !shaderMessagesShown) {
        std::string why;
        // The result is the number of measures that are off, or negative when they could not be
        // taken. -2 means the student's work is not far enough and has to be tested before the
        // general negative case, which would turn it into status 2.
        wrong = e.number == "07"   ? MeasureSurface(e.views, pictures, seed, drawing, lines, why)
                : e.number == "03" ? MeasureMoon(e.views, seed, drawing, lines, why)
                                   : MeasureLight(e.views, pictures, course, static_cast<int>(seed), drawing, lines, why);
        if (wrong == -2) {
            return NotDone(why);
        }
        if (wrong < 0) {
            return CannotRun(why);
        }
    }
    // With 2 of 3 views failed and one measure off, the closing line reads "2 of 3 views differ
    // from the goal; 1 of the measures is off".
    if (failed || wrong) {
        std::string what;
        if (failed) {
            what = Say("%d of %d views differ from the goal", failed, static_cast<int>(e.views.size()));
        }
        if (wrong) {
            what += (what.empty() ? "" : "; ") + Say("%d of the measures %s", wrong, wrong == 1 ? "is off" : "are off");
        }
        Line("Exercise " + e.number + ": not done yet: " + what + ".");
        return 1;
    }
    // The views were drawn but not compared and there is nothing to measure, so neither done nor
    // not done can be said: the answer is status 2.
    if (later && !measured) {
        return CannotRun(Say("the views of your question (seed %lld) are compared with its goal when your teacher "
                             "grades",
                             seed));
    }
    // Reached only when nothing failed, so an answer that is not done is never kept.
    KeepAnswer(seed);
    if (later) {
        Line(Say("Exercise %s: done: every measure passes (the views are compared with the goal of seed %lld when "
                 "your teacher grades).",
                 e.number.c_str(), seed));
        return 0;
    }
    // `later` has been dealt with above, so this is exercise 07 with a seed, judged by its
    // measures alone.
    if (!noGoal.empty()) {
        Line("Exercise " + e.number + ": done: every measure passes.");
        return 0;
    }
    Line("Exercise " + e.number + ": done: every view matches the goal.");
    return 0;
}

// What the program said at start-up besides its banner and key guide, and
// its own closing lines: the shader manager's and the compiler's messages.
std::vector<std::string> ConsoleMessages(const std::string& console) {
    std::vector<std::string> lines = Lines(console);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Everything up to and including this line is the start-up text. If the line is not there,
        // nothing is cut and only the prefixes below filter the messages.
        if (lines[i] == "Press ESCAPE to exit.") {
            lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            break;
        }
    }
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        bool drop = Blank(line);
        for (const char* prefix : {"Kelmira Lab state:", "Kelmira Lab: picture", "OpenGL ERROR", "OpenGL error:",
                                   "KelmiraLab: "}) {
            drop = drop || StartsWith(line, prefix);
        }
        if (!drop) {
            kept.push_back(line);
        }
    }
    return kept;
}

// Each block's name and the line of Kelmira.glsl its #beginglsl is on.
std::map<std::string, int> BlockFirstLines(const std::string& shaderFile) {
    std::map<std::string, int> first;
    std::string bytes, why;
    // An unreadable file gives an empty map, and the compiler's messages are then shown as they
    // came.
    if (ReadRegularFile(shaderFile, maxShaderFile, bytes, why) != FileRead::Read) {
        return first;
    }
    int number = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", at);
        end = end == std::string::npos ? bytes.size() : end;
        const std::string line = bytes.substr(at, end - at);
        // CR LF is stepped over as one line end, and a lone CR or LF counts as one too. In
        // "a\r\nb" the end is at 1 and the next line starts at 3. Counting the pair twice would
        // shift every restated line number.
        at = end + (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n' ? 2 : 1);
        ++number;
        std::vector<std::string> words;
        std::size_t from = 0;
        while ((from = line.find_first_not_of(" \t\v\f", from)) != std::string::npos) {
            const std::size_t stop = line.find_first_of(" \t\v\f", from);
            words.push_back(line.substr(from, stop == std::string::npos ? std::string::npos : stop - from));
            // After the last word `stop` is npos, and a search from npos finds nothing, which ends
            // the loop.
            from = stop;
        }
        if (words.size() >= 3 && words[0] == "#beginglsl") {
            // The block's name is the third word. insert() leaves an existing entry alone, so of
            // two blocks with one name the first in the file counts.
            first.insert({words[2], number});
        }
    }
    return first;
}

// Reads a run of digits and moves `at` past it, which lets Restated chain several calls. False
// when there is no digit at `at`, which must not lie beyond the end of the text, since substr
// throws there.
bool Digits(const std::string& text, std::size_t& at, std::string& digits) {
    const std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        ++at;
    }
    digits = text.substr(start, at - start);
    return at > start;
}

// A compiler's line of a block ("0:22(13): error: ..." or "ERROR: 0:22: ...")
// as a line of Kelmira.glsl, whose line `start` holds the block's #beginglsl.
std::string Restated(const std::string& text, int start) {
    std::size_t at = 0;
    std::string source, line, column;
    if (Digits(text, at, source) && at < text.size() && text[at] == ':' && Digits(text, ++at, line) &&
        at < text.size() && text[at] == '(' && Digits(text, ++at, column) && text.compare(at, 3, "): ") == 0) {
        return Say("Kelmira.glsl:%d:%s: %s", start + std::atoi(line.c_str()), column.c_str(),
                   text.substr(at + 3).c_str());
    }
    for (const char* kind : {"ERROR", "WARNING"}) {
        const std::string prefix = std::string(kind) + ": ";
        at = prefix.size();
        // StartsWith has to come first: `at` already stands behind the prefix, which may be past
        // the end of a shorter text. From start 40, "ERROR: 0:22: x" becomes "Kelmira.glsl:62:
        // error: x".
        if (StartsWith(text, prefix) && Digits(text, at, source) && at < text.size() && text[at] == ':' &&
            Digits(text, ++at, line) && text.compare(at, 2, ": ") == 0) {
            const std::string lower = kind[0] == 'E' ? "error" : "warning";
            return Say("Kelmira.glsl:%d: %s: %s", start + std::atoi(line.c_str()), lower.c_str(),
                       text.substr(at + 2).c_str());
        }
    }
    return text;
}

// The log's lines, each compiler line of a block restated as a line of
// Kelmira.glsl where the block is known: the block is named after its log.
std::vector<std::string> FileLinesOfLog(const std::vector<std::string>& lines, const std::string& shaderFile) {
    const std::map<std::string, int> first = BlockFirstLines(shaderFile);
    const std::string above = "Above errors from compiling: ";
    std::vector<std::string> out, pending;
    for (const std::string& line : lines) {
        const std::size_t found = line.find(above);
        std::string block;
        if (found != std::string::npos && !line.empty() && line.back() == '.') {
            // Cuts the name out between the fixed words and the closing full stop. The fixed words
            // end in a space, so the stop cannot be one of them and the length does not drop below
            // zero.
            block = line.substr(found + above.size(), line.size() - 1 - found - above.size());
        }
        const bool named = !block.empty() && block.find_first_of(" \t\r\n\v\f") == std::string::npos;
        if (!named) {
            // The block's name comes after its messages, so lines are held back until the line
            // that names it arrives.
            pending.push_back(line);
            continue;
        }
        const auto start = first.find(block);
        for (const std::string& text : pending) {
            // A block that the shader file does not have leaves its messages as the compiler wrote
            // them.
            out.push_back(start == first.end() ? text : Restated(text, start->second));
        }
        pending.clear();
        const std::size_t begin = line.find_first_not_of(" \t\r\n\v\f");
        const std::size_t end = line.find_last_not_of(" \t\r\n\v\f");
        out.push_back(line.substr(begin, end - begin + 1));
    }
    // Lines after the last named block belong to none that is known and go out unchanged.
    out.insert(out.end(), pending.begin(), pending.end());
    return out;
}

void Check::ShaderMessages(const std::string& console) {
    const std::string shaderFile = request.workFolder + "/Kelmira.glsl";
    const std::vector<std::string> shown = FileLinesOfLog(ConsoleMessages(console), shaderFile);
    // A broken shader can bring a flood of messages, so both the number of lines and the length of
    // each are capped.
    for (std::size_t i = 0; i < shown.size() && i < shownShaderLines; ++i) {
        Line("    " + Excerpt(shown[i], 200));
    }
}

// Says which parts lie under the pixels that are off, in the student's picture and, if it differs,
// in the goal. Trouble with the student's map leaves a note at most, while a goal map that is
// there but unusable sets `cannot` and stops the check.
void Check::NameParts(const CheckView& view, const Comparison& result, bool seedGoals) {
    PartMap map;
    std::string error;
    if (drawing.partMap == nullptr) {
        return;
    }
    if (drawing.partMap(drawing.context, view, map, error) != Drawn::Drawn) {
        Line("    (the parts are not named: " + error + ")");
        return;
    }
    // The mask of pixels that are off and the map are read side by side, so they must have the
    // same number of entries.
    if (map.codes.size() != result.off.size()) {
        Line(Say("    (the parts are not named: the part map is %dx%d, not the view's size)", map.width, map.height));
        return;
    }
    const std::string shown = PartsUnder(result.off, map, map.names);
    Line("    where they are off, your picture shows " + shown);
    std::vector<std::string> names;
    // A seed's goals as the course's tools draw them, else the course's own.
    const std::string& folder = seedGoals ? request.goalFolder : course.folder;
    const std::string mapRel =
        seedGoals ? view.name + "-parts.png" : "reference/" + exercise.number + "-" + view.name + "-parts.png";
    PartMap goal;
    // The goal's names and part map are optional: without either, the report ends with what the
    // student's picture shows.
    if (!ReadPartNames(folder, seedGoals ? "parts.json" : "reference/" + exercise.number + "-parts.json", names) ||
        !IsRegularFile(CourseFilePath(folder, mapRel))) {
        return;
    }
    if (!ReadGoalPartMap(folder, mapRel, goal, error)) {
        cannot = "a picture cannot be read: " + error;
        return;
    }
    if (goal.codes.size() != result.off.size()) {
        cannot = Say("the goal's part map %s is %dx%d, not the view's size", CourseFileName(folder, mapRel).c_str(),
                     goal.width, goal.height);
        return;
    }
    const std::string inGoal = PartsUnder(result.off, goal, names);
    if (inGoal != shown) {
        Line("    and the goal shows " + inGoal);
    }
}

void Check::KeepDifference(const RgbPicture& picture, const RgbPicture& reference, const Comparison& result,
                           const CheckView& view) {
    if (drawing.keepDifference == nullptr) {
        return;
    }
    std::string error;
    const std::string name = drawing.keepDifference(drawing.context, exercise.number + "-" + view.name + "-diff.png",
                                                    DifferencePicture(picture, reference, result), error);
    // An empty name means no picture was kept, which does not affect the result. The reason is
    // written only if one was given.
    if (name.empty()) {
        if (!error.empty()) {
            Line("    (no difference picture: " + error + ")");
        }
        return;
    }
    Line("    difference picture: " + name + " (the goal, yours, and yours with the pixels that are off in magenta)");
}

// Compares the sixteen numbers in the answer file with the view matrix that ViewFromFloorPick
// works out from one inspected pixel of the floor, so the expected matrix comes from the running
// program and not from a stored table.
int Check::Matrix() {
    const Exercise& e = exercise;
    WrittenSeed written;
    double rows[4][4] = {};
    std::string error;
    long long seed = 0;
    // An unreadable answer, or one for another seed, is for the student to put right: status 1,
    // not 2.
    if (!ReadAnswerMatrix(AnswerFolder(), e.answer, written, rows, error) || !QuestionSeed(written, seed, error)) {
        Line("  " + error);
        Line("Exercise " + e.number + ": not done yet.");
        return 1;
    }
    const std::string keys = MatrixKeys(seed);
    CheckPixel pixel = e.pixel;
    if (seed) {
        PartMap map;
        if (!PartMapOf(InspectView("floor", keys), map)) {
            return 2;
        }
        // The map is drawn with the same keys and size as the view inspected below, so a floor
        // pixel found here is a floor pixel there.
        const std::vector<CheckPixel> floor = PixelsWellInside(map, "floor");
        if (floor.empty()) {
            return CannotRun(Say("the view of seed %lld shows no floor to ask about", seed));
        }
        // The index depends on the seed and on the number and order of the pixels in `floor`; a
        // change to either asks another pixel for the same seed.
        pixel = floor[PythonRandom(seed).Choice(floor.size())];
    }
    CoursePick pick;
    if (!PickAt(InspectView("matrix", keys), pixel, pick)) {
        return 2;
    }
    double view[4][4];
    if (!ViewFromFloorPick(pick, pixel, view, error)) {
        return CannotRun(error);
    }
    int wrong = 0;
    // Counts rows, not single numbers, as wrong. Columns are named from 1: if the first and last
    // numbers of the second row are off, the line reads "row 2: not right in columns 1, 4" with
    // the student's two numbers after it.
    for (int i = 0; i < 4; ++i) {
        std::string columns, yours;
        int off = 0;
        for (int j = 0; j < 4; ++j) {
            if (!MatrixEntryMatches(rows[i][j], view[i][j])) {
                columns += (off ? ", " : "") + std::to_string(j + 1);
                yours += (off ? ", " : "") + Say("%g", rows[i][j]);
                ++off;
            }
        }
        if (off) {
            ++wrong;
            Line(Say("  row %d: not right in column%s %s (yours: %s)", i + 1, off > 1 ? "s" : "", columns.c_str(),
                     yours.c_str()));
        } else {
            Line(Say("  row %d: right", i + 1));
        }
    }
    if (wrong) {
        Line(Say("Exercise %s: not done yet: %d of 4 rows differ from the Lab's view matrix (each number within %g, or "
                 "%g %% of it).",
                 e.number.c_str(), wrong, matrixTolerance, 100 * matrixRelativeTolerance));
        return 1;
    }
    Line("Exercise " + e.number + ": done: your matrix is the Lab's view matrix.");
    return 0;
}

// Whether the 5x5 square around x, y holds one code in the map.
bool Uniform(const PartMap& map, int x, int y) {
    // The codes lie row by row. Nothing is clipped here, so x and y must be at least 2 away from
    // every edge, as CulledPixel's loops see to.
    const unsigned char code = map.codes[static_cast<std::size_t>(y) * static_cast<std::size_t>(map.width) +
                                         static_cast<std::size_t>(x)];
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            if (map.codes[static_cast<std::size_t>(y + dy) * static_cast<std::size_t>(map.width) +
                          static_cast<std::size_t>(x + dx)] != code) {
                return false;
            }
        }
    }
    return true;
}

// A pixel of a part (the seed's pick of those the view from below shows
// with culling off) that shows one thing with culling on, well inside both.
bool Check::CulledPixel(long long seed, CheckPixel& pixel) {
    const std::string keys = BelowKeys(seed);
    PartMap off, on;
    // Both maps are asked for before either is examined, so a replay with no answers notes both
    // requests in one run. The extra key "c" is the only difference in keys between the two views.
    if (!PartMapOf(InspectView("below-off", keys + " c"), off) || !PartMapOf(InspectView("below-on", keys), on)) {
        return false;
    }
    // One pair of coordinates is looked up in both maps, which needs them to be equally wide and
    // high.
    if (off.width != on.width || off.height != on.height) {
        cannot = "the part maps of the view from below differ in size";
        return false;
    }
    // The map sorts by code and the pixels are added row by row, so the lists come out in the same
    // order on each run, as the choices by index below require.
    std::map<int, std::vector<CheckPixel>> parts;
    for (int y = 2; y < off.height - 2; ++y) {
        for (int x = 2; x < off.width - 2; ++x) {
            const unsigned char code = off.codes[static_cast<std::size_t>(y) * static_cast<std::size_t>(off.width) +
                                                 static_cast<std::size_t>(x)];
            // Code 0, the background, is passed over with culling off, as there would be no
            // triangle to ask about. With culling on any code will do, background too, as long as
            // the square holds just one.
            if (code && Uniform(off, x, y) && Uniform(on, x, y)) {
                parts[code].push_back({x, y});
            }
        }
    }
    // A part with a few rows of pixels to find, not a sliver.
    std::vector<int> shown;
    for (const auto& part : parts) {
        if (part.second.size() >= culledPartPixels) {
            shown.push_back(part.first);
        }
    }
    if (shown.empty()) {
        cannot = Say("the view from below of seed %lld shows no part to ask about", seed);
        return false;
    }
    // Part and pixel are drawn from two generators, each started afresh from the seed. Another
    // starting text or an extra draw would give the same seed a different question.
    const int part = shown[PythonRandom("05-part-" + std::to_string(seed)).Choice(shown.size())];
    const std::vector<CheckPixel>& pixels = parts[part];
    pixel = pixels[PythonRandom(seed).Choice(pixels.size())];
    return true;
}

// Asks about the triangle at one pixel with culling off and about what shows there with culling
// on. The right answers are taken from the inspector at check time and compared with the four in
// the answer file.
int Check::CulledTriangle() {
    const Exercise& e = exercise;
    // The question first, whatever the answer file holds.
    long long seed = VariantSeed();
    CheckPixel pixel = e.pixel;
    // Without a seed the exercise's own pixel is used and no part map is needed.
    if (seed) {
        if (!CulledPixel(seed, pixel)) {
            return 2;
        }
        Line(Say("  your question (seed %lld): w, then Down %d times; pixel %d,%d", seed, BelowQuestion(seed), pixel.x,
                 pixel.y));
    }
    WrittenSeed written;
    std::map<std::string, std::string> given;
    std::string error;
    if (!ReadAnswerFields(AnswerFolder(), e.answer, culledQuestions, written, given, error) ||
        !QuestionSeed(written, seed, error)) {
        Line("  " + error);
        Line("Exercise " + e.number + ": not done yet.");
        return 1;
    }
    const std::string keys = BelowKeys(seed);
    CoursePick cullingOff, cullingOn;
    if (!PickAt(InspectView("culling-off", keys + " c"), pixel, cullingOff) ||
        !PickAt(InspectView("culling-on", keys), pixel, cullingOn)) {
        return 2;
    }
    // Three of the four answers describe this triangle, so without it there is no question. An
    // empty pick with culling on is fine and means the background.
    if (cullingOff.part.empty()) {
        return CannotRun(Say("the inspector finds no triangle at pixel %d,%d with culling off", pixel.x, pixel.y));
    }
    // The sign of the area in the window gives the corners' order: -12.5 is clockwise, while 12.5
    // and also 0 count as counter-clockwise.
    const std::map<std::string, std::string> expected = {
        {"part", cullingOff.part},
        {"triangle", std::to_string(cullingOff.triangle)},
        {"corners", cullingOff.windowSignedArea < 0 ? "clockwise" : "counter-clockwise"},
        {"behind", cullingOn.part.empty() ? "background" : cullingOn.part},
    };
    int wrong = 0;
    for (const std::string& question : culledQuestions) {
        const auto found = given.find(question);
        // An unanswered question counts as wrong, like a wrong answer, but the report tells the
        // two apart.
        if (found == given.end()) {
            ++wrong;
            Line("  " + question + ": not answered");
        } else if (AnswerMatches(question, found->second, expected.at(question))) {
            Line("  " + question + ": right");
        } else {
            ++wrong;
            Line("  " + question + ": not right (yours: " + Excerpt(found->second) + ")");
        }
    }
    if (wrong) {
        Line(Say("Exercise %s: not done yet: %d of %d answers are not right.", e.number.c_str(), wrong,
                 static_cast<int>(culledQuestions.size())));
        return 1;
    }
    Line("Exercise " + e.number + ": done: every answer is right.");
    return 0;
}

}  // namespace

// The one way in from outside. An unknown exercise gives status 2 with an error and no report
// lines; otherwise the report is returned with every status, and an error is added only for status
// 2.
CheckOutcome RunCheck(const CheckRequest& request, const CourseData& course, const CheckDrawing& drawing) {
    CheckOutcome outcome;
    const Exercise* exercise = FindExercise(request.exercise);
    if (exercise == nullptr) {
        const std::vector<Exercise>& all = CourseExercises();
        outcome.status = 2;
        outcome.error = "there is no exercise " + Excerpt(request.exercise) + ": the exercises are " +
                        all.front().number + " to " + all.back().number + " (docs/course/README.md)\n";
        return outcome;
    }
    // Filled by position, so the values must follow the order in which Check declares its members;
    // the last two are the empty report and the empty reason.
    Check check {request, course, drawing, *exercise, std::string(), std::string()};
    outcome.status = check.Run();
    outcome.lines = check.lines;
    if (outcome.status == 2) {
        outcome.error = "Exercise " + exercise->number + " could not be checked: " + check.cannot + "\n";
    }
    return outcome;
}
