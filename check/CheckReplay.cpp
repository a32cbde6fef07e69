/*
 * Answers a check's drawing questions from files in a folder instead of drawing. ReplayDrawing
 * hands out a table of callbacks that share one ReplayState; each drawing callback turns its
 * question into a stem and a lookup through Ask, then unpacks the JSON and, for pictures and part
 * maps, the PNG beside it. Where the file is missing, the callback fills in a blank result and
 * still reports it as drawn, so the check runs on and asks its later questions. ReplayRequestsJson
 * then lists what was noted, and a later run over a fuller folder gets further.
 */
#include "CheckReplay.h"

#include "GoalFiles.h"
#include "JsonRead.h"
#include "JsonText.h"

#include <cstdint>
#include <cstdio>

namespace {

// A list of thousands of picks is a few MiB; far above it is no answer.
constexpr std::size_t maxAnswerFile = std::size_t{64} << 20;
// Part map codes are single bytes and 0 is what the blank map is filled with, so a names list has
// to stay short enough for a byte to tell its parts apart.
constexpr std::size_t maxPartNames = 254;

// The view's part of the text that ReplayStem hashes. The line breaks keep neighbouring fields
// apart: without them name "ab" with keys "c" would read the same as name "a" with keys "bc". A
// change to this text renames every stem, and answers already in a folder are no longer found.
std::string ViewKey(const CheckView& view) {
    return view.name + '\n' + view.keys + '\n' + std::to_string(view.frames) + '\n' + std::to_string(view.width) +
        'x' + std::to_string(view.height);
}

// The same five fields as ViewKey, written for whoever answers the request. Name and keys go
// through AppendJsonString because they are free text; the numbers need no quoting.
std::string ViewJson(const CheckView& view) {
    std::string out = "{\"name\": ";
    AppendJsonString(out, view.name);
    out += ", \"keys\": ";
    AppendJsonString(out, view.keys);
    out += ", \"frames\": " + std::to_string(view.frames) + ", \"width\": " + std::to_string(view.width) +
        ", \"height\": " + std::to_string(view.height) + "}";
    return out;
}

// Pixels (3,4) and (5,6) give "[[3, 4], [5, 6]]". The text goes into the request and into the
// stem's hash, so the same pixels in another order are another question.
std::string PixelsText(const std::vector<CheckPixel>& pixels) {
    std::string out = "[";
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        out += (i ? ", [" : "[") + std::to_string(pixels[i].x) + ", " + std::to_string(pixels[i].y) + "]";
    }
    return out + "]";
}

// The cast holds only for the pointer ReplayDrawing stored, so these callbacks must be called with
// the context of a drawing made there.
ReplayState& StateOf(void* context) { return *static_cast<ReplayState*>(context); }

// A thing asked and its answer, if the folder holds one.
struct Asked {
    std::string stem;
    // True as soon as a file by that name exists, even one that cannot be read or parsed; `error`
    // then says why, and `drawn` keeps its CannotRun.
    bool answered = false;
    JsonValue answer;
    Drawn drawn = Drawn::CannotRun;
    std::string error;
};

