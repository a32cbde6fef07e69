#include "Overlay.h"

#include "AppState.h"
#include "Camera.h"
#include "KeyControls.h"
#include "LabStats.h"
#include "SceneParts.h"
#include "SceneSetup.h"
#include "ShaderReload.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>

namespace {

constexpr double pi = 3.141592653589793;
constexpr double degreesPerRadian = 180.0 / pi;
constexpr double elevationLimit = 0.7353981633974482;  // where SetElevation clamps
constexpr double frameTimeSpanSeconds = 5.0;
constexpr float margin = 8.0f;
constexpr int mouseButtons = 3;

bool initialized = false;
bool shown = true;
double lastFrameTime = -1;
OverlayRect controlRects[overlayControlCount] = {};
constexpr int windowCount = 3;
OverlayRect windowRects[windowCount] = {};  // the panels as the last frame laid them out

// The pointer as the callbacks reported it. A press is kept for one frame
// even if the release came before it, so a quick click is not lost.
struct Pointer {
    bool inside = false;
    double x = 0;
    double y = 0;
    bool held[mouseButtons] = {};
    bool pressedSinceFrame[mouseButtons] = {};
} pointer;

void Record(OverlayControl control) {
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    controlRects[static_cast<int>(control)] = {min.x, min.y, max.x, max.y};
}

// Call between Begin and End.
void RecordWindow(int index) {
    const ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    windowRects[index] = {pos.x, pos.y, pos.x + size.x, pos.y + size.y};
}

bool RecordedButton(const char* label, OverlayControl control) {
    const bool clicked = ImGui::Button(label);
    Record(control);
    return clicked;
}

bool RecordedArrow(const char* id, ImGuiDir dir, OverlayControl control) {
    const bool clicked = ImGui::ArrowButton(id, dir);
    Record(control);
    return clicked;
}

void ChangeResolution(int n) { SetMeshResolution(n); }

const char* AnimationCondition() {
    if (animSingleStep) {
        return animRunning ? "single step, one step pending" : "single step, stopped";
    }
    return animRunning ? "running" : "paused";
}

void ControlsWindow() {
    ImGui::SetNextWindowPos(ImVec2(margin, margin), ImGuiCond_Always);
    ImGui::Begin("Kelmira Lab", nullptr,
                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextUnformatted("F1 hides this, F12 saves a picture,");
    ImGui::TextUnformatted("a left-button drag turns the view");

    ImGui::Separator();
    if (RecordedButton("-##resolution", OverlayControl::ResolutionDown)) {
        ChangeResolution(meshResolution - 1);
    }
    ImGui::SameLine();
    int resolution = meshResolution;
    ImGui::SetNextItemWidth(120);
    if (ImGui::SliderInt("##resolution", &resolution, 3, 80)) {
        ChangeResolution(resolution);
    }
    Record(OverlayControl::ResolutionSlider);
    ImGui::SameLine();
    if (RecordedButton("+##resolution", OverlayControl::ResolutionUp)) {
        ChangeResolution(meshResolution + 1);
    }
    ImGui::SameLine();
    ImGui::TextUnformatted("resolution (m M)");

    static const char* const modeNames[3] = {"plain", "normals and edges", "normals under the scene"};
    static const OverlayControl modeControls[3] = {OverlayControl::ModePlain, OverlayControl::ModeEdges,
                                                   OverlayControl::ModeUnder};
    ImGui::TextUnformatted("normal mode (n)");
    for (int mode = 0; mode < 3; ++mode) {
        const bool chosen = ImGui::RadioButton(modeNames[mode], normalMode == mode);
        Record(modeControls[mode]);
        if (chosen) {
            for (int k = 0; k < 3 && normalMode != mode; ++k) {
                CycleNormalMode();
            }
        }
    }
    bool culling = cullBackFacesOn;
    if (ImGui::Checkbox("back-face culling (c)", &culling)) {
        ToggleCulling();
    }
    Record(OverlayControl::Culling);
    bool wireframe = wireframeOn;
    if (ImGui::Checkbox("wireframe (w)", &wireframe)) {
        ToggleWireframe();
    }
    Record(OverlayControl::Wireframe);

    ImGui::Separator();
    ImGui::Text("animation: %s", AnimationCondition());
    // "###" keeps the button's identity while its label changes.
    const bool running = animRunning && !animSingleStep;
    if (RecordedButton(running ? "pause (r)###run" : "run (r)###run", OverlayControl::RunPause)) {
        ToggleRunning();
    }
    ImGui::SameLine();
    if (RecordedButton("step (s)", OverlayControl::SingleStep)) {
        StartSingleStep();
    }
    if (RecordedButton("slower (f)", OverlayControl::Slower)) {
        ScaleAnimStep(false);
    }
    ImGui::SameLine();
    if (RecordedButton("faster (F)", OverlayControl::Faster)) {
        ScaleAnimStep(true);
    }
    ImGui::SameLine();
    ImGui::Text("step %.6g", animStep);
    char phase[32];
    std::snprintf(phase, sizeof phase, "phase %.4f", animPhase);
    ImGui::ProgressBar(static_cast<float>(animPhase), ImVec2(-FLT_MIN, 0), phase);

    ImGui::Separator();
    if (RecordedArrow("##azimuthLeft", ImGuiDir_Left, OverlayControl::AzimuthLeft)) {
        TurnAzimuth(-angleStep);
    }
    ImGui::SameLine();
    float azimuth = static_cast<float>(azimuthAngle * degreesPerRadian);
    ImGui::SetNextItemWidth(120);
    if (ImGui::SliderFloat("##azimuth", &azimuth, -180.0f, 180.0f, "%.2f deg")) {
        TurnAzimuth(azimuth / degreesPerRadian - azimuthAngle);
    }
    Record(OverlayControl::AzimuthSlider);
    ImGui::SameLine();
    if (RecordedArrow("##azimuthRight", ImGuiDir_Right, OverlayControl::AzimuthRight)) {
        TurnAzimuth(angleStep);
    }
    ImGui::SameLine();
    ImGui::TextUnformatted("azimuth (Left Right)");

    if (RecordedArrow("##elevationDown", ImGuiDir_Down, OverlayControl::ElevationDown)) {
        SetElevation(elevationAngle - angleStep);
    }
    ImGui::SameLine();
    float elevation = static_cast<float>(elevationAngle * degreesPerRadian);
    const float limit = static_cast<float>(elevationLimit * degreesPerRadian);
    ImGui::SetNextItemWidth(120);
    if (ImGui::SliderFloat("##elevation", &elevation, -limit, limit, "%.2f deg")) {
        SetElevation(elevation / degreesPerRadian);
    }
    Record(OverlayControl::ElevationSlider);
    ImGui::SameLine();
    if (RecordedArrow("##elevationUp", ImGuiDir_Up, OverlayControl::ElevationUp)) {
        SetElevation(elevationAngle + angleStep);
    }
    ImGui::SameLine();
    ImGui::TextUnformatted("elevation (Down Up)");
    RecordWindow(0);
    ImGui::End();
}

void MatrixTable(const char* title, const MatR4& m) {
    ImGui::TextUnformatted(title);
    if (ImGui::BeginTable(title, 4, ImGuiTableFlags_Borders | ImGuiTableFlags_SizingFixedFit)) {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                ImGui::TableNextColumn();
                ImGui::Text("%8.3f", m(r, c));
            }
        }
        ImGui::EndTable();
    }
}

