// The course's check on the page: the engine (check/) judges, as the Lab's
// --check does, and the page draws. Each view is drawn by a hidden frame of
// the page before the check runs (kelmira-check.js); the engine's requests
// for a view's picture, part map, picks and probes are answered from that
// frame at once, through Module.kelmiraCheckDrawing. A request for a view
// no frame drew fails, and the script draws it and runs the check again.
#include "CheckRun.h"
#include "CourseProbe.h"
#include "JsonText.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The doubles a pick takes in the script's flat array: found, triangle,
// windowSignedArea, hasBarycentric, barycentric[3], then per corner object[3],
// eye[4], clip[4], hasNormal, normal[3], hasEyeNormal, eyeNormal[3].
constexpr int kCornerNumbers = 19;
constexpr int kPickNumbers = 7 + 3 * kCornerNumbers;

// clang-format off
// Each returns a Drawn code (its place in the enum: 0 drawn, 1 shaders
// failed, 2 cannot run, 3 not done) and leaves its text (the error, the part
// names, a kept picture's name) for TakeText. A picture or map comes in
// memory the script allocated, with its size in size[0], size[1].
EM_JS(int, AskPicture, (const char* view, unsigned char** rgb, int* size), {
    return Module.kelmiraCheckDrawing.picture(JSON.parse(UTF8ToString(view)), rgb, size);
});
EM_JS(int, AskPartMap, (const char* view, unsigned char** codes, int* size), {
    return Module.kelmiraCheckDrawing.partMap(JSON.parse(UTF8ToString(view)), codes, size);
});
EM_JS(int, AskPicks, (const char* view, const int* pixels, int count, double* out), {
    return Module.kelmiraCheckDrawing.picks(JSON.parse(UTF8ToString(view)), pixels, count, out);
});
EM_JS(int, AskProbe, (const char* view, int x, int y, int line, double* pick), {
    return Module.kelmiraCheckDrawing.probe(JSON.parse(UTF8ToString(view)), x, y, line, pick);
});
EM_JS(int, AskKeep, (const char* name, const unsigned char* rgb, int width, int height), {
    return Module.kelmiraCheckDrawing.keep(UTF8ToString(name), rgb, width, height);
});
EM_JS(char*, TakeText, (), {
    var text = String(Module.kelmiraCheckDrawing.text);
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

std::string Taken() {
    char* text = TakeText();
    std::string out = text;
    std::free(text);
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

std::string ViewJson(const CheckView& view) {
    std::string out = "{\"name\":";
    AppendJsonString(out, view.name);
    out += ",\"keys\":";
    AppendJsonString(out, view.keys);
    out += ",\"frames\":" + std::to_string(view.frames) + ",\"width\":" + std::to_string(view.width) +
           ",\"height\":" + std::to_string(view.height) + '}';
    return out;
}

Drawn AsDrawn(int code) {
    switch (code) {
    case 0:
        return Drawn::Drawn;
    case 1:
        return Drawn::ShadersFailed;
    case 3:
        return Drawn::NotDone;
    default:
        return Drawn::CannotRun;
    }
}

Drawn Picture(void*, const CheckView& view, RgbPicture& picture, std::string& error) {
    unsigned char* rgb = nullptr;
    int size[2] = {0, 0};
    const Drawn drawn = AsDrawn(AskPicture(ViewJson(view).c_str(), &rgb, size));
    error = Taken();
    if (rgb != nullptr) {
        picture.width = size[0];
        picture.height = size[1];
        picture.rgb.assign(rgb, rgb + static_cast<std::size_t>(size[0]) * static_cast<std::size_t>(size[1]) * 3);
        std::free(rgb);
    }
    return drawn;
}

Drawn Map(void*, const CheckView& view, PartMap& map, std::string& error) {
    unsigned char* codes = nullptr;
    int size[2] = {0, 0};
    const Drawn drawn = AsDrawn(AskPartMap(ViewJson(view).c_str(), &codes, size));
    const std::string text = Taken();
    if (codes == nullptr) {
        error = text;
        return drawn;
    }
    map.width = size[0];
    map.height = size[1];
    map.codes.assign(codes, codes + static_cast<std::size_t>(size[0]) * static_cast<std::size_t>(size[1]));
    map.names = Lines(text);
    std::free(codes);
    return drawn;
}

void Numbers(const double*& from, double* to, int count) {
    for (int i = 0; i < count; ++i) {
        to[i] = *from++;
    }
}

// A pick from its kPickNumbers numbers; `part` empty: the background.
void ReadPick(const double* n, const std::string& part, CoursePick& pick) {
    if (n[0] == 0) {
        return;
    }
    pick.part = part;
    pick.triangle = static_cast<int>(n[1]);
    pick.windowSignedArea = n[2];
    pick.hasBarycentric = n[3] != 0;
    n += 4;
    Numbers(n, pick.barycentric, 3);
    for (PickCorner& c : pick.corners) {
        Numbers(n, c.object, 3);
        Numbers(n, c.eye, 4);
        Numbers(n, c.clip, 4);
        c.hasNormal = *n++ != 0;
        Numbers(n, c.normal, 3);
        c.hasEyeNormal = *n++ != 0;
        Numbers(n, c.eyeNormal, 3);
    }
}

Drawn Picks(void*, const CheckView& view, const std::vector<CheckPixel>& pixels, std::vector<CoursePick>& picks,
            std::string& error) {
    std::vector<int> at;
    for (const CheckPixel& p : pixels) {
        at.push_back(p.x);
        at.push_back(p.y);
    }
    std::vector<double> numbers(pixels.size() * kPickNumbers, 0.0);
    const int count = static_cast<int>(pixels.size());
    const Drawn drawn = AsDrawn(AskPicks(ViewJson(view).c_str(), at.data(), count, numbers.data()));
    const std::string text = Taken();
    if (drawn != Drawn::Drawn) {
        error = text;
        return drawn;
    }
    const std::vector<std::string> parts = Lines(text);
    picks.assign(pixels.size(), CoursePick());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        picks[i].pixel = pixels[i];
        ReadPick(numbers.data() + i * kPickNumbers, i < parts.size() ? parts[i] : std::string(), picks[i]);
    }
    return drawn;
}

// A probed value from the script's words, one a line: "N" null, "T" or "F",
// "D" and a number, "W" and a word, "L" and a count, then the list's items.
void ReadShown(const std::vector<std::string>& words, std::size_t& at, ProbeShown& out) {
    const std::string word = at < words.size() ? words[at] : std::string();
    ++at;
    const char kind = word.empty() ? 'N' : word[0];
    if (kind == 'D') {
        out.kind = ProbeShown::Kind::Number;
        out.number = std::strtod(word.c_str() + 1, nullptr);
    } else if (kind == 'T' || kind == 'F') {
        out.kind = ProbeShown::Kind::Bool;
        out.flag = kind == 'T';
    } else if (kind == 'W') {
        out.kind = ProbeShown::Kind::Word;
        out.word = word.substr(1);
    } else if (kind == 'L') {
        out.kind = ProbeShown::Kind::List;
        const long count = std::strtol(word.c_str() + 1, nullptr, 10);
        for (long i = 0; i < count && at < words.size(); ++i) {
            out.items.emplace_back();
            ReadShown(words, at, out.items.back());
        }
    }
}

// The words: the pick's part, the probe's error and variable, its value,
// then the emitted vertices as a list.
Drawn Probe(void*, const CheckView& view, CheckPixel pixel, int line, CoursePick& pick, CourseProbe& probe,
            std::string& error) {
    std::vector<double> numbers(kPickNumbers, 0.0);
    const Drawn drawn = AsDrawn(AskProbe(ViewJson(view).c_str(), pixel.x, pixel.y, line, numbers.data()));
    const std::string text = Taken();
    if (drawn != Drawn::Drawn) {
        error = text;
        return drawn;
    }
    const std::vector<std::string> words = Lines(text);
    pick = CoursePick();
    pick.pixel = pixel;
    ReadPick(numbers.data(), words.empty() ? std::string() : words[0], pick);
    probe = CourseProbe();
    probe.error = words.size() > 1 ? words[1] : std::string();
    probe.variable = words.size() > 2 ? words[2] : std::string();
    std::size_t at = 3;
    ReadShown(words, at, probe.value);
    ProbeShown emitted;
    ReadShown(words, at, emitted);
    probe.emitted = emitted.items;
    return drawn;
}

std::string Keep(void*, const std::string& fileName, const RgbPicture& picture, std::string& error) {
    const int kept = AskKeep(fileName.c_str(), picture.rgb.data(), picture.width, picture.height);
    std::string text = Taken();
    if (kept != 0) {
        error = text;
        return "";
    }
    return text;
}

std::string resultJson;

}  // namespace

extern "C" {

// The check of `exercise` on what the page's frames drew, against the
// course in the page's files at /course (its goal pictures, written there by
// the script), with the course's start: its shader file, and its parts'
// names ('\n' after each) with their colours (r, g, b each). The answers'
// folder is /work. {"status", "lines", "error"}, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* kelmira_check(const char* exercise, const char* startShader, const char* partNames,
                                               const double* partColours) {
    CourseData course;
    course.folder = "/course";
    course.startShader = startShader;
    const std::vector<std::string> names = Lines(partNames);
    for (std::size_t i = 0; i < names.size(); ++i) {
        PartColour colour;
        colour.part = names[i];
        for (int c = 0; c < 3; ++c) {
            colour.rgb[c] = partColours[3 * i + static_cast<std::size_t>(c)];
        }
        course.colours.push_back(colour);
    }
    CheckRequest request;
    request.exercise = exercise;
    request.workFolder = "/work";
    CheckDrawing drawing;
    drawing.picture = Picture;
    drawing.partMap = Map;
    drawing.picks = Picks;
    drawing.keepDifference = Keep;
    drawing.probe = Probe;
    const CheckOutcome outcome = RunCheck(request, course, drawing);
    resultJson = "{\"status\":" + std::to_string(outcome.status) + ",\"lines\":";
    AppendJsonString(resultJson, outcome.lines);
    resultJson += ",\"error\":";
    AppendJsonString(resultJson, outcome.error);
    resultJson += '}';
    return resultJson.c_str();
}

}  // extern "C"
