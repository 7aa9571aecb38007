// Single pixels, lines of pixels and whole pixel blocks in and out of images.
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/image/image.h"

namespace hv {
namespace {

// Copies pixel values between images and caller memory, as single pixels, lines, rectangles, whole
// arrays or one plane of complex pixels. The exported functions run their bodies through Guarded,
// check their arguments with ImageArgument and Require before touching a pixel, and then return 1
// or a newly allocated block. LinePixels and ClipRect cut a request down to the image without its
// border, and the line reader and line writer share LinePixels, so both visit the same pixels in
// the same order. Blocks and caller arrays are packed without padding, while image rows lie stride
// bytes apart, which is why copies go row by row or pixel by pixel through PixelAddress.
void ReadPixel(const TavoImage& image, int32_t x, int32_t y, TavoPixelValue& value) {
    const uint8_t* p = image.PixelAddress(x, y);
    value = TavoPixelValue{};
    switch (image.type) {
        case kTavoImageU8:
            value.grey = *p;
            break;
        case kTavoImageI16:
            value.grey = *reinterpret_cast<const int16_t*>(p);
            break;
        case kTavoImageU16:
            value.grey = *reinterpret_cast<const uint16_t*>(p);
            break;
        case kTavoImageSGL:
            value.grey = *reinterpret_cast<const float*>(p);
            break;
        default:
            // Types other than the four grey ones are copied byte for byte, so TavoPixelValue has
            // to begin with the memory layout of such a pixel and be at least BytesPerPixel()
            // long.
            std::memcpy(&value, p, image.BytesPerPixel());
            break;
    }
}

// The integer types round and clamp the grey value instead of wrapping: for U8, 300 is stored as
// 255, -5 as 0 and 2.6 as 3. The coordinates are not checked here, so the caller must have done
// it.
void WritePixel(TavoImage& image, int32_t x, int32_t y, const TavoPixelValue& value) {
    uint8_t* p = image.PixelAddress(x, y);
    switch (image.type) {
        case kTavoImageU8:
            *p = cv::saturate_cast<uint8_t>(value.grey);
            break;
        case kTavoImageI16:
            *reinterpret_cast<int16_t*>(p) = cv::saturate_cast<int16_t>(value.grey);
            break;
        case kTavoImageU16:
            *reinterpret_cast<uint16_t*>(p) = cv::saturate_cast<uint16_t>(value.grey);
            break;
        case kTavoImageSGL:
            *reinterpret_cast<float*>(p) = value.grey;
            break;
        default:
            std::memcpy(p, &value, image.BytesPerPixel());
            break;
    }
}

// The pixels of the line from start to end that lie in the image, in order from start (8-connected).
std::vector<cv::Point> LinePixels(const TavoImage& image, TavoIntegerPoint start, TavoIntegerPoint end) {
    std::vector<cv::Point> points;
    if (image.width == 0 || image.height == 0) return points;
    // 64-bit points keep the clipping arithmetic from overflowing when the ends lie far outside:
    // from x = -2000000000 to 2000000000 the difference is 4000000000, too large for an int.
    cv::Point2l from(start.x, start.y), to(end.x, end.y);
    // clipLine moves both ends onto the image in place and returns false if no part of the line
    // touches it. After that the ends fit in an int again.
    if (!cv::clipLine(cv::Size2l(image.width, image.height), from, to)) return points;
    // With 8-connected steps the count is the larger of the two coordinate differences plus one:
    // (0, 0) to (4, 2) gives 5 pixels.
    cv::LineIterator line(cv::Point(static_cast<int>(from.x), static_cast<int>(from.y)),
                          cv::Point(static_cast<int>(to.x), static_cast<int>(to.y)), 8);
    points.reserve(line.count);
    for (int k = 0; k < line.count; ++k, ++line) points.push_back(line.pos());
    return points;
}

// The part of rect that lies in the image.
cv::Rect ClipRect(const TavoImage& image, const TavoRect& rect) {
    // A negative size is an error, whereas a size of 0 is accepted and yields an empty rectangle.
    Require(rect.width >= 0 && rect.height >= 0, kTavoErrorInvalidParameter);
    const int64_t left = std::max<int64_t>(rect.left, 0), top = std::max<int64_t>(rect.top, 0);
    // The sum is formed in 64 bits because left + width can exceed an int32_t. With left = -10,
    // width = 30 and an image 100 wide, the columns run from 0 to 20, so the result is 20 wide.
    const int64_t right = std::min<int64_t>(int64_t{rect.left} + rect.width, image.width);
    const int64_t bottom = std::min<int64_t>(int64_t{rect.top} + rect.height, image.height);
    if (right <= left || bottom <= top) return cv::Rect();
    return cv::Rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                    static_cast<int>(bottom - top));
}

}  // namespace
}  // namespace hv

