// The matrices panel: the projection, the view and every part's modelview.
#include "OverlayParts.h"

#include "LabStats.h"
#include "LinearR4.h"

namespace {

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

}  // namespace

// One matrix per part: with parts added, the panel scrolls.
void MatricesWindow(const OverlayRect& column, float y0, float y1) {
    if (BeginPanel("Matrices", OverlayPanel::Matrices, column, y0, y1, ImGuiWindowFlags_HorizontalScrollbar)) {
        for (int i = 0; i < LabMatrixCount(); ++i) {
            const LabMatrix m = GetLabMatrix(i);
            MatrixTable(m.title, m.matrix);
        }
    }
    EndPanel(OverlayPanel::Matrices);
}
