// Spatial calibration: simple scales, maps learned from a grid of dots or from pairs of points, their
// conversions both ways, and the correction of a calibrated image onto a regular real-world grid.
#include "libraries/hvvision/image/calibration.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <queue>

#include <opencv2/imgproc.hpp>

#include "hvvision/files.h"
#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/handle/handles.h"

namespace hv {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr size_t kPolynomialTerms = 10;
constexpr size_t kPolynomialMinimumPoints = 14;  // ten terms with some redundancy
constexpr double kScoreErrorScale = 2.0;         // pixels of root mean square error that score 0
// A corrected image is at most this many times as large as its source.
constexpr double kLargestCorrectionGrowth = 16.0;

// The order of the terms is a contract: px[k] and py[k] belong to term k, in FitPolynomial, in
// CalibrationMap and in the bytes that WriteCalibration stores. The terms are those of full degree
// 3 in x and y, ten in all.
std::array<double, kPolynomialTerms> Terms(cv::Point2d q) {
    const double x = q.x, y = q.y;
    return {1, x, y, x * x, x * y, y * y, x * x * x, x * x * y, x * y * y, y * y * y};
}

// Matrices are row by row, nine values. A point whose w vanishes lies on the map's horizon and has
// no image; it becomes NaN, which Convert turns into an invalid flag and BuildCorrection leaves
// out of its extent.
cv::Point2d Projective(const std::array<double, 9>& h, cv::Point2d p) {
    const double w = h[6] * p.x + h[7] * p.y + h[8];
    if (std::fabs(w) < 1e-12) return {std::nan(""), std::nan("")};
    return {(h[0] * p.x + h[1] * p.y + h[2]) / w, (h[3] * p.x + h[4] * p.y + h[5]) / w};
}

// The product applies b first and then a. FitHomography, ShiftedInput and the shifted copy of a
// calibration rely on this order.
std::array<double, 9> Multiply(const std::array<double, 9>& a, const std::array<double, 9>& b) {
    std::array<double, 9> c{};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) c[r * 3 + k] = a[r * 3] * b[k] + a[r * 3 + 1] * b[3 + k] + a[r * 3 + 2] * b[6 + k];
    return c;
}

// For a singular matrix cv::Matx gives back zeros, and Projective then yields NaN for every point.
std::array<double, 9> Inverse(const std::array<double, 9>& h) {
    cv::Matx33d m(h.data());
    cv::Matx33d inverse = m.inv();
    std::array<double, 9> result{};
    for (int i = 0; i < 9; ++i) result[i] = inverse.val[i];
    return result;
}

// The frame of an axis: where its origin lies and its two axes as pixel directions.
struct AxisFrame {
    cv::Point2d origin, x, y;
};
// Image rows grow downwards, hence the negated sine: a positive angle, in degrees, turns the x
// axis counterclockwise on the screen. At angle 0 the y axis is (0, -1), up the screen, for
// orientation 0, and (0, 1), down the screen, for the other one.
AxisFrame FrameOf(const TavoCoordinateSystem& axis) {
    const double a = axis.angle * kPi / 180;
    const cv::Point2d x(std::cos(a), -std::sin(a));
    const cv::Point2d y =
        axis.axisOrientation == 0 ? cv::Point2d(-std::sin(a), -std::cos(a)) : cv::Point2d(std::sin(a), std::cos(a));
    return {{axis.origin.x, axis.origin.y}, x, y};
}

// The affine map of a simple calibration: pixel to real world.
std::array<double, 9> SimpleMap(const TavoCoordinateSystem& axis, double xStep, double yStep) {
    const AxisFrame f = FrameOf(axis);
    return {xStep * f.x.x,
            xStep * f.x.y,
            -xStep * (f.x.x * f.origin.x + f.x.y * f.origin.y),
            yStep * f.y.x,
            yStep * f.y.y,
            -yStep * (f.y.x * f.origin.x + f.y.y * f.origin.y),
            0,
            0,
            1};
}

// The homography from `from` to `to` by the normalised direct linear transform.
std::array<double, 9> FitHomography(const std::vector<cv::Point2d>& from, const std::vector<cv::Point2d>& to) {
    // Moves the points' mean to the origin and scales their mean distance from it to the square
    // root of 2. Without this the products of coordinates in the rows would differ by orders of
    // magnitude and the solution would lose digits. Points that all coincide have no spread and
    // are refused.
    auto normaliser = [](const std::vector<cv::Point2d>& points) {
        cv::Point2d mean(0, 0);
        for (const auto& p : points) mean += p;
        mean *= 1.0 / static_cast<double>(points.size());
        double spread = 0;
        for (const auto& p : points) spread += std::hypot(p.x - mean.x, p.y - mean.y);
        spread /= static_cast<double>(points.size());
        Require(spread > 1e-9, kTavoErrorDegenerateReferencePoints);
        const double s = std::sqrt(2.0) / spread;
        return std::array<double, 9>{s, 0, -s * mean.x, 0, s, -s * mean.y, 0, 0, 1};
    };
    const std::array<double, 9> a = normaliser(from), b = normaliser(to);
    // Each pair gives two equations that are linear in the nine entries of the matrix, obtained by
    // multiplying out the division by w. Four pairs give eight rows, enough for nine entries known
    // up to a common factor.
    cv::Mat rows(static_cast<int>(2 * from.size()), 9, CV_64F, cv::Scalar(0));
    for (size_t i = 0; i < from.size(); ++i) {
        const cv::Point2d p = Projective(a, from[i]), q = Projective(b, to[i]);
        double* r0 = rows.ptr<double>(static_cast<int>(2 * i));
        double* r1 = rows.ptr<double>(static_cast<int>(2 * i + 1));
        const double u[9] = {-p.x, -p.y, -1, 0, 0, 0, q.x * p.x, q.x * p.y, q.x};
        const double v[9] = {0, 0, 0, -p.x, -p.y, -1, q.y * p.x, q.y * p.y, q.y};
        std::copy(u, u + 9, r0);
        std::copy(v, v + 9, r1);
    }
    cv::Mat w, u, vt;
    // FULL_UV is needed for exactly four pairs: with eight rows the short form would return only
    // eight right vectors, and the solution is the ninth.
    cv::SVD::compute(rows, w, u, vt, cv::SVD::FULL_UV);
    // Points on one line leave two directions free: the second smallest value vanishes too.
    Require(w.rows >= 8 && w.at<double>(7) > 1e-9 * w.at<double>(0), kTavoErrorDegenerateReferencePoints);
    std::array<double, 9> normalised{};
    // The right vector of the smallest singular value minimises the equations' residual at unit
    // length; it is the matrix, row by row.
    for (int i = 0; i < 9; ++i) normalised[i] = vt.at<double>(8, i);
    // Read from the right: normalise the source point, apply the fitted matrix, then undo the
    // normalisation of the target.
    std::array<double, 9> h = Multiply(Inverse(b), Multiply(normalised, a));
    const double last = h[8];
    // The entries are fixed only up to a factor, so the last one is scaled to 1. A vanishing one
    // cannot be scaled, which happens when the source origin lies on the horizon.
    Require(std::fabs(last) > 1e-15, kTavoErrorDegenerateReferencePoints);
    for (double& v : h) v /= last;
    return h;
}

