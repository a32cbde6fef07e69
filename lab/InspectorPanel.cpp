/*
 * Lays out the inspector's controls and prints what it found, straight from the inspector's state:
 * nothing is kept here between frames but the controls' rectangles. The mode checkbox comes first,
 * then the step controls, the rows around the chosen draw, and the last pick. Clicks go back
 * through SetInspectMode and ChooseDraw, and the picture follows when BeginFrameInspection next
 * reads them. The choice is read again after the controls that can change it, so what is laid out
 * below them already agrees with the click.
 */
#include "InspectorPanel.h"

#include "Inspector.h"
#include "SceneParts.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Rows of the draw list shown, around the chosen draw: as many as leave the
// pick below them in view at the Lab's default size.
constexpr int drawListRows = 5;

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

// RecordDraw stores -1 for a draw made outside the parts; that and any row past the table get the
// placeholder.
const char* PartName(int part) {
    const SceneTable<ScenePart> parts = SceneParts();
    return part >= 0 && part < parts.count ? parts[part].name : "(no part)";
}

ImVec4 Colour(const float c[3]) { return ImVec4(c[0], c[1], c[2], 1.0f); }

// k counts from 1, so d is the list's element k - 1. Takes two lines of text, which StepControls
// matches when there is no draw to describe.
void DrawLine(int k, const DrawRecord& d) {
    ImGui::Text("draw %d: %s, %s program, pass %d, %s", k, PartName(d.part), ProgramName(d), d.passNumber,
                PrimitiveName(d.mode));
    ImGui::Text("  %d indices, %d triangles, culling %s, %s%s", static_cast<int>(d.count), TrianglesOf(d.mode, d.count),
                d.culling ? "on" : "off", PolygonModeName(d),
                ShownBy(d) == DrawShows::NormalsOnly ? ", normals only" : "");
}

void StepControls(const DrawList& list) {
    const int count = static_cast<int>(list.draws.size());
    int k = ChosenDraw();
    // No range test here or at the + button: ChooseDraw clamps, so k - 1 at draw 0 stays at 0.
    if (ImGui::Button("-##draw")) {
        ChooseDraw(k - 1);
    }
    Record(InspectorControl::DrawDown);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(200);
    // The format without a %d makes the slider show the words instead of the number at 0. A typed
    // number may lie outside the slider's range; ChooseDraw clamps that too.
    if (ImGui::SliderInt("##draw", &k, 0, count, k == 0 ? "the clear alone" : "up to draw %d")) {
        ChooseDraw(k);
    }
    Record(InspectorControl::DrawSlider);
    ImGui::SameLine();
    if (ImGui::Button("+##draw")) {
        ChooseDraw(k + 1);
    }
    Record(InspectorControl::DrawUp);
    ImGui::SameLine();
    ImGui::Text("of %d draws", count);
    // Read again, because a control above may have just changed the choice and ChooseDraw may have
    // clamped it.
    k = ChosenDraw();
    if (k >= 1 && k <= count) {
        ImGui::PushStyleColor(ImGuiCol_Text, Colour(stepOutlineColor));
        DrawLine(k, list.draws[static_cast<std::size_t>(k - 1)]);
        ImGui::PopStyleColor();
    } else {
        ImGui::TextUnformatted("draw 0: the clear alone");
        // A blank second line, as tall as DrawLine's, so the table below does not jump when
        // stepping to or from 0.
        ImGui::TextUnformatted(" ");
    }
}

// The frame's draws around the chosen one, which is highlighted; a click on
// a row chooses it. The rows follow the choice in the same frame (a
// scrolled list would follow it a frame later, after the picture).
void DrawTable(const DrawList& list) {
    const ImGuiTableFlags flags = ImGuiTableFlags_Borders | ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_RowBg;
    // EndTable may be called only when BeginTable returned true, hence the early return.
    if (!ImGui::BeginTable("draws", 6, flags)) {
        return;
    }
    // Fixed widths: a table that fits itself to its rows needs frames to do it.
    const float digit = ImGui::CalcTextSize("0").x;
    ImGui::TableSetupColumn("#", ImGuiTableColumnFlags_WidthFixed, 4 * digit);
    ImGui::TableSetupColumn("part", ImGuiTableColumnFlags_WidthFixed, 16 * digit);
    ImGui::TableSetupColumn("program", ImGuiTableColumnFlags_WidthFixed, 8 * digit);
    ImGui::TableSetupColumn("primitive", ImGuiTableColumnFlags_WidthFixed, 18 * digit);
    ImGui::TableSetupColumn("count", ImGuiTableColumnFlags_WidthFixed, 5 * digit);
    ImGui::TableSetupColumn("pass", ImGuiTableColumnFlags_WidthFixed, 4 * digit);
    ImGui::TableHeadersRow();
    const int chosen = ChosenDraw();
    const int count = static_cast<int>(list.draws.size());
    // Puts the chosen draw in the middle row, except near the list's ends. Of 163 draws, choosing
    // 50 gives first = 47, so draws 48 to 52; choosing 163 gives min(160, 158) = 158, so draws 159
    // to 163. A list shorter than the rows makes count - drawListRows negative, and the max brings
    // it back to 0.
    const int first = std::max(0, std::min(chosen - (drawListRows + 1) / 2, count - drawListRows));
    for (int row = first; row < std::min(count, first + drawListRows); ++row) {
        const DrawRecord& d = list.draws[static_cast<std::size_t>(row)];
        const int k = row + 1;
        ImGui::TableNextColumn();
        char label[16];
        std::snprintf(label, sizeof label, "%d", k);
        // The label is also the row's ImGui ID, which the draw number keeps unique within the
        // table. chosen was read before the loop, so a click here moves the highlight at the next
        // layout.
        if (ImGui::Selectable(label, k == chosen, ImGuiSelectableFlags_SpanAllColumns)) {
            ChooseDraw(k);
        }
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(PartName(d.part));
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(ProgramName(d));
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(PrimitiveName(d.mode));
        ImGui::TableNextColumn();
        ImGui::Text("%d", static_cast<int>(d.count));
        ImGui::TableNextColumn();
        ImGui::Text("%d", d.passNumber);
    }
    ImGui::EndTable();
}

