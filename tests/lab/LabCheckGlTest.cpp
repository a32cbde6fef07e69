// The course check's drawing in this process (LabCheck.h), as KelmiraLab
// --check draws, against headless runs of the Lab itself, each a process of
// its own from the program's start: view after view, each picture, part map
// and pick is the one a fresh run of the view's keys and frames gives; a
// view whose shaders do not build gives the compiler's lines and none of
// the console's others; difference pictures never replace a file.
#include "CheckRun.h"
#include "GlTestContext.h"
#include "KeptAnswer.h"
#include "LabCheck.h"
#include "LabTestSupport.h"
#include "SceneParts.h"
#include "TestImages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// KelmiraLab with these arguments in this test's working folder, as a
// student runs it: its standard output, and its exit status in `status`.
std::string RunLab(const std::string& args, int& status) {
    const std::string command = "'" KELMIRA_LAB_EXE "' " + args + " 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    if (pipe == nullptr) {
        status = -1;
        return out;
    }
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        out.append(buffer, got);
    }
    status = pclose(pipe);
    return out;
}

std::string ViewArgs(const CheckView& v) {
    return "--keys '" + v.keys + "' --frames " + std::to_string(v.frames) + " --size " + std::to_string(v.width) + "x" +
        std::to_string(v.height) + " --no-overlay";
}

CheckView View(const char* name, const std::string& keys, int frames, int width, int height) {
    CheckView v;
    v.name = name;
    v.keys = keys;
    v.frames = frames;
    v.width = width;
    v.height = height;
    return v;
}

// Views that change every piece of the state the keys change, in an order
// that has each start where another left it.
std::vector<CheckView> Views() {
    return {View("turned", "w n n M M c " + Repeated("Left", 20) + " F F", 7, 320, 240), View("start", "", 1, 400, 300),
            View("below", "w m " + Repeated("Down", 60) + " r", 3, 400, 300), View("stepped", "n W s", 9, 200, 150),
            View("turned again", "w n n M M c " + Repeated("Left", 20) + " F F", 7, 320, 240)};
}

// The value after the `n`-th `"key": ` of a JSON text, up to its comma.
std::string Field(const std::string& json, const std::string& key, int n) {
    std::size_t at = 0;
    for (int i = 0; i <= n; ++i) {
        at = json.find("\"" + key + "\": ", at);
        if (at == std::string::npos) {
            return "";
        }
        at += key.size() + 4;
    }
    return json.substr(at, json.find_first_of(",\n", at) - at);
}

// While the Lab is up its console is set aside, gtest's reports with it:
// each failure is told on the console the test began with too.
class FailuresToConsole : public testing::EmptyTestEventListener {
public:
    explicit FailuresToConsole(int fd) : fd(fd) {}
    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (result.failed()) {
            const std::string text = std::string(result.file_name() != nullptr ? result.file_name() : "?") + ":" +
                std::to_string(result.line_number()) + ": " + result.message() + "\n";
            if (write(fd, text.data(), text.size()) < 0) {
                return;  // nowhere left to tell it
            }
        }
    }

private:
    int fd;
};

class LabCheck : public testing::Test {
protected:
    void SetUp() override {
        console = dup(STDERR_FILENO);
        failures = new FailuresToConsole(console);
        testing::UnitTest::GetInstance()->listeners().Append(failures);
        ASSERT_TRUE(ConnectGlfw());
        folder = MakeTempDir();
        drawing = LabCheckDrawing({folder, "", "", "", true});
    }
    void TearDown() override {
        StopLabCheck();
        delete testing::UnitTest::GetInstance()->listeners().Release(failures);
        close(console);
    }

    std::string folder;
    CheckDrawing drawing;
    int console = -1;
    FailuresToConsole* failures = nullptr;
};

TEST_F(LabCheck, EachViewIsTheHeadlessRunsPictureByteForByte) {
    int n = 0;
    for (const CheckView& v : Views()) {
        SCOPED_TRACE(v.name);
        RgbPicture picture;
        std::string error;
        ASSERT_EQ(drawing.picture(drawing.context, v, picture, error), Drawn::Drawn) << error;
        const std::string path = folder + "/" + std::to_string(++n) + ".png";
        int status = 0;
        RunLab("--screenshot '" + path + "' " + ViewArgs(v), status);
        ASSERT_EQ(status, 0);
        int width = 0;
        int height = 0;
        RgbImage headless;
        ASSERT_TRUE(ReadPngRgb(path, width, height, headless));
        EXPECT_EQ(picture.width, width);
        EXPECT_EQ(picture.height, height);
        EXPECT_TRUE(picture.rgb == headless) << DifferingPixels(picture.rgb, headless, 0) << " pixels differ";
    }
}

