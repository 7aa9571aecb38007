// Rakes, spokes and concentric rakes: many search paths over the first contour of a region
// descriptor (a rectangle, or an annulus), each searched with the edge filter.
#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/gauging/path_sampler.h"
#include "libraries/hvvision/gauging/search_lines.h"
#include "libraries/hvvision/handle/handles.h"
#include "libraries/hvvision/region/contour.h"

namespace hv {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct SearchPath {
    std::vector<TavoPoint> points;  // exact, inside the image
    TavoLine line;                  // for rakes and spokes
};

// The most search paths that one rake, spoke or concentric rake may ask for: more than any image holds
// distinct paths of, and refused before they are made.
constexpr double kMostSearchPaths = 1 << 20;

void RequireFewPaths(double count) { Require(count <= kMostSearchPaths, kTavoErrorInvalidParameter); }

// Clips a segment to the image (Liang-Barsky); false when nothing of it lies inside.
bool ClipToImage(const TavoImage& image, double& x0, double& y0, double& x1, double& y1) {
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0, image.width - 1 - x0, y0, image.height - 1 - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const double ox = x0, oy = y0;
    x0 = ox + t0 * dx, y0 = oy + t0 * dy, x1 = ox + t1 * dx, y1 = oy + t1 * dy;
    return true;
}

void AddLine(std::vector<SearchPath>& paths, const TavoImage& image, double x0, double y0, double x1, double y1) {
    if (!ClipToImage(image, x0, y0, x1, y1)) return;
    SearchPath path;
    path.line = {{static_cast<float>(x0), static_cast<float>(y0)}, {static_cast<float>(x1), static_cast<float>(y1)}};
    // Rounding can leave a coordinate a hair outside the image; the line's ends lie on its border.
    for (TavoPoint p : {path.line.start, path.line.end})
        path.points.push_back({std::clamp(p.x, 0.0f, static_cast<float>(image.width - 1)),
                               std::clamp(p.y, 0.0f, static_cast<float>(image.height - 1))});
    paths.push_back(path);
}

const TavoContour& FirstContour(const TavoROI* roi) {
    const TavoROI& region = ROIArgument(roi);
    Require(!region.contours.empty(), kTavoErrorBadROI);
    return *region.contours.front();
}

// Parallel lines across a rectangle or a rotated rectangle, `step` pixels apart.
std::vector<SearchPath> RakeLines(const TavoImage& image, const TavoContour& contour, int32_t direction, double step) {
    double cx, cy, halfWidth, halfHeight, angle = 0;
    if (contour.kind == kTavoContourRect) {
        Require(contour.points.size() >= 2, kTavoErrorBadROI);
        const TavoIntegerPoint a = contour.points[0], b = contour.points[1];
        // The pixels from left to left + width - 1: their centres span width - 1.
        cx = (a.x + b.x - 1) / 2.0, cy = (a.y + b.y - 1) / 2.0;
        halfWidth = (b.x - a.x - 1) / 2.0, halfHeight = (b.y - a.y - 1) / 2.0;
    } else {
        Require(contour.kind == kTavoContourRotatedRect && !contour.points.empty(), kTavoErrorBadROI);
        cx = contour.points[0].x + contour.width / 2.0 - 0.5, cy = contour.points[0].y + contour.height / 2.0 - 0.5;
        halfWidth = (contour.width - 1) / 2.0, halfHeight = (contour.height - 1) / 2.0;
        angle = contour.angle * kPi / 180;
    }
    Require(halfWidth >= 0 && halfHeight >= 0, kTavoErrorBadROI);
    // The rectangle's own axes on screen: u along its width, v along its height.
    const double ux = std::cos(angle), uy = -std::sin(angle), vx = std::sin(angle), vy = std::cos(angle);
    const bool across = direction == kTavoScanLeftToRight || direction == kTavoScanRightToLeft;
    const bool reverse = direction == kTavoScanRightToLeft || direction == kTavoScanBottomToTop;
    const double spread = across ? halfHeight : halfWidth, length = across ? halfWidth : halfHeight;
    // Only the lines that can cross the image are walked: the offsets between the image corners'
    // projections on the spread axis (a pixel of margin each side). A line beyond them is clipped to
    // nothing, so a rectangle far larger than the image costs no more than the image.
    const double sx = across ? vx : ux, sy = across ? vy : uy;
    double lowest = 1e300, highest = -1e300;
    for (const double x : {-1.0, image.width + 0.0})
        for (const double y : {-1.0, image.height + 0.0}) {
            const double projection = (x - cx) * sx + (y - cy) * sy;
            lowest = std::min(lowest, projection), highest = std::max(highest, projection);
        }
    const double first = std::max(0.0, std::ceil((lowest - -spread) / step - 1e-9));
    const double last = std::floor((std::min(highest, spread) - -spread) / step + 1e-9);
    RequireFewPaths(last - first + 1);
    std::vector<SearchPath> paths;
    for (double k = first; k <= last; ++k) {
        const double offset = -spread + k * step;
        if (offset > spread + 1e-9) break;
        double u0, v0, u1, v1;
        if (across)
            u0 = -length, u1 = length, v0 = v1 = offset;
        else
            v0 = -length, v1 = length, u0 = u1 = offset;
        if (reverse) std::swap(u0, u1), std::swap(v0, v1);
        AddLine(paths, image, cx + u0 * ux + v0 * vx, cy + u0 * uy + v0 * vy, cx + u1 * ux + v1 * vx,
                cy + u1 * uy + v1 * vy);
    }
    return paths;
}

struct Ring {
    double cx, cy, inner, outer, start, sweep;  // angles in radians, counter-clockwise on screen
};

Ring RingOf(const TavoContour& contour) {
    Require(contour.kind == kTavoContourAnnulus && !contour.points.empty(), kTavoErrorBadROI);
    Require(contour.innerRadius >= 0 && contour.outerRadius > contour.innerRadius, kTavoErrorBadROI);
    double sweep = contour.endAngle - contour.startAngle;
    while (sweep <= 0) sweep += 360;  // equal angles: the whole ring
    return {double(contour.points[0].x), double(contour.points[0].y),    double(contour.innerRadius),
            double(contour.outerRadius), contour.startAngle * kPi / 180, std::min(sweep, 360.0) * kPi / 180};
}

// Radial lines from start to end angle, `step` pixels apart on the outer circle.
std::vector<SearchPath> SpokeLines(const TavoImage& image, const Ring& ring, int32_t direction, double step) {
    std::vector<SearchPath> paths;
    const double angleStep = step / ring.outer;
    RequireFewPaths(ring.sweep / angleStep);
    const bool whole = ring.sweep >= 2 * kPi - 1e-12;
    for (double a = 0; whole ? a < ring.sweep - 1e-12 : a <= ring.sweep + 1e-12; a += angleStep) {
        const double angle = ring.start + a, c = std::cos(angle), s = -std::sin(angle);
        double r0 = ring.outer, r1 = ring.inner;
        if (direction == kTavoScanInsideToOutside) std::swap(r0, r1);
        AddLine(paths, image, ring.cx + r0 * c, ring.cy + r0 * s, ring.cx + r1 * c, ring.cy + r1 * s);
    }
    return paths;
}

// The steps i of an arc of `count` points (a = sweep i / (count - 1) from its start, or from its end
// clockwise) at which a point may fall in the image: all of them when the ring's centre lies in or
// near the image, else those whose angle is within the angle that the image spans as seen from the
// centre (with a pixel of margin). Ordered and without overlaps.
std::vector<std::pair<double, double>> StepsNearImage(const TavoImage& image, const Ring& ring, double radius,
                                                      double count, bool clockwise) {
    const double last = count - 1;
    const double nearestX = std::clamp(ring.cx, -1.0, image.width + 0.0);
    const double nearestY = std::clamp(ring.cy, -1.0, image.height + 0.0);
    if (std::hypot(ring.cx - nearestX, ring.cy - nearestY) < 4) return {{0, last}};
    // Angles counter-clockwise on screen, measured from the direction of the image's middle.
    const double middle = std::atan2(-(image.height / 2.0 - ring.cy), image.width / 2.0 - ring.cx);
    double half = 0;
    for (const double x : {-1.0, image.width + 0.0})
        for (const double y : {-1.0, image.height + 0.0}) {
            const double d = std::remainder(std::atan2(-(y - ring.cy), x - ring.cx) - middle, 2 * kPi);
            half = std::max(half, std::abs(d));
        }
    half += 2 / std::max(radius, 1.0);
    std::vector<std::pair<double, double>> steps;
    for (const int turn : {-1, 0, 1}) {
        // The window in a, from the arc's start, then in steps.
        const double from = middle - half - ring.start + turn * 2 * kPi,
                     to = middle + half - ring.start + turn * 2 * kPi;
        double low = std::max(from, 0.0), high = std::min(to, ring.sweep);
        if (low > high) continue;
        if (clockwise) std::tie(low, high) = std::make_pair(ring.sweep - high, ring.sweep - low);
        steps.emplace_back(std::floor(low * last / ring.sweep), std::ceil(high * last / ring.sweep));
    }
    std::sort(steps.begin(), steps.end());
    std::vector<std::pair<double, double>> merged;
    for (const auto& window : steps) {
        if (!merged.empty() && window.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, window.second);
        else
            merged.push_back(window);
    }
    return merged;
}

// An arc as a path of points on it a pixel apart or less, inside the image. An arc that passes by the
// image costs nothing, one that crosses it only its steps near the image.
SearchPath ArcPath(const TavoImage& image, const Ring& ring, double radius, int32_t direction) {
    SearchPath path;
    const double farthest =
        std::hypot(std::max(ring.cx + 1, image.width - ring.cx), std::max(ring.cy + 1, image.height - ring.cy));
    if (radius > farthest) return path;
    const double count = std::max(2.0, std::ceil(radius * ring.sweep) + 1);
    const bool clockwise = direction == kTavoScanClockwise;
    for (const auto& [first, last] : StepsNearImage(image, ring, radius, count, clockwise)) {
        for (double i = std::max(first, 0.0); i <= std::min(last, count - 1); ++i) {
            double a = ring.sweep * i / (count - 1);
            if (clockwise) a = ring.sweep - a;
            const double angle = ring.start + a;
            const double x = ring.cx + radius * std::cos(angle), y = ring.cy - radius * std::sin(angle);
            if (x < 0 || y < 0 || x > image.width - 1 || y > image.height - 1) continue;
            path.points.push_back({static_cast<float>(x), static_cast<float>(y)});
        }
    }
    return path;
}

struct RakeOutputs {
    TavoHandle* first;
    TavoHandle* last;
    TavoHandle* all;
    TavoHandle* linesWithEdges;
};

void Search(const TavoImage& image, const std::vector<SearchPath>& paths, const Priv_EdgeOptions& options,
            int32_t process, const RakeOutputs& out) {
    std::vector<TavoPoint> first, last;
    std::vector<std::vector<TavoPoint>> all;
    std::vector<int32_t> lines;
    for (size_t k = 0; k < paths.size(); ++k) {
        std::vector<TavoPoint> found;
        if (paths[k].points.size() >= 1) {
            const std::vector<PathSample> samples =
                SamplePath(image, paths[k].points, options.samples, options.interpolation);
            for (const Edge& edge : SelectEdges(FilterEdges(samples, options), process)) {
                const PathSample at = PointAtDistance(samples, edge.distance);
                found.push_back({static_cast<float>(at.x), static_cast<float>(at.y)});
            }
        }
        if (!found.empty()) {
            first.push_back(found.front());
            last.push_back(found.back());
            lines.push_back(static_cast<int32_t>(k));
        }
        all.push_back(std::move(found));
    }
    auto fill = [](TavoHandle& handle, const auto& values) {
        using T = typename std::decay_t<decltype(values)>::value_type;
        ResizeHandle(handle, sizeof(T), static_cast<int32_t>(values.size()));
        if (!values.empty()) std::copy(values.begin(), values.end(), static_cast<T*>(handle.data));
    };
    fill(*out.first, first);
    fill(*out.last, last);
    fill(*out.linesWithEdges, lines);
    // Each element owns the array of its path's edges; the old elements' arrays are freed first.
    RefillReport(*out.all, sizeof(Priv_EdgesOnLine), static_cast<int32_t>(all.size()), {0});
    auto* elements = static_cast<Priv_EdgesOnLine*>(out.all->data);
    for (size_t k = 0; k < all.size(); ++k) {
        TavoHandle* points = nullptr;
        Require(tavoPrivHandleAllocate(&points) == kTavoHandleOk, kTavoErrorMemoryFull);
        elements[k].points = points;
        fill(*points, all[k]);
    }
}

void CheckOutputs(const RakeOutputs& out, const TavoHandle* extra) {
    for (const TavoHandle* h :
         std::initializer_list<const TavoHandle*>{out.first, out.last, out.all, out.linesWithEdges, extra}) {
        Require(h != nullptr, kTavoErrorInvalidParameter);
        CheckHandle(*h);
    }
    Require(out.all->count == 0 || out.all->elementSize == static_cast<int32_t>(sizeof(Priv_EdgesOnLine)),
            kTavoErrorInvalidParameter);
}

}  // namespace

