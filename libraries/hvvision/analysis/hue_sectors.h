// The colour spectrum of an image: the share of its pixels in each hue sector, then the share of its
// unsaturated pixels that are dark and the share that are light. Colour learning, colour matching and
// colour pattern matching all compare images by it.
#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "libraries/hvvision/image/image.h"

namespace hv {

// The image's pixels in HSL form (CV_8UC4: lightness, saturation, hue in bytes 0, 1, 2); RGB32 and
// HSL32 images.
cv::Mat HslOf(const TavoImage& image);

// The spectrum of the pixels inside `mask` (an empty mask takes every pixel): `sectors` shares of hue for
// the pixels whose saturation is at least `saturation`, then the dark and the light share of the rest.
// The shares sum to 1, or are all 0 when no pixel counts.
std::vector<double> ColorSpectrum(const cv::Mat& hsl, const cv::Mat& mask, int sectors, int saturation);

}  // namespace hv
