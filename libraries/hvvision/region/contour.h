// Library contours and region descriptors (ROIs).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>

#include "hvvision/types.h"

struct TavoContour {
    int32_t kind = kTavoContourEmpty;
    uint32_t color = 0;
    int32_t external = 1;
    // Point: the point. Line and the four polylines: the vertices. Rectangle and oval: the corners
    // (left, top) and (left + width, top + height). Annulus: the centre. Rotated rectangle: (left, top)
    // of the rectangle before it is turned.
    std::vector<TavoIntegerPoint> points;
    int32_t width = 0, height = 0;             // rotated rectangle
    int32_t innerRadius = 0, outerRadius = 0;  // annulus
    double angle = 0;                          // rotated rectangle
    double startAngle = 0, endAngle = 0;       // annulus
};

struct TavoROI {
    uint32_t color = 0;
    std::vector<TavoContour*> contours;  // owned
    cv::Rect bounds;                     // set by tavoPrivFinishROI
    // The error of a contour that could not be made and so was never added (0 when there was none):
    // a descriptor that lacks one of its regions is refused by every function that searches or draws
    // within it, so that the caller sees the refusal at the call that uses it.
    int32_t refusal = 0;
    ~TavoROI();
};

namespace hv {

// The library's default region colour in library byte order (green).
constexpr uint32_t kDefaultRegionColor = 0x0000FF00u;

TavoContour& ContourArgument(const TavoContour* contour);
// A descriptor to work within: refused when one of its contours could not be made.
TavoROI& ROIArgument(const TavoROI* roi);
// A descriptor as a container of contours, to read, colour or finish, whether complete or not.
TavoROI& ROIBlockArgument(const TavoROI* roi);
TavoContour* RegisterContour(TavoContour* contour);

bool IsVertexKind(int32_t kind);
// The smallest rectangle that holds every pixel the contour covers.
cv::Rect ContourBounds(const TavoContour& contour);
// Sets the contour's pixels in mask to value.
void DrawContour(cv::Mat& mask, const TavoContour& contour, uint8_t value);
// A new registered region descriptor, and a contour that it takes over.
TavoROI* NewROI();
void AddContour(TavoROI& roi, std::unique_ptr<TavoContour> contour);

}  // namespace hv
