// Profiles: peaks and valleys of data, values interpolated along paths, and the rotation between two
// images measured on circles around two centres.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/gauging/path_sampler.h"
#include "libraries/hvvision/handle/handles.h"

namespace hv {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The least-squares parabola a t^2 + b t + c through the window centred on a sample (t = 0 there).
struct Parabola {
    // At the sample itself, c is the fitted value, b the slope and 2a the second derivative.
    double a, b, c;
};

Parabola FitWindow(const double* data, int count, int center, int half) {
    // The window is symmetric about t = 0, so the odd sums of t vanish from the normal equations.
    double s0 = 0, s2 = 0, s4 = 0, y0 = 0, y1 = 0, y2 = 0;
    for (int k = -half; k <= half; ++k) {
        // Windows that reach past the data repeat its first or last value, so every sample gets a
        // fit of full width.
        const int i = std::clamp(center + k, 0, count - 1);
        const double t = k, y = data[i];
        s0 += 1, s2 += t * t, s4 += t * t * t * t;
        y0 += y, y1 += y * t, y2 += y * t * t;
    }
    const double b = s2 > 0 ? y1 / s2 : 0;
    // Without the odd sums, b stands alone and only a and c are solved together. For half = 1 and
    // values 1, 3, 1: s0 = 3, s2 = s4 = 2, the determinant is 2, a = (2 * 3 - 5 * 2) / 2 = -2 and
    // c = (5 + 4) / 3 = 3.
    const double determinant = s4 * s0 - s2 * s2;
    const double a = determinant != 0 ? (y2 * s0 - y0 * s2) / determinant : 0;
    const double c = (y0 - a * s2) / s0;
    return {a, b, c};
}

std::vector<Priv_PeakValleyReportItem> PeaksOrValleys(const std::vector<double>& data, double threshold, int width,
                                                      bool valleys) {
    std::vector<Priv_PeakValleyReportItem> found;
    // The window holds 2 * half + 1 samples, so an even width gains one: 3 covers three samples, 4
    // covers five.
    const int n = static_cast<int>(data.size()), half = std::max(1, width / 2);
    if (n < 3) return found;
    std::vector<Parabola> fits(n);
    for (int i = 0; i < n; ++i) fits[i] = FitWindow(data.data(), n, i, half);
    for (int i = 0; i + 1 < n; ++i) {
        // The fitted slope changes sign between two samples: the vertex lies between them.
        const double s0 = fits[i].b, s1 = fits[i + 1].b;
        // Zero counts only on the right-hand side, so a slope that is exactly 0 at a sample is not
        // taken as a crossing twice.
        const bool crossing = valleys ? (s0 < 0 && s1 >= 0) : (s0 > 0 && s1 <= 0);
        if (!crossing) continue;
        // The fit with the smaller slope is centred nearer the vertex. It stays a reference into
        // fits, because the next line finds its index by comparing addresses.
        const Parabola& p = std::fabs(s0) < std::fabs(s1) ? fits[i] : fits[i + 1];
        const int at = &p == &fits[i] ? i : i + 1;
        // Data that rises and then levels off, such as 0, 1, 1, 1, also brings the slope to 0, but
        // its flat window has a = 0. Skipping it here also keeps the divisions below away from
        // zero.
        if (valleys ? p.a <= 0 : p.a >= 0) continue;
        // For 0, 4, 3, 0 and width 3, the fit at index 1 is a = -2.5, b = 1.5, c = 4: the peak
        // lies at 1 + 0.3 = 1.3 with amplitude 4 + 2.25 / 10 = 4.225.
        const double offset = -p.b / (2 * p.a);
        const double amplitude = p.c - p.b * p.b / (4 * p.a);
        // An amplitude equal to the threshold is kept, for peaks and valleys alike.
        if (valleys ? amplitude > threshold : amplitude < threshold) continue;
        found.push_back({at + offset, amplitude, 2 * p.a});
    }
    return found;
}

// Values on a circle of the image, `count` samples from angle 0 counter-clockwise on screen.
std::vector<double> CircleProfile(const TavoImage& image, TavoPoint center, double radius, int count) {
    std::vector<double> values(count);
    for (int i = 0; i < count; ++i) {
        // Dividing by count, not count - 1, leaves out the angle 2 pi, which would repeat the
        // first sample. The profile is thus periodic, as the circular correlation needs.
        const double angle = 2 * kPi * i / count;
        // Image rows grow downwards, so the sine is subtracted to turn counter-clockwise on
        // screen.
        const double x = center.x + radius * std::cos(angle), y = center.y - radius * std::sin(angle);
        // The whole circle must lie in the image; SampleAt would otherwise fill in border values
        // without complaint.
        Require(x >= 0 && y >= 0 && x <= image.width - 1 && y <= image.height - 1, kTavoErrorInvalidParameter);
        values[i] = SampleAt(image, x, y, kTavoInterpolateBiLinear);
    }
    return values;
}

}  // namespace
}  // namespace hv

using namespace hv;

int32_t HV_CALL tavoPrivDetectPeaksOrValleys(const TavoHandle* data, double threshold, int32_t width, int32_t kind,
                                             TavoHandle* report) {
    return Guarded(0, [&] {
        Require(data != nullptr && report != nullptr && width >= 3 && (kind == 0 || kind == 1),
                kTavoErrorInvalidParameter);
        CheckHandle(*data);
        CheckHandle(*report);
        Require(data->count == 0 || data->elementSize == static_cast<int32_t>(sizeof(double)),
                kTavoErrorInvalidParameter);
        const auto* values = static_cast<const double*>(data->data);
        // The values are copied and searched before the report is resized, so the search does not
        // depend on the report being a different handle.
        const std::vector<double> list(values, values + data->count);
        const auto found = PeaksOrValleys(list, threshold, width, kind == 1);
        ResizeHandle(*report, sizeof(Priv_PeakValleyReportItem), static_cast<int32_t>(found.size()));
        std::copy(found.begin(), found.end(), static_cast<Priv_PeakValleyReportItem*>(report->data));
        return 1;
    });
}

