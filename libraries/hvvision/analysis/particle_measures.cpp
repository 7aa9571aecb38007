/*
 * Connected particles of an image are found, measured and turned into single numbers chosen by
 * code. FindParticles labels them and gathers sums run by run; Measure turns the runs of one
 * particle, under a scale from ScaleOf, into a ParticleGeometry, from which MeasurementOf derives
 * its values. A second path packs two geometries into a record with ComplexRecordOf, and
 * ParameterOf works from that record alone. KeepParticles goes back from a choice of particles to
 * a mask. Measure reads the runs, so FindParticles must have been told to keep them.
 */
#include "libraries/hvvision/analysis/particle_measures.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/image/calibration.h"
#include "libraries/hvvision/processing/processing.h"

namespace hv {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Sums of x^p over the integers a..b.
double PowerSum(int p, int64_t a, int64_t b) {
    // s(n) is the closed sum over 0..n, and the range is the difference of two such sums. For p =
    // 2 over 3..5 that is 55 - 5 = 50, or 9 + 16 + 25. With a = 0 the term s(-1) is 0 for all four
    // powers, so runs may start at column 0.
    auto s = [p](int64_t n) -> double {
        const double m = static_cast<double>(n);
        switch (p) {
            case 0:
                return m + 1;  // 0..n
            case 1:
                return m * (m + 1) / 2;
            case 2:
                return m * (m + 1) * (2 * m + 1) / 6;
            default:
                return (m * (m + 1) / 2) * (m * (m + 1) / 2);
        }
    };
    return s(b) - s(a - 1);
}

// Whether run a of the row above touches run b below, for the connectivity.
bool Touch(const ParticleRun& a, const ParticleRun& b, int connectivity) {
    // Runs 2..4 and 5..7 meet only at a corner: they touch with a reach of 1 (8-connected) and not
    // with 0.
    const int reach = connectivity == 8 ? 1 : 0;
    return a.x0 <= b.x1 + reach && b.x0 <= a.x1 + reach;
}

// The length of a closed outline through boundary pixel centres (of a mask whose pixel (0, 0) is the
// image's pixel `offset`), moved half a pixel outward (which adds half a turn's worth, pi, for any
// simple closed outline), in calibrated units.
double OutlineLength(const std::vector<cv::Point>& outline, cv::Point offset, const PixelScale& scale) {
    double length = 0;
    const size_t n = outline.size();
    // An outline of one point has no sides, so a lone pixel of unit scale gets just the half
    // pixel's share, 3.14.
    for (size_t i = 0; n > 1 && i < n; ++i) {
        const cv::Point a = outline[i] + offset, b = outline[(i + 1) % n] + offset;
        length += cv::norm(scale.Place(b.x, b.y) - scale.Place(a.x, a.y));
    }
    return length + kPi * (scale.x + scale.y) / 2;
}

// The outline's staircases are straightened first (a polygon within 0.75 pixels of the boundary
// pixels), so that slanted and curved edges are not measured as the steps of the grid.
double PerimeterOfMask(const cv::Mat& mask, cv::Point offset, const PixelScale& scale) {
    std::vector<std::vector<cv::Point>> outlines;
    // Only outer outlines are taken, so holes do not add to a particle's perimeter; Measure calls
    // this again for each hole.
    cv::findContours(mask.clone(), outlines, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    double length = 0;
    for (const auto& outline : outlines) {
        std::vector<cv::Point> polygon;
        // A 3 x 3 square keeps its four corners: 8 between the pixel centres plus 3.14 gives
        // 11.14. Where the polygon falls to two points or fewer, the full outline is measured.
        if (outline.size() > 2) cv::approxPolyDP(outline, polygon, 0.75, true);
        length += OutlineLength(polygon.size() > 2 ? polygon : outline, offset, scale);
    }
    return length;
}

// Degrees 0 up to 180, counter-clockwise on screen, of a direction given in image axes (y down).
double ScreenAngle(double dx, double dy) {
    // The sign of dy is turned because y grows downward. A direction and its opposite give one
    // angle: (1, 1), down to the right, is -45 and becomes 135.
    double angle = std::atan2(-dy, dx) * 180 / kPi;
    while (angle < 0) angle += 180;
    while (angle >= 180) angle -= 180;
    return angle;
}

// The second moments about the centre, per unit of area, of a particle's pixels taken as squares.
struct Spread {
    // The variances along x and y, and the covariance.
    double xx, yy, xy;
};
Spread SpreadOf(double n, double sx, double sy, double sxx, double syy, double sxy) {
    if (n <= 0) return {0, 0, 0};
    const double cx = sx / n, cy = sy / n;
    // 1/12 is the variance of a square of side 1 about its own centre. Pixels 0, 1 and 2 in a row
    // give 5/3 - 1 + 1/12 = 0.75, the variance of a bar 3 wide. The square is symmetric, so xy
    // gets no such term.
    return {sxx / n - cx * cx + 1.0 / 12, syy / n - cy * cy + 1.0 / 12, sxy / n - cx * cy};
}
// The principal variances of a spread, larger first.
std::pair<double, double> Principal(const Spread& s) {
    // These are the eigenvalues of the symmetric 2 x 2 matrix of the spread. The two limits at 0
    // catch rounding, since the callers take square roots of the result.
    const double mean = (s.xx + s.yy) / 2;
    const double root = std::sqrt(std::max(0.0, (s.xx - s.yy) * (s.xx - s.yy) / 4 + s.xy * s.xy));
    return {mean + root, std::max(0.0, mean - root)};
}
// A zero divisor gives 0, so that measures of degenerate particles stay finite.
double Ratio(double a, double b) { return b != 0 ? a / b : 0; }

// The rectangle of an area and a perimeter: its long and short sides (a square when none fits).
std::pair<double, double> EquivalentRectangle(double area, double perimeter) {
    // The sides add up to half the perimeter and multiply to the area, so they solve a quadratic
    // equation. Area 6 and perimeter 10 give half = 5, a discriminant of 1, and sides 3 and 2.
    // Compact shapes such as a disc have too little perimeter for any rectangle and take the
    // square.
    const double half = perimeter / 2;
    const double discriminant = half * half - 4 * area;
    if (discriminant < 0) return {std::sqrt(area), std::sqrt(area)};
    const double root = std::sqrt(discriminant);
    return {(half + root) / 2, (half - root) / 2};
}

}  // namespace

Particles FindParticles(const TavoImage& image, int32_t connectivity8, bool keepRuns) {
    Require(image.type == kTavoImageU8 || image.type == kTavoImageI16 || image.type == kTavoImageU16,
            kTavoErrorImageTypeNotSupported);
    Particles found;
    found.width = image.width, found.height = image.height;
    found.connectivity = connectivity8 != 0 ? 8 : 4;
    // An image without pixels leaves labels and number empty, which KeepParticles checks for.
    if (image.width == 0 || image.height == 0) return found;
    cv::Mat objects;
    const cv::Mat view = image.View();
    // connectedComponents wants 8-bit input, so 16-bit images are first compared with 0; negative
    // I16 values count as object pixels too.
    if (image.type == kTavoImageU8) {
        objects = view;
    } else {
        objects = view != 0;
    }
    // The count returned includes the background, label 0, which is no particle.
    const int count = cv::connectedComponents(objects, found.labels, found.connectivity, CV_32S) - 1;
    // number maps a label of OpenCV to the particle's own number, counted from 1. A 0 means not
    // met yet, and the entry of the background stays 0.
    found.number.assign(static_cast<size_t>(count) + 1, 0);
    found.basics.resize(static_cast<size_t>(count));
    if (keepRuns) found.runs.resize(static_cast<size_t>(count));
    // Particles are numbered in the order in which the scan meets their first pixel, top to bottom
    // and left to right, whatever order the labels have.
    int32_t next = 0;
    std::vector<ParticleRun> above, here;
    std::vector<int32_t> aboveLabel, hereLabel;
    for (int y = 0; y < found.height; ++y) {
        const int32_t* row = found.labels.ptr<int32_t>(y);
        here.clear(), hereLabel.clear();
        // Each step takes either one background pixel or a whole run of equal labels.
        for (int x = 0; x < found.width;) {
            const int32_t label = row[x];
            if (label == 0) {
                ++x;
                continue;
            }
            int end = x;
            while (end + 1 < found.width && row[end + 1] == label) ++end;
            if (found.number[label] == 0) {
                found.number[label] = ++next;
                ParticleBasics& first = found.basics[next - 1];
                // The first pixel is the leftmost one of the particle's top row, which need not be
                // its leftmost column.
                first.firstX = x, first.firstY = y;
                first.left = x, first.right = end, first.top = first.bottom = y;
            }
            const int32_t index = found.number[label] - 1;
            ParticleBasics& b = found.basics[index];
            const double length = end - x + 1;
            // The sums of a run come from closed forms without visiting its pixels. Run 3..5 on
            // row 2 adds 3 to the area, 12 to sumX, 50 to sumXX, 6 to sumY, 12 to sumYY and 24 to
            // sumXY.
            const double sx = PowerSum(1, x, end);
            b.area += end - x + 1;
            b.sumX += sx;
            b.sumXX += PowerSum(2, x, end);
            b.sumY += length * y;
            b.sumYY += length * y * static_cast<double>(y);
            b.sumXY += sx * y;
            // Rows come in rising order, so top stays as first set and bottom is simply the
            // current row.
            b.left = std::min(b.left, x), b.right = std::max(b.right, end), b.bottom = y;
            ++b.runs;
            here.push_back({y, x, end});
            hereLabel.push_back(index);
            if (keepRuns) found.runs[index].push_back({y, x, end});
            x = end + 1;
        }
        // Touching pairs between this row's runs and the row above's, merged left to right.
        size_t i = 0;
        // i passes only the runs above that end too far left for this run and for those after it.
        // k searches on from there without moving i, because one long run above can touch several
        // below and counts once for each.
        for (size_t j = 0; j < here.size(); ++j) {
            const int reach = found.connectivity == 8 ? 1 : 0;
            while (i < above.size() && above[i].x1 + reach < here[j].x0) ++i;
            for (size_t k = i; k < above.size() && above[k].x0 <= here[j].x1 + reach; ++k) {
                if (Touch(above[k], here[j], found.connectivity)) ++found.basics[hereLabel[j]].adjacencies;
            }
        }
        // A row without runs leaves an empty list behind, so runs on either side of it are not
        // compared.
        above.swap(here);
        aboveLabel.swap(hereLabel);
    }
    return found;
}

cv::Point2d PixelScale::Place(double px, double py) const {
    // Whole numbers are pixel centres and halves are pixel edges, in this call and in those that
    // build on it. With a calibration the plain factors x and y play no part here.
    return calibration ? calibration->toReal({px, py}) : cv::Point2d(px * x, py * y);
}

double PixelScale::AreaOf(double x0, double y0, double x1, double y1) const {
    if (!calibration) return (x1 - x0) * x * (y1 - y0) * y;
    // The map takes straight lines to straight lines (a perspective; nearly so with the distortion on
    // top), so the rectangle's corners give its real-world area.
    const cv::Point2d a = Place(x0, y0), b = Place(x1, y0), c = Place(x1, y1), d = Place(x0, y1);
    // This is the shoelace formula over the four corners. The absolute value is needed because the
    // map may reverse the order in which they go round.
    return std::fabs((a.x * b.y - b.x * a.y) + (b.x * c.y - c.x * b.y) + (c.x * d.y - d.x * c.y) +
                     (d.x * a.y - a.x * d.y)) /
           2;
}

double RealArea(const std::vector<ParticleRun>& runs, const PixelScale& scale) {
    double area = 0;
    // A run is taken as one rectangle from the left edge of its first pixel to the right edge of
    // its last, so run 3..5 is 3 pixels wide.
    for (const ParticleRun& r : runs) area += scale.AreaOf(r.x0 - 0.5, r.y - 0.5, r.x1 + 0.5, r.y + 0.5);
    return area;
}

PixelScale ScaleOf(const TavoImage& image, bool calibrated) {
    PixelScale scale;
    if (!calibrated) return scale;
    int32_t unit = 0;
    float x = 1, y = 1;
    ReadCalibration(image, &unit, &x, &y);
    // The steps are used only when both are positive; otherwise the default scale stays. They
    // matter even beside a full calibration, as Measure and OutlineLength still read them.
    if (x > 0 && y > 0) scale.x = x, scale.y = y;
    scale.calibration = FindCalibration(image);
    return scale;
}

// index counts from 0, as in basics and runs, one less than the particle's entry in number.
ParticleGeometry Measure(const Particles& particles, int index, const PixelScale& scale) {
    const ParticleBasics& b = particles.basics[index];
    const std::vector<ParticleRun>& runs = particles.runs[index];
    ParticleGeometry g;
    const double cell = scale.x * scale.y;
    g.pixelArea = static_cast<double>(b.area);
    g.cellX = scale.x, g.cellY = scale.y;
    // Positions are the real-world places of the pixel positions; areas and lengths are measured in
    // the real world.
    g.area = RealArea(runs, scale);
    g.imageArea = scale.AreaOf(-0.5, -0.5, particles.width - 0.5, particles.height - 0.5);
    const cv::Point2d corner = scale.Place(b.left, b.top), first = scale.Place(b.firstX, b.firstY);
    // The mean pixel position is mapped as a whole. Under a perspective this differs from the mean
    // of the mapped pixels, which is the centre that MeasurementOf takes from the sums.
    const cv::Point2d centre = scale.Place(b.sumX / g.pixelArea, b.sumY / g.pixelArea);
    const cv::Point2d topLeft = scale.Place(b.left - 0.5, b.top - 0.5);
    g.left = corner.x, g.top = corner.y;
    // Left and top are places of pixel centres, whereas width and height run from outer edge to
    // outer edge. Columns 3 to 5 at unit scale give left = 3 and width = 3.
    g.width = cv::norm(scale.Place(b.right + 0.5, b.top - 0.5) - topLeft);
    g.height = cv::norm(scale.Place(b.left - 0.5, b.bottom + 0.5) - topLeft);
    g.firstX = first.x, g.firstY = first.y;
    g.centreX = centre.x, g.centreY = centre.y;
    g.horizontalSegments = static_cast<int32_t>(runs.size());

    // Moments and the longest run.
    int32_t longest = -1;
    std::vector<cv::Point2f> corners;
    corners.reserve(runs.size() * 4);
    for (const ParticleRun& r : runs) {
        if (scale.calibration) {
            // The sums over the real-world places of the pixels.
            for (int x = r.x0; x <= r.x1; ++x) {
                const cv::Point2d p = scale.Place(x, r.y);
                double xp = 1;
                for (int a = 0; a < 4; ++a, xp *= p.x) {
                    double yq = 1;
                    // sum[a][q] adds up x^a * y^q, and only for a + q up to 3, the highest order
                    // the moments need.
                    for (int q = 0; a + q < 4; ++q, yq *= p.y) g.sum[a][q] += xp * yq;
                }
            }
        } else {
            double xs[4];
            // The scale can be taken out of the sum: run 3..5 at a step of 0.5 gives 12 * 0.5 = 6
            // for p = 1, the same as 1.5 + 2 + 2.5.
            for (int p = 0; p < 4; ++p) xs[p] = PowerSum(p, r.x0, r.x1) * std::pow(scale.x, p);
            const double y = r.y * scale.y;
            for (int p = 0; p < 4; ++p) {
                double yq = 1;
                for (int q = 0; p + q < 4; ++q, yq *= y) g.sum[p][q] += xs[p] * yq;
            }
        }
        // The start at -1 lets a run of one pixel count. Among equally long runs the first in scan
        // order stays.
        if (r.x1 - r.x0 > longest) {
            longest = r.x1 - r.x0;
            g.segmentLength = cv::norm(scale.Place(r.x1 + 0.5, r.y) - scale.Place(r.x0 - 0.5, r.y));
            const cv::Point2d left = scale.Place(r.x0, r.y);
            g.segmentLeft = left.x, g.segmentRight = scale.Place(r.x1, r.y).x, g.segmentRow = left.y;
        }
        // The hull must enclose whole pixels, so each run gives the four outer corners of its
        // rectangle and not its pixel centres.
        for (const cv::Point2d& p : {scale.Place(r.x0 - 0.5, r.y - 0.5), scale.Place(r.x1 + 0.5, r.y - 0.5),
                                     scale.Place(r.x0 - 0.5, r.y + 0.5), scale.Place(r.x1 + 0.5, r.y + 0.5)})
            corners.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y));
    }

    // The convex hull of the pixels' corners: its area, perimeter and longest diameter (Feret).
    std::vector<cv::Point2f> hull;
    cv::convexHull(corners, hull);
    g.hullArea = cv::contourArea(hull);
    g.hullPerimeter = cv::arcLength(hull, true);
    // The longest diameter of a point set joins two corners of its hull, so comparing these pairs
    // is enough. A bar of 3 x 1 pixels measures the root of 10, about 3.16, from corner to corner.
    for (size_t i = 0; i < hull.size(); ++i) {
        for (size_t j = i + 1; j < hull.size(); ++j) {
            const double d = std::hypot(hull[j].x - hull[i].x, hull[j].y - hull[i].y);
            if (d > g.feret) {
                g.feret = d;
                // From the left end (the upper one when upright).
                const bool iFirst = hull[i].x < hull[j].x || (hull[i].x == hull[j].x && hull[i].y < hull[j].y);
                const cv::Point2f& a = iFirst ? hull[i] : hull[j];
                const cv::Point2f& c = iFirst ? hull[j] : hull[i];
                g.feretX1 = a.x, g.feretY1 = a.y, g.feretX2 = c.x, g.feretY2 = c.y;
            }
        }
    }
    // The ends are already real-world places, so the angle is the calibrated one.
    g.feretOrientation = ScreenAngle(g.feretX2 - g.feretX1, g.feretY2 - g.feretY1);

    // The particle alone in a frame one pixel wider all round: outline, holes, columns and rows.
    const int w = b.right - b.left + 1, h = b.bottom - b.top + 1;
    cv::Mat mask = cv::Mat::zeros(h + 2, w + 2, CV_8U);
    // Image pixel (x, y) lies at (x - left + 1, y - top + 1). colRange leaves out its end, hence
    // the + 2.
    for (const ParticleRun& r : runs) mask.row(r.y - b.top + 1).colRange(r.x0 - b.left + 1, r.x1 - b.left + 2).setTo(1);
    const cv::Point offset(b.left - 1, b.top - 1);  // the image's pixel at the mask's (0, 0)
    g.perimeter = PerimeterOfMask(mask, offset, scale);
    cv::Mat background = mask == 0, holeLabels, holeStats, holeCentres;
    // The background takes the opposite connectivity. Four pixels touching only at their corners
    // around a centre form a ring when 8-connected; an 8-connected background would leak out
    // between them and the hole would be lost.
    const int areas = cv::connectedComponentsWithStats(background, holeLabels, holeStats, holeCentres,
                                                       particles.connectivity == 8 ? 4 : 8, CV_32S);
    // The empty frame joins all the background around the particle into one area, and that area
    // holds the corner (0, 0).
    const int32_t outside = holeLabels.at<int32_t>(0, 0);
    // Label 0 stands for the particle itself here, since the background was labelled.
    for (int label = 1; label < areas; ++label) {
        if (label == outside) continue;
        ++g.holes;
        // Under a calibration pixels differ in size, so each one of the hole is mapped; otherwise
        // a count times the size of a pixel does.
        if (scale.calibration) {
            for (int y = 0; y < holeLabels.rows; ++y)
                for (int x = 0; x < holeLabels.cols; ++x)
                    if (holeLabels.at<int32_t>(y, x) == label)
                        g.holesArea += scale.AreaOf(x + offset.x - 0.5, y + offset.y - 0.5, x + offset.x + 0.5,
                                                    y + offset.y + 0.5);
        } else {
            g.holesArea += holeStats.at<int32_t>(label, cv::CC_STAT_AREA) * cell;
        }
        // A hole is measured like a particle, its outline also moved outward by half a pixel, onto
        // the border it shares with the particle.
        g.holesPerimeter += PerimeterOfMask(holeLabels == label, offset, scale);
    }
    for (int x = 1; x <= w; ++x) {
        bool inside = false, any = false;
        for (int y = 1; y <= h; ++y) {
            const bool on = mask.at<uint8_t>(y, x) != 0;
            // Each change from off to on down a column starts a new vertical run.
            if (on && !inside) ++g.verticalSegments;
            inside = on;
            any = any || on;
        }
        g.columns += any ? 1 : 0;
    }
    // A connected particle has a pixel in every row from top to bottom, so the height is the count
    // of its rows.
    g.rows = h;
    return g;
}

