// Shape detection on extracted curves: circles and ellipses fitted to curves by least squares, line
// segments from the polygons that approximate them, rectangles as the least rectangles around them. A shape's score is
// 1000 for curve points that lie on it exactly, less by their root-mean-square distance from it (0 at four pixels), and
// for circles and ellipses also by the share of the outline that the curve covers.
#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/analysis/analysis_common.h"
#include "libraries/hvvision/analysis/curve_extractor.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/handle/handles.h"
#include "libraries/hvvision/image/image.h"
#include "libraries/hvvision/matching/matching_common.h"

namespace hv {
namespace {

// Finds circles, ellipses, line segments and rectangles by fitting each shape to curves extracted
// from an image. The four exported functions hand a lambda to RunDetection, which checks the
// arguments and builds a Detection with the curves and the permitted angles. The lambda fits a
// shape to a curve, or to a run of its points, drops it if its size, orientation or score is out
// of bounds, and collects the rest. KeepBest then removes repeated finds, and the report is filled
// as the last step, best score first.
constexpr double kPi = 3.14159265358979323846;
constexpr double kWorstDistance = 4.0;  // pixels of root-mean-square distance that score 0
constexpr double kLineTolerance = 1.5;  // pixels by which a curve may leave a straight segment

// What the detectors share during one call. The image and options are held by reference, so a
// Detection must not outlive the arguments it was built from.
struct Detection {
    const TavoImage& image;
    const Priv_ShapeDetectionOptions& options;
    std::vector<ExtractedCurve> curves;
    std::vector<TavoRange> ranges;

    // Dereferences the options at once, so they must not be null; RunDetection checks that before
    // it gets here.
    Detection(const TavoImage* source, const Priv_ShapeDetectionOptions* o, const TavoROI* roi)
        : image(ImageArgument(source)), options(*o) {
        Require(o->curveOptions != nullptr && std::isfinite(o->minimumMatchScore) && o->minimumMatchScore >= 0,
                kTavoErrorInvalidParameter);
        ranges = AngleRangesOf(o->angleRanges);
        curves = ExtractCurves(GreyValues(image), RoiMaskOf(image, roi), ExtractorOptionsOf(*o->curveOptions));
    }