// The part map and the picks of a view drawn after another: the headless
// --part-map's codes and names, and --inspect's part, triangle, area and
// corners at each pixel, in the order asked (the background among them).
TEST_F(LabCheck, PartMapsAndPicksAreTheHeadlessRuns) {
    const std::vector<CheckView> views = Views();
    RgbPicture unused;
    std::string error;
    ASSERT_EQ(drawing.picture(drawing.context, views[0], unused, error), Drawn::Drawn) << error;
    for (const CheckView& v : {views[2], views[1]}) {
        SCOPED_TRACE(v.name);
        PartMap map;
        ASSERT_EQ(drawing.partMap(drawing.context, v, map, error), Drawn::Drawn) << error;
        const std::string path = folder + "/" + v.name + "-parts.png";
        int status = 0;
        const std::string names = RunLab("--part-map '" + path + "' " + ViewArgs(v), status);
        ASSERT_EQ(status, 0);
        int width = 0;
        int height = 0;
        RgbImage grey;
        ASSERT_TRUE(ReadPngRgb(path, width, height, grey));
        ASSERT_EQ(map.width * map.height, width * height);
        std::size_t differing = 0;
        std::vector<std::size_t> drawn;
        for (std::size_t i = 0; i < map.codes.size(); ++i) {
            differing += map.codes[i] != grey[3 * i] ? 1 : 0;
            if (map.codes[i] != 0) {
                drawn.push_back(i);
            }
        }
        EXPECT_EQ(differing, 0u);
        // Two of the background, then about 40 spread over what is drawn.
        std::vector<CheckPixel> pixels = {{0, 0}, {v.width - 1, 0}};
        for (std::size_t k = 0; k < drawn.size(); k += drawn.size() / 40 + 1) {
            pixels.push_back({static_cast<int>(drawn[k]) % width, static_cast<int>(drawn[k]) / width});
        }
        std::string namesJson = "{\"parts\": [";
        for (std::size_t k = 0; k < map.names.size(); ++k) {
            namesJson += (k > 0 ? ", \"" : "\"") + map.names[k] + "\"";
        }
        EXPECT_EQ(names, namesJson + "]}\n");

        std::vector<CoursePick> picks;
        ASSERT_EQ(drawing.picks(drawing.context, v, pixels, picks, error), Drawn::Drawn) << error;
        ASSERT_EQ(picks.size(), pixels.size());
        ASSERT_GT(pixels.size(), 12u);
        std::string list;
        for (const CheckPixel& p : pixels) {
            list += (list.empty() ? "" : ";") + std::to_string(p.x) + "," + std::to_string(p.y);
        }
        const std::string json = RunLab("--inspect '" + list + "' " + ViewArgs(v), status);
        ASSERT_EQ(status, 0);
        int hit = 0;
        for (std::size_t i = 0; i < picks.size(); ++i) {
            const CoursePick& p = picks[i];
            const int k = static_cast<int>(i);
            SCOPED_TRACE(testing::Message() << "pixel " << pixels[i].x << "," << pixels[i].y);
            EXPECT_EQ(p.pixel.x, pixels[i].x);
            EXPECT_EQ(p.pixel.y, pixels[i].y);
            EXPECT_EQ(p.part.empty() ? "null" : "\"" + p.part + "\"", Field(json, "part", k));
            if (p.part.empty()) {
                continue;
            }
            ++hit;
            EXPECT_EQ(std::to_string(p.triangle), Field(json, "triangle", k));
            EXPECT_EQ(p.windowSignedArea, std::strtod(Field(json, "windowSignedArea", k).c_str(), nullptr));
            // The first corner's x: the first "object" after the pick's "pixel".
            std::size_t at = 0;
            for (int j = 0; j <= k && at != std::string::npos; ++j) {
                at = json.find("\"pixel\": [", at + 1);
            }
            at = json.find("{\"object\": [", at);
            ASSERT_NE(at, std::string::npos);
            EXPECT_EQ(p.corners[0].object[0], std::strtod(json.c_str() + at + 12, nullptr));
            EXPECT_EQ(p.corners[0].hasNormal, p.part != "floor");
        }
        EXPECT_GE(hit, 10);
        EXPECT_TRUE(picks[0].part.empty() && picks[1].part.empty()) << "the background";
    }
}

