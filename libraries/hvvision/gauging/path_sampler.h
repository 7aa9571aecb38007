// Pixel values along a path of pixel coordinates: the one sampler under every edge tool.
#pragma once

#include <algorithm>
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
// The tools that lay their own search paths (rakes, spokes, arcs, moved gauge lines) sample them from
// their exact points, so that no rounding moves a path off the line it stands for.
std::vector<PathSample> SamplePath(const TavoImage& image, const std::vector<TavoPoint>& points, int samplesPerPixel,
                                   int interpolation);
std::vector<PathSample> SamplePath(const TavoImage& image, const std::vector<TavoIntegerPoint>& points,
                                   int samplesPerPixel, int interpolation);

// The integer points of a caller's library array (a path).
std::vector<TavoIntegerPoint> IntegerPointsOf(const TavoHandle* handle);

// The value of a grey image at a point, with an interpolation (kTavoInterpolate...).
double SampleAt(const TavoImage& image, double x, double y, int interpolation);

// The point of the path at a distance along it (interpolated between samples).
PathSample PointAtDistance(const std::vector<PathSample>& samples, double distance);

struct Edge {
    double distance;  // along the path
    double contrast;  // positive
    int32_t polarity;
};

// The filter edges of a sampled path (tavoPrivFindEdges).
std::vector<Edge> FilterEdges(const std::vector<PathSample>& samples, const struct Priv_EdgeOptions& options);

// The edges that a process (kTavoEdgeProcess...) keeps: the first, the first and the last, all, or
// the strongest.
template <class E, class Strength>
std::vector<E> SelectByProcess(std::vector<E> edges, int32_t process, Strength strength) {
    if (edges.empty()) return edges;
    switch (process) {
        case kTavoEdgeProcessFirst:
            return {edges.front()};
        case kTavoEdgeProcessFirstAndLast:
            return edges.size() == 1 ? edges : std::vector<E>{edges.front(), edges.back()};
        case kTavoEdgeProcessBest:
            return {*std::max_element(edges.begin(), edges.end(),
                                      [&](const E& a, const E& b) { return strength(a) < strength(b); })};
        default:
            return edges;
    }
}
inline std::vector<Edge> SelectEdges(std::vector<Edge> edges, int32_t process) {
    return SelectByProcess(std::move(edges), process, [](const Edge& e) { return e.contrast; });
}
// Checks edge options: null gives the defaults (contrast 40, width 4, steepness 2, quadratic, 1 sample).
struct Priv_EdgeOptions EdgeOptionsOrDefaults(const struct Priv_EdgeOptions* options);

}  // namespace hv