    // An orientation (0 <= a < 180) in a range of orientations, each taken modulo a half turn.
    bool Oriented(double degrees) const {
        // Without any ranges, all orientations are accepted.
        if (ranges.empty()) return true;
        for (const TavoRange& r : ranges)
            for (int turn = -3; turn <= 3; ++turn) {
                // Shifting by half turns lets a range cross 0 or 180: for 170 to 190, an
                // orientation of 5 matches as 185. With up to three turns either way, range values
                // from -540 to just under 720 can be met.
                const double a = degrees + 180.0 * turn;
                if (a >= r.minimum && a <= r.maximum) return true;
            }
        return false;
    }
    // The limit is inclusive, so with a minimum of 0 even a shape that scores 0 is reported.
    bool Scored(double score) const { return score >= options.minimumMatchScore; }
};

// The score falls linearly with the distance and is scaled by the coverage: rms 1 with coverage
// 0.5 gives 1000 * 0.5 * 0.75 = 375. Distances beyond 4 stay at 0 instead of going negative.
double ScoreOf(double rms, double coverage = 1.0) {
    return 1000.0 * std::clamp(coverage, 0.0, 1.0) * std::max(0.0, 1.0 - rms / kWorstDistance);
}

double Orientation(double dx, double dy) {  // counter-clockwise on screen: y grows downwards
    // A line has no sense of direction, so opposite vectors must give one angle: (1, 1) gives -45
    // and becomes 135, and (-1, -1) gives 135 directly. The second loop has to follow the first,
    // since a tiny negative angle plus 180 can round to exactly 180, which must become 0.
    double a = std::atan2(-dy, dx) * 180.0 / kPi;
    while (a < 0) a += 180.0;
    while (a >= 180.0) a -= 180.0;
    return a;
}

// Both limits are inclusive. NaN fails the comparisons, so a failed measurement is rejected.
bool Within(double value, double low, double high) { return value >= low && value <= high; }

// Two finds of one shape (the curves on either side of a thin outline): the better is kept.
template <class Record, class Same>
void KeepBest(std::vector<Record>& found, Same same) {
    // Sorting by falling score makes the first find of a shape the best one, and it also sets the
    // order of the report. A find is compared with those already kept, not with dropped ones: if B
    // is dropped for A, a C that resembles B but not A stays.
    std::sort(found.begin(), found.end(), [](const Record& a, const Record& b) { return a.score > b.score; });
    std::vector<Record> kept;
    for (const Record& r : found)
        if (std::none_of(kept.begin(), kept.end(), [&](const Record& k) { return same(r, k); })) kept.push_back(r);
    found = kept;
}

// Copies finished records into the report in one go, so Record must be exactly the report's item
// type. Rectangles take their own path, because each of their records needs a handle allocated for
// its corners.
template <class Record>
void WriteRecords(TavoHandle* report, const std::vector<Record>& records, std::initializer_list<int32_t> nested = {}) {
    RefillReport(*report, sizeof(Record), static_cast<int32_t>(records.size()), nested);
    std::copy(records.begin(), records.end(), static_cast<Record*>(report->data));
}

// OpenCV's fitting functions take float points, not double. Order and number stay the same, so an
// index into the result is also an index into the curve.
std::vector<cv::Point2f> FloatPoints(const ExtractedCurve& curve) {
    std::vector<cv::Point2f> points;
    for (const cv::Point2d& p : curve.points) points.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    return points;
}

// The share of the directions around a centre that the points reach, in 64 sectors.
double Coverage(const std::vector<cv::Point2d>& points, double cx, double cy) {
    std::vector<bool> seen(64, false);
    for (const cv::Point2d& p : points) {
        // Adding pi moves the angle to 0 through 2 pi, so a point directly right of the centre
        // falls in sector 32. An angle of exactly 2 pi would give sector 64, which the min below
        // folds into 63.
        const double a = std::atan2(p.y - cy, p.x - cx) + kPi;
        seen[std::min(63, static_cast<int>(a / (2 * kPi) * 64))] = true;
    }
    // A point marks a single sector, so short curves are limited by their length: 16 points reach
    // at most 16 / 64 = 0.25, even when they surround the centre.
    return std::count(seen.begin(), seen.end(), true) / 64.0;
}

// ---- Circles and ellipses ----

// The distance of a point from an ellipse, near enough for scoring: along the ray from the centre.
double EllipseDistance(const cv::RotatedRect& e, const cv::Point2d& p) {
    const double t = e.angle * kPi / 180.0, c = std::cos(t), s = std::sin(t);
    const double dx = p.x - e.center.x, dy = p.y - e.center.y;
    // Turns the offset into the ellipse's own axes, u along the rectangle's width and v along its
    // height. The width and angle must therefore come from the same unswapped RotatedRect.
    const double u = dx * c + dy * s, v = -dx * s + dy * c;
    const double a = e.size.width / 2.0, b = e.size.height / 2.0;
    const double rho = std::hypot(u, v);
    // The centre has no ray to follow and would lead to a division by zero, so the shorter half
    // axis, its true distance from the outline, is returned.
    if (rho == 0) return std::min(a, b);
    // The ellipse's radius in the direction of the point. With half axes a = 10 and b = 5, a point
    // at u = 0, v = 7 gives a radius of 5 and so a distance of 2.
    const double onEllipse = 1.0 / std::sqrt((u * u) / (a * a * rho * rho) + (v * v) / (b * b * rho * rho));
    return std::fabs(rho - onEllipse);
}

// The frame of the four detections: the arguments checked, the curves extracted, then the body.
template <class Descriptor, class Body>
int32_t RunDetection(const TavoImage* image, const Descriptor* descriptor, const Priv_ShapeDetectionOptions* options,
                     const TavoROI* roi, TavoHandle* report, Body body) {
    return Guarded(0, [&] {
        // The null checks must come first, as the next lines dereference the report and the
        // options.
        Require(descriptor != nullptr && options != nullptr && report != nullptr, kTavoErrorInvalidParameter);
        CheckHandle(*report);
        // The Detection is a temporary that lives until the body returns, so a body may use it
        // freely but must not keep a reference to it.
        body(Detection(image, options, roi));
        return 1;
    });
}

}  // namespace
}  // namespace hv

