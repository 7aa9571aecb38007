// Pixel values along a path of pixel coordinates: the one sampler under every edge tool.
#pragma once

#include <vector>

#include "hvvision/edges.h"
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

// The value of a grey image at a point, with an interpolation (kTavoInterpolate...).
double SampleAt(const TavoImage& image, double x, double y, int interpolation);

// The point of the path at a distance along it (interpolated between samples).
PathSample PointAtDistance(const std::vector<PathSample>& samples, double distance);

struct Edge {
    double distance;  // along the path
    double contrast;  // positive
    int32_t polarity;
};

// The filter edges of a sampled path (tavoPrivFindEdges), and those that a process keeps.
std::vector<Edge> FilterEdges(const std::vector<PathSample>& samples, const struct Priv_EdgeOptions& options);
std::vector<Edge> SelectEdges(std::vector<Edge> edges, int32_t process);
// Checks edge options: null gives the defaults (contrast 40, width 4, steepness 2, quadratic, 1 sample).
struct Priv_EdgeOptions EdgeOptionsOrDefaults(const struct Priv_EdgeOptions* options);

}  // namespace hv