// The shipped shader file with a slip that stops its plain program's build,
// in `folder`, the working folder the Lab reads its shader file from.
void WriteSlip(const std::string& folder) {
    std::ifstream shipped("Kelmira.glsl");
    std::stringstream text;
    text << shipped.rdbuf();
    std::string glsl = text.str();
    const std::size_t at = glsl.find("theColor = vertColor *");
    ASSERT_NE(at, std::string::npos);
    glsl.replace(at, 22, "theColor = vertColour *");
    std::ofstream(folder + "/Kelmira.glsl") << glsl;
}

std::string WorkingFolder() {
    char here[4096];
    return getcwd(here, sizeof here) != nullptr ? here : "";
}

TEST_F(LabCheck, AViewWhoseShadersDoNotBuildHasTheCompilersLinesAlone) {
    WriteSlip(folder);
    const std::string here = WorkingFolder();
    ASSERT_EQ(chdir(folder.c_str()), 0);

    testing::internal::CaptureStdout();
    RgbPicture picture;
    std::string error;
    const Drawn drawn = drawing.picture(drawing.context, View("front", "w", 1, 400, 300), picture, error);
    std::string second;
    const Drawn again = drawing.picture(drawing.context, View("turned", "w Left", 2, 400, 300), picture, second);
    PartMap map;
    std::string third;
    const Drawn mapped = drawing.partMap(drawing.context, View("mode 1", "n", 1, 400, 300), map, third);
    const std::string console = testing::internal::GetCapturedStdout();
    ASSERT_EQ(chdir(here.c_str()), 0);

    EXPECT_EQ(drawn, Drawn::ShadersFailed);
    EXPECT_EQ(again, Drawn::ShadersFailed);
    EXPECT_NE(error.find("ERROR::Shader compilation failed!\n"), std::string::npos) << error;
    EXPECT_NE(error.find("`vertColour' undeclared"), std::string::npos) << error;
    EXPECT_NE(error.find("Above errors from compiling: vertexShader_PosColorOnly2.\n"), std::string::npos) << error;
    for (const char* other :
         {"Renderer:", "Press ESCAPE", "OpenGL ERROR", "OpenGL error", "Kelmira Lab state", "KelmiraLab: "}) {
        EXPECT_EQ(error.find(other), std::string::npos) << other << " in:\n" << error;
    }
    EXPECT_EQ(second, error) << "each view says the same";
    EXPECT_EQ(mapped, Drawn::Drawn) << "mode 1 draws with the normals' program, which was built: " << third;
    EXPECT_EQ(console, "") << "the Lab's console is set aside";
}

// An exercise that changes no shader is drawn with the course's start file,
// whatever the working folder's says; the working folder stays the check's.
TEST_F(LabCheck, WithTheCoursesShaderFileTheWorkingFoldersIsNotRead) {
    WriteSlip(folder);
    const std::string here = WorkingFolder();
    ASSERT_EQ(chdir(folder.c_str()), 0);
    const CheckDrawing start = LabCheckDrawing({folder, "", courseStartGlsl, "", true});
    RgbPicture picture;
    std::string error;
    const CheckView view = View("front", "w", 1, 400, 300);
    const Drawn drawn = start.picture(start.context, view, picture, error);
    const std::string during = WorkingFolder();
    StopLabCheck();
    ASSERT_EQ(chdir(here.c_str()), 0);
    ASSERT_EQ(drawn, Drawn::Drawn) << error;
    EXPECT_EQ(during, folder);
    int status = 0;
    RunLab("--screenshot '" + folder + "/shipped.png' " + ViewArgs(view), status);  // the shipped file, here
    ASSERT_EQ(status, 0);
    int width = 0;
    int height = 0;
    RgbImage shipped;
    ASSERT_TRUE(ReadPngRgb(folder + "/shipped.png", width, height, shipped));
    EXPECT_TRUE(picture.rgb == shipped);
}

