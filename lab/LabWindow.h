// The Lab's window: its size and its framebuffer's as GLFW last reported
// them, what the frames draw into (the window, or an offscreen framebuffer
// once DrawOffscreen has made one), and where in it the scene and the panels'
// column lie (LabLayout.h), as LayOutLab last set the scene's viewport and
// projection.
#pragma once

#include "OverlayTypes.h"

struct GLFWwindow;

// Whether the panels have a column beside the scene: the overlay is up, and
// not --no-overlay. Set at start-up, before the window is fitted.
void SetLabPanelColumn(bool column);

// The window's size and its framebuffer's, read from GLFW now; from then on
// as the two callbacks below report them.
void ReadLabWindowSizes(GLFWwindow* window);
void LabWindowSize(int& width, int& height);
void LabFramebufferSize(int& width, int& height);

void LabWindowSizeCallback(GLFWwindow* window, int width, int height);
// A new framebuffer size lays the Lab out again (LayOutLab).
void LabFramebufferSizeCallback(GLFWwindow* window, int width, int height);

// The window once StartScene has set it up as Kelmira's: with the panels'
// column, widened by it, so the scene keeps its 800x600 (in window units;
// twice that in pixels on a HiDPI screen) and the panels lie beside it;
// without, the whole window is the scene's.
void FitLabWindow(GLFWwindow* window);

// From now on frames are drawn into an offscreen framebuffer whose scene is
// width x height, with the panels' column beside it when the Lab has one.
// False, with the reason printed, when GL cannot make it.
bool DrawOffscreen(GLFWwindow* window, int width, int height);

// The scene's viewport and projection for the window's or the offscreen
// framebuffer's size as last reported (LabFramebufferSize).
void LayOutLab(GLFWwindow* window);

// The scene's region, in framebuffer pixels from the bottom left.
void LabSceneSize(int& width, int& height);
// Where the panels' column begins, in window units.
double LabColumnX();

// The offscreen framebuffer's size in pixels: the whole picture, the scene
// and the panels' column.
void OffscreenSize(int& width, int& height);

// What the overlay lays out for: the offscreen framebuffer, or the window
// with its framebuffer's pixels per window unit.
OverlayDisplay LabOverlayDisplay();
