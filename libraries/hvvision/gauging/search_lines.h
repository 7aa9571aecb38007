// The search lines of a rake, for the tools that search many parallel lines.
#pragma once

#include <vector>

#include "hvvision/types.h"
#include "libraries/hvvision/image/image.h"
#include "libraries/hvvision/region/contour.h"

namespace hv {

// Parallel lines across a rectangle or rotated rectangle through pixel centres, `step` pixels apart,
// in the scan direction (kTavoScan...), clipped to the image.
std::vector<TavoLine> RakeSearchLines(const TavoImage& image, const TavoContour& contour, int32_t direction,
                                      double step);

}  // namespace hv
