// Drawing lines, rectangles, ovals and text into the pixels of an image.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/drawing/oval.h"
#include "libraries/hvvision/drawing/text.h"
#include "libraries/hvvision/image/image.h"

namespace hv {
namespace {

constexpr int32_t kDrawFrame = 0;
constexpr int32_t kDrawPaint = 1;
constexpr int32_t kDrawInvertFrame = 2;
constexpr int32_t kDrawInvertPaint = 3;

bool IsGrey(int32_t type) {
    return type == kTavoImageU8 || type == kTavoImageI16 || type == kTavoImageU16 || type == kTavoImageSGL;
}

// The destination as a copy of the source (unless they are one image).
TavoImage& StartDrawing(TavoImage* destination, const TavoImage* source) {
    TavoImage& target = ImageArgument(destination);
    const TavoImage& from = ImageArgument(source);
    CopyImage(target, from);
    return target;
}

// Sets the masked pixels to value, or to their inverse: for U8 255 - v, U16 65535 - v, I16 -1 - v
// (every bit turned) and SGL -v.
void ApplyMask(TavoImage& image, const cv::Mat& mask, bool invert, float value) {
    cv::Mat pixels = image.View();
    if (!invert) {
        switch (image.type) {
            case kTavoImageU8:
                pixels.setTo(cv::saturate_cast<uint8_t>(value), mask);
                break;
            case kTavoImageI16:
                pixels.setTo(cv::saturate_cast<int16_t>(value), mask);
                break;
            case kTavoImageU16:
                pixels.setTo(cv::saturate_cast<uint16_t>(value), mask);
                break;
            case kTavoImageRGB32: {
                const auto v = static_cast<uint32_t>(value);
                pixels.setTo(cv::Scalar(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, 0), mask);
                break;
            }
            default:
                pixels.setTo(value, mask);
        }
        return;
    }
    cv::Mat inverse;
    switch (image.type) {
        case kTavoImageU8:
        case kTavoImageI16:
        case kTavoImageU16:
        case kTavoImageRGB32:
            cv::bitwise_not(pixels, inverse);
            break;
        default:
            inverse = -pixels;
    }
    if (image.type == kTavoImageRGB32) {
        // The fourth byte is not a colour: it keeps its value.
        std::vector<cv::Mat> planes;
        cv::split(inverse, planes);
        std::vector<cv::Mat> old;
        cv::split(pixels, old);
        planes[3] = old[3];
        cv::merge(planes, inverse);
    }
    inverse.copyTo(pixels, mask);
}

cv::Mat NewMask(const TavoImage& image) { return cv::Mat::zeros(image.height, image.width, CV_8U); }

void DrawTextInto(TavoImage& image, const std::string& text, cv::Point at, const TextStyle& style, int horizontal,
                  int vertical, bool fillBox, float boxValue, bool invertText, float textValue, int32_t* width) {
    const TextMask rendered = RenderText(text, style);
    if (width) *width = rendered.width;
    const cv::Point origin =
        AlignedOrigin(at, rendered.width, rendered.height, rendered.ascent, horizontal, vertical) + rendered.offset;
    if (image.width == 0 || image.height == 0) return;
    cv::Mat textMask = NewMask(image), boxMask = NewMask(image);
    const cv::Rect placed(origin, rendered.mask.size());
    const cv::Rect inside = placed & cv::Rect(0, 0, image.width, image.height);
    if (inside.area() == 0) return;
    rendered.mask(inside - origin).copyTo(textMask(inside));
    boxMask(inside).setTo(255);
    if (fillBox) ApplyMask(image, boxMask, false, boxValue);
    ApplyMask(image, textMask, invertText, textValue);
}

// The grey level of a library RGB value.
float GreyOf(uint32_t color) {
    const double b = color & 0xFF, g = (color >> 8) & 0xFF, r = (color >> 16) & 0xFF;
    return static_cast<float>(std::lround(0.299 * r + 0.587 * g + 0.114 * b));
}

}  // namespace
}  // namespace hv