std::vector<TavoLine> RakeSearchLines(const TavoImage& image, const TavoContour& contour, int32_t direction,
                                      double step) {
    std::vector<TavoLine> lines;
    for (const SearchPath& path : RakeLines(image, contour, direction, step)) lines.push_back(path.line);
    return lines;
}

}  // namespace hv

using namespace hv;

int32_t HV_CALL tavoPrivRake(const TavoImage* image, const TavoROI* roi, const Priv_EdgeOptions* options,
                             int32_t process, int32_t direction, int32_t step, TavoHandle* first, TavoHandle* last,
                             TavoHandle* all, TavoHandle* linesWithEdges, TavoHandle* searchLines) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        const RakeOutputs out{first, last, all, linesWithEdges};
        CheckOutputs(out, searchLines);
        Require(step > 0 && direction >= kTavoScanLeftToRight && direction <= kTavoScanBottomToTop &&
                    process >= kTavoEdgeProcessFirst && process <= kTavoEdgeProcessBest,
                kTavoErrorInvalidParameter);
        const Priv_EdgeOptions settings = EdgeOptionsOrDefaults(options);
        const std::vector<SearchPath> paths = RakeLines(source, FirstContour(roi), direction, step);
        Search(source, paths, settings, process, out);
        ResizeHandle(*searchLines, sizeof(TavoLine), static_cast<int32_t>(paths.size()));
        for (size_t k = 0; k < paths.size(); ++k) static_cast<TavoLine*>(searchLines->data)[k] = paths[k].line;
        return 1;
    });
}

