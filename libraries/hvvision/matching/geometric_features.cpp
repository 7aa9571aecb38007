// Geometric features of curves: closed curves with the circles, ellipses and rectangles among them,
// arcs of constant curvature, and the line segments of the polygons that approximate the curves with
// the corners, legs and parallel pairs that they make. The numbers of each type are laid out in
// docs/geometric-features.md.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/analysis/analysis_common.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/handle/handles.h"
#include "libraries/hvvision/matching/geometric_template.h"
#include "libraries/hvvision/matching/matching_common.h"

namespace hv {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRoundness = 0.06;  // root-mean-square distance from a fitted circle, as a share of its radius
constexpr double kLeastCornerTurn = 30, kMostCornerTurn = 150;  // degrees between the arms of a corner
constexpr double kParallel = 5;                                 // degrees within which lines are parallel
constexpr size_t kMostPairedLines = 48;                         // lines considered for pairs, longest first
// The least share of the smallest rectangle about a closed curve that a rectangle's curve (its hull)
// fills: an ellipse fills pi / 4 of it, a rectangle all but the corners that its pixels cut.
constexpr double kRectangleFill = 0.92;

double Degrees(double radians) { return radians * 180.0 / kPi; }
double Direction(double dx, double dy) {  // counter-clockwise on screen, 0 <= a < 360
    double a = Degrees(std::atan2(-dy, dx));
    return a < 0 ? a + 360 : a;
}
double Orientation(double dx, double dy) { return std::fmod(Direction(dx, dy), 180.0); }
double OrientationDifference(double a, double b) {
    const double d = std::fabs(std::fmod(a - b + 360.0, 180.0));
    return std::min(d, 180 - d);
}

struct Segment {
    cv::Point2d a, b;
    double Length() const { return cv::norm(b - a); }
    double Orientation() const { return hv::Orientation(b.x - a.x, b.y - a.y); }
    cv::Point2d Middle() const { return (a + b) * 0.5; }
};

std::vector<cv::Point2f> Floats(const std::vector<cv::Point2d>& points) {
    std::vector<cv::Point2f> out;
    for (const cv::Point2d& p : points) out.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    return out;
}

// The line fitted to the curve's points from `first` to `last` (indices, cyclic on a closed curve),
// leaving out the few next to either end, where a corner of pixels rounds the side off: a point on
// it and its unit direction.
struct FittedSide {
    cv::Point2d point, direction;
};
FittedSide FitSide(const std::vector<cv::Point2d>& points, size_t first, size_t last) {
    const size_t n = points.size();
    const size_t count = (last + n - first) % n + 1;
    const size_t trim = count >= 9 ? 2 : count >= 5 ? 1 : 0;
    std::vector<cv::Point2f> side;
    for (size_t k = trim; k + trim < count; ++k) {
        const cv::Point2d& p = points[(first + k) % n];
        side.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    }
    cv::Vec4f line;
    cv::fitLine(side, line, cv::DIST_L2, 0, 0.01, 0.01);
    return {{line[2], line[3]}, {line[0], line[1]}};
}

// Where two fitted sides cross; false when they are too near parallel to tell.
bool Crossing(const FittedSide& a, const FittedSide& b, cv::Point2d& at) {
    const double denominator = a.direction.cross(b.direction);
    if (std::fabs(denominator) < std::sin(kLeastCornerTurn / 3 * kPi / 180)) return false;
    const double t = (b.point - a.point).cross(b.direction) / denominator;
    at = a.point + a.direction * t;
    return true;
}

cv::Point2d Foot(const FittedSide& side, const cv::Point2d& p) {
    return side.point + side.direction * side.direction.dot(p - side.point);
}

// The polygon of a curve: its vertices where the curve leaves the straight line by more than the
// tolerance. Each side is then the line fitted to the curve's points along it, and each vertex the
// crossing of its two sides (an end of an open curve the foot of its last point on its side), so that
// the corners that pixels cut off neither turn nor shorten the sides.
std::vector<cv::Point2d> Polygon(const FeatureCurve& curve, double tolerance) {
    std::vector<cv::Point2f> approx;
    const std::vector<cv::Point2f> points = Floats(curve.points);
    cv::approxPolyDP(points, approx, std::max(0.5, tolerance), curve.closed);
    std::vector<cv::Point2d> out;
    std::vector<size_t> at;  // the curve point of each vertex
    for (const cv::Point2f& p : approx) {
        out.emplace_back(p.x, p.y);
        at.push_back(static_cast<size_t>(std::find(points.begin(), points.end(), p) - points.begin()));
    }
    const size_t n = out.size();
    if (n < 2 || std::find(at.begin(), at.end(), points.size()) != at.end()) return out;
    const size_t sides = curve.closed ? n : n - 1;
    if (curve.closed && n < 3) return out;
    std::vector<FittedSide> fitted;
    for (size_t i = 0; i < sides; ++i) fitted.push_back(FitSide(curve.points, at[i], at[(i + 1) % n]));
    std::vector<cv::Point2d> refined = out;
    for (size_t i = 0; i < n; ++i) {
        const bool open = !curve.closed;
        if (open && i == 0) {
            refined[i] = Foot(fitted.front(), out[i]);
        } else if (open && i == n - 1) {
            refined[i] = Foot(fitted.back(), out[i]);
        } else {
            cv::Point2d crossing;
            if (Crossing(fitted[(i + sides - 1) % sides], fitted[i], crossing) && cv::norm(crossing - out[i]) <= 3)
                refined[i] = crossing;
        }
    }
    return refined;
}

bool Selected(const Priv_GeometricFeatureTypeOptions* types, int32_t type) {
    if (types == nullptr) return true;
    const int32_t flags[] = {0,
                             types->circles,
                             types->ellipses,
                             types->constCurves,
                             types->rectangles,
                             types->legs,
                             types->corners,
                             types->parallelLinePairs,
                             types->pairsOfParallelLinePairs,
                             types->lines,
                             types->closedCurves};
    return type > 0 && type <= 10 && flags[type] != 0;
}

class Collector {
  public:
    Collector(const FeatureLimits& limits, const Priv_GeometricFeatureTypeOptions* types)
        : limits_(limits), types_(types) {}

