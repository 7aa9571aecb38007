/*
 * Grey values become curves in one pass through ExtractCurves: a gradient, its thinned edge
 * pixels, chains of them, joined chains, then measured points. A shared matrix of visited pixels
 * keeps an edge pixel from entering two chains. Joining comes before the length and closure tests,
 * so pieces too short by themselves can still pass together. The gradient is kept to the end,
 * because the points take their strength, direction and sub-pixel shift from it.
 */
#include "libraries/hvvision/analysis/curve_extractor.h"
#include "libraries/hvvision/image/sampling.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace hv {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The order matters: even places are the side steps and odd ones the diagonals, which Extend tells
// apart by k % 2, and EdgePixels picks places 0, 7, 6 and 5 as the four axes.
const cv::Point kNeighbours[8] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}};

struct Gradient {
    cv::Mat magnitude, direction;  // CV_32F
};

Gradient GradientOf(const cv::Mat& values, const CurveExtractorOptions& o) {
    cv::Mat source = values;
    if (o.uniformRegions) cv::medianBlur(values, source, 5);
    if (!o.fine) cv::GaussianBlur(source, source, {5, 5}, 1.0, 1.0, cv::BORDER_REPLICATE);
    cv::Mat gx, gy;
    // A 3 x 3 Sobel gives four times the height of a sharp step.
    cv::Sobel(source, gx, CV_32F, 1, 0, 3, 0.25, 0, cv::BORDER_REPLICATE);
    cv::Sobel(source, gy, CV_32F, 0, 1, 3, 0.25, 0, cv::BORDER_REPLICATE);
    Gradient g;
    // Directions come in radians from 0 to a full turn, in image axes with y down.
    cv::cartToPolar(gx, gy, g.magnitude, g.direction);
    return g;
}

// Edge pixels: gradient maxima across the edge at or above the threshold, inside the mask.
cv::Mat EdgePixels(const Gradient& g, const cv::Mat& mask, double threshold) {
    // The outermost rows and columns are left out, so that the neighbour reads below stay inside
    // the matrix.
    const cv::Mat& m = g.magnitude;
    cv::Mat edges = cv::Mat::zeros(m.size(), CV_8U);
    for (int y = 1; y + 1 < m.rows; ++y) {
        for (int x = 1; x + 1 < m.cols; ++x) {
            const float v = m.at<float>(y, x);
            if (v < threshold || v <= 0 || (!mask.empty() && !mask.at<uint8_t>(y, x))) continue;
            // The gradient's direction rounded to one of four axes.
            const int sector = static_cast<int>(std::lround(g.direction.at<float>(y, x) / (kPi / 4))) % 4;
            // Opposite directions fall on one axis through the % 4. For example 5.5 radians
            // divided by pi / 4 rounds to 7, which gives sector 3 and the neighbour (-1, 1).
            const cv::Point d = kNeighbours[sector == 0 ? 0 : sector == 1 ? 7 : sector == 2 ? 6 : 5];
            const float a = m.at<float>(y + d.y, x + d.x), b = m.at<float>(y - d.y, x - d.x);
            // The uneven comparison breaks ties. A sharp step gives the same gradient on both its
            // sides, and only the pixel whose equal neighbour lies towards d stays; two strict
            // tests would drop both.
            if (v >= a && v > b) edges.at<uint8_t>(y, x) = 1;
        }
    }
    // The inner corners of staircases go, so that every chain is one pixel wide: a pixel with edge
    // neighbours on two adjacent sides is removed when the diagonal between them is no edge.
    for (int y = 1; y + 1 < edges.rows; ++y) {
        for (int x = 1; x + 1 < edges.cols; ++x) {
            // Removals take effect at once, so later pixels are judged by the neighbours still
            // there. With edges above and to the right, the chain then steps diagonally past the
            // removed pixel.
            if (!edges.at<uint8_t>(y, x)) continue;
            auto on = [&](int dx, int dy) { return edges.at<uint8_t>(y + dy, x + dx) != 0; };
            const bool corner = (on(0, -1) && on(1, 0) && !on(1, -1)) || (on(1, 0) && on(0, 1) && !on(1, 1)) ||
                                (on(0, 1) && on(-1, 0) && !on(-1, 1)) || (on(-1, 0) && on(0, -1) && !on(-1, -1));
            if (corner) edges.at<uint8_t>(y, x) = 0;
        }
    }
    return edges;
}

// Follows unvisited edge pixels from the chain's last point, the strongest neighbour first.
void Extend(std::vector<cv::Point>& chain, const cv::Mat& edges, cv::Mat& visited, const cv::Mat& magnitude) {
    // The chain needs a first point already marked as visited. Each round marks one more pixel, so
    // the loop ends when no unvisited edge neighbour is left.
    for (;;) {
        const cv::Point p = chain.back();
        int best = -1;
        float strongest = -1;
        for (int k = 0; k < 8; ++k) {
            const cv::Point q = p + kNeighbours[k];
            if (q.x < 0 || q.y < 0 || q.x >= edges.cols || q.y >= edges.rows) continue;
            if (!edges.at<uint8_t>(q) || visited.at<uint8_t>(q)) continue;
            // Straight and side steps before diagonal ones at equal strength.
            const float s = magnitude.at<float>(q) + (k % 2 == 0 ? 1e-3f : 0.0f);
            if (s > strongest) strongest = s, best = k;
        }
        if (best < 0) return;
        const cv::Point q = p + kNeighbours[best];
        visited.at<uint8_t>(q) = 1;
        chain.push_back(q);
    }
}

