/*
 * Finds the line of a shader text that an exercise is about, has it probed at one pixel and words
 * the value found beside the value expected there. ProbeWorst drives it: FindExerciseLine picks
 * the line, the drawing's probe callback fills a pick and a probe, one of the Expected functions
 * computes the right value from the pick's corners, and ProbeSaid joins both into one line of
 * text. The line matching is written by hand as small scanners that take a position and return the
 * next one. An expected value that cannot be computed is left out rather than failing the probe.
 */
#include "ProbeLines.h"

#include "LightMeasure.h"
#include "PythonFormat.h"
#include "PythonText.h"

#include <cmath>
#include <cstring>

namespace {

// Ties an exercise number to the GLSL block and the variable whose last assignment there is
// probed. An exercise without an entry in the table gets no probe line.
struct ProbedLine {
    const char* exercise;
    const char* block;
    const char* variable;
};

const ProbedLine probedLines[] = {
    {"01", "vertexShader_PosColorOnly2", "diffuse"},
    {"02", "vertexShader_PosColorOnly2", "theColor"},
    {"06", "geomShaderNormals", "theColor"},
};

// The patterns' \s and \w, of ASCII: GLSL's names and spaces are.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '\x1f'; }
// Tests explicit ranges instead of the C library's isalnum, so the locale has no say and bytes
// above 127 are never word characters.
bool IsWord(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Returns `at` unchanged when no space stands there, which is how callers tell that a required
// space is missing. The result never passes the end of s, so it remains a valid start for compare
// and substr. Word works the same way.
std::size_t Spaces(const std::string& s, std::size_t at) {
    while (at < s.size() && IsSpace(s[at])) ++at;
    return at;
}
std::size_t Word(const std::string& s, std::size_t at) {
    while (at < s.size() && IsWord(s[at])) ++at;
    return at;
}

// "#beginglsl TYPE NAME...": the block's name (its run of non-spaces), or none.
std::optional<std::string> BlockBegun(const std::string& line) {
    const std::string begin = "#beginglsl";
    if (line.compare(0, begin.size(), begin) != 0) return std::nullopt;
    std::size_t at = Spaces(line, begin.size());
    // At least one space must follow the keyword, so "#beginglslx" starts no block.
    if (at == begin.size()) return std::nullopt;
    const std::size_t type = at;
    at = Word(line, at);
    if (at == type) return std::nullopt;
    const std::size_t afterType = at;
    at = Spaces(line, at);
    // A type with no name after it is refused: both the space and at least one more character are
    // required.
    if (at == afterType || at == line.size()) return std::nullopt;
    std::size_t end = at;
    while (end < line.size() && !IsSpace(line[end])) ++end;
    return line.substr(at, end - at);
}

// `variable` (=, -=, +=, *=, /=; not ==) at `at`.
bool AssignsAt(const std::string& line, std::size_t at, const std::string& variable) {
    // A longer name that begins with the variable gets through here, but fails below: for
    // "diffuse" in "diffuse2 = x", the next character is '2' and not '='.
    if (line.compare(at, variable.size(), variable) != 0) return false;
    at = Spaces(line, at + variable.size());
    // strchr also finds the terminating zero of its string, so a zero byte in the line has to be
    // ruled out separately.
    if (at < line.size() && std::strchr("-+*/", line[at]) && line[at] != '\0') ++at;
    // An '=' that ends the line still counts, as the value may follow on the next line; a second
    // '=' makes it a comparison.
    return at < line.size() && line[at] == '=' && (at + 1 == line.size() || line[at + 1] != '=');
}

// "^\s*(?:(?:const\s+)?\w+\s+)?VARIABLE\s*(?:[-+*/]?=)(?!=)": an assignment
// of the variable, declared with its type or not.
bool Assigns(const std::string& line, const std::string& variable) {
    // Three forms are tried in turn: the bare variable, one word before it, and "const" with a
    // type before it. "const vec3 diffuse = a;" fails the first two, since "vec3" follows "const",
    // and matches the third.
    const std::size_t start = Spaces(line, 0);
    if (AssignsAt(line, start, variable)) return true;
    // A type before it: a whole word and spaces (the word may be "const" itself).
    std::size_t at = Word(line, start);
    if (at > start && Spaces(line, at) > at && AssignsAt(line, Spaces(line, at), variable)) return true;
    // The space after "const" is required, so a word such as "constant" is not split into a
    // qualifier and a type.
    if (line.compare(start, 5, "const") == 0 && Spaces(line, start + 5) > start + 5) {
        const std::size_t type = Spaces(line, start + 5);
        at = Word(line, type);
        if (at > type && Spaces(line, at) > at && AssignsAt(line, Spaces(line, at), variable)) return true;
    }
    return false;
}

bool Finite(double v) { return std::isfinite(v); }

// The pick's perspective-correct weights of its corners; false without them.
bool Weights(const CoursePick& pick, double w[3]) {
    if (!pick.hasBarycentric) return false;
    for (int i = 0; i < 3; ++i) {
        if (!Finite(pick.barycentric[i])) return false;
        for (double c : pick.corners[i].clip)
            if (!Finite(c)) return false;
    }
    double raw[3];
    double total = 0.0;
    for (int i = 0; i < 3; ++i) {
        // Screen-space weights are divided by each corner's clip w, then scaled to add up to 1.
        // Weights 0.5, 0.5, 0 with w of 1, 3, 1 give 0.5 and 0.1667, hence 0.75 and 0.25: the
        // nearer corner counts more.
        const double clipW = std::fabs(pick.corners[i].clip[3]);
        // The floor keeps a corner with w at 0 from causing a division by zero.
        raw[i] = pick.barycentric[i] / (clipW > 1e-9 ? clipW : 1e-9);
        total += raw[i];
    }
    if (total == 0) return false;
    // w is written only here, once nothing can fail any more, so a caller that gets false must not
    // read it.
    for (int i = 0; i < 3; ++i) w[i] = raw[i] / total;
    return true;
}

ProbeShown Number(double value) {
    ProbeShown shown;
    shown.kind = ProbeShown::Kind::Number;
    shown.number = value;
    return shown;
}

ProbeShown List(const std::vector<double>& values) {
    ProbeShown shown;
    shown.kind = ProbeShown::Kind::List;
    for (double v : values) shown.items.push_back(Number(v));
    return shown;
}

double Dot(const Direction& a, const Direction& b) {
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) sum += a[i] * b[i];
    return sum;
}

// Expects a vector of nonzero length: (0, 3, 4) becomes (0, 0.6, 0.8).
Direction Unit(const Direction& v) {
    const double length = std::sqrt(Dot(v, v));
    return {v[0] / length, v[1] / length, v[2] / length};
}

// Python's == of two JSON values: numbers and true/false by their numbers.
bool SameValue(const ProbeShown& a, const ProbeShown& b) {
    using Kind = ProbeShown::Kind;
    const bool aNumber = a.kind == Kind::Number || a.kind == Kind::Bool;
    const bool bNumber = b.kind == Kind::Number || b.kind == Kind::Bool;
    if (aNumber && bNumber) {
        const double x = a.kind == Kind::Bool ? (a.flag ? 1.0 : 0.0) : a.number;
        const double y = b.kind == Kind::Bool ? (b.flag ? 1.0 : 0.0) : b.number;
        // NaN differs from itself here, so a value holding NaN does not count as the same as
        // another, nor as itself.
        return x == y;
    }
    if (a.kind != b.kind) return false;
    if (a.kind == Kind::Word) return a.word == b.word;
    if (a.kind == Kind::List) {
        if (a.items.size() != b.items.size()) return false;
        for (std::size_t i = 0; i < a.items.size(); ++i)
            if (!SameValue(a.items[i], b.items[i])) return false;
    }
    // Reached by two nulls, or by lists whose items all matched; both are equal.
    return true;
}

// The last entry for a part wins. The pointer leads into course.colours and holds only while that
// list is unchanged; null means the part has no colour.
const PartColour* ColourOf(const CourseData& course, const std::string& part) {
    const PartColour* found = nullptr;
    for (const PartColour& colour : course.colours)
        if (colour.part == part) found = &colour;
    return found;
}

}  // namespace

