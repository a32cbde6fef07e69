// Kelmira in the browser: the page's entry point. It starts on the programs'
// skeleton (Program.h) as Kelmira does, with its own parts (an opaque canvas,
// WebGL2's stand-ins), applies the address's keys, and hands the frame loop
// to the browser. The page's
// controls call the functions exported below, which call what the keys call.
#include "AppState.h"
#include "GlShaderMgr.h"
#include "ProbeSites.h"
#include "SceneCoverage.h"
#include "Camera.h"
#include "GlErrors.h"
#include "GlslEs.h"
#include "KeyControls.h"
#include "OrbitDrag.h"
#include "PageJson.h"
#include "PageOptions.h"
#include "PageProbe.h"
#include "PagePrograms.h"
#include "Program.h"
#include "SceneParts.h"
#include "ScenePick.h"
#include "SceneRender.h"
#include "SceneSetup.h"
#include "ShaderPrograms.h"
#include "ShaderReload.h"
#include "ShaderSourceFile.h"
#include "StartUp.h"
#include "StateReport.h"
#include "WebGl.h"

#include <GLFW/glfw3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* shaderFileName = "Kelmira.glsl";
constexpr const char* shaderTempName = "Kelmira.glsl.tmp";
// A page drawing a set number of frames draws them by timer, at this rate,
// so a browser on virtual time (a headless screenshot) runs them too; the
// interactive page draws at the display's rate.
constexpr int timedFramesPerSecond = 60;

// All of the page's own state.
struct PageState {
    GLFWwindow* window = nullptr;
    PageOptions options;
    std::string optionsError;  // a bad address: shown on the page, nothing drawn
    int framesDrawn = 0;
    double firstFrameTime = -1;  // emscripten_get_now() after the first frame, ms
    bool stopped = false;        // Escape, or the frames asked for are drawn
    bool closed = false;         // Escape: no key reaches the program after it
    OrbitDrag orbit;             // a drag or touch on the canvas
    std::string json;            // the last kelmira_state(), alive until the next
    std::string keysJson;        // kelmira_keys(), made once
    // The last frame's triangles under its pixels (kelmira_part_map), for
    // kelmira_pick, and the last pick's JSON.
    PickScene pickScene;
    PickRaster pickRaster;
    std::vector<unsigned char> partMap;
    std::string pickJson;
    std::string probeJson;  // the last kelmira_probe()
    // The next frame reads the GL errors: it is the first after start-up, a
    // key or a build. The others read none (each read waits for the GPU).
    bool readErrorsNextFrame = true;
};

PageState page;

// clang-format off
EM_JS(void, TellPage, (const char* what), {
    if (Module.kelmiraEvent) Module.kelmiraEvent(UTF8ToString(what));
});
// clang-format on

void AppendMatrix(std::string& out, const MatR4& m) {
    float columns[16];
    m.ToFloatColumns(columns);
    out += '[';
    for (int i = 0; i < 16; ++i) {
        if (i > 0) {
            out += ',';
        }
        AppendJsonNumber(out, static_cast<double>(columns[i]));
    }
    out += ']';
}

void AppendNumbers(std::string& out, const double* v, int count) {
    out += '[';
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            out += ',';
        }
        AppendJsonNumber(out, v[i]);
    }
    out += ']';
}

// Each part of the scene's table with its modelview, in table order.
void AppendParts(std::string& out) {
    out += ",\"parts\":[";
    bool first = true;
    for (const ScenePart& part : SceneParts()) {
        out += first ? "{\"name\":" : ",{\"name\":";
        first = false;
        AppendJsonString(out, part.name);
        out += ",\"modelview\":";
        AppendMatrix(out, PartModelview(part));
        out += '}';
    }
    out += ']';
}

// Each mesh of the scene's table with its size at the current resolution.
void AppendMeshes(std::string& out) {
    out += ",\"meshes\":[";
    bool first = true;
    for (const SceneMesh* mesh : SceneMeshes()) {
        const MeshSize size = mesh->size();
        out += first ? "{\"name\":" : ",{\"name\":";
        first = false;
        AppendJsonString(out, mesh->name);
        out += ",\"vertices\":" + std::to_string(size.vertices);
        out += ",\"triangles\":" + std::to_string(size.triangles) + "}";
    }
    out += ']';
}

