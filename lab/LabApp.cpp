#include "LabApp.h"

#include "AppState.h"
#include "Camera.h"
#include "ConsoleText.h"
#include "CoverageCheck.h"
#include "GlEntryPoints.h"
#include "GlShaderMgr.h"
#include "InspectJson.h"
#include "Inspector.h"
#include "LabAngles.h"
#include "LabInput.h"
#include "LabOptions.h"
#include "LabShaderFile.h"
#include "JsonText.h"
#include "LabStats.h"
#include "LabWindow.h"
#include "Overlay.h"
#include "PngFile.h"
#include "Program.h"
#include "Recording.h"
#include "SceneRender.h"
#include "SceneSetup.h"
#include "ShaderReload.h"
#include "Screenshot.h"
#include "StartUp.h"
#include "StateReport.h"

#include <GLFW/glfw3.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The programs the current normal mode draws with that were not built, in
// words, and the pronoun for them; null when none is missing.
struct MissingPrograms {
    const char* which;
    const char* pronoun;
};
MissingPrograms FindMissingPrograms() {
    const bool plain = normalMode != 1 && programPlain == 0;
    const bool normals = normalMode != 0 && programNormals == 0;
    if (plain && normals) {
        return {"the normals and the plain shader programs, which were not built", "them"};
    }
    if (plain) {
        return {"the plain shader program, which was not built", "it"};
    }
    return {normals ? "the normals shader program, which was not built" : nullptr, "it"};
}

// GLFW's descriptions end in no line feed: each gets a line of its own.
void LabGlfwError(int /*error*/, const char* description) {
    std::fprintf(stderr, "KelmiraLab: GLFW: %s\n", description);
}

}  // namespace

namespace {

// The options the Lab is starting with, for its parts of the skeleton.
const LabOptions* starting = nullptr;

// Hidden until it has the Lab's size (and for good for a headless picture).
void HiddenWindow() { glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE); }

// Below GLSL 3.30 the shaders cannot build: a line that says why, in the
// current context's words.
void SayOldDriver() {
    const auto text = [](GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); };
    const std::string line = OldDriverLine(text(GL_VERSION), text(GL_SHADING_LANGUAGE_VERSION));
    if (!line.empty()) {
        std::printf("%s\n", line.c_str());
    }
}

// The demo's window; where the driver gives no 3.3 context, a small hidden
// one of its default kind, to say which version it gave.
GLFWwindow* LabMakeWindow() {
    GLFWwindow* window = CreateDemoWindow();
    if (window != nullptr) {
        return window;
    }
    glfwDefaultWindowHints();
    HiddenWindow();
    GLFWwindow* plain = glfwCreateWindow(64, 64, "Kelmira Lab", nullptr, nullptr);
    if (plain == nullptr) {
        std::printf("%s\n", OldDriverLine(nullptr, nullptr).c_str());
        return nullptr;
    }
    glfwMakeContextCurrent(plain);
    SayOldDriver();
    glfwMakeContextCurrent(nullptr);
    glfwDestroyWindow(plain);
    return nullptr;
}

// After StartScene: the Lab's callbacks and panels.
void StartLabParts(GLFWwindow* window) {
    const LabOptions& options = *starting;
    // Which file that was, or where there was none: the Lab may be started
    // from any folder.
    const LabShaderFile file = LocateShaderFile("");
    std::printf("%s\n", EscapeControlBytes(ShaderFileLine(file)).c_str());
    const std::string ownFolder = ProgramFolderLine(file, ProgramFolder());
    if (!ownFolder.empty()) {
        std::printf("%s\n", EscapeControlBytes(ownFolder).c_str());
    }
    SayOldDriver();
    PrintStartUpReport(true);  // after every text of start-up's own
    InstallLabCallbacks(window);
    const bool overlay = InitOverlay(window);
    if (!overlay) {
        std::printf("Kelmira Lab: the overlay could not start; the scene is drawn without it.\n");
    } else if (!options.overlay) {
        ToggleOverlay();
    }
    SetLabPanelColumn(overlay && options.overlay);
}

// The Lab's parts of the program skeleton (Program.h).
constexpr ProgramParts LabParts() {
    ProgramParts parts;
    parts.title = "Kelmira Lab";
    parts.glfwError = LabGlfwError;
    parts.glfwInitFailure = "KelmiraLab: GLFW could not start (no display?): no window, no GL, nothing drawn";
    parts.windowHints = HiddenWindow;
    parts.makeWindow = LabMakeWindow;
    parts.afterScene = StartLabParts;
    parts.frame = LabFrame;
    parts.onKey = LabKeyCallback;
    return parts;
}

