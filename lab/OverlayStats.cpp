// The meshes, frames and shaders panel: the shader file's status and
// errors, each mesh's size and rebuilds, and the frame times.
#include "OverlayParts.h"

#include "LabShaderFile.h"
#include "LabStats.h"
#include "PanelRows.h"
#include "SceneParts.h"
#include "ShaderReload.h"

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

namespace {

float FrameTimeAt(void* data, int i) {
    const int count = *static_cast<const int*>(data);
    return labFrameTimes.Milliseconds(i, count);
}

void MeshesTable() {
    if (!ImGui::BeginTable("meshes", 1 + meshColumnCount, ImGuiTableFlags_Borders | ImGuiTableFlags_SizingFixedFit)) {
        return;
    }
    for (const char* head : meshTableHeads) {
        ImGui::TableSetupColumn(head);
    }
    ImGui::TableHeadersRow();
    for (const SceneMesh* mesh : SceneMeshes()) {
        const MeshRow row = MeshTableRow(*mesh);
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(row.mesh);
        for (const char* cell : row.cells) {
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(cell);
        }
    }
    ImGui::EndTable();
}

void FrameTimePlot() {
    FrameTimeLine line = FrameTimeText(labFrameTimes, frameTimeSpanSeconds);
    ImGui::TextUnformatted(line.text);
    ImGui::PlotLines("##frameTimes", FrameTimeAt, &line.count, line.count, 0, nullptr, 0.0f, FLT_MAX, ImVec2(320, 48));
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

// The shader file's error lines, each wrapped at the region's edge; a
// cause's knock-on errors folded under its line until asked for.
void ShaderErrorList(const ShaderFileStatus& status) {
    ImGui::PushTextWrapPos(0.0f);  // each window wraps at its own edge
    for (std::size_t i = 0; i < status.errors.size(); ++i) {
        const std::string& line = status.errors[i];
        const FoldedErrorLines* fold = FoldUnder(status, i);
        if (fold == nullptr) {
            ImGui::TextUnformatted(line.c_str(), line.c_str() + line.size());
            continue;
        }
        if (overlay.expandShaderFolds) {
            ImGui::SetNextItemOpen(true);
        }
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::TreeNodeEx("fold", ImGuiTreeNodeFlags_SpanAvailWidth, "%s", line.c_str())) {
            for (const std::string& folded : fold->lines) {
                ImGui::TextUnformatted(folded.c_str(), folded.c_str() + folded.size());
            }
            ImGui::TreePop();
        }
        ImGui::PopID();
    }
    ImGui::PopTextWrapPos();
}

// The error lines in a region of their own of at most a fixed share of the
// column, whatever their number, so that the meshes and frames below keep
// their place; it scrolls.
void ShaderErrorRegion(const ShaderFileStatus& status, const OverlayRect& column) {
    const ImVec2 room = ImGui::GetContentRegionAvail();
    const float needed = WrappedHeight(status.errors, room.x - ImGui::GetStyle().ScrollbarSize);
    const float most = errorListShare * (column.y1 - column.y0);
    // No border: a child's border is drawn inside its width, past where its text wraps.
    ImGui::BeginChild("shaderErrors", ImVec2(0.0f, std::min(needed, most)), false);
    ShaderErrorList(status);
    const ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    overlay.shaderLines = {
        {pos.x, pos.y, pos.x + size.x, pos.y + size.y}, ImGui::GetScrollMaxX(), ImGui::GetScrollMaxY()};
    ImGui::EndChild();
}

// The shader file's place and status first, where a student editing it
// looks: its lines wrapped at the panel's edge, so none is cut off.
void ShaderFileLines(double now, const OverlayRect& column) {
    const ShaderFileStatus& status = GetShaderFileStatus();
    const ShaderBuildText text = ShaderBuildLines(status, now);
    ImGui::PushTextWrapPos(0.0f);
    // The working directory stays the Lab's own: the place is found once.
    static const std::string where = ShaderFilePlaceLine(LocateShaderFile(""));
    ImGui::TextDisabled("%s", where.c_str());
    ImGui::TextUnformatted(text.built);
    overlay.shaderLines = {};
    const ImVec4 color = text.failed ? ImVec4(1.0f, 0.45f, 0.4f, 1.0f) : ImVec4(1.0f, 0.8f, 0.35f, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, color);
    if (text.heading != nullptr) {
        ImGui::TextUnformatted(text.heading);
    }
    if (!status.errors.empty()) {
        ShaderErrorRegion(status, column);
    }
    ImGui::PopStyleColor();
    ImGui::PopTextWrapPos();
}

}  // namespace

// Between the inspector's place and the controls, as wide as the column;
// what does not fit scrolls.
void StatsWindow(const OverlayRect& column, float y0, float y1, double now) {
    if (BeginPanel("Meshes, frames, shaders", OverlayPanel::Stats, column, y0, y1,
                   ImGuiWindowFlags_HorizontalScrollbar)) {
        ShaderFileLines(now, column);
        MeshesTable();
        FrameTimePlot();
    }
    EndPanel(OverlayPanel::Stats);
}
