// Geometry on points and lines, and robust fits of lines, circles and ellipses. Angles are in degrees
// counter-clockwise as seen on screen (the image's y axis points down), except the point angles of
// tavoPrivGetAngles and tavoPrivGetAngles2, which are in radians. Fits are deterministic.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/gauging/fitting.h"
#include "libraries/hvvision/handle/handles.h"

namespace hv {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreesPerRadian = 180.0 / kPi;

// Double precision throughout: points arrive as floats, are widened by Of, and are rounded back by
// ToPoint when a result is written, so sums and products in between keep their small differences.
struct Vector {
    double x, y;
};
Vector Of(const TavoPoint& p) { return {p.x, p.y}; }
Vector operator-(Vector a, Vector b) { return {a.x - b.x, a.y - b.y}; }
Vector operator+(Vector a, Vector b) { return {a.x + b.x, a.y + b.y}; }
Vector operator*(Vector a, double s) { return {a.x * s, a.y * s}; }
double Dot(Vector a, Vector b) { return a.x * b.x + a.y * b.y; }
// The sign tells the side: with y pointing down, a positive result means b is turned clockwise on
// screen from a, as for (1, 0) and (0, 1), which give 1. Its size is the product of the lengths
// and the sine of the angle between them, which is why the parallel tests below scale their
// tolerance by both lengths.
double Cross(Vector a, Vector b) { return a.x * b.y - a.y * b.x; }
double Length(Vector a) { return std::hypot(a.x, a.y); }
TavoPoint ToPoint(Vector v) { return {static_cast<float>(v.x), static_cast<float>(v.y)}; }

// The direction of a vector in radians counter-clockwise on screen, from 0 up to 2 pi.
double ScreenAngle(Vector v) {
    // Negating y turns the image's downward axis into the usual upward one: (0, -1), which points
    // up on screen, gives pi / 2. atan2 answers from -pi to pi, so negative angles move up a full
    // turn: (0, 1) gives -pi / 2 and then 3 pi / 2. A zero vector gives 0.
    const double angle = std::atan2(-v.y, v.x);
    return angle < 0 ? angle + 2 * kPi : angle;
}

// Returns a copy, so the result stays good when an output handle is resized later, even if that is
// the same handle. An empty handle is accepted whatever its element size; otherwise the elements
// must have the size of a TavoPoint before the data is read as points.
std::vector<TavoPoint> PointsOf(const TavoHandle* handle) {
    Require(handle != nullptr, kTavoErrorInvalidParameter);
    CheckHandle(*handle);
    if (handle->count == 0) return {};
    Require(handle->elementSize == static_cast<int32_t>(sizeof(TavoPoint)), kTavoErrorInvalidParameter);
    const auto* points = static_cast<const TavoPoint*>(handle->data);
    return std::vector<TavoPoint>(points, points + handle->count);
}

// Resizes the handle to hold exactly the values and copies them in. Callers work out the values
// first, because resizing replaces whatever the handle held.
template <class T>
void FillHandle(TavoHandle& handle, const std::vector<T>& values) {
    ResizeHandle(handle, static_cast<int32_t>(sizeof(T)), static_cast<int32_t>(values.size()));
    // With no values the handle's data is not touched, whatever pointer an empty handle has.
    if (!values.empty()) std::copy(values.begin(), values.end(), static_cast<T*>(handle.data));
}

// Without a vertex the angles are taken around the origin of the image. A point that lies on the
// vertex gets 0.
std::vector<float> PointAngles(const std::vector<TavoPoint>& points, const TavoPoint* vertex) {
    const Vector from = vertex ? Of(*vertex) : Vector{0, 0};
    std::vector<float> angles;
    angles.reserve(points.size());
    for (const TavoPoint& p : points) angles.push_back(static_cast<float>(ScreenAngle(Of(p) - from)));
    return angles;
}

// Refuses a line whose ends coincide. The callers rely on this when they divide by the line's
// length or by Dot(d, d), neither of which they check again.
const TavoLine& LineArgument(const TavoLine* line) {
    Require(line != nullptr, kTavoErrorInvalidParameter);
    Require(line->start.x != line->end.x || line->start.y != line->end.y, kTavoErrorInvalidParameter);
    return *line;
}

// ---- Fits ----

struct LineFit {
    Vector point;      // a point of the line
    Vector direction;  // of unit length
};

// The cross product with a unit direction is the perpendicular distance itself; a direction of any
// other length would scale it, and with it the meaning of the radius. The line counts as endless
// here.
double Distance(const LineFit& line, Vector p) { return std::fabs(Cross(line.direction, p - line.point)); }

// The orthogonal least-squares line through the chosen points.
// Coincident points determine no line, as they determine no circle: they are refused.
LineFit LeastSquaresLine(const std::vector<Vector>& points, const std::vector<int>& chosen) {
    Require(!chosen.empty(), kTavoErrorInvalidParameter);
    Vector mean{0, 0};
    for (int i : chosen) mean = mean + points[i];
    // The best orthogonal line passes through the mean of its points, so only the direction
    // remains to be found from the scatter about it.
    mean = mean * (1.0 / chosen.size());
    double sxx = 0, syy = 0, sxy = 0;
    for (int i : chosen) {
        const Vector d = points[i] - mean;
        sxx += d.x * d.x, syy += d.y * d.y, sxy += d.x * d.y;
    }
    Require(sxx + syy > 0, kTavoErrorInvalidParameter);
    // This is the angle of the axis along which the points scatter most. For (0, 0), (1, 1), (2,
    // 2) the sums are sxx = syy = sxy = 2, so atan2(4, 0) / 2 is 45 degrees. Vertical lines need
    // no special case: sxx = 0 and sxy = 0 give 90 degrees. The angle stays between -90 and 90
    // degrees, so the direction says nothing about the order of the points.
    const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
    return {mean, {std::cos(angle), std::sin(angle)}};
}

// A point exactly at the radius counts as inside. The indexes come out in ascending order, which
// lets the refinement loops compare two lists with == to see whether the same points were chosen.
std::vector<int> Within(const std::vector<Vector>& points, double radius, auto&& distance) {
    std::vector<int> inside;
    for (int i = 0; i < static_cast<int>(points.size()); ++i)
        if (distance(points[i]) <= radius) inside.push_back(i);
    return inside;
}

// A line through most of the points: candidate lines through pairs of points taken at fixed spacings
// (so the result is the same every time), the one with most points within the radius, then refined
// by least squares on its points until they no longer change.
LineFit RobustLine(const std::vector<Vector>& points, double radius, int iterations, std::vector<int>* used) {
    const int n = static_cast<int>(points.size());
    std::vector<int> best;
    // Few points have few pairs: 10 points make 45, and with a step of 1 each is tried. From 40
    // points on, the step grows with the count: 100 points give a step of 5, gaps 1, 6, 11 and so
    // on, and 210 pairs in total, so the work per fit does not grow with the square of the count.
    const int pairs = std::min(n * (n - 1) / 2, 400);
    const int step = std::max(1, n / 20);
    int tried = 0;
    for (int gap = 1; gap < n && tried < pairs; gap += step)
        for (int i = 0; i + gap < n && tried < pairs; i += step, ++tried) {
            const Vector d = points[i + gap] - points[i];
            const double length = Length(d);
            // Coincident points give no direction, and dividing by their length would spoil the
            // candidate. The pair still counts as tried.
            if (length == 0) continue;
            const LineFit candidate{points[i], d * (1 / length)};
            std::vector<int> inside = Within(points, radius, [&](Vector p) { return Distance(candidate, p); });
            // Only a strictly larger set replaces the best one, so among equals the first
            // candidate wins and the result is repeatable.
            if (inside.size() > best.size()) best = std::move(inside);
        }
    // This is the case when, for instance, the pairs tried were all coincident. All points are
    // then taken, and LeastSquaresLine refuses them if they have no scatter at all.
    if (best.size() < 2) {
        best.resize(n);
        std::iota(best.begin(), best.end(), 0);
    }
    // The candidate passed exactly through two points and carries their noise; the first fit
    // already averages over everything that lay near it.
    LineFit line = LeastSquaresLine(points, best);
    for (int round = 0; round < iterations; ++round) {
        std::vector<int> inside = Within(points, radius, [&](Vector p) { return Distance(line, p); });
        // The points near the line must still be apart to determine the next one.
        const bool apart = std::any_of(inside.begin(), inside.end(),
                                       [&](int i) { return Length(points[i] - points[inside.front()]) > 0; });
        // Any of these ends the refinement with the last line kept: too few points, the same
        // points as before (a further fit would give the same line), or points that all coincide,
        // which LeastSquaresLine would refuse. On an empty list any_of does not call its test, so
        // front() is not reached above.
        if (inside.size() < 2 || inside == best || !apart) break;
        best = std::move(inside);
        line = LeastSquaresLine(points, best);
    }
    *used = best;
    // The points handed back are those this line was fitted to. If the rounds ran out before the
    // choice settled, they may differ from the points within the radius of the final line.
    return line;
}

struct CircleFit {
    Vector center;
    double radius;
};

// The algebraic least-squares circle, then refined geometrically (Gauss-Newton on the radial distances).
CircleFit LeastSquaresCircle(const std::vector<Vector>& points, const std::vector<int>& chosen) {
    Require(chosen.size() >= 3, kTavoErrorInvalidParameter);
    // The work is done relative to the mean of the points. The equations below hold squares of the
    // coordinates, which far from the origin would be large and drown the differences that
    // determine the circle. The mean is added back at the end.
    Vector mean{0, 0};
    for (int i : chosen) mean = mean + points[i];
    mean = mean * (1.0 / chosen.size());
    // Points on one line (or one point) have no circle: the scatter of the points must span two directions.
    double sxx = 0, syy = 0, sxy = 0;
    for (int i : chosen) {
        const Vector d = points[i] - mean;
        sxx += d.x * d.x, syy += d.y * d.y, sxy += d.x * d.y;
    }
    const double trace = sxx + syy, determinant = sxx * syy - sxy * sxy;
    // The determinant is compared with the square of the trace, so the test does not depend on the
    // size of the figure. An even scatter gives a quarter of the squared trace; (0, 0), (1, 0),
    // (2, 0) give sxx = 2, syy = 0 and so a determinant of 0, and are refused.
    Require(trace > 0 && determinant > 1e-9 * trace * trace, kTavoErrorInvalidParameter);
    cv::Mat a(static_cast<int>(chosen.size()), 3, CV_64F), b(static_cast<int>(chosen.size()), 1, CV_64F);
    for (int row = 0; row < static_cast<int>(chosen.size()); ++row) {
        const Vector p = points[chosen[row]] - mean;
        // Each row states x² + y² + Dx + Ey + F = 0 for one point, which is linear in the unknowns
        // D, E and F and so can be solved without a starting guess.
        a.at<double>(row, 0) = p.x, a.at<double>(row, 1) = p.y, a.at<double>(row, 2) = 1;
        b.at<double>(row) = -(p.x * p.x + p.y * p.y);
    }
    cv::Mat solution;
    Require(cv::solve(a, b, solution, cv::DECOMP_SVD), kTavoErrorInvalidParameter);
    // Completing the square gives the centre (-D / 2, -E / 2) and the squared radius as the
    // centre's squared length minus F. A circle of radius 2 around the mean has D = E = 0 and F =
    // -4, so the squared radius is 4.
    Vector center{-solution.at<double>(0) / 2, -solution.at<double>(1) / 2};
    const double squared = center.x * center.x + center.y * center.y - solution.at<double>(2);
    // Checked before the root is taken: a solution with no positive squared radius describes no
    // circle.
    Require(squared > 0 && std::isfinite(squared), kTavoErrorInvalidParameter);
    double radius = std::sqrt(squared);
    // The algebraic solution minimises an error in squared terms, not the distance from the
    // circle. It serves as the start here, and at most 20 rounds move the centre and the radius to
    // reduce the radial distances themselves.
    for (int round = 0; round < 20; ++round) {
        cv::Mat j(static_cast<int>(chosen.size()), 3, CV_64F), r(static_cast<int>(chosen.size()), 1, CV_64F);
        for (int row = 0; row < static_cast<int>(chosen.size()); ++row) {
            const Vector d = (points[chosen[row]] - mean) - center;
            // A point on the current centre has no direction away from it; the lower bound keeps
            // the divisions on the next line finite.
            const double length = std::max(Length(d), 1e-12);
            // The derivatives of the residual, length minus radius: moving the centre towards a
            // point shortens its length, and a larger radius lowers the residual by the same
            // amount. Solving against -r then gives the change to add to the centre and the
            // radius.
            j.at<double>(row, 0) = -d.x / length, j.at<double>(row, 1) = -d.y / length, j.at<double>(row, 2) = -1;
            r.at<double>(row) = length - radius;
        }
        cv::Mat step;
        // If the step cannot be solved for, the estimate reached so far is returned.
        if (!cv::solve(j, -r, step, cv::DECOMP_SVD)) break;
        center = center + Vector{step.at<double>(0), step.at<double>(1)};
        radius += step.at<double>(2);
        if (std::fabs(step.at<double>(0)) + std::fabs(step.at<double>(1)) + std::fabs(step.at<double>(2)) < 1e-10)
            break;
    }
    // The mean goes back on here, since the centre was relative to it. The steps do not hold the
    // radius above zero, so its sign is dropped; the area and the perimeter are worked out from
    // it.
    return {center + mean, std::fabs(radius)};
}

// Takes the mean over the chosen points alone, so rejected outliers do not enter a residual. An
// empty choice gives 0 instead of a division by zero.
double RootMeanSquare(const std::vector<Vector>& points, const std::vector<int>& chosen, auto&& distance) {
    double sum = 0;
    for (int i : chosen) sum += distance(points[i]) * distance(points[i]);
    return chosen.empty() ? 0 : std::sqrt(sum / chosen.size());
}

std::vector<int> AllIndices(size_t count) {
    std::vector<int> all(count);
    std::iota(all.begin(), all.end(), 0);
    return all;
}

// The points within the radius of the candidate that has most of them, among fits to `subset` points
// taken at fixed spacings (so the result is the same every time, as the line's); all points when no
// candidate holds `subset` of them. A fit to all points at once would start from where an outlier
// pulled it, and keep the outlier.
template <class Make, class Away>
std::vector<int> Consensus(const std::vector<Vector>& points, int subset, int most, double radius, Make&& make,
                           Away&& away) {
    const int n = static_cast<int>(points.size());
    std::vector<int> best;
    // The same spacing as in RobustLine. With 100 points and a subset of 3 the step is 5: the
    // first candidates use the points 0, 1, 2, then 5, 6, 7, and the next gap starts with 0, 6,
    // 12. Wide gaps matter, since neighbouring points on a short arc determine a circle or an
    // ellipse poorly.
    const int step = std::max(1, n / 20);
    int tried = 0;
    for (int gap = 1; gap * (subset - 1) < n && tried < most; gap += step)
        for (int i = 0; i + gap * (subset - 1) < n && tried < most; i += step, ++tried) {
            std::vector<int> chosen;
            for (int k = 0; k < subset; ++k) chosen.push_back(i + k * gap);
            // A subset that the fit refuses is passed over and the search goes on; without the
            // catch one unlucky subset would fail the whole call. It still counts as a try.
            try {
                const auto candidate = make(chosen);
                std::vector<int> inside = Within(points, radius, [&](Vector p) { return away(candidate, p); });
                if (inside.size() > best.size()) best = std::move(inside);
            } catch (const Failure&) {
                // points in a line, say: no candidate
            }
        }
    // With fewer points than a subset the loops above do not run, so all the points are returned
    // and the fit that follows refuses them for being too few.
    return static_cast<int>(best.size()) >= subset ? best : AllIndices(points.size());
}

// Fits, and with outliers rejected starts from the candidate that most points lie near and fits again to
// the points within the radius, until they settle. `subset` points make a candidate, of which `tries`
// are made; `fit` fits to chosen points and `away` is a point's distance from a fit.
template <class Fit, class Away>
auto RobustFit(const std::vector<Vector>& points, const Priv_FitOptions& options, int subset, int tries, Fit&& fit,
               Away&& away, std::vector<int>* used) {
    // Without rejection all the points are chosen, the loop below does not run, and the result is
    // one plain fit.
    std::vector<int> chosen = options.rejectOutliers ? Consensus(points, subset, tries, options.pixelRadius, fit, away)
                                                     : AllIndices(points.size());
    auto result = fit(chosen);
    // A maximum of zero or less means the default of 100 rounds, not none.
    const int rounds = options.maximumIterations > 0 ? options.maximumIterations : 100;
    for (int round = 0; options.rejectOutliers && round < rounds; ++round) {
        std::vector<int> inside = Within(points, options.pixelRadius, [&](Vector p) { return away(result, p); });
        // Stops before fitting to fewer points than the fit needs, or when the same points come
        // back and a new fit would change nothing. The result and the chosen points are replaced
        // together, so `used` names the points the result was fitted to.
        if (static_cast<int>(inside.size()) < subset || inside == chosen) break;
        chosen = std::move(inside);
        result = fit(chosen);
    }
    *used = chosen;
    return result;
}

CircleFit RobustCircle(const std::vector<Vector>& points, const Priv_FitOptions& options, std::vector<int>* used) {
    // Three points are the fewest that determine a circle. The distance is measured from the rim,
    // so a point at the centre is a whole radius away.
    return RobustFit(
        points, options, 3, 400, [&](const std::vector<int>& some) { return LeastSquaresCircle(points, some); },
        [](const CircleFit& c, Vector p) { return std::fabs(Length(p - c.center) - c.radius); }, used);
}

struct EllipseFit {
    cv::RotatedRect box;  // full axis lengths; angle in OpenCV's convention (clockwise on screen, degrees)
};

// The distance of a point from the ellipse, approximately: along the ray from the centre.
double EllipseDistance(const EllipseFit& e, Vector p) {
    const double angle = e.box.angle * kPi / 180;
    // The unit vectors along the box's width and height. With y pointing down, this ordinary
    // rotation turns clockwise on screen, which matches the angle of the box.
    const Vector u{std::cos(angle), std::sin(angle)}, v{-std::sin(angle), std::cos(angle)};
    const Vector d = p - Vector{e.box.center.x, e.box.center.y};
    const double a = e.box.size.width / 2, b = e.box.size.height / 2;
    const double x = Dot(d, u), y = Dot(d, v), r = std::hypot(x, y);
    // At the centre there is no ray to follow; the nearest points of the ellipse are the ends of
    // its shorter axis.
    if (r == 0 || a <= 0 || b <= 0) return std::min(a, b);
    // The factor that brings the point onto the ellipse along its ray. With half axes 4 and 2, the
    // point (0, 3) gives sqrt(9 / 4) = 1.5, a factor of 2 / 3, and so a distance of 3 - 2 = 1.
    // Away from the axes the ray is not the shortest way, so the distance comes out somewhat
    // larger than the true one and fewer points fall within a given radius.
    const double scale = 1 / std::sqrt((x * x) / (a * a) + (y * y) / (b * b));
    return std::fabs(r - r * scale);
}

EllipseFit FitEllipseTo(const std::vector<Vector>& points, const std::vector<int>& chosen) {
    // An ellipse has five unknowns: two for the centre, two for the axes and one for the angle.
    Require(chosen.size() >= 5, kTavoErrorInvalidParameter);
    std::vector<cv::Point2f> sample;
    for (int i : chosen) sample.emplace_back(static_cast<float>(points[i].x), static_cast<float>(points[i].y));
    const cv::RotatedRect box = cv::fitEllipseDirect(sample);
    // Points that lie on a line, say, can yield an empty or infinite box. Refusing it here lets
    // Consensus pass over the subset, and spares the callers a division by a zero axis.
    Require(
        std::isfinite(box.size.width) && std::isfinite(box.size.height) && box.size.width > 0 && box.size.height > 0,
        kTavoErrorInvalidParameter);
    return {box};
}

EllipseFit RobustEllipse(const std::vector<Vector>& points, const Priv_FitOptions& options, std::vector<int>* used) {
    // Five points make a candidate, and at most half as many candidates are tried as for a circle.
    return RobustFit(
        points, options, 5, 200, [&](const std::vector<int>& some) { return FitEllipseTo(points, some); },
        EllipseDistance, used);
}

// Ramanujan's approximation of an ellipse's perimeter (exact for a circle).
double EllipsePerimeter(double a, double b) {
    // The sum of the half axes must not be zero; FitEllipseTo has already refused boxes without a
    // positive width and height. For a circle h is 0 and the result reduces to 2 pi a.
    const double h = ((a - b) * (a - b)) / ((a + b) * (a + b));
    return kPi * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
}

void EllipseAxes(const EllipseFit& e, TavoLine* major, TavoLine* minor, double* a, double* b) {
    const double angle = e.box.angle * kPi / 180;
    Vector u{std::cos(angle), std::sin(angle)}, v{-std::sin(angle), std::cos(angle)};
    double width = e.box.size.width / 2, height = e.box.size.height / 2;
    // The box's width need not be its longer side, so lengths and directions are swapped together.
    // A box 4 wide and 10 high at angle 0 gives half axes 2 and 5; after the swap a = 5, b = 2 and
    // the major axis runs along v, vertically. Callers can count on a being at least b.
    if (height > width) std::swap(width, height), std::swap(u, v);
    const Vector c{e.box.center.x, e.box.center.y};
    if (major) *major = {ToPoint(c - u * width), ToPoint(c + u * width)};
    if (minor) *minor = {ToPoint(c - v * height), ToPoint(c + v * height)};
    *a = width, *b = height;
}

// Keeps the order, so an index found among the vectors is also the index of the original point, as
// Chosen and the index output of tavoPrivFitLine need.
std::vector<Vector> Vectors(const std::vector<TavoPoint>& points) {
    std::vector<Vector> vectors;
    vectors.reserve(points.size());
    for (const TavoPoint& p : points) vectors.push_back(Of(p));
    return vectors;
}

std::vector<TavoPoint> Chosen(const std::vector<TavoPoint>& points, const std::vector<int>& chosen) {
    std::vector<TavoPoint> result;
    for (int i : chosen) result.push_back(points[i]);
    return result;
}

int32_t IsValid(size_t used, size_t total, double minimumScore) {
    // The score is the share of points used in thousandths: 45 of 50 points give 900, which passes
    // a minimum of 900 or less. With no points the answer is 0 and the division is not reached.
    return total && 1000.0 * static_cast<double>(used) / static_cast<double>(total) >= minimumScore;
}

const Priv_FitOptions& OptionsArgument(const Priv_FitOptions* options) {
    Require(options != nullptr, kTavoErrorInvalidParameter);
    // The radius matters only when outliers are rejected, so a plain fit may leave it at zero.
    Require(options->pixelRadius > 0 || !options->rejectOutliers, kTavoErrorInvalidParameter);
    return *options;
}

}  // namespace