// The answer to what is asked, or the request noted. `extra` holds the
// request's own members after its view (", \"pixels\": ..."); `dependent`:
// what is asked was chosen from earlier answers.
Asked Ask(ReplayState& state, const std::string& kind, const CheckView& view, const std::string& extra, bool dependent) {
    Asked asked;
    // `extra` is hashed as well as sent, so two probes of one view at different lines get
    // different stems.
    asked.stem = ReplayStem(kind, view, extra);
    std::string bytes;
    std::string why;
    const std::string path = state.folder + "/" + asked.stem + ".json";
    const FileRead read = ReadRegularFile(path, maxAnswerFile, bytes, why);
    if (read == FileRead::Missing) {
        // Pixels chosen from a stand-in are not worth drawing.
        if (!(dependent && state.guessed)) {
            // A check may ask the same thing twice; one file answers both, so the request is noted
            // once.
            bool known = false;
            for (const std::string& s : state.stems) {
                known = known || s == asked.stem;
            }
            if (!known) {
                state.stems.push_back(asked.stem);
                // `extra` brings its own leading comma and so follows the view directly. The stem
                // and kind are put in unescaped, which holds while kinds are plain words like the
                // ones passed below.
                std::string request = "{\"file\": \"" + asked.stem + "\", \"kind\": \"" + kind + "\", \"view\": " +
                    ViewJson(view) + extra + "}";
                state.requests.push_back(request);
            }
        }
        state.guessed = true;
        return asked;
    }
    // From here on a bad file is an answer with an error and not a missing one. The check stops
    // with that message instead of going on with a blank picture.
    asked.answered = true;
    if (read != FileRead::Read) {
        asked.error = "the drawing's answer " + asked.stem + ".json cannot be read" + (why.empty() ? "" : ": " + why);
        return asked;
    }
    if (!ParseJson(bytes, asked.answer, why) || !asked.answer.IsObject()) {
        asked.error = "the drawing's answer " + asked.stem + ".json is no JSON object" + (why.empty() ? "" : ": " + why);
        return asked;
    }
    const JsonValue* drawn = asked.answer.Find("drawn");
    const JsonValue* error = asked.answer.Find("error");
    // A missing or non-text "drawn" becomes the empty word, which matches none of the cases below
    // and ends in the last branch.
    const std::string word = drawn && drawn->IsString() ? drawn->text : "";
    asked.error = error && error->IsString() ? error->text : "";
    if (word == "drawn") {
        asked.drawn = Drawn::Drawn;
    } else if (word == "shadersFailed") {
        asked.drawn = Drawn::ShadersFailed;
    } else if (word == "notDone") {
        asked.drawn = Drawn::NotDone;
    } else if (word != "cannotRun") {
        // `drawn` is still CannotRun here, so this message replaces the file's own error and is
        // what the check reports. A plain "cannotRun" keeps the file's error.
        asked.error = "the drawing's answer " + asked.stem + ".json says nothing of what was drawn";
    }
    return asked;
}

// The answer's picture file; false with why not.
bool ReadPng(const ReplayState& state, const Asked& asked, std::string& bytes, std::string& error) {
    std::string why;
    if (ReadRegularFile(state.folder + "/" + asked.stem + ".png", maxGoalFile, bytes, why) != FileRead::Read) {
        error = "the drawing's picture " + asked.stem + ".png cannot be read" + (why.empty() ? "" : ": " + why);
        return false;
    }
    return true;
}

// Gives back CannotRun so that a callback can set the message and leave in one statement; `what`
// finishes the sentence, as in "holds no draw list".
Drawn Unusable(const Asked& asked, const char* what, std::string& error) {
    error = "the drawing's answer " + asked.stem + ".json holds no " + what;
    return Drawn::CannotRun;
}

Drawn Picture(void* context, const CheckView& view, RgbPicture& picture, std::string& error) {
    ReplayState& state = StateOf(context);
    Asked asked = Ask(state, "picture", view, "", false);
    if (!asked.answered) {
        picture.width = view.width;
        picture.height = view.height;
        // Three bytes a pixel, all zero. The sides are widened before the multiplication so that
        // the product is not worked out in int; a 4 by 2 view gives 24 bytes.
        picture.rgb.assign(static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height) * 3, 0);
        return Drawn::Drawn;
    }
    error = asked.error;
    if (asked.drawn != Drawn::Drawn) {
        return asked.drawn;
    }
    std::string bytes;
    std::string why;
    if (!ReadPng(state, asked, bytes, error)) {
        return Drawn::CannotRun;
    }
    if (!DecodePngRgb(bytes, picture, why)) {
        error = "the drawing's picture " + asked.stem + ".png cannot be read: " + why;
        return Drawn::CannotRun;
    }
    return Drawn::Drawn;
}