// The valid numbers run from 0 to 88 with eight gaps. MeasurementOf leans on this test, because
// its last default stands for 88 and would also answer for a number that should not get through.
bool IsMeasurement(int32_t m) {
    if (m < 0 || m > 88) return false;
    for (int32_t none : {15, 34, 40, 44, 47, 52, 57, 67})
        if (m == none) return false;
    return true;
}

double MeasurementOf(const ParticleGeometry& g, int32_t m) {
    Require(IsMeasurement(m), kTavoErrorInvalidParameter);
    const double n = g.pixelArea;
    // This is the mean of the places that were summed, so the moments below are truly central,
    // with or without a calibration.
    const double cx = g.sum[1][0] / n, cy = g.sum[0][1] / n;
    // Central moments of the pixel centres.
    const double m20 = g.sum[2][0] - n * cx * cx, m02 = g.sum[0][2] - n * cy * cy;
    const double m11 = g.sum[1][1] - n * cx * cy;
    const double m30 = g.sum[3][0] - 3 * cx * g.sum[2][0] + 2 * n * cx * cx * cx;
    const double m03 = g.sum[0][3] - 3 * cy * g.sum[0][2] + 2 * n * cy * cy * cy;
    const double m21 = g.sum[2][1] - 2 * cx * g.sum[1][1] - cy * g.sum[2][0] + 2 * n * cx * cx * cy;
    const double m12 = g.sum[1][2] - 2 * cy * g.sum[1][1] - cx * g.sum[0][2] + 2 * n * cx * cy * cy;
    // Second-order moments are divided by n squared and third-order ones by n to the power 2.5, n
    // being the count of pixels.
    auto eta = [n](double mu, int order) { return mu / std::pow(n, 1 + order / 2.0); };
    const double n20 = eta(m20, 2), n02 = eta(m02, 2), n11 = eta(m11, 2);
    const double n30 = eta(m30, 3), n03 = eta(m03, 3), n21 = eta(m21, 3), n12 = eta(m12, 3);
    // The spread of the pixels taken as squares of the calibrated size (each adds its own 1/12).
    const Spread spread{m20 / n + g.cellX * g.cellX / 12, m02 / n + g.cellY * g.cellY / 12, m11 / n};
    const auto [major, minor] = Principal(spread);
    const auto [longSide, shortSide] = EquivalentRectangle(g.area, g.perimeter);
    const double totalArea = g.area + g.holesArea;
    // An ellipse has a variance of a quarter of its squared half axis, so a full axis is four
    // standard deviations: variance 4 gives 8.
    const double ellipseMajor = 4 * std::sqrt(major), ellipseMinor = 4 * std::sqrt(minor);
    const double feretShort = Ratio(g.area, g.feret);
    switch (m) {
        case 0:
            return g.centreX;
        case 1:
            return g.centreY;
        case 2:
            return g.firstX;
        case 3:
            return g.firstY;
        case 4:
            return g.left;
        case 5:
            return g.top;
        case 6:
            // With left at a pixel centre and width between edges, columns 3 to 5 give 6 here.
            return g.left + g.width;
        case 7:
            return g.top + g.height;
        case 8:
            return g.feretX1;
        case 9:
            return g.feretY1;
        case 10:
            return g.feretX2;
        case 11:
            return g.feretY2;
        case 12:
            return g.segmentLeft;
        case 13:
            return g.segmentRight;
        case 14:
            return g.segmentRow;
        case 16:
            return g.width;
        case 17:
            return g.height;
        case 18:
            return std::hypot(g.width, g.height);
        case 19:
            return g.perimeter;
        case 20:
            return g.hullPerimeter;
        case 21:
            return g.holesPerimeter;
        case 22:
            return g.feret;
        case 23:
            return ellipseMajor;
        case 24:
            return ellipseMinor;
        case 25:
            // The short axis of the ellipse that has this area and the longest diameter as its
            // long axis.
            return Ratio(4 * g.area, kPi * g.feret);
        case 26:
            return longSide;
        case 27:
            return shortSide;
        case 28:
            return std::hypot(longSide, shortSide);
        case 29:
            return feretShort;
        case 30:
            // The mean length of the horizontal runs: 12 pixels in 4 runs give 3 at a unit step.
            return Ratio(g.pixelArea * g.cellX, g.horizontalSegments);
        case 31:
            return Ratio(g.pixelArea * g.cellY, g.verticalSegments);
        case 32:
            return Ratio(g.area, g.perimeter);
        case 33:
            // The diameter of the circle of equal area; 78.54 gives 10.
            return 2 * std::sqrt(g.area / kPi);
        case 35:
            return g.area;
        case 36:
            return g.holesArea;
        case 37:
            return totalArea;
        case 38:
            return g.hullArea;
        case 39:
            return g.imageArea;
        case 41:
            return g.holes;
        case 42:
            return g.horizontalSegments;
        case 43:
            return g.verticalSegments;
        case 45:
            // Half the angle of the moments is the direction of the long axis. It passes through
            // ScreenAngle as a vector to get the turn of the y axis and the range below 180; equal
            // moments without a mixed one give 0.
            return ScreenAngle(std::cos(0.5 * std::atan2(2 * m11, m20 - m02)),
                               std::sin(0.5 * std::atan2(2 * m11, m20 - m02)));
        case 46:
            return g.feretOrientation;
        case 48:
            return 100 * Ratio(g.area, g.imageArea);
        case 49:
            return 100 * Ratio(g.area, totalArea);
        case 50:
            return Ratio(ellipseMajor, ellipseMinor);
        case 51:
            return Ratio(longSide, shortSide);
        case 53:
            return Ratio(g.feret, feretShort);
        case 54:
            return Ratio(g.area, g.width * g.height);
        case 55:
            // The perimeter against the circumference of the circle of equal area, so a circle
            // gives 1 and longer outlines more.
            return Ratio(g.perimeter, 2 * std::sqrt(kPi * g.area));
        case 56: {
            const double det = spread.xx * spread.yy - spread.xy * spread.xy;
            // The area against that of the ellipse with the same spread. An ellipse gives 1, a
            // large square 3 / pi, about 0.95.
            return Ratio(g.area, 4 * kPi * std::sqrt(std::max(0.0, det)));
        }
        case 58:
            return g.sum[1][0];
        case 59:
            return g.sum[0][1];
        case 60:
            return g.sum[2][0];
        case 61:
            return g.sum[1][1];
        case 62:
            return g.sum[0][2];
        case 63:
            return g.sum[3][0];
        case 64:
            return g.sum[2][1];
        case 65:
            return g.sum[1][2];
        case 66:
            return g.sum[0][3];
        case 68:
            return m20;
        case 69:
            return m11;
        case 70:
            return m02;
        case 71:
            return m30;
        case 72:
            return m21;
        case 73:
            return m12;
        case 74:
            return m03;
        case 75:
            return n20;
        case 76:
            return n11;
        case 77:
            return n02;
        case 78:
            return n30;
        case 79:
            return n21;
        case 80:
            return n12;
        case 81:
            return n03;
        default:
            break;
    }
    // Hu's seven invariants of the normalised central moments.
    const double a = n30 + n12, c = n21 + n03, d = n30 - 3 * n12, e = 3 * n21 - n03;
    // Just 82 to 88 can come this far, the other valid numbers having returned above, so the
    // default is 88.
    switch (m) {
        case 82:
            return n20 + n02;
        case 83:
            return (n20 - n02) * (n20 - n02) + 4 * n11 * n11;
        case 84:
            return d * d + e * e;
        case 85:
            return a * a + c * c;
        case 86:
            return d * a * (a * a - 3 * c * c) + e * c * (3 * a * a - c * c);
        case 87:
            return (n20 - n02) * (a * a - c * c) + 4 * n11 * a * c;
        default:
            return e * a * (a * a - 3 * c * c) - d * c * (3 * a * a - c * c);
    }
}

