// Colour images: planes, colour values and their conversions, equalisation, threshold and lookup.
#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/processing/color.h"
#include "libraries/hvvision/processing/processing.h"

namespace hv {
namespace {

// The 8-bit form of a colour in any format: byte formats as they are; CIE L*a*b* as L* x 255 / 100,
// a* + 128 and b* + 128; CIE XYZ as X, Y and Z x 255; rounded and saturated.
std::array<uint8_t, 3> ToBytes(const ColorPlanes& p, int32_t format) {
    std::array<double, 3> v = p;
    if (format == kTavoColorCIELab) {
        v = {p[0] * 255.0 / 100.0, p[1] + 128.0, p[2] + 128.0};
    } else if (format == kTavoColorCIEXYZ) {
        v = {p[0] * 255.0, p[1] * 255.0, p[2] * 255.0};
    }
    std::array<uint8_t, 3> bytes{};
    for (int k = 0; k < 3; ++k) {
        const long rounded = std::lround(v[k]);
        // A hue of 255 is a full turn, the same as 0.
        bytes[k] = k == 0 && format >= kTavoColorHSL && format <= kTavoColorHSI && rounded >= 255
                       ? static_cast<uint8_t>(rounded - 255)
                       : cv::saturate_cast<uint8_t>(v[k]);
    }
    return bytes;
}

ColorPlanes FromBytes(const uint8_t* b, int32_t format) {
    if (format == kTavoColorCIELab) return {b[0] * 100.0 / 255.0, b[1] - 128.0, b[2] - 128.0};
    if (format == kTavoColorCIEXYZ) return {b[0] / 255.0, b[1] / 255.0, b[2] / 255.0};
    return {static_cast<double>(b[0]), static_cast<double>(b[1]), static_cast<double>(b[2])};
}

uint32_t RgbValue(const ColorPlanes& rgb) {
    return static_cast<uint32_t>(cv::saturate_cast<uint8_t>(rgb[2])) |
           static_cast<uint32_t>(cv::saturate_cast<uint8_t>(rgb[1])) << 8 |
           static_cast<uint32_t>(cv::saturate_cast<uint8_t>(rgb[0])) << 16;
}

// Library RGB pixels of a colour image (RGB32 as it is, HSL32 converted).
cv::Mat RgbPixels(const TavoImage& image) {
    RequireType(image, {kTavoImageRGB32, kTavoImageHSL32});
    if (image.type == kTavoImageRGB32) return image.View();
    cv::Mat rgb;
    HslToRgb(image.View(), rgb);
    return rgb;
}

// The three planes of an image in a format: U8 for the byte formats, SGL for CIE L*a*b* and XYZ.
void SplitPlanes(const TavoImage& image, int32_t format, cv::Mat planes[3]) {
    if (IsByteFormat(format)) {
        cv::Mat packed;
        if (image.type == kTavoImageHSL32 && format == kTavoColorHSL) {
            packed = image.View();
        } else {
            RgbToBytes(RgbPixels(image), packed, format);
        }
        cv::Mat bytes[4];
        cv::split(packed, bytes);
        planes[0] = bytes[2];
        planes[1] = bytes[1];
        planes[2] = bytes[0];
        return;
    }
    const cv::Mat rgb = RgbPixels(image);
    for (int k = 0; k < 3; ++k) planes[k].create(rgb.size(), CV_32F);
    for (int y = 0; y < rgb.rows; ++y) {
        const auto* in = rgb.ptr<cv::Vec4b>(y);
        for (int x = 0; x < rgb.cols; ++x) {
            const ColorPlanes p = RgbToFormat(in[x][2], in[x][1], in[x][0], format, 0, nullptr);
            for (int k = 0; k < 3; ++k) planes[k].at<float>(y, x) = static_cast<float>(p[k]);
        }
    }
}

// Library RGB pixels from three planes in a format (as SplitPlanes gives them).
cv::Mat MergePlanes(const cv::Mat planes[3], int32_t format) {
    if (IsByteFormat(format)) {
        const cv::Mat bytes[4] = {planes[2], planes[1], planes[0], cv::Mat::zeros(planes[0].size(), CV_8U)};
        cv::Mat packed, rgb;
        cv::merge(bytes, 4, packed);
        BytesToRgb(packed, rgb, format);
        return rgb;
    }
    cv::Mat rgb(planes[0].size(), CV_8UC4);
    for (int y = 0; y < rgb.rows; ++y) {
        auto* out = rgb.ptr<cv::Vec4b>(y);
        for (int x = 0; x < rgb.cols; ++x) {
            const ColorPlanes p = {planes[0].at<float>(y, x), planes[1].at<float>(y, x), planes[2].at<float>(y, x)};
            const ColorPlanes c = FormatToRgb(p, format, 0, nullptr);
            out[x] = cv::Vec4b(cv::saturate_cast<uint8_t>(c[2]), cv::saturate_cast<uint8_t>(c[1]),
                               cv::saturate_cast<uint8_t>(c[0]), 0);
        }
    }
    return rgb;
}

// Writes library RGB pixels into a destination of the source's colour type.
void StoreColour(TavoImage& target, int32_t type, const cv::Mat& rgb) {
    Prepare(target, type, rgb.cols, rgb.rows);
    if (rgb.empty()) return;
    cv::Mat out = target.View();
    if (type == kTavoImageHSL32) {
        RgbToHsl(rgb, out);
    } else {
        rgb.copyTo(out);
    }
}

constexpr int32_t kPlaneRed = 0;
constexpr int32_t kPlaneIntensity = 7;

}  // namespace
}  // namespace hv