// Each cause of the shader file's errors as data: its place (line and
// column from 1, 0 for none; endColumn one past the last byte named, 0 when
// unknown), severity, plain words, block, and what is folded into it.
void AppendDiagnostics(std::string& out, const std::vector<ShaderDiagnostic>& diagnostics) {
    out += '[';
    for (std::size_t i = 0; i < diagnostics.size(); ++i) {
        const ShaderDiagnostic& d = diagnostics[i];
        out += i == 0 ? "{\"line\":" : ",{\"line\":";
        out += std::to_string(d.line) + ",\"column\":" + std::to_string(d.column);
        out += ",\"endColumn\":" + std::to_string(d.endColumn) + ",\"severity\":";
        AppendJsonString(out, d.severity);
        out += ",\"message\":";
        AppendJsonString(out, d.message);
        out += ",\"block\":";
        AppendJsonString(out, d.block);
        out += ",\"folded\":" + std::to_string(d.folded.size() + d.moreFolded) + ",\"foldedLines\":[";
        for (std::size_t k = 0; k < d.folded.size(); ++k) {
            if (k > 0) {
                out += ',';
            }
            AppendJsonString(out, DiagnosticHeadline(d.folded[k], shaderFileName));
        }
        out += "]}";
    }
    out += ']';
}

// The whole text, to a file beside it, then renamed over Kelmira.glsl.
bool WriteShaderFile(const char* text) {
    std::FILE* f = std::fopen(shaderTempName, "wb");
    if (f == nullptr) {
        return false;
    }
    const std::string content(text);
    const bool written = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed || std::rename(shaderTempName, shaderFileName) != 0) {
        std::remove(shaderTempName);
        return false;
    }
    return true;
}

// The page's parts of the program skeleton (Program.h).
// The canvas is opaque, as a window is: the frame's transparent black clear
// shows black whatever lies under the canvas.
void OpaqueCanvas() { glfwWindowHint(GLFW_ALPHA_BITS, 0); }
// WebGL2 is the context it gets: no GL version to ask again for.
GLFWwindow* CanvasWindow() { return glfwCreateWindow(800, 600, "Kelmira Demo", nullptr, nullptr); }
// WebGL2's stand-ins for what the desktop calls, and the normals program's blocks.
void UseWebGl() {
    InstallWebGlShims(page.options.barycentricWireframe);
    UseNormalsProgramBlocks(pageNormalsBlocks);
}
void Frame();
void PageAfterScene(GLFWwindow*);
constexpr ProgramParts PageParts() {
    ProgramParts parts;
    parts.windowHints = OpaqueCanvas;
    parts.makeWindow = CanvasWindow;
    parts.beforeBanner = UseWebGl;
    parts.afterScene = PageAfterScene;
    parts.frame = Frame;
    parts.onKey = KeyCallback;
    return parts;
}
constexpr ProgramParts pageParts = PageParts();

// The program's key callback, and the next frame's errors read.
void PageKeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods) {
    KeyCallback(window, key, scancode, action, mods);
    page.readErrorsNextFrame = true;
}
void PressKey(int key, int mods) {
    if (page.closed) {
        return;
    }
    PageKeyCallback(page.window, key, 0, GLFW_PRESS, mods);
    PageKeyCallback(page.window, key, 0, GLFW_RELEASE, mods);
}
// After each build (start-up's, each Apply's), whether the scene's parts
// cover any pixel: an occlusion query around the next frame's RenderFrame,
// read on a later frame (WebGL hands a result out only after the frame's
// task), so no frame waits for the GPU. When they cover none, the line
// (SceneCoverage.h) goes to the console and the page's status.
struct CoverageCheck {
    double checkedBuild = -1;  // the lastLoadTime of the build last checked
    GLuint query = 0;
    bool pending = false;
    std::string uncovered;  // the line, until the next build covers a pixel
} coverage;