std::optional<ExerciseLine> FindExerciseLine(const std::string& text, const std::string& number) {
    const ProbedLine* probed = nullptr;
    for (const ProbedLine& p : probedLines)
        if (number == p.exercise) probed = &p;
    if (!probed) return std::nullopt;
    bool inside = false;
    int found = 0;
    int n = 0;
    for (const std::string& line : PythonLines(text)) {
        ++n;
        // A new begin line decides afresh, so it also leaves the probed block when no "#endglsl"
        // came before it.
        if (const std::optional<std::string> block = BlockBegun(line)) {
            inside = *block == probed->block;
        } else if (line.compare(0, 8, "#endglsl") == 0) {
            inside = false;
        } else if (inside && Assigns(line, probed->variable)) {
            // Overwritten by each later match, which leaves the last assignment; blocks of the
            // same name are searched as one.
            found = n;
        }
    }
    // Lines count from 1, so 0 can stand for no match.
    if (!found) return std::nullopt;
    return ExerciseLine{found, probed->variable};
}

std::string ProbeValueText(const ProbeShown& value) {
    switch (value.kind) {
    case ProbeShown::Kind::Bool:
        return value.flag ? "true" : "false";
    case ProbeShown::Kind::Number:
        return PythonFormat("%.2f", value.number);
    case ProbeShown::Kind::Word:
        return value.word;
    case ProbeShown::Kind::Null:
        return "None";
    case ProbeShown::Kind::List:
        break;
    }
    std::string text;
    for (std::size_t i = 0; i < value.items.size(); ++i) {
        if (i) text += ", ";
        const ProbeShown& item = value.items[i];
        // Only a list within a list gets brackets. The outer one goes without, so {1, 0.5} reads
        // "1.00, 0.50".
        text += item.kind == ProbeShown::Kind::List ? "(" + ProbeValueText(item) + ")" : ProbeValueText(item);
    }
    return text;
}

