#include "libraries/hvvision/identification/code_common.h"

#include <algorithm>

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

void SetText(TavoHandle& handle, const std::string& text) {
    ResizeHandle(handle, 1, static_cast<int32_t>(text.size()));
    std::copy(text.begin(), text.end(), static_cast<char*>(handle.data));
}

void SetCorners(TavoHandle* points, const std::array<TavoPoint, 4>& corners) {
    ResizeHandle(*points, sizeof(TavoPoint), 4);
    std::copy(corners.begin(), corners.end(), static_cast<TavoPoint*>(points->data));
}

}  // namespace hv
