// Edges along a path: the profile under the path, then either a filter that compares the averages on
// either side of each place (tavoPrivFindEdges) or crossings of a level with hysteresis
// (tavoPrivSimpleEdge).
#include <algorithm>
#include <cmath>
#include <vector>

#include "hvvision/edges.h"
#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/gauging/path_sampler.h"
#include "libraries/hvvision/handle/handles.h"

namespace hv {
namespace {}  // namespace

Priv_EdgeOptions EdgeOptionsOrDefaults(const Priv_EdgeOptions* options) {
    const Priv_EdgeOptions chosen = options ? *options : Priv_EdgeOptions{40, 4, 2, kTavoInterpolateQuadratic, 1};
    Require(chosen.filterWidth > 0 && chosen.steepness >= 0, kTavoErrorInvalidParameter);
    return chosen;
}

namespace {

// The difference of the averages after and before each sample, with a gap for the edge's slope.
std::vector<double> Contrasts(const std::vector<PathSample>& samples, int width, int gap) {
    const int n = static_cast<int>(samples.size());
    std::vector<double> sums(n + 1, 0.0), contrast(n, 0.0);
    for (int i = 0; i < n; ++i) sums[i + 1] = sums[i] + samples[i].value;
    for (int i = gap + width; i + gap + width < n; ++i) {
        const double before = (sums[i - gap] - sums[i - gap - width]) / width;
        const double after = (sums[i + gap + width + 1] - sums[i + gap + 1]) / width;
        contrast[i] = after - before;
    }
    return contrast;
}

}  // namespace

std::vector<Edge> FilterEdges(const std::vector<PathSample>& samples, const Priv_EdgeOptions& options) {
    const int perPixel = options.samples;
    const int width = options.filterWidth * perPixel;
    const int gap = (options.steepness * perPixel + 1) / 2;
    const std::vector<double> contrast = Contrasts(samples, width, gap);
    const double threshold = std::max(0, options.threshold);
    const int n = static_cast<int>(contrast.size());
    std::vector<Edge> edges;
    for (int i = 0; i < n;) {
        if (std::fabs(contrast[i]) < threshold || contrast[i] == 0) {
            ++i;
            continue;
        }
        // One run of places above the threshold with one sign is one edge.
        const double sign = contrast[i] > 0 ? 1 : -1;
        int end = i, peak = i;
        while (end < n && contrast[end] * sign >= threshold && contrast[end] * sign > 0) {
            if (contrast[end] * sign > contrast[peak] * sign) peak = end;
            ++end;
        }
        // Its place: the centroid of the response above half its peak, which a symmetric edge centres.
        const double half = contrast[peak] * sign / 2;
        int low = peak, high = peak;
        while (low > i && contrast[low - 1] * sign >= half) --low;
        while (high + 1 < end && contrast[high + 1] * sign >= half) ++high;
        double weight = 0, moment = 0;
        for (int k = low; k <= high; ++k) {
            const double w = contrast[k] * sign - half;
            weight += w, moment += w * samples[k].distance;
        }
        const double distance = weight > 0 ? moment / weight : samples[peak].distance;
        edges.push_back(
            {distance, contrast[peak] * sign, sign > 0 ? kTavoEdgePolarityDarkToLight : kTavoEdgePolarityLightToDark});
        i = end;
    }
    return edges;
}

namespace {

std::vector<Edge> LevelEdges(const std::vector<PathSample>& samples, const SimpleEdgeParams& params) {
    double threshold = params.threshold, hysteresis = params.hysteresis;
    if (params.levelType == kTavoLevelRelative) {
        const auto [low, high] = std::minmax_element(
            samples.begin(), samples.end(), [](const PathSample& a, const PathSample& b) { return a.value < b.value; });
        const double range = high->value - low->value;
        threshold = low->value + range * params.threshold / 100.0;
        hysteresis = range * params.hysteresis / 100.0;
    }
    std::vector<Edge> edges;
    bool above = samples.front().value >= threshold;
    for (size_t i = 1; i < samples.size(); ++i) {
        const double previous = samples[i - 1].value, value = samples[i].value;
        double level;
        int32_t polarity;
        if (!above && value >= threshold) {
            level = threshold, polarity = kTavoEdgePolarityDarkToLight;
        } else if (above && value < threshold - hysteresis) {
            level = threshold - hysteresis, polarity = kTavoEdgePolarityLightToDark;
        } else {
            continue;
        }
        above = !above;
        double distance = samples[i].distance;
        if (params.subpixel && value != previous) {
            const double t = (level - previous) / (value - previous);
            distance = samples[i - 1].distance + t * (samples[i].distance - samples[i - 1].distance);
        }
        edges.push_back({distance, std::fabs(value - previous), polarity});
    }
    return edges;
}

void WritePositions(TavoHandle& positions, const std::vector<PathSample>& samples, const std::vector<Edge>& edges) {
    ResizeHandle(positions, sizeof(TavoPoint), static_cast<int32_t>(edges.size()));
    auto* points = static_cast<TavoPoint*>(positions.data);
    for (size_t k = 0; k < edges.size(); ++k) {
        const PathSample at = PointAtDistance(samples, edges[k].distance);
        points[k] = {static_cast<float>(at.x), static_cast<float>(at.y)};
    }
}

}  // namespace
}  // namespace hv

using namespace hv;

int32_t HV_CALL tavoPrivFindEdges(const TavoImage* image, const TavoHandle* path, const Priv_EdgeOptions* options,
                                  int32_t process, TavoHandle* positions, TavoHandle* report) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        Require(options != nullptr && positions != nullptr && report != nullptr, kTavoErrorInvalidParameter);
        Require(options->filterWidth > 0 && options->steepness >= 0 && process >= kTavoEdgeProcessFirst &&
                    process <= kTavoEdgeProcessBest,
                kTavoErrorInvalidParameter);
        CheckHandle(*positions);
        CheckHandle(*report);
        const std::vector<PathSample> samples =
            SamplePath(source, IntegerPointsOf(path), options->samples, options->interpolation);
        const std::vector<Edge> edges = SelectEdges(FilterEdges(samples, *options), process);
        WritePositions(*positions, samples, edges);
        ResizeHandle(*report, sizeof(Priv_EdgeReport), static_cast<int32_t>(edges.size()));
        auto* records = static_cast<Priv_EdgeReport*>(report->data);
        for (size_t k = 0; k < edges.size(); ++k)
            records[k] = {static_cast<float>(edges[k].distance), static_cast<float>(edges[k].contrast),
                          edges[k].polarity, static_cast<float>(edges[k].contrast)};
        return 1;
    });
}

int32_t HV_CALL tavoPrivSimpleEdge(const TavoImage* image, const TavoHandle* path, TavoHandle* positions,
                                   const SimpleEdgeParams* params) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        Require(params != nullptr && positions != nullptr, kTavoErrorInvalidParameter);
        Require((params->levelType == kTavoLevelAbsolute || params->levelType == kTavoLevelRelative) &&
                    params->process >= kTavoEdgeProcessFirst && params->process <= kTavoEdgeProcessBest,
                kTavoErrorInvalidParameter);
        CheckHandle(*positions);
        const std::vector<PathSample> samples = SamplePath(source, IntegerPointsOf(path), 1, kTavoInterpolateBiLinear);
        WritePositions(*positions, samples, SelectEdges(LevelEdges(samples, *params), params->process));
        return 1;
    });
}