// The names are checked before the PNG is opened and handed over only once it has decoded. An
// answer that fails on the way returns CannotRun, and the caller must not use the map then.
Drawn MapParts(void* context, const CheckView& view, PartMap& map, std::string& error) {
    ReplayState& state = StateOf(context);
    Asked asked = Ask(state, "partMap", view, "", false);
    if (!asked.answered) {
        map.width = view.width;
        map.height = view.height;
        // Code 0 everywhere and no names: the whole view counts as background, so a search for a
        // part in it finds none.
        map.codes.assign(static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height), 0);
        map.names.clear();
        return Drawn::Drawn;
    }
    error = asked.error;
    if (asked.drawn != Drawn::Drawn) {
        return asked.drawn;
    }
    const JsonValue* names = asked.answer.Find("names");
    if (!names || !names->IsArray() || names->items.size() > maxPartNames) {
        return Unusable(asked, "list of part names", error);
    }
    std::vector<std::string> list;
    for (const JsonValue& name : names->items) {
        if (!name.IsString()) {
            return Unusable(asked, "list of part names", error);
        }
        list.push_back(name.text);
    }
    std::string bytes;
    std::string why;
    if (!ReadPng(state, asked, bytes, error)) {
        return Drawn::CannotRun;
    }
    if (!DecodePngGrey(bytes, map, why)) {
        error = "the drawing's part map " + asked.stem + ".png cannot be read: " + why;
        return Drawn::CannotRun;
    }
    map.names = list;
    return Drawn::Drawn;
}

// Wants exactly `count` numbers: a list of 4 is refused where 3 are asked for. A wrong item part
// way leaves the earlier ones already written, so `out` counts only when this returns true.
bool Numbers(const JsonValue* v, double* out, std::size_t count) {
    if (!v || !v->IsArray() || v->items.size() != count) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!v->items[i].IsNumber()) {
            return false;
        }
        out[i] = v->items[i].number;
    }
    return true;
}

// A normal: three numbers, or null for a part without them.
bool Normal(const JsonValue* v, double* out, bool& has) {
    // A member that is not there is treated like null, and both leave `out` untouched.
    has = v != nullptr && v->kind != JsonValue::Kind::Null;
    return !has || Numbers(v, out, 3);
}

// An --inspect document as the engine takes a pick; false when it is not one.
bool PickOf(const JsonValue& doc, CheckPixel pixel, CoursePick& pick) {
    // Cleared first so that a background pick holds nothing but its pixel; its empty part is what
    // callers test for. The pixel is the one asked for, not one read from the document.
    pick = CoursePick();
    pick.pixel = pixel;
    if (!doc.IsObject()) {
        return false;
    }
    const JsonValue* part = doc.Find("part");
    if (!part || part->kind == JsonValue::Kind::Null) {
        return true;  // the background
    }
    const JsonValue* triangle = doc.Find("triangle");
    const JsonValue* area = doc.Find("windowSignedArea");
    const JsonValue* corners = doc.Find("vertices");
    if (!part->IsString() || part->text.empty() || !triangle || !triangle->IsNumber() || !area || !area->IsNumber() ||
        !corners || !corners->IsArray() || corners->items.size() != 3) {
        return false;
    }
    pick.part = part->text;
    pick.triangle = static_cast<int>(triangle->number);
    pick.windowSignedArea = area->number;
    // A pick without usable barycentric numbers is still a pick, with the flag off. The corners
    // below are stricter: one bad corner refuses the whole document.
    pick.hasBarycentric = Numbers(doc.Find("barycentric"), pick.barycentric, 3);
    for (int i = 0; i < 3; ++i) {
        const JsonValue& c = corners->items[static_cast<std::size_t>(i)];
        PickCorner& corner = pick.corners[i];
        // Object positions have three numbers, eye and clip positions four. The flags for the two
        // normals are set by Normal, so a corner without a normal passes here.
        if (!Numbers(c.Find("object"), corner.object, 3) || !Numbers(c.Find("eye"), corner.eye, 4) ||
            !Numbers(c.Find("clip"), corner.clip, 4) || !Normal(c.Find("normal"), corner.normal, corner.hasNormal) ||
            !Normal(c.Find("eyeNormal"), corner.eyeNormal, corner.hasEyeNormal)) {
            return false;
        }
    }
    return true;
}

