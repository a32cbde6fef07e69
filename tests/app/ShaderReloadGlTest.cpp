// Live shader editing on a real GL (Mesa), right after the program's own
// start-up: a good rebuild replaces both programs and draws as before, a bad
// one keeps the running programs and leaves no GL object behind, and polling
// an unchanged file does nothing at all. Each test runs in a process of its
// own; the edits go to a copy of the shipped file in a directory of the test.
#include "AppState.h"
#include "Camera.h"
#include "GlHook.h"
#include "KeyControls.h"
#include "PartShades.h"
#include "SceneHarness.h"
#include "SceneRender.h"
#include "ShaderLogLines.h"
#include "ShaderReload.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// As an editor that saves by rename does: a new file, then over the old name.
void WriteByRename(const std::string& text) {
    WriteFile("Kelmira.glsl.new", text);
    ASSERT_EQ(std::rename("Kelmira.glsl.new", "Kelmira.glsl"), 0);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// ASCII text as UTF-16 or UTF-32 (width 2 or 4), with its byte order mark or not.
std::string Widened(const std::string& text, std::size_t width, bool bigEndian, bool mark) {
    std::string out;
    for (std::size_t i = mark ? 0 : 1; i <= text.size(); ++i) {
        const unsigned code = i == 0 ? 0xfeff : static_cast<unsigned char>(text[i - 1]);
        for (std::size_t b = 0; b < width; ++b) {
            const std::size_t shift = 8 * (bigEndian ? width - 1 - b : b);
            out += static_cast<char>((code >> shift) & 0xff);
        }
    }
    return out;
}

// File line (from 1) of the first line that holds `what`.
unsigned long long LineOf(const std::string& text, const std::string& what) {
    const std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    unsigned long long line = 1;
    for (std::size_t i = 0; i < at && i < text.size(); ++i) {
        line += text[i] == '\n' ? 1 : 0;
    }
    return line;
}

GLint ReadUniformInt(GLuint program, GLint location) {
    GLint v = -99;
    glGetUniformiv(program, location, &v);
    return v;
}

std::array<float, 16> ReadMatrix(GLuint program, GLint location) {
    std::array<float, 16> m{};
    glGetUniformfv(program, location, m.data());
    return m;
}

std::vector<GLuint> AttachedShaders(GLuint program) {
    GLuint shaders[4] = {};
    GLsizei n = 0;
    glGetAttachedShaders(program, 4, &n, shaders);
    return std::vector<GLuint>(shaders, shaders + n);
}

// The scene in each normal mode, with the animation standing still.
std::vector<std::vector<unsigned char>> Pictures() {
    std::vector<std::vector<unsigned char>> pictures;
    const int mode = normalMode;
    for (int m = 0; m < 3; ++m) {
        normalMode = m;
        RenderFrame();
        pictures.push_back(ReadScenePixels());
    }
    normalMode = mode;
    return pictures;
}

std::size_t Count(const std::vector<unsigned char>& rgb, bool (*pixel)(int r, int g, int b)) {
    std::size_t n = 0;
    for (std::size_t p = 0; p + 2 < rgb.size(); p += 3) {
        n += pixel(rgb[p], rgb[p + 1], rgb[p + 2]) ? 1 : 0;
    }
    return n;
}

void Press(int key) { KeyCallback(SceneWindow(), key, 0, GLFW_PRESS, 0); }

bool FloorShade(int r, int g, int b) { return IsShadeOf(PartColor("floor"), r, g, b); }

// Every GL shader and program created while one lives.
struct CreationSpy {
    static inline std::vector<GLuint> shaders;
    static inline std::vector<GLuint> programs;
    ScopedGlHook<__glewCreateShader> createShader{[](GLenum type) {
        const GLuint s = ScopedGlHook<__glewCreateShader>::Real()(type);
        shaders.push_back(s);
        return s;
    }};
    ScopedGlHook<__glewCreateProgram> createProgram{[]() {
        const GLuint p = ScopedGlHook<__glewCreateProgram>::Real()();
        programs.push_back(p);
        return p;
    }};
};

class ShaderReloadTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RequireScene());
        Press(GLFW_KEY_R);  // pictures to compare need a still figure
        shipped = ReadFile("Kelmira.glsl");
        ASSERT_FALSE(shipped.empty());
    }
    void TearDown() override {
        if (!liveDir.empty()) {
            std::remove((liveDir + "/Kelmira.glsl").c_str());
            rmdir((liveDir + "/Kelmira.glsl").c_str());
            std::remove((liveDir + "/Kelmira.glsl.new").c_str());
            std::remove((liveDir + "/loop").c_str());
            rmdir(liveDir.c_str());
        }
    }
    // Moves the program's working directory to one of the test's own, with a
    // copy of the shipped file taken as the running one.
    void UseOwnDirectory() {
        char pattern[] = "/tmp/kelmira-live-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        liveDir = pattern;
        ASSERT_EQ(chdir(liveDir.c_str()), 0);
        WriteFile("Kelmira.glsl", shipped);
        ASSERT_EQ(StdoutOf([] { ReloadShaderFile(glfwGetTime()); }), "Kelmira.glsl reloaded: both shader programs rebuilt.\n");
    }

    std::string shipped;
    std::string liveDir;
};

// ---- a good rebuild ----

TEST_F(ShaderReloadTest, GoodRebuildReplacesBothProgramsAndDrawsAsBefore) {
    ASSERT_NO_FATAL_FAILURE(UseOwnDirectory());
    Press(GLFW_KEY_C);  // culling off: the new normals program must hear of it
    const auto before = Pictures();
    const GLuint oldPlain = programPlain;
    const GLuint oldNormals = programNormals;
    std::vector<GLuint> oldShaders = AttachedShaders(oldPlain);
    for (GLuint s : AttachedShaders(oldNormals)) {
        oldShaders.push_back(s);
    }
    const double startTime = glfwGetTime();

    bool replaced = false;
    EXPECT_EQ(StdoutOf([&] { replaced = ReloadShaderFile(glfwGetTime()); }),
              "Kelmira.glsl reloaded: both shader programs rebuilt.\n");
    EXPECT_TRUE(replaced);

    ASSERT_NE(programPlain, 0u);
    ASSERT_NE(programNormals, 0u);
    EXPECT_NE(programPlain, oldPlain);
    EXPECT_NE(programNormals, oldNormals);
    EXPECT_FALSE(glIsProgram(oldPlain));
    EXPECT_FALSE(glIsProgram(oldNormals));
    for (GLuint s : oldShaders) {
        EXPECT_FALSE(glIsShader(s)) << "old shader " << s;
    }
    const std::vector<GLuint> plain = AttachedShaders(programPlain);
    const std::vector<GLuint> normals = AttachedShaders(programNormals);
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(normals.size(), 3u);
    EXPECT_EQ(plain[1], normals[2]) << "one fragment shader for both";

    std::array<float, 16> projection{};
    projMatrix.ToFloatColumns(projection.data());
    EXPECT_EQ(ReadMatrix(programPlain, projMatLocPlain), projection);
    EXPECT_EQ(ReadMatrix(programNormals, projMatLocNormals), projection);
    EXPECT_EQ(ReadUniformInt(programNormals, cullBackFacesLoc), 0);

    EXPECT_TRUE(Pictures() == before) << "the same file draws the same scene";
    Press(GLFW_KEY_C);
    EXPECT_EQ(ReadUniformInt(programNormals, cullBackFacesLoc), 1) << "the C key reaches the new program";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const ShaderFileStatus& status = GetShaderFileStatus();
    EXPECT_GE(status.lastLoadTime, startTime);
    EXPECT_FALSE(status.hasErrors);
    EXPECT_TRUE(status.errors.empty());
}

TEST_F(ShaderReloadTest, StartUpBuildIsTheFirstLoad) {
    const ShaderFileStatus& status = GetShaderFileStatus();
    EXPECT_GE(status.lastLoadTime, 0.0);
    EXPECT_LE(status.lastLoadTime, glfwGetTime());
    EXPECT_FALSE(status.hasErrors);
}