constexpr ProgramParts labParts = LabParts();

}  // namespace

GLFWwindow* StartLab(const LabOptions& options) {
    // The manager's and the compiler's lines quote the shader file: the Lab
    // prints them escaped from start-up on, as its own lines that name a
    // file; Kelmira's start-up prints them as they are.
    GlShaderMgr::SetConsoleEscaped(true);
    starting = &options;
    GLFWwindow* window = StartProgram(labParts);
    starting = nullptr;
    if (window == nullptr || options.headless) {
        return window;  // headless: DrawOffscreen lays the picture out
    }
    FitLabWindow(window);
    glfwShowWindow(window);
    return window;
}

void LabFrame() {
    const double now = glfwGetTime();
    labFrameTimes.NoteFrameStart(now);
    ReadCoverageCheck(false);  // the last build's, counted a frame or more ago
    BeginFrameInspection();
    BeginCoverageCheck();
    RenderFrame();
    EndCoverageCheck();
    EndFrameInspection();
    if (TakeScreenshotRequest()) {
        int width = 0;
        int height = 0;
        LabSceneSize(width, height);
        SaveNumberedScreenshot(width, height);
    }
    DrawOverlay(LabOverlayDisplay(), now);
}

void RunLabLoop(GLFWwindow* window) { RunProgram(window, labParts); }

std::FILE* SetStandardOutputAside() {
    std::fflush(stdout);
    const int document = dup(STDOUT_FILENO);
    if (document < 0) {
        return nullptr;
    }
    std::FILE* out = fdopen(document, "w");
    if (out == nullptr || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        if (out != nullptr) {
            std::fclose(out);
        } else {
            close(document);
        }
        return nullptr;
    }
    return out;
}

