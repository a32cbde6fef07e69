// Draws one frame: the floor, the surface and the animated figure.
#pragma once

void RenderFrame();
