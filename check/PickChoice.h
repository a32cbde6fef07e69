// Which pixels of a view a check inspects: pixels well inside a part (a
// 5x5 square of it around them in the part map), spread over the view.
#pragma once

#include "CheckTypes.h"

#include <string>
#include <vector>

// Every pixel x, y in [2, size - 2) with a 5x5 square of `part` around it,
// by x, then y (the order Python's sorted() gives the course's choices);
// none when the map has no such part.
std::vector<CheckPixel> PixelsWellInside(const PartMap& map, const std::string& part);

// Up to `count` pixels on a grid of 3 inside any of `parts`, shuffled by
// PythonRandom(seed) and kept more than 12 pixels apart (Manhattan).
std::vector<CheckPixel> SpreadPicks(const PartMap& map, const std::vector<std::string>& parts, int count,
                                    const std::string& seed);
