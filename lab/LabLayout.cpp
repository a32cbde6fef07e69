/*
 * Plain arithmetic on its arguments and the header's constants: one function splits the width
 * between the scene and the panels' column, the other splits the column's height among three
 * panels.
 */
#include "LabLayout.h"

#include <algorithm>
#include <cmath>

LabLayout ComputeLabLayout(int windowWidth, int framebufferWidth, int framebufferHeight, bool column) {
    if (!column) {
        return {framebufferWidth, framebufferHeight, static_cast<double>(windowWidth)};
    }
    // Framebuffer pixels per window unit; a window of no size (minimised) counts as 1.
    const double scale = windowWidth > 0 && framebufferWidth > 0
        ? static_cast<double>(framebufferWidth) / static_cast<double>(windowWidth)
        : 1.0;
    // For a window 1260 wide with a 2520-pixel framebuffer, scale is 2, the column takes 920
    // pixels, the scene 1600, and columnX is 800.
    const int columnPixels = static_cast<int>(std::lround(panelColumnWidth * scale));
    const int sceneWidth = std::max(1, framebufferWidth - columnPixels);
    return {sceneWidth, framebufferHeight, sceneWidth / scale};
}

PanelStack StackPanels(float top, float bottom, float gap, float title, float statsMinimum, bool matricesOpen,
                       bool inspectorOpen) {
    const int open = (matricesOpen ? 1 : 0) + (inspectorOpen ? 1 : 0);
    // With 600 units, gap 10, title 20, statsMinimum 200 and one panel open, free is 560: stats
    // gets 200, the open panel 360.
    const float free = std::max(0.0f, bottom - top - 2 * gap - static_cast<float>(2 - open) * title);
    const float stats = open == 0 ? free : std::min(statsMinimum, free);
    const float each = open == 0 ? 0.0f : std::max(title, (free - stats) / static_cast<float>(open));
    PanelStack s{};
    float y = top;
    const auto place = [&y, gap](PanelSpan& span, float height) {
        span = {y, y + height};
        y += height + gap;
    };
    place(s.matrices, matricesOpen ? each : title);
    place(s.inspector, inspectorOpen ? each : title);
    place(s.stats, stats);
    return s;
}