void MatricesWindow(const OverlayDisplay& display) {
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(display.width) - margin, margin), ImGuiCond_Always,
                            ImVec2(1.0f, 0.0f));
    // One matrix per part: with parts added, the panel scrolls rather than run off the window.
    ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f),
                                        ImVec2(FLT_MAX, static_cast<float>(display.height) - 2.0f * margin));
    ImGui::Begin("Matrices", nullptr,
                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    for (int i = 0; i < LabMatrixCount(); ++i) {
        const LabMatrix m = GetLabMatrix(i);
        MatrixTable(m.title, m.matrix);
    }
    RecordWindow(1);
    ImGui::End();
}

float FrameTimeAt(void* data, int i) {
    const int count = *static_cast<const int*>(data);
    return labFrameTimes.Milliseconds(i, count);
}

void MeshesTable() {
    if (!ImGui::BeginTable("meshes", 6, ImGuiTableFlags_Borders | ImGuiTableFlags_SizingFixedFit)) {
        return;
    }
    ImGui::TableSetupColumn("mesh");
    ImGui::TableSetupColumn("vertices");
    ImGui::TableSetupColumn("triangles");
    ImGui::TableSetupColumn("draws");
    ImGui::TableSetupColumn("rebuild bytes");
    ImGui::TableSetupColumn("rebuild ms");
    ImGui::TableHeadersRow();
    for (const SceneMesh* mesh : SceneMeshes()) {
        const MeshStats stats = GetMeshStats(*mesh);
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(mesh->name);
        ImGui::TableNextColumn();
        ImGui::Text("%6d", stats.vertices);
        ImGui::TableNextColumn();
        ImGui::Text("%6d", stats.triangles);
        ImGui::TableNextColumn();
        ImGui::Text("%4d", stats.drawsPerFrame);
        ImGui::TableNextColumn();
        ImGui::Text("%9lld", stats.rebuiltBytes);
        ImGui::TableNextColumn();
        if (stats.rebuildMs >= 0) {
            ImGui::Text("%8.3f", stats.rebuildMs);
        } else {
            ImGui::TextUnformatted("       -");
        }
    }
    ImGui::EndTable();
}