using namespace hv;

int32_t HV_CALL tavoPrivDetectCircles(const TavoImage* image, const Priv_CircleDescriptor* descriptor,
                                      const Priv_ShapeDetectionOptions* options, const TavoROI* roi,
                                      TavoHandle* report) {
    return RunDetection(image, descriptor, options, roi, report, [&](const Detection& d) {
        std::vector<Priv_CircleMatchReportItem> found;
        for (const ExtractedCurve& curve : d.curves) {
            double cx, cy, r, rms;
            // FitCircle is tested first, since the radius is meaningful just when the fit
            // succeeds.
            if (!FitCircle(curve.points, cx, cy, r, rms) || !Within(r, descriptor->minRadius, descriptor->maxRadius))
                continue;
            const double score = ScoreOf(rms, Coverage(curve.points, cx, cy));
            if (d.Scored(score)) found.push_back({{static_cast<float>(cx), static_cast<float>(cy)}, r, score});
        }
        // Two circles are the same when their centres are closer than half the larger radius and
        // their radii differ by less than a quarter of it. Radii 20 and 18 around nearly one
        // centre merge (2 < 5), while concentric circles of 20 and 12 both stay (8 is not below
        // 5).
        KeepBest(found, [](const auto& a, const auto& b) {
            return std::hypot(a.position.x - b.position.x, a.position.y - b.position.y) <
                       std::max(a.radius, b.radius) / 2 &&
                   std::fabs(a.radius - b.radius) < std::max(a.radius, b.radius) / 4;
        });
        WriteRecords(report, found);
    });
}

int32_t HV_CALL tavoPrivDetectEllipses(const TavoImage* image, const Priv_EllipseDescriptor* descriptor,
                                       const Priv_ShapeDetectionOptions* options, const TavoROI* roi,
                                       TavoHandle* report) {
    return RunDetection(image, descriptor, options, roi, report, [&](const Detection& d) {
        std::vector<Priv_EllipseMatchReportItem> found;
        for (const ExtractedCurve& curve : d.curves) {
            // fitEllipse needs at least five points and raises an error below that, so short
            // curves must be skipped before the call.
            if (curve.points.size() < 8) continue;
            const cv::RotatedRect e = cv::fitEllipse(FloatPoints(curve));
            double major = e.size.width / 2.0, minor = e.size.height / 2.0, angle = e.angle;
            // The angle belongs to the width side. If the height is the longer one, the major axis
            // lies a quarter turn further: width 10, height 30 and angle 20 become major 15, minor
            // 5 and angle 110.
            if (minor > major) std::swap(major, minor), angle += 90;
            if (!std::isfinite(major) || !Within(major, descriptor->minMajorRadius, descriptor->maxMajorRadius) ||
                !Within(minor, descriptor->minMinorRadius, descriptor->maxMinorRadius))
                continue;
            // fitEllipse's angle turns clockwise on screen from the x axis
            const double orientation = Orientation(std::cos(angle * kPi / 180.0), std::sin(angle * kPi / 180.0));
            if (!d.Oriented(orientation)) continue;
            double sum = 0;
            // Measures against e as fitted, not against the swapped major, minor and angle.
            for (const cv::Point2d& p : curve.points) sum += std::pow(EllipseDistance(e, p), 2);
            const double score =
                ScoreOf(std::sqrt(sum / curve.points.size()), Coverage(curve.points, e.center.x, e.center.y));
            if (d.Scored(score)) found.push_back({{e.center.x, e.center.y}, orientation, major, minor, score});
        }
        // The centre distance is judged by the minor radius, so that flat ellipses lying side by
        // side stay apart. Minor radii and orientations are not compared with each other.
        KeepBest(found, [](const auto& a, const auto& b) {
            return std::hypot(a.position.x - b.position.x, a.position.y - b.position.y) <
                       std::max(a.minorRadius, b.minorRadius) / 2 &&
                   std::fabs(a.majorRadius - b.majorRadius) < std::max(a.majorRadius, b.majorRadius) / 4;
        });
        WriteRecords(report, found);
    });
}