// The iterations are passed on as they are: 0 means a single fit to the best candidate's points,
// whereas tavoPrivFitLine turns 0 into 100 rounds.
FittedLine FitLineRobustly(const std::vector<TavoPoint>& points, double radius, int iterations) {
    Require(points.size() >= 2, kTavoErrorInvalidParameter);
    const std::vector<Vector> vectors = Vectors(points);
    FittedLine result;
    const LineFit line = RobustLine(vectors, radius, iterations, &result.used);
    result.x = line.point.x, result.y = line.point.y, result.dx = line.direction.x, result.dy = line.direction.y;
    result.residual = RootMeanSquare(vectors, result.used, [&](Vector p) { return Distance(line, p); });
    return result;
}

}  // namespace hv

using namespace hv;

float* HV_CALL tavoPrivGetAngles(const float* points, int32_t count, int32_t* angleCount, const float* vertex) {
    return Guarded<float*>(nullptr, [&] {
        // The count is of points, not floats: `points` holds twice as many values, x and y in
        // turn. It may be null when the count is 0.
        Require(angleCount != nullptr && count >= 0 && (points != nullptr || count == 0), kTavoErrorInvalidParameter);
        std::vector<TavoPoint> list(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) list[i] = {points[2 * i], points[2 * i + 1]};
        const TavoPoint at = vertex ? TavoPoint{vertex[0], vertex[1]} : TavoPoint{0, 0};
        const std::vector<float> angles = PointAngles(list, &at);
        // The block is handed over to the caller as the return value. The count is written after
        // the allocation and the copy, so a failure before that leaves it unchanged.
        auto* result = static_cast<float*>(AllocateMemoryBlock(CheckedSize(angles.size(), sizeof(float))));
        std::copy(angles.begin(), angles.end(), result);
        *angleCount = count;
        return result;
    });
}