// Adds to `map` the cubic polynomial that best takes up what it leaves of `to`.
void FitPolynomial(CalibrationMap* map, const std::vector<cv::Point2d>& from, const std::vector<cv::Point2d>& to) {
    cv::Point2d mean(0, 0);
    for (const auto& p : from) mean += p;
    mean *= 1.0 / static_cast<double>(from.size());
    double extent = 0;
    // The largest offset in either coordinate becomes 1, which keeps the terms between -1 and 1.
    // At 1000 pixels a raw cube would be 1e9 beside the constant term 1, and the least squares
    // would be badly conditioned.
    for (const auto& p : from) extent = std::max({extent, std::fabs(p.x - mean.x), std::fabs(p.y - mean.y)});
    map->centre = mean;
    map->scale = extent > 0 ? 1.0 / extent : 1.0;
    cv::Mat a(static_cast<int>(from.size()), static_cast<int>(kPolynomialTerms), CV_64F);
    cv::Mat bx(static_cast<int>(from.size()), 1, CV_64F), by(static_cast<int>(from.size()), 1, CV_64F);
    for (size_t i = 0; i < from.size(); ++i) {
        const auto terms = Terms((from[i] - mean) * map->scale);
        std::copy(terms.begin(), terms.end(), a.ptr<double>(static_cast<int>(i)));
        const cv::Point2d projected = Projective(map->h, from[i]);
        bx.at<double>(static_cast<int>(i)) = to[i].x - projected.x;
        by.at<double>(static_cast<int>(i)) = to[i].y - projected.y;
    }
    cv::Mat cx, cy;
    // There are usually more points than terms, so the system is solved by least squares; the
    // singular value decomposition also copes with points that do not determine all the terms.
    // Both coordinates share the matrix and differ in their right-hand sides.
    cv::solve(a, bx, cx, cv::DECOMP_SVD);
    cv::solve(a, by, cy, cv::DECOMP_SVD);
    for (size_t k = 0; k < kPolynomialTerms; ++k) {
        map->px[k] = cx.at<double>(static_cast<int>(k));
        map->py[k] = cy.at<double>(static_cast<int>(k));
    }
    // Until this is set the map applies the homography alone.
    map->polynomial = true;
}

// ---- Finding the grid ----

struct Dot {
    cv::Point2d centre;
    int i = 0, j = 0;
    bool placed = false;
};

// The centres of the dots: connected parts of the pixels within the threshold range, inside the ROI,
// not touching the image's edge, neither specks nor large blobs.
std::vector<Dot> FindDots(const TavoImage& image, const TavoROI* roi, const TavoRange& threshold) {
    Require(image.type == kTavoImageU8 || image.type == kTavoImageI16 || image.type == kTavoImageU16 ||
                image.type == kTavoImageSGL,
            kTavoErrorImageTypeNotSupported);
    cv::Mat values;
    // One floating-point copy lets the same comparison serve all four pixel types.
    image.View().convertTo(values, CV_32F);
    cv::Mat inRange = (values >= threshold.minimum) & (values <= threshold.maximum);
    if (roi != nullptr && !roi->contours.empty()) {
        cv::Mat inside(inRange.size(), CV_8U, cv::Scalar(0));
        // Contours are painted in order, so an internal one cuts a hole in what was drawn before
        // it, and a later external one can fill it again.
        for (const TavoContour* contour : roi->contours) DrawContour(inside, *contour, contour->external ? 255 : 0);
        inRange &= inside;
    }
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(inRange, labels, stats, centroids, 8, CV_32S);
    // A twentieth of the image: 640 by 480 pixels allow a dot of at most 307200 / 20 = 15360
    // pixels.
    const int largest = image.width * image.height / 20;
    std::vector<Dot> dots;
    // Label 0 is the background.
    for (int k = 1; k < count; ++k) {
        const int left = stats.at<int>(k, cv::CC_STAT_LEFT), top = stats.at<int>(k, cv::CC_STAT_TOP);
        const int width = stats.at<int>(k, cv::CC_STAT_WIDTH), height = stats.at<int>(k, cv::CC_STAT_HEIGHT);
        const int area = stats.at<int>(k, cv::CC_STAT_AREA);
        if (area < 4 || area > largest) continue;
        // A dot cut by the edge has a centroid shifted towards the inside of the image, which
        // would bend the fitted map.
        if (left == 0 || top == 0 || left + width >= image.width || top + height >= image.height) continue;
        dots.push_back({{centroids.at<double>(k, 0), centroids.at<double>(k, 1)}});
    }
    return dots;
}

// Numbers the dots by rows and columns from the one nearest the axis's origin, walking from dot to dot
// with the local spacing, so that perspective and distortion do not lose the count.
void NumberDots(std::vector<Dot>& dots, const AxisFrame& frame) {
    Require(dots.size() >= 4, kTavoErrorGridNotFound);
    // The dot nearest the axis's origin becomes (0, 0), so it is the origin of the real-world
    // coordinates, even when the axis's origin lies between dots.
    size_t start = 0;
    for (size_t k = 1; k < dots.size(); ++k)
        if (cv::norm(dots[k].centre - frame.origin) < cv::norm(dots[start].centre - frame.origin)) start = k;
    // The neighbours of the first dot that lie most nearly along each axis.
    auto along = [&](const cv::Point2d& direction) {
        double best = -1, bestDistance = 0;
        cv::Point2d step(0, 0);
        for (size_t k = 0; k < dots.size(); ++k) {
            if (k == start) continue;
            const cv::Point2d d = dots[k].centre - dots[start].centre;
            const double distance = cv::norm(d);
            if (distance < 1e-9 || d.dot(direction) / distance < std::cos(kPi / 4)) continue;
            if (best < 0 || distance < bestDistance) best = 1, bestDistance = distance, step = d;
        }
        return step;
    };
    const cv::Point2d u = along(frame.x), v = along(frame.y);
    Require(cv::norm(u) > 0 && cv::norm(v) > 0, kTavoErrorGridNotFound);
    // How far a dot may lie from its expected place. With neighbours 20 and 24 pixels away it is
    // 0.35 * 20 = 7 pixels, less than half a step, so that a missing dot is not replaced by the
    // one beyond it.
    const double tolerance = 0.35 * std::min(cv::norm(u), cv::norm(v));
    std::map<std::pair<int, int>, size_t> placedAt;
    // A placed dot whose neighbours are still to be sought, with the grid steps as measured near
    // it.
    struct Visit {
        size_t dot;
        cv::Point2d u, v;
    };
    std::queue<Visit> queue;
    dots[start].placed = true;
    placedAt[{0, 0}] = start;
    queue.push({start, u, v});
    // Breadth first, so the places nearest the start are filled first and the steps adapt
    // gradually over the grid. Each dot is placed once and queued once, which ends the loop.
    while (!queue.empty()) {
        const Visit visit = queue.front();
        queue.pop();
        const Dot from = dots[visit.dot];
        const struct { int di, dj; } moves[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& m : moves) {
            const std::pair<int, int> key{from.i + m.di, from.j + m.dj};
            // A place already filled from another side is not sought again, so no two dots share a
            // number.
            if (placedAt.count(key)) continue;
            const cv::Point2d step = visit.u * m.di + visit.v * m.dj;
            const cv::Point2d expected = from.centre + step;
            size_t nearest = dots.size();
            double nearestDistance = tolerance;
            for (size_t k = 0; k < dots.size(); ++k) {
                if (dots[k].placed) continue;
                const double distance = cv::norm(dots[k].centre - expected);
                if (distance < nearestDistance) nearest = k, nearestDistance = distance;
            }
            // Nothing within the tolerance leaves a gap here. The place stays open and can still
            // be reached from another neighbour.
            if (nearest == dots.size()) continue;
            Dot& found = dots[nearest];
            found.placed = true;
            found.i = key.first;
            found.j = key.second;
            placedAt[key] = nearest;
            const cv::Point2d actual = found.centre - from.centre;
            // The step just walked replaces the old estimate for its own axis; the other axis
            // keeps what it had. A move of -1 measures the step backwards, so it is multiplied by
            // -1 again: going left by (-19, 1) gives u = (19, -1).
            queue.push({nearest, m.di != 0 ? actual * m.di : visit.u, m.dj != 0 ? actual * m.dj : visit.v});
        }
    }
    // Dots the walk did not reach have no trustworthy number and would spoil the fit. The indices
    // in placedAt no longer hold after this.
    dots.erase(std::remove_if(dots.begin(), dots.end(), [](const Dot& d) { return !d.placed; }), dots.end());
    Require(dots.size() >= 4, kTavoErrorGridNotFound);
}

