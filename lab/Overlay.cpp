#include "Overlay.h"

#include "AppState.h"
#include "Camera.h"
#include "InspectorPanel.h"
#include "KeyControls.h"
#include "LabAngles.h"
#include "LabLayout.h"
#include "LabStats.h"
#include "SceneParts.h"
#include "SceneSetup.h"
#include "ShaderReload.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double frameTimeSpanSeconds = 5.0;
constexpr float margin = 8.0f;
constexpr int mouseButtons = 3;
// The meshes, frames and shaders panel keeps at least this many lines'
// height, and its list of shader errors, which scrolls, this many.
constexpr float minimumStatsLines = 4.0f;
constexpr float minimumErrorLines = 6.0f;

// The key table's rows the controls window can lay out in a frame.
constexpr int maxKeyRows = 64;

// The pointer as the callbacks reported it. A press is kept for one frame
// even if the release came before it, so a quick click is not lost.
struct Pointer {
    bool inside = false;  // over the window, as the last enter or move said
    double x = 0;         // in window units
    double y = 0;
    bool held[mouseButtons] = {};               // down, as the last press or release said
    bool pressedSinceFrame[mouseButtons] = {};  // pressed since the last frame began
};

// All of the overlay's state beyond what ImGui keeps.
struct OverlayState {
    bool initialized = false;                   // ImGui's context and back ends are up
    bool shown = true;                          // F1 shows and hides the panels
    GLFWwindow* window = nullptr;               // handed to the key table's actions, as a key press hands its window
    const KeyRow* placedKeys[maxKeyRows] = {};  // the rows the controls window laid out in the last frame; a row
    int placedKeyCount = 0;                     // with a label and no place of its own gets a button at the foot
    bool keyShown[maxKeyRows] = {};             // by the row's position in the key table
    bool openInspectorAtNextLayout = false;     // F2 or a pick opened inspect mode
    double lastFrameTime = -1;                  // when the last frame began; below zero before the first
    OverlayRect controlRects[overlayControlCount] = {};  // the controls as the last frame laid them out
    OverlayRect windowRects[overlayPanelCount] = {};     // the panels as the last frame laid them out
    OverlayRect columnRect = {};                         // the panels' column as the last frame laid it out
    OverlayScrollRegion shaderLines = {};                // where the shader errors scrolled in the last frame
    bool expandShaderFolds = false;                      // open every fold of the shader errors
    float belowShaderLines = 0;                          // the height of the meshes and frames below them, last frame
    Pointer pointer;                                     // as the callbacks reported it
};

OverlayState overlay;

void Record(OverlayControl control) {
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    overlay.controlRects[static_cast<int>(control)] = {min.x, min.y, max.x, max.y};
}

// Call between Begin and End.
void RecordWindow(int index) {
    const ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    overlay.windowRects[index] = {pos.x, pos.y, pos.x + size.x, pos.y + size.y};
}

// The panels' column in window units: from where the scene ends to the
// window's right edge, but never narrower than the panels need (a window
// too small for both gets the panels at its right edge).
OverlayRect Column(const OverlayDisplay& display) {
    const float width = static_cast<float>(display.width);
    const float x0 = std::max(0.0f, std::min(display.columnX, width - static_cast<float>(panelColumnWidth)));
    return {x0, 0.0f, width, static_cast<float>(display.height)};
}

float PanelLeft(const OverlayRect& column) { return column.x0 + margin; }
float PanelWidth(const OverlayRect& column) { return column.x1 - column.x0 - 2 * margin; }

// The matrices panel's title bar, where the inspector's begins.
float BelowMatricesTitle() { return margin + ImGui::GetFrameHeight() + margin; }

// The inspector's title bar, where the panel below it begins.
float BelowInspectorTitle() { return BelowMatricesTitle() + ImGui::GetFrameHeight() + margin; }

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

// ---- controls from the key table: its label, and a click does what the key does ----

int KeyIndex(const KeyRow& row) { return static_cast<int>(&row - Keys().begin()); }

const KeyRow& PlacedKey(int key, bool shift) {
    const KeyRow* row = FindKey(key, shift);
    assert(row != nullptr && row->controlLabel != nullptr);
    if (overlay.placedKeyCount < maxKeyRows) {
        overlay.placedKeys[overlay.placedKeyCount++] = row;
    }
    overlay.keyShown[KeyIndex(*row)] = true;
    return *row;
}