    void Curve(const FeatureCurve& curve) {
        if (curve.points.size() < 3) return;
        // a circle, an ellipse or an arc is round: the polygon that follows it has no true sides or corners
        if (curve.closed ? Closed(curve) : Arc(curve)) return;
        const std::vector<cv::Point2d> polygon = Polygon(curve, limits_.maximumDistanceFromLine);
        const size_t n = polygon.size();
        const size_t sides = curve.closed ? n : n - 1;
        std::vector<Segment> segments;
        for (size_t i = 0; i < sides; ++i) segments.push_back({polygon[i], polygon[(i + 1) % n]});
        for (const Segment& s : segments)
            if (s.Length() >= limits_.minimumLineLength) {
                lines_.push_back(s);
                Add(kTavoLineFeature, {s.a.x, s.a.y, s.b.x, s.b.y, s.Length(), s.Orientation()});
            }
        // corners between neighbouring sides, and legs: the long arms of corners
        for (size_t i = 0; i + (curve.closed ? 0 : 1) < segments.size(); ++i) {
            const Segment& in = segments[i];
            const Segment& out = segments[(i + 1) % segments.size()];
            if (&in == &out) break;
            const double armIn = Direction(in.a.x - in.b.x, in.a.y - in.b.y);
            const double armOut = Direction(out.b.x - out.a.x, out.b.y - out.a.y);
            double opening = std::fabs(armIn - armOut);
            if (opening > 180) opening = 360 - opening;
            if (opening < kLeastCornerTurn || opening > kMostCornerTurn) continue;
            if (in.Length() < limits_.minimumLineLength / 2 || out.Length() < limits_.minimumLineLength / 2) continue;
            const cv::Point2d v = in.b;
            Add(kTavoCornerFeature, {v.x, v.y, armIn, armOut});
            for (const Segment* arm : {&in, &out})
                if (arm->Length() >= limits_.minimumLineLength) {
                    const cv::Point2d end = arm == &in ? in.a : out.b;
                    Add(kTavoLegFeature, {v.x, v.y, end.x, end.y, arm->Length()});
                }
        }
    }

    std::vector<GeometricFeature> Finish() {
        Pairs();
        return std::move(found_);
    }

  private:
    void Add(int32_t type, std::vector<double> data) {
        if (Selected(types_, type)) found_.push_back({type, std::move(data)});
    }