// ---- polling ----

// Polls at the given times (seconds after `base`); the standard output of each.
std::vector<std::string> PollAt(double base, std::initializer_list<double> times) {
    std::vector<std::string> outputs;
    for (double t : times) {
        outputs.push_back(StdoutOf([&] { PollShaderFile(base + t); }));
    }
    return outputs;
}

const std::string reloaded = "Kelmira.glsl reloaded: both shader programs rebuilt.\n";
constexpr double settle = shaderFileSettleTime;

// Every poll looks; a change is taken by the first poll that finds it has
// looked the same for the settle time, counted from the poll that first saw
// it as it is now.
TEST_F(ShaderReloadTest, SavedEditIsTakenOnceTheFileHasSettled) {
    ASSERT_NO_FATAL_FAILURE(UseOwnDirectory());
    Press(GLFW_KEY_W);  // filled, so the floor's colour shows
    const auto before = Pictures();
    const std::string swapped = Replaced(shipped, "vec4(theColor, 1.0)", "vec4(theColor.bgr, 1.0)");
    const double base = glfwGetTime() + 1000;

    WriteFile("Kelmira.glsl", swapped);
    EXPECT_EQ(PollAt(base, {0.0, settle / 3, 2 * settle / 3}), (std::vector<std::string>{"", "", ""}))
        << "seen, not yet settled";
    WriteFile("Kelmira.glsl", swapped + "\nstill typing\n");  // changes again before it settles
    const double again = 0.9 * settle;
    EXPECT_EQ(PollAt(base, {again, again + 0.99 * settle}), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(PollAt(base, {again + 1.01 * settle, again + 1.5 * settle, 1.0, 5.0}),
              (std::vector<std::string>{reloaded, "", "", ""}));

    // Every pixel's red and blue trade places, the floor's included.
    auto after = Pictures();
    EXPECT_GT(Count(before[0], FloorShade), 10000u) << "the floor";
    for (std::vector<unsigned char>& picture : after) {
        for (std::size_t p = 0; p + 2 < picture.size(); p += 3) {
            std::swap(picture[p], picture[p + 2]);
        }
    }
    EXPECT_TRUE(after == before);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The program's own frame loop, and nothing else, takes a save: it polls
// the file after each pass's event wait.
TEST_F(ShaderReloadTest, TheFrameLoopTakesASave) {
    ASSERT_NO_FATAL_FAILURE(UseOwnDirectory());
    Press(GLFW_KEY_W);  // filled, so the floor's colour shows
    const auto before = Pictures();
    static double savedAt;
    savedAt = glfwGetTime();
    ASSERT_NO_FATAL_FAILURE(WriteByRename(Replaced(shipped, "vec4(theColor, 1.0)", "vec4(theColor.bgr, 1.0)")));
    const std::string out =
        StdoutOf([] { RunLoopUntil([] { return GetShaderFileStatus().lastLoadTime >= savedAt; }, 60.0); });
    EXPECT_EQ(out, reloaded);
    auto after = Pictures();
    for (std::vector<unsigned char>& picture : after) {
        for (std::size_t p = 0; p + 2 < picture.size(); p += 3) {
            std::swap(picture[p], picture[p + 2]);
        }
    }
    EXPECT_TRUE(after == before) << "the frames draw with the saved shaders";
}

// A writer that puts the file down in 10 pieces, with the loop polling every
// 5 ms meanwhile: one rebuild, of the whole file, whether the pauses are
// shorter than the settle time or longer (the writer still holds the file
// open for writing, so the file is not taken as saved). The times are the
// polls' own, so how fast the machine runs plays no part.
TEST_F(ShaderReloadTest, FileWrittenInPiecesIsBuiltOnceWhole) {
    ASSERT_NO_FATAL_FAILURE(UseOwnDirectory());
    const std::string edited = Replaced(shipped, "vec4(theColor, 1.0)", "vec4(theColor.bgr, 1.0)");
    double base = glfwGetTime() + 1000;
    for (const double pause : {0.6 * settle, 4 * settle}) {
        std::string out;
        testing::internal::CaptureStderr();
        {
            std::ofstream writer("Kelmira.glsl", std::ios::binary | std::ios::trunc);
            double t = 0;
            for (int piece = 0; piece < 10; ++piece) {
                const std::size_t from = edited.size() * static_cast<std::size_t>(piece) / 10;
                const std::size_t to = edited.size() * static_cast<std::size_t>(piece + 1) / 10;
                writer.write(edited.data() + from, static_cast<std::streamsize>(to - from));
                writer.flush();
                for (double until = t + pause; t < until; t += 0.005) {
                    out += StdoutOf([&] { PollShaderFile(base + t); });
                }
            }
        }
        for (int poll = 0; poll < 40; ++poll) {
            out += StdoutOf([&] { PollShaderFile(base + 10 + 0.005 * poll); });
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << pause;
        EXPECT_EQ(out, reloaded) << pause;
        EXPECT_FALSE(GetShaderFileStatus().hasErrors);
        EXPECT_TRUE(GetShaderFileStatus().errors.empty());
        WriteFile("Kelmira.glsl", shipped);
        StdoutOf([] { ReloadShaderFile(glfwGetTime()); });
        base += 100;
    }
}

// Broken by rename, removed, put back: each change gives its one report. A
// file renamed whole onto the name is built at the first look that sees it;
// the others once they have settled.
TEST_F(ShaderReloadTest, RenamedRemovedAndRestoredFilesAreEachReportedOnce) {
    ASSERT_NO_FATAL_FAILURE(UseOwnDirectory());
    const GLuint plain = programPlain;
    const GLuint normals = programNormals;
    const std::string broken = Replaced(shipped, "vec4(theColor, 1.0)", "vec4(theColour, 1.0)");
    const std::string wrongLine = "Kelmira.glsl:" + std::to_string(LineOf(broken, "theColour")) + ":";
    double base = glfwGetTime() + 1000;
    const double late = 2 * settle;

    ASSERT_NO_FATAL_FAILURE(WriteByRename(broken));
    std::vector<std::string> out = PollAt(base, {0.0, late, 2 * late});
    EXPECT_EQ(out[0].rfind("Kelmira.glsl has errors: the running shaders are kept.\n" + wrongLine, 0), 0u) << out[0];
    EXPECT_EQ(out[1], "");
    EXPECT_EQ(out[2], "");
    EXPECT_EQ(programPlain, plain);
    EXPECT_EQ(programNormals, normals);

    base += 10;
    ASSERT_EQ(std::remove("Kelmira.glsl"), 0);
    EXPECT_EQ(PollAt(base, {0.0, late, 2 * late}),
              (std::vector<std::string>{"", "Kelmira.glsl is missing: the running shaders are kept.\n", ""}));
    base += 10;
    WriteFile("Kelmira.glsl", shipped);
    EXPECT_EQ(PollAt(base, {0.0, late, 2 * late}), (std::vector<std::string>{"", reloaded, ""}));
    EXPECT_NE(programPlain, plain);
    EXPECT_NE(programNormals, normals);
    EXPECT_FALSE(GetShaderFileStatus().hasErrors);
}

// A FIFO saved over the file: a read would wait for a writer, and the loop
// with it. It is refused without a read; a hang ends the test's process.
TEST_F(ShaderReloadTest, FifoSavedOverTheFileDoesNotBlockTheLoop) {
    ASSERT_NO_FATAL_FAILURE(UseOwnDirectory());
    const GLuint plain = programPlain;
    ASSERT_EQ(mkfifo("Kelmira.glsl.new", 0600), 0);
    ASSERT_EQ(std::rename("Kelmira.glsl.new", "Kelmira.glsl"), 0);
    alarm(60);
    const double base = glfwGetTime() + 1000;
    EXPECT_EQ(PollAt(base, {0.0, 2 * settle, 4 * settle}),
              (std::vector<std::string>{"",
                                        "Kelmira.glsl cannot be read: the running shaders are kept.\n"
                                        "Kelmira.glsl: a FIFO, not a regular file\n",
                                        ""}));
    alarm(0);
    EXPECT_EQ(programPlain, plain);
}

// Polls with the file unchanged, over seconds of looks: no GL call of a
// rebuild, and nothing printed.
TEST_F(ShaderReloadTest, UnchangedFileMakesPollsDoNothing) {
    static int calls = 0;
    ScopedGlHook<__glewCreateShader> createShader([](GLenum type) {
        ++calls;
        return ScopedGlHook<__glewCreateShader>::Real()(type);
    });
    ScopedGlHook<__glewGetUniformLocation> uniformLocation([](GLuint program, const GLchar* name) {
        ++calls;
        return ScopedGlHook<__glewGetUniformLocation>::Real()(program, name);
    });
    ScopedGlHook<__glewDeleteProgram> deleteProgram([](GLuint program) {
        ++calls;
        ScopedGlHook<__glewDeleteProgram>::Real()(program);
    });
    GlSpy spy;
    const double base = glfwGetTime();
    testing::internal::CaptureStderr();
    std::string out;
    for (int k = 0; k < 40; ++k) {
        out += StdoutOf([&] { PollShaderFile(base + 0.1 * k); });
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(out, "");
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(spy.log.programs.empty());
    EXPECT_TRUE(spy.log.uniformInts.empty());
    EXPECT_TRUE(spy.log.matrices.empty());
}

// ---- a bad rebuild ----

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

unsigned long long NumLines(const std::string& text) { return Lines(text).size(); }

std::string NoStderr(const std::string&) { return ""; }

std::string NoShaderNamed(const char* name) {
    return std::string("GlShaderMgr::CompileShader: No shader with name '") + name + ".\n";
}

// What a file that is not read gives: the headline and "Kelmira.glsl: REASON".
const std::string cannotBeRead = "Kelmira.glsl cannot be read: the running shaders are kept.";

// What stands by the file's name instead of a file of text.
enum class Stand { text, nothing, directory, fifo, loop, devZero, tooLarge };

struct BrokenCase {
    const char* name;
    Stand stand;
    // For Stand::text, the shipped text made into the broken file.
    std::string (*edit)(const std::string& shipped);
    // What the shader manager prints on standard error, exactly.
    std::string (*managerStderr)(const std::string& file);
    // For a compile error: text on the line the first error names, and the
    // block that line ends with. Null when the case has none.
    const char* errorOn;
    const char* errorBlock;
    // For a file that is not read: the reason line; for a block left open:
    // text on the line where that block begins. Null when the case has none.
    const char* reasonOrOpenBlock;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

std::string Shipped(const std::string& s) { return s; }

const BrokenCase brokenCases[] = {
    {"SharedFragmentShaderDoesNotCompile", Stand::text,
     [](const std::string& s) { return Replaced(s, "vec4(theColor, 1.0)", "vec4(theColour, 1.0)"); }, NoStderr,
     "theColour", "fragmentShader_simple", nullptr},
    {"GeometryShaderDoesNotCompile", Stand::text,
     [](const std::string& s) { return Replaced(s, "theColor = normalColor;", "theColor = normalColour;"); }, NoStderr,
     "normalColour", "geomShaderNormals", nullptr},
    {"NormalsProgramDoesNotLink", Stand::text,  // a function declared and called, never defined
     [](const std::string& s) {
         return Replaced(Replaced(s, "float SignedArea()", "float Undefined(vec2 a, vec2 b);\nfloat SignedArea()"),
                         "return a.x * b.y - a.y * b.x;", "return Undefined(a, b);");
     },
     NoStderr, nullptr, nullptr, nullptr},
    {"BlockBeginsInsideABlock", Stand::text,
     [](const std::string& s) {
         return Replaced(s, "geomShaderNormals\n", "geomShaderNormals\n#beginglsl codeblock x\n");
     },
     [](const std::string& f) {
         return "GlShaderMgr::LoadShaderSource: Unexpected #beginglsl while reading source code.\n"
                "     Error on line " +
             std::to_string(LineOf(f, "codeblock x")) + " of Kelmira.glsl.\n";
     },
     nullptr, nullptr, "geometryshader geomShaderNormals"},
    {"BlockNameDuplicated", Stand::text,
     [](const std::string& s) {
         return Replaced(s, "geometryshader geomShaderNormals", "geometryshader fragmentShader_simple");
     },
     [](const std::string& f) {
         return "GlShaderMgr::AllocateShdrInfo: Duplicated shader code block name `fragmentShader_simple'.\n"
                "     Error on line " +
             std::to_string(LineOf(f, "geometryshader fragmentShader_simple")) + " of Kelmira.glsl.\n" +
             NoShaderNamed("geomShaderNormals");
     },
     nullptr, nullptr, nullptr},
    {"BlockNameMissing", Stand::text,
     [](const std::string& s) {
         return Replaced(s, "geometryshader geomShaderNormals", "geometryshader geomShaderNormal");
     },
     [](const std::string&) { return NoShaderNamed("geomShaderNormals"); }, nullptr, nullptr, nullptr},
    {"FileEmpty", Stand::text, [](const std::string&) { return std::string(); },
     [](const std::string&) {
         return "GlShaderMgr::LoadShaderSource: File contained no #beginglsl line!\n"
                "     Error on line 1 of Kelmira.glsl.\n" +
             NoShaderNamed("vertexShader_PosColorOnly2") + NoShaderNamed("fragmentShader_simple") +
             NoShaderNamed("vertexShader_PosColorNormalInfo") + NoShaderNamed("geomShaderNormals");
     },  // each name once: a reload asks for a block once, not once per program
     nullptr, nullptr, nullptr},
    {"FileMissing", Stand::nothing, Shipped, NoStderr, nullptr, nullptr, nullptr},
    {"FileIsADirectory", Stand::directory, Shipped, NoStderr, nullptr, nullptr,
     "Kelmira.glsl: a directory, not a regular file"},
    {"FileIsAFifo", Stand::fifo, Shipped, NoStderr, nullptr, nullptr, "Kelmira.glsl: a FIFO, not a regular file"},
    {"FileIsALinkThatLoops", Stand::loop, Shipped, NoStderr, nullptr, nullptr,
     "Kelmira.glsl: Too many levels of symbolic links"},
    {"FileIsALinkToDevZero", Stand::devZero, Shipped, NoStderr, nullptr, nullptr,
     "Kelmira.glsl: a character device, not a regular file"},
    {"FileIsLargerThanTheLimit", Stand::tooLarge, Shipped, NoStderr, nullptr, nullptr,
     "Kelmira.glsl: larger than the limit of 16 MiB (16777217 bytes)"},
};

// Puts what the case has in place of the running file.
void MakeStand(const BrokenCase& c, const std::string& file) {
    ASSERT_EQ(std::remove("Kelmira.glsl"), 0);
    switch (c.stand) {
    case Stand::text:
        WriteFile("Kelmira.glsl", file);
        break;
    case Stand::nothing:
        break;
    case Stand::directory:
        ASSERT_EQ(mkdir("Kelmira.glsl", 0700), 0);
        break;
    case Stand::fifo:
        ASSERT_EQ(mkfifo("Kelmira.glsl", 0600), 0);
        break;
    case Stand::loop:
        ASSERT_EQ(symlink("loop", "Kelmira.glsl"), 0);
        ASSERT_EQ(symlink("Kelmira.glsl", "loop"), 0);
        break;
    case Stand::devZero:
        ASSERT_EQ(symlink("/dev/zero", "Kelmira.glsl"), 0);
        break;
    case Stand::tooLarge:  // sparse: no disk space taken
        WriteFile("Kelmira.glsl", file);
        ASSERT_EQ(truncate("Kelmira.glsl", (16 << 20) + 1), 0);
        break;
    }
}

class BrokenFile : public ShaderReloadTest, public testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenFile, KeepsTheRunningProgramsAndLeavesNothingBehind) {
    const BrokenCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(UseOwnDirectory());
    const auto before = Pictures();
    const GLuint plain = programPlain;
    const GLuint normals = programNormals;
    const std::vector<GLuint> plainShaders = AttachedShaders(plain);
    const std::vector<GLuint> normalsShaders = AttachedShaders(normals);
    const double lastLoad = GetShaderFileStatus().lastLoadTime;

    const std::string file = c.edit(shipped);
    ASSERT_NO_FATAL_FAILURE(MakeStand(c, file));

    bool replaced = true;
    std::string out;
    std::string err;
    {
        CreationSpy created;
        CreationSpy::shaders.clear();
        CreationSpy::programs.clear();
        testing::internal::CaptureStderr();
        alarm(60);  // a read that blocks ends the test
        out = StdoutOf([&] { replaced = ReloadShaderFile(glfwGetTime()); });
        alarm(0);
        err = testing::internal::GetCapturedStderr();
    }
    EXPECT_FALSE(replaced);
    EXPECT_EQ(err, c.managerStderr(file));

    // The running programs, untouched.
    EXPECT_EQ(programPlain, plain);
    EXPECT_EQ(programNormals, normals);
    EXPECT_EQ(AttachedShaders(plain), plainShaders);
    EXPECT_EQ(AttachedShaders(normals), normalsShaders);
    EXPECT_TRUE(Pictures() == before);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Nothing of the attempt is left.
    for (GLuint s : CreationSpy::shaders) {
        EXPECT_FALSE(glIsShader(s)) << "shader " << s << " of the attempt";
    }
    for (GLuint p : CreationSpy::programs) {
        EXPECT_FALSE(glIsProgram(p)) << "program " << p << " of the attempt";
    }

    const ShaderFileStatus& status = GetShaderFileStatus();
    EXPECT_TRUE(status.hasErrors);
    EXPECT_EQ(status.lastLoadTime, lastLoad);
    if (c.stand != Stand::text) {
        const std::vector<std::string> report = c.stand == Stand::nothing
            ? std::vector<std::string>{"Kelmira.glsl is missing: the running shaders are kept."}
            : std::vector<std::string>{cannotBeRead, c.reasonOrOpenBlock};
        EXPECT_TRUE(CreationSpy::shaders.empty() && CreationSpy::programs.empty()) << "a file not read builds nothing";
        EXPECT_EQ(Lines(out), report);
        EXPECT_EQ(status.errors, report);
        return;
    }
    // The console: the manager's lines on stderr, then the headline, a note
    // on a block left open and the compiler's lines, each once, restated
    // only (no raw log, no "ERROR" text). The status: the same lines.
    const std::vector<std::string> managerLines = Lines(err);
    const std::vector<std::string> outLines = Lines(out);
    ASSERT_FALSE(outLines.empty());
    EXPECT_EQ(outLines[0], "Kelmira.glsl has errors: the running shaders are kept.");
    std::vector<std::string> reportLines(outLines.begin() + 1, outLines.end());
    std::vector<std::string> expected = managerLines;
    expected.insert(expected.end(), reportLines.begin(), reportLines.end());
    if (expected.empty()) {
        expected.push_back(outLines[0]);
    }
    EXPECT_EQ(status.errors, expected);
    for (const std::string& line : outLines) {
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
        EXPECT_EQ(line.find("Above errors"), std::string::npos) << line;
        EXPECT_EQ(std::count(outLines.begin(), outLines.end(), line), 1) << "said twice: " << line;
    }
    if (c.reasonOrOpenBlock != nullptr) {
        ASSERT_FALSE(reportLines.empty());
        EXPECT_EQ(reportLines[0],
                  "Kelmira.glsl:" + std::to_string(LineOf(file, c.reasonOrOpenBlock)) +
                      ": note: block geomShaderNormals begins here");
        reportLines.erase(reportLines.begin());
    }
    if (c.errorOn != nullptr) {
        ASSERT_FALSE(reportLines.empty());
        const std::string& first = reportLines[0];
        const std::string start = "Kelmira.glsl:" + std::to_string(LineOf(file, c.errorOn)) + ":";
        EXPECT_EQ(first.rfind(start, 0), 0u) << first;
        EXPECT_NE(first.find(": error: "), std::string::npos) << first;
        const std::string block = std::string(" (block ") + c.errorBlock + ")";
        EXPECT_EQ(first.substr(first.size() - std::min(first.size(), block.size())), block) << first;
        // One mistyped identifier: a short report.
        EXPECT_LE(NumLines(out) + NumLines(err), 8u) << out << err;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenFile, testing::ValuesIn(brokenCases),
                         [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

// What the driver wrote into the program info logs read while one lives.
struct ProgramLogSpy {
    static inline std::vector<std::string> logs;
    ScopedGlHook<__glewGetProgramInfoLog> getLog{[](GLuint program, GLsizei size, GLsizei* length, GLchar* log) {
        ScopedGlHook<__glewGetProgramInfoLog>::Real()(program, size, length, log);
        logs.emplace_back(log);
    }};
};

// The most common mistake, a function declared and never defined: the link
// log's lines reach the console and the status as GL wrote them.
TEST_F(ShaderReloadTest, FailedLinkReportsTheLinkLogAsGlWroteIt) {
    ASSERT_NO_FATAL_FAILURE(UseOwnDirectory());
    WriteFile("Kelmira.glsl",
              Replaced(Replaced(shipped, "float SignedArea()", "float Undefined(vec2 a, vec2 b);\nfloat SignedArea()"),
                       "return a.x * b.y - a.y * b.x;", "return Undefined(a, b);"));
    std::string out;
    {
        ProgramLogSpy spy;
        ProgramLogSpy::logs.clear();
        out = StdoutOf([] { ReloadShaderFile(glfwGetTime()); });
    }
    ASSERT_EQ(ProgramLogSpy::logs.size(), 1u) << "read once, for the report";
    std::vector<std::string> linkLines;
    for (std::string_view line : SplitLogLines(ProgramLogSpy::logs[0])) {
        linkLines.emplace_back(line);
    }
    ASSERT_FALSE(linkLines.empty());
    std::string report = "Kelmira.glsl has errors: the running shaders are kept.\n";
    for (const std::string& line : linkLines) {
        report += line + "\n";
    }
    EXPECT_EQ(out, report);
    EXPECT_EQ(GetShaderFileStatus().errors, linkLines);
}

// Thousands of uses of undeclared names would keep the driver building its
// log for seconds: the block is refused before it is compiled, with the
// count, in one report; under the limit it is compiled, and the log's
// errors after the first are folded into a count.
TEST_F(ShaderReloadTest, ManyUndeclaredNamesAreCountedInOneReport) {
    ASSERT_NO_FATAL_FAILURE(UseOwnDirectory());
    struct Case {
        int uses;
        bool compiled;
    };
    for (const Case c : {Case{int(maxUndeclaredUses) + 2000, false}, Case{300, true}}) {
        std::string mistakes;
        for (int i = 0; i < c.uses; ++i) {
            mistakes += "    float f" + std::to_string(i) + " = undeclared" + std::to_string(i) + ";\n";
        }
        WriteFile("Kelmira.glsl", Replaced(shipped, "    fragColor = vec4(theColor, 1.0);\n",
                                           mistakes + "    fragColor = vec4(theColor, 1.0);\n"));
        std::vector<GLenum> created;
        std::string out;
        {
            static std::vector<GLenum>* types;
            types = &created;
            ScopedGlHook<__glewCreateShader> spy{[](GLenum type) {
                types->push_back(type);
                return ScopedGlHook<__glewCreateShader>::Real()(type);
            }};
            out = StdoutOf([] { ReloadShaderFile(glfwGetTime()); });
        }
        EXPECT_EQ(std::count(created.begin(), created.end(), static_cast<GLenum>(GL_FRAGMENT_SHADER)),
                  c.compiled ? 1 : 0)
            << c.uses << ": the failed block is compiled once at most, not once per program";
        const std::vector<std::string> lines = Lines(out);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_LE(lines.size(), 5u) << out;
        const unsigned long long line = LineOf(shipped, "    fragColor = vec4(theColor") ;
        EXPECT_EQ(lines[1].rfind("Kelmira.glsl:" + std::to_string(line) + ":", 0), 0u) << lines[1];
        const ShaderFileStatus& status = GetShaderFileStatus();
        ASSERT_EQ(status.diagnostics.size(), 1u);
        if (c.compiled) {
            EXPECT_EQ(status.diagnostics[0].folded.size() + status.diagnostics[0].moreFolded + 1,
                      static_cast<std::size_t>(c.uses)) << out;
            EXPECT_NE(lines.back().find("and " + std::to_string(c.uses - 1) + " more"), std::string::npos) << out;
        } else {
            EXPECT_NE(lines[1].find(std::to_string(c.uses) + " uses of names that are not declared"),
                      std::string::npos)
                << lines[1];
        }
    }
}

// ---- a file judged as start-up judges it ----

// Files whose block structure the manager reports while every block the
// programs need is read whole: start-up builds both programs, and so does a
// reload of the same file.
struct StructureCase {
    const char* name;
    std::string (*edit)(const std::string& shipped);
    std::string (*managerStderr)(const std::string& file);
    const char* openBlockBegins;  // text on the line where a block left open begins; null for none
};

void PrintTo(const StructureCase& c, std::ostream* os) { *os << c.name; }

const StructureCase structureCases[] = {
    {"LastBlockNotClosed", [](const std::string& s) { return s.substr(0, s.rfind("#endglsl")); },
     [](const std::string& f) {
         return "GlShaderMgr::LoadShaderSource: Unexpected EOF encountered, missing #endglsl.\n"
                "     Error on line " +
             std::to_string(NumLines(f) + 1) + " of Kelmira.glsl.\n";
     },
     "geometryshader geomShaderNormals"},
    {"BlockNameDuplicatedAfterTheOthers",
     [](const std::string& s) { return s + "\n#beginglsl codeblock fragmentShader_simple\n#endglsl\n"; },
     [](const std::string& f) {
         return "GlShaderMgr::AllocateShdrInfo: Duplicated shader code block name `fragmentShader_simple'.\n"
                "     Error on line " +
             std::to_string(LineOf(f, "codeblock fragmentShader_simple")) + " of Kelmira.glsl.\n";
     },
     nullptr},
};

class BrokenStructure : public ShaderReloadTest, public testing::WithParamInterface<StructureCase> {
protected:
    // The note on a block left open, as the reload prints it and the status keeps it.
    std::vector<std::string> Notes(const std::string& file) const {
        const StructureCase& c = GetParam();
        if (c.openBlockBegins == nullptr) {
            return {};
        }
        return {"Kelmira.glsl:" + std::to_string(LineOf(file, c.openBlockBegins)) +
                ": note: block geomShaderNormals begins here"};
    }
};

TEST_P(BrokenStructure, ReloadBuildsBothProgramsAndReportsTheManagersLines) {
    const StructureCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(UseOwnDirectory());
    const auto before = Pictures();
    const GLuint plain = programPlain;
    const std::string file = c.edit(shipped);
    WriteFile("Kelmira.glsl", file);

    bool replaced = false;
    testing::internal::CaptureStderr();
    const std::string out = StdoutOf([&] { replaced = ReloadShaderFile(glfwGetTime()); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(replaced);
    EXPECT_NE(programPlain, plain);
    EXPECT_EQ(err, c.managerStderr(file));
    std::vector<std::string> expectedOut{"Kelmira.glsl reloaded: both shader programs rebuilt."};
    for (const std::string& note : Notes(file)) {
        expectedOut.push_back(note);
    }
    EXPECT_EQ(Lines(out), expectedOut);
    EXPECT_TRUE(Pictures() == before);

    const ShaderFileStatus& status = GetShaderFileStatus();
    EXPECT_FALSE(status.hasErrors);
    std::vector<std::string> expected = Lines(err);
    for (const std::string& note : Notes(file)) {
        expected.push_back(note);
    }
    EXPECT_EQ(status.errors, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenStructure, testing::ValuesIn(structureCases),
                         [](const testing::TestParamInfo<StructureCase>& info) {
                             return std::string(info.param.name);
                         });

// A directory of the test's own holding `text` as Kelmira.glsl, for the
// program to start in; removed with the test.
class StartUpIn : public testing::Test {
protected:
    void TearDown() override {
        if (!dir.empty()) {
            std::remove((dir + "/Kelmira.glsl").c_str());
            rmdir(dir.c_str());
        }
    }
    void StartWith(const std::string& text) {
        char pattern[] = "/tmp/kelmira-start-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        WriteFile(dir + "/Kelmira.glsl", text);
        testing::internal::CaptureStderr();
        RequireSceneIn(dir);
        startUpStderr = testing::internal::GetCapturedStderr();
        Press(GLFW_KEY_R);
    }
    std::string dir;
    std::string startUpStderr;
};

class StartUpWithBrokenStructure : public StartUpIn, public testing::WithParamInterface<StructureCase> {};

// Start-up and a reload of the same file: both programs, and the manager's
// lines in the status both times.
TEST_P(StartUpWithBrokenStructure, BuildsBothProgramsAndSoDoesAReloadOfTheSameFile) {
    const StructureCase& c = GetParam();
    const std::string file = c.edit(ReadFile(KELMIRA_ASSETS_DIR "/Kelmira.glsl"));
    ASSERT_NO_FATAL_FAILURE(StartWith(file));
    ASSERT_NE(programPlain, 0u);
    ASSERT_NE(programNormals, 0u);
    EXPECT_EQ(startUpStderr, c.managerStderr(file));
    std::vector<std::string> expected = Lines(startUpStderr);
    if (c.openBlockBegins != nullptr) {
        expected.push_back("Kelmira.glsl:" + std::to_string(LineOf(file, c.openBlockBegins)) +
                           ": note: block geomShaderNormals begins here");
    }
    EXPECT_FALSE(GetShaderFileStatus().hasErrors);
    EXPECT_GE(GetShaderFileStatus().lastLoadTime, 0.0);
    EXPECT_EQ(GetShaderFileStatus().errors, expected);

    const auto before = Pictures();
    bool replaced = false;
    testing::internal::CaptureStderr();
    StdoutOf([&] { replaced = ReloadShaderFile(glfwGetTime()); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), startUpStderr);
    EXPECT_TRUE(replaced);
    EXPECT_TRUE(Pictures() == before);
    EXPECT_FALSE(GetShaderFileStatus().hasErrors);
    EXPECT_EQ(GetShaderFileStatus().errors, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartUpWithBrokenStructure, testing::ValuesIn(structureCases),
                         [](const testing::TestParamInfo<StructureCase>& info) {
                             return std::string(info.param.name);
                         });

// Every live shader and program name (Mesa hands out small numbers).
std::vector<GLuint> LiveObjects(GLboolean (*isObject)(GLuint)) {
    std::vector<GLuint> names;
    for (GLuint name = 1; name < 1024; ++name) {
        if (isObject(name)) {
            names.push_back(name);
        }
    }
    return names;
}

GLboolean IsShader(GLuint name) { return glIsShader(name); }
GLboolean IsProgram(GLuint name) { return glIsProgram(name); }

// A start-up where the geometry shader failed leaves the normals program's
// other shaders compiled and never attached, and the failed one: a good
// reload deletes them with the rest of that build.
TEST_F(StartUpIn, GoodReloadAfterAFailedBlockLeavesOnlyTheNewBuild) {
    const std::string shippedText = ReadFile(KELMIRA_ASSETS_DIR "/Kelmira.glsl");
    ASSERT_NO_FATAL_FAILURE(StartWith(Replaced(shippedText, "theColor = normalColor;", "theColor = normalColour;")));
    ASSERT_NE(programPlain, 0u);
    ASSERT_EQ(programNormals, 0u);
    EXPECT_TRUE(GetShaderFileStatus().hasErrors);
    EXPECT_EQ(LiveObjects(IsShader).size(), 4u) << "plain's two, the normals vertex shader, the failed geometry shader";
    EXPECT_EQ(LiveObjects(IsProgram).size(), 1u);

    WriteFile(dir + "/Kelmira.glsl", shippedText);
    EXPECT_EQ(StdoutOf([] { ReloadShaderFile(glfwGetTime()); }), reloaded);
    std::vector<GLuint> attached = AttachedShaders(programPlain);
    for (GLuint s : AttachedShaders(programNormals)) {
        if (std::find(attached.begin(), attached.end(), s) == attached.end()) {
            attached.push_back(s);
        }
    }
    std::sort(attached.begin(), attached.end());
    EXPECT_EQ(attached.size(), 4u);
    EXPECT_EQ(LiveObjects(IsShader), attached);
    std::vector<GLuint> programs{programPlain, programNormals};
    std::sort(programs.begin(), programs.end());
    EXPECT_EQ(LiveObjects(IsProgram), programs);
    EXPECT_FALSE(GetShaderFileStatus().hasErrors);
}

// ---- the mistakes a student makes, each explained at its place ----

// Line and column (from 1) of the first `what` after the first `after`, in text.
std::string PlaceOf(const std::string& text, const std::string& after, const std::string& what) {
    const std::size_t from = text.find(after);
    const std::size_t at = from == std::string::npos ? from : text.find(what, from);
    EXPECT_NE(at, std::string::npos) << what;
    if (at == std::string::npos) {
        return "?";
    }
    const std::size_t lineStart = text.rfind('\n', at) + 1;  // npos + 1 is 0
    return std::to_string(LineOf(text, text.substr(lineStart, at - lineStart + what.size()))) + ":" +
        std::to_string(at - lineStart + 1);
}

// Line and column just past the first `what` after the first `after`.
std::string EndOf(const std::string& text, const std::string& after, const std::string& what) {
    const std::string at = PlaceOf(text, after, what);
    const std::size_t colon = at.find(':');
    return colon == std::string::npos ? at
                                      : at.substr(0, colon + 1) + std::to_string(std::stoul(at.substr(colon + 1)) + what.size());
}

std::string ReplacedAll(std::string text, std::size_t from, std::size_t to, const std::string& a,
                        const std::string& b) {
    for (std::size_t at = text.find(a, from); at != std::string::npos && at < to; at = text.find(a, at + b.size())) {
        text.replace(at, a.size(), b);
        to += b.size() - a.size();
    }
    return text;
}

struct Mistake {
    const char* name;
    std::string (*edit)(const std::string& shipped);
    // Where it is reported, in the edited file: "LINE:COLUMN", or "LINE" alone.
    std::string (*place)(const std::string& file);
    const char* words;  // the start of the plain words after "error: "
};

void PrintTo(const Mistake& m, std::ostream* os) { *os << m.name; }

const char* const plainVertex = "vertexShader_PosColorOnly2\n";
const char* const fragment = "fragmentShader_simple\n";

const Mistake mistakes[] = {
    {"MissingSemicolon",
     [](const std::string& s) { return Replaced(s, "* vertNormal);\n    float", "* vertNormal)\n    float"); },
     [](const std::string& f) { return EndOf(f, plainVertex, "* vertNormal)"); },
     "expected ';' after ')'"},
    {"UndeclaredName", [](const std::string& s) { return Replaced(s, "dot(n, lightDir)", "dot(n, lightDr)"); },
     [](const std::string& f) { return PlaceOf(f, plainVertex, "lightDr"); },
     "'lightDr' is not declared; did you mean 'lightDir'?"},
    {"Vec3IntoVec4", [](const std::string& s) { return Replaced(s, "fragColor = vec4(theColor, 1.0);", "fragColor = theColor;"); },
     [](const std::string& f) { return PlaceOf(f, fragment, "fragColor = theColor"); },
     "a vec3 cannot be assigned to a vec4"},
    {"WrongSwizzle", [](const std::string& s) { return Replaced(s, "vec4(theColor, 1.0)", "vec4(theColor.xyw, 1.0)"); },
     [](const std::string& f) { return PlaceOf(f, fragment, "xyw"); },
     "'xyw' is not a component selection of 'theColor', a vec3"},
    {"MisspeltBuiltIn",
     [](const std::string& s) { return Replaced(s, "normalize(normalMatrix", "normalise(normalMatrix"); },
     [](const std::string& f) { return PlaceOf(f, plainVertex, "normalise"); },
     "there is no function 'normalise'; did you mean 'normalize'?"},
    {"MissingBraceAtTheEndOfABlock",
     [](const std::string& s) { return Replaced(s, "vec4(theColor, 1.0);\n}\n", "vec4(theColor, 1.0);\n"); },
     [](const std::string& f) { return EndOf(f, fragment, "vec4(theColor, 1.0);"); },
     "expected '}' before the end of the block"},
    {"DeletedEndOfBlock", [](const std::string& s) { return Replaced(s, "}\n#endglsl\n", "}\n"); },
     [](const std::string& f) { return std::to_string(LineOf(f, "}\n\n\nThe fragment shader") + 1); },
     "block vertexShader_PosColorOnly2 (line 17) has no #endglsl"},
    {"RenamedBlock",
     [](const std::string& s) { return Replaced(s, "fragmentshader fragmentShader_simple", "fragmentshader fragmentShader_Simple"); },
     [](const std::string& f) { return std::to_string(LineOf(f, "fragmentShader_Simple")); },
     "a program asks for block 'fragmentShader_simple', which the file lacks; did you mean 'fragmentShader_Simple'"},
    {"VaryingNameMismatch",
     [](const std::string& s) {
         return ReplacedAll(s, s.find(plainVertex), s.find("#endglsl\n", s.find(plainVertex)), "theColor", "theColour");
     },
     [](const std::string& f) { return PlaceOf(f, fragment, "theColor"); },
     "the fragment shader reads 'theColor', which the vertex shader does not write (it writes 'theColour', line 26)"},
    {"ErrorOnATabIndentedLine",
     [](const std::string& s) {
         return Replaced(s, "    float diffuse = max(dot(n, lightDir)", "\tfloat diffuse = max(dot(n, lightDr)");
     },
     [](const std::string& f) { return PlaceOf(f, plainVertex, "lightDr"); }, "'lightDr' is not declared"},
    {"WrongTypeBetweenStages",
     [](const std::string& s) {
         return Replaced(Replaced(s, "in vec3 theColor;\nout vec4", "in vec4 theColor;\nout vec4"),
                         "fragColor = vec4(theColor, 1.0);", "fragColor = theColor;");
     },
     [](const std::string& f) { return PlaceOf(f, fragment, "theColor"); },
     "the fragment shader reads 'theColor' as a vec4, but the vertex shader writes it as a vec3"},
    {"OutputNeverWritten",
     [](const std::string& s) {
         return Replaced(s, "    theColor = vertColor * (ambient + (1.0 - ambient) * diffuse);\n", "");
     },
     [](const std::string& f) { return PlaceOf(f, plainVertex, "theColor"); },
     "the vertex shader declares the output 'theColor' but never writes it"},
    {"ExpressionTooLongForTheDriver",  // 20,000 terms overflow Mesa's stack: never handed to it
     [](const std::string& s) {
         std::string terms = "0.3";
         for (int i = 1; i < 20000; ++i) {
             terms += "+0.0";
         }
         return Replaced(s, "const float normalLength = 0.3;", "const float normalLength = " + terms + ";");
     },
     [](const std::string& f) { return std::to_string(LineOf(f, "const float normalLength")); },
     "this statement has 20000 operators"},
    {"UniformMisspelt",
     [](const std::string& s) {
         return ReplacedAll(s, s.find(plainVertex), s.find("#endglsl\n", s.find(plainVertex)), "projectionMatrix", "projectionMatrx");
     },
     [](const std::string& f) { return PlaceOf(f, plainVertex, "projectionMatrx"); },
     "the program sets the uniform 'projectionMatrix', but this block declares 'projectionMatrx'"},
    {"CommentLeftOpen",  // Mesa's word is on the missing '}' two lines on
     [](const std::string& s) { return Replaced(s, "    // Normals need", "    /* Normals need"); },
     [](const std::string& f) { return PlaceOf(f, plainVertex, "/* Normals"); },
     "this '/*' is never closed with '*/'"},
    {"MinusSignPasted",  // from a web page; the column counts characters
     [](const std::string& s) { return Replaced(s, "(1.0 - ambient)", "(1.0 \u2212 ambient)"); },
     [](const std::string& f) { return PlaceOf(f, plainVertex, "\u2212"); },
     "U+2212 MINUS SIGN, which looks like '-', is not ASCII; GLSL needs '-' here"},
    {"GlFragColorInA330Block",  // Mesa builds it: the module refuses it, as the page's compiler does
     [](const std::string& s) {
         return Replaced(s, "    fragColor = vec4(theColor, 1.0);", "    gl_FragColor = vec4(theColor, 1.0);");
     },
     [](const std::string& f) { return PlaceOf(f, fragment, "gl_FragColor"); },
     "'gl_FragColor' is not for a #version 330 block: write the output this block declares, 'fragColor'"},
    {"AssignmentAsCondition",
     [](const std::string& s) {
         return Replaced(s, "    float diffuse = max(dot(n, lightDir), 0.0);\n",
                         "    float diffuse = max(dot(n, lightDir), 0.0);\n    if (diffuse = 0.0) diffuse = 0.1;\n");
     },
     [](const std::string& f) { return PlaceOf(f, plainVertex, "= 0.0)"); },
     "this '=' assigns to 'diffuse' instead of comparing; did you mean '=='?"},
    {"VersionLineDeleted",
     [](const std::string& s) {
         return Replaced(s, "fragmentShader_simple\n#version 330 core\n", "fragmentShader_simple\n");
     },
     [](const std::string& f) { return PlaceOf(f, fragment, "in vec3 theColor"); },
     "this block has no #version line: add '#version 330 core' as its first line"},
    {"WrongTypeBetweenStagesFailingAtAUse",  // Mesa trips over vec4(theColor, 1.0) first
     [](const std::string& s) { return Replaced(s, "in vec3 theColor;\nout vec4", "in vec4 theColor;\nout vec4"); },
     [](const std::string& f) { return PlaceOf(f, fragment, "theColor"); },
     "the fragment shader reads 'theColor' as a vec4, but the vertex shader writes it as a vec3"},
};

class StudentMistake : public ShaderReloadTest, public testing::WithParamInterface<Mistake> {};

// The exact place, a first line that names the cause, at most four lines for
// the one mistake, and the running shaders kept (no black scene "rebuilt").
TEST_P(StudentMistake, IsReportedOnceAtItsPlaceInPlainWords) {
    const Mistake& m = GetParam();
    ASSERT_NO_FATAL_FAILURE(UseOwnDirectory());
    const GLuint plain = programPlain;
    const GLuint normals = programNormals;
    const std::string file = m.edit(shipped);
    WriteFile("Kelmira.glsl", file);
    testing::internal::CaptureStderr();
    bool replaced = true;
    const std::vector<std::string> out = Lines(StdoutOf([&] { replaced = ReloadShaderFile(glfwGetTime()); }));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(replaced);
    EXPECT_EQ(programPlain, plain);
    EXPECT_EQ(programNormals, normals);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[0], "Kelmira.glsl has errors: the running shaders are kept.");
    const std::string place = m.place(file);
    // Open-block notes stand before the report.
    std::size_t first = 1;
    while (first < out.size() && out[first].find(": note: block ") != std::string::npos) {
        ++first;
    }
    ASSERT_LT(first, out.size());
    const std::string& headline = out[first];
    const std::string start = "Kelmira.glsl:" + place + (place.find(':') == std::string::npos ? "" : ": error: ");
    EXPECT_EQ(headline.rfind(start, 0), 0u) << headline;
    EXPECT_NE(headline.find(m.words), std::string::npos) << headline;
    EXPECT_LE(out.size() - first, 4u) << "one mistake, one short report";
    const ShaderFileStatus& status = GetShaderFileStatus();
    EXPECT_TRUE(status.hasErrors);
    ASSERT_FALSE(status.diagnostics.empty());
    EXPECT_EQ(status.diagnostics[0].message.rfind(m.words, 0), 0u) << status.diagnostics[0].message;
}

INSTANTIATE_TEST_SUITE_P(Cases, StudentMistake, testing::ValuesIn(mistakes),
                         [](const testing::TestParamInfo<Mistake>& info) { return std::string(info.param.name); });

// True when text holds a byte that steers a terminal: a control but line
// feed and tab, DEL, a C1 control.
bool HoldsControlBytes(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool c1 = c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xa0;
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f || c1) {
            return true;
        }
    }
    return false;
}

// A student's file with terminal escapes in it: in a comment before the
// mistake on the line the report quotes, and in a block name the manager
// reports. Both reach the console and the status escaped, the caret still
// under the mistake and the column still the file's byte.
TEST_F(ShaderReloadTest, ControlBytesOfTheFileAreReportedEscaped) {
    ASSERT_NO_FATAL_FAILURE(UseOwnDirectory());
    const std::string file =
        Replaced(shipped, "    float diffuse = max(dot(n, lightDir)",
                 "    /* \x1b]0;owned\x07\x1b[2J */ float diffuse = max(dot(n, lightDr)") +
        "#beginglsl codeblock \x1b[31mred\n#endglsl\n#beginglsl codeblock \x1b[31mred\n#endglsl\n";
    WriteFile("Kelmira.glsl", file);
    testing::internal::CaptureStderr();
    const std::string out = StdoutOf([] { ReloadShaderFile(glfwGetTime()); });
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(err, "GlShaderMgr::AllocateShdrInfo: Duplicated shader code block name `\\x1b[31mred'.\n"
                   "     Error on line " +
                       std::to_string(NumLines(file) - 1) + " of Kelmira.glsl.\n");
    EXPECT_FALSE(HoldsControlBytes(out)) << out;
    const std::vector<std::string> lines = Lines(out);
    ASSERT_GE(lines.size(), 4u) << out;
    EXPECT_EQ(lines[0], "Kelmira.glsl has errors: the running shaders are kept.");
    const std::string number = std::to_string(LineOf(file, "lightDr"));
    EXPECT_EQ(lines[1].rfind("Kelmira.glsl:" + PlaceOf(file, plainVertex, "lightDr") + ": error: 'lightDr'", 0), 0u)
        << lines[1];
    const std::string quoted = " " + number + " | ";
    EXPECT_EQ(lines[2], quoted + "    /* \\x1b]0;owned\\x07\\x1b[2J */ float diffuse = max(dot(n, lightDr), 0.0);");
    EXPECT_EQ(lines[3], std::string(number.size() + 2, ' ') + "| " +
                            std::string(lines[2].find("lightDr") - quoted.size(), ' ') + "^~~~~~~");

    std::vector<std::string> expected = Lines(err);
    expected.insert(expected.end(), lines.begin() + 1, lines.end());
    EXPECT_EQ(GetShaderFileStatus().errors, expected) << "the status as the console printed it";
}

// A uniform declared with two types fails the link, which names no place:
// the module names both declarations instead of the link log.
TEST_F(ShaderReloadTest, AUniformOfTwoTypesIsReportedAtBothDeclarations) {
    ASSERT_NO_FATAL_FAILURE(UseOwnDirectory());
    const char* const normalsVertex = "vertexShader_PosColorNormalInfo\n";
    const std::string file = Replaced(shipped, "uniform mat4 modelviewMatrix;\n\nout VertexData",
                                      "uniform mat4 modelviewMatrix;\nuniform float drawEdges;\n\nout VertexData");
    WriteFile("Kelmira.glsl", file);
    const GLuint normals = programNormals;
    bool replaced = true;
    const std::vector<std::string> out = Lines(StdoutOf([&] { replaced = ReloadShaderFile(glfwGetTime()); }));
    EXPECT_FALSE(replaced);
    EXPECT_EQ(programNormals, normals);
    const std::string vertexLine = std::to_string(LineOf(file, "uniform float drawEdges"));
    const std::string geometryLine = std::to_string(LineOf(file, "uniform int drawEdges"));
    ASSERT_EQ(out.size(), 7u) << "the headline and each declaration's report";
    EXPECT_EQ(out[0], "Kelmira.glsl has errors: the running shaders are kept.");
    EXPECT_EQ(out[1], "Kelmira.glsl:" + PlaceOf(file, normalsVertex, "drawEdges") +
                          ": error: the uniform 'drawEdges' is a float here, but the geometry shader declares it an "
                          "int (line " + geometryLine +
                          "): give it one type in both (block vertexShader_PosColorNormalInfo)");
    EXPECT_EQ(out[4], "Kelmira.glsl:" + PlaceOf(file, "geomShaderNormals\n", "drawEdges") +
                          ": error: the uniform 'drawEdges' is an int here, but the vertex shader declares it a float "
                          "(line " + vertexLine + "): give it one type in both (block geomShaderNormals)");
    for (const std::string& line : out) {
        EXPECT_EQ(line.find("declared as type"), std::string::npos) << "the link log's words: " << line;
    }
}

// A whole number where a float is needed: the desktop builds it, and a
// reload says, as a warning after the headline, what the page will refuse.
TEST_F(ShaderReloadTest, AWholeNumberForAFloatIsAWarningOfTheReload) {
    ASSERT_NO_FATAL_FAILURE(UseOwnDirectory());
    const std::string file = Replaced(shipped, "(1.0 - ambient)", "(1 - ambient)");
    WriteFile("Kelmira.glsl", file);
    bool replaced = false;
    const std::string out = StdoutOf([&] { replaced = ReloadShaderFile(glfwGetTime()); });
    EXPECT_TRUE(replaced);
    const std::string line = std::to_string(LineOf(file, "(1 - ambient)"));
    const std::string place = PlaceOf(file, plainVertex, "1 - ambient");
    const std::string quoted = "    theColor = vertColor * (ambient + (1 - ambient) * diffuse);";
    EXPECT_EQ(out, reloaded + "Kelmira.glsl:" + place +
                       ": warning: '1' is a whole number where a float is needed: GLSL ES (the page, WebGL, phones) "
                       "needs '1.0' here (block vertexShader_PosColorOnly2)\n" +
                       " " + line + " | " + quoted + "\n" + std::string(line.size() + 2, ' ') + "| " +
                       std::string(quoted.find("1 -"), ' ') + "^\n");
    const ShaderFileStatus& status = GetShaderFileStatus();
    EXPECT_FALSE(status.hasErrors);
    ASSERT_EQ(status.diagnostics.size(), 1u);
    EXPECT_EQ(status.diagnostics[0].severity, "warning");
}

// The file as a Windows editor saves "Unicode": no block is found in it, and
// the report says why instead of naming every block as missing.
TEST_F(ShaderReloadTest, AFileSavedAsUtf16OrUtf32IsNamedSo) {
    ASSERT_NO_FATAL_FAILURE(UseOwnDirectory());
    struct Case {
        std::size_t width;
        bool bigEndian;
        bool mark;
        const char* words;
    };
    for (const Case c : {Case{2, false, true, "saved as UTF-16: save it as UTF-8"},
                         Case{2, true, false, "saved as UTF-16: save it as UTF-8"},
                         Case{4, false, true, "saved as UTF-32: save it as UTF-8"}}) {
        WriteFile("Kelmira.glsl", Widened(shipped, c.width, c.bigEndian, c.mark));
        const GLuint plain = programPlain;
        testing::internal::CaptureStderr();
        bool replaced = true;
        const std::string out = StdoutOf([&] { replaced = ReloadShaderFile(glfwGetTime()); });
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(replaced);
        EXPECT_EQ(programPlain, plain);
        EXPECT_EQ(err.rfind("GlShaderMgr::LoadShaderSource: File contained no #beginglsl line!\n", 0), 0u) << err;
        EXPECT_EQ(out, std::string("Kelmira.glsl has errors: the running shaders are kept.\nKelmira.glsl: error: ") +
                           c.words + "\n");
    }
}

}  // namespace

// Start-up keeps its own texts and builds what it builds; text that would
// crash the driver is never handed to it. Kelmira's console then says only
// that; the module's whole report is in the status (the Lab prints it).
struct StartUpCase {
    const char* name;
    std::string (*edit)(const std::string& shipped);
    bool plainBuilt;
    bool normalsBuilt;
    const char* report;   // in the status's lines; "" for none
    bool printed;         // and in the first of the last lines of stdout
};

void PrintTo(const StartUpCase& c, std::ostream* os) { *os << c.name; }

std::string LongExpression(const std::string& s) {
    std::string terms = "0.3";
    for (int i = 1; i < 20000; ++i) {
        terms += "+0.0";
    }
    return Replaced(s, "const float normalLength = 0.3;", "const float normalLength = " + terms + ";");
}

// Brackets nested deeper than a reload takes: the driver compiles them, so
// start-up hands them to it as it always did.
std::string DeepBrackets(const std::string& s) {
    return Replaced(s, "const float normalLength = 0.3;",
                    "const float normalLength = " + std::string(1500, '(') + "0.3" + std::string(1500, ')') + ";");
}

const StartUpCase startUpCases[] = {
    {"Shipped", Shipped, true, true, "", false},
    {"VaryingRenamed",
     [](const std::string& s) {
         return ReplacedAll(s, s.find(plainVertex), s.find("#endglsl\n", s.find(plainVertex)), "theColor", "theColour");
     },
     true, true, "the fragment shader reads 'theColor', which the vertex shader does not write", false},
    {"ExpressionTooLong", LongExpression, true, false, "this statement has 20000 operators", true},
    {"BracketsDeepForAReload", DeepBrackets, true, true, "", false},
    // Built by the desktop, refused by GLSL ES: a reload's warning, never a word of Kelmira's start-up.
    {"WholeNumberForAFloat", [](const std::string& s) { return Replaced(s, "(1.0 - ambient)", "(1 - ambient)"); }, true,
     true, "", false},
    // Said after start-up's own texts, as a block kept from the driver is.
    {"SavedAsUtf16", [](const std::string& s) { return Widened(s, 2, false, true); }, false, false,
     "saved as UTF-16: save it as UTF-8", true},
};

class StartUpReport : public StartUpIn, public testing::WithParamInterface<StartUpCase> {};

TEST_P(StartUpReport, ComesAfterTheStartUpsOwnTexts) {
    const StartUpCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartWith(c.edit(ReadFile(KELMIRA_ASSETS_DIR "/Kelmira.glsl"))));
    EXPECT_EQ(programPlain != 0, c.plainBuilt);
    EXPECT_EQ(programNormals != 0, c.normalsBuilt);
    const std::string& out = SetupOutput();
    const std::vector<std::string> lines = Lines(out);
    if (std::string(c.report).empty()) {
        EXPECT_EQ(out.find("Kelmira.glsl:"), std::string::npos) << out;
        EXPECT_FALSE(GetShaderFileStatus().hasErrors);
        return;
    }
    EXPECT_TRUE(GetShaderFileStatus().hasErrors);
    const std::vector<std::string>& status = GetShaderFileStatus().errors;
    EXPECT_TRUE(std::any_of(status.begin(), status.end(),
                            [&](const std::string& line) { return line.find(c.report) != std::string::npos; }));
    if (!c.printed) {
        EXPECT_EQ(out.find("Kelmira.glsl:"), std::string::npos) << "Kelmira's start-up prints its compiler's logs alone: " << out;
        return;
    }
    std::size_t first = lines.size();
    for (std::size_t i = 0; i < lines.size() && first == lines.size(); ++i) {
        first = lines[i].rfind("Kelmira.glsl:", 0) == 0 ? i : first;
    }
    ASSERT_LT(first, lines.size()) << out;
    EXPECT_NE(lines[first].find(c.report), std::string::npos) << lines[first];
    EXPECT_LE(lines.size() - first, 4u) << "the report comes last, and short: " << out;
}

INSTANTIATE_TEST_SUITE_P(Cases, StartUpReport, testing::ValuesIn(startUpCases),
                         [](const testing::TestParamInfo<StartUpCase>& info) { return std::string(info.param.name); });