namespace {

// What the inspector does in the last frame of a headless run.
FrameInspection LastFrameInspection(const LabOptions& options) {
    FrameInspection f;
    f.record = PrintsJsonDocument(options) || options.draws >= 0;
    f.lastDraw = options.draws;
    f.pick = options.inspect && options.inspectList.empty();
    f.pickX = options.inspectX;
    f.pickY = options.height - 1 - options.inspectY;  // the picture's rows run down, GL's up
    f.idPass = !options.partMapPath.empty();
    f.outline = options.inspect;
    f.outlineDraw = options.inspect ? options.draws : 0;
    f.probeLine = options.probeLine;
    for (const LabPixel& p : options.inspectList) {
        f.pickList.push_back({p.x, options.height - 1 - p.y});
    }
    return f;
}

// A file written, or why not on standard error.
bool Written(PngWrite result, const std::string& error) {
    switch (result) {
    case PngWrite::Exists:
        std::fprintf(stderr, "KelmiraLab: %s: not replaced (--overwrite replaces it)\n",
                     EscapeControlBytes(error).c_str());
        return false;
    case PngWrite::Failed:
        std::fprintf(stderr, "KelmiraLab: %s\n", EscapeControlBytes(error).c_str());
        return false;
    case PngWrite::Written:
        break;
    }
    return true;
}

bool WritePartMap(const LabOptions& options) {
    std::vector<unsigned char> grey;
    int width = 0;
    int height = 0;
    if (!LastPartMap(grey, width, height)) {
        std::fprintf(stderr, "KelmiraLab: %s: no part map: the inspector's ID pass could not be drawn\n",
                     EscapeControlBytes(options.partMapPath).c_str());
        return false;
    }
    if (SceneParts().count > 255) {
        std::fprintf(stderr, "KelmiraLab: %s: no part map: its 8-bit pixels name at most 255 parts, the table has %d\n",
                     EscapeControlBytes(options.partMapPath).c_str(), SceneParts().count);
        return false;
    }
    std::string error;
    return Written(WriteGreyPngFileBottomUp(options.partMapPath, width, height, grey.data(), options.overwrite, error),
                   error);
}

void WriteDocument(const LabOptions& options, std::FILE* document) {
    if (options.listDraws) {
        WriteDrawListJson(document, LastDrawList(), SceneParts());
    } else if (!options.inspectList.empty()) {
        if (LastPickList() != nullptr) {
            WritePickListJson(document, *LastPickList(), options.height, SceneParts());
        }
    } else if (options.inspect) {
        const PickResult* pick = LastPick();
        if (pick != nullptr) {
            WritePickJson(document, *pick, options.inspectX, options.inspectY, SceneParts(), LastProbe());
        }
    } else if (!options.partMapPath.empty()) {
        WritePartNamesJson(document, SceneParts());
    }
    std::fflush(document);
}

// Frame `frame` of a recording, the whole framebuffer as the picture takes it.
bool RecordFrame(const LabOptions& options, int frame, std::vector<unsigned char>& rgb) {
    int width = 0;
    int height = 0;
    OffscreenSize(width, height);
    ReadFramebufferRgb(width, height, rgb);
    const std::string path = RecordFramePath(options.recordDir, frame);
    std::string error;
    if (WritePngFileBottomUp(path, width, height, rgb.data(), options.overwrite, error) == PngWrite::Written) {
        return true;
    }
    std::fprintf(stderr, "KelmiraLab: the recording stops at frame %d of %d: %s%s\n", frame, options.frames,
                 EscapeControlBytes(error).c_str(), frame > 1 ? "; the frames before it are written" : "");
    return false;
}

// No swap ends a headless run's frames, and llvmpipe kept every frame's
// commands and buffers queued until the picture was read: memory grew with
// --frames (2.4 GB at 30,000). Waiting for the driver now and then keeps at
// most a few frames' worth queued; a flush every frame would too, but makes
// it draw every frame in full, four times slower.
constexpr int framesBetweenFinishes = 64;

// Before the first frame: the picture laid out, each key pressed and
// released through the window's own key callback, the overlay settled and
// the recording's folder made. False when one of them failed (said on the
// console).
bool StartHeadless(GLFWwindow* window, const LabOptions& options) {
    if (!DrawOffscreen(window, options.width, options.height)) {
        return false;
    }
    PressKeys(window, labParts, options.keys);
    if (options.inspect) {
        OpenInspectorPanel();  // the picture shows the pick as the window would
        ProbeLineAt(options.probeLine);  // and the probe, in the panel's field
    }
    SettleOverlay(LabOverlayDisplay(), glfwGetTime());
    std::string recordError;
    if (!options.recordDir.empty() && !MakeRecordFolder(options.recordDir, recordError)) {
        std::fprintf(stderr, "KelmiraLab: no recording: %s\n", EscapeControlBytes(recordError).c_str());
        return false;
    }
    return true;
}

// The frames, the last one inspected as `last` asks; with --record each
// written as it is drawn. False when a frame could not be written.
bool DrawHeadlessFrames(const LabOptions& options, const FrameInspection& last) {
    const bool recording = !options.recordDir.empty();
    std::vector<unsigned char> frameRgb;
    for (int i = 0; i < options.frames; ++i) {
        if (i + 1 == options.frames && last.record) {
            InspectNextFrame(last);
        }
        LabFrame();
        if ((i + 1) % framesBetweenFinishes == 0) {
            glFinish();
        }
        if (recording && !RecordFrame(options, i + 1, frameRgb)) {
            return false;
        }
    }
    return true;
}

// Whether the last frame has what the options ask of it; why not on
// standard error (and, for the inspector's documents, in the document).
bool LastFrameAnswers(const LabOptions& options, std::FILE* document) {
    // The inspector's documents are numbers from the scene: a frame drawn
    // without its programs gives none, only what is missing.
    const MissingPrograms missing = FindMissingPrograms();
    if (missing.which != nullptr && PrintsJsonDocument(options)) {
        const std::string why =
            "the frame is not the scene: normal mode " + std::to_string(normalMode) + " draws with " + missing.which;
        std::fprintf(document, "{\"error\": %s}\n", JsonString(why).c_str());
        std::fflush(document);
        std::fprintf(stderr, "KelmiraLab: %s; nothing written\n", why.c_str());
        PrintLabState();
        return false;
    }
    const int drawCalls = static_cast<int>(LastDrawList().draws.size());
    if (options.draws > drawCalls) {
        std::fprintf(stderr, "KelmiraLab: --draws %d: the last frame made %d draw calls; nothing written\n",
                     options.draws, drawCalls);
        return false;
    }
    if (!options.inspectList.empty() && LastPickList() == nullptr) {
        std::fprintf(stderr, "KelmiraLab: --inspect of %zu pixels: the inspector's ID pass could not be drawn\n",
                     options.inspectList.size());
        return false;
    }
    if (options.inspect && options.inspectList.empty() && LastPick() == nullptr) {
        std::fprintf(stderr, "KelmiraLab: --inspect %d,%d: the inspector's ID pass could not be drawn\n",
                     options.inspectX, options.inspectY);
        return false;
    }
    return true;
}

// The picture (width x height, the whole framebuffer), the part map and the
// JSON document. False when a file could not be written.
bool WriteHeadlessFiles(const LabOptions& options, std::FILE* document, int width, int height) {
    if (!options.screenshotPath.empty()) {
        std::vector<unsigned char> rgb;
        ReadFramebufferRgb(width, height, rgb);
        std::string error;
        if (!Written(WritePngFileBottomUp(options.screenshotPath, width, height, rgb.data(), options.overwrite, error),
                     error)) {
            return false;
        }
    }
    if (!options.partMapPath.empty() && !WritePartMap(options)) {
        return false;
    }
    WriteDocument(options, document);
    return true;
}

// The files are written, but what they hold is not the scene: which of them,
// and the programs missing.
void ReportNotTheScene(const LabOptions& options, const MissingPrograms& missing, int width, int height) {
    if (!options.screenshotPath.empty()) {
        std::fprintf(stderr,
                     "KelmiraLab: %s (%dx%d) is written but is not the scene: normal mode %d draws with %s; "
                     "the picture holds only what GL drew without %s\n",
                     EscapeControlBytes(options.screenshotPath).c_str(), width, height, normalMode, missing.which,
                     missing.pronoun);
    } else if (!options.recordDir.empty()) {
        std::fprintf(stderr,
                     "KelmiraLab: the frames in %s (%dx%d) are written but are not the scene: normal mode %d "
                     "draws with %s; the pictures hold only what GL drew without %s\n",
                     EscapeControlBytes(options.recordDir).c_str(), width, height, normalMode, missing.which,
                     missing.pronoun);
    } else {
        std::fprintf(stderr,
                     "KelmiraLab: the frame is not the scene: normal mode %d draws with %s; the frame holds "
                     "only what GL drew without %s\n",
                     normalMode, missing.which, missing.pronoun);
    }
}

// A line for each kind of file written.
void ReportWritten(const LabOptions& options, int width, int height) {
    if (!options.recordDir.empty()) {
        std::printf("Kelmira Lab: %d frames recorded as %s to %s (%dx%d)\n", options.frames,
                    EscapeControlBytes(RecordFramePath(options.recordDir, 1)).c_str(),
                    EscapeControlBytes(RecordFramePath(options.recordDir, options.frames)).c_str(), width, height);
    }
    if (!options.screenshotPath.empty()) {
        std::printf("Kelmira Lab: picture written to %s (%dx%d)\n", EscapeControlBytes(options.screenshotPath).c_str(),
                    width, height);
    }
    if (!options.partMapPath.empty()) {
        std::printf("Kelmira Lab: part map written to %s (%dx%d)\n", EscapeControlBytes(options.partMapPath).c_str(),
                    options.width, options.height);
    }
}

}  // namespace

