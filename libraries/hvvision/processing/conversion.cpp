// Image information, casts between the image types, inversion, pasting and interlaced fields.
#include <cmath>
#include <cstring>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/image/calibration.h"
#include "libraries/hvvision/processing/color.h"
#include "libraries/hvvision/processing/processing.h"

namespace hv {
namespace {

// Entry points that describe an image, cast it to another type, invert it, paste a rectangle and
// split or join interlaced fields. Each checks its arguments inside Guarded and returns 1 when its
// work is done, also when there are no pixels to process. A destination may be one of the sources,
// so the casts build their result in a separate matrix before Prepare reshapes the destination,
// and the field functions clone an aliased source first. Pixels then reach the destination through
// its View, whose size and type must match what is copied, or OpenCV would allocate a new matrix
// instead.
constexpr int kMaximumShift = 31;

// Integer pixels shifted right (shift > 0, rounding towards minus infinity) or left (shift < 0),
// through 32-bit values.
cv::Mat Shifted(const cv::Mat& source, int32_t shift) {
    // Checked before shift is negated below, which also keeps the factor within 64 bits.
    Require(shift >= -kMaximumShift && shift <= kMaximumShift, kTavoErrorInvalidParameter);
    cv::Mat wide;
    source.convertTo(wide, CV_32S);
    const int values = wide.cols * wide.channels();
    for (int y = 0; y < wide.rows; ++y) {
        auto* row = wide.ptr<int32_t>(y);
        for (int x = 0; x < values; ++x) {
            const int64_t v = row[x];
            // Multiplying instead of shifting left gives negative values a plain meaning, and 64
            // bits hold the product until it is saturated. A right shift of -5 by 1 gives -3, not
            // -2.
            const int64_t shiftedValue = shift >= 0 ? (v >> shift) : (v * (int64_t{1} << -shift));
            row[x] = cv::saturate_cast<int32_t>(shiftedValue);
        }
    }
    return wide;
}

// The index of an integer pixel in a 65,536-entry table: its 16 bits.
template <class T>
void TableCast(const cv::Mat& source, const float* table, cv::Mat& out) {
    cv::parallel_for_(cv::Range(0, source.rows), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const T* in = source.ptr<T>(y);
            float* o = out.ptr<float>(y);
            // The cast to 16 bits puts negative pixels in the upper half of the table: -1 reads
            // entry 65535 and -32768 entry 32768. Bytes read just the first 256 entries.
            for (int x = 0; x < source.cols; ++x) o[x] = table[static_cast<uint16_t>(in[x])];
        }
    });
}

// A grey matrix (one channel) of a colour or complex source: luminance of RGB, the lightness plane of
// HSL, the real part of complex pixels.
cv::Mat GreyOf(const TavoImage& source) {
    const cv::Mat in = source.View();
    cv::Mat grey;
    switch (source.type) {
        case kTavoImageRGB32:
        case kTavoImageRGBU64:
            cv::cvtColor(in, grey, cv::COLOR_BGRA2GRAY);
            return grey;
        case kTavoImageHSL32:
            // Channel 0 is byte 0 of the pixel, where the third plane, lightness, is stored.
            cv::extractChannel(in, grey, 0);
            return grey;
        case kTavoImageComplex:
            cv::extractChannel(in, grey, 0);
            return grey;
        default:
            // This is a view of the source's own pixels and not a copy, so callers must not write
            // to it.
            return in;
    }
}