// ---- Parts of a calibration ----

TavoContour HullContour(const std::vector<cv::Point2d>& points) {
    std::vector<cv::Point2f> floats;
    for (const auto& p : points) floats.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    std::vector<cv::Point2f> hull;
    cv::convexHull(floats, hull);
    TavoContour contour;
    contour.kind = kTavoContourPolygon;
    contour.color = kDefaultRegionColor;
    for (const auto& p : hull)
        contour.points.push_back({static_cast<int32_t>(std::lround(p.x)), static_cast<int32_t>(std::lround(p.y))});
    return contour;
}

// Copies the contours themselves, so the calibration does not hold pointers into an ROI that the
// caller may change or dispose of. A null ROI gives an empty list, which later means no
// restriction.
std::vector<TavoContour> ContoursOf(const TavoROI* roi) {
    std::vector<TavoContour> contours;
    if (roi != nullptr)
        for (const TavoContour* contour : roi->contours) contours.push_back(*contour);
    return contours;
}

cv::Mat MaskOf(const std::vector<TavoContour>& contours, cv::Size size) {
    cv::Mat mask(size, CV_8U, cv::Scalar(0));
    for (const TavoContour& contour : contours) DrawContour(mask, contour, contour.external ? 255 : 0);
    return mask;
}

// The real size of a pixel about a position, along the two pixel axes.
void PixelSizeAt(const Calibration& c, cv::Point2d p, float* xDistance, float* yDistance) {
    const cv::Point2d o = c.toReal(p), dx = c.toReal(p + cv::Point2d(1, 0)), dy = c.toReal(p + cv::Point2d(0, 1));
    *xDistance = static_cast<float>(cv::norm(dx - o));
    *yDistance = static_cast<float>(cv::norm(dy - o));
}

// The error is in units of the map's output. Fit passes the map to pixels, so its score does not
// depend on the real-world unit. from must not be empty.
double RootMeanSquare(const CalibrationMap& map, const std::vector<cv::Point2d>& from,
                      const std::vector<cv::Point2d>& to) {
    double sum = 0;
    for (size_t i = 0; i < from.size(); ++i) {
        const cv::Point2d d = map(from[i]) - to[i];
        sum += d.dot(d);
    }
    return std::sqrt(sum / static_cast<double>(from.size()));
}

// Each pixel's estimated error: the real-world errors of the nearest points, weighted by the inverse
// square of their distance, on a coarse grid that is then widened to the image.
cv::Mat ErrorMapOf(const Calibration& c, const std::vector<cv::Point2d>& pixels, const std::vector<cv::Point2d>& reals,
                   cv::Size size) {
    std::vector<double> errors;
    for (size_t i = 0; i < pixels.size(); ++i) errors.push_back(cv::norm(c.toReal(pixels[i]) - reals[i]));
    constexpr int kCoarse = 8;
    // Rounds up so that the edge is covered: 641 columns give 81 cells of 8 pixels.
    const cv::Size coarse((size.width + kCoarse - 1) / kCoarse, (size.height + kCoarse - 1) / kCoarse);
    cv::Mat small(coarse, CV_32F);
    for (int y = 0; y < coarse.height; ++y)
        for (int x = 0; x < coarse.width; ++x) {
            const cv::Point2d at((x + 0.5) * kCoarse, (y + 0.5) * kCoarse);
            double weights = 0, sum = 0;
            for (size_t i = 0; i < pixels.size(); ++i) {
                const cv::Point2d d = pixels[i] - at;
                // The added 1 keeps the weight finite when a point falls on a cell's centre. Every
                // point contributes to every cell, so the work grows with cells times points,
                // which is why the grid is coarse.
                const double w = 1.0 / (d.dot(d) + 1.0);
                weights += w, sum += w * errors[i];
            }
            small.at<float>(y, x) = static_cast<float>(sum / weights);
        }
    cv::Mat map;
    cv::resize(small, map, size, 0, 0, cv::INTER_LINEAR);
    return map;
}

// Fits the calibration's two maps to pairs of points, with its score and the parts that depend on them.
void Fit(Calibration& c, const std::vector<cv::Point2d>& pixels, const std::vector<cv::Point2d>& reals,
         const TavoImage& image) {
    // Too few points for the method: a homography needs four, the polynomial on top of it fourteen.
    const bool nonlinear = c.options.method == kTavoNonlinearCalibration;
    Require(!nonlinear || pixels.size() >= kPolynomialMinimumPoints, kTavoErrorTooFewNonlinearPoints);
    Require(pixels.size() >= 4, kTavoErrorTooFewPerspectivePoints);
    // Both maps start afresh, as c may hold earlier ones and a leftover polynomial would distort
    // the new homography.
    c.toReal = CalibrationMap{};
    c.toPixel = CalibrationMap{};
    c.toReal.h = FitHomography(pixels, reals);
    // The inverse keeps the two homographies exact opposites of each other. The polynomials below
    // have no closed inverse, so each direction is fitted on its own, and a round trip through
    // both maps is only approximate.
    c.toPixel.h = Inverse(c.toReal.h);
    if (nonlinear) {
        FitPolynomial(&c.toReal, pixels, reals);
        FitPolynomial(&c.toPixel, reals, pixels);
    }
    c.method = nonlinear ? kTavoNonlinearCalibration : kTavoPerspectiveCalibration;
    const double error = RootMeanSquare(c.toPixel, reals, pixels);
    // Linear from 1000 at no error to 0 at 2 pixels: a root mean square of 0.5 pixels scores 1000
    // * (1 - 0.25) = 750. Larger errors stay at 0.
    c.score = static_cast<float>(1000.0 * std::max(0.0, 1.0 - error / kScoreErrorScale));
    c.calibrationRegions = {HullContour(pixels)};
    cv::Point2d centre(0, 0);
    for (const auto& p : pixels) centre += p;
    centre *= 1.0 / static_cast<double>(pixels.size());
    // The single pair of distances a calibration reports is taken at the mean of the points, where
    // the fit is best supported. It needs toReal complete, polynomial included.
    PixelSizeAt(c, centre, &c.xDistance, &c.yDistance);
    c.errorMap = c.options.learnErrorMap ? ErrorMapOf(c, pixels, reals, {image.width, image.height}) : cv::Mat();
}