int32_t HV_CALL tavoPrivInterpolatePoints(const TavoImage* image, const TavoHandle* points, int32_t accuracy,
                                          int32_t method, TavoHandle* values) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        Require(values != nullptr, kTavoErrorInvalidParameter);
        CheckHandle(*values);
        // This entry counts methods from -1 (zero order) and takes the accuracy, not the samples.
        const std::vector<PathSample> samples = SamplePath(source, IntegerPointsOf(points), accuracy + 1, method + 1);
        // Sized only once sampling has succeeded, so a refused path leaves the caller's values as
        // they were.
        ResizeHandle(*values, sizeof(float), static_cast<int32_t>(samples.size()));
        auto* out = static_cast<float*>(values->data);
        for (size_t i = 0; i < samples.size(); ++i) out[i] = static_cast<float>(samples[i].value);
        return 1;
    });
}

// The method comes before the sample density here, the reverse of the entry above, and both are
// passed on unshifted. A path from (0, 0) to (10, 0) with 4 samples a pixel gives 41 values.
float* HV_CALL tavoInterpolatePoints(const TavoImage* image, const TavoIntegerPoint* points, int32_t count,
                                     int32_t method, int32_t samplesPerPixel, int32_t* valueCount) {
    return Guarded<float*>(nullptr, [&] {
        const TavoImage& source = ImageArgument(image);
        Require(valueCount != nullptr && count > 0 && points != nullptr, kTavoErrorInvalidParameter);
        const std::vector<PathSample> samples =
            SamplePath(source, std::vector<TavoIntegerPoint>(points, points + count), samplesPerPixel, method);
        // Allocated after the sampling, so a refused path leaves no block behind. The block passes
        // to the caller, with its length in valueCount.
        auto* out = static_cast<float*>(AllocateMemoryBlock(CheckedSize(samples.size(), sizeof(float))));
        for (size_t i = 0; i < samples.size(); ++i) out[i] = static_cast<float>(samples[i].value);
        *valueCount = static_cast<int32_t>(samples.size());
        return out;
    });
}

int32_t HV_CALL tavoDetectRotation(const TavoImage* reference, const TavoImage* test, TavoPoint referenceCenter,
                                   TavoPoint testCenter, int32_t radius, float precision, double* angle) {
    return Guarded(0, [&] {
        const TavoImage& a = ImageArgument(reference);
        const TavoImage& b = ImageArgument(test);
        Require(angle != nullptr && radius > 0 && precision > 0 && precision <= 100, kTavoErrorInvalidParameter);
        // The circles are sampled `precision` times a pixel of arc, at least once a degree.
        const int count = std::max(360, static_cast<int>(std::ceil(2 * kPi * radius * precision)));
        // The correlation below takes count * count steps, so this limit bounds time as well as
        // memory. Radius 100 at precision 1 gives 629 samples; radius 20 would give 126 and is
        // raised to 360.
        Require(count <= (1 << 20), kTavoErrorInvalidParameter);
        std::vector<double> p = CircleProfile(a, referenceCenter, radius, count);
        std::vector<double> q = CircleProfile(b, testCenter, radius, count);
        const double meanP = std::accumulate(p.begin(), p.end(), 0.0) / count;
        const double meanQ = std::accumulate(q.begin(), q.end(), 0.0) / count;
        // Removing the means lowers the correlation by the same amount at every shift, so it does
        // not move the peak; it keeps the sums small and their rounding errors with them.
        for (double& v : p) v -= meanP;
        for (double& v : q) v -= meanQ;
        // The shift at which the test circle's profile best matches the reference's.
        std::vector<double> correlation(count);
        // What the reference shows at sample i is looked for at i + shift in the test, so a
        // positive shift means that the test is turned counter-clockwise.
        for (int shift = 0; shift < count; ++shift) {
            double sum = 0;
            for (int i = 0; i < count; ++i) sum += p[i] * q[(i + shift) % count];
            correlation[shift] = sum;
        }
        // Of exactly equal maxima the first wins, hence the smallest shift.
        const int best =
            static_cast<int>(std::max_element(correlation.begin(), correlation.end()) - correlation.begin());
        const double left = correlation[(best + count - 1) % count], middle = correlation[best],
                     right = correlation[(best + 1) % count];
        const double curvature = left - 2 * middle + right;
        // The vertex of the parabola through the three values refines the shift by at most half a
        // step. With 6, 10, 8 the curvature is -6 and the offset 0.5 * -2 / -6, about 0.17,
        // towards the larger neighbour. Three equal values have no vertex and keep the whole step.
        const double offset = curvature < 0 ? 0.5 * (left - right) / curvature : 0;
        double degrees = (best + offset) * 360.0 / count;
        // Only a best shift of 0 with a negative offset gets here: -0.25 of a step at count 720 is
        // -0.125 degrees, reported as 359.875. The line after it catches a sum that rounds to 360,
        // so the result stays below 360.
        if (degrees < 0) degrees += 360;
        *angle = degrees >= 360 ? degrees - 360 : degrees;
        return 1;
    });
}
