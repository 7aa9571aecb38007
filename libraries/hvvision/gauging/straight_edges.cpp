// Edges with their information along the outline of a region, and straight edges found from many
// search lines: from the first or the strongest edge of each line, from a Hough transform of all their
// edges, or from the edge of their averaged profile.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/gauging/fitting.h"
#include "libraries/hvvision/gauging/path_sampler.h"
#include "libraries/hvvision/gauging/search_lines.h"
#include "libraries/hvvision/handle/handles.h"
#include "libraries/hvvision/image/calibration.h"
#include "libraries/hvvision/region/contour.h"

namespace hv {
namespace {

constexpr double kPi = 3.14159265358979323846;

// One sample of a path averaged across its width, and the gradient there. On a calibrated image each
// sample also has its real-world distance along the path.
struct Profile {
    // The five vectors run in parallel: index i is one sample, with `distance` in pixels along the
    // path and (x, y) the middle of the cross-section that was averaged. `gradient` is filled
    // last, because it needs values on both sides of a sample.
    std::vector<double> distance, x, y, value, gradient;
    // Null where the image has no calibration. `realDistance` then stays empty, so test this
    // pointer before indexing it.
    const Calibration* calibration = nullptr;
    std::vector<double> realDistance;
};

// Without a calibration the pixel position comes back unchanged, so callers need no branch of
// their own.
cv::Point2d RealWorld(const Profile& profile, double x, double y) {
    return profile.calibration ? profile.calibration->toReal({x, y}) : cv::Point2d(x, y);
}

// Works on its own copy because nth_element reorders the values. An even count gives the upper of
// the two middle values: 1, 5, 9, 20 yields 9. The list must not be empty, which the width check
// in Options2OrDefaults ensures.
double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Walks the path segment by segment, taking a sample every pixel of travelled length, and then
// derives the gradient from the finished row of values. EdgesOf reads the result, and FillReport
// copies its gradient out whole.
Profile ProfileAlong(const TavoImage& image, const std::vector<TavoPoint>& path, const Priv_EdgeOptions2& options) {
    Require(path.size() >= 2, kTavoErrorBadROI);
    for (const TavoPoint& p : path)
        Require(p.x >= 0 && p.y >= 0 && p.x <= image.width - 1 && p.y <= image.height - 1, kTavoErrorInvalidParameter);
    Profile profile;
    double travelled = 0;
    for (size_t k = 1; k < path.size(); ++k) {
        const double dx = path[k].x - path[k - 1].x, dy = path[k].y - path[k - 1].y, length = std::hypot(dx, dy);
        // A repeated point has no direction, and dividing by its zero length would spoil the unit
        // vector below.
        if (length == 0) continue;
        // (nx, ny) is the direction of travel turned by 90 degrees; the samples averaged into one
        // value are spread along it.
        const double ux = dx / length, uy = dy / length, nx = -uy, ny = ux;
        // Carries the one-pixel spacing across corners, so samples stay at whole distances along
        // the entire path. After a first segment of 2.5 pixels with samples at 0, 1 and 2, the
        // next segment starts at t = 0.5, which is distance 3. After a segment of exactly 3 it
        // starts at t = 1, so the corner isn't sampled twice. The small tolerance keeps an end
        // point that rounding would push just past the length.
        for (double t = profile.distance.empty() ? 0 : 1 - (travelled - std::floor(travelled)); t <= length + 1e-9;
             t += 1) {
            const double x = path[k - 1].x + ux * t, y = path[k - 1].y + uy * t;
            std::vector<double> across;
            for (int j = 0; j < options.width; ++j) {
                // Centres the samples on the path: width 3 gives offsets -1, 0, 1 and width 4
                // gives -1.5, -0.5, 0.5, 1.5.
                const double offset = j - (options.width - 1) / 2.0;
                across.push_back(SampleAt(image, x + nx * offset, y + ny * offset, options.interpolation));
            }
            double value = 0;
            if (options.columnProcessing == kTavoMedianColumns) {
                value = Median(across);
            } else {
                for (double v : across) value += v;
                value /= across.size();
            }
            profile.distance.push_back(travelled + t);
            profile.x.push_back(x), profile.y.push_back(y), profile.value.push_back(value);
        }
        travelled += length;
        // Keeps the sample count well within the int and int32_t casts made later. The test runs
        // after each segment, so one segment is sampled in full before it can fail.
        Require(profile.value.size() < (1u << 24), kTavoErrorInvalidParameter);
    }
    // The real-world length of the path up to each sample, where the image's calibration gives one.
    profile.calibration = FindCalibration(image);
    if (profile.calibration) {
        // Sums the real-world length of each step between neighbouring samples rather than scaling
        // the pixel distance, so a scale that changes over the image is followed. The first sample
        // stays at 0.
        profile.realDistance.assign(profile.value.size(), 0.0);
        for (size_t i = 1; i < profile.value.size(); ++i)
            profile.realDistance[i] =
                profile.realDistance[i - 1] + cv::norm(RealWorld(profile, profile.x[i], profile.y[i]) -
                                                       RealWorld(profile, profile.x[i - 1], profile.y[i - 1]));
    }
    // The gradient: the mean of the samples after less the mean of those before, half the kernel each.
    const int n = static_cast<int>(profile.value.size()), half = std::max(1, options.kernelSize / 2);
    // Kernel size 3 gives half = 1, so the gradient is value[i + 1] - value[i - 1]; size 4 gives
    // half = 2. The values 0, 0, 0, 100, 100, 100 with half = 1 give the gradients 0, 0, 100, 100,
    // 0, 0.
    profile.gradient.assign(n, 0.0);
    for (int i = 0; i < n; ++i) {
        double before = 0, after = 0;
        for (int k = 1; k <= half; ++k) {
            // Past either end the first or last value is repeated, which keeps the indexes in
            // range and gives every sample a gradient, though those near the ends see less of the
            // path.
            before += profile.value[std::max(0, i - k)];
            after += profile.value[std::min(n - 1, i + k)];
        }
        profile.gradient[i] = (after - before) / half;
    }
    return profile;
}

// Rising means a positive gradient, from dark to bright in the order the path is walked, so
// reversing a path swaps the two polarities.
bool Wanted(double gradient, int32_t polarity) {
    return polarity == kTavoSearchAllEdges || (polarity == kTavoSearchRisingEdges ? gradient > 0 : gradient < 0);
}

// The edges of a profile: the peaks of the gradient's magnitude at or above the threshold.
std::vector<Priv_EdgeInfoItem> EdgesOf(const Profile& profile, const Priv_EdgeOptions2& options) {
    const std::vector<double>& g = profile.gradient;
    // `half` must be computed just as in ProfileAlong, since the loop bounds below rely on it to
    // know which gradients used repeated end values.
    const int n = static_cast<int>(g.size()), half = std::max(1, options.kernelSize / 2);
    std::vector<Priv_EdgeInfoItem> edges;
    // The strongest peak that stays below the threshold. It is collected before the polarity test,
    // so peaks of both signs count, and it remains 0 when no peak was rejected.
    double noise = 0;
    // A peak is placed from its neighbours' gradients too; only where all their kernels lie on the path
    // (the path's end values stand in beyond it), so that no edge cut by an end is placed half seen.
    for (int i = half + 1; i + half + 1 < n; ++i) {
        const double m = std::fabs(g[i]);
        // Equal on the left but strictly greater on the right: a plateau of equal gradients yields
        // one peak, at its last sample, and a flat stretch yields none.
        if (!(m >= std::fabs(g[i - 1]) && m > std::fabs(g[i + 1]))) continue;
        if (m < options.minimumThreshold) {
            noise = std::max(noise, m);
            continue;
        }
        if (!Wanted(g[i], options.polarity)) continue;
        // Fits a parabola through the three magnitudes and takes its top, which lies within half a
        // sample of i. For the gradients 0, 0, 100, 100, 0, 0 the peak is i = 3 with a = 100 and c
        // = 0: curvature is -100 and offset -0.5, so the edge lands at 2.5, midway between the two
        // strong samples.
        const double a = std::fabs(g[i - 1]), c = std::fabs(g[i + 1]), curvature = a - 2 * m + c;
        const double offset = curvature < 0 ? 0.5 * (a - c) / curvature : 0;
        const double distance = profile.distance[i] + offset * (profile.distance[i + 1] - profile.distance[i]);
        const double x = profile.x[i] + offset * (profile.x[i + 1] - profile.x[i]);
        const double y = profile.y[i] + offset * (profile.y[i + 1] - profile.y[i]);
        const TavoPoint at{static_cast<float>(x), static_cast<float>(y)};
        // Calibrated: the real-world position, and the real-world length of the path up to it.
        const cv::Point2d real = RealWorld(profile, x, y);
        const double realDistance =
            profile.calibration
                ? profile.realDistance[i] + offset * (profile.realDistance[i + 1] - profile.realDistance[i])
                : distance;
        // The noise field is entered as 0 for now, since later samples may still raise the noise
        // peak. The last field is 1 for a rising edge and 0 for a falling one.
        edges.push_back({at,
                         {static_cast<float>(real.x), static_cast<float>(real.y)},
                         distance,
                         realDistance,
                         m,
                         0,
                         g[i] > 0 ? 1 : 0});
    }
    // Every edge of a profile carries the same noise peak, so a signal-to-noise ratio can later be
    // formed from the edge alone.
    for (Priv_EdgeInfoItem& edge : edges) edge.noisePeak = noise;
    return edges;
}

// Hands SelectByProcess the magnitude as the measure of an edge's strength; `process` decides
// which edges are kept.
std::vector<Priv_EdgeInfoItem> SelectInfo(std::vector<Priv_EdgeInfoItem> edges, int32_t process) {
    return SelectByProcess(std::move(edges), process, [](const Priv_EdgeInfoItem& e) { return e.magnitude; });
}

// Null options select the defaults, and both kinds pass the same check. The lower limits matter to
// the sampling code: a width of at least 1 keeps the averaged samples from being empty, and a
// kernel of at least 2 has a sample on each side.
Priv_EdgeOptions2 Options2OrDefaults(const Priv_EdgeOptions2* options) {
    const Priv_EdgeOptions2 chosen =
        options ? *options : Priv_EdgeOptions2{kTavoSearchAllEdges, 3, 3, 10.0f, kTavoInterpolateBiLinearFixed, 0};
    Require(chosen.polarity >= 0 && chosen.polarity <= 2 && chosen.kernelSize >= 2 && chosen.width >= 1 &&
                chosen.width <= 1000 && chosen.interpolation >= 0 && chosen.interpolation <= 4 &&
                (chosen.columnProcessing == 0 || chosen.columnProcessing == 1),
            kTavoErrorInvalidParameter);
    return chosen;
}

// The outline of the first contour of a region, as a path.
std::vector<TavoPoint> OutlineOf(const TavoROI* roi) {
    // Only the first contour is read; further contours in the region are ignored, and kinds not
    // listed in the switch are refused.
    const TavoROI& region = ROIArgument(roi);
    Require(!region.contours.empty(), kTavoErrorBadROI);
    const TavoContour& c = *region.contours.front();
    std::vector<TavoPoint> path;
    auto add = [&](double x, double y) { path.push_back({static_cast<float>(x), static_cast<float>(y)}); };
    switch (c.kind) {
        case kTavoContourLine:
        case kTavoContourBrokenLine:
        case kTavoContourFreeLine:
            for (const TavoIntegerPoint& p : c.points) add(p.x, p.y);
            break;
        case kTavoContourPolygon:
        case kTavoContourFreeRegion:
            for (const TavoIntegerPoint& p : c.points) add(p.x, p.y);
            // Repeats the first point to close the outline, so the edge from the last point back
            // to the first is searched as well. With no points the path stays empty and
            // ProfileAlong rejects it.
            if (!c.points.empty()) add(c.points[0].x, c.points[0].y);
            break;
        case kTavoContourRect: {
            Require(c.points.size() >= 2, kTavoErrorBadROI);
            // The second corner is exclusive, hence the -1 to reach the last pixel inside. Corners
            // (10, 20) and (15, 24) give an outline from (10, 20) to (14, 23), 14 pixels around,
            // whose last sample falls on the first one again.
            const double l = c.points[0].x, t = c.points[0].y, r = c.points[1].x - 1, b = c.points[1].y - 1;
            add(l, t), add(r, t), add(r, b), add(l, b), add(l, t);
            break;
        }
        default:
            Raise(kTavoErrorBadROI);
    }
    return path;
}

// Overwrites the two arrays of a report, resizing them to the new counts. Both handles must
// already exist: callers bring their own or make them with NewArray. Each `data` pointer is read
// only after its resize, because resizing may move the block.
void FillReport(const Profile& profile, const std::vector<Priv_EdgeInfoItem>& edges, Priv_EdgeReport2& report) {
    Require(report.edges != nullptr && report.gradient != nullptr, kTavoErrorInvalidParameter);
    CheckHandle(*report.edges);
    CheckHandle(*report.gradient);
    ResizeHandle(*report.edges, sizeof(Priv_EdgeInfoItem), static_cast<int32_t>(edges.size()));
    std::copy(edges.begin(), edges.end(), static_cast<Priv_EdgeInfoItem*>(report.edges->data));
    ResizeHandle(*report.gradient, sizeof(double), static_cast<int32_t>(profile.gradient.size()));
    std::copy(profile.gradient.begin(), profile.gradient.end(), static_cast<double*>(report.gradient->data));
    report.calibrationValid = profile.calibration != nullptr;
}

// Makes a handle for an array that belongs to an output element. The element owns it from then on,
// and RefillReport frees it when the same output is filled again.
TavoHandle* NewArray() {
    TavoHandle* handle = nullptr;
    Require(tavoPrivHandleAllocate(&handle) == kTavoHandleOk, kTavoErrorMemoryFull);
    return handle;
}

// ---- Straight edges ----

struct Found {
    FittedLine line;
    // Copies of the edges, so they stay valid independently of the per-line lists.
    std::vector<Priv_EdgeInfoItem> used;
    std::vector<int> lines;  // the search lines whose edges it uses
};

double AngleOf(double dx, double dy) {
    // Image y grows downwards, so dy is negated to make angles run counter-clockwise as seen on
    // screen. A line has no sense of direction, so the result is folded into 0 up to but not
    // including 180: dx = 1, dy = 1 gives -45 and then 135.
    double angle = std::atan2(-dy, dx) * 180 / kPi;
    while (angle < 0) angle += 180;
    while (angle >= 180) angle -= 180;
    return angle;
}

// The difference of two line angles, 0 to 90 degrees.
double AngleApart(double a, double b) {
    // Angles wrap at 180, so 175 and 5 differ by 170 numerically but are only 10 degrees apart.
    double d = std::fmod(std::fabs(a - b), 180.0);
    return d > 90 ? 180 - d : d;
}

// The best line of points by a Hough transform over the angles allowed, refined by halving the step.
std::vector<int> HoughLine(const std::vector<TavoPoint>& points, double expected, double range, double tolerance,
                           int iterations) {
    // The first round sweeps the whole range; each later round sweeps one old step to either side
    // of the best angle at half the step. Tolerance 1 and range 10 try 21 angles, then 5 angles
    // 0.5 apart, then 5 angles 0.25 apart. The floor of 0.05 bounds the work of the first sweep.
    double centre = expected, halfWidth = range, step = std::max(tolerance, 0.05);
    std::vector<int> best;
    for (int round = 0; round <= std::max(0, iterations); ++round) {
        double bestAngle = centre;
        size_t bestVotes = 0;
        for (double angle = centre - halfWidth; angle <= centre + halfWidth + 1e-9; angle += step) {
            // A line at angle a runs along (cos a, -sin a) in image coordinates, so (sin a, cos a)
            // is perpendicular to it and all points of the line share one value of x * nx + y *
            // ny.
            const double a = angle * kPi / 180, nx = std::sin(a), ny = std::cos(a);  // normal of the line
            std::vector<std::vector<int>> bins;
            std::vector<double> distances(points.size());
            double low = 1e300;
            for (size_t i = 0; i < points.size(); ++i) {
                distances[i] = points[i].x * nx + points[i].y * ny;
                low = std::min(low, distances[i]);
            }
            std::vector<std::vector<int>> byBin;
            for (size_t i = 0; i < points.size(); ++i) {
                // Measuring from the lowest distance keeps the bin number from going negative.
                // Bins are 1.5 pixels wide.
                const size_t bin = static_cast<size_t>((distances[i] - low) / 1.5);
                // The extra bin leaves an empty one after the highest in use, so the pairing loop
                // below also reaches the last filled bin, even when all points fall into bin 0.
                if (bin >= byBin.size()) byBin.resize(bin + 2);
                byBin[bin].push_back(static_cast<int>(i));
            }
            // Neighbouring bins vote together so that a line lying across a bin border isn't
            // split: offsets 1.4 and 1.6 fall into bins 0 and 1 but count as one group. On equal
            // votes the angle and bin tried first win.
            for (size_t b = 0; b + 1 < byBin.size(); ++b) {
                std::vector<int> votes = byBin[b];
                votes.insert(votes.end(), byBin[b + 1].begin(), byBin[b + 1].end());
                if (votes.size() > bestVotes) bestVotes = votes.size(), bestAngle = angle, best = std::move(votes);
            }
        }
        centre = bestAngle, halfWidth = step, step /= 2;
    }
    return best;
}

}  // namespace
}  // namespace hv