int32_t HV_CALL tavoPrivGetAngles2(const TavoHandle* points, TavoHandle* angles, int32_t reserved,
                                   const TavoPoint* vertex) {
    return Guarded(0, [&] {
        Require(angles != nullptr, kTavoErrorInvalidParameter);
        FillHandle(*angles, PointAngles(PointsOf(points), vertex));
        return 1;
    });
}

int32_t HV_CALL tavoPrivFindPointDistances(const TavoHandle* points, TavoHandle* distances) {
    return Guarded(0, [&] {
        Require(distances != nullptr, kTavoErrorInvalidParameter);
        const std::vector<TavoPoint> list = PointsOf(points);
        std::vector<float> result;
        // Distances run between neighbours, so there is one fewer than there are points: (0, 0),
        // (3, 4), (3, 10) give 5 and 6. Counting from 1 lets a list of one point or none give an
        // empty result.
        for (size_t i = 1; i < list.size(); ++i)
            result.push_back(static_cast<float>(Length(Of(list[i]) - Of(list[i - 1]))));
        FillHandle(*distances, result);
        return 1;
    });
}

int32_t HV_CALL tavoPrivGetPointsOnLine(int32_t startX, int32_t startY, int32_t endX, int32_t endY,
                                        TavoHandle* points) {
    return Guarded(0, [&] {
        Require(points != nullptr, kTavoErrorInvalidParameter);
        CheckHandle(*points);
        // The digital line from start to end, both included.
        const int64_t dx = std::llabs(int64_t{endX} - startX), dy = -std::llabs(int64_t{endY} - startY);
        // Bounds the sum of both extents, and with it the memory reserved and the length of the
        // loop. The differences above are taken in 64 bits because two 32-bit coordinates can lie
        // further apart than 32 bits hold.
        Require(dx - dy < (int64_t{1} << 24), kTavoErrorInvalidParameter);
        // When both ends share a coordinate the sign chosen here is -1, but the loop then takes no
        // step along that axis.
        const int sx = startX < endX ? 1 : -1, sy = startY < endY ? 1 : -1;
        std::vector<TavoPoint> line;
        line.reserve(static_cast<size_t>(std::max(dx, -dy) + 1));
        int64_t x = startX, y = startY, error = dx + dy;
        for (;;) {
            line.push_back({static_cast<float>(x), static_cast<float>(y)});
            if (x == endX && y == endY) break;
            // Kept in a variable so that both tests see the error from before either step; one
            // pass may move x, y or both. From (0, 0) to (3, 1), dx = 3, dy = -1 and the error
            // starts at 2, which gives (0, 0), (1, 0), (2, 1), (3, 1).
            const int64_t twice = 2 * error;
            if (twice >= dy) error += dy, x += sx;
            if (twice <= dx) error += dx, y += sy;
        }
        FillHandle(*points, line);
        return 1;
    });
}

