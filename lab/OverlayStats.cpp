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

// The shader file's status first, where a student editing it looks: its
// lines wrapped at the panel's edge, so none is cut off, in a region of
// their own of at most a fixed share of the column, which scrolls.
void ShaderFileLines(double now, const OverlayRect& column) {
    const ShaderFileStatus& status = GetShaderFileStatus();
    ImGui::PushTextWrapPos(0.0f);
    // The file's full path (the working directory stays the Lab's own).
    static const std::string where = ShaderFileLine(LocateShaderFile("")).substr(sizeof "Kelmira Lab: " - 1);
    ImGui::TextDisabled("%s", where.c_str());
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
        // A share of the column fixed whatever the number of lines, so that
        // the meshes and frames below keep their place.
        const float most = errorListShare * (column.y1 - column.y0);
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