// A null or empty handle gives no points, which tavoPrivLearnCalibration takes as the request to
// look for a grid of dots instead. The element size is checked before the data is read as points.
std::vector<cv::Point2d> PointsOf(const TavoHandle* handle) {
    std::vector<cv::Point2d> points;
    if (handle == nullptr) return points;
    CheckHandle(*handle);
    if (handle->count == 0) return points;
    Require(handle->elementSize == static_cast<int32_t>(sizeof(TavoPoint)), kTavoErrorInvalidParameter);
    const auto* p = static_cast<const TavoPoint*>(handle->data);
    for (int32_t i = 0; i < handle->count; ++i) points.emplace_back(p[i].x, p[i].y);
    return points;
}

// A step of zero would put all dots of a row or column on one spot and a negative one would mirror
// the grid. The finiteness test is separate because infinity passes the comparison with 0.
void CheckGrid(const Priv_GridDescriptor& grid) {
    Require(grid.unit >= 0 && grid.unit < kCalibrationUnitCount, kTavoErrorInvalidParameter);
    Require(std::isfinite(grid.xStep) && std::isfinite(grid.yStep) && grid.xStep > 0 && grid.yStep > 0,
            kTavoErrorInvalidParameter);
}

// The ranges rely on the enumerators of each mode being consecutive. The method is not looked at
// here; tavoPrivLearnCalibration checks it itself.
void CheckOptions(const Priv_LearnCalibrationOptions& options) {
    Require(options.scalingMode >= kTavoScaleToPreserveArea && options.scalingMode <= kTavoScaleToFit &&
                options.regionMode >= kTavoCorrectFullImage &&
                options.regionMode <= kTavoCorrectCalibrationOrUserRegions,
            kTavoErrorInvalidParameter);
}

bool Inside(const std::vector<TavoContour>& region, cv::Point2d p) {
    // No region means no restriction.
    if (region.empty()) return true;
    bool inside = false;
    for (const TavoContour& contour : region) {
        std::vector<cv::Point> polygon;
        for (const auto& q : contour.points) polygon.emplace_back(q.x, q.y);
        if (polygon.size() < 3) continue;
        // The signed distance is positive inside the polygon, so -1.0 also accepts points up to
        // one pixel outside, which makes up for the rounded corners. The last contour that holds
        // the point decides, as in the drawing of a mask.
        if (cv::pointPolygonTest(polygon, cv::Point2f(static_cast<float>(p.x), static_cast<float>(p.y)), true) >= -1.0)
            inside = contour.external != 0;
    }
    return inside;
}

// ---- Bytes ----

class Writer {
  public:
    template <class T>
    void Put(const T& value) {
        // The value is copied as it lies in memory, so this suits plain types without pointers.
        // That is why contours, which hold a list of points, are written field by field.
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
    void PutMap(const CalibrationMap& m) {
        for (double v : m.h) Put(v);
        Put(static_cast<int32_t>(m.polynomial));
        for (double v : m.px) Put(v);
        for (double v : m.py) Put(v);
        Put(m.centre.x), Put(m.centre.y), Put(m.scale);
    }
    void PutContours(const std::vector<TavoContour>& contours) {
        Put(static_cast<uint32_t>(contours.size()));
        for (const TavoContour& c : contours) {
            Put(c.kind), Put(c.color), Put(c.external), Put(c.width), Put(c.height), Put(c.innerRadius);
            Put(c.outerRadius), Put(c.angle), Put(c.startAngle), Put(c.endAngle);
            Put(static_cast<uint32_t>(c.points.size()));
            for (const auto& p : c.points) Put(p);
        }
    }
    std::vector<uint8_t> bytes;
};

class Reader {
  public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    template <class T>
    T Get() {
        // Each read first checks that enough bytes are left, so a truncated input ends in the file
        // error instead of a read past the end. m_at moves only after this check and so never
        // exceeds m_size.
        Require(m_size - m_at >= sizeof(T) && m_at <= m_size, kTavoErrorFileCorrupt);
        T value;
        // The position may not be aligned for T, so the bytes are copied rather than read through
        // a cast pointer.
        std::memcpy(&value, m_data + m_at, sizeof(T));
        m_at += sizeof(T);
        return value;
    }
    // A count of elements of `elementSize` bytes each that the rest can hold.
    uint32_t Count(size_t elementSize) {
        const auto count = Get<uint32_t>();
        // Checked before the caller allocates, so a corrupt count cannot ask for more elements
        // than the remaining bytes could hold. The division avoids the overflow that count *
        // elementSize could have.
        Require(count <= (m_size - m_at) / std::max<size_t>(elementSize, 1), kTavoErrorFileCorrupt);
        return count;
    }
    CalibrationMap GetMap() {
        CalibrationMap m;
        for (double& v : m.h) v = Get<double>();
        m.polynomial = Get<int32_t>() != 0;
        for (double& v : m.px) v = Get<double>();
        for (double& v : m.py) v = Get<double>();
        m.centre.x = Get<double>(), m.centre.y = Get<double>(), m.scale = Get<double>();
        return m;
    }
    std::vector<TavoContour> GetContours() {
        // The 32 bytes are a lower bound on a stored contour, which takes 56 bytes before its
        // points; the exact check falls to the single reads.
        std::vector<TavoContour> contours(Count(sizeof(int32_t) * 8));
        for (TavoContour& c : contours) {
            c.kind = Get<int32_t>(), c.color = Get<uint32_t>(), c.external = Get<int32_t>();
            c.width = Get<int32_t>(), c.height = Get<int32_t>(), c.innerRadius = Get<int32_t>();
            c.outerRadius = Get<int32_t>(), c.angle = Get<double>(), c.startAngle = Get<double>();
            c.endAngle = Get<double>();
            c.points.resize(Count(sizeof(TavoIntegerPoint)));
            for (auto& p : c.points) p = Get<TavoIntegerPoint>();
        }
        return contours;
    }
    bool AtEnd() const { return m_at == m_size; }

