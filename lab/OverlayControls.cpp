// The controls panel: the state with a control beside each item, each made
// from the key table's row of its key.
#include "OverlayParts.h"

#include "AppState.h"
#include "Camera.h"
#include "KeyControls.h"
#include "LabAngles.h"
#include "LabKeyControls.h"
#include "LabKeys.h"
#include "Overlay.h"
#include "PanelRows.h"
#include "SceneSetup.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cstdio>
#include <string>

namespace {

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

// A control's ImGui label: the table's plain label, with the key's name as
// its identity ("+###key M"), so that two controls of one label stay apart
// and a label that changes (run, pause) keeps its control. Made once a row.
const char* WidgetLabel(const KeyRow& row, const char* shown = nullptr) {
    static std::string labels[maxKeyRows];
    static std::string pause;
    const int k = KeyIndex(row);
    if (shown != nullptr) {  // the one control whose label changes
        if (pause.empty()) {
            pause = std::string(shown) + "###key " + row.name;
        }
        return pause.c_str();
    }
    if (k < 0 || k >= maxKeyRows) {
        return row.controlLabel;
    }
    if (labels[k].empty()) {
        labels[k] = std::string(row.controlLabel) + "###key " + row.name;
    }
    return labels[k].c_str();
}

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

void Press(const KeyRow& row) { Act(row.action, overlay.window); }

void KeyButton(int key, bool shift, OverlayControl control) {
    const KeyRow& row = PlacedKey(key, shift);
    if (RecordedButton(WidgetLabel(row), control)) {
        Press(row);
    }
}

void KeyArrow(int key, ImGuiDir dir, OverlayControl control) {
    const KeyRow& row = PlacedKey(key, false);
    if (RecordedArrow(WidgetLabel(row), dir, control)) {
        Press(row);
    }
}

void KeyCheckbox(int key, bool on, OverlayControl control) {
    const KeyRow& row = PlacedKey(key, false);
    if (ImGui::Checkbox(WidgetLabel(row), &on)) {
        Press(row);
    }
    Record(control);
}

// The Lab's own keys (LabKeys.h): a button each, "panels (F1)", doing what
// the key does. Labels made once.
void LabKeyButtons() {
    static std::string labels[8];
    int k = 0;
    for (const LabKeyRow& row : LabKeys()) {
        if (k >= 8) {
            break;
        }
        if (labels[k].empty()) {
            labels[k] = std::string(row.controlLabel) + " (" + row.name + ")###labkey " + row.name;
        }
        if (k > 0) {
            ImGui::SameLine();
        }
        if (ImGui::Button(labels[k].c_str())) {
            RunLabKey(row.action);
        }
        ++k;
    }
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
        if (ImGui::Button(WidgetLabel(row))) {
            Press(row);
        }
        overlay.keyShown[KeyIndex(row)] = true;
    }
}

void ChangeResolution(int n) { SetMeshResolution(n); }

ControlsState CurrentControlsState() {
    return {meshResolution, normalMode,  cullBackFacesOn, wireframeOn,  animRunning,
            animSingleStep, animStep,    animPhase,       azimuthAngle, elevationAngle};
}