bool Placed(const KeyRow& row) {
    return std::find(overlay.placedKeys, overlay.placedKeys + overlay.placedKeyCount, &row) !=
        overlay.placedKeys + overlay.placedKeyCount;
}

void Press(const KeyRow& row) { row.action(overlay.window); }

void KeyButton(int key, bool shift, OverlayControl control) {
    const KeyRow& row = PlacedKey(key, shift);
    if (RecordedButton(row.controlLabel, control)) {
        Press(row);
    }
}

void KeyArrow(int key, ImGuiDir dir, OverlayControl control) {
    const KeyRow& row = PlacedKey(key, false);
    if (RecordedArrow(row.controlLabel, dir, control)) {
        Press(row);
    }
}

void KeyCheckbox(int key, bool on, OverlayControl control) {
    const KeyRow& row = PlacedKey(key, false);
    if (ImGui::Checkbox(row.controlLabel, &on)) {
        Press(row);
    }
    Record(control);
}

// Keys of the table that the window has no place for: a button each.
void OtherKeyButtons() {
    bool first = true;
    for (const KeyRow& row : Keys()) {
        if (row.controlLabel == nullptr || Placed(row) || KeyIndex(row) >= maxKeyRows) {
            continue;
        }
        if (first) {
            ImGui::Separator();
            first = false;
        } else {
            ImGui::SameLine();
        }
        if (ImGui::Button(row.controlLabel)) {
            Press(row);
        }
        overlay.keyShown[KeyIndex(row)] = true;
    }
}

void ChangeResolution(int n) { SetMeshResolution(n); }

const char* AnimationCondition() {
    if (animSingleStep) {
        return animRunning ? "single step, one step pending" : "single step, stopped";
    }
    return animRunning ? "running" : "paused";
}

