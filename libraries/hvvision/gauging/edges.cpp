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

Priv_EdgeOptions EdgeOptionsOrDefaults(const Priv_EdgeOptions* options) {
    const Priv_EdgeOptions chosen = options ? *options : Priv_EdgeOptions{40, 4, 2, kTavoInterpolateQuadratic, 1};
    Require(chosen.filterWidth > 0 && chosen.steepness >= 0, kTavoErrorInvalidParameter);
    return chosen;
}

namespace {

// The difference of the averages of `width` samples after and before a place, `gap` samples away
// from it, over the prefix sums of the sample values.
class Response {
  public:
    explicit Response(const std::vector<PathSample>& samples) : sums_(samples.size() + 1, 0.0) {
        for (size_t i = 0; i < samples.size(); ++i) sums_[i + 1] = sums_[i] + samples[i].value;
    }
    int Count() const { return static_cast<int>(sums_.size()) - 1; }
    // The first and the last place at which the window fits.
    int First(int gap, int width) const { return gap + width; }
    int Last(int gap, int width) const { return Count() - 1 - gap - width; }
    double At(int place, int gap, int width) const {
        const double before = (sums_[place - gap] - sums_[place - gap - width]) / width;
        const double after = (sums_[place + gap + width + 1] - sums_[place + gap + 1]) / width;
        return after - before;
    }

  private:
    std::vector<double> sums_;
};

// The place of an edge found at the places [begin, end) with the sign: the centroid of the response
// above half its peak, which a symmetric edge centres. The threshold only decides whether the peak is
// an edge; the part of the response that places it runs from the peak to where it falls to half,
// whatever the threshold, so that a threshold near the edge's contrast does not move it. Every place that
// counts is taken with one window: the filter's own, or where the part above half the peak does not
// lie whole on the path, the window narrowed alike on both sides until it does, so that an end of the
// path pulls no edge inward. An edge that even a window one sample wide does not show whole is too
// near the end to be placed: false. (The gap stays: without it a step between two samples would be
// placed by two differences alone, which a sub-pixel step misleads by more than a tenth of a pixel.)
bool PlaceEdge(const std::vector<PathSample>& samples, const Response& response, int gap, int width, double threshold,
               int begin, int end, double sign, double* distance) {
    // No window wider than half the path beyond its gaps fits anywhere.
    const int widest =
        std::min<int64_t>(width, std::max<int64_t>(0, (int64_t{response.Count()} - 1 - 2 * int64_t{gap}) / 2));
    for (int w = widest; w >= 1; --w) {
        const int g = gap, first = response.First(g, w), last = response.Last(g, w);
        const int from = std::max(begin, first), to = std::min(end - 1, last);
        if (from > to) continue;
        auto value = [&](int place) { return response.At(place, g, w) * sign; };
        int peak = from;
        for (int k = from + 1; k <= to; ++k)
            if (value(k) > value(peak)) peak = k;
        const double top = value(peak), half = top / 2;
        if (top <= 0 || top < threshold) continue;
        int low = peak, high = peak;
        while (low > first && value(low - 1) >= half) --low;
        while (high < last && value(high + 1) >= half) ++high;
        if (low == first || high == last) continue;  // where it falls below the level is off the path
        double weight = 0, moment = 0;
        for (int k = low; k <= high; ++k) {
            const double v = value(k) - half;
            weight += v, moment += v * samples[k].distance;
        }
        *distance = weight > 0 ? moment / weight : samples[peak].distance;
        return true;
    }
    return false;
}

}  // namespace

std::vector<Edge> FilterEdges(const std::vector<PathSample>& samples, const Priv_EdgeOptions& options) {
    const Response response(samples);
    const int n = response.Count();
    // A window or a gap longer than the path fits nowhere: both are cut to the path's length, so that a
    // caller's width of any size finds no edge rather than overflowing.
    const int64_t perPixel = options.samples;
    const int width = static_cast<int>(std::min<int64_t>(int64_t{options.filterWidth} * perPixel, n));
    const int gap = static_cast<int>(std::min<int64_t>((int64_t{options.steepness} * perPixel + 1) / 2, n));
    // The response at every place, its windows narrowed alike on both sides near the ends of the path.
    std::vector<double> contrast(n, 0.0);
    for (int i = 0; i < n; ++i) {
        const int w = std::min(width, std::min(i - gap, n - 1 - i - gap));
        if (w > 0) contrast[i] = response.At(i, gap, w);
    }
    const double threshold = std::max(0, options.threshold);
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
        double distance = 0;
        if (PlaceEdge(samples, response, gap, width, threshold, i, end, sign, &distance))
            edges.push_back({distance, contrast[peak] * sign,
                             sign > 0 ? kTavoEdgePolarityDarkToLight : kTavoEdgePolarityLightToDark});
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