int32_t HV_CALL tavoPrivIntersectLines(TavoPoint* intersection, double* angle, const TavoLine* first,
                                       const TavoLine* second) {
    return Guarded(0, [&] {
        const TavoLine& a = LineArgument(first);
        const TavoLine& b = LineArgument(second);
        const Vector da = Of(a.end) - Of(a.start), db = Of(b.end) - Of(b.start);
        // The angle is worked out apart from the intersection, so a caller that passes no place
        // for the intersection can ask for the angle of parallel lines too.
        if (angle) {
            // The turn from the first line to the second, counter-clockwise on screen, by their
            // directions from start to end. Directions of 350 and 10 degrees differ by -340, which
            // becomes 20. A tiny negative difference can round to 360 when the full turn is added,
            // so that value is brought back to 0.
            double degrees = (ScreenAngle(db) - ScreenAngle(da)) * kDegreesPerRadian;
            if (degrees < 0) degrees += 360;
            *angle = degrees >= 360 ? degrees - 360 : degrees;
        }
        if (intersection) {
            const double denominator = Cross(da, db);
            // Parallel lines have no intersection.
            Require(std::fabs(denominator) > 1e-12 * Length(da) * Length(db), kTavoErrorInvalidParameter);
            // The place along the first line, in units of its length. For (0, 0)-(4, 0) and (1,
            // -1)-(1, 1) the denominator is 8 and the numerator 2, so t = 0.25 and the point is
            // (1, 0). It is not limited to 0 to 1: the lines are extended beyond their ends.
            const double t = Cross(Of(b.start) - Of(a.start), db) / denominator;
            *intersection = ToPoint(Of(a.start) + da * t);
        }
        return 1;
    });
}