void CastPixels(const TavoImage& from, int32_t type, const float* table, int32_t shift, cv::Mat& out) {
    const cv::Mat in = from.View();
    // A table takes the place of the shift, which is ignored on this path. It needs an integer
    // grey source, and the result can be grey or complex but not colour.
    if (table != nullptr) {
        Require(IsIntegerGreyType(from.type), kTavoErrorImageTypeNotSupported);
        cv::Mat values(in.size(), CV_32F);
        if (from.type == kTavoImageU8) {
            TableCast<uint8_t>(in, table, values);
        } else if (from.type == kTavoImageI16) {
            TableCast<int16_t>(in, table, values);
        } else {
            TableCast<uint16_t>(in, table, values);
        }
        if (type == kTavoImageComplex) {
            const cv::Mat planes[] = {values, cv::Mat::zeros(values.size(), CV_32F)};
            cv::merge(planes, 2, out);
        } else {
            Require(IsGreyType(type), kTavoErrorImageTypeNotSupported);
            // Table values are rounded and saturated for integer types: 300.4 becomes 255 in an
            // 8-bit image.
            values.convertTo(out, OpenCvType(type));
        }
        return;
    }
    const bool sourceColour =
        from.type == kTavoImageRGB32 || from.type == kTavoImageHSL32 || from.type == kTavoImageRGBU64;
    const bool destinationColour = type == kTavoImageRGB32 || type == kTavoImageHSL32 || type == kTavoImageRGBU64;
    // The shift has no effect between colour types. Values are not rescaled either: a 16-bit 300
    // saturates to 255 in RGB32, and an 8-bit 255 stays 255 in RGBU64.
    if (sourceColour && destinationColour) {
        // Colour to colour: RGB32 and RGBU64 keep their values; HSL goes through RGB32.
        cv::Mat rgb;
        if (from.type == kTavoImageHSL32) {
            HslToRgb(in, rgb);
        } else {
            rgb = in;
        }
        if (type == kTavoImageHSL32) {
            cv::Mat bytes;
            // RgbToHsl reads four bytes per pixel, so 16-bit channels must be narrowed first.
            rgb.convertTo(bytes, CV_8UC4);
            RgbToHsl(bytes, out);
        } else {
            rgb.convertTo(out, OpenCvType(type));
        }
        return;
    }
    cv::Mat grey = GreyOf(from);
    // Integer pixels are shifted here and come back as 32-bit integers, so the scale below stays 1
    // for them and the shift is not applied twice.
    if (shift != 0 && grey.depth() != CV_32F) grey = Shifted(grey, shift);
    // Float pixels are multiplied by a power of two instead, which keeps their fraction: shift 3
    // gives 0.125 and shift -2 gives 4.
    const double scale = shift != 0 && grey.depth() == CV_32F ? std::ldexp(1.0, -shift) : 1.0;
    switch (type) {
        case kTavoImageComplex: {
            cv::Mat real;
            grey.convertTo(real, CV_32F, scale);
            const cv::Mat planes[] = {real, cv::Mat::zeros(real.size(), CV_32F)};
            cv::merge(planes, 2, out);
            return;
        }
        case kTavoImageRGB32:
        case kTavoImageRGBU64:
        case kTavoImageHSL32: {
            cv::Mat value;
            // Saturates before the planes are filled, so a signed -5 becomes 0 and 1000 becomes
            // 255 in the byte formats.
            grey.convertTo(value, type == kTavoImageRGBU64 ? CV_16U : CV_8U, scale);
            const cv::Mat zero = cv::Mat::zeros(value.size(), value.type());
            if (type == kTavoImageHSL32) {
                const cv::Mat planes[] = {value, zero, zero, zero};  // lightness, no saturation or hue
                cv::merge(planes, 4, out);
            } else {
                const cv::Mat planes[] = {value, value, value, zero};
                cv::merge(planes, 4, out);
            }
            return;
        }
        default:
            grey.convertTo(out, OpenCvType(type), scale);
            return;
    }
}

}  // namespace
}  // namespace hv

extern "C" {

int32_t HV_CALL tavoGetImageInfo(const TavoImage* image, TavoImageInfo* info) {
    return hv::Guarded(0, [&] {
        const TavoImage& checked = hv::ImageArgument(image);
        hv::Require(info != nullptr, kTavoErrorInvalidParameter);
        // Filled locally and copied out as the last step, so a call that fails on the way leaves
        // the caller's structure as it was.
        TavoImageInfo filled{};
        hv::ReadCalibration(checked, &filled.calibrationUnit, &filled.xDistance, &filled.yDistance);
        filled.imageType = checked.type;
        filled.width = checked.width;
        filled.height = checked.height;
        filled.border = checked.border;
        // The stride is in bytes and this is in pixels, so it is the step from a pixel to the one
        // below it: 416 bytes of 4-byte pixels give 104. It can exceed the width.
        filled.pixelsPerLine = static_cast<int32_t>(checked.stride / static_cast<std::size_t>(checked.BytesPerPixel()));
        filled.firstPixel = checked.pixels != nullptr ? checked.PixelAddress(0, 0) : nullptr;
        *info = filled;
        return 1;
    });
}

int32_t HV_CALL tavoCast(TavoImage* destination, const TavoImage* source, int32_t type, const float* table,
                         int32_t shift) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::Require(hv::IsImageType(type), kTavoErrorBadImageType);
        // An empty source leaves before CastPixels, so its table and shift are not examined.
        if (from.width == 0 || from.height == 0) {
            hv::Prepare(target, type, from.width, from.height);
            return 1;
        }
        cv::Mat result;
        hv::CastPixels(from, type, table, shift, result);
        // Read before Prepare, because the destination may be the source. A bit depth describes
        // values of one type, so a change of type resets it to 0.
        const int32_t bitDepth = type == from.type ? from.bitDepth : 0;
        hv::Prepare(target, type, from.width, from.height);
        cv::Mat out = target.View();
        result.copyTo(out);
        target.bitDepth = bitDepth;
        return 1;
    });
}