int32_t HV_CALL tavoPrivDetectLines(const TavoImage* image, const Priv_LineDescriptor* descriptor,
                                    const Priv_ShapeDetectionOptions* options, const TavoROI* roi, TavoHandle* report) {
    return RunDetection(image, descriptor, options, roi, report, [&](const Detection& d) {
        std::vector<Priv_LineMatchReportItem> found;
        for (const ExtractedCurve& curve : d.curves) {
            const std::vector<cv::Point2f> points = FloatPoints(curve);
            if (points.size() < 2) continue;
            // the corners of the polygon that follows the curve, as indexes into its points
            std::vector<int> corners;
            std::vector<cv::Point2f> polygon;
            // The polygon's corners are a subset of the input points, unchanged, which is why the
            // exact search below can turn them back into indexes.
            cv::approxPolyDP(points, polygon, kLineTolerance, curve.closed);
            for (const cv::Point2f& corner : polygon)
                corners.push_back(static_cast<int>(std::find(points.begin(), points.end(), corner) - points.begin()));
            // The polygon of a closed curve may start at any point, so the indexes are sorted to
            // make neighbours enclose consecutive runs.
            std::sort(corners.begin(), corners.end());
            // Closes the loop by repeating the first corner one lap later: with 100 points and
            // corners 10, 40 and 80, the added 110 gives a last run from 80 to 110, which the
            // modulo below reads as 80 to 99 and then 0 to 10.
            if (curve.closed && !corners.empty()) corners.push_back(corners.front() + static_cast<int>(points.size()));
            for (size_t k = 0; k + 1 < corners.size(); ++k) {
                std::vector<cv::Point2f> run;
                for (int i = corners[k]; i <= corners[k + 1]; ++i) run.push_back(points[i % points.size()]);
                // Two corners with the same index give a run of one point, which defines no line.
                if (run.size() < 2) continue;
                cv::Vec4f fitted;
                cv::fitLine(run, fitted, cv::DIST_L2, 0, 0.01, 0.01);
                // fitLine returns a unit direction and a point on the line, so the projections
                // below are already in pixels.
                const cv::Point2d dir(fitted[0], fitted[1]), on(fitted[2], fitted[3]);
                double first = 1e300, last = -1e300, sum = 0;
                for (const cv::Point2f& p : run) {
                    const double t = (p.x - on.x) * dir.x + (p.y - on.y) * dir.y;
                    first = std::min(first, t), last = std::max(last, t);
                    // The perpendicular distance, for the score, while t is the position along the
                    // line. With direction (1, 0) through (5, 5), the point (8, 6) has t = 3 and n
                    // = 1.
                    const double n = -(p.x - on.x) * dir.y + (p.y - on.y) * dir.x;
                    sum += n * n;
                }
                const double length = last - first;
                if (!Within(length, descriptor->minLength, descriptor->maxLength)) continue;
                const double orientation = Orientation(dir.x, dir.y);
                if (!d.Oriented(orientation)) continue;
                const double score = ScoreOf(std::sqrt(sum / run.size()));
                if (!d.Scored(score)) continue;
                // The reported ends are the outermost projections on the fitted line, so they need
                // not coincide with points of the curve.
                const cv::Point2d a = on + dir * first, b = on + dir * last;
                found.push_back({{static_cast<float>(a.x), static_cast<float>(a.y)},
                                 {static_cast<float>(b.x), static_cast<float>(b.y)},
                                 length,
                                 orientation,
                                 score});
            }
        }
        // The direction of a fitted line is arbitrary, so two finds of one segment may have start
        // and end exchanged; both pairings are tried, with each end less than 3 pixels from its
        // partner.
        KeepBest(found, [](const auto& a, const auto& b) {
            const auto near = [](const TavoPoint& p, const TavoPoint& q) {
                return std::hypot(p.x - q.x, p.y - q.y) < 3;
            };
            return (near(a.startPoint, b.startPoint) && near(a.endPoint, b.endPoint)) ||
                   (near(a.startPoint, b.endPoint) && near(a.endPoint, b.startPoint));
        });
        WriteRecords(report, found);
    });
}