Drawn Picks(void* context, const CheckView& view, const std::vector<CheckPixel>& pixels,
            std::vector<CoursePick>& picks, std::string& error) {
    ReplayState& state = StateOf(context);
    Asked asked = Ask(state, "picks", view, ", \"pixels\": " + PixelsText(pixels), true);
    if (!asked.answered) {
        picks.clear();
        for (const CheckPixel& p : pixels) {
            CoursePick pick;
            pick.pixel = p;
            picks.push_back(pick);
        }
        return Drawn::Drawn;
    }
    error = asked.error;
    if (asked.drawn != Drawn::Drawn) {
        return asked.drawn;
    }
    const JsonValue* list = asked.answer.Find("picks");
    // The answer carries no pixels that are checked: pick number i is taken to belong to pixel
    // number i, so a list of another length cannot be matched up.
    if (!list || !list->IsArray() || list->items.size() != pixels.size()) {
        return Unusable(asked, "list of picks, one a pixel", error);
    }
    picks.assign(pixels.size(), CoursePick());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (!PickOf(list->items[i], pixels[i], picks[i])) {
            return Unusable(asked, "inspector's picks", error);
        }
    }
    return Drawn::Drawn;
}

// Copies a JSON value into the probe's own form, calling itself for list items. Null leaves the
// cleared default and counts as read; an object has no such form and is refused, wherever it sits
// in a list.
bool ShownOf(const JsonValue& v, ProbeShown& shown, int depth) {
    shown = ProbeShown();
    switch (v.kind) {
    case JsonValue::Kind::Null:
        return true;
    case JsonValue::Kind::Number:
        shown.kind = ProbeShown::Kind::Number;
        shown.number = v.number;
        return true;
    case JsonValue::Kind::Bool:
        shown.kind = ProbeShown::Kind::Bool;
        shown.flag = v.flag;
        return true;
    case JsonValue::Kind::String:
        shown.kind = ProbeShown::Kind::Word;
        shown.word = v.text;
        return true;
    case JsonValue::Kind::Array:
        shown.kind = ProbeShown::Kind::List;
        for (const JsonValue& item : v.items) {
            shown.items.emplace_back();
            // Callers start at depth 0, so lists may nest three deep around a value: [[[1]]] is
            // read, while [[[[1]]]] fails because the fourth list, at depth 3, has an item.
            if (depth > 2 || !ShownOf(item, shown.items.back(), depth + 1)) {
                return false;
            }
        }
        return true;
    case JsonValue::Kind::Object:
        break;
    }
    return false;
}

bool ProbeOf(const JsonValue* doc, CourseProbe& probe) {
    probe = CourseProbe();
    if (!doc || !doc->IsObject()) {
        return false;
    }
    const JsonValue* error = doc->Find("error");
    // A line that could not be probed is a good answer that carries a message, hence true. False
    // is kept for a document that is not a probe at all.
    if (error) {
        probe.error = error->IsString() ? error->text : "the line cannot be probed there";
        return true;
    }
    const JsonValue* variable = doc->Find("variable");
    if (variable && variable->IsString()) {
        probe.variable = variable->text;
    }
    const JsonValue* value = doc->Find("value");
    if (value && !ShownOf(*value, probe.value, 0)) {
        return false;
    }
    const JsonValue* emitted = doc->Find("emitted");
    if (emitted && emitted->IsArray()) {
        for (const JsonValue& e : emitted->items) {
            probe.emitted.emplace_back();
            if (!ShownOf(e, probe.emitted.back(), 0)) {
                return false;
            }
        }
    }
    return true;
}