int32_t HV_CALL tavoPrivPerpendicularLine(const TavoLine* line, const TavoPoint* point, TavoLine* perpendicular,
                                          double* distance) {
    return Guarded(0, [&] {
        const TavoLine& l = LineArgument(line);
        Require(point != nullptr, kTavoErrorInvalidParameter);
        const Vector d = Of(l.end) - Of(l.start);
        // Projects the point on the endless line, so the foot may lie beyond its ends. For the
        // line (0, 0)-(4, 0) and the point (6, 3), t = 24 / 16 = 1.5, the foot is (6, 0) and the
        // distance 3.
        const double t = Dot(Of(*point) - Of(l.start), d) / Dot(d, d);
        const Vector foot = Of(l.start) + d * t;
        // From the point to its foot on the line.
        if (perpendicular) *perpendicular = {*point, ToPoint(foot)};
        if (distance) *distance = Length(Of(*point) - foot);
        return 1;
    });
}

int32_t HV_CALL tavoPrivFindBisectingLine(const TavoLine* first, const TavoLine* second, TavoLine* bisecting) {
    return Guarded(0, [&] {
        const TavoLine& a = LineArgument(first);
        const TavoLine& b = LineArgument(second);
        Require(bisecting != nullptr, kTavoErrorInvalidParameter);
        const Vector da = Of(a.end) - Of(a.start), db = Of(b.end) - Of(b.start);
        // Unit vectors, so that the longer line does not pull the bisector towards itself. The
        // lengths serve only for the result, which is as long as the two lines on average.
        const Vector ua = da * (1 / Length(da)), ub = db * (1 / Length(db));
        const double length = (Length(da) + Length(db)) / 2;
        const double denominator = Cross(da, db);
        if (std::fabs(denominator) <= 1e-12 * Length(da) * Length(db)) {
            // Parallel: the line half way between them, along the first.
            const double t = Dot(Of(b.start) - Of(a.start), ua);
            // Taking the part along the first line out of the offset leaves the step straight
            // across. For (0, 0)-(10, 0) and (3, 4)-(8, 4), t = 3 and the shift is (0, 2), so the
            // result is (0, 2)-(10, 2). Lines that run in opposite directions come here as well.
            const Vector shift = ((Of(b.start) - ua * t) - Of(a.start)) * 0.5;
            *bisecting = {ToPoint(Of(a.start) + shift), ToPoint(Of(a.end) + shift)};
            return 1;
        }
        // From the intersection, half way between the two directions.
        const double t = Cross(Of(b.start) - Of(a.start), db) / denominator;
        const Vector origin = Of(a.start) + da * t;
        // Two crossing lines have two bisectors. This one lies between the directions from start
        // to end, so exchanging the ends of one line selects the other.
        Vector direction = ua + ub;
        if (Length(direction) < 1e-12) direction = {-ua.y, ua.x};  // opposite directions
        direction = direction * (1 / Length(direction));
        *bisecting = {ToPoint(origin), ToPoint(origin + direction * length)};
        return 1;
    });
}