// snprintf returns the length it wanted, not what it wrote, so at can pass the buffer's end when a
// value is very wide. The loop's test then stops before the remaining size would wrap around; the
// text is cut but still terminated.
void StageLine(const char* stage, const double* v, int n) {
    char text[128];
    int at = std::snprintf(text, sizeof text, "  %-7s", stage);
    for (int i = 0; i < n && at > 0 && at < static_cast<int>(sizeof text); ++i) {
        at += std::snprintf(text + at, sizeof text - static_cast<std::size_t>(at), " %9.4f",
                            v[i] + 0.0);  // + 0.0: no "-0.0000"
    }
    ImGui::TextUnformatted(text);
}

// Counter-clockwise in window space is GL's front face (glFrontFace's default).
const char* Facing(double area2) {
    // area2 is twice the signed area; only its sign matters here.
    if (area2 > 0) {
        return "counter-clockwise: a front face";
    }
    return area2 < 0 ? "clockwise: a back face" : "edge-on";
}

void PickLines(const PickResult& p) {
    ImGui::Text("pixel (%d, %d), GL's window coordinates (origin bottom-left)", p.pixelX, p.pixelY);
    // Draw numbers start at 1, so 0 marks a pick that hit no triangle; its corners and weights are
    // not shown.
    if (p.draw == 0) {
        ImGui::Text("the background: no triangle; depth buffer %.9f", p.bufferDepth);
        return;
    }
    ImGui::PushStyleColor(ImGuiCol_Text, Colour(pickOutlineColor));
    ImGui::Text("%s, triangle %d (draw %d, gl_PrimitiveID %d)", PartName(p.part), p.triangle, p.draw, p.primitive);
    ImGui::PopStyleColor();
    ImGui::Text("window area %.2f, %s", p.windowArea2 / 2, Facing(p.windowArea2));
    ImGui::TextUnformatted("corners: vertex, object x y z; then eye, clip, ndc, window");
    for (int i = 0; i < 3; ++i) {
        const VertexStages& v = p.vertices[i];
        char vertex[32];
        std::snprintf(vertex, sizeof vertex, "v%u", p.indices[i]);
        // The vertex's index in the draw's buffers takes the place of the stage name on the object
        // line. Eye and clip show four components, as w matters until the divide that gives ndc.
        StageLine(vertex, v.object, 3);
        StageLine("eye", v.eye, 4);
        StageLine("clip", v.clip, 4);
        StageLine("ndc", v.ndc, 3);
        StageLine("window", v.window, 3);
    }
    ImGui::Text("barycentric at the centre: %.4f %.4f %.4f (%s)", p.weights.weights[0], p.weights.weights[1],
                p.weights.weights[2], p.weights.inside ? "inside" : "outside");
    ImGui::Text("depth: computed %.9f, buffer %.9f (%d bits)", p.weights.depth, p.bufferDepth, p.depthBits);
    // One step of a fixed-point depth buffer, about 2 to the power -depthBits. With 24 bits it is
    // about 5.96e-8, so depths 1.2e-7 apart show as 2.0 steps. The tolerance is divided by the
    // same step, to compare directly.
    const double step = std::ldexp(1.0, -p.depthBits);
    ImGui::Text("  %.1f steps apart; the GPU's floats allow up to %.0f",
                std::fabs(p.weights.depth - p.bufferDepth) / step, p.depthTolerance / step);
}

}  // namespace

void InspectorPanelContents() {
    bool on = InspectMode();
    if (ImGui::Checkbox("inspect (F2): the frame held, a click picks", &on)) {
        SetInspectMode(on);
    }
    Record(InspectorControl::InspectMode);
    // Asks again rather than using on, as the mode may have just changed. Switching it off also
    // forgets the pick, so the panel shrinks to the hint in the same layout. A pick made outside
    // the mode still gets the full contents.
    if (!InspectMode() && LastPick() == nullptr) {
        ImGui::TextUnformatted("Ctrl+click on the scene picks at any time.");
        return;
    }
    const DrawList& list = LastDrawList();
    ImGui::Separator();
    StepControls(list);
    DrawTable(list);
    ImGui::Separator();
    // Points into the inspector's own state, so it is fetched after the checkbox, which can forget
    // the pick, and not kept.
    const PickResult* pick = LastPick();
    if (pick == nullptr) {
        ImGui::TextUnformatted("Click the scene to pick a pixel.");
    } else {
        PickLines(*pick);
    }
}

OverlayRect InspectorControlRect(InspectorControl control) { return panel.controlRects[static_cast<int>(control)]; }

// Each control then reads as an empty rectangle until Record next stores its place.
void ForgetInspectorControlRects() {
    std::fill(std::begin(panel.controlRects), std::end(panel.controlRects), OverlayRect{});
}