  private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

}  // namespace

// The polynomial adds a correction to the homography's result; it takes the original point p,
// centred and scaled as in FitPolynomial, not the projected q. NaN from the homography stays NaN.
cv::Point2d CalibrationMap::operator()(cv::Point2d p) const {
    cv::Point2d q = Projective(h, p);
    if (!polynomial) return q;
    const auto terms = Terms((p - centre) * scale);
    for (size_t k = 0; k < kPolynomialTerms; ++k) q.x += px[k] * terms[k], q.y += py[k] * terms[k];
    return q;
}

CalibrationMap CalibrationMap::ShiftedInput(cv::Point2d shift) const {
    CalibrationMap shifted = *this;
    // The new map at p equals the old one at p + shift. The homography takes the translation on
    // its input side, while the polynomial gets it by moving the centre the other way: p - (centre
    // - shift) = p + shift - centre. The coefficients stay as they are.
    shifted.h = Multiply(h, {1, 0, shift.x, 0, 1, shift.y, 0, 0, 1});
    shifted.centre = centre - shift;
    return shifted;
}

// Uses the default axis of a new Calibration. A caller with another axis has to compute both maps
// again, as tavoPrivSetSimpleCalibration does.
Calibration Calibration::Simple(int32_t unit, float xDistance, float yDistance) {
    Calibration c;
    c.unit = unit;
    c.grid = {xDistance, yDistance, unit};
    c.xDistance = xDistance;
    c.yDistance = yDistance;
    c.toReal.h = SimpleMap(c.axis, xDistance, yDistance);
    c.toPixel.h = Inverse(c.toReal.h);
    return c;
}

// Returns null for an image without a calibration. The cast relies on this key holding nothing but
// a Calibration; CalibrationOf is the counterpart that creates one.
const Calibration* FindCalibration(const TavoImage& image) {
    return static_cast<const Calibration*>(image.visionInfo.Find(kTavoVisionInfoCalibration));
}

void ReadCalibration(const TavoImage& image, int32_t* unit, float* xDistance, float* yDistance) {
    // An image without a calibration reports the values of a default one instead of failing, and
    // each output that is null is left out.
    const Calibration none;
    const Calibration* found = FindCalibration(image);
    const Calibration& calibration = found != nullptr ? *found : none;
    if (unit != nullptr) *unit = calibration.unit;
    if (xDistance != nullptr) *xDistance = calibration.xDistance;
    if (yDistance != nullptr) *yDistance = calibration.yDistance;
}

// The order of the fields is the format, and ReadCalibrationBytes repeats it. The correction table
// is not stored, as Correct can build it again from what is.
std::vector<uint8_t> WriteCalibration(const Calibration& c) {
    Writer w;
    w.Put(c.unit), w.Put(c.xDistance), w.Put(c.yDistance), w.Put(c.method), w.Put(c.axis), w.Put(c.options);
    w.Put(c.grid), w.Put(c.threshold), w.Put(c.score);
    w.PutMap(c.toReal);
    w.PutMap(c.toPixel);
    w.PutContours(c.userRegions);
    w.PutContours(c.calibrationRegions);
    // The dimensions are written even for an empty map, as 0 and 0, so the reader finds them in
    // either case.
    w.Put(static_cast<int32_t>(c.errorMap.cols)), w.Put(static_cast<int32_t>(c.errorMap.rows));
    for (int y = 0; y < c.errorMap.rows; ++y)
        for (int x = 0; x < c.errorMap.cols; ++x) w.Put(c.errorMap.at<float>(y, x));
    return w.bytes;
}

Calibration ReadCalibrationBytes(const uint8_t* bytes, size_t size) {
    Reader r(bytes, size);
    Calibration c;
    c.unit = r.Get<int32_t>(), c.xDistance = r.Get<float>(), c.yDistance = r.Get<float>();
    c.method = r.Get<int32_t>(), c.axis = r.Get<TavoCoordinateSystem>();
    c.options = r.Get<Priv_LearnCalibrationOptions>(), c.grid = r.Get<Priv_GridDescriptor>();
    c.threshold = r.Get<TavoRange>(), c.score = r.Get<float>();
    // The unit and the method are checked as soon as they are read, before the larger parts are
    // taken in.
    Require(c.unit >= 0 && c.unit < kCalibrationUnitCount && c.method >= kTavoPerspectiveCalibration &&
                c.method <= kTavoCorrectedCalibration,
            kTavoErrorFileCorrupt);
    c.toReal = r.GetMap();
    c.toPixel = r.GetMap();
    c.userRegions = r.GetContours();
    c.calibrationRegions = r.GetContours();
    const auto columns = r.Get<int32_t>(), rows = r.Get<int32_t>();
    Require(columns >= 0 && rows >= 0, kTavoErrorFileCorrupt);
    if (columns > 0 && rows > 0) {
        // Bounds the allocation by the size of the whole input: a claimed 100000 by 100000 map in
        // 4000 bytes fails, since 10^10 exceeds 1000. The product is taken in 64 bits, where two
        // int32_t values cannot overflow.
        Require(static_cast<uint64_t>(columns) * static_cast<uint64_t>(rows) <= (size / sizeof(float)),
                kTavoErrorFileCorrupt);
        c.errorMap.create(rows, columns, CV_32F);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) c.errorMap.at<float>(y, x) = r.Get<float>();
    }
    // Bytes left over mean that the input and this layout do not agree, so they count as
    // corruption too.
    Require(r.AtEnd(), kTavoErrorFileCorrupt);
    return c;
}

namespace {

// Adds a calibration if the image has none. Functions that only read use RequireCalibration, which
// reports an uncalibrated image and adds nothing.
Calibration& CalibrationOf(TavoImage& image) {
    return image.visionInfo.GetOrAdd<Calibration>(kTavoVisionInfoCalibration);
}

const Calibration& RequireCalibration(const TavoImage& image) {
    const Calibration* found = FindCalibration(image);
    Require(found != nullptr, kTavoErrorNotCalibrated);
    return *found;
}

void Convert(const TavoImage& image, TavoHandle* converted, TavoHandle* valid, const TavoHandle* points, bool toReal) {
    const Calibration& c = RequireCalibration(ImageArgument(&image));
    Require(converted != nullptr && valid != nullptr && points != nullptr, kTavoErrorInvalidParameter);
    CheckHandle(*converted);
    CheckHandle(*valid);
    // The points are copied out before either output handle is resized, so a resize cannot disturb
    // the input.
    const std::vector<cv::Point2d> input = PointsOf(points);
    ResizeHandle(*converted, sizeof(TavoPoint), static_cast<int32_t>(input.size()));
    ResizeHandle(*valid, sizeof(int32_t), static_cast<int32_t>(input.size()));
    auto* out = static_cast<TavoPoint*>(converted->data);
    auto* flags = static_cast<int32_t*>(valid->data);
    // A learned map is only supported by points inside its hull, and outside it a cubic can stray
    // far. Simple and corrected calibrations are affine and hold everywhere.
    const bool learned = c.method == kTavoPerspectiveCalibration || c.method == kTavoNonlinearCalibration;
    for (size_t i = 0; i < input.size(); ++i) {
        const cv::Point2d result = toReal ? c.toReal(input[i]) : c.toPixel(input[i]);
        // The calibration regions are in pixels, so the pixel side of the pair is tested whichever
        // way the conversion goes.
        const cv::Point2d pixel = toReal ? input[i] : result;
        out[i] = {static_cast<float>(result.x), static_cast<float>(result.y)};
        const bool finite = std::isfinite(result.x) && std::isfinite(result.y);
        // The converted value is written even when the flag is 0, so a caller has to look at the
        // flag before using the point.
        flags[i] = finite && (!learned || Inside(c.calibrationRegions, pixel)) ? 1 : 0;
    }
}

// Which source pixels a correction fills, as the region mode says.
cv::Mat CorrectionMask(const Calibration& c, const std::vector<TavoContour>& user, cv::Size size) {
    const cv::Mat all(size, CV_8U, cv::Scalar(255));
    // Missing regions stand for the whole image. A simple calibration has no calibration regions,
    // so it is corrected in full in this mode as well.
    const cv::Mat calibrated = c.calibrationRegions.empty() ? all : MaskOf(c.calibrationRegions, size);
    const cv::Mat chosen = user.empty() ? all : MaskOf(user, size);
    switch (c.options.regionMode) {
        case kTavoCorrectCalibrationRegions:
            return calibrated;
        case kTavoCorrectUserRegions:
            return chosen;
        case kTavoCorrectCalibrationAndUserRegions:
            return calibrated & chosen;
        case kTavoCorrectCalibrationOrUserRegions:
            // Without user regions chosen is the whole image, and the union would swallow the
            // calibrated part; the calibration regions are used alone then.
            return user.empty() ? calibrated : (calibrated | chosen);
        default:
            return all;
    }
}

int OpenCvInterpolation(int32_t method) {
    switch (method) {
        case kTavoInterpolateZeroOrder:
            return cv::INTER_NEAREST;
        case kTavoInterpolateQuadratic:
        // OpenCV has no quadratic interpolation, so cubic takes its place.
        case kTavoInterpolateCubic:
            return cv::INTER_CUBIC;
        default:
            return cv::INTER_LINEAR;
    }
}

}  // namespace

