// The drawing answered from another program's files: what it asks for when
// an answer is missing, and how it reads the answers (the Lab's own JSON
// documents and PNG files) and their failures. JSON is read untrusted.
#include "CheckReplay.h"
#include "CheckRun.h"
#include "JsonRead.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Takes two hex digits a turn, so "0d0a" becomes the bytes 13 and 10. Testing p[0] before p[1]
// keeps the loop from reading past the terminator, and a last digit without a partner is dropped.
// The result may hold zero bytes, which is why it is a std::string and not a C string.
std::string Bytes(const char* hex) {
    std::string out;
    for (const char* p = hex; p[0] && p[1]; p += 2) {
        // The copy of just two characters stops std::stoi from running on into the digits after
        // the pair.
        out += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
    }
    return out;
}

// A 3x2 grey PNG (codes 0 1 2 / 2 1 0) and a 2x1 RGB one (red, blue).
const char* greyPng =
    "89504e470d0a1a0a0000000d4948445200000003000000020800000000b81f39c60000001049444154789c636460646460626400000023"
    "0007d2cad4280000000049454e44ae426082";
const char* rgbPng =
    "89504e470d0a1a0a0000000d49484452000000020000000108020000007b40e8dd0000000f49444154789c63f8cfc0c0c0f01f00070001"
    "ff7e08b1d00000000049454e44ae426082";

// A pick as KelmiraLab --inspect prints it (trimmed to what is read), a part without normals.
const char* floorPick =
    "{\"pixel\": [5, 6], \"part\": \"floor\", \"triangle\": 7, \"vertices\": ["
    "{\"object\": [1, 0, 2], \"eye\": [0.5, -1, -9, 1], \"clip\": [1, 2, 3, 9], \"normal\": null, \"eyeNormal\": null},"
    "{\"object\": [2, 0, 2], \"eye\": [1.5, -1, -9, 1], \"clip\": [1, 2, 3, 9], \"normal\": null, \"eyeNormal\": null},"
    "{\"object\": [2, 0, 3], \"eye\": [1.5, -1e-3, -8.25, 1], \"clip\": [1, 2, 3, 9], \"normal\": [0, 1, 0], "
    "\"eyeNormal\": [0, 0.6, 0.8]}],"
    " \"barycentric\": [0.25, 0.25, 0.5], \"windowSignedArea\": -12.5}";

// Plants answer files under the names the replay looks for, calls the callbacks of drawing_, then
// reads state_ to see what was asked for and whether anything was guessed. Each test starts with
// an empty folder and no requests.
class CheckReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        state_.folder = TestFolderName("replay");
        // Cleared before it is made, since answers left by a run that was stopped would be found
        // under the same names and hide a missing answer.
        std::filesystem::remove_all(state_.folder);
        ASSERT_TRUE(std::filesystem::create_directories(state_.folder));
        view_.name = "coarse";
        view_.keys = "w s";
        view_.frames = 2;
        view_.width = 3;
        view_.height = 2;
        // Built once the folder is set. Calls pass drawing_.context, and what they record shows up
        // in state_, so state_ has to live as long as drawing_.
        drawing_ = ReplayDrawing(state_);
    }
    void TearDown() override { std::filesystem::remove_all(state_.folder); }

    // Writes STEM.json and, unless png is empty, STEM.png beside it. A second call with the same
    // stem replaces the JSON, but an empty png leaves an earlier picture where it is.
    void Answer(const std::string& stem, const std::string& json, const std::string& png = "") const {
        // The unnamed stream closes at the end of the statement, so the bytes are on disk before a
        // callback reads them. Binary mode keeps the line-end bytes inside a PNG as they are.
        std::ofstream(state_.folder + "/" + stem + ".json", std::ios::binary) << json;
        if (!png.empty()) {
            std::ofstream(state_.folder + "/" + stem + ".png", std::ios::binary) << png;
        }
    }
    // Builds the extra text that goes into the stem of a picks answer: {0,0} and {5,6} give ,
    // "pixels": [[0, 0], [5, 6]]. It has to match the text of the request to the last space, or
    // the planted file gets a name nobody looks for.
    static std::string PixelsKey(const std::vector<CheckPixel>& pixels) {
        std::string out = ", \"pixels\": [";
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            out += (i ? ", [" : "[") + std::to_string(pixels[i].x) + ", " + std::to_string(pixels[i].y) + "]";
        }
        return out + "]";
    }
    Drawn Picks(const std::vector<CheckPixel>& pixels, std::vector<CoursePick>& picks, std::string& error) const {
        return drawing_.picks(drawing_.context, view_, pixels, picks, error);
    }

    ReplayState state_;
    CheckView view_;
    CheckDrawing drawing_;
};