// At the column's foot, as tall as its contents, or scrolling when the
// column leaves the panels above it too little room.
void ControlsWindow(const OverlayRect& column) {
    const float width = PanelWidth(column);
    const float aboveIt = BelowInspectorTitle() + minimumStatsLines * ImGui::GetFrameHeightWithSpacing() + margin;
    const float tallest = std::max(column.y1 - margin - aboveIt, 2 * ImGui::GetFrameHeightWithSpacing());
    ImGui::SetNextWindowPos(ImVec2(PanelLeft(column), column.y1 - margin), ImGuiCond_Always, ImVec2(0.0f, 1.0f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0.0f), ImVec2(width, tallest));
    ImGui::Begin("Kelmira Lab", nullptr,
                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::TextUnformatted("F1 hides the panels, F12 saves a picture of the scene,");
    ImGui::TextUnformatted("a left-button drag on the scene turns the view");

    overlay.placedKeyCount = 0;
    std::fill(std::begin(overlay.keyShown), std::end(overlay.keyShown), false);
    ImGui::Separator();
    KeyButton(GLFW_KEY_M, false, OverlayControl::ResolutionDown);
    ImGui::SameLine();
    int resolution = meshResolution;
    ImGui::SetNextItemWidth(120);
    if (ImGui::SliderInt("##resolution", &resolution, 3, 80)) {
        ChangeResolution(resolution);
    }
    Record(OverlayControl::ResolutionSlider);
    ImGui::SameLine();
    KeyButton(GLFW_KEY_M, true, OverlayControl::ResolutionUp);
    ImGui::SameLine();
    ImGui::TextUnformatted("resolution (m M)");

    static const char* const modeNames[3] = {"plain", "normals and edges", "normals under the scene"};
    static const OverlayControl modeControls[3] = {OverlayControl::ModePlain, OverlayControl::ModeEdges,
                                                   OverlayControl::ModeUnder};
    ImGui::TextUnformatted(PlacedKey(GLFW_KEY_N, false).controlLabel);
    for (int mode = 0; mode < 3; ++mode) {
        const bool chosen = ImGui::RadioButton(modeNames[mode], normalMode == mode);
        Record(modeControls[mode]);
        if (chosen) {
            for (int k = 0; k < 3 && normalMode != mode; ++k) {
                CycleNormalMode();
            }
        }
    }
    KeyCheckbox(GLFW_KEY_C, cullBackFacesOn, OverlayControl::Culling);
    KeyCheckbox(GLFW_KEY_W, wireframeOn, OverlayControl::Wireframe);

    ImGui::Separator();
    ImGui::Text("animation: %s", AnimationCondition());
    // While running, the run button offers to pause; "###run" of the table's
    // label keeps the button's identity while its label changes.
    const KeyRow& run = PlacedKey(GLFW_KEY_R, false);
    const bool running = animRunning && !animSingleStep;
    if (RecordedButton(running ? "pause (r)###run" : run.controlLabel, OverlayControl::RunPause)) {
        Press(run);
    }
    ImGui::SameLine();
    KeyButton(GLFW_KEY_S, false, OverlayControl::SingleStep);
    KeyButton(GLFW_KEY_F, false, OverlayControl::Slower);
    ImGui::SameLine();
    KeyButton(GLFW_KEY_F, true, OverlayControl::Faster);
    ImGui::SameLine();
    ImGui::Text("step %.6g", animStep);
    char phase[32];
    std::snprintf(phase, sizeof phase, "phase %.4f", animPhase);
    ImGui::ProgressBar(static_cast<float>(animPhase), ImVec2(-FLT_MIN, 0), phase);

    ImGui::Separator();
    KeyArrow(GLFW_KEY_LEFT, ImGuiDir_Left, OverlayControl::AzimuthLeft);
    ImGui::SameLine();
    // Ctrl+click makes a slider a text field, where any value can be typed:
    // it is taken as the keys would keep it (LabAngles.h), NaN and infinities not at all.
    float azimuth = ShownDegrees(azimuthAngle);
    double typed = 0;
    ImGui::SetNextItemWidth(120);
    if (ImGui::SliderFloat("##azimuth", &azimuth, -180.0f, 180.0f, "%.2f deg") &&
        TypedAzimuth(azimuth / degreesPerRadian, typed)) {
        TurnAzimuth(typed - azimuthAngle);
    }
    Record(OverlayControl::AzimuthSlider);
    ImGui::SameLine();
    KeyArrow(GLFW_KEY_RIGHT, ImGuiDir_Right, OverlayControl::AzimuthRight);
    ImGui::SameLine();
    ImGui::TextUnformatted("azimuth (Left Right)");

    KeyArrow(GLFW_KEY_DOWN, ImGuiDir_Down, OverlayControl::ElevationDown);
    ImGui::SameLine();
    float elevation = ShownDegrees(elevationAngle);
    const float limit = ShownDegrees(elevationLimit);
    ImGui::SetNextItemWidth(120);
    if (ImGui::SliderFloat("##elevation", &elevation, -limit, limit, "%.2f deg") &&
        TypedElevation(elevation / degreesPerRadian, typed)) {
        SetElevation(typed);
    }
    Record(OverlayControl::ElevationSlider);
    ImGui::SameLine();
    KeyArrow(GLFW_KEY_UP, ImGuiDir_Up, OverlayControl::ElevationUp);
    ImGui::SameLine();
    ImGui::TextUnformatted("elevation (Down Up)");
    OtherKeyButtons();
    RecordWindow(static_cast<int>(OverlayPanel::Controls));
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

// The height the lines take wrapped at `width`, one item each.
float WrappedHeight(const std::vector<std::string>& lines, float width) {
    float height = 0;
    for (const std::string& line : lines) {
        height += ImGui::CalcTextSize(line.c_str(), line.c_str() + line.size(), false, width).y +
            ImGui::GetStyle().ItemSpacing.y;
    }
    return height;
}

// The shader file's status first, where a student editing it looks: its
// lines wrapped at the panel's edge, so none is cut off, in a region of
// their own that takes at most what the panel has left once the meshes and
// frames below are counted (a few lines at least), and scrolls.
void ShaderFileLines(double now) {
    const ShaderFileStatus& status = GetShaderFileStatus();
    ImGui::PushTextWrapPos(0.0f);
    if (status.lastLoadTime >= 0) {
        ImGui::Text("Kelmira.glsl built at %.1f s (%.1f s ago)", status.lastLoadTime, now - status.lastLoadTime);
    } else {
        ImGui::TextUnformatted("Kelmira.glsl: no successful build yet");
    }
    overlay.shaderLines = {};
    // A build can succeed with the manager's messages (a duplicated block
    // name, a block left open): they show too, in amber instead of red.
    const ImVec4 color = status.hasErrors ? ImVec4(1.0f, 0.45f, 0.4f, 1.0f) : ImVec4(1.0f, 0.8f, 0.35f, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, color);
    if (status.hasErrors) {
        ImGui::TextUnformatted("the last build failed; the running shaders are kept");
    } else if (!status.errors.empty()) {
        ImGui::TextUnformatted("built, with these messages:");
    }
    if (!status.errors.empty()) {
        const ImVec2 room = ImGui::GetContentRegionAvail();
        const float needed = WrappedHeight(status.errors, room.x - ImGui::GetStyle().ScrollbarSize);
        const float most =
            std::max(room.y - overlay.belowShaderLines, minimumErrorLines * ImGui::GetTextLineHeightWithSpacing());
        // No border: a child's border is drawn inside its width, past where its text wraps.
        ImGui::BeginChild("shaderErrors", ImVec2(0.0f, std::min(needed, most)), false);
        ImGui::PushTextWrapPos(0.0f);  // each window wraps at its own edge
        std::size_t fold = 0;
        for (std::size_t i = 0; i < status.errors.size(); ++i) {
            const std::string& line = status.errors[i];
            while (fold < status.folds.size() && status.folds[fold].errorIndex < i) {
                ++fold;
            }
            if (fold == status.folds.size() || status.folds[fold].errorIndex != i) {
                ImGui::TextUnformatted(line.c_str(), line.c_str() + line.size());
                continue;
            }
            // A cause's knock-on errors, folded under its count until asked for.
            if (overlay.expandShaderFolds) {
                ImGui::SetNextItemOpen(true);
            }
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::TreeNodeEx("fold", ImGuiTreeNodeFlags_SpanAvailWidth, "%s", line.c_str())) {
                for (const std::string& folded : status.folds[fold].lines) {
                    ImGui::TextUnformatted(folded.c_str(), folded.c_str() + folded.size());
                }
                ImGui::TreePop();
            }
            ImGui::PopID();
        }
        ImGui::PopTextWrapPos();
        const ImVec2 pos = ImGui::GetWindowPos();
        const ImVec2 size = ImGui::GetWindowSize();
        overlay.shaderLines = {
            {pos.x, pos.y, pos.x + size.x, pos.y + size.y}, ImGui::GetScrollMaxX(), ImGui::GetScrollMaxY()};
        ImGui::EndChild();
    }
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
}

// Between the matrices' title bar and the controls, as wide as the column;
// what does not fit scrolls.
void StatsWindow(const OverlayRect& column, double now) {
    const float top = BelowInspectorTitle();
    const float bottom = overlay.windowRects[static_cast<int>(OverlayPanel::Controls)].y0 - margin;
    const float height = std::max(bottom - top, minimumStatsLines * ImGui::GetFrameHeightWithSpacing());
    ImGui::SetNextWindowPos(ImVec2(PanelLeft(column), top), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(PanelWidth(column), height), ImGuiCond_Always);
    ImGui::Begin("Meshes, frames, shaders", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_HorizontalScrollbar);
    ShaderFileLines(now);
    const float meshesTop = ImGui::GetCursorPosY();
    MeshesTable();
    FrameTimePlot();
    overlay.belowShaderLines = ImGui::GetCursorPosY() - meshesTop;
    RecordWindow(static_cast<int>(OverlayPanel::Stats));
    ImGui::End();
}

// Under the matrices' title bar, as wide as the column; opened, it reaches
// down to the column's foot, over the other panels (the keys still act), and
// what does not fit scrolls. Opaque, since it lies over them.
void InspectorWindow(const OverlayRect& column) {
    const float top = BelowMatricesTitle();
    const float height = std::max(column.y1 - margin - top, minimumStatsLines * ImGui::GetFrameHeightWithSpacing());
    ImGui::SetNextWindowPos(ImVec2(PanelLeft(column), top), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(PanelWidth(column), height), ImGuiCond_Always);
    ImGui::SetNextWindowCollapsed(true, ImGuiCond_FirstUseEver);
    if (overlay.openInspectorAtNextLayout) {
        ImGui::SetNextWindowCollapsed(false, ImGuiCond_Always);
        overlay.openInspectorAtNextLayout = false;
    }
    ForgetInspectorControlRects();
    ImGui::SetNextWindowBgAlpha(1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, 1.0f);
    if (ImGui::Begin("Frame inspector (F2)", nullptr,
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_HorizontalScrollbar)) {
        InspectorPanelContents();
    }
    RecordWindow(static_cast<int>(OverlayPanel::Inspector));
    ImGui::End();
    ImGui::PopStyleVar();
}

// ImGui's platform side for one frame, from the Lab's own record of the
// input, so that ImGui sees exactly what the callbacks reported.
void NewImGuiFrame(const OverlayDisplay& display, double now) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(display.width), static_cast<float>(display.height));
    io.DisplayFramebufferScale = ImVec2(display.scaleX, display.scaleY);
    const double dt = overlay.lastFrameTime >= 0 ? now - overlay.lastFrameTime : 1.0 / 60.0;
    io.DeltaTime = static_cast<float>(dt > 1e-6 ? dt : 1e-6);
    overlay.lastFrameTime = now;
    io.MousePos = overlay.pointer.inside
        ? ImVec2(static_cast<float>(overlay.pointer.x), static_cast<float>(overlay.pointer.y))
        : ImVec2(-FLT_MAX, -FLT_MAX);
    for (int b = 0; b < mouseButtons; ++b) {
        io.MouseDown[b] = overlay.pointer.held[b] || overlay.pointer.pressedSinceFrame[b];
        overlay.pointer.pressedSinceFrame[b] = false;
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
}

