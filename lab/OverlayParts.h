// What the overlay's panels share (Overlay.h): its one state, the column
// they lie in, and the recording of where each control and panel was laid
// out. Each panel's window is a file of its own: OverlayControls.cpp,
// OverlayMatrices.cpp, OverlayStats.cpp, OverlayInspector.cpp; Overlay.cpp
// stacks them down the column and talks to ImGui's back ends.
#pragma once

#include "OverlayTypes.h"

#include <imgui.h>

struct GLFWwindow;
struct KeyRow;

constexpr double frameTimeSpanSeconds = 5.0;
constexpr float margin = 8.0f;
constexpr int mouseButtons = 3;
// The meshes, frames and shaders panel keeps at least this many lines'
// height; its list of shader errors takes at most this share of the column,
// and scrolls.
constexpr float minimumStatsLines = 4.0f;
constexpr float errorListShare = 0.2f;
// The controls' most, as a share of the column, while the matrices or the
// inspector is open.
constexpr float openedControlsShare = 0.35f;

// The key table's rows the controls window can lay out in a frame.
constexpr int maxKeyRows = 64;

// The pointer as the callbacks reported it. A press is kept for one frame
// even if the release came before it, so a quick click is not lost.
struct Pointer {
    bool inside = false;  // over the window, as the last enter or move said
    double x = 0;         // in window units
    double y = 0;
    bool held[mouseButtons] = {};               // down, as the last press or release said
    bool pressedSinceFrame[mouseButtons] = {};  // pressed since the last frame began
};


// All of the overlay's state beyond what ImGui keeps.
struct OverlayState {
    bool initialized = false;                   // ImGui's context and back ends are up
    bool shown = true;                          // F1 shows and hides the panels
    GLFWwindow* window = nullptr;               // handed to the key table's actions, as a key press hands its window
    const KeyRow* placedKeys[maxKeyRows] = {};  // the rows the controls window laid out in the last frame; a row
    int placedKeyCount = 0;                     // with a label and no place of its own gets a button at the foot
    bool keyShown[maxKeyRows] = {};             // by the row's position in the key table
    bool open[overlayPanelCount] = {true, false, true, false};  // the matrices and the inspector start closed
    double lastFrameTime = -1;                  // when the last frame began; below zero before the first
    OverlayRect controlRects[overlayControlCount] = {};  // the controls as the last frame laid them out
    OverlayRect windowRects[overlayPanelCount] = {};     // the panels as the last frame laid them out
    OverlayRect columnRect = {};                         // the panels' column as the last frame laid it out
    OverlayScrollRegion shaderLines = {};                // where the shader errors scrolled in the last frame
    bool expandShaderFolds = false;                      // open every fold of the shader errors
    Pointer pointer;                                     // as the callbacks reported it
};

extern OverlayState overlay;

// Where the last item (after Begin, the window's title bar) was laid out.
void Record(OverlayControl control);
// Call between Begin and End.
void RecordWindow(OverlayPanel panel);

float PanelLeft(const OverlayRect& column);
float PanelWidth(const OverlayRect& column);

// A panel's window at its place in the column, y0 to y1: its title bar
// alone when closed, and a click on the title bar opens or closes it.
// Begins the window; true when its contents are to be laid out. End with
// EndPanel.
bool BeginPanel(const char* title, OverlayPanel panel, const OverlayRect& column, float y0, float y1,
                ImGuiWindowFlags flags);
void EndPanel(OverlayPanel panel);

// The controls at the column's foot, as tall as their contents.
void ControlsWindow(const OverlayRect& column);
void MatricesWindow(const OverlayRect& column, float y0, float y1);
void StatsWindow(const OverlayRect& column, float y0, float y1, double now);
void InspectorWindow(const OverlayRect& column, float y0, float y1);
