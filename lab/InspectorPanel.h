// The inspector panel's contents (Dear ImGui), between the Begin and End of
// its window (Overlay.cpp places it): inspect mode, the draw the picture
// goes up to and the frame's draw list to choose it from, and the last pick
// with its triangle's corners at every stage (Inspector.h has what they mean),
// and the value there of the line typed in its probe field.
#pragma once

#include "Overlay.h"

// Its controls, for the tests that click them.
enum class InspectorControl {
    InspectMode,  // the checkbox, as F2
    DrawDown,     // k - 1
    DrawSlider,   // k
    DrawUp,       // k + 1
    ProbeLine,    // the line of Kelmira.glsl probed at the pick
};
constexpr int inspectorControlCount = 5;
// The probe field's box, where a line number is typed, from the control's left; its label follows.
constexpr float probeFieldWidth = 80.0f;

// Lays the contents out and acts on the controls clicked; no GL call.
void InspectorPanelContents();

// Where a control was in the last frame that laid the panel out open, in
// window coordinates; empty while the panel is collapsed.
OverlayRect InspectorControlRect(InspectorControl control);
void ForgetInspectorControlRects();