int32_t HV_CALL tavoPrivDetectRectangles(const TavoImage* image, const Priv_RectangleDescriptor* descriptor,
                                         const Priv_ShapeDetectionOptions* options, const TavoROI* roi,
                                         TavoHandle* report) {
    return RunDetection(image, descriptor, options, roi, report, [&](const Detection& d) {
        // Candidates keep their corners in a plain vector, so that handles are allocated just for
        // the rectangles that survive KeepBest.
        struct Found {
            std::vector<cv::Point2f> corners;
            double orientation, width, height, score;
        };
        std::vector<Found> found;
        for (const ExtractedCurve& curve : d.curves) {
            if (curve.points.size() < 8) continue;
            const std::vector<cv::Point2f> points = FloatPoints(curve);
            const cv::RotatedRect box = cv::minAreaRect(points);
            cv::Point2f vertices[4];
            box.points(vertices);
            const cv::Point2f side1 = vertices[1] - vertices[0], side2 = vertices[2] - vertices[1];
            const double l1 = cv::norm(side1), l2 = cv::norm(side2);
            // Width is the shorter side whatever the rotation: a box of 40 by 20 has width 20 and
            // height 40, and the descriptor's limits apply to these values.
            const double width = std::min(l1, l2), height = std::max(l1, l2);
            if (!Within(width, descriptor->minWidth, descriptor->maxWidth) ||
                !Within(height, descriptor->minHeight, descriptor->maxHeight))
                continue;
            // The orientation is that of the longer side; for equal sides the first one is used.
            const cv::Point2f longer = l1 >= l2 ? side1 : side2;
            const double orientation = Orientation(longer.x, longer.y);
            if (!d.Oriented(orientation)) continue;
            std::vector<cv::Point2f> corners(vertices, vertices + 4);
            // the corners of the curve are rounded: the tenth of its points farthest from the sides is
            // left out of the score
            std::vector<double> squares;
            // pointPolygonTest gives a signed distance, positive inside; squaring removes the
            // sign.
            for (const cv::Point2f& p : points) squares.push_back(std::pow(cv::pointPolygonTest(corners, p, true), 2));
            std::sort(squares.begin(), squares.end());
            // After the ascending sort the largest distances are at the end, so shrinking drops
            // them: 57 points lose 5 and keep 52. With at least 8 points the list cannot become
            // empty.
            squares.resize(squares.size() - squares.size() / 10);
            double sum = 0;
            for (double square : squares) sum += square;
            const double score = ScoreOf(std::sqrt(sum / squares.size()));
            if (d.Scored(score)) found.push_back({corners, orientation, width, height, score});
        }
        KeepBest(found, [](const Found& a, const Found& b) {
            // Corners 0 and 2 are diagonally opposite, so their midpoint is the centre. Sizes are
            // not compared: of two nested rectangles around one centre, the better scored one is
            // kept.
            const cv::Point2f ca = (a.corners[0] + a.corners[2]) * 0.5f, cb = (b.corners[0] + b.corners[2]) * 0.5f;
            return cv::norm(ca - cb) < std::min(a.width, b.width) / 2;
        });
        constexpr int32_t kCorners = offsetof(Priv_RectangleMatchReportItem, corners);
        RefillReport(*report, sizeof(Priv_RectangleMatchReportItem), static_cast<int32_t>(found.size()), {kCorners});
        // The data pointer is read after the refill, so that it refers to the new records.
        auto* records = static_cast<Priv_RectangleMatchReportItem*>(report->data);
        for (size_t i = 0; i < found.size(); ++i) {
            TavoHandle* corners = nullptr;
            Require(tavoPrivHandleAllocate(&corners) == kTavoHandleOk, kTavoErrorMemoryFull);
            tavoPrivHandleInit(corners);
            // The handle goes into its record before it is resized, so if the resize fails it can
            // still be reached through the report.
            records[i].corners = corners;
            ResizeHandle(*corners, sizeof(TavoPoint), 4);
            for (int k = 0; k < 4; ++k)
                static_cast<TavoPoint*>(corners->data)[k] = {found[i].corners[k].x, found[i].corners[k].y};
            records[i].orientation = found[i].orientation;
            records[i].width = found[i].width;
            records[i].height = found[i].height;
            records[i].score = found[i].score;
        }
    });
}