// Both geometries must describe one particle. The first has to be measured in pixels, because
// ParameterOf adds and removes 1/12 a pixel on its sums; the second supplies the surface and the
// two perimeters.
Priv_ComplexParticleReport ComplexRecordOf(const ParticleGeometry& p, const ParticleGeometry& c) {
    Priv_ComplexParticleReport r{};
    r.area = static_cast<int32_t>(p.pixelArea);
    r.surface = static_cast<float>(c.area);
    r.perimeter = static_cast<float>(c.perimeter);
    r.holeNumber = p.holes;
    // The cast cuts off fractions, which loses nothing while the first geometry counts whole
    // pixels.
    r.holeArea = static_cast<int32_t>(p.holesArea);
    r.holePerimeter = static_cast<float>(c.holesPerimeter);
    r.boundingRect = {static_cast<float>(p.left), static_cast<float>(p.top), static_cast<float>(p.width),
                      static_cast<float>(p.height)};
    r.sigmaX = static_cast<float>(p.sum[1][0]);
    r.sigmaY = static_cast<float>(p.sum[0][1]);
    r.sigmaXX = static_cast<float>(p.sum[2][0]);
    r.sigmaYY = static_cast<float>(p.sum[0][2]);
    r.sigmaXY = static_cast<float>(p.sum[1][1]);
    r.segmentMax = static_cast<int32_t>(p.segmentLength);
    r.segmentMaxPoint = {static_cast<float>(p.segmentLeft), static_cast<float>(p.segmentRow)};
    r.projectionX = p.columns;
    r.projectionY = p.rows;
    r.maxFeretDiameter = static_cast<float>(p.feret);
    return r;
}

