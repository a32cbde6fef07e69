// Compiling and linking against the real GL. Every test starts from an empty
// registry (ClearShdrInfo) and loads the blocks it needs.
#include "GlHook.h"
#include "GlShaderMgr.h"
#include "GlTestContext.h"
#include "OffscreenTarget.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Plain globals, because a GL entry point carries no context argument through which a replacement
// could reach the fixture.
int createShaderCalls = 0;
int shaderSourceCalls = 0;
int compileShaderCalls = 0;
int createProgramCalls = 0;

// Each replacement counts and then passes the call to the real entry point kept by its hook, so
// shaders and programs are still made as usual. Calling the GLEW name here instead would land in
// the replacement again.
GLuint GLAPIENTRY CountCreateShader(GLenum type) {
    ++createShaderCalls;
    return ScopedGlHook<__glewCreateShader>::Real()(type);
}
void GLAPIENTRY CountShaderSource(GLuint s, GLsizei n, const GLchar* const* src, const GLint* len) {
    ++shaderSourceCalls;
    ScopedGlHook<__glewShaderSource>::Real()(s, n, src, len);
}
void GLAPIENTRY CountCompileShader(GLuint s) {
    ++compileShaderCalls;
    ScopedGlHook<__glewCompileShader>::Real()(s);
}
GLuint GLAPIENTRY CountCreateProgram() {
    ++createProgramCalls;
    return ScopedGlHook<__glewCreateProgram>::Real()();
}

// Counts the calls that make or compile GL objects while it lives.
struct CountingHooks {
    ScopedGlHook<__glewCreateShader> createShader{CountCreateShader};
    ScopedGlHook<__glewShaderSource> shaderSource{CountShaderSource};
    ScopedGlHook<__glewCompileShader> compileShader{CountCompileShader};
    ScopedGlHook<__glewCreateProgram> createProgram{CountCreateProgram};
};

class ShaderGl : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure inside a called function ends only that function, so it is checked for
        // here before anything uses GL.
        RequireGlContext();
        if (HasFatalFailure()) {
            return;
        }
        // The registry is static and outlives a test; without this, blocks and cached handles of
        // the test before would still be found.
        GlShaderMgr::ClearShdrInfo();
        ResetCounts();
        hooks.emplace();  // after the context: the hooks keep GLEW's entry points
    }
    void TearDown() override {
        // The hooks go first, then an error that the test left in GL makes it fail.
        hooks.reset();
        EXPECT_EQ(DrainGlErrors(), 0);
    }
    static void ResetCounts() { createShaderCalls = shaderSourceCalls = compileShaderCalls = createProgramCalls = 0; }
    // Counts shader calls only: a compile adds 3, one each for create, source and compile;
    // programs are counted apart.
    static int GlShaderCalls() { return createShaderCalls + shaderSourceCalls + compileShaderCalls; }

    // Captures stderr so that the loader's message appears in the failure. The capture is ended
    // before the assertion, which returns on failure and would otherwise leave it running. That
    // return leaves only this helper, not the calling test.
    static void LoadBlocks(const std::string& text) {
        testing::internal::CaptureStderr();
        const bool ok = GlShaderMgr::LoadShaderText(text, "test.glsl");
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ok) << err;
    }

    static void LoadShippedFile() {
        testing::internal::CaptureStderr();
        const bool ok = GlShaderMgr::LoadShaderSource(KELMIRA_ASSETS_DIR "/Kelmira.glsl");
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ok) << err;
        EXPECT_EQ(err, "");
    }

    // The pointers refer to the strings in names, which live until the call returns. An empty list
    // is passed on as count 0.
    static GLuint Compile(const std::vector<std::string>& names) {
        std::vector<const char*> ptrs;
        for (const std::string& n : names) {
            ptrs.push_back(n.c_str());
        }
        return GlShaderMgr::CompileShader(static_cast<int>(ptrs.size()), ptrs.data());
    }

    // Handle stored with the named block; 0 while it has no compiled shader. The name must be
    // loaded, as the lookup's result is not checked here.
    static GLuint CachedHandle(const std::string& name) {
        return GlShaderMgr::GetShdrInfo(GlShaderMgr::FindShdrInfo(name)).compiledShader;
    }

    // Optional, since the fixture object is constructed before SetUp has a context for the hooks
    // to read entry points from.
    std::optional<CountingHooks> hooks;
};