bool DrawHeadlessView(GLFWwindow* window, const LabOptions& options, const FrameInspection& last) {
    return StartHeadless(window, options) && DrawHeadlessFrames(options, last);
}

bool SceneProgramsBuilt() { return FindMissingPrograms().which == nullptr; }

int RunHeadless(GLFWwindow* window, const LabOptions& options, std::FILE* document) {
    const bool drawn = DrawHeadlessView(window, options, LastFrameInspection(options));
    if (drawn) {
        ReadCoverageCheck(true);  // the run's frames are over: the one after the build is not coming
    }
    if (!drawn || !LastFrameAnswers(options, document)) {
        return 1;
    }
    // The whole picture: the scene and, with the overlay, its panels.
    int width = 0;
    int height = 0;
    OffscreenSize(width, height);
    if (!WriteHeadlessFiles(options, document, width, height)) {
        return 1;
    }
    const MissingPrograms missing = FindMissingPrograms();
    if (missing.which != nullptr) {
        ReportNotTheScene(options, missing, width, height);
    } else {
        ReportWritten(options, width, height);
    }
    const ProbeResult* probe = LastProbe();
    const bool probeFailed = options.probeLine > 0 && (probe == nullptr || !probe->error.empty());
    if (probeFailed) {
        std::fprintf(stderr, "KelmiraLab: --probe %d: %s\n", options.probeLine,
                     probe != nullptr ? EscapeControlBytes(probe->error).c_str() : "no pick to probe");
    }
    PrintLabState();
    return missing.which != nullptr || probeFailed ? 1 : 0;
}

void PrintLabState() { std::printf("Kelmira Lab state: %s\n", StateText(CurrentState()).c_str()); }

void StopLab() {
    ShutdownOverlay();
    StopProgram();
}