int32_t HV_CALL tavoPrivFindMidLine(const TavoLine* line, const TavoPoint* point, TavoLine* midLine) {
    return Guarded(0, [&] {
        const TavoLine& l = LineArgument(line);
        Require(point != nullptr && midLine != nullptr, kTavoErrorInvalidParameter);
        const Vector d = Of(l.end) - Of(l.start);
        // The foot only serves to measure the offset straight across the line. For (0, 0)-(10, 0)
        // and the point (4, 6) it is (4, 0), the shift is (0, 3), and the result is (0, 3)-(10,
        // 3), as long as the line given.
        const Vector foot = Of(l.start) + d * (Dot(Of(*point) - Of(l.start), d) / Dot(d, d));
        // The line moved half way towards the point, parallel to itself.
        const Vector shift = (Of(*point) - foot) * 0.5;
        *midLine = {ToPoint(Of(l.start) + shift), ToPoint(Of(l.end) + shift)};
        return 1;
    });
}

int32_t HV_CALL tavoPrivFindPolygonArea(const TavoHandle* vertices, float* area) {
    return Guarded(0, [&] {
        Require(area != nullptr, kTavoErrorInvalidParameter);
        const std::vector<TavoPoint> list = PointsOf(vertices);
        Require(list.size() >= 3, kTavoErrorInvalidParameter);
        double twice = 0;
        // The remainder joins the last vertex to the first, so the caller need not repeat it. For
        // the square (0, 0), (2, 0), (2, 2), (0, 2) the terms are 0, 4, 4, 0, and half their sum
        // is 4. The sign depends on the direction of travel and is dropped; where an outline
        // crosses itself, parts travelled in opposite directions cancel.
        for (size_t i = 0; i < list.size(); ++i) twice += Cross(Of(list[i]), Of(list[(i + 1) % list.size()]));
        *area = static_cast<float>(std::fabs(twice) / 2);
        return 1;
    });
}

