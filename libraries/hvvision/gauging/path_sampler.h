// Pixel values along a path of pixel coordinates: the one sampler under every edge tool.
#pragma once

#include <vector>

#include "hvvision/types.h"
#include "libraries/hvvision/image/image.h"

namespace hv {

struct PathSample {
    double distance;  // along the path from its first point, in pixels
    double x, y;
    double value;
};

// Samples a grey image along the polyline through `points`, `samplesPerPixel` samples a pixel (1 to
// 12), with one of the interpolations (kTavoInterpolate...). Every path point must lie in the image.
std::vector<PathSample> SamplePath(const TavoImage& image, const std::vector<TavoIntegerPoint>& points,
                                   int samplesPerPixel, int interpolation);

// The point of the path at a distance along it (interpolated between samples).
PathSample PointAtDistance(const std::vector<PathSample>& samples, double distance);

}  // namespace hv