extern "C" {

// plane 0 red, 1 green, 2 blue, 3 hue, 4 saturation (of HSL), 5 luminance (HSL lightness), 6 value (HSV),
// 7 intensity (HSI), into a U8 image; an RGBU64 source gives its red, green and blue as U16 images.
int32_t HV_CALL tavoPrivExtractSingleColorPlane(const TavoImage* source, TavoImage* destination, int32_t plane) {
    return hv::Guarded(0, [&] {
        const TavoImage& from = hv::ImageArgument(source);
        TavoImage& target = hv::ImageArgument(destination);
        hv::Require(plane >= hv::kPlaneRed && plane <= hv::kPlaneIntensity, kTavoErrorInvalidParameter);
        if (from.type == kTavoImageRGBU64) {
            hv::Require(plane <= 2, kTavoErrorImageTypeNotSupported);
            cv::Mat values;
            if (from.width > 0 && from.height > 0) cv::extractChannel(from.View(), values, 2 - plane);
            hv::Prepare(target, kTavoImageU16, from.width, from.height);
            if (!values.empty()) {
                cv::Mat out = target.View();
                values.copyTo(out);
            }
            return 1;
        }
        hv::RequireType(from, {kTavoImageRGB32, kTavoImageHSL32});
        cv::Mat values;
        if (from.width > 0 && from.height > 0) {
            cv::Mat planes[3];
            // The format whose plane it is and the plane's place in it.
            static constexpr int32_t kFormat[] = {kTavoColorRGB, kTavoColorRGB, kTavoColorRGB, kTavoColorHSL,
                                                  kTavoColorHSL, kTavoColorHSL, kTavoColorHSV, kTavoColorHSI};
            static constexpr int kIndex[] = {0, 1, 2, 0, 1, 2, 2, 2};
            hv::SplitPlanes(from, kFormat[plane], planes);
            values = planes[kIndex[plane]];
        }
        hv::Prepare(target, kTavoImageU8, from.width, from.height);
        target.bitDepth = 0;
        if (!values.empty()) {
            cv::Mat out = target.View();
            values.copyTo(out);
        }
        return 1;
    });
}

// The three planes of the format, U8 images for RGB, HSL, HSV and HSI (SGL for CIE L*a*b* and XYZ); a
// null plane image is left out. RGBU64 sources give U16 red, green and blue planes.
int32_t HV_CALL tavoExtractColorPlanes(const TavoImage* source, int32_t format, TavoImage* plane1, TavoImage* plane2,
                                       TavoImage* plane3) {
    return hv::Guarded(0, [&] {
        const TavoImage& from = hv::ImageArgument(source);
        hv::RequireFormat(format);
        TavoImage* targets[3] = {plane1 != nullptr ? &hv::ImageArgument(plane1) : nullptr,
                                 plane2 != nullptr ? &hv::ImageArgument(plane2) : nullptr,
                                 plane3 != nullptr ? &hv::ImageArgument(plane3) : nullptr};
        cv::Mat planes[3];
        int32_t type = hv::IsByteFormat(format) ? kTavoImageU8 : kTavoImageSGL;
        if (from.type == kTavoImageRGBU64) {
            hv::Require(format == kTavoColorRGB, kTavoErrorImageTypeNotSupported);
            type = kTavoImageU16;
            if (from.width > 0 && from.height > 0)
                for (int k = 0; k < 3; ++k) cv::extractChannel(from.View(), planes[k], 2 - k);
        } else {
            hv::RequireType(from, {kTavoImageRGB32, kTavoImageHSL32});
            if (from.width > 0 && from.height > 0) {
                hv::SplitPlanes(from, format, planes);
                for (auto& p : planes) p = p.clone();  // the source may be one of the planes
            }
        }
        for (int k = 0; k < 3; ++k) {
            if (targets[k] == nullptr) continue;
            hv::Prepare(*targets[k], type, from.width, from.height);
            targets[k]->bitDepth = 0;
            if (planes[k].empty()) continue;
            cv::Mat out = targets[k]->View();
            planes[k].copyTo(out);
        }
        return 1;
    });
}

// The destination becomes the colour source with the planes given (U8 for the byte formats, any grey
// type for CIE L*a*b* and XYZ, of the source's size) replaced in that format; a null plane stays.
int32_t HV_CALL tavoReplaceColorPlanes(TavoImage* destination, const TavoImage* source, int32_t format,
                                       const TavoImage* plane1, const TavoImage* plane2, const TavoImage* plane3) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::RequireFormat(format);
        hv::RequireType(from, {kTavoImageRGB32, kTavoImageHSL32});
        const TavoImage* given[3] = {plane1, plane2, plane3};
        cv::Mat replacements[3];
        for (int k = 0; k < 3; ++k) {
            if (given[k] == nullptr) continue;
            const TavoImage& plane = hv::ImageArgument(given[k]);
            hv::RequireSameSize(from, plane);
            if (hv::IsByteFormat(format)) {
                hv::Require(plane.type == kTavoImageU8, kTavoErrorU8Expected);
                if (plane.width > 0 && plane.height > 0) replacements[k] = plane.View().clone();
            } else {
                hv::RequireType(plane, {kTavoImageU8, kTavoImageI16, kTavoImageU16, kTavoImageSGL});
                if (plane.width > 0 && plane.height > 0) plane.View().convertTo(replacements[k], CV_32F);
            }
        }
        if (from.width == 0 || from.height == 0) {
            hv::PrepareLike(target, from);
            return 1;
        }
        cv::Mat planes[3];
        hv::SplitPlanes(from, format, planes);
        for (int k = 0; k < 3; ++k)
            if (!replacements[k].empty()) planes[k] = replacements[k];
        cv::Mat rgb;
        if (from.type == kTavoImageHSL32 && format == kTavoColorHSL) {
            const cv::Mat bytes[4] = {planes[2], planes[1], planes[0], cv::Mat::zeros(planes[0].size(), CV_8U)};
            cv::Mat packed;
            cv::merge(bytes, 4, packed);
            hv::Prepare(target, from.type, from.width, from.height);
            cv::Mat out = target.View();
            packed.copyTo(out);
            return 1;
        }
        rgb = hv::MergePlanes(planes, format);
        hv::StoreColour(target, from.type, rgb);
        return 1;
    });
}