int32_t HV_CALL tavoPrivBuildCoordinateSystem(const TavoHandle* points, int32_t axisOrientation,
                                              TavoCoordinateSystem* system) {
    return Guarded(0, [&] {
        Require(system != nullptr && (axisOrientation == 0 || axisOrientation == 1), kTavoErrorInvalidParameter);
        const std::vector<TavoPoint> list = PointsOf(points);
        Require(!list.empty(), kTavoErrorInvalidParameter);
        // The first point is the origin; the second, when there is one, lies on the x axis.
        double angle = 0;
        // A single point gives a system with angle 0, and points after the second are not looked
        // at. The points (0, 0) and (0, -5) give 90 degrees, since the second lies straight above
        // the first on screen.
        if (list.size() >= 2) {
            const Vector axis = Of(list[1]) - Of(list[0]);
            Require(Length(axis) > 0, kTavoErrorInvalidParameter);
            angle = ScreenAngle(axis) * kDegreesPerRadian;
        }
        *system = {list[0], static_cast<float>(angle), axisOrientation};
        return 1;
    });
}

int32_t HV_CALL tavoPrivFitLine(TavoLine* segment, TavoLineEquation* equation, double* residual, int32_t* valid,
                                TavoHandle* indices, const TavoHandle* points, float minimumScore,
                                int32_t maximumIterations, float pixelRadius) {
    return Guarded(0, [&] {
        Require(pixelRadius > 0 && maximumIterations >= 0, kTavoErrorInvalidParameter);
        const std::vector<TavoPoint> list = PointsOf(points);  // read before any output is written
        Require(list.size() >= 2, kTavoErrorInvalidParameter);
        const std::vector<Vector> vectors = Vectors(list);
        std::vector<int> used;
        // A maximum of 0 stands for 100 rounds here, as in RobustFit.
        const LineFit line = RobustLine(vectors, pixelRadius, maximumIterations > 0 ? maximumIterations : 100, &used);
        // The segment between the outermost points used, projected on the line.
        double low = 0, high = 0;
        // The first point sets both ends, so the range does not have to include 0 by assumption.
        // The ends lie on the fitted line and not, in general, on the outermost points themselves.
        for (size_t k = 0; k < used.size(); ++k) {
            const double t = Dot(vectors[used[k]] - line.point, line.direction);
            low = k ? std::min(low, t) : t, high = k ? std::max(high, t) : t;
        }
        if (segment)
            *segment = {ToPoint(line.point + line.direction * low), ToPoint(line.point + line.direction * high)};
        if (equation) {
            // The coefficients are the line's unit normal, so a * x + b * y + c is the signed
            // distance of a point from it. The horizontal line y = 5 has the direction (1, 0) and
            // gives b = 1 and c = -5.
            const double a = -line.direction.y, b = line.direction.x;
            *equation = {a, b, -(a * line.point.x + b * line.point.y)};
        }
        if (residual) *residual = RootMeanSquare(vectors, used, [&](Vector p) { return Distance(line, p); });
        if (valid) *valid = IsValid(used.size(), list.size(), minimumScore);
        // These are positions in the input list, in ascending order.
        if (indices) FillHandle<int32_t>(*indices, std::vector<int32_t>(used.begin(), used.end()));
        return 1;
    });
}