const char* const vertexBody =
    "#version 330 core\n"
    "layout (location = 0) in vec3 pos;\n"
    "void main() { gl_Position = vec4(pos, 1.0); }\n";
const char* const fragmentBody =
    "#version 330 core\n"
    "out vec4 color;\n"
    "void main() { color = vec4(1.0); }\n";

// The body has to end in a newline, or #endglsl would not start a line of its own.
std::string Block(const char* type, const char* name, const std::string& body) {
    return std::string("#beginglsl ") + type + " " + name + "\n" + body + "#endglsl\n";
}

bool StartsWith(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

// The size test comes first: with a longer tail the unsigned subtraction would wrap round and
// compare would throw.
bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(ShaderGl, ShippedFileBuildsBothProgramsWithTheirUniforms) {
    // Both streams stay captured over loading, compiling and linking, and are ended before the
    // first assertion, so a failure cannot leave a capture open. A build without errors must print
    // nothing.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const bool loaded = GlShaderMgr::LoadShaderSource(KELMIRA_ASSETS_DIR "/Kelmira.glsl");
    const char* const names[] = {"vertexShader_PosColorOnly2", "fragmentShader_simple",
                                 "vertexShader_PosColorNormalInfo", "geomShaderNormals"};
    const GLenum types[] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, GL_VERTEX_SHADER, GL_GEOMETRY_SHADER};
    GLuint shaders[4] = {};
    for (int i = 0; i < 4; ++i) {
        shaders[i] = GlShaderMgr::CompileShader(1, &names[i]);
    }
    const GLuint plainShaders[] = {shaders[0], shaders[1]};
    // shaders[1], the fragment shader, is linked into both programs; each list holds one shader of
    // a type.
    const GLuint normalShaders[] = {shaders[2], shaders[3], shaders[1]};
    const GLuint plain = GlShaderMgr::LinkShaderProgram(2, plainShaders);
    const GLuint normals = GlShaderMgr::LinkShaderProgram(3, normalShaders);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(loaded) << err;
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(shaders[i], 0u) << names[i];
        GLint type = 0;
        glGetShaderiv(shaders[i], GL_SHADER_TYPE, &type);
        EXPECT_EQ(static_cast<GLenum>(type), types[i]) << names[i];
    }
    ASSERT_NE(plain, 0u);
    ASSERT_NE(normals, 0u);
    // The list may already hold programs of earlier tests, so only its last two entries are
    // compared, in link order.
    const std::vector<GLuint>& linked = GlShaderMgr::LinkedPrograms();
    ASSERT_GE(linked.size(), 2u);
    EXPECT_EQ(linked[linked.size() - 2], plain);
    EXPECT_EQ(linked.back(), normals);
    for (const char* u : {"projectionMatrix", "modelviewMatrix"}) {
        EXPECT_GE(glGetUniformLocation(plain, u), 0) << u;
        EXPECT_GE(glGetUniformLocation(normals, u), 0) << u;
    }
    for (const char* u : {"drawEdges", "cullBackFaces"}) {
        EXPECT_GE(glGetUniformLocation(normals, u), 0) << u;
    }
}

TEST_F(ShaderGl, SecondRequestReturnsCachedHandleWithoutGlCalls) {
    LoadBlocks(Block("fragmentshader", "fs", fragmentBody));
    const GLuint first = Compile({"fs"});
    ASSERT_NE(first, 0u);
    EXPECT_EQ(CachedHandle("fs"), first);
    EXPECT_EQ(GlShaderCalls(), 3);
    ResetCounts();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Compile({"fs"}), first);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(GlShaderCalls(), 0);
}