std::optional<ProbeShown> ExpectedDiffuse(const CoursePick& pick, const Direction normals[3], const Direction& light) {
    double w[3];
    if (!Weights(pick, w)) return std::nullopt;
    double value = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double d = Dot(normals[i], light);
        // Negative light is cut off at each corner before interpolating, as a vertex shader's
        // output would be. Corner dots of -0.5, 1 and 0 with weights 0.5, 0.5, 0 give 0.5; cutting
        // off after interpolating would give 0.25.
        value += w[i] * (0.0 > d ? 0.0 : d);
    }
    return Number(value);
}

std::optional<ProbeShown> ExpectedColour(const CoursePick& pick, const Direction normals[3],
                                         const std::array<ColourAxis, 3>& channels) {
    double w[3];
    if (!Weights(pick, w)) return std::nullopt;
    std::vector<double> values;
    for (const ColourAxis& channel : channels) {
        double value = 0.0;
        // Maps a normal's component from [-1, 1] to [0, 1]: with sign 1, a component of -1 gives
        // 0, 0 gives 0.5 and 1 gives 1; sign -1 turns that round.
        for (int i = 0; i < 3; ++i) value += w[i] * (0.5 * channel.sign * normals[i][channel.axis] + 0.5);
        values.push_back(value);
    }
    return List(values);
}

std::optional<ProbeShown> ExpectedFlatColour(const CoursePick& pick, const double colour[3], const Direction& light,
                                             double ambient) {
    // Uses the corners' eye places alone, as one normal serves the whole triangle; the weights are
    // not needed.
    const PickCorner* c = pick.corners;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            if (!Finite(c[i].eye[k])) return std::nullopt;
    Direction a, b;
    for (int k = 0; k < 3; ++k) {
        a[k] = c[1].eye[k] - c[0].eye[k];
        b[k] = c[2].eye[k] - c[0].eye[k];
    }
    // The cross product of two edges from corner 0. The order of the corners decides which way it
    // points, so swapping two of them would light the other side.
    const Direction n = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double length = std::sqrt(Dot(n, n));
    // Corners on one line, or on one point, span no triangle and have no normal to light.
    if (length == 0) return std::nullopt;
    double d = 0.0;
    for (int k = 0; k < 3; ++k) d += n[k] / length * light[k];
    const double diffuse = 0.0 > d ? 0.0 : d;
    std::vector<double> values;
    // Ambient is the floor and diffuse fills the rest up to the full colour: ambient 0.2 and
    // diffuse 0.5 give 0.6 of each channel.
    for (int k = 0; k < 3; ++k) values.push_back(colour[k] * (ambient + (1 - ambient) * diffuse));
    return List(values);
}

