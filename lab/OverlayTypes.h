// The overlay's controls and panels by name, the rectangles it lays them out
// in (window coordinates: pixels, y down) and the display it lays out for:
// what Overlay.h and what the panels share (OverlayParts.h) both speak of.
#pragma once

enum class OverlayControl {
    ResolutionDown,  // m
    ResolutionSlider,
    ResolutionUp,  // M
    ModePlain,     // n until mode 0
    ModeEdges,     // n until mode 1
    ModeUnder,     // n until mode 2
    Culling,       // c
    Wireframe,     // w
    RunPause,      // r
    SingleStep,    // s
    Slower,        // f
    Faster,        // F
    AzimuthLeft,   // Left
    AzimuthSlider,
    AzimuthRight,   // Right
    ElevationDown,  // Down
    ElevationSlider,
    ElevationUp,  // Up
};
constexpr int overlayControlCount = 18;

struct OverlayRect {
    float x0, y0, x1, y1;
};

// The size ImGui lays out for, the framebuffer pixels per window unit, and
// where the panels' column begins (window units).
struct OverlayDisplay {
    int width;
    int height;
    float scaleX;
    float scaleY;
    float columnX;
};

enum class OverlayPanel { Controls, Matrices, Stats, Inspector };
constexpr int overlayPanelCount = 4;

// The region the shader file's error lines scroll in, as the last frame laid
// it out (empty while there are none), and how far it scrolls each way: the
// lines wrap at its edge, so never sideways.
struct OverlayScrollRegion {
    OverlayRect rect;
    float scrollMaxX;
    float scrollMaxY;
};
