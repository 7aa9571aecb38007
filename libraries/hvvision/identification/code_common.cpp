/*
 * Supports both ends of a code read: the region is cut to the image before the search, and turns,
 * text and corners are judged or written out after it. The functions share no state. Rewriting a
 * report array combines the classification and corner helpers for each record, whose nested
 * handles the array owns.
 */
#include "libraries/hvvision/identification/code_common.h"

#include <algorithm>
#include <cmath>

#include "hvvision/codes.h"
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
        // Contours wholly outside the image leave an empty rectangle, not an error; the DataMatrix
        // search then finds nothing.
        area &= bounds;
    }
    return area;
}

bool IsBinary(const std::string& data) {
    // The GS1 group separator 0x1D counts as binary, so data with an inner FNC1 is reported so.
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
    // Takes the shorter way round the circle: mode 1 at 358 degrees gives 358, then 2, which
    // passes.
    off = std::min(off, 360.0 - off);
    return off <= kTolerance;
}

void SetBarcode2DReports(TavoHandle& report, const std::vector<Code2D>& codes) {
    // The cast relies on the caller having checked the element size of a non-empty report.
    auto* old = static_cast<Priv_Barcode2DReport*>(report.data);
    for (int32_t i = 0; i < report.count; ++i) {
        // The nested handles are reachable only through the old records, so they go before the
        // array is resized.
        ReleaseHandle(old[i].data);
        tavoPrivHandleFree(old[i].boundingPoints);
    }
    ResizeHandle(report, sizeof(Priv_Barcode2DReport), 0);
    ResizeHandle(report, sizeof(Priv_Barcode2DReport), static_cast<int32_t>(codes.size()));
    auto* records = static_cast<Priv_Barcode2DReport*>(report.data);
    for (size_t k = 0; k < codes.size(); ++k) {
        Priv_Barcode2DReport& r = records[k];
        r = Priv_Barcode2DReport{};
        r.type = codes[k].type;
        r.binary = IsBinary(codes[k].data);
        SetHandleText(r.data, codes[k].data);
        Require(tavoPrivHandleAllocate(&r.boundingPoints) == 0, kTavoErrorMemoryFull);
        tavoPrivHandleInit(r.boundingPoints);
        SetCorners(r.boundingPoints, codes[k].corners);
        r.numErrorsCorrected = codes[k].errors;
        r.numErasuresCorrected = codes[k].erasures;
        r.rows = codes[k].rows;
        r.columns = codes[k].columns;
    }
}

}  // namespace hv