// A new block of count records of three bytes (plane 1, 2, 3) from library RGB values.
uint8_t* HV_CALL tavoPrivIntegerToColorValue(const uint32_t* values, int32_t count, int32_t format) {
    return hv::Guarded<uint8_t*>(nullptr, [&] {
        hv::RequireFormat(format);
        hv::Require(count >= 0 && (values != nullptr || count == 0), kTavoErrorInvalidParameter);
        auto* records = static_cast<uint8_t*>(hv::AllocateMemoryBlock(hv::CheckedSize(count, 3)));
        for (int32_t k = 0; k < count; ++k) {
            const uint32_t v = values[k];
            const hv::ColorPlanes p = hv::RgbToFormat(v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF, format, 0, nullptr);
            const auto bytes = hv::ToBytes(p, format);
            std::copy(bytes.begin(), bytes.end(), records + 3 * static_cast<std::size_t>(k));
        }
        return records;
    });
}

// A new block of count library RGB values from records of three bytes.
uint32_t* HV_CALL tavoPrivColorValueToInteger(const uint8_t* records, int32_t count, int32_t format) {
    return hv::Guarded<uint32_t*>(nullptr, [&] {
        hv::RequireFormat(format);
        hv::Require(count >= 0 && (records != nullptr || count == 0), kTavoErrorInvalidParameter);
        auto* values = static_cast<uint32_t*>(hv::AllocateMemoryBlock(hv::CheckedSize(count, sizeof(uint32_t))));
        for (int32_t k = 0; k < count; ++k) {
            const hv::ColorPlanes p = hv::FromBytes(records + 3 * static_cast<std::size_t>(k), format);
            values[k] = hv::RgbValue(hv::FormatToRgb(p, format, 0, nullptr));
        }
        return values;
    });
}