extern "C" {

int32_t HV_CALL tavoGetPixel(const TavoImage* image, TavoIntegerPoint point, TavoPixelValue* value) {
    return hv::Guarded(0, [&] {
        const TavoImage& checked = hv::ImageArgument(image);
        // A point outside the image is an error here, unlike in the line functions, which clip.
        // The result is written after this check, so a refused call leaves *value as it was.
        hv::Require(value != nullptr && checked.Contains(point.x, point.y), kTavoErrorInvalidParameter);
        hv::ReadPixel(checked, point.x, point.y, *value);
        return 1;
    });
}

int32_t HV_CALL tavoSetPixel(TavoImage* image, TavoIntegerPoint point, TavoPixelValue value) {
    return hv::Guarded(0, [&] {
        TavoImage& checked = hv::ImageArgument(image);
        hv::Require(checked.Contains(point.x, point.y), kTavoErrorInvalidParameter);
        hv::WritePixel(checked, point.x, point.y, value);
        return 1;
    });
}

// Returns the line's pixels in the image's own pixel format, in order from start. A line that
// misses the image gives a count of 0. The count is zeroed first and set to its final value after
// the copying, so a failed allocation leaves it at 0.
void* HV_CALL tavoGetLine(const TavoImage* image, TavoIntegerPoint start, TavoIntegerPoint end, int32_t* count) {
    return hv::Guarded<void*>(nullptr, [&] {
        const TavoImage& checked = hv::ImageArgument(image);
        hv::Require(count != nullptr, kTavoErrorInvalidParameter);
        *count = 0;
        const std::vector<cv::Point> points = hv::LinePixels(checked, start, end);
        const int bytes = checked.BytesPerPixel();
        auto* block = static_cast<uint8_t*>(hv::AllocateMemoryBlock(hv::CheckedSize(points.size(), bytes)));
        for (std::size_t k = 0; k < points.size(); ++k) {
            std::memcpy(block + k * bytes, checked.PixelAddress(points[k].x, points[k].y), bytes);
        }
        *count = static_cast<int32_t>(points.size());
        return static_cast<void*>(block);
    });
}

// Values are matched to pixels after clipping: for a line from (-3, 0) to (3, 0), the first value
// goes to (0, 0), not to the point outside. The values must be in the image's own pixel format.
int32_t HV_CALL tavoSetLine(TavoImage* image, const void* values, int32_t count, TavoIntegerPoint start,
                            TavoIntegerPoint end) {
    return hv::Guarded(0, [&] {
        TavoImage& checked = hv::ImageArgument(image);
        hv::Require(count >= 0 && (count == 0 || values != nullptr), kTavoErrorInvalidParameter);
        const std::vector<cv::Point> points = hv::LinePixels(checked, start, end);
        const int bytes = checked.BytesPerPixel();
        // The shorter of the two lengths decides: 6 values for 10 pixels leave the last 4 pixels
        // unchanged, and surplus values are ignored.
        const std::size_t written = std::min<std::size_t>(points.size(), static_cast<std::size_t>(count));
        for (std::size_t k = 0; k < written; ++k) {
            std::memcpy(checked.PixelAddress(points[k].x, points[k].y), static_cast<const uint8_t*>(values) + k * bytes,
                        bytes);
        }
        return 1;
    });
}

int32_t HV_CALL tavoArrayToImage(TavoImage* image, const void* data, int32_t columns, int32_t rows) {
    return hv::Guarded(0, [&] {
        TavoImage& checked = hv::ImageArgument(image);
        hv::Require(columns >= 0 && rows >= 0, kTavoErrorInvalidParameter);
        const std::size_t rowBytes = hv::CheckedSize(columns, checked.BytesPerPixel());
        // A null array is accepted if it has no pixels. The check comes before Reshape, so a
        // refused call does not alter the image's size.
        hv::Require(hv::CheckedSize(rows, rowBytes) == 0 || data != nullptr, kTavoErrorInvalidParameter);
        // The image takes the size of the array but keeps its type and border, so data must hold
        // pixels of the type the image already has.
        checked.Reshape(checked.type, columns, rows, checked.border, true);
        for (int32_t y = 0; y < rows; ++y) {
            std::memcpy(checked.PixelAddress(0, y), static_cast<const uint8_t*>(data) + y * rowBytes, rowBytes);
        }
        return 1;
    });
}

// The block holds the clipped rectangle, which can be smaller than rect, so callers must use the
// returned columns and rows to step through it.
void* HV_CALL tavoImageToArray(const TavoImage* image, TavoRect rect, int32_t* columns, int32_t* rows) {
    return hv::Guarded<void*>(nullptr, [&] {
        const TavoImage& checked = hv::ImageArgument(image);
        hv::Require(columns != nullptr && rows != nullptr, kTavoErrorInvalidParameter);
        *columns = *rows = 0;
        const cv::Rect clipped = hv::ClipRect(checked, rect);
        const std::size_t rowBytes = hv::CheckedSize(clipped.width, checked.BytesPerPixel());
        auto* block = static_cast<uint8_t*>(hv::AllocateMemoryBlock(hv::CheckedSize(clipped.height, rowBytes)));
        for (int32_t y = 0; y < clipped.height; ++y) {
            std::memcpy(block + y * rowBytes, checked.PixelAddress(clipped.x, clipped.y + y), rowBytes);
        }
        *columns = clipped.width;
        *rows = clipped.height;
        return static_cast<void*>(block);
    });
}

int32_t HV_CALL tavoArrayToComplexPlane(TavoImage* destination, const TavoImage* source, const float* data,
                                        int32_t plane) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::Require(from.type == kTavoImageComplex && target.type == kTavoImageComplex, kTavoErrorComplexExpected);
        hv::Require(plane >= 0 && plane <= 3, kTavoErrorBadComplexPlane);
        hv::Require(hv::CheckedSize(from.width, from.height) == 0 || data != nullptr, kTavoErrorInvalidParameter);
        // The copy follows all the checks, so a bad type, plane or array is refused before the
        // destination changes. Everything outside the chosen plane then comes from the source.
        hv::CopyImage(target, from);
        if (plane >= 2) {
            // A new magnitude keeps each pixel's phase, a new phase its magnitude.
            if (target.width == 0 || target.height == 0) return 1;
            // The view shares the target's memory, so what WriteComplexPlane changes lands in the
            // image without copying back.
            cv::Mat complex = target.View();
            // This matrix is just a header over the caller's array. The const_cast is needed to
            // build it, and the function takes it as a const input.
            hv::WriteComplexPlane(complex, cv::Mat(target.height, target.width, CV_32F, const_cast<float*>(data)),
                                  plane);
            return 1;
        }
        for (int32_t y = 0; y < target.height; ++y) {
            // Real and imaginary parts are stored as neighbouring floats, so plane 0 or 1 is
            // itself the offset within a pixel: x = 3 in plane 1 is row[7].
            auto* row = reinterpret_cast<float*>(target.PixelAddress(0, y));
            for (int32_t x = 0; x < target.width; ++x)
                row[2 * x + plane] = data[static_cast<std::size_t>(y) * target.width + x];
        }
        return 1;
    });
}

