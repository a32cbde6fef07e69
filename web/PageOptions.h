// The page's address parameters, parsed without GL or a browser:
//   ?keys=w+n+M+Left   keys applied before the first frame, the Lab's --keys
//                      names (a letter is that key, upper case with Shift;
//                      Left, Right, Up, Down are the arrows)
//   &frames=N          draw N frames, then stop (the animation advances one
//                      step a frame, two in normal mode 2, as in the Lab)
//   &overlay=0         the canvas alone, at the page's top left corner
//   &wireframe=edges   wireframe by barycentric edges even where the browser
//                      offers WEBGL_polygon_mode
//   &size=400x300      the framebuffer's size, as the Lab's --size (the
//                      window stays 800x600; the projection keeps 4:3)
// so the same address gives the same picture every time. Values are
// URL-encoded ('+' or %20 between key names).
#pragma once

#include "KeyNames.h"

#include <string>
#include <string_view>
#include <vector>

struct PageOptions {
    std::vector<KeyPress> keys;
    int frames = 0;  // 0: draw until the page goes
    bool overlay = true;
    bool barycentricWireframe = false;
    int width = 0;  // 0: the canvas's own size
    int height = 0;
};

// query is location.search, with or without its '?'. Unknown parameters are
// ignored, as browsers and servers add their own; a bad value of a known one
// gives false and says why in `error`.
bool ParsePageQuery(std::string_view query, PageOptions& options, std::string& error);

// %XX and '+' decoded; false for a '%' not followed by two hex digits.
bool DecodeQueryValue(std::string_view encoded, std::string& decoded);
