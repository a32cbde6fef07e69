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
    const int columnPixels = static_cast<int>(std::lround(panelColumnWidth * scale));
    const int sceneWidth = std::max(1, framebufferWidth - columnPixels);
    return {sceneWidth, framebufferHeight, sceneWidth / scale};
}