void FrameTimePlot() {
    int count = labFrameTimes.CountWithin(frameTimeSpanSeconds);
    float newest = 0;
    float longest = 0;
    for (int i = 0; i < count; ++i) {
        const float ms = labFrameTimes.Milliseconds(i, count);
        newest = ms;
        longest = ms > longest ? ms : longest;
    }
    ImGui::Text("frame time, last %.0f s: now %.2f ms, longest %.2f ms", frameTimeSpanSeconds, newest, longest);
    ImGui::PlotLines("##frameTimes", FrameTimeAt, &count, count, 0, nullptr, 0.0f, FLT_MAX, ImVec2(320, 48));
}

void ShaderFileLines(double now) {
    const ShaderFileStatus& status = GetShaderFileStatus();
    if (status.lastLoadTime >= 0) {
        ImGui::Text("Kelmira.glsl built at %.1f s (%.1f s ago)", status.lastLoadTime, now - status.lastLoadTime);
    } else {
        ImGui::TextUnformatted("Kelmira.glsl: no successful build yet");
    }
    if (status.hasErrors) {
        const ImVec4 red(1.0f, 0.45f, 0.4f, 1.0f);
        ImGui::TextColored(red, "the last build failed; the running shaders are kept");
        for (const std::string& line : status.errors) {
            ImGui::TextColored(red, "%s", line.c_str());
        }
    }
}

void StatsWindow(const OverlayDisplay& display, double now) {
    ImGui::SetNextWindowPos(ImVec2(margin, static_cast<float>(display.height) - margin), ImGuiCond_Always,
                            ImVec2(0.0f, 1.0f));
    ImGui::Begin("Meshes, frames, shaders", nullptr,
                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    MeshesTable();
    FrameTimePlot();
    ShaderFileLines(now);
    RecordWindow(2);
    ImGui::End();
}

// ImGui's platform side for one frame, from the Lab's own record of the
// input, so that ImGui sees exactly what the callbacks reported.
void NewImGuiFrame(const OverlayDisplay& display, double now) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(display.width), static_cast<float>(display.height));
    io.DisplayFramebufferScale = ImVec2(display.scaleX, display.scaleY);
    const double dt = lastFrameTime >= 0 ? now - lastFrameTime : 1.0 / 60.0;
    io.DeltaTime = static_cast<float>(dt > 1e-6 ? dt : 1e-6);
    lastFrameTime = now;
    io.MousePos = pointer.inside ? ImVec2(static_cast<float>(pointer.x), static_cast<float>(pointer.y))
                                 : ImVec2(-FLT_MAX, -FLT_MAX);
    for (int b = 0; b < mouseButtons; ++b) {
        io.MouseDown[b] = pointer.held[b] || pointer.pressedSinceFrame[b];
        pointer.pressedSinceFrame[b] = false;
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
}

