// The outline of an oval that covers a rectangle of pixels, for drawing into pixels and for overlays.
#pragma once

#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace hv {

// The oval that covers the pixels from `a` up to `b` - 1 (a rectangle of b.x - a.x by b.y - a.y
// pixels) passes through the centres of the rectangle's outermost pixels, as a rectangle's frame does.
// Its outline from `start` to `end` degrees, counter-clockwise on screen, as pixels in one-degree steps,
// rounded alike on either side of the centre so that the oval is as symmetric as the rectangle.
inline std::vector<cv::Point> OvalOutline(cv::Point a, cv::Point b, double start = 0, double end = 360) {
    const cv::Point2d centre((a.x + b.x - 1) / 2.0, (a.y + b.y - 1) / 2.0);
    const cv::Size2d axes(std::max(0, b.x - a.x - 1) / 2.0, std::max(0, b.y - a.y - 1) / 2.0);
    std::vector<cv::Point2d> curve;
    cv::ellipse2Poly(centre, axes, 0, static_cast<int>(std::lround(-end)), static_cast<int>(std::lround(-start)), 1,
                     curve);
    auto round = [](double v, double c) { return static_cast<int>(v >= c ? std::floor(v + 0.5) : std::ceil(v - 0.5)); };
    std::vector<cv::Point> pixels;
    for (const cv::Point2d& p : curve) pixels.emplace_back(round(p.x, centre.x), round(p.y, centre.y));
    return pixels;
}

}  // namespace hv
