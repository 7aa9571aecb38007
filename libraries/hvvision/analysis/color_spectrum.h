// The colour signature of an image: the share of its pixels in each hue sector, and of the unsaturated
// ones in a dark and a light share. Learning and matching colours use it, and so does colour pattern
// matching.
#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "libraries/hvvision/image/image.h"

namespace hv {

// The image's pixels in HSL form (CV_8UC4: lightness, saturation, hue in bytes 0, 1, 2); RGB32 and
// HSL32 images.
cv::Mat HslOf(const TavoImage& image);

// sectors hue shares of the pixels at or above the saturation, then the dark and the light share of
// the others, inside mask (empty: all); the shares sum to 1 (all 0 without pixels).
std::vector<double> ColorSpectrum(const cv::Mat& hsl, const cv::Mat& mask, int sectors, int saturation);

}  // namespace hv
