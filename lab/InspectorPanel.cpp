#include "InspectorPanel.h"

#include "Inspector.h"
#include "PanelRows.h"
#include "SceneParts.h"

#include <imgui.h>

#include <algorithm>

namespace {

// The controls as the last open layout placed them.
struct InspectorPanelState {
    // Indexed by InspectorControl's values, so inspectorControlCount has to grow with the enum.
    OverlayRect controlRects[inspectorControlCount] = {};
} panel;

// ImGui's item rectangle is that of the last item submitted, so this must follow its control
// before another item is laid out.
void Record(InspectorControl control) {
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    panel.controlRects[static_cast<int>(control)] = {min.x, min.y, max.x, max.y};
}

ImVec4 Colour(const float c[3]) { return ImVec4(c[0], c[1], c[2], 1.0f); }

// The chosen draw's lines, as chosen after the controls' clicks of this frame.
void ChosenDrawText(const DrawList& list) {
    const DrawLines text = ChosenDrawLines(list, ChosenDraw(), SceneParts());
    const bool drawn = ChosenDraw() >= 1 && ChosenDraw() <= static_cast<int>(list.draws.size());
    if (drawn) {
        ImGui::PushStyleColor(ImGuiCol_Text, Colour(stepOutlineColor));
    }
    for (const char* line : text.lines) {
        ImGui::TextUnformatted(line);
    }
    if (drawn) {
        ImGui::PopStyleColor();
    }
}

void StepControls(const DrawList& list) {
    const int count = static_cast<int>(list.draws.size());
    int k = ChosenDraw();
    const DrawStepText text = DrawStepLine(k, count);
    if (ImGui::Button("-##draw")) {
        ChooseDraw(k - 1);
    }
    Record(InspectorControl::DrawDown);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(200);
    if (ImGui::SliderInt("##draw", &k, 0, count, text.sliderFormat)) {
        ChooseDraw(k);
    }
    Record(InspectorControl::DrawSlider);
    ImGui::SameLine();
    if (ImGui::Button("+##draw")) {
        ChooseDraw(k + 1);
    }
    Record(InspectorControl::DrawUp);
    ImGui::SameLine();
    ImGui::TextUnformatted(text.drawCount);
    ChosenDrawText(list);
}

// The frame's draws around the chosen one, which is highlighted; a click on
// a row chooses it. The rows follow the choice in the same frame (a
// scrolled list would follow it a frame later, after the picture).
void DrawTable(const DrawList& list) {
    const ImGuiTableFlags flags = ImGuiTableFlags_Borders | ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg;
    if (!ImGui::BeginTable("draws", 6, flags)) {
        return;
    }
    // Fixed widths, in digits: a table that fits itself to its rows needs frames to do it.
    static const float digits[6] = {4, 16, 8, 18, 5, 4};
    const float digit = ImGui::CalcTextSize("0").x;
    for (int c = 0; c < 6; ++c) {
        ImGui::TableSetupColumn(drawTableHeads[c], ImGuiTableColumnFlags_WidthFixed, digits[c] * digit);
    }
    ImGui::TableHeadersRow();
    const int chosen = ChosenDraw();
    const int count = static_cast<int>(list.draws.size());
    const int first = FirstDrawRow(chosen, count, drawTableRows);
    for (int row = first; row < std::min(count, first + drawTableRows); ++row) {
        const DrawRow r = DrawTableRow(list, row + 1, SceneParts());
        ImGui::TableNextColumn();
        if (ImGui::Selectable(r.number, r.draw == chosen, ImGuiSelectableFlags_SpanAllColumns)) {
            ChooseDraw(r.draw);
        }
        const char* const cells[] = {r.part, r.program, r.primitive, r.count, r.pass};
        for (const char* cell : cells) {
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(cell);
        }
    }
    ImGui::EndTable();
}

void PickText(const PickResult* pick) {
    if (pick == nullptr) {
        ImGui::TextUnformatted(pickPromptLine);
        return;
    }
    const PickLines text = PickPanelLines(*pick, SceneParts());
    for (int i = 0; i < text.count; ++i) {
        if (i == text.highlighted) {
            ImGui::PushStyleColor(ImGuiCol_Text, Colour(pickOutlineColor));
        }
        ImGui::TextUnformatted(text.lines[i]);
        if (i == text.highlighted) {
            ImGui::PopStyleColor();
        }
    }
}

// The field takes a line of Kelmira.glsl; under it, what the last frame's
// probe of it found at the pick.
void ProbeText(const PickResult* pick) {
    int line = ProbedLine();
    ImGui::SetNextItemWidth(probeFieldWidth);
    if (ImGui::InputInt(probeFieldLabel, &line, 0, 0)) {
        ProbeLineAt(line);
    }
    Record(InspectorControl::ProbeLine);
    const ProbeResult* probe = LastProbe();
    if (pick == nullptr || ProbedLine() == 0 || probe == nullptr || probe->line != static_cast<unsigned>(ProbedLine())) {
        ImGui::TextUnformatted(probePromptLine);  // the probe comes with the next frame's pick
        return;
    }
    const ProbeLines text = ProbePanelLines(*probe);
    if (text.failed) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.45f, 0.4f, 1.0f));  // the shaders panel's errors' colour
        ImGui::PushTextWrapPos(0.0f);
    }
    for (int i = 0; i < text.count; ++i) {
        ImGui::TextUnformatted(text.lines[i]);
    }
    if (text.failed) {
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
    }
}

}  // namespace

void InspectorPanelContents() {
    bool on = InspectMode();
    if (ImGui::Checkbox(inspectModeLabel, &on)) {
        SetInspectMode(on);
    }
    Record(InspectorControl::InspectMode);
    if (!InspectMode() && LastPick() == nullptr) {
        ImGui::TextUnformatted(pickAnyTimeLine);
        return;
    }
    const DrawList& list = LastDrawList();
    ImGui::Separator();
    StepControls(list);
    DrawTable(list);
    ImGui::Separator();
    ProbeText(LastPick());
    PickText(LastPick());
}

OverlayRect InspectorControlRect(InspectorControl control) { return panel.controlRects[static_cast<int>(control)]; }

// Each control then reads as an empty rectangle until Record next stores its place.
void ForgetInspectorControlRects() {
    std::fill(std::begin(panel.controlRects), std::end(panel.controlRects), OverlayRect{});
}
