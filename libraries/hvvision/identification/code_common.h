// What the readers of two-dimensional codes share: the part of the picture that a region bounds, the
// turns that the rotation modes allow, and the corners and classification of what they read.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "hvvision/hvvision.h"

namespace hv {

// What GS1 data holds between a field of variable length and the next field.
constexpr char kGroupSeparator = 0x1D;

// The bounding rectangle of the region's contours inside the image (the whole image without one).
cv::Rect SearchArea(const TavoImage& source, const TavoROI* roi);
// Whether data read from a code is binary rather than text.
bool IsBinary(const std::string& data);
// Four corners: top left, top right, bottom right, bottom left of the symbol.
void SetCorners(TavoHandle* points, const std::array<TavoPoint, 4>& corners);
// Whether a code turned by `degrees` (counter-clockwise, 0 to 360) is one that the rotation mode asks
// for: 1 to 4 within 5 degrees of 0, 90, 180 or 270, any other value any turn.
bool RotationAllowed(int mode, double degrees);

// One code read by the older reader of two-dimensional codes.
struct Code2D {
    int32_t type = 0;  // kTavoBarcode2DType...
    std::string data;
    std::array<TavoPoint, 4> corners{};
    int errors = 0, erasures = 0, rows = 0, columns = 0;
};
// Replaces the elements of a report array of Priv_Barcode2DReport by the codes.
void SetBarcode2DReports(TavoHandle& report, const std::vector<Code2D>& codes);

}  // namespace hv