int32_t HV_CALL tavoPrivShift16To8(TavoImage* destination, const TavoImage* source, int32_t shift) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::RequireType(from, {kTavoImageI16, kTavoImageU16});
        // Narrower than the range Shifted accepts: right shifts that leave at least one of the 16
        // bits.
        hv::Require(shift >= 0 && shift < 16, kTavoErrorInvalidParameter);
        cv::Mat result;
        // The conversion to bytes saturates and does not keep the low byte: 4660 shifted by 4 is
        // 291 and becomes 255, shifted by 8 it is 18. Negative pixels become 0.
        if (from.width > 0 && from.height > 0) hv::Shifted(from.View(), shift).convertTo(result, CV_8U);
        hv::Prepare(target, kTavoImageU8, from.width, from.height);
        target.bitDepth = 0;
        if (!result.empty()) {
            cv::Mat out = target.View();
            result.copyTo(out);
        }
        return 1;
    });
}

int32_t HV_CALL tavoInverse(TavoImage* destination, const TavoImage* source, const TavoImage* mask) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::RequireType(from,
                        {kTavoImageU8, kTavoImageI16, kTavoImageU16, kTavoImageSGL, kTavoImageRGB32, kTavoImageRGBU64});
        const cv::Mat inside = hv::MaskFor(from, mask);
        // The source is viewed after this call, so inverting in place relies on the pixels
        // surviving it.
        hv::PrepareLike(target, from);
        if (from.width == 0 || from.height == 0) return 1;
        const cv::Mat in = from.View();
        cv::Mat out = target.View();
        cv::Mat inverted;
        // An empty inside means no mask, and the result can go straight to the destination. With a
        // mask it goes to a temporary, because in and out may be the same pixels and StoreMasked
        // still needs the original ones.
        cv::Mat& result = inside.empty() ? out : inverted;
        switch (from.type) {
            case kTavoImageSGL:
                cv::multiply(in, -1.0, result);
                break;
            case kTavoImageRGB32:
                // Flipping the 8 bits of a channel is 255 - v, so 200 becomes 55.
                cv::bitwise_xor(in, cv::Scalar(255, 255, 255, 0), result);  // the fourth byte is kept
                break;
            case kTavoImageRGBU64:
                cv::bitwise_xor(in, cv::Scalar(65535, 65535, 65535, 0), result);
                break;
            default:
                // Unsigned v becomes maximum - v; signed v becomes -1 - v, which maps the range onto itself.
                cv::bitwise_not(in, result);
                break;
        }
        hv::StoreMasked(result, in, out, inside);
        return 1;
    });
}