float* HV_CALL tavoComplexPlaneToArray(const TavoImage* image, int32_t plane, TavoRect rect, int32_t* columns,
                                       int32_t* rows) {
    return hv::Guarded<float*>(nullptr, [&] {
        const TavoImage& checked = hv::ImageArgument(image);
        hv::Require(checked.type == kTavoImageComplex, kTavoErrorComplexExpected);
        hv::Require(plane >= 0 && plane <= 3, kTavoErrorBadComplexPlane);
        hv::Require(columns != nullptr && rows != nullptr, kTavoErrorInvalidParameter);
        *columns = *rows = 0;
        const cv::Rect clipped = hv::ClipRect(checked, rect);
        auto* block =
            static_cast<float*>(hv::AllocateMemoryBlock(hv::CheckedSize(clipped.width, clipped.height, sizeof(float))));
        if (plane >= 2) {
            // Magnitude or phase, computed over the clipped rectangle.
            if (clipped.area() > 0) {
                // The matrix wraps the block, and copyTo fills it in place because size and type
                // already match. With a different size or type copyTo would allocate new memory
                // and the block would stay unfilled.
                cv::Mat values(clipped.height, clipped.width, CV_32F, block);
                hv::ReadComplexPlane(checked.View()(clipped), plane).copyTo(values);
            }
            *columns = clipped.width;
            *rows = clipped.height;
            return block;
        }
        for (int32_t y = 0; y < clipped.height; ++y) {
            // The row starts at the clipped left column, so x counts from the rectangle's edge and
            // not from the image's.
            const auto* row = reinterpret_cast<const float*>(checked.PixelAddress(clipped.x, clipped.y + y));
            for (int32_t x = 0; x < clipped.width; ++x)
                block[static_cast<std::size_t>(y) * clipped.width + x] = row[2 * x + plane];
        }
        *columns = clipped.width;
        *rows = clipped.height;
        return block;
    });
}

}  // extern "C"