void ReadCoverageCheck() {
    GLuint available = 0;
    if (!coverage.pending || (glGetQueryObjectuiv(coverage.query, GL_QUERY_RESULT_AVAILABLE, &available), !available)) {
        return;
    }
    GLuint anySamples = 0;
    glGetQueryObjectuiv(coverage.query, GL_QUERY_RESULT, &anySamples);
    coverage.pending = false;
    coverage.uncovered = anySamples != 0 ? "" : UncoveredSceneLine(ModeGlPositionLine(normalMode));
    if (!coverage.uncovered.empty()) {
        std::printf("%s\n", coverage.uncovered.c_str());
        TellPage("scene-uncovered");  // the page's status shows it
    }
}

// RenderFrame, reading the GL errors only when a key or build came before.
void RenderPageFrame() {
    SetFrameErrorReads(page.readErrorsNextFrame);
    page.readErrorsNextFrame = false;
    ReadCoverageCheck();
    const double built = GetShaderFileStatus().lastLoadTime;
    const bool check = built >= 0 && built != coverage.checkedBuild && !coverage.pending;
    if (check) {
        coverage.checkedBuild = built;
        if (coverage.query == 0) {
            glGenQueries(1, &coverage.query);
        }
        glBeginQuery(GL_ANY_SAMPLES_PASSED, coverage.query);
    }
    RenderFrame();
    if (check) {
        glEndQuery(GL_ANY_SAMPLES_PASSED);
        coverage.pending = true;
    }
}
void Stop(const char* why) {
    page.stopped = true;
    emscripten_cancel_main_loop();
    TellPage(why);
}
// The browser's frame loop, at the display's rate or, drawing a set number
// of frames, by timer. From main it never returns (Emscripten unwinds main).
void RunFrameLoop(bool fromMain) {
    emscripten_set_main_loop(Frame, page.options.frames > 0 ? timedFramesPerSecond : 0, fromMain ? 1 : 0);
}

void Frame() {
    if (glfwWindowShouldClose(page.window)) {
        page.closed = true;
        Stop("closed");  // Escape: the desktop program would end here
        return;
    }
    RenderPageFrame();
    glfwSwapBuffers(page.window);
    ++page.framesDrawn;
    if (page.framesDrawn == 1) {
        page.firstFrameTime = emscripten_get_now();
        TellPage("first-frame");
    }
    if (page.options.frames > 0 && page.framesDrawn >= page.options.frames) {
        Stop("frames-drawn");
    }
}

}  // namespace

extern "C" {

// A key pressed and released, through the program's key callback.
EMSCRIPTEN_KEEPALIVE void kelmira_key(int key, int mods) { PressKey(key, mods); }

// Start again, after Escape ended the frame loop: the loop runs again with
// the window's close flag cleared; the state and the shaders are as Escape
// left them.
EMSCRIPTEN_KEEPALIVE void kelmira_start_again() {
    if (!page.closed) {
        return;
    }
    glfwSetWindowShouldClose(page.window, GLFW_FALSE);
    page.closed = false;
    page.stopped = false;
    TellPage("started-again");
    RunFrameLoop(false);
}

// The resolution slider: what M and m call.
EMSCRIPTEN_KEEPALIVE void kelmira_set_resolution(int n) {
    if (!page.closed) {
        SetMeshResolution(n);
        page.readErrorsNextFrame = true;
    }
}

// A drag on the canvas, in the window's pixels (800x600 however large the
// canvas is shown): whole arrow steps, as the Lab's mouse orbit takes them.
EMSCRIPTEN_KEEPALIVE void kelmira_orbit_begin(double x, double y) { page.orbit.Begin(x, y); }
EMSCRIPTEN_KEEPALIVE void kelmira_orbit_move(double x, double y) {
    const OrbitSteps steps = page.orbit.Move(x, y);
    for (int i = 0; i < steps.right; ++i) {
        PressKey(GLFW_KEY_RIGHT, 0);
    }
    for (int i = 0; i < -steps.right; ++i) {
        PressKey(GLFW_KEY_LEFT, 0);
    }
    for (int i = 0; i < steps.up; ++i) {
        PressKey(GLFW_KEY_UP, 0);
    }
    for (int i = 0; i < -steps.up; ++i) {
        PressKey(GLFW_KEY_DOWN, 0);
    }
}
EMSCRIPTEN_KEEPALIVE void kelmira_orbit_end() { page.orbit.End(); }

// The canvas drawn at the screen's pixels: the window stays 800x600 on the
// page, its framebuffer is width x height, as a desktop window's is on a
// HiDPI screen, and the framebuffer-size callback is told.
EMSCRIPTEN_KEEPALIVE void kelmira_set_framebuffer(int width, int height) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192) {
        return;
    }
    emscripten_set_canvas_element_size("#canvas", width, height);
    FramebufferSizeCallback(page.window, width, height);
    page.readErrorsNextFrame = true;
}