TEST(JsonRead, ReadsTheValuesTheLabWrites) {
    JsonValue v;
    std::string why;
    // C++ takes off one layer of backslashes before the parser sees the text, so \\\" here is an
    // escaped quote in the JSON. The blank in front and the newline behind must be accepted too.
    ASSERT_TRUE(ParseJson(" {\"a\": [1, -2.5e-3, 0, true, false, null], \"s\": \"q\\\"\\\\\\/\\n\\u00e9\\ud83d\\ude00\","
                          " \"o\": {}, \"e\": []}\n",
                          v, why))
        << why;
    const JsonValue* a = v.Find("a");
    ASSERT_TRUE(a && a->IsArray());
    ASSERT_EQ(a->items.size(), 6u);
    EXPECT_EQ(a->items[1].number, -2.5e-3);
    EXPECT_TRUE(a->items[3].flag);
    EXPECT_EQ(a->items[5].kind, JsonValue::Kind::Null);
    // The escape 00e9 becomes two UTF-8 bytes, c3 a9. The surrogate pair d83d de00 is one
    // character, U+1F600, and so four bytes, not two characters of three bytes each.
    EXPECT_EQ(v.Find("s")->text, "q\"\\/\n\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_TRUE(v.Find("o")->IsObject());
    // A key that is not there gives a null pointer, so a caller has to test the result before
    // using it.
    EXPECT_EQ(v.Find("missing"), nullptr);
    // A double as the Lab prints it (17 digits) reads back as that double.
    ASSERT_TRUE(ParseJson("0.10000000000000001", v, why));
    // Compared exactly, not nearly: 17 significant digits are enough to bring back the very same
    // double.
    EXPECT_EQ(v.number, 0.1);
}

TEST(JsonRead, RefusesWhatIsNoJson) {
    // 100 opening brackets, closed again below, make well-formed JSON. It is refused for its depth
    // alone, so the parser must keep a nesting limit under 100.
    const std::string deep(100, '[');
    for (const std::string& text : {std::string(""), std::string("[1,]"), std::string("{\"a\" 1}"),
                                    std::string("\"open"), std::string("01"), std::string("-"), std::string("1."),
                                    std::string("[1] x"), std::string("nul"), std::string("\"a\x01\""),
                                    std::string("\"\\x\""), std::string("\"\\u12\""), deep + std::string(100, ']')}) {
        JsonValue v;
        std::string why;
        EXPECT_FALSE(ParseJson(text, v, why)) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
}

TEST_F(CheckReplayTest, AMissingAnswerIsAskedForOnceAndAStandInGiven) {
    RgbPicture picture;
    std::string error;
    ASSERT_EQ(drawing_.picture(drawing_.context, view_, picture, error), Drawn::Drawn);
    // The same question again: it is answered a second time but must not add a second request.
    ASSERT_EQ(drawing_.picture(drawing_.context, view_, picture, error), Drawn::Drawn);
    EXPECT_EQ(picture.width, 3);
    // A guessed picture has the size the view asks for, here 3 by 2 pixels of 3 bytes, 18 in all,
    // so code that walks over it stays in range.
    EXPECT_EQ(picture.rgb.size(), 3u * 2 * 3);
    EXPECT_TRUE(state_.guessed);
    ASSERT_EQ(state_.requests.size(), 1u);
    EXPECT_EQ(state_.requests[0], "{\"file\": \"" + ReplayStem("picture", view_, "") +
                                      "\", \"kind\": \"picture\", \"view\": {\"name\": \"coarse\", \"keys\": \"w s\", "
                                      "\"frames\": 2, \"width\": 3, \"height\": 2}}");
    // Its part map is asked for too; pixels chosen after a stand-in are not.
    PartMap map;
    ASSERT_EQ(drawing_.partMap(drawing_.context, view_, map, error), Drawn::Drawn);
    std::vector<CoursePick> picks;
    // Gives one empty pick for each pixel, in order and with its pixel filled in, yet records no
    // request: the count stays at 2 below. Pixels picked out of a guessed picture would mean
    // nothing to the program that answers.
    ASSERT_EQ(Picks({{1, 1}, {2, 0}}, picks, error), Drawn::Drawn);
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_TRUE(picks[1].part.empty());
    EXPECT_EQ(picks[1].pixel.x, 2);
    ASSERT_EQ(state_.requests.size(), 2u);
    EXPECT_NE(state_.requests[1].find("\"kind\": \"partMap\""), std::string::npos);
    EXPECT_EQ(ReplayRequestsJson(state_), "[\n " + state_.requests[0] + ",\n " + state_.requests[1] + "\n]\n");
}

TEST_F(CheckReplayTest, PicksAskedBeforeAnyStandInAreAskedFor) {
    std::vector<CoursePick> picks;
    std::string error;
    // Nothing has been guessed yet, so these pixels can be trusted to be the real question and the
    // request goes out.
    ASSERT_EQ(Picks({{1, 1}}, picks, error), Drawn::Drawn);
    ASSERT_EQ(state_.requests.size(), 1u);
    EXPECT_NE(state_.requests[0].find("\"kind\": \"picks\", \"view\": "), std::string::npos);
    EXPECT_NE(state_.requests[0].find(", \"pixels\": [[1, 1]]}"), std::string::npos);
    // Another view is another request.
    CheckView other = view_;
    other.frames = 3;
    // One frame more gives another stem, so an answer for one view is not taken for the other's.
    EXPECT_NE(ReplayStem("picks", other, PixelsKey({{1, 1}})), ReplayStem("picks", view_, PixelsKey({{1, 1}})));
}

TEST_F(CheckReplayTest, AnswersAreReadAsTheLabWroteThem) {
    // This PNG is 2x1 while view_ asks for 3x2, and the picture is expected to come back just as
    // the file has it.
    Answer(ReplayStem("picture", view_, ""), "{\"drawn\": \"drawn\"}", Bytes(rgbPng));
    Answer(ReplayStem("partMap", view_, ""), "{\"drawn\": \"drawn\", \"names\": [\"floor\", \"surface\"]}",
           Bytes(greyPng));
    const std::vector<CheckPixel> pixels = {{0, 0}, {5, 6}};
    Answer(ReplayStem("picks", view_, PixelsKey(pixels)),
           std::string("{\"drawn\": \"drawn\", \"picks\": [{\"part\": null}, ") + floorPick + "]}");
    Answer(ReplayStem("draws", view_, ""),
           "{\"drawn\": \"drawn\", \"draws\": [{\"part\": \"moon\", \"pass\": 2, \"count\": 36}, "
           "{\"part\": null, \"pass\": 1}]}");
    // The last brace of floorPick is cut off so that "probe" can be added inside the same object.
    // The three braces at the end then close the probe, the pick and the answer.
    Answer(ReplayStem("probe", view_, ", \"pixel\": [5, 6], \"line\": 40"),
           std::string("{\"drawn\": \"drawn\", \"pick\": ") + std::string(floorPick).substr(0, std::string(floorPick).size() - 1) +
               ", \"probe\": {\"line\": 40, \"variable\": \"n\", \"value\": [[1, \"NaN\"], [true, null]]}}}");
    std::string error;
    RgbPicture picture;
    ASSERT_EQ(drawing_.picture(drawing_.context, view_, picture, error), Drawn::Drawn) << error;
    EXPECT_EQ(picture.rgb, (std::vector<unsigned char>{255, 0, 0, 0, 0, 255}));
    PartMap map;
    ASSERT_EQ(drawing_.partMap(drawing_.context, view_, map, error), Drawn::Drawn) << error;
    // The codes come row by row from the top, 0 1 2 and then 2 1 0, as raw numbers and not as
    // colours.
    EXPECT_EQ(map.codes, (std::vector<unsigned char>{0, 1, 2, 2, 1, 0}));
    EXPECT_EQ(map.names, (std::vector<std::string>{"floor", "surface"}));
    std::vector<CoursePick> picks;
    ASSERT_EQ(Picks(pixels, picks, error), Drawn::Drawn) << error;
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_TRUE(picks[0].part.empty());
    const CoursePick& p = picks[1];
    EXPECT_EQ(p.part, "floor");
    EXPECT_EQ(p.triangle, 7);
    EXPECT_EQ(p.windowSignedArea, -12.5);
    EXPECT_EQ(p.barycentric[2], 0.5);
    EXPECT_EQ(p.corners[2].eye[1], -1e-3);
    // A null normal is no error: the corner is read and only its flag stays false.
    EXPECT_FALSE(p.corners[0].hasNormal);
    EXPECT_TRUE(p.corners[2].hasEyeNormal);
    EXPECT_EQ(p.corners[2].eyeNormal[2], 0.8);
    std::vector<CourseDraw> draws;
    ASSERT_EQ(drawing_.draws(drawing_.context, view_, draws, error), Drawn::Drawn) << error;
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].part, "moon");
    EXPECT_EQ(draws[0].count, 36);
    // The second draw has no "count" key, which must stay distinct from a count of 0.
    EXPECT_FALSE(draws[1].hasCount);
    CoursePick pick;
    CourseProbe probe;
    ASSERT_EQ(drawing_.probe(drawing_.context, view_, {5, 6}, 40, pick, probe, error), Drawn::Drawn) << error;
    EXPECT_EQ(pick.part, "floor");
    EXPECT_EQ(probe.variable, "n");
    ASSERT_EQ(probe.value.items.size(), 2u);
    // JSON has no number for NaN, so it arrives as a string and is kept as a word.
    EXPECT_EQ(probe.value.items[0].items[1].word, "NaN");
    EXPECT_TRUE(probe.value.items[1].items[0].flag);
    EXPECT_EQ(probe.value.items[1].items[1].kind, ProbeShown::Kind::Null);
    // With every answer in place nothing is made up and nothing is asked for.
    EXPECT_FALSE(state_.guessed);
    EXPECT_TRUE(state_.requests.empty());
}