TEST_F(ShaderGl, FailedCompilePrintsLogAndIsRetriedOnNextRequest) {
    LoadBlocks(Block("vertexshader", "vs", "#version 330 core\nvoid main() { undeclared = 1; }\n"));
    // Empties the list of failures that earlier tests may have left, so that it can later be
    // compared with exactly the two made here.
    GlShaderMgr::TakeFailedShaders();
    std::vector<GLuint> failed;
    for (int attempt = 0; attempt < 2; ++attempt) {
        ResetCounts();
        testing::internal::CaptureStdout();
        EXPECT_EQ(Compile({"vs"}), 0u);
        const std::string out = testing::internal::GetCapturedStdout();
        // The log in the middle is the driver's and differs between drivers, so only the text
        // around it is compared, and the length shows that something stands between.
        EXPECT_TRUE(StartsWith(out, "ERROR::Shader compilation failed!\n")) << out;
        EXPECT_TRUE(EndsWith(out, "\n\n   Above errors from compiling: vs.\n")) << out;
        EXPECT_GT(out.size(),
                  std::string("ERROR::Shader compilation failed!\n\n   Above errors from compiling: vs.\n").size())
            << "the log itself is missing";
        EXPECT_EQ(createShaderCalls, 1) << attempt;
        EXPECT_EQ(CachedHandle("vs"), 0u);
        // Not deleted, and noted for a reload to read and delete.
        const GLuint shader = GlShaderMgr::GetShdrInfo(GlShaderMgr::FindShdrInfo("vs")).failedShader;
        EXPECT_TRUE(glIsShader(shader));
        failed.push_back(shader);
    }
    // The first shader object still exists when the second is made, so GL cannot give out the same
    // name twice.
    EXPECT_NE(failed[0], failed[1]);
    EXPECT_EQ(GlShaderMgr::TakeFailedShaders(), failed);
    EXPECT_TRUE(GlShaderMgr::TakeFailedShaders().empty()) << "handed over once";
}

TEST_F(ShaderGl, CodeblockThenTypedBlockCompileInListOrderAndCacheInTypedBlock) {
    // The version line lives in the codeblock: reversed order cannot compile.
    const std::string shared = "#version 330 core\nvec4 Tint() { return vec4(0.5); }\n";
    const std::string user = "out vec4 color;\nvoid main() { color = Tint(); }\n";
    // 'other' repeats the body of 'fs' because 'fs' holds a cached shader by the time the reversed
    // list is tried, and a cached handle could hide the failure.
    LoadBlocks(Block("codeblock", "cb", shared) + Block("fragmentshader", "fs", user) +
               Block("fragmentshader", "other", user));
    const GLuint shader = Compile({"cb", "fs"});
    ASSERT_NE(shader, 0u);
    EXPECT_EQ(CachedHandle("fs"), shader);
    EXPECT_EQ(CachedHandle("cb"), 0u);
    std::vector<char> text(shared.size() + user.size() + 1);
    glGetShaderSource(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
    // The blocks are joined with nothing between them, so each body has to bring its own final
    // newline.
    EXPECT_EQ(std::string(text.data()), shared + user);

    // Reversed order fails, and the trailer names the whole list.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Compile({"other", "cb"}), 0u);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(EndsWith(out, "   Above errors from compiling: other, cb.\n")) << out;
}

// Both lists end in the same codeblock. A cache kept on the last block would answer the second
// request with the vertex shader, hence the check of the type; the tail is a comment, so it
// compiles in either stage.
TEST_F(ShaderGl, CacheNeverHandsOutShaderOfAnotherTypeWhenCodeblockIsLast) {
    const std::string tail = "// shared tail\n";
    LoadBlocks(Block("vertexshader", "vs", vertexBody) + Block("fragmentshader", "fs", fragmentBody) +
               Block("codeblock", "cb", tail));
    const GLuint vs = Compile({"vs", "cb"});
    const GLuint fs = Compile({"fs", "cb"});
    ASSERT_NE(vs, 0u);
    ASSERT_NE(fs, 0u);
    EXPECT_NE(vs, fs);
    GLint type = 0;
    glGetShaderiv(fs, GL_SHADER_TYPE, &type);
    EXPECT_EQ(type, GL_FRAGMENT_SHADER);
    EXPECT_EQ(CachedHandle("cb"), 0u);
}

TEST_F(ShaderGl, RefusedListsReportOnStderrAndMakeNoGlCall) {
    LoadBlocks(Block("codeblock", "cb", "// nothing\n") + Block("vertexshader", "vs", vertexBody) +
               Block("vertexshader", "vs2", vertexBody) + Block("fragmentshader", "fs", fragmentBody));
    // Compiled beforehand so that 'vs' has a cached handle: a list such as vs, vs must be refused
    // all the same and not answered from the cache.
    ASSERT_NE(Compile({"vs"}), 0u);
    const std::string twoTyped =
        "GlShaderMgr::CompileShader: Found two code blocks specifying shader type: should be exactly one!\n";
    const struct {
        std::vector<std::string> names;
        std::string err;
    } refusals[] = {
        {{"cb"}, "GlShaderMgr::CompileShader: No code block specifies the shader type. Unable to compile!\n"},
        {{}, "GlShaderMgr::CompileShader: No code block specifies the shader type. Unable to compile!\n"},
        {{"vs", "fs"}, twoTyped},
        {{"vs", "vs2"}, twoTyped},
        {{"vs", "vs"}, twoTyped},
        {{"missing"}, "GlShaderMgr::CompileShader: No shader with name 'missing.\n"},
        {{"vs", "CB"}, "GlShaderMgr::CompileShader: No shader with name 'CB.\n"},  // names keep their case
    };
    for (const auto& r : refusals) {
        ResetCounts();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(Compile(r.names), 0u);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), r.err);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(GlShaderCalls(), 0);
    }
}

