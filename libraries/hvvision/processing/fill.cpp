// Filling an image with one value, filling its border, and the coordinate reference of two or three
// points.
#include <cmath>
#include <numbers>

#include <opencv2/core.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/processing/processing.h"

namespace {

constexpr int32_t kBorderMirror = 0;
constexpr int32_t kBorderCopy = 1;
constexpr int32_t kBorderClear = 2;
constexpr int32_t kReferenceThreePoints = 0;
constexpr int32_t kReferenceTwoPoints = 1;

}  // namespace

extern "C" {

int32_t HV_CALL tavoFillImage(TavoImage* image, TavoPixelValue value, const TavoImage* mask) {
    return hv::Guarded(0, [&] {
        TavoImage& checked = hv::ImageArgument(image);
        const cv::Mat inside = hv::MaskFor(checked, mask);
        if (checked.width == 0 || checked.height == 0) return 1;
        cv::Mat pixels = checked.View();
        pixels.setTo(hv::ConstantScalar(checked.type, value), inside);
        return 1;
    });
}

int32_t HV_CALL tavoFillBorder(TavoImage* image, int32_t method) {
    return hv::Guarded(0, [&] {
        TavoImage& checked = hv::ImageArgument(image);
        hv::Require(method == kBorderMirror || method == kBorderCopy || method == kBorderClear,
                    kTavoErrorInvalidParameter);
        const int b = checked.border;
        if (b == 0 || checked.pixels == nullptr) return 1;
        cv::Mat whole(checked.height + 2 * b, checked.width + 2 * b, hv::OpenCvType(checked.type), checked.pixels.get(),
                      checked.stride);
        if (method == kBorderClear || checked.width == 0 || checked.height == 0) {
            const int w = checked.width, h = checked.height;
            whole.rowRange(0, b).setTo(0);
            whole.rowRange(h + b, h + 2 * b).setTo(0);
            whole(cv::Rect(0, b, b, h)).setTo(0);
            whole(cv::Rect(w + b, b, b, h)).setTo(0);
            return 1;
        }
        const cv::Mat inner = checked.View().clone();
        // Mirror: the border is the image reflected about its edges (the edge pixel repeated once).
        cv::copyMakeBorder(inner, whole, b, b, b, b,
                           method == kBorderMirror ? cv::BORDER_REFLECT : cv::BORDER_REPLICATE);
        return 1;
    });
}

// Mode 1: two points, the origin is the first and the x-axis points to the second. Mode 0: three
// points, the x-axis runs through the first two and the y-axis through the third; the origin is where
// they meet, rounded. The angle is the x-axis's, in degrees counter-clockwise on screen, 0 to 360.
int32_t HV_CALL tavoCoordinateReference(const TavoIntegerPoint* points, int32_t mode, TavoIntegerPoint* origin,
                                        float* angle) {
    return hv::Guarded(0, [&] {
        hv::Require(points != nullptr && origin != nullptr && angle != nullptr, kTavoErrorInvalidParameter);
        hv::Require(mode == kReferenceThreePoints || mode == kReferenceTwoPoints, kTavoErrorInvalidParameter);
        const double dx = static_cast<double>(points[1].x) - points[0].x;
        const double dy = static_cast<double>(points[1].y) - points[0].y;
        hv::Require(dx != 0 || dy != 0, kTavoErrorInvalidParameter);
        double degrees = std::atan2(-dy, dx) * 180.0 / std::numbers::pi;
        if (degrees < 0) degrees += 360.0;
        TavoIntegerPoint found = points[0];
        if (mode == kReferenceThreePoints) {
            // The foot of the perpendicular from the third point to the x-axis.
            const double t = (static_cast<double>(points[2].x - points[0].x) * dx +
                              static_cast<double>(points[2].y - points[0].y) * dy) /
                             (dx * dx + dy * dy);
            found.x = static_cast<int32_t>(std::lround(points[0].x + t * dx));
            found.y = static_cast<int32_t>(std::lround(points[0].y + t * dy));
        }
        *origin = found;
        *angle = static_cast<float>(degrees >= 360.0 ? 0.0 : degrees);
        return 1;
    });
}

}  // extern "C"