int32_t HV_CALL tavoCopyRect(TavoImage* destination, const TavoImage* source, TavoRect rect, TavoIntegerPoint at) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::RequireSameType(target, from);
        hv::Require(rect.width >= 0 && rect.height >= 0, kTavoErrorInvalidParameter);
        // The part of the rectangle inside the source, then the part of that which lands in the destination.
        const int64_t left = std::max<int64_t>(rect.left, 0), top = std::max<int64_t>(rect.top, 0);
        // The sums are made in 64 bits because left + width can exceed the 32-bit range.
        const int64_t right = std::min<int64_t>(int64_t{rect.left} + rect.width, from.width);
        const int64_t bottom = std::min<int64_t>(int64_t{rect.top} + rect.height, from.height);
        // Whatever was cut off at the left or top moves the target by as much. With rect.left -2,
        // width 5 and at.x 10, columns 0 to 2 land at 12 to 14.
        int64_t x0 = int64_t{at.x} + (left - rect.left), y0 = int64_t{at.y} + (top - rect.top);
        int64_t sx = left, sy = top, w = right - left, h = bottom - top;
        // A target starting at -4 skips the first 4 source columns and loses 4 of width.
        if (x0 < 0) {
            sx -= x0;
            w += x0;
            x0 = 0;
        }
        if (y0 < 0) {
            sy -= y0;
            h += y0;
            y0 = 0;
        }
        w = std::min<int64_t>(w, target.width - x0);
        h = std::min<int64_t>(h, target.height - y0);
        // Widths and heights may have gone negative by now. A rectangle that misses either image
        // is a success that copies nothing, and the views below need a non-empty rectangle.
        if (w <= 0 || h <= 0) return 1;
        const cv::Rect sourceRect(static_cast<int>(sx), static_cast<int>(sy), static_cast<int>(w), static_cast<int>(h));
        const cv::Rect targetRect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(w), static_cast<int>(h));
        cv::Mat part = from.View()(sourceRect);
        // Within one image the two rectangles may overlap, and copying directly could read pixels
        // already overwritten.
        if (&target == &from) part = part.clone();
        cv::Mat out = target.View()(targetRect);
        part.copyTo(out);
        return 1;
    });
}

// The even field holds rows 0, 2, 4, ... of a frame and the odd field rows 1, 3, 5, ...
int32_t HV_CALL tavoInterlaceCombine(TavoImage* frame, const TavoImage* odd, const TavoImage* even) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(frame);
        const TavoImage& oddField = hv::ImageArgument(odd);
        const TavoImage& evenField = hv::ImageArgument(even);
        hv::RequireSameType(oddField, evenField);
        // A frame with an odd number of rows has one more even row: 5 rows split into 3 even and 2
        // odd.
        hv::Require(oddField.width == evenField.width &&
                        (evenField.height == oddField.height || evenField.height == oddField.height + 1),
                    kTavoErrorImageSizesDiffer);
        // Prepare reshapes the target, so a field that is also the target must be cloned before
        // that.
        const cv::Mat oddPixels = &target == &oddField ? oddField.View().clone() : oddField.View();
        const cv::Mat evenPixels = &target == &evenField ? evenField.View().clone() : evenField.View();
        hv::Prepare(target, oddField.type, oddField.width, oddField.height + evenField.height);
        if (target.width == 0) return 1;
        cv::Mat out = target.View();
        for (int y = 0; y < out.rows; ++y) {
            const cv::Mat& field = y % 2 == 0 ? evenPixels : oddPixels;
            // Row 4 of the frame comes from row 2 of the even field, and row 3 from row 1 of the
            // odd field.
            field.row(y / 2).copyTo(out.row(y));
        }
        return 1;
    });
}

int32_t HV_CALL tavoInterlaceSeparate(const TavoImage* frame, TavoImage* odd, TavoImage* even) {
    return hv::Guarded(0, [&] {
        const TavoImage& from = hv::ImageArgument(frame);
        // A null field is one the caller does not want and is skipped; both may be null, and then
        // nothing is written.
        TavoImage* fields[] = {odd != nullptr ? &hv::ImageArgument(odd) : nullptr,
                               even != nullptr ? &hv::ImageArgument(even) : nullptr};
        hv::Require(fields[0] == nullptr || fields[0] != fields[1], kTavoErrorInvalidParameter);
        const bool aliased = fields[0] == &from || fields[1] == &from;
        const cv::Mat pixels = aliased ? from.View().clone() : from.View();
        // Copied before the loop because preparing a field that is also the frame changes these
        // members.
        const int32_t type = from.type, width = from.width, height = from.height;
        for (int parity = 0; parity < 2; ++parity) {
            TavoImage* field = fields[parity];
            if (field == nullptr) continue;
            const int first = parity == 0 ? 1 : 0;  // the odd field starts at row 1
            // Rounds up for the even field: height 5 gives 2 odd and 3 even rows, height 1 gives 0
            // and 1. A field without rows is still prepared, as an empty image.
            const int rows = (height - first + 1) / 2;
            hv::Prepare(*field, type, width, std::max(rows, 0));
            if (width == 0 || rows <= 0) continue;
            cv::Mat out = field->View();
            for (int y = 0; y < rows; ++y) pixels.row(first + 2 * y).copyTo(out.row(y));
        }
        return 1;
    });
}

}  // extern "C"
