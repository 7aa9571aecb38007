// What the readers of two-dimensional codes share: the part of the picture that a region bounds, and
// the text, corner and classification of what they read into report records.
#pragma once

#include <array>
#include <string>

#include <opencv2/core.hpp>

#include "hvvision/hvvision.h"

namespace hv {

// The bounding rectangle of the region's contours inside the image (the whole image without one).
cv::Rect SearchArea(const TavoImage& source, const TavoROI* roi);
// Whether data read from a code is binary rather than text.
bool IsBinary(const std::string& data);
void SetText(TavoHandle& handle, const std::string& text);
// Four corners: top left, top right, bottom right, bottom left of the symbol.
void SetCorners(TavoHandle* points, const std::array<TavoPoint, 4>& corners);

}  // namespace hv
