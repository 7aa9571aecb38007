// Shared helpers of the processing functions.
#include "libraries/hvvision/processing/processing.h"

#include <algorithm>

namespace hv {

void RequireType(const TavoImage& image, std::initializer_list<int32_t> types) {
    // An image whose type is not in the list ends the call here, so code after this check can
    // switch over the listed types alone.
    Require(std::find(types.begin(), types.end(), image.type) != types.end(), kTavoErrorImageTypeNotSupported);
}

cv::Rect AreaInImage(const TavoRect& rect, const TavoImage& image) {
    // A negative left or top moves the start to 0 without moving the far edge: left -5 with width
    // 20 on an image 10 wide gives columns 0 to 10, not 0 to 20.
    const int64_t left = std::max<int64_t>(rect.left, 0), top = std::max<int64_t>(rect.top, 0);
    const int64_t right = std::min<int64_t>(int64_t{rect.left} + rect.width, image.width);
    const int64_t bottom = std::min<int64_t>(int64_t{rect.top} + rect.height, image.height);
    // This also catches a negative width or height, where the far edge falls before the near one.
    if (right <= left || bottom <= top) return {};
    return cv::Rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                    static_cast<int>(bottom - top));
}

void RequireSameSize(const TavoImage& a, const TavoImage& b) {
    Require(a.width == b.width && a.height == b.height, kTavoErrorImageSizesDiffer);
}

void RequireSameType(const TavoImage& a, const TavoImage& b) {
    Require(a.type == b.type, kTavoErrorImageTypesIncompatible);
}

void Prepare(TavoImage& destination, int32_t type, int32_t width, int32_t height) {
    // Reshape is skipped only when the pixels are there as well; null pixels are accepted just for
    // an image with no rows or no columns.
    if (destination.type == type && destination.width == width && destination.height == height &&
        (destination.pixels != nullptr || width == 0 || height == 0))
        return;
    destination.Reshape(type, width, height, destination.border, false);
}

void PrepareLike(TavoImage& destination, const TavoImage& source) {
    if (&destination == &source) return;
    Prepare(destination, source.type, source.width, source.height);
    destination.bitDepth = source.bitDepth;
}

cv::Mat MaskFor(const TavoImage& image, const TavoImage* mask) {
    if (mask == nullptr) return cv::Mat();
    const TavoImage& checked = ImageArgument(mask);
    Require(checked.type == kTavoImageU8, kTavoErrorU8Expected);
    const cv::Mat pixels = checked.View();
    const TavoIntegerPoint offset = checked.maskOffset;
    // A mask that lies exactly over the image is returned as it is; any other is placed into a new
    // zeroed matrix.
    if (offset.x == 0 && offset.y == 0 && checked.width == image.width && checked.height == image.height) return pixels;
    cv::Mat placed = cv::Mat::zeros(image.height, image.width, CV_8U);
    // The common part is found in image coordinates and shifted back by the offset to read the
    // mask. A 6 x 6 mask at offset (7, -2) on a 10 x 10 image covers x 7, y 0, 3 wide and 4 high,
    // read from (0, 2) in the mask.
    const cv::Rect inImage =
        cv::Rect(offset.x, offset.y, checked.width, checked.height) & cv::Rect(0, 0, image.width, image.height);
    if (!inImage.empty()) {
        pixels(cv::Rect(inImage.x - offset.x, inImage.y - offset.y, inImage.width, inImage.height))
            .copyTo(placed(inImage));
    }
    return placed;
}

void StoreMasked(const cv::Mat& result, const cv::Mat& source, cv::Mat& destination, const cv::Mat& mask) {
    if (mask.empty()) {
        if (result.data != destination.data) result.copyTo(destination);
        return;
    }
    // The source goes in first and the result over it, so the order matters. When source and
    // destination share pixels, those outside the mask already hold the right values.
    if (source.data != destination.data) source.copyTo(destination);
    result.copyTo(destination, mask);
}

cv::Scalar ConstantScalar(int32_t type, const TavoPixelValue& value) {
    switch (type) {
        case kTavoImageComplex:
            return cv::Scalar(value.complex.real, value.complex.imaginary);
        case kTavoImageRGB32:
        case kTavoImageHSL32: {
            const auto* bytes = reinterpret_cast<const uint8_t*>(&value.hsl);
            return cv::Scalar(bytes[0], bytes[1], bytes[2], bytes[3]);
        }
        case kTavoImageRGBU64:
            // The scalar's channels run blue, green, red, alpha, so the members are named in that
            // order and not as red, green, blue.
            return cv::Scalar(value.rgbu64.blue, value.rgbu64.green, value.rgbu64.red, value.rgbu64.alpha);
        default:
            return cv::Scalar::all(value.grey);
    }
}

// The floor of 1 keeps the result usable as a divisor when work is split.
int WorkerThreads() { return std::max(1, cv::getNumThreads()); }

}  // namespace hv
