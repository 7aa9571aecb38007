/*
 * Fits circles to curve points and vets the angle ranges, angles and floating-point numbers that
 * the matching code takes in. Nothing here keeps state between calls.
 */
#include "libraries/hvvision/matching/matching_common.h"

#include <cmath>

#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/handle/handles.h"

namespace hv {

// On false the outputs are not to be used: cx and cy may already be overwritten while r and rms
// are not.
bool FitCircle(const std::vector<cv::Point2d>& points, double& cx, double& cy, double& r, double& rms) {
    if (points.size() < 6) return false;
    cv::Mat a(static_cast<int>(points.size()), 3, CV_64F), b(static_cast<int>(points.size()), 1, CV_64F);
    for (int i = 0; i < a.rows; ++i) {
        const cv::Point2d& p = points[i];
        a.at<double>(i, 0) = p.x, a.at<double>(i, 1) = p.y, a.at<double>(i, 2) = 1;
        b.at<double>(i) = -(p.x * p.x + p.y * p.y);
    }
    cv::Mat x;
    // The equation is linear in D, E and F, so one solve gives the circle. D = -6, E = 0, F = 5
    // means centre (3, 0) and squared radius 9 - 5 = 4.
    if (!cv::solve(a, b, x, cv::DECOMP_SVD)) return false;
    cx = -x.at<double>(0) / 2, cy = -x.at<double>(1) / 2;
    const double r2 = cx * cx + cy * cy - x.at<double>(2);
    // Written as a negation so that NaN fails as well.
    if (!(r2 > 0)) return false;
    r = std::sqrt(r2);
    double sum = 0;
    for (const cv::Point2d& p : points) sum += std::pow(std::hypot(p.x - cx, p.y - cy) - r, 2);
    rms = std::sqrt(sum / points.size());
    return true;
}

std::vector<TavoRange> AngleRangesOf(const TavoHandle* ranges) {
    std::vector<TavoRange> out;
    if (ranges == nullptr || ranges->count == 0) return out;
    CheckHandle(*ranges);
    Require(ranges->elementSize == sizeof(TavoRange), kTavoErrorInvalidParameter);
    const auto* r = static_cast<const TavoRange*>(ranges->data);
    for (int32_t i = 0; i < ranges->count; ++i) {
        Require(std::isfinite(r[i].minimum) && std::isfinite(r[i].maximum) && r[i].minimum <= r[i].maximum,
                kTavoErrorInvalidParameter);
        out.push_back(r[i]);
    }
    return out;
}

float TakeF32(ByteReader& in) {
    const float value = in.F32();
    Require(std::isfinite(value), kTavoErrorFileCorrupt);
    return value;
}

double TakeF64(ByteReader& in) {
    const double value = in.F64();
    Require(std::isfinite(value), kTavoErrorFileCorrupt);
    return value;
}

double NormalAngle(double degrees) {
    // fmod keeps the sign of its argument: -90 stays -90 and becomes 270 below.
    double a = std::fmod(degrees, 360.0);
    if (a < 0) a += 360.0;
    return static_cast<float>(a) >= 360.0f ? 0.0 : a;
}

}  // namespace hv