// Where each pixel of a corrected image comes from, which pixels take the replace value, and the
// calibration of the corrected image.
struct CorrectionTable {
    cv::Size size;  // of the source
    cv::Mat mapX, mapY;
    cv::Mat outside;  // 255 where the replace value goes
    // Saves Correct the pass over the image when the mask leaves nothing out.
    bool anyOutside = false;
    Calibration corrected;
};

namespace {

std::shared_ptr<const CorrectionTable> BuildCorrection(const Calibration& c, const std::vector<TavoContour>& user,
                                                       cv::Size size) {
    const cv::Mat mask = CorrectionMask(c, user, size);
    // The real-world extent of the pixels to fill, from their outline.
    std::vector<cv::Point> outline;
    cv::findNonZero(mask, outline);
    // Regions that cover no pixel of this image leave nothing to correct.
    Require(!outline.empty(), kTavoErrorInvalidParameter);
    const cv::Rect box = cv::boundingRect(outline);
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    // About 64 samples along the longer side, and each pixel for boxes under 128: a side of 200
    // gives a step of 3. Whole edges are walked, not just corners, because a distorted edge can
    // reach furthest in its middle.
    const int step = std::max(1, std::max(box.width, box.height) / 64);
    auto extend = [&](double x, double y) {
        const cv::Point2d r = c.toReal({x, y});
        // Points on the horizon are left out, as one NaN or infinity would spoil the extent.
        if (!std::isfinite(r.x) || !std::isfinite(r.y)) return;
        minX = std::min(minX, r.x), maxX = std::max(maxX, r.x), minY = std::min(minY, r.y), maxY = std::max(maxY, r.y);
    };
    // Pixel centres have whole coordinates, so half a pixel is taken off to reach the outer edges
    // of the box.
    for (int x = box.x; x <= box.x + box.width; x += step)
        extend(x - 0.5, box.y - 0.5), extend(x - 0.5, box.y + box.height - 0.5);
    for (int y = box.y; y <= box.y + box.height; y += step)
        extend(box.x - 0.5, y - 0.5), extend(box.x + box.width - 0.5, y - 0.5);
    // Also catches the case that no sample was finite, when the minimum is still above the
    // maximum.
    Require(maxX > minX && maxY > minY, kTavoErrorInvalidParameter);
    // s is the real size of one corrected pixel. The geometric mean keeps the pixel's area: 0.2 by
    // 0.05 becomes a square of 0.1.
    double s = std::sqrt(static_cast<double>(c.xDistance) * c.yDistance);
    // The larger ratio makes both sides fit the source box. An extent of 100 by 60 over a box of
    // 200 by 100 gives max(0.5, 0.6) = 0.6, and so an image about 167 by 100.
    if (c.options.scalingMode == kTavoScaleToFit) s = std::max((maxX - minX) / box.width, (maxY - minY) / box.height);
    Require(std::isfinite(s) && s > 0, kTavoErrorInvalidParameter);
    const double width = std::ceil((maxX - minX) / s), height = std::ceil((maxY - minY) / s);
    // Near a horizon the extent can become enormous, so the size is checked in floating point
    // before it is cast to int and allocated. A source of 640 by 480 may grow to 4915201 pixels.
    Require(width * height <= kLargestCorrectionGrowth * size.area() + 1, kTavoErrorInvalidParameter);
    // A direct axis points its y up the screen: the corrected image runs down its rows from the top.
    const bool upward = c.axis.axisOrientation == 0;
    auto table = std::make_shared<CorrectionTable>();
    table->size = size;
    table->mapX.create(static_cast<int>(height), static_cast<int>(width), CV_32F);
    table->mapY.create(table->mapX.size(), CV_32F);
    // Each row of the tables is written by a single task and the calibration is only read, so the
    // tasks need no lock.
    cv::parallel_for_(cv::Range(0, table->mapX.rows), [&](const cv::Range& rows) {
        for (int v = rows.start; v < rows.end; ++v)
            for (int u = 0; u < table->mapX.cols; ++u) {
                // Takes the centre of the corrected pixel, half a step in from the extent's edge.
                // When y points up the screen, row 0 lies at maxY and the rows descend from there.
                const cv::Point2d real(minX + (u + 0.5) * s, upward ? maxY - (v + 0.5) * s : minY + (v + 0.5) * s);
                // The table runs from corrected to source pixels, so each corrected pixel gets
                // exactly one source position and no holes appear where the image is stretched.
                const cv::Point2d p = c.toPixel(real);
                table->mapX.at<float>(v, u) = static_cast<float>(p.x);
                table->mapY.at<float>(v, u) = static_cast<float>(p.y);
            }
    });
    cv::Mat filled;
    // The mask goes through the same tables as the image will. Nearest neighbour keeps it at 0 or
    // 255, and the border of 0 marks positions beyond the source as outside.
    cv::remap(mask, filled, table->mapX, table->mapY, cv::INTER_NEAREST, cv::BORDER_CONSTANT, cv::Scalar(0));
    table->outside = filled == 0;
    table->anyOutside = cv::countNonZero(table->outside) > 0;
    Calibration& corrected = table->corrected;
    corrected = c;
    // The copy could carry a table made for the uncorrected pixels, and Correct would reuse it for
    // a corrected image of matching size.
    corrected.correction.reset();
    corrected.method = kTavoCorrectedCalibration;
    corrected.toReal = CalibrationMap{};
    // The same relation as in the loop above, as a matrix: u gives s * u + minX + 0.5 * s, and v
    // likewise with the sign of the axis. The two must be changed together.
    corrected.toReal.h = {s, 0, minX + 0.5 * s, 0, upward ? -s : s, upward ? maxY - 0.5 * s : minY + 0.5 * s, 0, 0, 1};
    corrected.toPixel = CalibrationMap{};
    corrected.toPixel.h = Inverse(corrected.toReal.h);
    corrected.xDistance = corrected.yDistance = static_cast<float>(s);
    // Regions and error map are in the source's pixels and mean nothing in the corrected frame.
    corrected.userRegions.clear();
    corrected.calibrationRegions.clear();
    corrected.errorMap = cv::Mat();
    return table;
}

std::mutex g_correctionLock;  // guards the tables that calibrations keep

void Correct(TavoImage& destination, const TavoImage& source, const TavoROI* roi, float replaceValue,
             int32_t interpolation) {
    const Calibration& c = RequireCalibration(source);
    Require(interpolation >= kTavoInterpolateZeroOrder && interpolation <= kTavoInterpolateBiLinearFixed,
            kTavoErrorInvalidParameter);
    // Refused before any table is built, as the remapping does not handle these two types here.
    Require(source.type != kTavoImageComplex && source.type != kTavoImageRGBU64, kTavoErrorImageTypeNotSupported);
    Require(source.width > 0 && source.height > 0, kTavoErrorInvalidParameter);
    const cv::Size size(source.width, source.height);
    // A correction in the calibration's own regions is kept for the next image of its size.
    std::shared_ptr<const CorrectionTable> table;
    if (roi != nullptr) {
        // The given ROI takes the place of the calibration's user regions. This table depends on
        // the call's ROI, so it is not kept.
        table = BuildCorrection(c, ContoursOf(roi), size);
    } else {
        // Held while the table is built, so threads that correct with the same calibration do not
        // build it twice; corrections of other images wait meanwhile.
        std::lock_guard<std::mutex> lock(g_correctionLock);
        // Only the size is compared. Whoever changes the maps, regions or options of a calibration
        // has to drop its table, as tavoCopyCalibrationInfo2 does for a shift.
        if (!c.correction || c.correction->size != size) c.correction = BuildCorrection(c, c.userRegions, size);
        // This reference keeps the table alive outside the lock, even if another thread replaces
        // the one in the calibration.
        table = c.correction;
    }
    // Into the destination's own pixels, unless it is the source.
    cv::Mat result;
    // cv::remap cannot work in place, and reshaping first would lose the pixels to read, so the
    // result is built aside and copied back.
    if (&destination == &source) {
        cv::remap(source.View(), result, table->mapX, table->mapY, OpenCvInterpolation(interpolation),
                  cv::BORDER_CONSTANT, cv::Scalar::all(replaceValue));
        destination.Reshape(source.type, result.cols, result.rows, destination.border, false);
        result.copyTo(destination.View());
    } else {
        destination.Reshape(source.type, table->mapX.cols, table->mapX.rows, destination.border, false);
        result = destination.View();
        cv::remap(source.View(), result, table->mapX, table->mapY, OpenCvInterpolation(interpolation),
                  cv::BORDER_CONSTANT, cv::Scalar::all(replaceValue));
    }
    // Pixels outside the chosen regions can still map to valid source pixels, so they were filled
    // by the remapping and are overwritten now.
    if (table->anyOutside) destination.View().setTo(cv::Scalar::all(replaceValue), table->outside);
    // Has to come last: if both images are the same, this overwrites the calibration that c refers
    // to, and with it the reference to the table. The local pointer keeps the table alive during
    // the assignment.
    CalibrationOf(destination) = table->corrected;
}

}  // namespace
}  // namespace hv