    // Adds the features of a closed curve; true when it is round.
    bool Closed(const FeatureCurve& curve) {
        const std::vector<cv::Point2f> points = Floats(curve.points);
        const cv::Moments m = cv::moments(points);
        const double perimeter = cv::arcLength(points, true);
        if (m.m00 != 0) Add(kTavoClosedCurveFeature, {m.m10 / m.m00, m.m01 / m.m00, perimeter, std::fabs(m.m00)});
        double cx = 0, cy = 0, r = 0, rms = 0;
        const bool round = FitCircle(curve.points, cx, cy, r, rms) && rms <= kRoundness * r + 0.5;
        if (round && r >= limits_.minimumRadius) {
            Add(kTavoCircleFeature, {cx, cy, r});
            return true;
        }
        cv::Point2d corners[4];
        if (Rectangle(curve, corners)) {
            const double side1 = cv::norm(corners[1] - corners[0]), side2 = cv::norm(corners[2] - corners[1]);
            const double width = std::min(side1, side2), height = std::max(side1, side2);
            if (width >= limits_.minimumRectangleLength && width / height >= limits_.minimumRectangleAspectRatio) {
                const cv::Point2d centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25;
                const Segment longer =
                    side1 >= side2 ? Segment{corners[0], corners[1]} : Segment{corners[1], corners[2]};
                Add(kTavoRectangleFeature, {centre.x, centre.y, width, height, longer.Orientation()});
            }
            return false;  // a rectangle is no ellipse
        }
        if (points.size() >= 5) {
            const cv::RotatedRect e = cv::fitEllipse(points);
            const double major = std::max(e.size.width, e.size.height) / 2,
                         minor = std::min(e.size.width, e.size.height) / 2;
            // the ellipse must follow the curve: its area agrees with the curve's
            if (minor >= limits_.minimumRadius &&
                std::fabs(kPi * major * minor - std::fabs(m.m00)) < 0.08 * kPi * major * minor) {
                const double axis =
                    e.size.width >= e.size.height ? e.angle : e.angle + 90;  // degrees clockwise on screen
                Add(kTavoEllipseFeature, {e.center.x, e.center.y, major, minor, std::fmod(360 - axis, 180.0)});
                return true;
            }
        }
        return false;
    }

    // Whether a closed curve is a rectangle, with its corners in order when it is: its hull fills the
    // smallest rectangle about it but for the corners that pixels cut (the hull, so that the steps of
    // a turned side of pixels count as the side), and the curve stays near that rectangle's outline
    // all round. The sides are the lines fitted to the curve's points along each side of that
    // rectangle, away from its corners, and the corners their crossings.
    bool Rectangle(const FeatureCurve& curve, cv::Point2d corners[4]) const {
        const std::vector<cv::Point2f> points = Floats(curve.points);
        const cv::RotatedRect box = cv::minAreaRect(points);
        const double shorter = std::min(box.size.width, box.size.height);
        std::vector<cv::Point2f> hull;
        cv::convexHull(points, hull);
        if (shorter < 2 || cv::contourArea(hull) < kRectangleFill * box.size.area()) return false;
        cv::Point2f vertices[4];
        box.points(vertices);
        const double near = std::max(1.0, limits_.maximumDistanceFromLine);
        std::vector<cv::Point2f> along[4];
        for (const cv::Point2f& p : points) {
            int side = 0;
            double nearest = 0, position = 0, length = 0;
            for (int k = 0; k < 4; ++k) {
                const cv::Point2d a = vertices[k], b = vertices[(k + 1) % 4], q = p;
                const double l = cv::norm(b - a);
                const cv::Point2d u = (b - a) / l;
                const double d = std::fabs(u.cross(q - a));
                if (k == 0 || d < nearest) side = k, nearest = d, position = u.dot(q - a), length = l;
            }
            if (nearest > near) return false;  // a notch or a bulge: no rectangle
            // Points within a corner's reach lie on both sides and on neither's line.
            const double reach = std::min(3.0, length / 4);
            if (position >= reach && position <= length - reach) along[side].push_back(p);
        }
        FittedSide sides[4];
        for (int k = 0; k < 4; ++k) {
            const cv::Point2d a = vertices[k], b = vertices[(k + 1) % 4];
            sides[k] = {a, (b - a) / cv::norm(b - a)};
            if (along[k].size() >= 2) {
                cv::Vec4f line;
                cv::fitLine(along[k], line, cv::DIST_L2, 0, 0.01, 0.01);
                sides[k] = {{line[2], line[3]}, {line[0], line[1]}};
            }
        }
        for (int k = 0; k < 4; ++k)
            if (!Crossing(sides[(k + 3) % 4], sides[k], corners[k])) return false;
        return true;
    }