// Kelmira.glsl replaced by text and both programs rebuilt, as the desktop
// reload does on a save; 1 when the programs were replaced.
EMSCRIPTEN_KEEPALIVE int kelmira_apply_shader(const char* text) {
    if (!WriteShaderFile(text)) {
        std::printf("Kelmira.glsl cannot be written: the running shaders are kept.\n");
        return 0;
    }
    page.readErrorsNextFrame = true;
    return ReloadShaderFile(glfwGetTime()) ? 1 : 0;
}

// The key table (PageJson.h), which the page's key controls are made from.
EMSCRIPTEN_KEEPALIVE const char* kelmira_keys() {
    if (page.keysJson.empty()) {
        page.keysJson = KeyTableJson(Keys());
    }
    return page.keysJson.c_str();
}

// One frame now, outside the loop (the page's frame-time measurement).
EMSCRIPTEN_KEEPALIVE void kelmira_render_frame() { RenderPageFrame(); }

// The state, each part's modelview and each mesh's size (the scene's
// tables) and the shader file's status as JSON, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* kelmira_state() {
    std::string& out = page.json;
    out = "{";
    AppendStateJson(out, CurrentState());
    out += ",\"framesDrawn\":" + std::to_string(page.framesDrawn);
    out += ",\"firstFrameTime\":";
    AppendJsonNumber(out, page.firstFrameTime);
    out += page.stopped ? ",\"stopped\":true" : ",\"stopped\":false";
    out += ",\"wireframeMethod\":";
    AppendJsonString(out, WireframeMethod());
    out += ",\"optionsError\":";
    AppendJsonString(out, page.optionsError);

    out += ",\"projection\":";
    AppendMatrix(out, projMatrix);
    out += ",\"view\":";
    AppendMatrix(out, viewMatrix);
    AppendParts(out);
    AppendMeshes(out);

    const ShaderFileStatus& status = GetShaderFileStatus();
    out += ",\"shaderLoadTime\":";
    AppendJsonNumber(out, status.lastLoadTime);
    out += status.hasErrors ? ",\"shaderHasErrors\":true" : ",\"shaderHasErrors\":false";
    out += programPlain != 0 ? ",\"plainProgram\":true" : ",\"plainProgram\":false";
    out += programNormals != 0 ? ",\"normalsProgram\":true" : ",\"normalsProgram\":false";
    out += ",\"sceneUncovered\":";  // the last build's parts cover no pixel: the line that says so, else ""
    AppendJsonString(out, coverage.uncovered);
    // The lines as the console printed them: the diagnostics module placed
    // each, as on the desktop, so the file is not read again here.
    out += ",\"shaderErrors\":[";
    for (std::size_t i = 0; i < status.errors.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        AppendJsonString(out, status.errors[i]);
    }
    out += "],\"shaderDiagnostics\":";
    AppendDiagnostics(out, status.diagnostics);
    out += '}';
    return out.c_str();
}

// The part under each pixel of the last frame, as the Lab's --part-map
// has it: one byte a pixel, rows from the top, 0 the background, 1 + the
// part's row in the scene's table else; null when the frame has no filled
// triangles to pick or is not width x height. Worked out on the CPU
// (ScenePick.h), after the frame.
EMSCRIPTEN_KEEPALIVE const unsigned char* kelmira_part_map(int width, int height) {
    int framebufferWidth = 0;
    int framebufferHeight = 0;
    emscripten_get_canvas_element_size("#canvas", &framebufferWidth, &framebufferHeight);
    page.partMap.clear();
    if (width != framebufferWidth || height != framebufferHeight || !MakeScenePick(width, height, page.pickScene)) {
        page.pickRaster = PickRaster();
        return nullptr;
    }
    page.pickRaster = RasterizePickScene(page.pickScene);
    const PickRaster& r = page.pickRaster;
    page.partMap.assign(static_cast<size_t>(r.width) * static_cast<size_t>(r.height), 0);
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            const int mesh = r.mesh[static_cast<size_t>(y * r.width + x)];
            if (mesh >= 0) {
                page.partMap[static_cast<size_t>((r.height - 1 - y) * r.width + x)] =
                    static_cast<unsigned char>(1 + page.pickScene.meshes[static_cast<size_t>(mesh)].part);
            }
        }
    }
    return page.partMap.data();
}

