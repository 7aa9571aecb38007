// Overlays: the drawing an image keeps beside its pixels, and the one painter that turns it into
// pixels for merging and for display.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "hvvision/types.h"
#include "libraries/hvvision/image/image.h"

namespace hv {

enum class OverlayKind : int32_t { Line = 1, Rectangle, Oval, Arc, Points, Text, Picture };

// Modes of the overlay functions.
constexpr int32_t kOverlayFrame = 0;
constexpr int32_t kOverlayPaint = 1;
constexpr int32_t kOverlayInvertFrame = 2;
constexpr int32_t kOverlayInvertPaint = 3;
constexpr int32_t kOverlayHighlight = 4;

// One item in image coordinates. Line: points[0] to points[1]. Rectangle, oval, arc: rect. Points:
// the vertices. Text: points[0] is its origin, with text and its options. Picture: points[0] is its
// top left corner, pixels are rect.width x rect.height library RGB values.
struct OverlayItem {
    OverlayKind kind = OverlayKind::Line;
    uint32_t color = 0;
    int32_t mode = kOverlayFrame;
    cv::Rect rect;
    std::vector<cv::Point> points;
    double startAngle = 0, endAngle = 0;
    std::string text;
    TavoTextOptions textOptions{};
    std::vector<uint32_t> pixels;
};

struct Overlay final : VisionInfoItem {
    std::vector<OverlayItem> items;
    std::unique_ptr<VisionInfoItem> Clone() const override { return std::make_unique<Overlay>(*this); }
};

// Adds an item to the image's overlay.
void AddOverlayItem(TavoImage& image, OverlayItem item);

// Paints the items onto a CV_8UC4 canvas of library RGB values that shows the image from (left,
// top) at zoom.
void PaintOverlay(const Overlay& overlay, cv::Mat& canvas, double left, double top, double zoom);

}  // namespace hv
