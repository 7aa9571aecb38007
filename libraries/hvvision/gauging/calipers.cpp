// Line gauges and calipers, on the shared edge filter.
#include <algorithm>
#include <cmath>
#include <vector>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/gauging/path_sampler.h"
#include "libraries/hvvision/handle/handles.h"

namespace hv {
namespace {

// Measures distances between edges found along a path through an image. Both entry points check
// their arguments, sample the path with SamplePath and hand the samples to FilterEdges.
// tavoPrivLineGauge reduces the first and last edges to one number for each line, while
// tavoPrivCaliper pairs edges up and scores each pair. Results gather in local vectors and are
// copied to the caller's memory only at the end.
constexpr double kPi = 3.14159265358979323846;

// A point of the reference system moved to the measurement system: the same place relative to the
// origin and the axes.
void Transform(double x, double y, const TavoCoordinateSystem& from, const TavoCoordinateSystem& to, double* outX,
               double* outY) {
    // Gives the axes of a system as unit vectors in image pixels, where y grows downward. At angle
    // 0, u is (1, 0), and v is (0, 1) for orientation 1 or (0, -1) otherwise.
    auto axes = [](const TavoCoordinateSystem& system, double* ux, double* uy, double* vx, double* vy) {
        const double a = system.angle * kPi / 180;
        *ux = std::cos(a), *uy = -std::sin(a);                     // counter-clockwise on screen
        const double sign = system.axisOrientation == 1 ? 1 : -1;  // direct: y axis up the screen
        *vx = -sign * *uy, *vy = sign * *ux;
    };
    double ux, uy, vx, vy;
    axes(from, &ux, &uy, &vx, &vy);
    const double dx = x - from.origin.x, dy = y - from.origin.y;
    // The axes are perpendicular unit vectors, so dot products give the coordinates. From a system
    // at (0, 0) with angle 0, the point (10, 0) has u = 10 and v = 0; a target system at (5, 5)
    // turned by 90 degrees has the u axis (0, -1) and puts it at (5, -5).
    const double u = dx * ux + dy * uy, v = dx * vx + dy * vy;
    axes(to, &ux, &uy, &vx, &vy);
    *outX = to.origin.x + u * ux + v * vx;
    *outY = to.origin.y + u * uy + v * vy;
}

bool Matches(int32_t polarity, int32_t wanted) { return wanted == kTavoEdgePolarityNone || polarity == wanted; }

// The polarities that a pair's leading and trailing edges must have.
void PairPolarities(int32_t polarity, int32_t* leading, int32_t* trailing) {
    // Modes 1 and 2 bracket a bright or a dark band, modes 3 and 4 pair two steps in the same
    // direction, and mode 0 leaves both edges free.
    switch (polarity) {
        case 1:
            *leading = kTavoEdgePolarityDarkToLight, *trailing = kTavoEdgePolarityLightToDark;
            break;
        case 2:
            *leading = kTavoEdgePolarityLightToDark, *trailing = kTavoEdgePolarityDarkToLight;
            break;
        case 3:
            *leading = *trailing = kTavoEdgePolarityDarkToLight;
            break;
        case 4:
            *leading = *trailing = kTavoEdgePolarityLightToDark;
            break;
        default:
            *leading = *trailing = kTavoEdgePolarityNone;
            break;
    }
}

}  // namespace
}  // namespace hv

using namespace hv;

float* HV_CALL tavoPrivLineGauge(const TavoImage* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                 int32_t measurement, const Priv_EdgeOptions* options,
                                 const TavoCoordinateSystem* reference, const TavoCoordinateSystem* measurementSystem,
                                 const TavoHandle* offsets) {
    return Guarded<float*>(nullptr, [&] {
        const TavoImage& source = ImageArgument(image);
        Require(measurement >= kTavoGaugeEdgeToEdge && measurement <= kTavoGaugePointToPoint && offsets != nullptr,
                kTavoErrorInvalidParameter);
        const Priv_EdgeOptions settings = EdgeOptionsOrDefaults(options);
        CheckHandle(*offsets);
        // An empty handle may have any element size, since no point is read from it.
        Require(offsets->count == 0 || offsets->elementSize == static_cast<int32_t>(sizeof(TavoIntegerPoint)),
                kTavoErrorInvalidParameter);
        const auto* shifts = static_cast<const TavoIntegerPoint*>(offsets->data);
        // The line itself, then one more line for each pair of offsets (moving its start and its end).
        const int32_t count = offsets->count / 2 + 1;
        std::vector<float> distances(static_cast<size_t>(count), 0.0f);
        for (int32_t k = 0; k < count; ++k) {
            double ax = x1, ay = y1, bx = x2, by = y2;
            if (k > 0) {
                ax += shifts[2 * k - 2].x, ay += shifts[2 * k - 2].y;
                bx += shifts[2 * k - 1].x, by += shifts[2 * k - 1].y;
            }
            // The move needs both systems; with one or none the points are used as given. Offsets
            // are already applied here, so they count in the reference system.
            if (reference && measurementSystem) {
                Transform(ax, ay, *reference, *measurementSystem, &ax, &ay);
                Transform(bx, by, *reference, *measurementSystem, &bx, &by);
            }
            // The moved line is measured where it lies, not where its ends round to.
            const std::vector<TavoPoint> path{{static_cast<float>(ax), static_cast<float>(ay)},
                                              {static_cast<float>(bx), static_cast<float>(by)}};
            const std::vector<PathSample> samples = SamplePath(source, path, settings.samples, settings.interpolation);
            const double length = samples.back().distance;
            if (measurement == kTavoGaugePointToPoint) {
                distances[k] = static_cast<float>(length);
                continue;
            }
            // A line without the edge it needs measures 0.
            const std::vector<Edge> edges = FilterEdges(samples, settings);
            if (edges.empty()) continue;
            const double first = edges.front().distance, last = edges.back().distance;
            // With edges at 12 and 40 on a line of length 100, edge to edge gives 28, edge to
            // point 88 and the remaining mode 12. A single edge is both first and last, so edge to
            // edge gives 0.
            const double value = measurement == kTavoGaugeEdgeToEdge    ? last - first
                                 : measurement == kTavoGaugeEdgeToPoint ? length - first
                                                                        : first;
            distances[k] = static_cast<float>(value);
        }
        // Allocated only after all lines are measured, so a failure in the loop cannot leak the
        // block. Nothing here frees it once it is returned.
        auto* result = static_cast<float*>(AllocateMemoryBlock(CheckedSize(count, sizeof(float))));
        std::copy(distances.begin(), distances.end(), result);
        return result;
    });
}