int32_t HV_CALL tavoPrivSpoke(const TavoImage* image, const TavoROI* roi, const Priv_EdgeOptions* options,
                              int32_t process, int32_t direction, double step, TavoHandle* first, TavoHandle* last,
                              TavoHandle* all, TavoHandle* linesWithEdges, TavoHandle* searchLines) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        const RakeOutputs out{first, last, all, linesWithEdges};
        CheckOutputs(out, searchLines);
        Require(step > 0 && (direction == kTavoScanOutsideToInside || direction == kTavoScanInsideToOutside) &&
                    process >= kTavoEdgeProcessFirst && process <= kTavoEdgeProcessBest,
                kTavoErrorInvalidParameter);
        const Priv_EdgeOptions settings = EdgeOptionsOrDefaults(options);
        const std::vector<SearchPath> paths = SpokeLines(source, RingOf(FirstContour(roi)), direction, step);
        Search(source, paths, settings, process, out);
        ResizeHandle(*searchLines, sizeof(TavoLine), static_cast<int32_t>(paths.size()));
        for (size_t k = 0; k < paths.size(); ++k) static_cast<TavoLine*>(searchLines->data)[k] = paths[k].line;
        return 1;
    });
}

int32_t HV_CALL tavoPrivConcentricRake(const TavoImage* image, const TavoROI* roi, const Priv_EdgeOptions* options,
                                       int32_t process, int32_t direction, int32_t step, TavoHandle* first,
                                       TavoHandle* last, TavoHandle* all, TavoHandle* linesWithEdges,
                                       TavoHandle* radii) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        const RakeOutputs out{first, last, all, linesWithEdges};
        CheckOutputs(out, radii);
        Require(step > 0 && (direction == kTavoScanCounterClockwise || direction == kTavoScanClockwise) &&
                    process >= kTavoEdgeProcessFirst && process <= kTavoEdgeProcessBest,
                kTavoErrorInvalidParameter);
        const Priv_EdgeOptions settings = EdgeOptionsOrDefaults(options);
        const Ring ring = RingOf(FirstContour(roi));
        RequireFewPaths((ring.outer - std::floor(ring.inner)) / step + 1);
        std::vector<SearchPath> paths;
        std::vector<int32_t> radiusList;
        for (int64_t r = static_cast<int64_t>(ring.inner); r <= ring.outer; r += step) {
            radiusList.push_back(static_cast<int32_t>(r));
            paths.push_back(ArcPath(source, ring, static_cast<double>(r), direction));
        }
        Search(source, paths, settings, process, out);
        ResizeHandle(*radii, sizeof(int32_t), static_cast<int32_t>(radiusList.size()));
        std::copy(radiusList.begin(), radiusList.end(), static_cast<int32_t*>(radii->data));
        return 1;
    });
}
