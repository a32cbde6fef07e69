// The matrices panel: the projection, the view and every part's modelview.
#include "OverlayParts.h"

#include "LabMatrices.h"
#include "PanelRows.h"

namespace {

void DrawMatrixTable(const MatrixTable& table) {
    ImGui::TextUnformatted(table.title);
    if (ImGui::BeginTable(table.title, 4, ImGuiTableFlags_Borders | ImGuiTableFlags_SizingFixedFit)) {
        for (const auto& row : table.cells) {
            for (const char* cell : row) {
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(cell);
            }
        }
        ImGui::EndTable();
    }
}

}  // namespace

// One matrix per part: with parts added, the panel scrolls.
void MatricesWindow(const OverlayRect& column, float y0, float y1) {
    if (BeginPanel("Matrices", OverlayPanel::Matrices, column, y0, y1, ImGuiWindowFlags_HorizontalScrollbar)) {
        const LabMatrixSources from = SceneMatrixSources();
        for (int i = 0; i < LabMatrixCount(from); ++i) {
            DrawMatrixTable(MatricesPanelTable(from, i));
        }
    }
    EndPanel(OverlayPanel::Matrices);
}