int32_t HV_CALL tavoPrivCaliper(const TavoImage* image, const TavoIntegerPoint* points, int32_t count,
                                const Priv_EdgeOptions* options, const Priv_CaliperOptions* caliper, TavoHandle* report,
                                TavoHandle* pairs, int32_t* pairCount) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        Require(points != nullptr && count > 0 && caliper != nullptr && report != nullptr && pairs != nullptr &&
                    pairCount != nullptr && caliper->polarity >= 0 && caliper->polarity <= 4 &&
                    caliper->separation >= 0 && caliper->separationDeviation >= 0,
                kTavoErrorInvalidParameter);
        CheckHandle(*report);
        CheckHandle(*pairs);
        const Priv_EdgeOptions settings = EdgeOptionsOrDefaults(options);
        const std::vector<PathSample> samples = SamplePath(
            source, std::vector<TavoIntegerPoint>(points, points + count), settings.samples, settings.interpolation);
        const std::vector<Edge> edges = FilterEdges(samples, settings);
        int32_t leadingPolarity, trailingPolarity;
        PairPolarities(caliper->polarity, &leadingPolarity, &trailingPolarity);
        // Each leading edge pairs with the nearest following edge that fits; an edge is used once.
        std::vector<Priv_CaliperReport> records;
        std::vector<TavoEdgePair> found;
        size_t next = 0;
        // next is one past the last trailing edge used. After the pair (0, 2) the search goes on
        // at edge 3, so edge 1, lying inside that pair, cannot lead another.
        for (size_t i = 0; i < edges.size(); i = std::max(i + 1, next)) {
            if (!Matches(edges[i].polarity, leadingPolarity)) continue;
            for (size_t j = i + 1; j < edges.size(); ++j) {
                if (!Matches(edges[j].polarity, trailingPolarity)) continue;
                const double separation = edges[j].distance - edges[i].distance;
                // A wanted separation of 0 turns this test off, and the nearest edge of the right
                // polarity is taken.
                if (caliper->separation > 0 &&
                    std::fabs(separation - caliper->separation) > caliper->separationDeviation)
                    continue;
                const double strength =
                    std::min(edges[i].contrast, edges[j].contrast) / std::max(edges[i].contrast, edges[j].contrast);
                // Falls linearly from 1 at the wanted separation to 0 at the allowed deviation. A
                // deviation of 0 lets only exact matches through and would divide by zero, so they
                // get 1.
                const double fit = caliper->separation > 0 && caliper->separationDeviation > 0
                                       ? 1 - std::fabs(separation - caliper->separation) / caliper->separationDeviation
                                       : 1;
                // The last field is the score. Contrasts 50 and 40 give strength 0.8, and a
                // separation of 22 against a wanted 20 with deviation 4 gives fit 0.5, so the
                // score is 400.
                records.push_back({static_cast<float>(edges[i].distance), static_cast<float>(edges[i].contrast),
                                   static_cast<float>(edges[j].distance), static_cast<float>(edges[j].contrast),
                                   static_cast<float>(separation), static_cast<float>(1000 * strength * fit)});
                const PathSample a = PointAtDistance(samples, edges[i].distance);
                const PathSample b = PointAtDistance(samples, edges[j].distance);
                found.push_back({{static_cast<float>(a.x), static_cast<float>(a.y)},
                                 {static_cast<float>(b.x), static_cast<float>(b.y)}});
                next = j + 1;
                break;
            }
        }
        // records and found grow together, so element k of both handles describes the same pair.
        // Finding no pair still returns 1, with both handles resized to 0 elements.
        ResizeHandle(*report, sizeof(Priv_CaliperReport), static_cast<int32_t>(records.size()));
        std::copy(records.begin(), records.end(), static_cast<Priv_CaliperReport*>(report->data));
        ResizeHandle(*pairs, sizeof(TavoEdgePair), static_cast<int32_t>(found.size()));
        std::copy(found.begin(), found.end(), static_cast<TavoEdgePair*>(pairs->data));
        *pairCount = static_cast<int32_t>(found.size());
        return 1;
    });
}