    // An open curve of constant curvature: a circle fits it closely and a line does not. True when it
    // is one.
    bool Arc(const FeatureCurve& curve) {
        double cx = 0, cy = 0, r = 0, rms = 0;
        if (!FitCircle(curve.points, cx, cy, r, rms) || r < limits_.minimumRadius || rms > kRoundness * r + 0.5)
            return false;
        const cv::Point2d first = curve.points.front(), last = curve.points.back(),
                          middle = curve.points[curve.points.size() / 2];
        const Segment chord{first, last};
        const double sagitta = std::fabs((last - first).cross(middle - first)) / std::max(chord.Length(), 1e-9);
        if (sagitta <= limits_.maximumDistanceFromLine) return false;
        double start = Direction(first.x - cx, first.y - cy), end = Direction(last.x - cx, last.y - cy);
        // counter-clockwise from start to end, through the middle
        const double through = Direction(middle.x - cx, middle.y - cy);
        auto ahead = [](double from, double to) { return std::fmod(to - from + 720.0, 360.0); };
        if (ahead(start, through) > ahead(start, end)) std::swap(start, end);
        Add(kTavoConstCurveFeature, {cx, cy, r, start, end});
        return true;
    }

    void Pairs() {
        std::sort(lines_.begin(), lines_.end(),
                  [](const Segment& a, const Segment& b) { return a.Length() > b.Length(); });
        if (lines_.size() > kMostPairedLines) lines_.resize(kMostPairedLines);
        struct Pair {
            cv::Point2d centre;
            double orientation, distance;
        };
        std::vector<Pair> pairs;
        for (size_t i = 0; i < lines_.size(); ++i)
            for (size_t j = i + 1; j < lines_.size(); ++j) {
                const Segment& a = lines_[i];
                const Segment& b = lines_[j];
                if (OrientationDifference(a.Orientation(), b.Orientation()) > kParallel) continue;
                const cv::Point2d u = (a.b - a.a) / a.Length();
                const double distance = std::fabs(u.cross(b.Middle() - a.a));
                if (distance < 2) continue;  // the two sides of one thin line
                // they overlap along their direction
                const double t1 = u.dot(b.a - a.a), t2 = u.dot(b.b - a.a);
                if (std::max(t1, t2) < 0 || std::min(t1, t2) > a.Length()) continue;
                Add(kTavoParallelLinePairFeature,
                    {a.a.x, a.a.y, a.b.x, a.b.y, b.a.x, b.a.y, b.b.x, b.b.y, distance, a.Orientation()});
                pairs.push_back({(a.Middle() + b.Middle()) * 0.5, a.Orientation(), distance});
            }
        for (size_t i = 0; i < pairs.size(); ++i)
            for (size_t j = i + 1; j < pairs.size(); ++j) {
                const double between = OrientationDifference(pairs[i].orientation, pairs[j].orientation);
                if (between < kLeastCornerTurn) continue;
                const cv::Point2d centre = (pairs[i].centre + pairs[j].centre) * 0.5;
                Add(kTavoPairOfParallelLinePairsFeature, {centre.x, centre.y, pairs[i].orientation, pairs[i].distance,
                                                          pairs[j].orientation, pairs[j].distance, between});
            }
    }

    FeatureLimits limits_;
    const Priv_GeometricFeatureTypeOptions* types_;
    std::vector<Segment> lines_;
    std::vector<GeometricFeature> found_;
};

// What the numbers of each type are: p a point (x then y), l a length, q an area, d a direction
// (0 <= d < 360), o an orientation (0 <= o < 180), n a number that a similarity keeps.
const char* LayoutOfType(int32_t type) {
    switch (type) {
        case kTavoCircleFeature:
            return "pl";
        case kTavoEllipseFeature:
            return "pllo";
        case kTavoConstCurveFeature:
            return "pldd";
        case kTavoRectangleFeature:
            return "pllo";
        case kTavoLegFeature:
            return "ppl";
        case kTavoCornerFeature:
            return "pdd";
        case kTavoParallelLinePairFeature:
            return "pppplo";
        case kTavoPairOfParallelLinePairsFeature:
            return "pololn";
        case kTavoLineFeature:
            return "pplo";
        case kTavoClosedCurveFeature:
            return "plq";
        default:
            return "";
    }
}

}  // namespace