// The controls first, so the panels above them know where they begin; the
// inspector and then the matrices last, so that opened they lie over the others.
void LayOut(const OverlayDisplay& display, double now) {
    NewImGuiFrame(display, now);
    const OverlayRect column = Column(display);
    overlay.columnRect = column;
    ControlsWindow(column);
    StatsWindow(column, now);
    InspectorWindow(column);
    ImGui::SetNextWindowCollapsed(true, ImGuiCond_FirstUseEver);
    MatricesWindow(display);  // at the window's top right corner: the column's head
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
    overlay.window = window;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written to the working directory
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    ImGui::StyleColorsDark();
    // Tighter than ImGui's defaults, so that the panels fit their column.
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
    overlay.initialized = true;
    overlay.shown = true;
    return true;
}

void ShutdownOverlay() {
    if (!overlay.initialized) {
        return;
    }
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    overlay.initialized = false;
}

bool OverlayShown() { return overlay.initialized && overlay.shown; }

void ToggleOverlay() { overlay.shown = !overlay.shown; }

void OpenInspectorPanel() { overlay.openInspectorAtNextLayout = true; }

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
    const auto inside = [x, y](const OverlayRect& r) { return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1; };
    return inside(overlay.columnRect) ||
        std::any_of(std::begin(overlay.windowRects), std::end(overlay.windowRects), inside);
}

