// Threshold: keeps or replaces the pixels within a range and sets all others to 0.
#include <cmath>

#include <opencv2/core.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/image/image.h"
#include "libraries/hvvision/processing/processing.h"

namespace hv {
namespace {

// The integer pixel values from minimum to maximum of an integer type whose values run from lowest to
// highest; empty (first above last) when there are none.
std::pair<double, double> IntegerRange(float minimum, float maximum, double lowest, double highest) {
    // A NaN bound gives 1 to 0, which no value satisfies; passed on, it would go through ceil,
    // floor and the clamps with no defined range.
    if (std::isnan(minimum) || std::isnan(maximum)) return {1, 0};
    // Rounding goes inwards, so only whole values inside the range count: 10.2 to 20.7 becomes 11
    // to 20, and 10.2 to 10.8 becomes 11 to 10, which is empty. For U8, -5 to 300 is cut to 0 to
    // 255.
    return {std::max(std::ceil(static_cast<double>(minimum)), lowest),
            std::min(std::floor(static_cast<double>(maximum)), highest)};
}

// The result depends on the pixel value alone and there are 256 of those, so the range is tested
// once per value and the image is then mapped through the table.
void ThresholdU8(const cv::Mat& source, cv::Mat& destination, float minimum, float maximum, bool replace,
                 float newValue) {
    const auto [first, last] = IntegerRange(minimum, maximum, 0, 255);
    // The cast rounds and clamps: 12.6 becomes 13 and 300 becomes 255.
    const uint8_t replacement = cv::saturate_cast<uint8_t>(newValue);
    cv::Mat table(1, 256, CV_8U);
    for (int value = 0; value < 256; ++value) {
        const bool inside = value >= first && value <= last;
        table.at<uint8_t>(value) = inside ? (replace ? replacement : static_cast<uint8_t>(value)) : 0;
    }
    // The destination already has the source's size and type, so LUT writes into its existing
    // pixels instead of allocating new ones.
    cv::LUT(source, table, destination);
}

// Both bounds are inclusive, and first above last selects nothing. The mask is complete before the
// first write because source and destination may be the same pixels.
void ThresholdOther(const cv::Mat& source, cv::Mat& destination, double first, double last, bool replace,
                    double newValue) {
    cv::Mat inside;
    if (first <= last) {
        cv::inRange(source, cv::Scalar(first), cv::Scalar(last), inside);
    } else {
        inside = cv::Mat::zeros(source.size(), CV_8U);
    }
    if (replace) {
        // The source values are no longer needed once the mask exists, so clearing everything
        // first also works in place.
        destination.setTo(cv::Scalar(0));
        destination.setTo(cv::Scalar(newValue), inside);
    } else if (source.data == destination.data) {
        // In place, clearing the whole image would destroy the values to keep, so only the pixels
        // outside the range are set to 0.
        cv::Mat outside;
        cv::bitwise_not(inside, outside);
        destination.setTo(cv::Scalar(0), outside);
    } else {
        destination.setTo(cv::Scalar(0));
        source.copyTo(destination, inside);
    }
}

}  // namespace
}  // namespace hv

extern "C" int32_t HV_CALL tavoThreshold(TavoImage* destination, const TavoImage* source, float minimum, float maximum,
                                         int32_t replace, float newValue) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        const int32_t type = from.type;
        // The type is checked before PrepareLike, so an unsupported source leaves the
        // destination's type and size alone.
        hv::Require(type == kTavoImageU8 || type == kTavoImageI16 || type == kTavoImageU16 || type == kTavoImageSGL,
                    kTavoErrorImageTypeNotSupported);
        hv::PrepareLike(target, from);  // every pixel is written below
        // An image without pixels counts as success once the destination has taken its type and
        // size.
        if (from.width == 0 || from.height == 0) return 1;
        const cv::Mat in = from.View();
        cv::Mat out = target.View();
        switch (type) {
            case kTavoImageU8:
                hv::ThresholdU8(in, out, minimum, maximum, replace != 0, newValue);
                break;
            case kTavoImageI16: {
                const auto [first, last] = hv::IntegerRange(minimum, maximum, -32768, 32767);
                // The new value is limited to what the pixel type holds, here 40000 to 32767,
                // before it becomes a double.
                hv::ThresholdOther(in, out, first, last, replace != 0, cv::saturate_cast<int16_t>(newValue));
                break;
            }
            case kTavoImageU16: {
                const auto [first, last] = hv::IntegerRange(minimum, maximum, 0, 65535);
                hv::ThresholdOther(in, out, first, last, replace != 0, cv::saturate_cast<uint16_t>(newValue));
                break;
            }
            default:
                // NaN bounds select nothing; float bounds are exact for float pixels.
                if (std::isnan(minimum) || std::isnan(maximum)) {
                    hv::ThresholdOther(in, out, 1, 0, replace != 0, newValue);
                } else {
                    hv::ThresholdOther(in, out, minimum, maximum, replace != 0, newValue);
                }
                break;
        }
        return 1;
    });
}