std::string ProbeSaid(CheckPixel pixel, int line, const std::string& variable, const CourseProbe& probe,
                      const std::optional<ProbeShown>& expected, const std::string& asked) {
    const std::string where = "    at the worst pixel, " + std::to_string(pixel.x) + "," + std::to_string(pixel.y) +
                              ", line " + std::to_string(line) + " of your Kelmira.glsl: ";
    // Worded apart from the check's findings: a grader's reason is what is
    // off, not what could not be probed.
    if (!probe.error.empty()) return where + variable + " has no value to show there: " + probe.error;
    ProbeShown value = probe.value;
    const std::vector<ProbeShown>& emitted = probe.emitted;
    // With nothing emitted, or a null first value, the probe's own value is used. Otherwise every
    // emitted value must equal the first.
    bool flat = !emitted.empty() && emitted[0].kind != ProbeShown::Kind::Null;
    for (const ProbeShown& v : emitted) flat = flat && SameValue(v, emitted[0]);
    // Every vertex of the picked primitive the same (flat shading): its
    // value, the one the expected value is made from too.
    if (flat) value = emitted[0];
    if (value.kind == ProbeShown::Kind::Null)
        return where + variable + " is not known here (it comes from a vertex the line did not run for)";
    // The name the probe reports comes before the one the line was found by.
    std::string text = (probe.variable.empty() ? variable : probe.variable) + " " + ProbeValueText(value) + " here";
    if (expected) text += ", " + ProbeValueText(*expected) + " " + asked;
    return where + text;
}

void ProbeWorst(const std::string& number, const CheckView& view, CheckPixel worst, const std::string& shaderText,
                int seed, const CourseData& course, const CheckDrawing& drawing, std::string& lines) {
    const std::optional<ExerciseLine> found = FindExerciseLine(shaderText, number);
    // Returns without adding text: there is no line to probe, or no way to probe it.
    if (!found || !drawing.probe) return;
    CoursePick pick;
    CourseProbe probe;
    std::string error;
    // A failed probe still adds a line, in brackets and with the reason, so the reader knows that
    // a value was tried for.
    if (drawing.probe(drawing.context, view, worst, found->line, pick, probe, error) != Drawn::Drawn) {
        lines += "    (the value of line " + std::to_string(found->line) + " at the worst pixel cannot be shown: " +
                 error + ")\n";
        return;
    }
    std::optional<ProbeShown> expected;
    std::string asked;
    Direction normals[3];
    // An expected value is worked out only when the line itself gave one; with a probe error,
    // ProbeSaid shows the error and ignores expected.
    const bool probed = probe.error.empty();
    const bool hasNormals = probed && CornerNormals(pick, normals);
    const std::optional<Direction> defaultLight = DefaultLight(course.startShader);
    if (hasNormals && number == "01") {
        expected = ExpectedDiffuse(pick, normals, Unit(*SeedLight("01", seed, defaultLight)));
        asked = "with the light asked for";
    } else if (hasNormals && number == "02") {
        expected = ExpectedColour(pick, normals, SeedColours(seed));
        asked = "with the colour asked for";
    } else if (probed && number == "06") {
        const PartColour* colour = ColourOf(course, pick.part);
        const std::optional<double> ambient = AmbientLevel(course.startShader);
        const std::optional<Direction> light = SeedLight("06", seed, defaultLight);
        // If any of the three is missing, expected stays empty and only the shader's own value is
        // printed.
        if (colour && ambient && light) {
            expected = ExpectedFlatColour(pick, colour->rgb, Unit(*light), *ambient);
            asked = "flat-shaded with the light asked for";
        }
    }
    lines += ProbeSaid(worst, found->line, found->variable, probe, expected, asked) + "\n";
}
