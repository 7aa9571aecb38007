// Meters: an arc swept by a needle about its base, and the needle found on it as the angle whose ray
// is brightest (or darkest) along most of the radius.
#include <algorithm>
#include <cmath>
#include <vector>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/analysis/analysis_common.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/region/contour.h"

namespace hv {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct MeterArc {
    bool lightNeedle = true;
    double baseX = 0, baseY = 0;
    double radius = 0;
    double start = 0;  // angle of the starting position, radians, clockwise on the screen from +x
    double sweep = 0;  // clockwise, 0 < sweep <= 2 pi
};

double AngleOf(double dx, double dy) { return std::atan2(dy, dx); }  // y down: clockwise on screen

MeterArc MakeArc(bool light, double bx, double by, double sx, double sy, double ex, double ey) {
    MeterArc arc;
    arc.lightNeedle = light;
    arc.baseX = bx, arc.baseY = by;
    const double r0 = std::hypot(sx - bx, sy - by), r1 = std::hypot(ex - bx, ey - by);
    Require(r0 >= 2 && r1 >= 2, kTavoErrorMeterArc);
    arc.radius = (r0 + r1) / 2;
    arc.start = AngleOf(sx - bx, sy - by);
    double sweep = AngleOf(ex - bx, ey - by) - arc.start;
    while (sweep <= 0) sweep += 2 * kPi;
    arc.sweep = sweep;
    return arc;
}

// Where two lines meet; false when they are parallel.
bool Intersect(const TavoContour& a, const TavoContour& b, double* x, double* y) {
    const double x1 = a.points[0].x, y1 = a.points[0].y, x2 = a.points[1].x, y2 = a.points[1].y;
    const double x3 = b.points[0].x, y3 = b.points[0].y, x4 = b.points[1].x, y4 = b.points[1].y;
    const double d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    if (std::fabs(d) < 1e-9) return false;
    const double t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / d;
    *x = x1 + t * (x2 - x1), *y = y1 + t * (y2 - y1);
    return true;
}

// The end of a line farther from a point.
void FarEnd(const TavoContour& line, double x, double y, double* ex, double* ey) {
    const auto& p = line.points;
    const bool second = std::hypot(p[1].x - x, p[1].y - y) > std::hypot(p[0].x - x, p[0].y - y);
    *ex = p[second ? 1 : 0].x, *ey = p[second ? 1 : 0].y;
}

double Bilinear(const cv::Mat& values, double x, double y) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    if (x0 < 0 || y0 < 0 || x0 + 1 >= values.cols || y0 + 1 >= values.rows) return std::nan("");
    const double fx = x - x0, fy = y - y0;
    const float* r0 = values.ptr<float>(y0);
    const float* r1 = values.ptr<float>(y0 + 1);
    return (r0[x0] * (1 - fx) + r0[x0 + 1] * fx) * (1 - fy) + (r1[x0] * (1 - fx) + r1[x0 + 1] * fx) * fy;
}

}  // namespace
}  // namespace hv

using namespace hv;

void* HV_CALL tavoGetMeterArc(int32_t lightNeedle, int32_t mode, const TavoROI* roi, TavoPoint base, TavoPoint start,
                              TavoPoint end) {
    return Guarded<void*>(nullptr, [&]() -> void* {
        MeterArc arc;
        if (mode == 1) {
            arc = MakeArc(lightNeedle != 0, base.x, base.y, start.x, start.y, end.x, end.y);
        } else {
            Require(mode == 0, kTavoErrorInvalidParameter);
            const TavoROI& region = ROIArgument(roi);
            Require(region.contours.size() == 2 && region.contours[0]->kind == kTavoContourLine &&
                        region.contours[1]->kind == kTavoContourLine && region.contours[0]->points.size() == 2 &&
                        region.contours[1]->points.size() == 2,
                    kTavoErrorMeterArc);
            double bx, by, sx, sy, ex, ey;
            Require(Intersect(*region.contours[0], *region.contours[1], &bx, &by), kTavoErrorMeterArc);
            FarEnd(*region.contours[0], bx, by, &sx, &sy);
            FarEnd(*region.contours[1], bx, by, &ex, &ey);
            arc = MakeArc(lightNeedle != 0, bx, by, sx, sy, ex, ey);
        }
        MeterArc* block = static_cast<MeterArc*>(AllocateMemoryBlock(sizeof(MeterArc)));
        *block = arc;
        return block;
    });
}

int32_t HV_CALL tavoReadMeter(const TavoImage* image, const void* description, double* percentage,
                              TavoPoint* endpoint) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        Require(description != nullptr && IsBlockOfKind(description, BlockKind::Memory) && percentage != nullptr &&
                    endpoint != nullptr,
                kTavoErrorInvalidParameter);
        const MeterArc& arc = *static_cast<const MeterArc*>(description);
        const cv::Mat values = GreyValues(source);
        // One mean value per ray, a quarter of a degree apart, along the outer two thirds of the radius.
        const int rays = std::max(8, static_cast<int>(arc.sweep * 180 / kPi * 4)) + 1;
        std::vector<double> profile(static_cast<size_t>(rays), std::nan(""));
        for (int i = 0; i < rays; ++i) {
            const double angle = arc.start + arc.sweep * i / (rays - 1);
            const double c = std::cos(angle), s = std::sin(angle);
            double sum = 0;
            int count = 0;
            for (double r = arc.radius / 3; r <= arc.radius * 0.95; r += 0.5) {
                const double v = Bilinear(values, arc.baseX + r * c, arc.baseY + r * s);
                if (!std::isnan(v)) sum += v, ++count;
            }
            if (count) profile[static_cast<size_t>(i)] = arc.lightNeedle ? sum / count : -sum / count;
        }
        int best = -1;
        for (int i = 0; i < rays; ++i)
            if (!std::isnan(profile[i]) && (best < 0 || profile[i] > profile[best])) best = i;
        Require(best >= 0, kTavoErrorNeedleNotFound);
        // A needle stands out from the dial: its ray must differ from the typical ray.
        std::vector<double> sorted;
        for (double v : profile)
            if (!std::isnan(v)) sorted.push_back(v);
        std::sort(sorted.begin(), sorted.end());
        Require(profile[best] - sorted[sorted.size() / 2] > 1e-6, kTavoErrorNeedleNotFound);
        // The centre of the run of rays near the peak, for needles wider than a ray.
        const double level = (profile[best] + sorted[sorted.size() / 2]) / 2;
        int low = best, high = best;
        while (low > 0 && !std::isnan(profile[low - 1]) && profile[low - 1] >= level) --low;
        while (high + 1 < rays && !std::isnan(profile[high + 1]) && profile[high + 1] >= level) ++high;
        const double position = (low + high) / 2.0 / (rays - 1);
        *percentage = 100 * position;
        const double angle = arc.start + arc.sweep * position;
        endpoint->x = static_cast<float>(arc.baseX + arc.radius * std::cos(angle));
        endpoint->y = static_cast<float>(arc.baseY + arc.radius * std::sin(angle));
        return 1;
    });
}