// At the column's foot, as tall as its contents, or scrolling when the
// column leaves the panels above it too little room.
void BeginControlsWindow(const OverlayRect& column) {
    const float width = PanelWidth(column);
    // Room above for two title bars and the shaders panel's least.
    const float title = ImGui::GetFrameHeight();
    const float aboveIt = margin + 3 * (title + margin) + minimumStatsLines * ImGui::GetFrameHeightWithSpacing();
    float tallest = std::max(column.y1 - margin - aboveIt, 2 * ImGui::GetFrameHeightWithSpacing());
    // An opened matrices or inspector panel gets room from the controls
    // too, which then scroll.
    if (overlay.open[static_cast<int>(OverlayPanel::Matrices)] ||
        overlay.open[static_cast<int>(OverlayPanel::Inspector)]) {
        tallest = std::min(tallest, std::max(openedControlsShare * (column.y1 - column.y0),
                                             2 * ImGui::GetFrameHeightWithSpacing()));
    }
    ImGui::SetNextWindowPos(ImVec2(PanelLeft(column), column.y1 - margin), ImGuiCond_Always, ImVec2(0.0f, 1.0f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0.0f), ImVec2(width, tallest));
    ImGui::Begin("Kelmira Lab", nullptr,
                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
}

// The mesh resolution: m, its slider, M.
void ResolutionControls(const ControlsText& text) {
    KeyButton(GLFW_KEY_M, false, OverlayControl::ResolutionDown);
    ImGui::SameLine();
    int resolution = text.resolution;
    ImGui::SetNextItemWidth(120);
    if (ImGui::SliderInt("##resolution", &resolution, 3, 80)) {
        ChangeResolution(resolution);
    }
    Record(OverlayControl::ResolutionSlider);
    ImGui::SameLine();
    KeyButton(GLFW_KEY_M, true, OverlayControl::ResolutionUp);
    ImGui::SameLine();
    ImGui::TextUnformatted(text.resolutionLine);
}

// How the scene is drawn: the normal mode (a radio button each, choosing one
// presses n until it is the mode), culling and wireframe.
void DrawingControls(const ControlsText& text) {
    static const OverlayControl modeControls[3] = {OverlayControl::ModePlain, OverlayControl::ModeEdges,
                                                   OverlayControl::ModeUnder};
    ImGui::TextUnformatted(PlacedKey(GLFW_KEY_N, false).controlLabel);
    for (int mode = 0; mode < 3; ++mode) {
        const bool chosen = ImGui::RadioButton(normalModeNames[mode], text.mode == mode);
        Record(modeControls[mode]);
        if (chosen) {
            for (int k = 0; k < 3 && normalMode != mode; ++k) {
                CycleNormalMode();
            }
        }
    }
    KeyCheckbox(GLFW_KEY_C, text.culling, OverlayControl::Culling);
    KeyCheckbox(GLFW_KEY_W, text.wireframe, OverlayControl::Wireframe);
}

// The animation: its condition, run or pause, single step, slower and
// faster, and its phase.
void AnimationControls(const ControlsText& text) {
    ImGui::TextUnformatted(text.animation);
    // While running, the run button offers to pause, keeping its identity.
    const KeyRow& run = PlacedKey(GLFW_KEY_R, false);
    if (RecordedButton(text.offersPause ? WidgetLabel(run, pauseLabel) : WidgetLabel(run), OverlayControl::RunPause)) {
        Press(run);
    }
    ImGui::SameLine();
    KeyButton(GLFW_KEY_S, false, OverlayControl::SingleStep);
    KeyButton(GLFW_KEY_F, false, OverlayControl::Slower);
    ImGui::SameLine();
    KeyButton(GLFW_KEY_F, true, OverlayControl::Faster);
    ImGui::SameLine();
    ImGui::TextUnformatted(text.step);
    ImGui::ProgressBar(text.phaseFraction, ImVec2(-FLT_MIN, 0), text.phase);
}

// The view's angles: an arrow each way and a slider. Ctrl+click makes a
// slider a text field, where any value can be typed: it is taken as the keys
// would keep it (LabAngles.h), NaN and infinities not at all.
void ViewControls(const ControlsText& text) {
    KeyArrow(GLFW_KEY_LEFT, ImGuiDir_Left, OverlayControl::AzimuthLeft);
    ImGui::SameLine();
    float azimuth = text.azimuthDegrees;
    double typed = 0;
    ImGui::SetNextItemWidth(120);
    if (ImGui::SliderFloat("##azimuth", &azimuth, -180.0f, 180.0f, angleFormat) &&
        TypedAzimuth(azimuth / degreesPerRadian, typed)) {
        TurnAzimuth(typed - azimuthAngle);
    }
    Record(OverlayControl::AzimuthSlider);
    ImGui::SameLine();
    KeyArrow(GLFW_KEY_RIGHT, ImGuiDir_Right, OverlayControl::AzimuthRight);
    ImGui::SameLine();
    ImGui::TextUnformatted(text.azimuthLine);

    KeyArrow(GLFW_KEY_DOWN, ImGuiDir_Down, OverlayControl::ElevationDown);
    ImGui::SameLine();
    float elevation = text.elevationDegrees;
    const float limit = text.elevationLimitDegrees;
    ImGui::SetNextItemWidth(120);
    if (ImGui::SliderFloat("##elevation", &elevation, -limit, limit, angleFormat) &&
        TypedElevation(elevation / degreesPerRadian, typed)) {
        SetElevation(typed);
    }
    Record(OverlayControl::ElevationSlider);
    ImGui::SameLine();
    KeyArrow(GLFW_KEY_UP, ImGuiDir_Up, OverlayControl::ElevationUp);
    ImGui::SameLine();
    ImGui::TextUnformatted(text.elevationLine);
}

}  // namespace

// The Lab's keys, then a group of controls a separator apart, and the key
// table's rows placed nowhere else.
void ControlsWindow(const OverlayRect& column) {
    BeginControlsWindow(column);
    const ControlsText text = ControlsPanelText(CurrentControlsState());
    LabKeyButtons();
    ImGui::TextUnformatted(text.dragLine);
    overlay.placedKeyCount = 0;
    std::fill(std::begin(overlay.keyShown), std::end(overlay.keyShown), false);
    ImGui::Separator();
    ResolutionControls(text);
    DrawingControls(text);
    ImGui::Separator();
    AnimationControls(text);
    ImGui::Separator();
    ViewControls(text);
    OtherKeyButtons();
    RecordWindow(OverlayPanel::Controls);
    ImGui::End();
}

bool OverlayShowsKey(const KeyRow& row) {
    const int i = KeyIndex(row);
    return i >= 0 && i < maxKeyRows && overlay.keyShown[i];
}