extern "C" {

int32_t HV_CALL tavoSetCalibrationInfo(TavoImage* image, int32_t unit, float xDistance, float yDistance) {
    return hv::Guarded(0, [&] {
        TavoImage& checked = hv::ImageArgument(image);
        hv::Require(unit >= 0 && unit < hv::kCalibrationUnitCount, kTavoErrorInvalidParameter);
        hv::Require(std::isfinite(xDistance) && std::isfinite(yDistance) && xDistance > 0 && yDistance > 0,
                    kTavoErrorInvalidParameter);
        // Replaces the whole calibration, so learned maps, regions and a kept correction table go
        // with the old one.
        hv::CalibrationOf(checked) = hv::Calibration::Simple(unit, xDistance, yDistance);
        return 1;
    });
}

int32_t HV_CALL tavoGetCalibrationInfo(const TavoImage* image, int32_t* unit, float* xDistance, float* yDistance) {
    return hv::Guarded(0, [&] {
        const TavoImage& checked = hv::ImageArgument(image);
        // ReadCalibration would accept null outputs, but this entry point asks for all three.
        hv::Require(unit != nullptr && xDistance != nullptr && yDistance != nullptr, kTavoErrorInvalidParameter);
        hv::ReadCalibration(checked, unit, xDistance, yDistance);
        return 1;
    });
}

int32_t HV_CALL tavoPrivSetSimpleCalibration(TavoImage* image, const TavoCoordinateSystem* axis, int32_t scalingMode,
                                             const Priv_GridDescriptor* grid, int32_t learnCorrection) {
    return hv::Guarded(0, [&] {
        TavoImage& checked = hv::ImageArgument(image);
        hv::Require(axis != nullptr && grid != nullptr, kTavoErrorInvalidParameter);
        hv::CheckGrid(*grid);
        // The scaling mode is kept for a later correction and changes nothing in the maps set
        // here.
        hv::Require(scalingMode == kTavoScaleToPreserveArea || scalingMode == kTavoScaleToFit,
                    kTavoErrorInvalidParameter);
        hv::Calibration c = hv::Calibration::Simple(grid->unit, grid->xStep, grid->yStep);
        c.axis = *axis;
        // Simple has built the maps for the default axis; they are computed again for the given
        // one, and the inverse has to follow the new toReal.
        c.toReal.h = hv::SimpleMap(*axis, grid->xStep, grid->yStep);
        c.toPixel.h = hv::Inverse(c.toReal.h);
        c.options.method = kTavoSimpleCalibration;
        c.options.scalingMode = scalingMode;
        // There are no learned or user regions to restrict a correction to.
        c.options.regionMode = kTavoCorrectFullImage;
        c.options.learnCorrection = learnCorrection != 0;
        hv::CalibrationOf(checked) = c;
        return 1;
    });
}

int32_t HV_CALL tavoPrivLearnCalibration(TavoImage* image, const TavoROI* roi, const Priv_CalibrationPoints* points,
                                         const TavoCoordinateSystem* axis, const Priv_LearnCalibrationOptions* options,
                                         const Priv_GridDescriptor* grid, const TavoRange* threshold, float* score) {
    return hv::Guarded(0, [&] {
        TavoImage& checked = hv::ImageArgument(image);
        hv::Require(points != nullptr && axis != nullptr && options != nullptr && grid != nullptr &&
                        threshold != nullptr && score != nullptr,
                    kTavoErrorInvalidParameter);
        // A simple calibration is not learned; tavoPrivSetSimpleCalibration sets it.
        hv::Require(options->method == kTavoPerspectiveCalibration || options->method == kTavoNonlinearCalibration,
                    kTavoErrorInvalidParameter);
        hv::CheckOptions(*options);
        const TavoROI* region = roi ? &hv::ROIArgument(roi) : nullptr;
        // Everything is gathered in a local calibration and attached to the image at the end, so a
        // failed fit leaves the image's present calibration as it was.
        hv::Calibration c;
        c.axis = *axis;
        c.options = *options;
        c.options.learnErrorMap = options->learnErrorMap != 0;
        c.options.learnCorrection = options->learnCorrection != 0;
        c.threshold = *threshold;
        c.userRegions = hv::ContoursOf(region);
        std::vector<cv::Point2d> pixels = hv::PointsOf(points->pixelPoints);
        std::vector<cv::Point2d> reals;
        // Given pixel points take precedence over a search for dots. The two lists are matched by
        // index, hence the equal sizes.
        if (!pixels.empty()) {
            reals = hv::PointsOf(points->realWorldPoints);
            hv::Require(reals.size() == pixels.size(), kTavoErrorInvalidParameter);
            hv::Require(points->unit >= 0 && points->unit < hv::kCalibrationUnitCount, kTavoErrorInvalidParameter);
            c.unit = points->unit;
            // The real-world points are already in their unit, so the grid is recorded with steps
            // of 1. The grid argument is not used in this branch.
            c.grid = {1, 1, points->unit};
        } else {
            hv::CheckGrid(*grid);
            c.unit = grid->unit;
            c.grid = *grid;
            std::vector<hv::Dot> dots = hv::FindDots(checked, region, *threshold);
            const hv::AxisFrame frame = hv::FrameOf(*axis);
            // Changes the list in place and drops the dots it cannot number, so the pairs below
            // are built only after it.
            hv::NumberDots(dots, frame);
            for (const hv::Dot& d : dots) {
                pixels.push_back(d.centre);
                // The number times the step: dot (3, -1) with steps of 2 becomes (6, -2). The dot
                // nearest the axis's origin becomes (0, 0).
                reals.emplace_back(d.i * grid->xStep, d.j * grid->yStep);
            }
        }
        hv::Fit(c, pixels, reals, checked);
        *score = c.score;
        hv::CalibrationOf(checked) = c;
        return 1;
    });
}

int32_t HV_CALL tavoPrivSetCalibrationInformation(TavoImage* destination, const TavoImage* source) {
    // The pair -1, -1 asks for a copy without a shift.
    return tavoCopyCalibrationInfo2(destination, source, -1, -1);
}

int32_t HV_CALL tavoCopyCalibrationInfo2(TavoImage* destination, const TavoImage* source, int32_t xOffset,
                                         int32_t yOffset) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const hv::Calibration& c = hv::RequireCalibration(hv::ImageArgument(source));
        hv::Calibration copy = c;
        // Only both values at -1 together mean no shift; -1 and 0 is an ordinary offset of one
        // pixel to the left.
        if (xOffset != -1 || yOffset != -1) {
            // The table holds source positions and a size for the old pixel frame, so a shifted
            // copy has to build its own.
            copy.correction.reset();
            const cv::Point2d shift(xOffset, yOffset);
            // The offset is where the destination's origin lies in the source. With (100, 50),
            // destination pixel (0, 0) is source pixel (100, 50), and the shifted map looks there.
            copy.toReal = c.toReal.ShiftedInput(shift);
            // Pixel results move the other way, into the destination's frame; a translation after the
            // homography moves the polynomial's sum along with it.
            copy.toPixel.h = hv::Multiply({1, 0, -shift.x, 0, 1, -shift.y, 0, 0, 1}, c.toPixel.h);
            // The regions move with the image content: with an offset of (100, 50), a corner at
            // (120, 70) comes to (20, 20).
            for (auto* regions : {&copy.userRegions, &copy.calibrationRegions})
                for (TavoContour& contour : *regions)
                    for (auto& p : contour.points) p.x -= xOffset, p.y -= yOffset;
            if (!copy.errorMap.empty()) {
                cv::Mat moved(copy.errorMap.size(), CV_32F, cv::Scalar(0));
                const cv::Mat shiftBy = (cv::Mat_<double>(2, 3) << 1, 0, -xOffset, 0, 1, -yOffset);
                // The error at destination pixel p is the one at p + offset in the source. Pixels
                // that come from beyond the map repeat the nearest edge value, and the map keeps
                // its size.
                cv::warpAffine(copy.errorMap, moved, shiftBy, moved.size(), cv::INTER_NEAREST, cv::BORDER_REPLICATE);
                copy.errorMap = moved;
            }
        }
        if (&target != source) hv::CalibrationOf(target) = copy;
        return 1;
    });
}