// One colour in 8-bit form from a format to another (the fourth byte is 0). Failure returns a zero
// record with the last error set.
TavoColorValue HV_CALL tavoChangeColorSpace(const TavoColorValue* colour, int32_t sourceFormat, int32_t destFormat) {
    return hv::Guarded(TavoColorValue{}, [&] {
        hv::Require(colour != nullptr, kTavoErrorInvalidParameter);
        hv::RequireFormat(sourceFormat);
        hv::RequireFormat(destFormat);
        const uint8_t in[3] = {colour->bytes[2], colour->bytes[1], colour->bytes[0]};
        const auto bytes = hv::ToBytes(
            hv::ConvertColor(hv::FromBytes(in, sourceFormat), sourceFormat, destFormat, 0, nullptr), destFormat);
        TavoColorValue out{};
        out.bytes[2] = bytes[0];
        out.bytes[1] = bytes[1];
        out.bytes[0] = bytes[2];
        return out;
    });
}

// One colour from a format to another: byte formats in the bytes, CIE L*a*b* and XYZ in the doubles.
// offset (degrees) is added to hues on the way into a hue format and taken off on the way out; a null
// white reference is D65. Returns out, or null on failure.
TavoColorValue2* HV_CALL tavoChangeColorSpace2(TavoColorValue2* out, const TavoColorValue2* in, int32_t sourceFormat,
                                               int32_t destFormat, double offset, const TavoWhiteReference* white) {
    return hv::Guarded<TavoColorValue2*>(nullptr, [&] {
        hv::Require(out != nullptr && in != nullptr, kTavoErrorInvalidParameter);
        hv::RequireFormat(sourceFormat);
        hv::RequireFormat(destFormat);
        hv::Require(std::isfinite(offset), kTavoErrorInvalidParameter);
        if (white != nullptr) hv::Require(white->x > 0 && white->y > 0 && white->z > 0, kTavoErrorInvalidParameter);
        const TavoColorValue2 source = *in;
        hv::ColorPlanes planes;
        if (hv::IsByteFormat(sourceFormat)) {
            planes = {static_cast<double>(source.value.bytes[2]), static_cast<double>(source.value.bytes[1]),
                      static_cast<double>(source.value.bytes[0])};
        } else {
            planes = {source.value.planes[2], source.value.planes[1], source.value.planes[0]};
        }
        const hv::ColorPlanes result = hv::ConvertColor(planes, sourceFormat, destFormat, offset, white);
        TavoColorValue2 made{};
        if (hv::IsByteFormat(destFormat)) {
            const auto bytes = hv::ToBytes(result, destFormat);
            made.value.bytes[2] = bytes[0];
            made.value.bytes[1] = bytes[1];
            made.value.bytes[0] = bytes[2];
        } else {
            made.value.planes[2] = result[0];
            made.value.planes[1] = result[1];
            made.value.planes[0] = result[2];
        }
        *out = made;
        return out;
    });
}

// allPlanes nonzero: red, green and blue are equalised each; 0: only the HSL lightness.
int32_t HV_CALL tavoColorEqualize(TavoImage* destination, const TavoImage* source, int32_t allPlanes) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::RequireType(from, {kTavoImageRGB32, kTavoImageHSL32});
        if (from.width == 0 || from.height == 0) {
            hv::PrepareLike(target, from);
            return 1;
        }
        const int32_t format = allPlanes != 0 ? kTavoColorRGB : kTavoColorHSL;
        cv::Mat planes[3];
        hv::SplitPlanes(from, format, planes);
        if (allPlanes != 0) {
            for (auto& p : planes) cv::equalizeHist(p.clone(), p);
        } else {
            cv::equalizeHist(planes[2].clone(), planes[2]);
        }
        if (from.type == kTavoImageHSL32 && format == kTavoColorHSL) {
            const cv::Mat bytes[4] = {planes[2], planes[1], planes[0], cv::Mat::zeros(planes[0].size(), CV_8U)};
            hv::Prepare(target, from.type, from.width, from.height);
            cv::Mat out = target.View();
            cv::merge(bytes, 4, out);
            return 1;
        }
        hv::StoreColour(target, from.type, hv::MergePlanes(planes, format));
        return 1;
    });
}

