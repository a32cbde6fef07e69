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
        ASSERT_EQ(StdoutOf([] { ReloadShaderFile(); }), "Kelmira.glsl reloaded: both shader programs rebuilt.\n");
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
    EXPECT_EQ(StdoutOf([&] { replaced = ReloadShaderFile(); }),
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

// A change is taken once two looks, at least 0.2 s apart, saw the same file;
// looks are 0.25 s apart, and a poll between them looks at nothing.
TEST_F(ShaderReloadTest, SavedEditIsTakenOnceTheFileHasSettled) {
    ASSERT_NO_FATAL_FAILURE(UseOwnDirectory());
    Press(GLFW_KEY_W);  // filled, so the floor's colour shows
    const auto before = Pictures();
    const std::string swapped = Replaced(shipped, "vec4(theColor, 1.0)", "vec4(theColor.bgr, 1.0)");
    const double base = glfwGetTime() + 1000;

    WriteFile("Kelmira.glsl", swapped);
    EXPECT_EQ(PollAt(base, {0.0, 0.1, 0.2}), (std::vector<std::string>{"", "", ""})) << "seen once, not yet settled";
    WriteFile("Kelmira.glsl", swapped + "\nstill typing\n");  // changes again before it settles
    EXPECT_EQ(PollAt(base, {0.25}), (std::vector<std::string>{""}));
    EXPECT_EQ(PollAt(base, {0.5, 0.75, 1.0, 5.0}), (std::vector<std::string>{reloaded, "", "", ""}));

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

// Broken by rename, removed, put back: each change gives its one line.
TEST_F(ShaderReloadTest, RenamedRemovedAndRestoredFilesAreEachReportedOnce) {
    ASSERT_NO_FATAL_FAILURE(UseOwnDirectory());
    const GLuint plain = programPlain;
    const GLuint normals = programNormals;
    const std::string broken = Replaced(shipped, "vec4(theColor, 1.0)", "vec4(theColour, 1.0)");
    const std::string wrongLine = "Kelmira.glsl:" + std::to_string(LineOf(broken, "theColour")) + ":";
    double base = glfwGetTime() + 1000;

    ASSERT_NO_FATAL_FAILURE(WriteByRename(broken));
    std::vector<std::string> out = PollAt(base, {0.0, 0.25, 0.5});
    EXPECT_EQ(out[0], "");
    EXPECT_NE(out[1].find("\nKelmira.glsl has errors: the running shaders are kept.\n" + wrongLine), std::string::npos)
        << out[1];
    EXPECT_EQ(out[2], "");
    EXPECT_EQ(programPlain, plain);
    EXPECT_EQ(programNormals, normals);

    base += 10;
    ASSERT_EQ(std::remove("Kelmira.glsl"), 0);
    EXPECT_EQ(PollAt(base, {0.0, 0.25, 0.5}),
              (std::vector<std::string>{"", "Kelmira.glsl is missing: the running shaders are kept.\n", ""}));
    base += 10;
    WriteFile("Kelmira.glsl", shipped);
    EXPECT_EQ(PollAt(base, {0.0, 0.25, 0.5}), (std::vector<std::string>{"", reloaded, ""}));
    EXPECT_NE(programPlain, plain);
    EXPECT_NE(programNormals, normals);
    EXPECT_FALSE(GetShaderFileStatus().hasErrors);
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

struct BrokenCase {
    const char* name;
    // The shipped text made into the broken file; "" for no file at all,
    // "<dir>" for a directory by the file's name.
    std::string (*edit)(const std::string& shipped);
    // What the shader manager prints on standard error, exactly.
    std::string (*managerStderr)(const std::string& file);
    // For a compile error: text on the line the first error names, and the
    // block that line ends with. Null when the case has none.
    const char* errorOn;
    const char* errorBlock;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

const BrokenCase brokenCases[] = {
    {"SharedFragmentShaderDoesNotCompile",
     [](const std::string& s) { return Replaced(s, "vec4(theColor, 1.0)", "vec4(theColour, 1.0)"); }, NoStderr,
     "theColour", "fragmentShader_simple"},
    {"GeometryShaderDoesNotCompile",
     [](const std::string& s) { return Replaced(s, "theColor = normalColor;", "theColor = normalColour;"); }, NoStderr,
     "normalColour", "geomShaderNormals"},
    {"NormalsProgramDoesNotLink",  // a function declared and called, never defined
     [](const std::string& s) {
         return Replaced(Replaced(s, "float SignedArea()", "float Undefined(vec2 a, vec2 b);\nfloat SignedArea()"),
                         "return a.x * b.y - a.y * b.x;", "return Undefined(a, b);");
     },
     NoStderr, nullptr, nullptr},
    {"BlockNotClosed", [](const std::string& s) { return s.substr(0, s.rfind("#endglsl")); },
     [](const std::string& f) {
         return "GlShaderMgr::LoadShaderSource: Unexpected EOF encountered, missing #endglsl.\n"
                "     Error on line " +
             std::to_string(NumLines(f) + 1) + " of Kelmira.glsl.\n";
     },
     nullptr, nullptr},
    {"BlockBeginsInsideABlock",
     [](const std::string& s) {
         return Replaced(s, "geomShaderNormals\n", "geomShaderNormals\n#beginglsl codeblock x\n");
     },
     [](const std::string& f) {
         return "GlShaderMgr::LoadShaderSource: Unexpected #beginglsl while reading source code.\n"
                "     Error on line " +
             std::to_string(LineOf(f, "codeblock x")) + " of Kelmira.glsl.\n";
     },
     nullptr, nullptr},
    {"BlockNameDuplicated",
     [](const std::string& s) {
         return Replaced(s, "geometryshader geomShaderNormals", "geometryshader fragmentShader_simple");
     },
     [](const std::string& f) {
         return "GlShaderMgr::AllocateShdrInfo: Duplicated shader code block name `fragmentShader_simple'.\n"
                "     Error on line " +
             std::to_string(LineOf(f, "geometryshader fragmentShader_simple")) + " of Kelmira.glsl.\n";
     },
     nullptr, nullptr},
    {"BlockNameMissing",
     [](const std::string& s) {
         return Replaced(s, "geometryshader geomShaderNormals", "geometryshader geomShaderNormal");
     },
     [](const std::string&) {
         return std::string("GlShaderMgr::CompileShader: No shader with name 'geomShaderNormals.\n");
     },
     nullptr, nullptr},
    {"FileMissing", [](const std::string&) { return std::string(); }, NoStderr, nullptr, nullptr},
    {"FileIsADirectory", [](const std::string&) { return std::string("<dir>"); }, NoStderr, nullptr, nullptr},
};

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
    ASSERT_EQ(std::remove("Kelmira.glsl"), 0);
    if (file == "<dir>") {
        ASSERT_EQ(mkdir("Kelmira.glsl", 0700), 0);
    } else if (!file.empty()) {
        WriteFile("Kelmira.glsl", file);
    }

    bool replaced = true;
    std::string out;
    std::string err;
    {
        CreationSpy created;
        CreationSpy::shaders.clear();
        CreationSpy::programs.clear();
        testing::internal::CaptureStderr();
        out = StdoutOf([&] { replaced = ReloadShaderFile(); });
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
    if (file.empty() || file == "<dir>") {
        const std::string line = file.empty() ? "Kelmira.glsl is missing: the running shaders are kept."
                                              : "Kelmira.glsl cannot be read: the running shaders are kept.";
        EXPECT_EQ(out, line + "\n");
        EXPECT_EQ(status.errors, std::vector<std::string>{line});
        return;
    }
    // The status: the manager's lines as printed, then the compiler's; the
    // console ends with the headline and the compiler's lines.
    const std::vector<std::string> managerLines = Lines(err);
    ASSERT_GE(status.errors.size(), managerLines.size());
    EXPECT_EQ(std::vector<std::string>(status.errors.begin(), status.errors.begin() + managerLines.size()),
              managerLines);
    const std::vector<std::string> compilerLines(status.errors.begin() + managerLines.size(), status.errors.end());
    EXPECT_NE(managerLines.empty(), compilerLines.empty()) << "either the file's structure or its GLSL";
    std::string tail = "Kelmira.glsl has errors: the running shaders are kept.\n";
    for (const std::string& line : compilerLines) {
        tail += line + "\n";
    }
    ASSERT_GE(out.size(), tail.size()) << out;
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
    if (c.errorOn != nullptr) {
        ASSERT_FALSE(compilerLines.empty());
        const std::string& first = compilerLines[0];
        const std::string start = "Kelmira.glsl:" + std::to_string(LineOf(file, c.errorOn)) + ":";
        EXPECT_EQ(first.rfind(start, 0), 0u) << first;
        EXPECT_NE(first.find(": error: "), std::string::npos) << first;
        const std::string block = std::string(" (block ") + c.errorBlock + ")";
        EXPECT_EQ(first.substr(first.size() - std::min(first.size(), block.size())), block) << first;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenFile, testing::ValuesIn(brokenCases),
                         [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

}  // namespace