double ParameterOf(const Priv_ComplexParticleReport& r, int32_t parameter, double imageWidth, double imageHeight) {
    const double area = r.area, total = static_cast<double>(r.area) + r.holeArea;
    const double scanned = imageWidth * imageHeight;
    const double w = r.boundingRect.width, h = r.boundingRect.height;
    // An area of 0 gives a spread of zeros, so the values below need few guards of their own.
    const Spread spread = SpreadOf(area, r.sigmaX, r.sigmaY, r.sigmaXX, r.sigmaYY, r.sigmaXY);
    const auto [major, minor] = Principal(spread);
    const auto [longSide, shortSide] = EquivalentRectangle(r.surface, r.perimeter);
    const double feret = r.maxFeretDiameter;
    const double meanIntercept = Ratio(area, feret);
    switch (parameter) {
        case 0:
            return area;
        case 1:
            return r.surface;
        case 2:
            return r.holeNumber;
        case 3:
            return r.holeArea;
        case 4:
            return total;
        case 5:
            return scanned;
        case 6:
            return 100 * Ratio(area, total);
        case 7:
            return 100 * Ratio(area, scanned);
        case 8:
            return Ratio(r.sigmaX, area);
        case 9:
            return Ratio(r.sigmaY, area);
        case 10:
            return r.boundingRect.left;
        case 11:
            return r.boundingRect.top;
        case 12:
            return r.boundingRect.left + w;
        case 13:
            return r.boundingRect.top + h;
        case 14:
            return w;
        case 15:
            return h;
        case 16:
            return r.segmentMax;
        case 17:
            return r.segmentMaxPoint.x;
        case 18:
            return r.segmentMaxPoint.y;
        case 19:
            return r.perimeter;
        case 20:
            return r.holePerimeter;
        case 21:
            return r.sigmaX;
        case 22:
            return r.sigmaY;
        case 23:
            return r.sigmaXX;
        case 24:
            return r.sigmaYY;
        case 25:
            return r.sigmaXY;
        case 26:
            return r.projectionX;
        case 27:
            return r.projectionY;
        case 28:
            // The 1/12 that SpreadOf put in comes out again, which leaves the moment of the pixel
            // centres: pixels 0, 1 and 2 give (0.75 - 1/12) * 3 = 2. The guard keeps a zero spread
            // from turning negative.
            return area > 0 ? (spread.xx - 1.0 / 12) * area : 0;
        case 29:
            return area > 0 ? (spread.yy - 1.0 / 12) * area : 0;
        case 30:
            // The covariance had nothing added to it, so nothing is taken off.
            return spread.xy * area;
        case 31:
            // The mean count of pixels in a row of the particle; the next case does the same for
            // its columns.
            return Ratio(area, r.projectionY);
        case 32:
            return Ratio(area, r.projectionX);
        case 33:
            return feret;
        case 34:
            return meanIntercept;
        case 35:
            // As in MeasurementOf, but from the spread. The 1/12 is in both variances and cancels
            // in their difference.
            return area > 0 ? ScreenAngle(std::cos(0.5 * std::atan2(2 * spread.xy, spread.xx - spread.yy)),
                                          std::sin(0.5 * std::atan2(2 * spread.xy, spread.xx - spread.yy)))
                            : 0;
        case 36:
            return Ratio(4 * area, kPi * feret);
        case 37:
            return 4 * std::sqrt(major);
        case 38:
            return 4 * std::sqrt(minor);
        case 39:
            return Ratio(std::sqrt(major), std::sqrt(minor));
        case 40:
            return longSide;
        case 41:
            return shortSide;
        case 42:
            return Ratio(longSide, shortSide);
        case 43:
            return Ratio(feret, meanIntercept);
        case 44:
            return Ratio(area, w * h);
        case 45:
            return Ratio(r.perimeter, 2 * std::sqrt(kPi * r.surface));
        case 46:
            return Ratio(area, 4 * kPi * std::sqrt(std::max(0.0, spread.xx * spread.yy - spread.xy * spread.xy)));
        case 47:
            return Ratio(r.surface, r.perimeter);
        case 48:
            return 2 * std::sqrt(std::max(0.0f, r.surface) / kPi);
        case 49:
            return std::hypot(w, h);
        default:
            // No value is returned after this call, so Raise has to leave by an exception.
            Raise(kTavoErrorInvalidParameter);
    }
}