TEST_F(LabCheck, ADifferencePictureTakesTheFirstFreeNameAndReplacesNothing) {
    RgbPicture picture;
    picture.width = 3;
    picture.height = 2;
    picture.rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9, 1, 2, 3, 4, 5, 6};
    const std::string out = folder + "/out/course";
    ASSERT_EQ(system(("mkdir -p '" + out + "' && echo mine > '" + out + "/01-front-diff-2.png'").c_str()), 0);
    std::string error;
    EXPECT_EQ(drawing.keepDifference(drawing.context, "01-front-diff.png", picture, error),
              "out/course/01-front-diff.png");
    EXPECT_EQ(drawing.keepDifference(drawing.context, "01-front-diff.png", picture, error),
              "out/course/01-front-diff-3.png");
    std::ifstream kept(out + "/01-front-diff-2.png");
    std::string mine;
    kept >> mine;
    EXPECT_EQ(mine, "mine");
    int width = 0;
    int height = 0;
    RgbImage written;
    ASSERT_TRUE(ReadPngRgb(out + "/01-front-diff-3.png", width, height, written));
    EXPECT_EQ(written, picture.rgb) << "top row first, as the check has it";

    // A folder that cannot be made (a file is where its parent would be).
    const std::string blocked = folder + "/a-file/pictures";
    std::ofstream(folder + "/a-file") << "a file";
    const CheckDrawing elsewhere = LabCheckDrawing({folder, blocked, "", "", true});
    EXPECT_EQ(elsewhere.keepDifference(elsewhere.context, "01-front-diff.png", picture, error), "");
    EXPECT_EQ(error, folder + "/a-file is not a folder");
}

// The shader file drawn is kept in the student's folder, not the working
// one: made whole, said again unchanged, never over a file of theirs, and
// never through a link or a file where the folders go.
TEST_F(LabCheck, APassingAnswerIsKeptInTheStudentsFolderAndNeverOverTheirs) {
    namespace fs = std::filesystem;
    const std::string student = MakeTempDir();
    const std::string kept = student + "/answers/kept/06-Kelmira.glsl";
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto keep = [&](const std::string& shader) {
        std::ofstream(folder + "/Kelmira.glsl", std::ios::binary) << shader;
        const CheckDrawing own = LabCheckDrawing({folder, "", "", student, true});
        return own.keepAnswer(own.context, "06", 42);
    };
    const std::string written = "kept in answers/kept/06-Kelmira.glsl (commit it): the grader grades 06 from it when "
                                "your working files have moved on";
    EXPECT_EQ(keep("first\r\n"), written);
    EXPECT_EQ(read(kept), KeptAnswerBytes("06", 42, "first\r\n"));
    EXPECT_EQ(keep("first\r\n"), "kept in answers/kept/06-Kelmira.glsl (commit it)");
    EXPECT_EQ(keep("second"), written);
    EXPECT_EQ(read(kept), KeptAnswerBytes("06", 42, "second"));
    EXPECT_EQ(std::distance(fs::directory_iterator(student + "/answers/kept"), fs::directory_iterator()), 1)
        << "no temporary file is left";
    EXPECT_FALSE(fs::exists(folder + "/answers")) << "the working folder is not the student's";

    std::ofstream(kept, std::ios::binary) << "my own notes";
    EXPECT_EQ(keep("third"), "not kept: answers/kept/06-Kelmira.glsl is a file of yours, not one a check wrote: move "
                             "it away and check again to keep this answer");
    EXPECT_EQ(read(kept), "my own notes");

    const std::string elsewhere = MakeTempDir();
    fs::remove_all(student + "/answers/kept");
    fs::create_directory_symlink(elsewhere, student + "/answers/kept");
    const std::string notOwn = "not kept: answers/kept is not a folder of the project's own";
    EXPECT_EQ(keep("fourth"), notOwn);
    fs::remove_all(student + "/answers");
    std::ofstream(student + "/answers") << "a file";
    EXPECT_EQ(keep("fourth"), notOwn);
    EXPECT_TRUE(fs::is_empty(elsewhere));

    // A grader's check keeps nothing.
    EXPECT_EQ(LabCheckDrawing({folder, "", "", student, false}).keepAnswer, nullptr);
    fs::remove_all(student);
    fs::remove_all(elsewhere);
}

}  // namespace
