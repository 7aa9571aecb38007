// Curve extraction into a report: one record a curve, each with its own array of points.
#include "hvvision/hvvision.h"
#include "libraries/hvvision/analysis/analysis_common.h"
#include "libraries/hvvision/analysis/curve_extractor.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/handle/handles.h"
#include "libraries/hvvision/region/contour.h"

namespace hv {

// The whole record is checked before any of it is copied. Both steps must be at least 1, whereas
// threshold, length and gap may be 0.
CurveExtractorOptions ExtractorOptionsOf(const Priv_CurveOptions& options) {
    Require(options.extractionMode == 0 || options.extractionMode == 1, kTavoErrorInvalidParameter);
    Require(options.filterSize == 0 || options.filterSize == 1, kTavoErrorInvalidParameter);
    Require(options.threshold >= 0 && options.minLength >= 0 && options.rowStepSize >= 1 &&
                options.columnStepSize >= 1 && options.maxEndPointGap >= 0,
            kTavoErrorInvalidParameter);
    CurveExtractorOptions o;
    o.threshold = options.threshold;
    // The two selectors run opposite ways: filterSize 0 turns the smoothing off, extractionMode 1
    // turns the flattening on.
    o.fine = options.filterSize == 0;
    o.uniformRegions = options.extractionMode == 1;
    o.minLength = options.minLength;
    o.rowStep = options.rowStepSize, o.columnStep = options.columnStepSize;
    o.maxGap = options.maxEndPointGap;
    o.onlyClosed = options.onlyClosed != 0;
    o.subPixel = options.subPixelAccuracy != 0;
    return o;
}

cv::Mat RoiMaskOf(const TavoImage& image, const TavoROI* roi) {
    cv::Mat mask;
    // No descriptor leaves the mask empty, which the extractor reads as the whole image. A
    // descriptor without contours gives a mask full of zeros instead, and so no curves at all.
    if (roi) {
        mask = cv::Mat::zeros(image.height, image.width, CV_8U);
        // Contours are drawn in list order, external ones with 1 and the others with 0, so a hole
        // has to come after the contour it cuts into.
        for (const TavoContour* contour : ROIArgument(roi).contours)
            DrawContour(mask, *contour, contour->external != 0 ? 1 : 0);
    }
    return mask;
}

}  // namespace hv

using namespace hv;

// Arguments and options are checked and the curves extracted before the report is refilled, so an
// error raised in those steps comes before its records are replaced.
int32_t HV_CALL tavoPrivExtractCurves(const TavoImage* image, const Priv_CurveOptions* options, const TavoROI* roi,
                                      TavoHandle* report) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        Require(options != nullptr && report != nullptr, kTavoErrorInvalidParameter);
        CheckHandle(*report);
        const CurveExtractorOptions o = ExtractorOptionsOf(*options);
        const cv::Mat mask = RoiMaskOf(source, roi);
        const std::vector<ExtractedCurve> curves = ExtractCurves(GreyValues(source), mask, o);
        // Record i belongs to curve i; without curves the report is asked to hold 0 items.
        RefillReport(*report, sizeof(Priv_CurveReportItem), static_cast<int32_t>(curves.size()), {0});
        for (size_t i = 0; i < curves.size(); ++i) {
            auto& record = static_cast<Priv_CurveReportItem*>(report->data)[i];
            std::vector<TavoPoint> points;
            for (const cv::Point2d& p : curves[i].points)
                points.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
            // The field goes in by reference, so that an array made here stays attached to its
            // record.
            FillArray(NestedArray(record.points), points);
            record.closed = curves[i].closed ? 1 : 0;
            record.length = curves[i].length;
            record.minEdgeStrength = curves[i].minStrength;
            record.maxEdgeStrength = curves[i].maxStrength;
            record.averageEdgeStrength = curves[i].averageStrength;
        }
        return 1;
    });
}
