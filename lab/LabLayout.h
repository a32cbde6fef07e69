// Where the Lab puts the scene and its panels, without GL: the scene on the
// left, in a viewport of its own as tall as the window, and the panels in a
// column of their own to its right, so that no panel lies over the scene. At
// the Lab's default size the scene's region is Kelmira's 800x600 window, and
// it is drawn there exactly as Kelmira draws it.
//
// Two kinds of coordinates: window units (GLFW's for the window and the
// pointer, ImGui's for the panels; y down) and framebuffer pixels (the
// viewport's and the pictures'; twice as many a side on a HiDPI screen of
// scale 2).
#pragma once

// The panels' column, in window units: as wide as the widest panel (the
// meshes table) needs.
constexpr int panelColumnWidth = 460;

// The scene's region at the Lab's default size, in window units: Kelmira's window.
constexpr int labSceneWidth = 800;
constexpr int labSceneHeight = 600;

struct LabLayout {
    int sceneWidth;  // framebuffer pixels: the viewport (0, 0, sceneWidth, sceneHeight)
    int sceneHeight;
    double columnX;  // window units: where the scene ends and the panels' column begins
};

// For a window windowWidth units wide whose framebuffer is framebufferWidth x
// framebufferHeight pixels. Without the column the scene is the whole
// framebuffer; with it, the scene is what the column leaves, at least one
// pixel wide.
LabLayout ComputeLabLayout(int windowWidth, int framebufferWidth, int framebufferHeight, bool column);

// The panels above the controls, stacked down the column in this order and
// never over one another: the matrices and the inspector (each its title
// bar alone when closed), then the meshes, frames and shaders panel. An
// opened panel takes the room; the shaders panel keeps statsMinimum of it
// then, and all of it when nothing else is open. Window units, y down.
struct PanelSpan {
    float y0;
    float y1;
};
struct PanelStack {
    PanelSpan matrices;
    PanelSpan inspector;
    PanelSpan stats;
};
PanelStack StackPanels(float top, float bottom, float gap, float title, float statsMinimum, bool matricesOpen,
                       bool inspectorOpen);