bool OverlayWantsKeyboard() { return OverlayShown() && ImGui::GetIO().WantCaptureKeyboard; }

bool OverlayShowsKey(const KeyRow& row) {
    const int i = KeyIndex(row);
    return i >= 0 && i < maxKeyRows && overlay.keyShown[i];
}

OverlayRect OverlayControlRect(OverlayControl control) { return overlay.controlRects[static_cast<int>(control)]; }

OverlayRect OverlayPanelRect(OverlayPanel panel) { return overlay.windowRects[static_cast<int>(panel)]; }

OverlayScrollRegion OverlayShaderLinesRegion() { return overlay.shaderLines; }

void ExpandShaderErrorFolds(bool expand) { overlay.expandShaderFolds = expand; }

void OverlayOnKey(GLFWwindow* window, int key, int scancode, int action, int mods) {
    if (overlay.initialized) {
        ImGui_ImplGlfw_KeyCallback(window, key, scancode, action, mods);
    }
}

void OverlayOnChar(GLFWwindow* window, unsigned int codepoint) {
    if (overlay.initialized) {
        ImGui_ImplGlfw_CharCallback(window, codepoint);
    }
}

void OverlayOnScroll(GLFWwindow* window, double dx, double dy) {
    if (overlay.initialized) {
        ImGui_ImplGlfw_ScrollCallback(window, dx, dy);
    }
}

void OverlayOnCursorPos(double x, double y) {
    overlay.pointer.inside = true;
    overlay.pointer.x = x;
    overlay.pointer.y = y;
}

void OverlayOnCursorLeft() { overlay.pointer.inside = false; }

void OverlayOnMouseButton(int button, int action) {
    if (button < 0 || button >= mouseButtons) {
        return;
    }
    overlay.pointer.held[button] = action == GLFW_PRESS;
    if (action == GLFW_PRESS) {
        overlay.pointer.pressedSinceFrame[button] = true;
    }
}