double BasicParameterOf(const Priv_BasicParticleReport& r, int32_t parameter, double imageWidth, double imageHeight) {
    // The numbers mean the same as in ParameterOf, restricted to what area, surface and bounding
    // rectangle can answer.
    switch (parameter) {
        case 0:
            return r.area;
        case 1:
            return r.surface;
        case 5:
            return imageWidth * imageHeight;
        case 7:
            return 100 * Ratio(r.area, imageWidth * imageHeight);
        case 10:
            return r.boundingRect.left;
        case 11:
            return r.boundingRect.top;
        case 12:
            return r.boundingRect.left + r.boundingRect.width;
        case 13:
            return r.boundingRect.top + r.boundingRect.height;
        case 14:
            return r.boundingRect.width;
        case 15:
            return r.boundingRect.height;
        case 44:
            return Ratio(r.area, r.boundingRect.width * r.boundingRect.height);
        case 49:
            return std::hypot(r.boundingRect.width, r.boundingRect.height);
        default:
            Raise(kTavoErrorInvalidParameter);  // the basic record does not hold it
    }
}

// keep holds one entry for each particle, in the order of basics. Its values go into the mask as
// they are, so an entry of 1 gives pixels of 1.
cv::Mat KeepParticles(const Particles& particles, const std::vector<uint8_t>& keep) {
    cv::Mat out = cv::Mat::zeros(particles.height, particles.width, CV_8U);
    if (particles.labels.empty()) return out;
    std::vector<uint8_t> byLabel(particles.number.size(), 0);
    // The choice is turned from particle order into label order once, so that the pixel loop is a
    // plain lookup. With number = {0, 2, 1} and keep = {1, 0} the table becomes {0, 0, 1}; entry 0
    // keeps the background at 0.
    for (size_t l = 1; l < particles.number.size(); ++l) byLabel[l] = keep[particles.number[l] - 1];
    for (int y = 0; y < particles.height; ++y) {
        const int32_t* in = particles.labels.ptr<int32_t>(y);
        uint8_t* o = out.ptr<uint8_t>(y);
        for (int x = 0; x < particles.width; ++x) o[x] = byLabel[in[x]];
    }
    return out;
}

}  // namespace hv