double Distance(const cv::Point& a, const cv::Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Joins chains whose ends lie within the gap, nearest ends first, until none are left to join.
void CloseGaps(std::vector<std::vector<cv::Point>>& chains, int gap) {
    if (gap <= 0) return;
    for (bool joined = true; joined;) {
        joined = false;
        // The small surplus lets ends exactly the gap apart join in spite of rounding.
        double nearest = gap + 1e-9;
        size_t bi = 0, bj = 0;
        int how = 0;
        for (size_t i = 0; i < chains.size(); ++i) {
            for (size_t j = i + 1; j < chains.size(); ++j) {
                const auto &a = chains[i], &b = chains[j];
                const double d[4] = {Distance(a.back(), b.front()), Distance(a.back(), b.back()),
                                     Distance(a.front(), b.front()), Distance(a.front(), b.back())};
                for (int k = 0; k < 4; ++k)
                    if (d[k] <= nearest) nearest = d[k], bi = i, bj = j, how = k, joined = true;
            }
        }
        // One pair is joined a round and all distances are measured anew, since the join changes
        // which ends are free.
        if (!joined) break;
        auto& a = chains[bi];
        auto b = chains[bj];
        if (how == 1 || how == 2) std::reverse(b.begin(), b.end());
        if (how >= 2) std::reverse(a.begin(), a.end());
        a.insert(a.end(), b.begin(), b.end());
        // bj is greater than bi, so this removal does not move the chain that was extended.
        chains.erase(chains.begin() + static_cast<long>(bj));
    }
}

}  // namespace

float Bilinear(const cv::Mat& m, double x, double y) { return static_cast<float>(BilinearAt<float>(m, x, y)); }

std::vector<ExtractedCurve> ExtractCurves(const cv::Mat& values, const cv::Mat& mask, const CurveExtractorOptions& o) {
    std::vector<ExtractedCurve> curves;
    // Smaller images have no inner pixel that could be an edge.
    if (values.rows < 3 || values.cols < 3) return curves;
    const Gradient g = GradientOf(values, o);
    const cv::Mat edges = EdgePixels(g, mask, o.threshold);
    cv::Mat visited = cv::Mat::zeros(edges.size(), CV_8U);
    std::vector<std::vector<cv::Point>> chains;
    // The seed may lie in the middle of a curve: the chain runs to one end, is turned round, and
    // then grows from the seed the other way.
    auto follow = [&](int x, int y) {
        if (!edges.at<uint8_t>(y, x) || visited.at<uint8_t>(y, x)) return;
        visited.at<uint8_t>(y, x) = 1;
        std::vector<cv::Point> chain{{x, y}};
        Extend(chain, edges, visited, g.magnitude);
        std::reverse(chain.begin(), chain.end());
        Extend(chain, edges, visited, g.magnitude);
        chains.push_back(std::move(chain));
    };
    // Only pixels on these rows and columns start a chain. With steps of 15, a curve lying wholly
    // within rows 16 to 29 and columns 16 to 29 is not found.
    const int rowStep = std::max(1, o.rowStep), columnStep = std::max(1, o.columnStep);
    for (int y = 0; y < edges.rows; y += rowStep)
        for (int x = 0; x < edges.cols; ++x) follow(x, y);
    for (int x = 0; x < edges.cols; x += columnStep)
        for (int y = 0; y < edges.rows; ++y) follow(x, y);
    CloseGaps(chains, o.maxGap);

    for (const auto& chain : chains) {
        ExtractedCurve c;
        c.pixels = chain;
        for (const cv::Point& p : chain) {
            double x = p.x, y = p.y;
            const double theta = g.direction.at<float>(p);
            if (o.subPixel) {
                // The vertex of the parabola through the gradient across the edge.
                const double dx = std::cos(theta), dy = std::sin(theta);
                const double m0 = g.magnitude.at<float>(p), m1 = Bilinear(g.magnitude, x - dx, y - dy),
                             m2 = Bilinear(g.magnitude, x + dx, y + dy);
                const double curvature = m1 - 2 * m0 + m2;
                // With m1 = 80, m0 = 100 and m2 = 90 the curvature is -30 and the shift -10 / -60,
                // about 0.17 pixels towards m2. Without a peak the point stays on its pixel.
                const double shift = curvature < 0 ? std::clamp((m1 - m2) / (2 * curvature), -0.5, 0.5) : 0;
                x += shift * dx, y += shift * dy;
            }
            c.points.emplace_back(x, y);
            // Strength and direction are those of the pixel itself, even when the point was
            // shifted; all four lists share one index.
            c.strengths.push_back(g.magnitude.at<float>(p));
            c.directions.push_back(theta);
        }
        // At least 1.5 pixels are allowed even with a gap of 0, enough for diagonal neighbours at
        // 1.41.
        c.closed = chain.size() > 2 && Distance(chain.front(), chain.back()) <= std::max(o.maxGap, 1) * 1.0 + 0.5;
        for (size_t i = 1; i < c.points.size(); ++i)
            c.length += std::hypot(c.points[i].x - c.points[i - 1].x, c.points[i].y - c.points[i - 1].y);
        if (c.closed)
            c.length += std::hypot(c.points.front().x - c.points.back().x, c.points.front().y - c.points.back().y);
        if (c.length < o.minLength || (o.onlyClosed && !c.closed)) continue;
        // A chain holds at least its seed, so the strengths are not empty here and the division
        // below is by at least 1.
        c.minStrength = *std::min_element(c.strengths.begin(), c.strengths.end());
        c.maxStrength = *std::max_element(c.strengths.begin(), c.strengths.end());
        double sum = 0;
        for (double s : c.strengths) sum += s;
        c.averageStrength = sum / c.strengths.size();
        curves.push_back(std::move(c));
    }
    return curves;
}

}  // namespace hv