std::vector<GeometricFeature> FeaturesOfCurves(const std::vector<FeatureCurve>& curves, const FeatureLimits& limits,
                                               const Priv_GeometricFeatureTypeOptions* types) {
    Collector collector(limits, types);
    for (const FeatureCurve& curve : curves) collector.Curve(curve);
    return collector.Finish();
}

GeometricFeature PlacedFeature(const GeometricFeature& feature, double originX, double originY, double x, double y,
                               double degrees, double scale) {
    GeometricFeature placed = feature;
    const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
    size_t at = 0;
    for (const char* kind = LayoutOfType(feature.type); *kind && at < placed.data.size(); ++kind) {
        double& v = placed.data[at];
        switch (*kind) {
            case 'p': {
                if (at + 1 >= placed.data.size()) return placed;
                const double u = (placed.data[at] - originX) * scale, w = (placed.data[at + 1] - originY) * scale;
                placed.data[at] = x + u * c + w * s;
                placed.data[at + 1] = y - u * s + w * c;
                ++at;
                break;
            }
            case 'l':
                v *= scale;
                break;
            case 'q':
                v *= scale * scale;
                break;
            case 'd':
                v = std::fmod(v + degrees + 720.0, 360.0);
                break;
            case 'o':
                v = std::fmod(v + degrees + 720.0, 180.0);
                break;
            case 'n':
                break;
            default:
                break;
        }
        ++at;
    }
    return placed;
}

void FreeFeatureData(TavoHandle& report) {
    FreeNestedHandles(report, sizeof(Priv_GeometricFeatureReportItem), 0,
                      {static_cast<int32_t>(offsetof(Priv_GeometricFeatureReportItem, data))});
}

void WriteFeatures(TavoHandle& report, const std::vector<GeometricFeature>& features) {
    RefillReport(report, sizeof(Priv_GeometricFeatureReportItem), static_cast<int32_t>(features.size()),
                 {static_cast<int32_t>(offsetof(Priv_GeometricFeatureReportItem, data))});
    for (size_t i = 0; i < features.size(); ++i) {
        auto* records = static_cast<Priv_GeometricFeatureReportItem*>(report.data);
        records[i].type = features[i].type;
        TavoHandle& data = NestedArray(records[i].data);
        FillArray(data, features[i].data);
    }
}

}  // namespace hv

using namespace hv;

extern "C" {

int32_t HV_CALL tavoPrivGetGeometricFeaturesFromCurves(const TavoHandle* curves,
                                                       const Priv_GeometricFeatureTypeOptions* types,
                                                       TavoHandle* features) {
    return Guarded(0, [&] {
        Require(curves != nullptr && features != nullptr, kTavoErrorInvalidParameter);
        CheckHandle(*curves);
        CheckHandle(*features);
        Require(curves->count == 0 || curves->elementSize == sizeof(Priv_CurveReportItem), kTavoErrorInvalidParameter);
        std::vector<FeatureCurve> read;
        const auto* items = static_cast<const Priv_CurveReportItem*>(curves->data);
        for (int32_t i = 0; i < curves->count; ++i) {
            FeatureCurve curve;
            curve.closed = items[i].closed != 0;
            if (const TavoHandle* points = items[i].points) {
                CheckHandle(*points);
                Require(points->count == 0 || points->elementSize == sizeof(TavoPoint), kTavoErrorInvalidParameter);
                const auto* p = static_cast<const TavoPoint*>(points->data);
                for (int32_t k = 0; k < points->count; ++k) curve.points.emplace_back(p[k].x, p[k].y);
            }
            read.push_back(std::move(curve));
        }
        WriteFeatures(*features, FeaturesOfCurves(read, FeatureLimits{}, types));
        return 1;
    });
}

}  // extern "C"