using namespace hv;

// Treats the outline as one long path. `process` thins out only the edges; the gradient is
// reported for the full profile. The report's two array handles must be set by the caller.
int32_t HV_CALL tavoPrivFindEdges3(const TavoImage* image, const TavoROI* roi, const Priv_EdgeOptions2* options,
                                   int32_t process, Priv_EdgeReport2* report) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        Require(report != nullptr && process >= 0 && process <= 3, kTavoErrorInvalidParameter);
        const Priv_EdgeOptions2 settings = Options2OrDefaults(options);
        const Profile profile = ProfileAlong(source, OutlineOf(roi), settings);
        FillReport(profile, SelectInfo(EdgesOf(profile, settings), process), *report);
        return 1;
    });
}

// Samples every search line once, then repeatedly gathers one edge point per line (or all edges
// for Hough), fits a line and keeps it if it passes the limits. The two output arrays are refilled
// only after the whole search has finished.
int32_t HV_CALL tavoPrivFindStraightEdges(const TavoImage* image, const TavoROI* roi, const Priv_EdgeOptions2* options,
                                          const Priv_StraightEdgeOptions* straightOptions, int32_t direction,
                                          TavoHandle* straightEdges, TavoHandle* searchLines) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        Require(straightEdges != nullptr && searchLines != nullptr && direction >= 0 && direction <= 3,
                kTavoErrorInvalidParameter);
        CheckHandle(*straightEdges);
        CheckHandle(*searchLines);
        const Priv_EdgeOptions2 settings = Options2OrDefaults(options);
        const Priv_StraightEdgeOptions search =
            straightOptions ? *straightOptions
                            : Priv_StraightEdgeOptions{1, kTavoUseBestProjectionEdge, 10, 1000, 0, 10, 1, 3, 0, 25, 5};
        Require(search.searchMode >= 0 && search.searchMode <= 4 && search.stepSize > 0 && search.angleRange >= 0 &&
                    search.angleTolerance > 0 && search.houghIterations >= 0,
                kTavoErrorInvalidParameter);
        const TavoROI& region = ROIArgument(roi);
        Require(!region.contours.empty(), kTavoErrorBadROI);
        // The list must not be empty beyond this point: lines[0] sets the expected angle, and
        // coverage and score divide by the number of lines.
        const std::vector<TavoLine> lines =
            RakeSearchLines(source, *region.contours.front(), direction, search.stepSize);
        Require(!lines.empty(), kTavoErrorBadROI);

        // Every search line's profile and edges.
        std::vector<Profile> profiles;
        // `profiles`, `lineEdges` and `taken` all share the index of `lines`; keep them in step.
        std::vector<std::vector<Priv_EdgeInfoItem>> lineEdges;
        for (const TavoLine& line : lines) {
            profiles.push_back(ProfileAlong(source, {line.start, line.end}, settings));
            lineEdges.push_back(EdgesOf(profiles.back(), settings));
        }
        const double sx = lines[0].end.x - lines[0].start.x, sy = lines[0].end.y - lines[0].start.y;
        // The edge is expected across the search lines, turned by `orientation`. Adding 360 keeps
        // fmod's argument positive for moderate negative turns: horizontal lines with orientation
        // -100 give 0 + 90 - 100 + 360 = 350, hence 170.
        const double expected = std::fmod(AngleOf(sx, sy) + 90 + search.orientation + 360, 180.0);

        std::vector<Found> found;
        // In the rake and Hough modes, marks edges already used by a fit so that the next attempt
        // looks for a different line.
        std::vector<std::vector<bool>> taken(lines.size());
        for (size_t k = 0; k < lines.size(); ++k) taken[k].assign(lineEdges[k].size(), false);
        const int wanted = std::max(0, search.numberOfLines);
        // Relies on the projection modes being numbered after the rake and Hough modes.
        const bool projection = search.searchMode >= kTavoUseFirstProjectionEdge;
        std::vector<Priv_EdgeInfoItem> projected;
        if (projection) {
            // The averaged profile of all lines, and its edges in order or by strength.
            size_t n = profiles[0].gradient.size();
            // Search lines clipped by the image can differ in length, so averaging goes only as
            // far as the shortest one.
            for (const Profile& p : profiles) n = std::min(n, p.gradient.size());
            // Copied from the first line for its distances and positions; only the distance of the
            // resulting edges is used further on.
            Profile mean = profiles[0];
            for (size_t i = 0; i < n; ++i) {
                double g = 0, v = 0;
                for (const Profile& p : profiles) g += p.gradient[i], v += p.value[i];
                mean.gradient[i] = g / profiles.size(), mean.value[i] = v / profiles.size();
            }
            // EdgesOf takes its length from the gradient, and every array it indexes must reach at
            // least that far.
            mean.gradient.resize(n), mean.value.resize(n), mean.distance.resize(n), mean.x.resize(n), mean.y.resize(n);
            projected = EdgesOf(mean, settings);
            if (search.searchMode == kTavoUseBestProjectionEdge)
                std::stable_sort(projected.begin(), projected.end(),
                                 [](const auto& a, const auto& b) { return a.magnitude > b.magnitude; });
        }
        // A rejected candidate uses up an attempt without adding a line, so eight spare attempts
        // are allowed: for 2 wanted lines the search stops after 10 at the latest.
        for (int attempt = 0; static_cast<int>(found.size()) < wanted && attempt < wanted + 8; ++attempt) {
            std::vector<TavoPoint> points;
            std::vector<std::pair<int, Priv_EdgeInfoItem>> sources;  // search line, edge
            if (projection) {
                if (static_cast<size_t>(attempt) >= projected.size()) break;
                // The averaged profile says about where the edge lies; on each search line the edge
                // nearest that place, within what the angle range allows, is the edge's point.
                const double at = projected[attempt].distance;
                const double spread = std::hypot(lines.back().start.x - lines.front().start.x,
                                                 lines.back().start.y - lines.front().start.y);
                // An edge tilted by the full angle range shifts by spread * tan(range) between the
                // outermost search lines; 2 pixels are added as slack. A spread of 50 and a range
                // of 10 degrees give about 8.8 + 2 = 10.8 pixels. The cap at 80 degrees keeps the
                // tangent from growing without bound near 90.
                const double window = spread * std::tan(std::min(search.angleRange, 80.0) * kPi / 180) + 2;
                for (size_t k = 0; k < lines.size(); ++k) {
                    int chosen = -1;
                    for (size_t e = 0; e < lineEdges[k].size(); ++e) {
                        const double apart = std::fabs(lineEdges[k][e].distance - at);
                        if (apart <= window && (chosen < 0 || apart < std::fabs(lineEdges[k][chosen].distance - at)))
                            chosen = static_cast<int>(e);
                    }
                    // A line with no edge in the window gives no point, which lowers the
                    // candidate's coverage.
                    if (chosen < 0) continue;
                    points.push_back(lineEdges[k][chosen].position);
                    sources.push_back({static_cast<int>(k), lineEdges[k][chosen]});
                }
            } else {
                for (size_t k = 0; k < lines.size(); ++k) {
                    int chosen = -1;
                    for (size_t e = 0; e < lineEdges[k].size(); ++e) {
                        if (taken[k][e]) continue;
                        if (search.searchMode == kTavoUseBestHoughLine) {
                            points.push_back(lineEdges[k][e].position);
                            sources.push_back({static_cast<int>(k), lineEdges[k][e]});
                            continue;
                        }
                        // The first free edge is taken to begin with; in the best-rake mode only a
                        // strictly stronger one replaces it, so the earlier of two equals stays.
                        if (chosen < 0 || (search.searchMode == kTavoUseBestRakeEdges &&
                                           lineEdges[k][e].magnitude > lineEdges[k][chosen].magnitude))
                            chosen = static_cast<int>(e);
                        if (search.searchMode == kTavoUseFirstRakeEdges) break;
                    }
                    if (chosen >= 0) {
                        points.push_back(lineEdges[k][chosen].position);
                        sources.push_back({static_cast<int>(k), lineEdges[k][chosen]});
                    }
                }
                if (search.searchMode == kTavoUseBestHoughLine && points.size() >= 2) {
                    const std::vector<int> voters =
                        HoughLine(points, expected, search.angleRange, search.angleTolerance, search.houghIterations);
                    std::vector<TavoPoint> kept;
                    std::vector<std::pair<int, Priv_EdgeInfoItem>> keptSources;
                    // Points and sources are filtered in the same order, because the indexes
                    // returned by the fit are used on both.
                    for (int v : voters) kept.push_back(points[v]), keptSources.push_back(sources[v]);
                    points = std::move(kept), sources = std::move(keptSources);
                }
            }
            if (points.size() < 2) break;
            Found candidate;
            candidate.line = FitLineRobustly(points, 1.5, 20);
            for (int u : candidate.line.used) {
                candidate.used.push_back(sources[u].second);
                if (candidate.lines.empty() || candidate.lines.back() != sources[u].first)
                    candidate.lines.push_back(sources[u].first);
                // Marking happens before the limits are tested, so the edges of a rejected
                // candidate are also out of the way and the next attempt doesn't repeat it. The
                // exact comparison of distances works because `sources` holds unchanged copies and
                // two edges of one line never share a distance.
                if (!projection) {
                    const auto& edges = lineEdges[sources[u].first];
                    for (size_t e = 0; e < edges.size(); ++e)
                        if (edges[e].distance == sources[u].second.distance) taken[sources[u].first][e] = true;
                }
            }
            const double angle = AngleOf(candidate.line.dx, candidate.line.dy);
            // With 8 of 10 search lines contributing, coverage is 80 percent and the score 800 out
            // of 1000.
            const double coverage = 100.0 * candidate.lines.size() / lines.size();
            const double score = 10 * coverage;
            double snr = 0;
            // The noise is taken as at least 1, so a line without any rejected peak doesn't divide
            // by zero: magnitude 40 over noise 8 counts 5, over noise 0 it counts 40.
            for (const auto& e : candidate.used) snr += e.magnitude / std::max(e.noisePeak, 1.0);
            snr /= candidate.used.size();
            if (AngleApart(angle, expected) > search.angleRange + 1e-9 || coverage < search.minimumCoverage ||
                score < search.minimumScore || score > search.maximumScore || snr < search.minimumSignalToNoise)
                continue;
            found.push_back(std::move(candidate));
        }

        // The outputs: the arrays the old elements own are freed first.
        RefillReport(*searchLines, sizeof(Priv_SearchLine), static_cast<int32_t>(lines.size()),
                     {static_cast<int32_t>(offsetof(Priv_SearchLine, report.edges)),
                      static_cast<int32_t>(offsetof(Priv_SearchLine, report.gradient))});
        for (size_t k = 0; k < lines.size(); ++k) {
            auto& element = static_cast<Priv_SearchLine*>(searchLines->data)[k];
            element.line = lines[k];
            // FillReport refuses null handles, so each element gets its arrays first, even where a
            // search line has no edges.
            element.report.edges = NewArray();
            element.report.gradient = NewArray();
            FillReport(profiles[k], lineEdges[k], element.report);
        }
        RefillReport(*straightEdges, sizeof(Priv_StraightEdge), static_cast<int32_t>(found.size()),
                     {static_cast<int32_t>(offsetof(Priv_StraightEdge, usedEdges))});
        for (size_t k = 0; k < found.size(); ++k) {
            auto& element = static_cast<Priv_StraightEdge*>(straightEdges->data)[k];
            const FittedLine& line = found[k].line;
            double low = 0, high = 0;
            for (size_t u = 0; u < found[k].used.size(); ++u) {
                const double t =
                    (found[k].used[u].position.x - line.x) * line.dx + (found[k].used[u].position.y - line.y) * line.dy;
                // The first edge sets both limits, so the extent doesn't wrongly include the
                // line's reference point at t = 0: positions 5, 12 and 9 give 5 to 12.
                low = u ? std::min(low, t) : t, high = u ? std::max(high, t) : t;
            }
            // The reported segment ends at the outermost edges used, projected onto the fitted
            // line, not at the border of the region.
            element.line = {{static_cast<float>(line.x + line.dx * low), static_cast<float>(line.y + line.dy * low)},
                            {static_cast<float>(line.x + line.dx * high), static_cast<float>(line.y + line.dy * high)}};
            // The calibrated fields start out as the pixel results, so they hold usable values
            // when there is no calibration; calibrationValid tells the two cases apart.
            element.angle = element.calibratedAngle = AngleOf(line.dx, line.dy);
            element.calibratedLine = element.line;
            element.calibrationValid = 0;
            if (const Calibration* calibration = FindCalibration(source)) {
                // The real-world line through the real-world places of its ends, and its angle there.
                const cv::Point2d a = calibration->toReal({element.line.start.x, element.line.start.y});
                const cv::Point2d b = calibration->toReal({element.line.end.x, element.line.end.y});
                element.calibratedLine = {{static_cast<float>(a.x), static_cast<float>(a.y)},
                                          {static_cast<float>(b.x), static_cast<float>(b.y)}};
                element.calibratedAngle = AngleOf(b.x - a.x, b.y - a.y);
                element.calibrationValid = 1;
            }
            element.score = 1000.0 * found[k].lines.size() / lines.size();
            element.straightness = line.residual;
            // The same ratio as in the acceptance test above; change both together, or the
            // reported value no longer matches the limit applied.
            double snr = 0;
            for (const auto& e : found[k].used) snr += e.magnitude / std::max(e.noisePeak, 1.0);
            element.averageSignalToNoise = snr / found[k].used.size();
            element.usedEdges = NewArray();
            ResizeHandle(*element.usedEdges, sizeof(Priv_EdgeInfoItem), static_cast<int32_t>(found[k].used.size()));
            std::copy(found[k].used.begin(), found[k].used.end(),
                      static_cast<Priv_EdgeInfoItem*>(element.usedEdges->data));
        }
        return 1;
    });
}