extern "C" {

int32_t HV_CALL tavoDrawLineOnImage(TavoImage* destination, const TavoImage* source, int32_t mode,
                                    TavoIntegerPoint start, TavoIntegerPoint end, float value) {
    return hv::Guarded(0, [&] {
        hv::Require(mode >= hv::kDrawFrame && mode <= hv::kDrawInvertPaint, kTavoErrorInvalidParameter);
        hv::Require(hv::IsGrey(hv::ImageArgument(source).type), kTavoErrorTypeNotHandled);
        TavoImage& image = hv::StartDrawing(destination, source);
        if (image.width == 0 || image.height == 0) return 1;
        cv::Mat mask = hv::NewMask(image);
        cv::line(mask, {start.x, start.y}, {end.x, end.y}, 255, 1, cv::LINE_8);
        hv::ApplyMask(image, mask, mode >= hv::kDrawInvertFrame, value);
        return 1;
    });
}

int32_t HV_CALL tavoDrawShapeOnImage(TavoImage* destination, const TavoImage* source, TavoRect rectangle, int32_t mode,
                                     int32_t shape, float value) {
    return hv::Guarded(0, [&] {
        hv::Require(mode >= hv::kDrawFrame && mode <= hv::kDrawInvertPaint, kTavoErrorInvalidParameter);
        hv::Require(shape == 1 || shape == 2, kTavoErrorInvalidParameter);
        hv::Require(rectangle.width >= 0 && rectangle.height >= 0, kTavoErrorInvalidParameter);
        hv::Require(hv::IsGrey(hv::ImageArgument(source).type), kTavoErrorTypeNotHandled);
        TavoImage& image = hv::StartDrawing(destination, source);
        if (image.width == 0 || image.height == 0 || rectangle.width == 0 || rectangle.height == 0) return 1;
        // A shape wholly beyond the image draws nothing; its far edges are summed in 64 bits, so that
        // one near the integers' end does not wrap round onto the image.
        const int64_t farRight = int64_t{rectangle.left} + rectangle.width;
        const int64_t farBottom = int64_t{rectangle.top} + rectangle.height;
        if (rectangle.left >= image.width || rectangle.top >= image.height || farRight <= 0 || farBottom <= 0) return 1;
        // Clipped to a little more than the image, so that huge shapes draw the part that shows.
        const int64_t right = std::min<int64_t>(farRight, image.width + 2);
        const int64_t bottom = std::min<int64_t>(farBottom, image.height + 2);
        const bool filled = mode == hv::kDrawPaint || mode == hv::kDrawInvertPaint;
        cv::Mat mask = hv::NewMask(image);
        if (shape == 1) {
            const cv::Point a(std::max(rectangle.left, -2), std::max(rectangle.top, -2));
            const cv::Point b(static_cast<int>(right) - 1, static_cast<int>(bottom) - 1);
            if (b.x >= a.x && b.y >= a.y) cv::rectangle(mask, a, b, 255, filled ? cv::FILLED : 1, cv::LINE_8);
        } else {
            hv::Require(rectangle.width <= 0x3FFFFFFF && rectangle.height <= 0x3FFFFFFF, kTavoErrorInvalidParameter);
            // The oval reaches the image, so its far corner, at most 0x3FFFFFFF beyond a near one
            // inside the image, fits the integers.
            const std::vector<cv::Point> outline = hv::OvalOutline(
                {rectangle.left, rectangle.top}, {static_cast<int>(farRight), static_cast<int>(farBottom)});
            if (filled) cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{outline}, 255, cv::LINE_8);
            cv::polylines(mask, std::vector<std::vector<cv::Point>>{outline}, true, 255, 1, cv::LINE_8);
        }
        hv::ApplyMask(image, mask, mode >= hv::kDrawInvertFrame, value);
        return 1;
    });
}

int32_t HV_CALL tavoPrivDrawText(TavoImage* destination, const TavoImage* source, const char* text, int32_t x,
                                 int32_t y, const char* font, int32_t size, int32_t style, int32_t alignment,
                                 int32_t fillMode, int32_t* width, int32_t) {
    return hv::Guarded(0, [&] {
        hv::Require(text != nullptr && font != nullptr, kTavoErrorNullString);
        hv::Require(fillMode >= 0 && fillMode <= 4 && style >= 0 && style <= 15 && alignment >= 0 && alignment <= 2,
                    kTavoErrorInvalidParameter);
        hv::Require(hv::ImageArgument(source).type == kTavoImageU8, kTavoErrorU8Expected);
        TavoImage& image = hv::StartDrawing(destination, source);
        hv::TextStyle s;
        s.font = font;
        s.size = size;
        s.bold = style & 1;
        s.italic = style & 2;
        s.underline = style & 4;
        s.strikeout = style & 8;
        // Fill modes: white, black, inverted, black on white, white on black.
        const bool box = fillMode == 3 || fillMode == 4;
        const float boxValue = fillMode == 3 ? 255.0f : 0.0f;
        const float textValue = fillMode == 0 || fillMode == 4 ? 255.0f : 0.0f;
        hv::DrawTextInto(image, text, {x, y}, s, alignment, 1, box, boxValue, fillMode == 2, textValue, width);
        return 1;
    });
}

int32_t HV_CALL tavoPrivDrawText2(const TavoImage* source, TavoImage* destination, const char* text, int32_t x,
                                  int32_t y, const TavoTextOptions* options, int32_t invert, int32_t* width) {
    return hv::Guarded(0, [&] {
        hv::Require(text != nullptr, kTavoErrorNullString);
        hv::Require(options != nullptr, kTavoErrorInvalidParameter);
        hv::Require(std::memchr(options->fontName, 0, sizeof options->fontName) != nullptr, kTavoErrorInvalidParameter);
        const int32_t type = hv::ImageArgument(source).type;
        hv::Require(hv::IsGrey(type) || type == kTavoImageRGB32, kTavoErrorTypeNotHandled);
        TavoImage& image = hv::StartDrawing(destination, source);
        hv::TextStyle s;
        s.font = options->fontName;
        s.size = options->size;
        s.bold = options->bold != 0;
        s.italic = options->italic != 0;
        s.underline = options->underline != 0;
        s.strikeout = options->strikeout != 0;
        s.angle = options->angle;
        auto valueOf = [&](uint32_t color) {
            return type == kTavoImageRGB32 ? static_cast<float>(color & 0xFFFFFF) : hv::GreyOf(color);
        };
        const bool box = options->backColor != kTavoTransparentColor;
        const bool fore = options->foreColor != kTavoTransparentColor;
        if (!fore && !invert && !box) {  // nothing shows: only the width is measured
            if (width) *width = hv::RenderText(text, s).width;
            return 1;
        }
        if (fore || invert) {
            hv::DrawTextInto(image, text, {x, y}, s, options->horizontalAlignment, options->verticalAlignment, box,
                             box ? valueOf(options->backColor) : 0, invert != 0, fore ? valueOf(options->foreColor) : 0,
                             width);
        } else {
            hv::DrawTextInto(image, text, {x, y}, s, options->horizontalAlignment, options->verticalAlignment, true,
                             valueOf(options->backColor), false, valueOf(options->backColor), width);
        }
        return 1;
    });
}

}  // extern "C"