int32_t HV_CALL tavoPrivGetCalibrationInformation(const TavoImage* image, TavoROI* userRegions,
                                                  TavoROI* calibrationRegions, TavoCoordinateSystem* axis,
                                                  Priv_LearnCalibrationOptions* options, Priv_GridDescriptor* grid,
                                                  TavoRange* threshold, float* score, Priv_Array2D* errorMap) {
    return hv::Guarded(0, [&] {
        const hv::Calibration& c = hv::RequireCalibration(hv::ImageArgument(image));
        hv::Require(userRegions && calibrationRegions && axis && options && grid && threshold && score && errorMap,
                    kTavoErrorInvalidParameter);
        TavoROI& user = hv::ROIArgument(userRegions);
        TavoROI& calibrated = hv::ROIArgument(calibrationRegions);
        const int32_t rows = c.errorMap.rows, columns = c.errorMap.cols;
        // The array is resized even when there is no error map, so the caller gets an empty one
        // and not stale values.
        hv::Require(tavoPrivArray2DResize(errorMap, sizeof(float), rows, columns) != 0, hv::GetLastError());
        if (rows > 0 && columns > 0)
            for (int y = 0; y < rows; ++y)
                std::memcpy(static_cast<float*>(errorMap->data) + static_cast<size_t>(y) * columns,
                            c.errorMap.ptr<float>(y), sizeof(float) * columns);
        // Each ROI gets contours of its own, so later edits to it do not reach the calibration.
        for (const TavoContour& contour : c.userRegions) hv::AddContour(user, std::make_unique<TavoContour>(contour));
        for (const TavoContour& contour : c.calibrationRegions)
            hv::AddContour(calibrated, std::make_unique<TavoContour>(contour));
        *axis = c.axis;
        *options = c.options;
        // The options keep the method that was asked for when learning. The calibration's own
        // method can differ, for example after a correction, and is the one reported.
        options->method = c.method;
        *grid = c.grid;
        *threshold = c.threshold;
        *score = c.score;
        return 1;
    });
}

int32_t HV_CALL tavoPrivConvertPixelToRealWorld(const TavoImage* image, TavoHandle* converted, TavoHandle* valid,
                                                const TavoHandle* points) {
    return hv::Guarded(0, [&] {
        // The flag gives the direction; Convert does the same checks and fills both handles in
        // either case.
        hv::Convert(hv::ImageArgument(image), converted, valid, points, true);
        return 1;
    });
}

int32_t HV_CALL tavoPrivConvertRealWorldToPixel(const TavoImage* image, TavoHandle* converted, TavoHandle* valid,
                                                const TavoHandle* points) {
    return hv::Guarded(0, [&] {
        hv::Convert(hv::ImageArgument(image), converted, valid, points, false);
        return 1;
    });
}

int32_t HV_CALL tavoPrivCorrectCalibratedImage(TavoImage* destination, const TavoImage* source, const TavoROI* roi,
                                               float replaceValue, int32_t interpolation) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        // Without an ROI the calibration's own user regions apply, and the table can be reused for
        // further images of the same size.
        const TavoROI* region = roi ? &hv::ROIArgument(roi) : nullptr;
        // Everything is read from the source before the destination is reshaped: they may be one image.
        hv::Correct(target, from, region, replaceValue, interpolation);
        return 1;
    });
}

}  // extern "C"