TEST_F(CheckReplayTest, WhatTheStudentsLabSaidAndAnswersThatCannotBeUsed) {
    struct Case {
        std::string json;
        Drawn drawn;
        std::string error;
    };
    // All the cases share this stem. Each turn overwrites the file and asks again, so an answer
    // must be read afresh at every call and not remembered.
    const std::string stem = ReplayStem("picks", view_, PixelsKey({{1, 1}}));
    // The first three pass on what the Lab reported, error text unchanged. The others are answers
    // that cannot be used; they count as CannotRun, not as the student's failure, and name the
    // file. An empty list fails because one pixel was asked about, and the last pick names a part
    // but has no vertices.
    const Case cases[] = {
        {"{\"drawn\": \"notDone\", \"error\": \"KelmiraLab crashed\"}", Drawn::NotDone, "KelmiraLab crashed"},
        {"{\"drawn\": \"cannotRun\", \"error\": \"no display\"}", Drawn::CannotRun, "no display"},
        {"{\"drawn\": \"shadersFailed\", \"error\": \"0:1(1): error\\n\"}", Drawn::ShadersFailed, "0:1(1): error\n"},
        {"{\"drawn\": \"maybe\"}", Drawn::CannotRun,
         "the drawing's answer " + stem + ".json says nothing of what was drawn"},
        {"[1", Drawn::CannotRun,
         "the drawing's answer " + stem + ".json is no JSON object: a missing ',' or ']' at byte 2"},
        {"{\"drawn\": \"drawn\", \"picks\": []}", Drawn::CannotRun,
         "the drawing's answer " + stem + ".json holds no list of picks, one a pixel"},
        {"{\"drawn\": \"drawn\", \"picks\": [{\"part\": \"floor\", \"triangle\": 1}]}", Drawn::CannotRun,
         "the drawing's answer " + stem + ".json holds no inspector's picks"},
    };
    for (const Case& c : cases) {
        Answer(stem, c.json);
        std::vector<CoursePick> picks;
        std::string error;
        EXPECT_EQ(Picks({{1, 1}}, picks, error), c.drawn) << c.json;
        EXPECT_EQ(error, c.error) << c.json;
    }
    // A file that is there but cannot be used is an error to report, not a missing answer to ask
    // for again.
    EXPECT_TRUE(state_.requests.empty());
    // A picture answered as drawn whose file is not there.
    Answer(ReplayStem("picture", view_, ""), "{\"drawn\": \"drawn\"}");
    RgbPicture picture;
    std::string error;
    EXPECT_EQ(drawing_.picture(drawing_.context, view_, picture, error), Drawn::CannotRun);
    // rfind from position 0 tests for a prefix only; what follows is the PNG reader's own reason
    // and is left open.
    EXPECT_EQ(error.rfind("the drawing's picture " + ReplayStem("picture", view_, "") + ".png cannot be read", 0), 0u)
        << error;
}

// A whole check's first run, with nothing drawn yet: it asks for every
// view's picture and the part maps its measure needs, and no picks.
TEST_F(CheckReplayTest, AChecksFirstRunAsksForItsViewsAndPartMaps) {
    CheckRequest request;
    request.exercise = "07";
    request.seed = 7;
    request.seedGiven = true;
    request.workFolder = state_.folder;
    CourseData course;
    course.folder = KELMIRA_COURSE_DIR;
    // The outcome is dropped on purpose: on a first run it rests on guessed pictures, and only the
    // requests matter.
    RunCheck(request, course, drawing_);
    std::vector<std::string> kinds;
    for (const std::string& r : state_.requests) {
        // Cuts the kind out of the request: the text "kind": " is 9 characters long, and the value
        // ends where ", "view" begins.
        kinds.push_back(r.substr(r.find("\"kind\": \"") + 9, r.find("\", \"view\"") - r.find("\"kind\": \"") - 9));
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"picture", "picture", "picture", "partMap", "partMap"}));
}

}  // namespace
