#include "libraries/hvvision/identification/code_common.h"

#include <algorithm>
#include <cmath>

#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/handle/handles.h"
#include "libraries/hvvision/image/image.h"
#include "libraries/hvvision/region/contour.h"

namespace hv {

cv::Rect SearchArea(const TavoImage& source, const TavoROI* roi) {
    cv::Rect area(0, 0, source.width, source.height);
    if (roi) {
        const TavoROI& region = ROIArgument(roi);
        Require(!region.contours.empty(), kTavoErrorBadROI);
        cv::Rect bounds = ContourBounds(*region.contours.front());
        for (const TavoContour* c : region.contours) bounds |= ContourBounds(*c);
        area &= bounds;
    }
    return area;
}

bool IsBinary(const std::string& data) {
    for (unsigned char c : data)
        if (c >= 0x80 || (c < 0x20 && c != '\r' && c != '\n' && c != '\t')) return true;
    return false;
}

void SetCorners(TavoHandle* points, const std::array<TavoPoint, 4>& corners) {
    ResizeHandle(*points, sizeof(TavoPoint), 4);
    std::copy(corners.begin(), corners.end(), static_cast<TavoPoint*>(points->data));
}

bool RotationAllowed(int mode, double degrees) {
    constexpr double kTolerance = 5.0;
    if (mode < 1 || mode > 4) return true;
    const double wanted = (mode - 1) * 90.0;
    double off = std::fmod(std::abs(degrees - wanted), 360.0);
    off = std::min(off, 360.0 - off);
    return off <= kTolerance;
}

}  // namespace hv
