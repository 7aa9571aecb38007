// Sampling a one-channel picture between its pixels.
#pragma once

#include <algorithm>

#include <opencv2/core.hpp>

namespace hv {

// The value at (x, y) of a one-channel matrix of T, pixel centres at whole coordinates: bilinear
// from the nearest four pixels; outside the matrix, the nearest edge's.
template <class T>
double BilinearAt(const cv::Mat& m, double x, double y) {
    x = std::clamp(x, 0.0, m.cols - 1.0), y = std::clamp(y, 0.0, m.rows - 1.0);
    const int x0 = std::min(static_cast<int>(x), m.cols - 2 < 0 ? 0 : m.cols - 2);
    const int y0 = std::min(static_cast<int>(y), m.rows - 2 < 0 ? 0 : m.rows - 2);
    const int x1 = std::min(x0 + 1, m.cols - 1), y1 = std::min(y0 + 1, m.rows - 1);
    const double fx = x - x0, fy = y - y0;
    return (1 - fy) * ((1 - fx) * m.at<T>(y0, x0) + fx * m.at<T>(y0, x1)) +
           fy * ((1 - fx) * m.at<T>(y1, x0) + fx * m.at<T>(y1, x1));
}

}  // namespace hv