TEST_F(ShaderGl, LinkValidationFailuresCreateNoProgram) {
    LoadBlocks(Block("vertexshader", "vs", vertexBody) + Block("fragmentshader", "fs", fragmentBody) +
               Block("fragmentshader", "fs2", fragmentBody));
    const GLuint vs = Compile({"vs"});
    const GLuint fs = Compile({"fs"});
    const GLuint fs2 = Compile({"fs2"});
    const GLuint bad = glCreateShader(GL_FRAGMENT_SHADER);  // never compiled
    ASSERT_NE(vs, 0u);
    ASSERT_NE(fs, 0u);
    ASSERT_NE(fs2, 0u);
    const std::string invalid = "ERROR: Shader is not valid or did not compile. \n";
    const std::string sameType = "ERROR: Cannot link with two shaders of the same type!\n";
    // A zero handle, a shader object without a compile and a number that names no shader share one
    // message. In fs, vs, fs the equal types are not neighbours, so a check of adjacent shaders
    // alone would miss them.
    const struct {
        std::vector<GLuint> shaders;
        std::string out;
    } refusals[] = {
        {{vs, 0}, invalid},        {{vs, bad}, invalid},     {{vs, 12345}, invalid},
        {{vs, fs, fs2}, sameType}, {{fs, vs, fs}, sameType},
    };
    const std::size_t linkedBefore = GlShaderMgr::LinkedPrograms().size();
    for (const auto& r : refusals) {
        ResetCounts();
        testing::internal::CaptureStdout();
        EXPECT_EQ(GlShaderMgr::LinkShaderProgram(static_cast<int>(r.shaders.size()), r.shaders.data()), 0u);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), r.out);
        // The list is checked before glCreateProgram, so a refusal leaves no program object
        // behind.
        EXPECT_EQ(createProgramCalls, 0);
    }
    EXPECT_EQ(GlShaderMgr::LinkedPrograms().size(), linkedBefore);
    DrainGlErrors();  // glIsShader(12345) is fine, but stay clean for TearDown
}

TEST_F(ShaderGl, VertexGeometryFragmentLinkAndAppend) {
    const std::string geom =
        "#version 330 core\nlayout (triangles) in;\nlayout (line_strip, max_vertices = 3) out;\n"
        "void main() { for (int i = 0; i < 3; i++) { gl_Position = gl_in[i].gl_Position; EmitVertex(); } }\n";
    LoadBlocks(Block("vertexshader", "vs", vertexBody) + Block("geometryshader", "gs", geom) +
               Block("fragmentshader", "fs", fragmentBody));
    const GLuint shaders[] = {Compile({"vs"}), Compile({"gs"}), Compile({"fs"})};
    const std::size_t linkedBefore = GlShaderMgr::LinkedPrograms().size();
    ResetCounts();
    testing::internal::CaptureStdout();
    const GLuint program = GlShaderMgr::LinkShaderProgram(3, shaders);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(program, 0u);
    EXPECT_EQ(createProgramCalls, 1);
    // Asserted, not merely expected, because back() on an empty list is undefined.
    ASSERT_EQ(GlShaderMgr::LinkedPrograms().size(), linkedBefore + 1);
    EXPECT_EQ(GlShaderMgr::LinkedPrograms().back(), program);
    GLint attached = 0;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 3);
}

