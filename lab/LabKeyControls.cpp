#include "LabKeyControls.h"

#include "Inspector.h"
#include "Overlay.h"
#include "Screenshot.h"

namespace {

// F2: inspect mode on or off; on, the inspector panel opens.
void ToggleInspecting() {
    SetInspectMode(!InspectMode());
    if (InspectMode()) {
        OpenInspectorPanel();
    }
}

}  // namespace

void RunLabKey(LabKeyAction action) {
    switch (action) {
        case LabKeyAction::ToggleOverlay:
            ToggleOverlay();
            break;
        case LabKeyAction::ToggleInspecting:
            ToggleInspecting();
            break;
        case LabKeyAction::Screenshot:
            RequestScreenshot();
            break;
    }
}
