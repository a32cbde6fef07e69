// The camera: a perspective projection that keeps square pixels, and a view
// that circles the centre of interest (0, 3.5, 0) at distance 29.
//
// Axes are the world's: y up; the eye starts on the +z side. Angles in radians.
#pragma once

#include "LinearR4.h"

extern MatR4 projMatrix;
extern MatR4 viewMatrix;

// A new framebuffer size: the viewport, then the projection for it to the
// programs that exist, then GL errors reported. The window's framebuffer-size
// callback is this (FramebufferSizeCallback, StartUp.h).
void SetViewportAndProjection(int width, int height);

// projMatrix to both programs, skipping one that was not built.
void UploadProjectionToPrograms();

// viewMatrix from azimuthAngle and elevationAngle; uploads nothing.
void UpdateViewMatrix();

// ---- GL-free pieces, inline so that GL-free tests can use them ----

// Half extents of the view volume at the near plane (distance 20). The base
// is 8 by 6 (4:3); a window wider than 4:3 widens the view, a narrower one
// heightens it, so pixels stay square. A zero size counts as 1.
struct ProjectionExtents {
    double halfWidth;
    double halfHeight;
};

inline ProjectionExtents ProjectionHalfExtents(int width, int height) {
    const double w = (width == 0) ? 1.0 : static_cast<double>(width);
    const double h = (height == 0) ? 1.0 : static_cast<double>(height);
    const double r = (w * 6) / (h * 8);  // the aspect ratio divided by 4:3
    if (r > 1) {
        return {8 * r, 6};
    }
    return {8, 6 / r};
}

inline void SetProjection(MatR4& proj, int width, int height) {
    const ProjectionExtents e = ProjectionHalfExtents(width, height);
    proj.SetFrustum(-e.halfWidth, e.halfWidth, -e.halfHeight, e.halfHeight, 20, 38);
}

// view = T(0, 0, -29) * Rx(elevation) * Ry(-azimuth) * T(0, -3.5, 0): the eye
// at (29 cos e sin a, 3.5 + 29 sin e, 29 cos e cos a), looking at (0, 3.5, 0).
inline void SetViewFromAngles(MatR4& view, double azimuth, double elevation) {
    view.SetIdentity();
    view.PostTranslate(0, 0, -29);
    view.PostRotate(elevation, 1, 0, 0);
    view.PostRotate(-azimuth, 0, 1, 0);
    view.PostTranslate(0, -3.5, 0);
}