TEST_F(ShaderGl, FailedLinkPrintsLogAndKeepsProgramObject) {
    // Declared but never defined: compiles, fails only at link time.
    const std::string fs = "#version 330 core\nout vec4 color;\nvec4 Missing();\nvoid main() { color = Missing(); }\n";
    LoadBlocks(Block("vertexshader", "vs", vertexBody) + Block("fragmentshader", "fs", fs));
    const GLuint shaders[] = {Compile({"vs"}), Compile({"fs"})};
    ASSERT_NE(shaders[0], 0u);
    ASSERT_NE(shaders[1], 0u);
    const std::size_t linkedBefore = GlShaderMgr::LinkedPrograms().size();
    testing::internal::CaptureStdout();
    EXPECT_EQ(GlShaderMgr::LinkShaderProgram(2, shaders), 0u);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(StartsWith(out, "ERROR: Shader program link failed!\n")) << out;
    EXPECT_GT(out.size(), std::string("ERROR: Shader program link failed!\n\n").size()) << "the log is missing";
    EXPECT_EQ(createProgramCalls, 1);
    // A failed link must not enter the list of linked programs; its handle goes to the separate
    // list of failures.
    EXPECT_EQ(GlShaderMgr::LinkedPrograms().size(), linkedBefore);
    const std::vector<GLuint> failed = GlShaderMgr::TakeFailedPrograms();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_TRUE(glIsProgram(failed[0])) << "the program object stays in GL";
}

// Draws one triangle with the shipped normals program into the target and
// counts yellow (normal) and white (edge) pixels.
struct LineCounts {
    int yellow;
    int white;
    // Neither black, yellow nor white; a pixel in the object's colour, about 153, 102, 255, would
    // land here.
    int other;
};

// The target has to be square: its width serves as the height too, in the viewport and in the
// read-back.
LineCounts DrawWithNormalsProgram(const OffscreenTarget& target, GLuint program, bool counterClockwise,
                                  int cullBackFaces, int drawEdges) {
    const int size = target.Width();
    GLuint vao = 0, vbo = 0;
    target.Bind();
    glViewport(0, 0, size, size);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);

    // The same three corners stand in both arrays, listed in reverse in cw, so only the winding
    // and with it the facing changes.
    const float ccw[] = {-0.5f, -0.5f, 0.0f, 0.5f, -0.5f, 0.0f, 0.0f, 0.5f, 0.0f};
    const float cw[] = {0.0f, 0.5f, 0.0f, 0.5f, -0.5f, 0.0f, -0.5f, -0.5f, 0.0f};
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof ccw, counterClockwise ? ccw : cw, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    // Attributes 1 and 2 have no array enabled, so all three vertices take these constant values:
    // here the colour.
    glVertexAttrib3f(1, 0.6f, 0.4f, 1.0f);
    glVertexAttrib3f(2, 1.0f, 0.0f, 0.0f);  // normals point right: visible on screen

    // Identity matrices make the positions clip coordinates: in a 64-pixel target x from -0.5 to
    // 0.5 covers pixels 16 to 48.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUseProgram(program);
    glUniformMatrix4fv(glGetUniformLocation(program, "projectionMatrix"), 1, GL_FALSE, identity);
    glUniformMatrix4fv(glGetUniformLocation(program, "modelviewMatrix"), 1, GL_FALSE, identity);
    glUniform1i(glGetUniformLocation(program, "cullBackFaces"), cullBackFaces);
    glUniform1i(glGetUniformLocation(program, "drawEdges"), drawEdges);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    // Four bytes a pixel keep each row a multiple of 4 long, so GL's default pack alignment adds
    // no padding.
    std::vector<unsigned char> pixels(size * size * 4);
    glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    LineCounts counts{0, 0, 0};
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        const int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
        if (r == 0 && g == 0 && b == 0) {
            continue;
        }
        // Wide thresholds allow for rounding: yellow is full red and green with almost no blue,
        // white has all three.
        if (r > 200 && g > 200 && b < 50) {
            ++counts.yellow;
        } else if (r > 200 && g > 200 && b > 200) {
            ++counts.white;
        } else {
            ++counts.other;
        }
    }
    glUseProgram(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    return counts;
}