void LayOut(const OverlayDisplay& display, double now) {
    NewImGuiFrame(display, now);
    ControlsWindow();
    MatricesWindow(display);
    StatsWindow(display, now);
    ImGui::Render();
}

// ImGui's font is a pixel font drawn at whole pixels, so nearest sampling
// draws the same text as ImGui's linear filter, and on llvmpipe, where the
// overlay's cost is its pixels, it saves about a quarter of that cost.
void UseNearestFontSampling() {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(ImGui::GetIO().Fonts->TexID)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

}  // namespace

bool InitOverlay(GLFWwindow* window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written to the working directory
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    ImGui::StyleColorsDark();
    // Tighter than ImGui's defaults, to leave more of an 800x600 scene in view.
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(6, 5);
    style.FramePadding = ImVec2(4, 2);
    style.ItemSpacing = ImVec2(6, 3);
    style.ItemInnerSpacing = ImVec2(4, 3);
    style.CellPadding = ImVec2(3, 1);
    style.Alpha = 0.92f;
    if (!ImGui_ImplGlfw_InitForOpenGL(window, false)) {
        ImGui::DestroyContext();
        return false;
    }
    // GLSL 1.50 works on a compatibility and on a 3.2+ core context alike.
    if (!ImGui_ImplOpenGL3_Init("#version 150") || !ImGui_ImplOpenGL3_CreateDeviceObjects()) {
        ImGui_ImplGlfw_Shutdown();
        ImGui::DestroyContext();
        return false;
    }
    UseNearestFontSampling();
    initialized = true;
    shown = true;
    return true;
}

void ShutdownOverlay() {
    if (!initialized) {
        return;
    }
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    initialized = false;
}

bool OverlayShown() { return initialized && shown; }

void ToggleOverlay() { shown = !shown; }

void DrawOverlay(const OverlayDisplay& display, double now) {
    if (!OverlayShown()) {
        return;
    }
    LayOut(display, now);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void SettleOverlay(const OverlayDisplay& display, double now) {
    if (!OverlayShown()) {
        return;
    }
    for (int k = 0; k < 2; ++k) {
        LayOut(display, now);
    }
}

bool OverlayWantsMouse() { return OverlayShown() && ImGui::GetIO().WantCaptureMouse; }

bool OverlayIsAt(double x, double y) {
    if (!OverlayShown()) {
        return false;
    }
    for (const OverlayRect& r : windowRects) {
        if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) {
            return true;
        }
    }
    return false;
}

bool OverlayWantsKeyboard() { return OverlayShown() && ImGui::GetIO().WantCaptureKeyboard; }

OverlayRect OverlayControlRect(OverlayControl control) { return controlRects[static_cast<int>(control)]; }

void OverlayOnKey(GLFWwindow* window, int key, int scancode, int action, int mods) {
    if (initialized) {
        ImGui_ImplGlfw_KeyCallback(window, key, scancode, action, mods);
    }
}

void OverlayOnChar(GLFWwindow* window, unsigned int codepoint) {
    if (initialized) {
        ImGui_ImplGlfw_CharCallback(window, codepoint);
    }
}

void OverlayOnScroll(GLFWwindow* window, double dx, double dy) {
    if (initialized) {
        ImGui_ImplGlfw_ScrollCallback(window, dx, dy);
    }
}

void OverlayOnCursorPos(double x, double y) {
    pointer.inside = true;
    pointer.x = x;
    pointer.y = y;
}

void OverlayOnCursorLeft() { pointer.inside = false; }

void OverlayOnMouseButton(int button, int action) {
    if (button < 0 || button >= mouseButtons) {
        return;
    }
    pointer.held[button] = action == GLFW_PRESS;
    if (action == GLFW_PRESS) {
        pointer.pressedSinceFrame[button] = true;
    }
}