// What the Lab's --inspect X,Y tells of the pixel (from the top-left), of
// the frame kelmira_part_map last took apart, as JSON valid until the next
// call: {"part": name or null, "triangle", "vertices": [{"object", "eye",
// "clip", "eyeNormal" (null for a constant normal)} x3], "barycentric"}.
EMSCRIPTEN_KEEPALIVE const char* kelmira_pick(int x, int y) {
    const PagePick p = PickPixel(page.pickScene, page.pickRaster, x, page.pickRaster.height - 1 - y);
    std::string& out = page.pickJson;
    out = "{\"part\":";
    if (!p.found) {
        out += "null}";
        return out.c_str();
    }
    AppendJsonString(out, SceneParts()[p.part].name);
    out += ",\"triangle\":" + std::to_string(p.triangle) + ",\"vertices\":[";
    const auto numbers = [](const double* v, int count) { AppendNumbers(page.pickJson, v, count); };
    for (int k = 0; k < 3; ++k) {
        out += k == 0 ? "{\"object\":" : ",{\"object\":";
        numbers(p.vertices[k].object, 3);
        out += ",\"eye\":";
        numbers(p.vertices[k].eye, 4);
        out += ",\"clip\":";
        numbers(p.vertices[k].clip, 4);
        out += ",\"eyeNormal\":";
        if (p.hasNormals) {
            numbers(p.eyeNormals[k], 3);
        } else {
            out += "null";
        }
        out += '}';
    }
    out += "],\"barycentric\":";
    numbers(p.weights.weights, 3);
    out += '}';
    return out.c_str();
}

// What the Lab's --inspect X,Y --probe LINE gives as its "probe" object,
// for pixel (x, y) of the scene from the top-left and line `line` of
// Kelmira.glsl, as JSON valid until the next call. Between frames: the
// pick is made again from the state (ScenePick.h), the probe draws off the
// picture (PageProbe.h).
EMSCRIPTEN_KEEPALIVE const char* kelmira_probe(int x, int y, int line) {
    int width = 0;
    int height = 0;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    PickScene scene;
    const bool pickable = MakeScenePick(width, height, scene);
    const int glY = height - 1 - y;
    PagePick pick{};
    if (pickable) {
        pick = PickPixel(scene, RasterizePickScene(scene), x, glY);
    }
    page.probeJson = ProbeJson(RunPageProbe(scene, pick, pickable, x, glY, line > 0 ? static_cast<unsigned>(line) : 0));
    return page.probeJson.c_str();
}

}  // extern "C"

namespace {

// After StartScene: the start-up report, then the address's framebuffer size.
void PageAfterScene(GLFWwindow* window) {
    // The keyboard's keys, as the key controls', before the next frame's errors.
    glfwSetKeyCallback(window, PageKeyCallback);
    PrintStartUpReport(true);  // after every text of start-up's own
    if (page.options.width > 0) {
        kelmira_set_framebuffer(page.options.width, page.options.height);
    }
}

}  // namespace

// argv[1] is the page's location.search.
int main(int argc, char** argv) {
    if (!ParsePageQuery(argc > 1 ? argv[1] : "", page.options, page.optionsError)) {
        std::printf("Kelmira: %s\n", page.optionsError.c_str());
        TellPage("bad-address");
        return 2;
    }

    page.window = StartProgram(pageParts);
    if (page.window == nullptr) {
        TellPage("no-webgl2");
        return -1;
    }
    for (const KeyPress& k : page.options.keys) {
        PressKey(k.key, k.mods);
    }
    TellPage("started");
    RunFrameLoop(true);
    return 0;
}