TEST_F(ShaderGl, NormalsProgramDrawsNormalsEdgesAndCullsBackFaces) {
    LoadShippedFile();
    const GLuint shaders[] = {Compile({"vertexShader_PosColorNormalInfo"}), Compile({"geomShaderNormals"}),
                              Compile({"fragmentShader_simple"})};
    const GLuint program = GlShaderMgr::LinkShaderProgram(3, shaders);
    ASSERT_NE(program, 0u);
    OffscreenTarget target;
    std::string error;
    ASSERT_TRUE(target.Create(64, 64, error)) << error;
    // Yellow and white say whether such pixels must appear. The first two rows differ only in the
    // edge switch and the last two only in culling, so the empty picture of the third row is due
    // to culling and not to the winding alone.
    const struct {
        bool ccw;
        int cull;
        int edges;
        bool yellow;
        bool white;
    } cases[] = {
        {true, 1, 1, true, true},     // front face: normals and edges
        {true, 1, 0, true, false},    // edges off
        {false, 1, 1, false, false},  // back face while culling: nothing at all
        {false, 0, 1, true, true},    // back face, culling off
    };
    for (const auto& c : cases) {
        const LineCounts counts = DrawWithNormalsProgram(target, program, c.ccw, c.cull, c.edges);
        const std::string label =
            "ccw " + std::to_string(c.ccw) + " cull " + std::to_string(c.cull) + " edges " + std::to_string(c.edges);
        // Only presence is compared, since the number of pixels of a line depends on the
        // rasteriser.
        EXPECT_EQ(counts.yellow > 0, c.yellow) << label;
        EXPECT_EQ(counts.white > 0, c.white) << label;
        EXPECT_EQ(counts.other, 0) << label;
    }
}

// A driver that reports a failed compile with an empty log, or writes its
// whole buffer without a terminator.
GLint fakeLogLength = 0;

// Reports each compile as failed, with a log length the test chooses; other queries, such as the
// shader's type, reach the driver.
void GLAPIENTRY FakeGetShaderiv(GLuint shader, GLenum name, GLint* value) {
    if (name == GL_COMPILE_STATUS) {
        *value = 0;
    } else if (name == GL_INFO_LOG_LENGTH) {
        *value = fakeLogLength;
    } else {
        ScopedGlHook<__glewGetShaderiv>::Real()(shader, name, value);
    }
}
// Fills the whole size it is given and writes neither a terminator nor the length, so the caller
// must pass a size within its buffer and add the end itself.
void GLAPIENTRY FakeGetShaderInfoLog(GLuint, GLsizei size, GLsizei*, GLchar* log) {
    for (GLsizei i = 0; i < size; ++i) {
        log[i] = 'x';
    }
}

TEST_F(ShaderGl, OddInfoLogsPrintWithinTheirBuffer) {
    LoadBlocks(Block("fragmentshader", "fs", fragmentBody));
    // Length 5 must print five x and no stray character after them; 0 and a negative length must
    // print no log and must not become a huge buffer size.
    const struct {
        GLint length;
        std::string log;
    } logs[] = {{0, ""}, {5, "xxxxx"}, {-3, ""}};
    ScopedGlHook<__glewGetShaderiv> getShaderiv(FakeGetShaderiv);
    ScopedGlHook<__glewGetShaderInfoLog> getShaderInfoLog(FakeGetShaderInfoLog);
    for (const auto& l : logs) {
        fakeLogLength = l.length;
        testing::internal::CaptureStdout();
        // The source is valid and fails only through the faked status. A failure is not cached, so
        // each round compiles 'fs' anew.
        const GLuint shader = Compile({"fs"});
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(shader, 0u);
        EXPECT_EQ(out, "ERROR::Shader compilation failed!\n" + l.log + "\n   Above errors from compiling: fs.\n");
    }
}

}  // namespace
