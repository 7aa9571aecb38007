/*
 * Reads grey values between pixels and lays them out at even distances along a polyline.
 * SamplePath checks the image type, the options and the points, walks the segments and has
 * Interpolate compute the value at each sample; Interpolate blends neighbours read through Pixel,
 * the one place that depends on the pixel type. PointAtDistance goes the other way and turns a
 * distance along finished samples back into a position and a value. The type checks sit in
 * SamplePath and SampleAt, so new code that calls Interpolate directly must make them first.
 */
#include "libraries/hvvision/gauging/path_sampler.h"

#include <algorithm>
#include <cmath>

#include "hvvision/edges.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/handle/handles.h"

namespace hv {
namespace {

// Coordinates outside the image take the nearest border pixel. The kernels rely on this: at x = 0
// the quadratic and cubic ones ask for column -1 and get column 0.
double Pixel(const TavoImage& image, int x, int y) {
    x = std::clamp(x, 0, image.width - 1);
    y = std::clamp(y, 0, image.height - 1);
    const uint8_t* p = image.PixelAddress(x, y);
    switch (image.type) {
        case kTavoImageU8:
            return *p;
        case kTavoImageI16:
            return *reinterpret_cast<const int16_t*>(p);
        case kTavoImageU16:
            return *reinterpret_cast<const uint16_t*>(p);
        default:
            return *reinterpret_cast<const float*>(p);
    }
}

// Weights of the quadratic B-spline, the approximating polynomial, at the points -1, 0, 1 for an
// offset in [-0.5, 0.5]. Its kernel is smooth and symmetric, so that a sample between pixels weighs
// both sides of an edge alike and the place of an edge does not depend on where the samples fall.
void QuadraticWeights(double t, double w[3]) {
    // The weights add up to 1, so a flat area keeps its value. At t = 0 they are 0.125, 0.75 and
    // 0.125: even on a pixel centre the result is smoothed, and a one-pixel line of 100 on 0 reads
    // 75.
    w[0] = (0.5 - t) * (0.5 - t) / 2, w[1] = 0.75 - t * t, w[2] = (0.5 + t) * (0.5 + t) / 2;
}

// Catmull-Rom weights of four points at -1, 0, 1, 2 for an offset in [0, 1).
void CubicWeights(double t, double w[4]) {
    // At t = 0 the weights are 0, 1, 0, 0, so pixel centres keep their values. At t = 0.5 they are
    // -0.0625, 0.5625, 0.5625, -0.0625; the negative ones can carry a result past the range of the
    // pixels.
    const double t2 = t * t, t3 = t2 * t;
    w[0] = (-t3 + 2 * t2 - t) / 2, w[1] = (3 * t3 - 5 * t2 + 2) / 2;
    w[2] = (-3 * t3 + 4 * t2 + t) / 2, w[3] = (t3 - t2) / 2;
}

double Interpolate(const TavoImage& image, double x, double y, int method) {
    switch (method) {
        case kTavoInterpolateZeroOrder:
            return Pixel(image, static_cast<int>(std::floor(x + 0.5)), static_cast<int>(std::floor(y + 0.5)));
        case kTavoInterpolateQuadratic: {
            const int cx = static_cast<int>(std::floor(x + 0.5)), cy = static_cast<int>(std::floor(y + 0.5));
            double wx[3], wy[3], sum = 0;
            QuadraticWeights(x - cx, wx);
            QuadraticWeights(y - cy, wy);
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) sum += wx[i] * wy[j] * Pixel(image, cx + i - 1, cy + j - 1);
            return sum;
        }
        case kTavoInterpolateCubic: {
            const int fx = static_cast<int>(std::floor(x)), fy = static_cast<int>(std::floor(y));
            double wx[4], wy[4], sum = 0;
            CubicWeights(x - fx, wx);
            CubicWeights(y - fy, wy);
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) sum += wx[i] * wy[j] * Pixel(image, fx + i - 1, fy + j - 1);
            return sum;
        }
        default: {
            const int fx = static_cast<int>(std::floor(x)), fy = static_cast<int>(std::floor(y));
            double tx = x - fx, ty = y - fy;
            if (method == kTavoInterpolateBiLinearFixed) {  // fractions in 1/256 steps
                // A fraction of 0.3 becomes 77/256, about 0.3008; one of 0.999 rounds up to 1 and
                // takes the far pixel alone.
                tx = std::floor(tx * 256 + 0.5) / 256, ty = std::floor(ty * 256 + 0.5) / 256;
            }
            const double top = Pixel(image, fx, fy) * (1 - tx) + Pixel(image, fx + 1, fy) * tx;
            const double bottom = Pixel(image, fx, fy + 1) * (1 - tx) + Pixel(image, fx + 1, fy + 1) * tx;
            return top * (1 - ty) + bottom * ty;
        }
    }
}

}  // namespace