Drawn ProbeLine(void* context, const CheckView& view, CheckPixel pixel, int line, CoursePick& pick,
                CourseProbe& probe, std::string& error) {
    ReplayState& state = StateOf(context);
    Asked asked = Ask(state, "probe", view,
                      ", \"pixel\": [" + std::to_string(pixel.x) + ", " + std::to_string(pixel.y) +
                          "], \"line\": " + std::to_string(line),
                      true);
    if (!asked.answered) {
        pick = CoursePick();
        pick.pixel = pixel;
        probe = CourseProbe();
        probe.error = "not drawn yet";
        return Drawn::Drawn;
    }
    error = asked.error;
    if (asked.drawn != Drawn::Drawn) {
        return asked.drawn;
    }
    const JsonValue* doc = asked.answer.Find("pick");
    // The order matters: PickOf refuses anything but an object before "probe" is looked up in it.
    // The probe sits inside the pick's own document.
    if (!doc || !PickOf(*doc, pixel, pick) || !ProbeOf(doc->Find("probe"), probe)) {
        return Unusable(asked, "probe's pick", error);
    }
    return Drawn::Drawn;
}

Drawn Draws(void* context, const CheckView& view, std::vector<CourseDraw>& draws, std::string& error) {
    ReplayState& state = StateOf(context);
    Asked asked = Ask(state, "draws", view, "", false);
    draws.clear();
    if (!asked.answered) {
        return Drawn::Drawn;
    }
    error = asked.error;
    if (asked.drawn != Drawn::Drawn) {
        return asked.drawn;
    }
    const JsonValue* list = asked.answer.Find("draws");
    if (!list || !list->IsArray()) {
        return Unusable(asked, "draw list", error);
    }
    for (const JsonValue& d : list->items) {
        const JsonValue* part = d.Find("part");
        const JsonValue* pass = d.Find("pass");
        const JsonValue* count = d.Find("count");
        // Only the pass is required. A missing or null part becomes an empty name, and a missing
        // count clears hasCount, so that 0 is not mistaken for a real count.
        if (!pass || !pass->IsNumber() || (part && part->kind != JsonValue::Kind::Null && !part->IsString())) {
            return Unusable(asked, "draw list", error);
        }
        CourseDraw draw;
        draw.part = part && part->IsString() ? part->text : "";
        draw.pass = static_cast<int>(pass->number);
        draw.hasCount = count && count->IsNumber();
        draw.count = draw.hasCount ? static_cast<long long>(count->number) : 0;
        draws.push_back(draw);
    }
    return Drawn::Drawn;
}

std::string KeepDifference(void* context, const std::string& fileName, const RgbPicture& picture, std::string& error) {
    ReplayState& state = StateOf(context);
    if (state.guessed || state.kept.keepDifference == nullptr) {
        error = "not kept by a run that is not the check's";
        return "";
    }
    // The program's own callback gets its own context, not the ReplayState.
    return state.kept.keepDifference(state.kept.context, fileName, picture, error);
}

}  // namespace

std::string ReplayStem(const std::string& kind, const CheckView& view, const std::string& asked) {
    const std::string key = kind + '\n' + ViewKey(view) + '\n' + asked;
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (const char c : key) {
        // Each byte is mixed in and the product wraps at 64 bits. The cast to unsigned char gives
        // bytes above 127 the same hash whether or not char is signed on the platform.
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    char hex[17];
    // Zero-padded to 16 digits, so every stem of a kind has the same length; the array's 17th byte
    // is for the terminator.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return kind + "-" + hex;
}

CheckDrawing ReplayDrawing(ReplayState& state) {
    CheckDrawing drawing;
    // The state is pointed to and not copied, so every callback adds to the same requests and sees
    // the same `guessed`.
    drawing.context = &state;
    drawing.picture = Picture;
    drawing.partMap = MapParts;
    drawing.picks = Picks;
    drawing.keepDifference = KeepDifference;
    drawing.probe = ProbeLine;
    drawing.draws = Draws;
    return drawing;
}

// No requests give "[]" and a line break; otherwise each request stands on a line of its own,
// indented by one space, and the closing bracket on the last.
std::string ReplayRequestsJson(const ReplayState& state) {
    std::string out = "[";
    for (std::size_t i = 0; i < state.requests.size(); ++i) {
        out += (i ? ",\n " : "\n ") + state.requests[i];
    }
    return out + (state.requests.empty() ? "]\n" : "\n]\n");
}