// A U8 image: newValue (saturated to 0..255) where the three planes of the format (in 8-bit form) lie
// in their ranges, 0 elsewhere.
int32_t HV_CALL tavoColorThreshold(TavoImage* destination, const TavoImage* source, int32_t newValue, int32_t format,
                                   const TavoColorRange* range1, const TavoColorRange* range2,
                                   const TavoColorRange* range3) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::RequireFormat(format);
        hv::RequireType(from, {kTavoImageRGB32, kTavoImageHSL32});
        hv::Require(range1 != nullptr && range2 != nullptr && range3 != nullptr, kTavoErrorInvalidParameter);
        const TavoColorRange* ranges[3] = {range1, range2, range3};
        cv::Mat inside;
        if (from.width > 0 && from.height > 0) {
            cv::Mat planes[3];
            if (hv::IsByteFormat(format)) {
                hv::SplitPlanes(from, format, planes);
            } else {
                const cv::Mat rgb = hv::RgbPixels(from);
                for (auto& p : planes) p.create(rgb.size(), CV_8U);
                for (int y = 0; y < rgb.rows; ++y)
                    for (int x = 0; x < rgb.cols; ++x) {
                        const cv::Vec4b c = rgb.at<cv::Vec4b>(y, x);
                        const auto b = hv::ToBytes(hv::RgbToFormat(c[2], c[1], c[0], format, 0, nullptr), format);
                        for (int k = 0; k < 3; ++k) planes[k].at<uint8_t>(y, x) = b[k];
                    }
            }
            inside = cv::Mat(from.height, from.width, CV_8U, cv::Scalar(255));
            for (int k = 0; k < 3; ++k) {
                cv::Mat in;
                if (ranges[k]->minimum > ranges[k]->maximum) {
                    in = cv::Mat::zeros(inside.size(), CV_8U);
                } else {
                    cv::inRange(planes[k], cv::Scalar(ranges[k]->minimum), cv::Scalar(ranges[k]->maximum), in);
                }
                cv::bitwise_and(inside, in, inside);
            }
        }
        hv::Prepare(target, kTavoImageU8, from.width, from.height);
        target.bitDepth = 0;
        if (inside.empty()) return 1;
        cv::Mat out = target.View();
        out.setTo(0);
        out.setTo(cv::saturate_cast<uint8_t>(newValue), inside);
        return 1;
    });
}

// Each plane of the format (RGB, HSL, HSV or HSI) through its table of 256 entries (null: unchanged),
// saturated to 0..255; outside the mask the destination takes the source's pixels.
int32_t HV_CALL tavoColorLookup(TavoImage* destination, const TavoImage* source, int32_t format, const TavoImage* mask,
                                const int16_t* table1, const int16_t* table2, const int16_t* table3) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::RequireFormat(format);
        hv::Require(hv::IsByteFormat(format), kTavoErrorInvalidParameter);
        hv::RequireType(from, {kTavoImageRGB32, kTavoImageHSL32});
        const cv::Mat inside = hv::MaskFor(from, mask);
        if (from.width == 0 || from.height == 0) {
            hv::PrepareLike(target, from);
            return 1;
        }
        const int16_t* tables[3] = {table1, table2, table3};
        cv::Mat planes[3];
        hv::SplitPlanes(from, format, planes);
        for (int k = 0; k < 3; ++k) {
            if (tables[k] == nullptr) continue;
            cv::Mat bytes(1, 256, CV_8U);
            for (int i = 0; i < 256; ++i) bytes.at<uint8_t>(i) = cv::saturate_cast<uint8_t>(tables[k][i]);
            cv::LUT(planes[k].clone(), bytes, planes[k]);
        }
        cv::Mat result;
        if (from.type == kTavoImageHSL32 && format == kTavoColorHSL) {
            const cv::Mat bytes[4] = {planes[2], planes[1], planes[0], cv::Mat::zeros(planes[0].size(), CV_8U)};
            cv::merge(bytes, 4, result);
        } else {
            const cv::Mat rgb = hv::MergePlanes(planes, format);
            if (from.type == kTavoImageHSL32) {
                hv::RgbToHsl(rgb, result);
            } else {
                result = rgb;
            }
        }
        const cv::Mat in = &target == &from ? from.View().clone() : from.View();
        hv::PrepareLike(target, from);
        cv::Mat out = target.View();
        hv::StoreMasked(result, in, out, inside);
        return 1;
    });
}

}  // extern "C"