int32_t HV_CALL tavoPrivFitCircle(const TavoHandle* points, TavoPoint* center, double* diameter, double* area,
                                  double* perimeter, double* residual) {
    return Guarded(0, [&] {
        const std::vector<Vector> vectors = Vectors(PointsOf(points));
        // Every point takes part here, so one outlier shifts the circle; tavoPrivFitCircle2 can
        // reject them.
        const std::vector<int> all = AllIndices(vectors.size());
        const CircleFit circle = LeastSquaresCircle(vectors, all);
        if (center) *center = ToPoint(circle.center);
        if (diameter) *diameter = 2 * circle.radius;
        if (area) *area = kPi * circle.radius * circle.radius;
        if (perimeter) *perimeter = 2 * kPi * circle.radius;
        if (residual)
            *residual = RootMeanSquare(vectors, all,
                                       [&](Vector p) { return std::fabs(Length(p - circle.center) - circle.radius); });
        return 1;
    });
}

int32_t HV_CALL tavoPrivFitEllipse(const TavoHandle* points, TavoPoint* center, TavoLine* majorAxis,
                                   TavoLine* minorAxis, double* area, double* perimeter) {
    return Guarded(0, [&] {
        const std::vector<Vector> vectors = Vectors(PointsOf(points));
        const EllipseFit ellipse = FitEllipseTo(vectors, AllIndices(vectors.size()));
        double a, b;
        // The axes may be null, but the half lengths are needed for the area and the perimeter
        // whatever the caller asks for.
        EllipseAxes(ellipse, majorAxis, minorAxis, &a, &b);
        if (center) *center = {ellipse.box.center.x, ellipse.box.center.y};
        if (area) *area = kPi * a * b;
        if (perimeter) *perimeter = EllipsePerimeter(a, b);
        return 1;
    });
}

int32_t HV_CALL tavoPrivFitCircle2(const TavoHandle* points, Priv_FitCircleReport* report, TavoHandle* pointsUsed,
                                   const Priv_FitCircleOptions* options) {
    return Guarded(0, [&] {
        Require(report != nullptr && pointsUsed != nullptr, kTavoErrorInvalidParameter);
        const Priv_FitOptions& settings = OptionsArgument(options);
        const std::vector<TavoPoint> list = PointsOf(points);  // read before any output is written
        const std::vector<Vector> vectors = Vectors(list);
        std::vector<int> used;
        // The report is filled after this call, so a refused fit leaves it as it was.
        const CircleFit circle = RobustCircle(vectors, settings, &used);
        report->center = ToPoint(circle.center);
        report->radius = circle.radius;
        report->area = kPi * circle.radius * circle.radius;
        report->perimeter = 2 * kPi * circle.radius;
        report->residual = RootMeanSquare(
            vectors, used, [&](Vector p) { return std::fabs(Length(p - circle.center) - circle.radius); });
        // The share is taken of all the points given. Without rejection every point is used, so
        // the score is 1000.
        report->validFit = IsValid(used.size(), list.size(), settings.minimumScore);
        FillHandle(*pointsUsed, Chosen(list, used));
        return 1;
    });
}

int32_t HV_CALL tavoPrivFitEllipse2(const TavoHandle* points, Priv_FitEllipseReport* report, TavoHandle* pointsUsed,
                                    const Priv_FitEllipseOptions* options) {
    return Guarded(0, [&] {
        Require(report != nullptr && pointsUsed != nullptr, kTavoErrorInvalidParameter);
        const Priv_FitOptions& settings = OptionsArgument(options);
        const std::vector<TavoPoint> list = PointsOf(points);
        const std::vector<Vector> vectors = Vectors(list);
        std::vector<int> used;
        const EllipseFit ellipse = RobustEllipse(vectors, settings, &used);
        double a, b;
        EllipseAxes(ellipse, &report->majorAxis, &report->minorAxis, &a, &b);
        report->center = {ellipse.box.center.x, ellipse.box.center.y};
        report->area = kPi * a * b;
        report->perimeter = EllipsePerimeter(a, b);
        // Uses the same distance along the ray that chose the points, so with rejection the
        // residual can be set against the radius.
        report->residual = RootMeanSquare(vectors, used, [&](Vector p) { return EllipseDistance(ellipse, p); });
        report->validFit = IsValid(used.size(), list.size(), settings.minimumScore);
        FillHandle(*pointsUsed, Chosen(list, used));
        return 1;
    });
}