std::vector<TavoIntegerPoint> IntegerPointsOf(const TavoHandle* handle) {
    Require(handle != nullptr, kTavoErrorInvalidParameter);
    CheckHandle(*handle);
    // An empty array passes whatever its element size; SamplePath then refuses the empty path.
    if (handle->count == 0) return {};
    Require(handle->elementSize == static_cast<int32_t>(sizeof(TavoIntegerPoint)), kTavoErrorInvalidParameter);
    const auto* points = static_cast<const TavoIntegerPoint*>(handle->data);
    return std::vector<TavoIntegerPoint>(points, points + handle->count);
}

double SampleAt(const TavoImage& image, double x, double y, int interpolation) {
    Require(image.type == kTavoImageU8 || image.type == kTavoImageI16 || image.type == kTavoImageU16 ||
                image.type == kTavoImageSGL,
            kTavoErrorImageTypeNotSupported);
    return Interpolate(image, x, y, interpolation);
}

std::vector<PathSample> SamplePath(const TavoImage& image, const std::vector<TavoPoint>& points, int samplesPerPixel,
                                   int interpolation) {
    Require(image.type == kTavoImageU8 || image.type == kTavoImageI16 || image.type == kTavoImageU16 ||
                image.type == kTavoImageSGL,
            kTavoErrorImageTypeNotSupported);
    Require(samplesPerPixel >= 1 && samplesPerPixel <= 12, kTavoErrorInvalidParameter);
    Require(interpolation >= kTavoInterpolateZeroOrder && interpolation <= kTavoInterpolateBiLinearFixed,
            kTavoErrorInvalidParameter);
    Require(!points.empty(), kTavoErrorInvalidParameter);
    // The conditions state what must hold, so a NaN coordinate fails them too.
    for (const TavoPoint& p : points)
        Require(p.x >= 0 && p.y >= 0 && p.x <= image.width - 1 && p.y <= image.height - 1, kTavoErrorInvalidParameter);
    std::vector<PathSample> samples;
    double travelled = 0;
    const double step = 1.0 / samplesPerPixel;
    // The first point is always a sample, so a path of one point, or of equal points, gives
    // exactly one.
    samples.push_back(
        {0, double(points[0].x), double(points[0].y), Interpolate(image, points[0].x, points[0].y, interpolation)});
    double carried = 0;  // distance already covered on the current segment beyond its start
    for (size_t k = 1; k < points.size(); ++k) {
        const double x0 = points[k - 1].x, y0 = points[k - 1].y;
        const double dx = points[k].x - x0, dy = points[k].y - y0, length = std::hypot(dx, dy);
        // Repeated points would divide by zero below; skipping them leaves the spacing untouched.
        if (length == 0) continue;
        // Bounds the total before the segment's samples are made, so a long path is refused before
        // it uses up memory.
        Require(samples.size() + length * samplesPerPixel < (1u << 24), kTavoErrorInvalidParameter);
        double t = step - carried;
        // The tolerance keeps a sample that rounding puts just past the segment's end. If that
        // lands outside the image, Pixel's clamping covers it.
        for (; t <= length + 1e-9; t += step) {
            const double x = x0 + dx * t / length, y = y0 + dy * t / length;
            samples.push_back({travelled + t, x, y, Interpolate(image, x, y, interpolation)});
        }
        // The distance from the last sample to the segment's end, which keeps the spacing even
        // across corners. With one sample a pixel and two segments of 1.5, the first gives 1 and
        // carries 0.5; the second starts at t = 0.5 and gives distances 2 and 3. A segment too
        // short for a sample adds its whole length to the carry.
        carried = length - (t - step);
        travelled += length;
    }
    return samples;
}

std::vector<PathSample> SamplePath(const TavoImage& image, const std::vector<TavoIntegerPoint>& points,
                                   int samplesPerPixel, int interpolation) {
    std::vector<TavoPoint> exact;
    for (const TavoIntegerPoint& p : points) exact.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    return SamplePath(image, exact, samplesPerPixel, interpolation);
}

PathSample PointAtDistance(const std::vector<PathSample>& samples, double distance) {
    // The search needs at least one sample and distances in ascending order, as SamplePath returns
    // them. Distances beyond either end give the end sample with its own distance, not the one
    // asked for.
    auto after = std::lower_bound(samples.begin(), samples.end(), distance,
                                  [](const PathSample& s, double d) { return s.distance < d; });
    if (after == samples.begin()) return samples.front();
    if (after == samples.end()) return samples.back();
    const PathSample& a = *(after - 1);
    const PathSample& b = *after;
    const double t = b.distance > a.distance ? (distance - a.distance) / (b.distance - a.distance) : 0;
    // Between samples at 0 and 1 with values 10 and 20, distance 0.25 gives 12.5.
    return {distance, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.value + (b.value - a.value) * t};
}

}  // namespace hv
