// The frame inspector's window (its contents are InspectorPanel.h's).
#include "OverlayParts.h"

#include "InspectorPanel.h"

// Opaque, so that the scene's colours do not show through what it reports.
void InspectorWindow(const OverlayRect& column, float y0, float y1) {
    ForgetInspectorControlRects();
    ImGui::SetNextWindowBgAlpha(1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, 1.0f);
    if (BeginPanel("Frame inspector (F2)", OverlayPanel::Inspector, column, y0, y1,
                   ImGuiWindowFlags_HorizontalScrollbar)) {
        InspectorPanelContents();
    }
    EndPanel(OverlayPanel::Inspector);
    ImGui::PopStyleVar();
}
