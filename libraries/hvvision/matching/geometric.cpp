// Geometric pattern matching on edge directions. A template is its edge points with their gradient
// directions. The image's gradients are reduced to doubled-angle unit vectors (cos 2t, sin 2t), so
// that an edge and the same edge with its contrast reversed agree; the mean agreement of the model's
// vectors with the image's is a correlation, which the coarse search computes for every place of a
// reduced image at each angle and scale. Its best places are followed down the pyramid by a local
// search and end in a least-squares fit of the pose to the edges found along the model's normals.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <tuple>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/analysis/analysis_common.h"
#include "libraries/hvvision/analysis/curve_extractor.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/files/codec.h"
#include "libraries/hvvision/files/vision_info_sections.h"
#include "libraries/hvvision/handle/handles.h"
#include "libraries/hvvision/image/calibration.h"
#include "libraries/hvvision/matching/geometric_template.h"
#include "libraries/hvvision/matching/matching_common.h"

namespace hv {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The number of reductions, not of images: with the full-size level the pyramid holds up to four.
constexpr int kMostLevels = 3;
// The constructor adds a level while the halved side stays at least this long. A shorter side of
// 100 gives 50, 25 and 12.5 and so three reductions; a side of 60 gives 30 and 15, and stops at
// two because the next would be 7.5.
constexpr int kLeastCoarseSide = 12;       // pixels of the template's shorter side at the coarsest level
constexpr size_t kMostModelPoints = 1500;  // edge points of the model at full size
// The fit looks farther than Measure counts: LeastSquares may still pull a pose towards edges 2
// pixels away, while the finished pose must have its edges within kFoundReach.
constexpr double kSearchReach = 2.0;       // pixels along a normal in which an edge is looked for
constexpr double kFoundReach = 1.5;        // pixels within which an edge counts as found
// 0.85 allows about 32 degrees between the two directions. The absolute value lets an edge of
// reversed contrast through.
constexpr double kAgreement = 0.85;        // least |cos| between the directions of a found edge and the model's
constexpr size_t kLeastModelPoints = 12;

double Radians(double degrees) { return degrees * kPi / 180.0; }

// ---- The image's edge field ----

struct EdgeLevel {
    // An edge at t and one at t + 180 degrees give the same pair, since doubling turns the half
    // circle into a full one. The length is 1 for an edge at or above the threshold, less for a
    // weaker one and 0 where there is none.
    cv::Mat c2, s2;  // doubled-angle unit vectors weighted by edge strength, CV_32F
    // The plain gradient, whose sign the doubled vectors lose. EdgeAlong and MatchCurveScore need
    // it, to locate edges and to tell reversed contrast.
    cv::Mat gx, gy, magnitude;
};

// The edges of a level, its values smoothed with the Gaussian of `sigma` pixels first.
EdgeLevel EdgesOf(const cv::Mat& values, double threshold, const cv::Mat& mask, double sigma) {
    EdgeLevel e;
    cv::Mat smooth;
    // An odd kernel that reaches two sigmas to either side: sigma 0.7 or 1.0 gives 5 pixels, sigma
    // 2.0 gives 9.
    const int side = 2 * static_cast<int>(std::ceil(2 * sigma)) + 1;
    cv::GaussianBlur(values, smooth, {side, side}, sigma, sigma, cv::BORDER_REPLICATE);
    // The Sobel weights 1, 2, 1 add up to 4, so the factor 0.25 makes a sharp step of 80 grey
    // values give a gradient of 80. That puts the magnitude on the same scale as the threshold.
    cv::Sobel(smooth, e.gx, CV_32F, 1, 0, 3, 0.25, 0, cv::BORDER_REPLICATE);
    cv::Sobel(smooth, e.gy, CV_32F, 0, 1, 3, 0.25, 0, cv::BORDER_REPLICATE);
    cv::magnitude(e.gx, e.gy, e.magnitude);
    e.c2.create(values.size(), CV_32F);
    e.s2.create(values.size(), CV_32F);
    // Edges from half the threshold up take part with a reduced weight, so that one hovering
    // around the threshold does not flicker in and out of the score.
    const float low = static_cast<float>(threshold * 0.5), full = static_cast<float>(std::max(threshold, 1.0));
    for (int y = 0; y < values.rows; ++y) {
        const float *gx = e.gx.ptr<float>(y), *gy = e.gy.ptr<float>(y), *m = e.magnitude.ptr<float>(y);
        float *c2 = e.c2.ptr<float>(y), *s2 = e.s2.ptr<float>(y);
        const uint8_t* inside = mask.empty() ? nullptr : mask.ptr<uint8_t>(y);
        for (int x = 0; x < values.cols; ++x) {
            // With a positive threshold this also drops pixels of magnitude 0, which the division
            // below could not take. The search keeps its threshold at 1 or more.
            if (m[x] < low || (inside && !inside[x])) {
                c2[x] = s2[x] = 0;
                continue;
            }
            // Dividing by the squared magnitude turns the products below into cos 2t and sin 2t.
            // For gx 60, gy 80 and a threshold of 75 the magnitude is 100 and w is 1/10000, giving
            // c2 = -0.28 and s2 = 0.96; the negated gradient gives the same pair. A magnitude of
            // 50 would give a vector of length 2/3.
            const float w = std::min(1.0f, m[x] / full) / (m[x] * m[x]);
            c2[x] = (gx[x] * gx[x] - gy[x] * gy[x]) * w;
            s2[x] = 2 * gx[x] * gy[x] * w;
        }
    }
    return e;
}

// A value between the pixels; 0 outside the image.
float Sample(const cv::Mat& m, double x, double y) {
    // The limit is the centre of the last pixel. A model point that falls outside finds no edge
    // and adds nothing to an agreement, but it still counts among the points, so a match that
    // hangs over the border scores lower.
    if (x < 0 || y < 0 || x > m.cols - 1 || y > m.rows - 1) return 0;
    return Bilinear(m, x, y);
}

// ---- Poses ----

struct Pose {
    double x = 0, y = 0, angle = 0, scale = 1;  // the origin in pixels of the level, degrees, a factor
    double score = 0;                           // mean agreement, -1..1
};

struct Placed {
    double x, y, nx, ny;  // the point and its unit normal (the gradient's direction) in the image
};

// Rows grow downwards, so a positive angle turns counterclockwise as seen on the screen: at 90
// degrees a point 10 pixels right of the origin lands 10 pixels above it. The normal is turned but
// not scaled and keeps its unit length.
Placed Place(const ModelPoint& p, const Pose& pose, double levelScale) {
    const double c = std::cos(Radians(pose.angle)), s = std::sin(Radians(pose.angle));
    const double u = p.x * pose.scale * levelScale, v = p.y * pose.scale * levelScale;
    return {pose.x + u * c + v * s, pose.y - u * s + v * c, p.dx * c + p.dy * s, -p.dx * s + p.dy * c};
}

// The corners of the template laid on the image at a pose: the outer edges of its pixels (whose
// centres are whole numbers), half a pixel beyond its first and last, turned and scaled about its origin.
std::vector<cv::Point2d> TemplateCorners(const GeometricTemplate& t, const Pose& pose) {
    const double c = std::cos(Radians(pose.angle)), s = std::sin(Radians(pose.angle));
    // For a template 100 wide with its origin at 49.5 the sides lie 50 pixels to the left and
    // right of the origin, so the box spans the full 100 pixels and not 99.
    const double xs[4] = {-0.5, t.width - 0.5, t.width - 0.5, -0.5};
    const double ys[4] = {-0.5, -0.5, t.height - 0.5, t.height - 0.5};
    std::vector<cv::Point2d> corners;
    for (int k = 0; k < 4; ++k) {
        const double u = (xs[k] - t.originX) * pose.scale, v = (ys[k] - t.originY) * pose.scale;
        corners.emplace_back(pose.x + u * c + v * s, pose.y - u * s + v * c);
    }
    return corners;
}

// The model's points thinned to about one a `spacing` pixels.
std::vector<ModelPoint> Thinned(const std::vector<ModelPoint>& points, double spacing) {
    if (spacing <= 1) return points;
    std::vector<ModelPoint> kept;
    std::vector<std::pair<int, int>> cells;
    for (const ModelPoint& p : points) {
        // Floor and not a plain cast: points are relative to the origin and may be negative, and a
        // cast would put -0.5 and 0.5 into one cell of double width.
        const std::pair<int, int> cell{static_cast<int>(std::floor(p.x / spacing)),
                                       static_cast<int>(std::floor(p.y / spacing))};
        if (std::find(cells.begin(), cells.end(), cell) != cells.end()) continue;
        cells.push_back(cell);
        kept.push_back(p);
    }
    return kept;
}

// Mean doubled-angle agreement of the model placed at a pose.
double Agreement(const EdgeLevel& level, const std::vector<ModelPoint>& points, const Pose& pose, double levelScale) {
    double sum = 0;
    for (const ModelPoint& p : points) {
        const Placed q = Place(p, pose, levelScale);
        // The product with the image's vector is the cosine of twice the angle between the two
        // directions: 1 when they are parallel or opposite, 0 at 45 degrees and -1 at a right
        // angle. Edges that cross the model's therefore count against a pose.
        const double c2 = q.nx * q.nx - q.ny * q.ny, s2 = 2 * q.nx * q.ny;
        sum += c2 * Sample(level.c2, q.x, q.y) + s2 * Sample(level.s2, q.x, q.y);
    }
    return points.empty() ? 0 : sum / points.size();
}

// ---- The search ----

struct AngleScale {
    double angle, scale;
};

// An empty list allows every angle. The whole turns let an angle meet a range written beyond 0 to
// 360: 5 degrees lies in 350 to 370 because 365 does.
bool InRanges(const std::vector<TavoRange>& ranges, double angle) {
    if (ranges.empty()) return true;
    for (const TavoRange& r : ranges)
        for (int turn = -2; turn <= 2; ++turn) {
            const double a = angle + 360.0 * turn;
            if (a >= r.minimum - 1e-3 && a <= r.maximum + 1e-3) return true;
        }
    return false;
}

// The constructor builds the edge pyramid and a thinned model for each level, then Run searches
// from the coarsest level down. The object keeps references to the template and the settings, and
// the matches it returns point at those two, so both must outlive the matches.
class GeometricSearch {
  public:
    GeometricSearch(const TavoImage& image, const cv::Mat& roiMask, const GeometricTemplate& learned,
                    const GeometricSettings& settings)
        : learned_(learned), settings_(settings) {
        const Priv_CurveOptions& curves = settings.useLearnCurveOptions ? learned.curveOptions : settings.curveOptions;
        // At least 1, because a threshold of 0 would let flat pixels through to divisions by their
        // magnitude.
        threshold_ = std::max(1, curves.threshold);
        const int side = std::min(learned.width, learned.height);
        // The smallest scale allowed decides the depth, so that even the smallest match keeps
        // enough pixels at the coarsest level. A 100 pixel side searched from 50 per cent counts
        // as 50 and gets two reductions instead of three.
        const double least = settings.mode & kTavoGeometricMatchScaleInvariant ? settings.scale.minimum / 100.0 : 1.0;
        while (levels_ < kMostLevels && side * least / (2 << levels_) >= kLeastCoarseSide) ++levels_;
        raw_ = GreyValues(image);
        cv::Mat values = raw_, mask = roiMask;
        // the edges between uniform regions: the texture flattened first
        if (curves.extractionMode == 1) cv::medianBlur(raw_, values, 5);
        // the full image smoothed lightly for fine edges, twice as much for smoothed contours
        double fullSigma = curves.filterSize == 0 ? 0.7 : 1.0;
        if (settings.advanced.smoothContours) fullSigma = 2.0;
        for (int l = 0; l <= levels_; ++l) {
            // a reduced image's steps are spread over more of its pixels: its edges are weaker
            pyramid_.push_back(EdgesOf(values, threshold_ / (1 + 0.5 * l), mask, l == 0 ? fullSigma : 1.0));
            if (l == levels_) break;
            cv::Mat smaller;
            // Pixel 0 of the reduced image lies on pixel 0 of the larger one, so a place converts
            // by a plain factor of 2, as Local does, without a half-pixel shift.
            cv::pyrDown(values, smaller);
            values = smaller;
            if (!mask.empty()) {
                // Nearest neighbour keeps the mask to its own values, without blends along its
                // border. The mask's type differs from that of the grey values, so the resize
                // gives smaller a new buffer and leaves the one that values now shares untouched.
                cv::resize(mask, smaller, values.size(), 0, 0, cv::INTER_NEAREST);
                mask = smaller;
            }
        }
        // The spacing is measured in full-size pixels and equals three quarters of a pixel of the
        // level: 1.5 at level 1, 3 at level 2 and 6 at level 3. Level 0 keeps the template's
        // points as they are.
        for (int l = 0; l <= levels_; ++l) models_.push_back(Thinned(learned.points, std::max(1.0, (1 << l) * 0.75)));
        const double hidden = Occludes() ? settings.occlusion.maximum / 100.0 : 0.0;
        // Candidates are followed from half the wanted score, since coarse agreement runs below
        // the final score. A minimum score of 800 gives 0.4; with up to 25 per cent hidden it
        // becomes 0.3. The floor of 0.15 keeps a low minimum from letting noise through.
        least_ = std::max(0.15, 0.5 * (settings.minimumScore / 1000.0) * (1.0 - hidden));
    }

    // Without reductions the loop over the levels does not run, and the coarse candidates, already
    // in full-size pixels, go straight to the fit.
    std::vector<GeometricMatch> Run() {
        std::vector<Pose> candidates = Coarse();
        // each level finer keeps the candidates that still agree enough, and one of those that met
        for (int l = levels_ - 1; l >= 0; --l) {
            std::vector<Pose> kept;
            for (const Pose& p : candidates) {
                const Pose q = Local(p, l);
                // The score is that of the finer level, so a candidate that looked good only in
                // the reduced image ends here.
                if (q.score < least_) continue;
                bool met = false;
                // Neighbouring candidates often climb to the same place; fitting them separately
                // would give the same match twice. The remainder takes angles across the wrap, so
                // 359.5 and 0.5 degrees are 1 apart. Scale is not compared: of two scales at one
                // place the better score stays.
                for (Pose& k : kept)
                    if (std::hypot(q.x - k.x, q.y - k.y) < 1.5 &&
                        std::fabs(std::remainder(q.angle - k.angle, 360.0)) < 2) {
                        if (q.score > k.score) k = q;
                        met = true;
                    }
                if (!met) kept.push_back(q);
            }
            candidates = kept;
        }
        const std::vector<Pose>& refined = candidates;
        std::vector<GeometricMatch> found;
        for (const Pose& p : refined) {
            Pose pose = p;
            // With coarseResult the pose keeps the steps of the local search; the scores are
            // measured at full size either way.
            if (!settings_.advanced.coarseResult) pose = LeastSquares(p);
            GeometricMatch m = Measure(pose);
            if (Accepted(m)) found.push_back(m);
        }
        // Separate keeps the first of several matches that collide and stops at the number
        // requested, so the best must come first.
        std::sort(found.begin(), found.end(),
                  [](const GeometricMatch& a, const GeometricMatch& b) { return a.score > b.score; });
        return Separate(found);
    }

  private:
    bool Rotates() const { return settings_.mode & kTavoGeometricMatchRotationInvariant; }
    bool Scales() const { return settings_.mode & kTavoGeometricMatchScaleInvariant; }
    bool Occludes() const { return settings_.mode & kTavoGeometricMatchOcclusionInvariant; }
    double Radius() const {
        double r = 1;
        for (const ModelPoint& p : learned_.points) r = std::max(r, std::hypot(double{p.x}, double{p.y}));
        return r;
    }

    // The angles and scales of a level, stepped so that the model's farthest point moves about a pixel.
    std::vector<AngleScale> Steps(int level, double& angleStep, double& scaleStep) const {
        const double r = std::max(2.0, Radius() / (1 << level));
        // An arc of 1.2 pixels at the farthest point, in degrees. A radius of 100 at level 2
        // becomes 25 pixels, which gives 2.75 degrees and a scale step of 0.048. The lower limit
        // of 2 for the radius keeps a tiny model from getting steps too wide to be of use.
        angleStep = 180.0 / kPi / r * 1.2;
        scaleStep = 1.2 / r;
        std::vector<double> angles{0.0};
        if (Rotates()) {
            angles.clear();
            const int n = static_cast<int>(std::ceil(360.0 / angleStep));
            // Rounded to a whole number of steps a turn, so that the last angle lies one step
            // before the first: 2.75 degrees becomes 360 / 131, about 2.748.
            angleStep = 360.0 / n;
            // An angle just outside a range stays if the range reaches into half a step around it.
            // With a step of 5 and the range 11 to 13, neither 10 nor 15 lies inside, but both are
            // kept because 12.5 does; Accepted checks the final angle.
            for (int k = 0; k < n; ++k)
                if (InRanges(settings_.angles, k * angleStep) || NearRange(k * angleStep, angleStep))
                    angles.push_back(k * angleStep);
        }
        std::vector<double> scales{1.0};
        if (Scales()) {
            scales.clear();
            const double low = settings_.scale.minimum / 100.0, high = settings_.scale.maximum / 100.0;
            const int n = std::max(1, static_cast<int>(std::ceil((high - low) / scaleStep)));
            // Both ends of the range are searched, hence one scale more than there are steps: 50
            // to 150 per cent at 0.048 gives 21 steps and 22 scales. Equal limits give one step of
            // width 0.
            scaleStep = (high - low) / n;
            for (int k = 0; k <= n; ++k) scales.push_back(low + k * scaleStep);
        }
        std::vector<AngleScale> steps;
        for (double a : angles)
            for (double s : scales) steps.push_back({a, s});
        return steps;
    }
    bool NearRange(double angle, double step) const {
        return InRanges(settings_.angles, angle - step / 2) || InRanges(settings_.angles, angle + step / 2);
    }

    // The model at a pose as a small image of doubled-angle vectors about its origin.
    struct Rendered {
        cv::Mat c2, s2;
        cv::Point origin;
        // The pixels that carry a vector, not the model's points: the correlation sum is divided
        // by this, which keeps the mean within -1 to 1.
        int count = 0;
    };
    Rendered Render(int level, const AngleScale& step) const {
        const double levelScale = 1.0 / (1 << level);
        std::vector<Placed> placed;
        // Starting from 0 keeps the model's origin inside the small image even when the points all
        // lie to one side of it.
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        const Pose pose{0, 0, step.angle, step.scale};
        for (const ModelPoint& p : models_[level]) {
            placed.push_back(Place(p, pose, levelScale));
            minX = std::min(minX, placed.back().x), maxX = std::max(maxX, placed.back().x);
            minY = std::min(minY, placed.back().y), maxY = std::max(maxY, placed.back().y);
        }
        Rendered r;
        // The margins leave room for rounding to whole pixels. Points from x = -7.3 to 5.2 give an
        // origin at 9 and a width of 17, and land in columns 2 to 14.
        r.origin = {static_cast<int>(std::ceil(-minX)) + 1, static_cast<int>(std::ceil(-minY)) + 1};
        const cv::Size size(r.origin.x + static_cast<int>(std::ceil(maxX)) + 2,
                            r.origin.y + static_cast<int>(std::ceil(maxY)) + 2);
        r.c2 = cv::Mat::zeros(size, CV_32F);
        r.s2 = cv::Mat::zeros(size, CV_32F);
        for (const Placed& q : placed) {
            const int x = static_cast<int>(std::lround(q.x)) + r.origin.x,
                      y = static_cast<int>(std::lround(q.y)) + r.origin.y;
            // Several points may fall on one pixel at a coarse level, so their vectors are added
            // here and brought back to unit length below.
            r.c2.at<float>(y, x) += static_cast<float>(q.nx * q.nx - q.ny * q.ny);
            r.s2.at<float>(y, x) += static_cast<float>(2 * q.nx * q.ny);
        }
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                float& c = r.c2.at<float>(y, x);
                float& s = r.s2.at<float>(y, x);
                const float n = std::hypot(c, s);
                // Vectors of edges at right angles to each other cancel when they share a pixel.
                // Such a pixel has no direction, stays out of the count and must not be divided by
                // its length of 0.
                if (n > 1e-6f) {
                    c /= n, s /= n;
                    ++r.count;
                }
            }
        return r;
    }

    std::vector<Pose> Coarse() const {
        const EdgeLevel& top = pyramid_[levels_];
        double angleStep = 0, scaleStep = 0;
        const std::vector<AngleScale> steps = Steps(levels_, angleStep, scaleStep);
        const double least = least_;
        std::vector<Pose> found;
        std::mutex guard;
        cv::Mat field;
        // Two channels in one image let a single correlation add the products of the cosines and
        // of the sines, which is the dot product of the vectors.
        cv::merge(std::vector<cv::Mat>{top.c2, top.s2}, field);
        cv::parallel_for_(cv::Range(0, static_cast<int>(steps.size())), [&](const cv::Range& range) {
            std::vector<Pose> mine;
            for (int k = range.start; k < range.end; ++k) {
                const Rendered r = Render(levels_, steps[k]);
                // The correlation slides the model over places where it fits wholly inside the
                // field, so a model larger than the field has none. For the same reason a place
                // where the rendered model would stick out of the image yields no candidate.
                if (r.count == 0 || r.c2.cols > field.cols || r.c2.rows > field.rows) continue;
                cv::Mat model, scores, peaks;
                cv::merge(std::vector<cv::Mat>{r.c2, r.s2}, model);
                cv::matchTemplate(field, model, scores, cv::TM_CCORR);
                scores /= r.count;
                // The empty kernel stands for 3 by 3, so peaks holds the highest score among a
                // pixel and its neighbours. A score that equals it is a local maximum; on a
                // plateau several pixels pass, and the thinning further down merges them.
                cv::dilate(scores, peaks, cv::Mat());
                // A score belongs to the place of the model image's top left corner. Adding
                // r.origin gives the place of the template's origin: with an origin at 9, a peak
                // in column 40 is a pose at x = 49.
                for (int y = 0; y < scores.rows; ++y) {
                    const float* s = scores.ptr<float>(y);
                    const float* p = peaks.ptr<float>(y);
                    for (int x = 0; x < scores.cols; ++x)
                        if (s[x] >= least && s[x] >= p[x])
                            mine.push_back({static_cast<double>(x + r.origin.x), static_cast<double>(y + r.origin.y),
                                            steps[k].angle, steps[k].scale, s[x]});
                }
            }
            // The lists are collected per range and joined under the lock, so the threads do not
            // wait for each other during the correlation.
            const std::lock_guard<std::mutex> lock(guard);
            found.insert(found.end(), mine.begin(), mine.end());
        });
        // The threads hand their candidates over in any order: equal scores are ordered by the pose, so
        // that the same image gives the same candidates however the threads ran.
        std::sort(found.begin(), found.end(), [](const Pose& a, const Pose& b) {
            // The score's sides are swapped against those of the other fields, which sorts the
            // score downwards and the rest upwards.
            return std::tie(b.score, a.angle, a.scale, a.y, a.x) < std::tie(a.score, b.angle, b.scale, b.y, b.x);
        });
        // one candidate a place: the best angle and scale there
        std::vector<Pose> kept;
        // A length of 0 stands for 200 candidates. The limit bounds the work of the finer levels
        // and the pairwise comparison below.
        const size_t most = settings_.advanced.initialMatchListLength > 0
                                ? static_cast<size_t>(settings_.advanced.initialMatchListLength)
                                : 200;
        for (const Pose& p : found) {
            if (kept.size() >= most) break;
            bool near = false;
            // The candidates come best first, so the one already kept is the better. The angle
            // limit follows the step of the coarse grid, and candidates that differ in scale alone
            // also count as near.
            for (const Pose& k : kept)
                near = near || (std::hypot(p.x - k.x, p.y - k.y) < 2.5 &&
                                std::fabs(std::remainder(p.angle - k.angle, 360.0)) < 2.5 * angleStep);
            if (!near) kept.push_back(p);
        }
        return kept;
    }

    // A local search one level finer: the pose doubled, then moved, turned and scaled in small steps.
    Pose Local(Pose p, int level) const {
        p.x *= 2, p.y *= 2;
        double angleStep = 0, scaleStep = 0;
        Steps(level, angleStep, scaleStep);
        const double levelScale = 1.0 / (1 << level);
        Pose best = p;
        // The score carried over from the coarser level is replaced, because it was measured on
        // other edges and other points and cannot be compared with the ones below.
        best.score = Agreement(pyramid_[level], models_[level], p, levelScale);
        for (int round = 0; round < 2; ++round) {
            const Pose centre = best;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    for (int da = Rotates() ? -1 : 0; da <= (Rotates() ? 1 : 0); ++da)
                        for (int ds = Scales() ? -1 : 0; ds <= (Scales() ? 1 : 0); ++ds) {
                            Pose q = centre;
                            q.x += dx, q.y += dy, q.angle += da * angleStep, q.scale += ds * scaleStep;
                            q.score = Agreement(pyramid_[level], models_[level], q, levelScale);
                            if (q.score > best.score) best = q;
                        }
        }
        return best;
    }

    // The edge along a placed point's normal nearest to it, within the reach: its signed distance and
    // the cosine between its direction and the model's; false when there is none.
    bool EdgeAlong(const Placed& q, double reach, double& offset, double& agreement) const {
        const EdgeLevel& e = pyramid_[0];
        // Despite its name this stays fixed: it is the least magnitude a peak needs. Among the
        // peaks above it the nearest wins and not the strongest, so a strong edge beside the right
        // one does not draw the point away.
        double best = threshold_ * 0.5, bestT = 0;
        bool found = false;
        std::vector<double> values;
        // Samples half a pixel apart, with one more at either end that serves as a neighbour. A
        // reach of 2 gives 11 samples from -2.5 to 2.5, of which the inner nine can be peaks. The
        // small addition keeps rounding from losing the last one.
        for (double t = -reach - 0.5; t <= reach + 0.5 + 1e-9; t += 0.5)
            values.push_back(Sample(e.magnitude, q.x + t * q.nx, q.y + t * q.ny));
        for (size_t k = 1; k + 1 < values.size(); ++k) {
            const double t = -reach - 0.5 + 0.5 * k;
            if (values[k] < best || values[k] < values[k - 1] || values[k] < values[k + 1]) continue;
            const double gx = Sample(e.gx, q.x + t * q.nx, q.y + t * q.ny),
                         gy = Sample(e.gy, q.x + t * q.nx, q.y + t * q.ny);
            const double c = (gx * q.nx + gy * q.ny) / std::max(1e-9, std::hypot(gx, gy));
            if (std::fabs(c) < kAgreement) continue;
            // the peak between the samples
            const double denominator = values[k - 1] - 2 * values[k] + values[k + 1];
            // The top of the parabola through three samples; the factor is 0.25 and not 0.5
            // because they lie half a pixel apart. Magnitudes 60, 100 and 80 give 0.25 * (-20) /
            // (-60), about 0.08 pixels towards the stronger neighbour. Three equal values have no
            // top and shift nothing.
            const double shift = denominator < 0 ? 0.25 * (values[k - 1] - values[k + 1]) / denominator : 0;
            if (!found || std::fabs(t + shift) < std::fabs(bestT)) {
                bestT = t + shift;
                agreement = c;
                found = true;
            }
        }
        offset = bestT;
        // The shift can carry a peak at the end of the reach a little beyond it, so the limit is
        // tested again.
        return found && std::fabs(bestT) <= reach;
    }

    // Gauss-Newton on the distances along the normals to the edges found: moves, turn and scale.
    Pose LeastSquares(Pose p) const {
        // Without subpixel accuracy three rounds are made; with it the options decide, with at
        // least one. A tolerance of 0 stands for 0.01 pixels.
        const int iterations = settings_.subPixel ? std::max(1, settings_.advanced.subPixelIterations) : 3;
        const double tolerance = settings_.advanced.subPixelTolerance > 0 ? settings_.advanced.subPixelTolerance : 0.01;
        for (int round = 0; round < iterations; ++round) {
            cv::Mat a = cv::Mat::zeros(4, 4, CV_64F), b = cv::Mat::zeros(4, 1, CV_64F);
            int used = 0;
            const double c = std::cos(Radians(p.angle)), s = std::sin(Radians(p.angle));
            for (const ModelPoint& m : learned_.points) {
                const Placed q = Place(m, p, 1.0);
                double t = 0, agreement = 0;
                if (!EdgeAlong(q, kSearchReach, t, agreement)) continue;
                const double u = m.x * p.scale, v = m.y * p.scale;
                // derivatives of the placed point by x, y, angle (radians) and scale
                const double dAx = -u * s + v * c, dAy = -u * c - v * s;
                const double dSx = m.x * c + m.y * s, dSy = -m.x * s + m.y * c;
                // How far the placed point moves along its normal for a unit change of x, y, angle
                // and scale. The sum of row times row and row times t forms the normal equations
                // of the least-squares problem.
                const double row[4] = {q.nx, q.ny, q.nx * dAx + q.ny * dAy, Scales() ? q.nx * dSx + q.ny * dSy : 0.0};
                for (int i = 0; i < 4; ++i) {
                    for (int j = 0; j < 4; ++j) a.at<double>(i, j) += row[i] * row[j];
                    b.at<double>(i) += row[i] * t;
                }
                ++used;
            }
            // Four unknowns need at least four edges; with fewer the pose stays as the previous
            // round left it.
            if (used < 4) break;
            // Some shapes leave an unknown undetermined: for a circle around the origin the
            // normals do not change the distance under a turn, and that row and column are zero.
            // The small addition keeps the matrix solvable and such a step at about 0.
            for (int i = 0; i < 4; ++i) a.at<double>(i, i) += 1e-6;
            // A huge diagonal entry holds the angle at its value when turning is not allowed,
            // without a smaller system for that case. The scale is held the same way.
            if (!Rotates()) a.at<double>(2, 2) += 1e12;
            if (!Scales()) a.at<double>(3, 3) += 1e12;
            cv::Mat d;
            if (!cv::solve(a, b, d, cv::DECOMP_CHOLESKY)) break;
            p.x += d.at<double>(0), p.y += d.at<double>(1);
            // The system is solved in radians, as its derivatives are, but poses hold degrees. The
            // scale step is added and not multiplied, because its derivative was taken by the
            // factor itself.
            p.angle += d.at<double>(2) * 180.0 / kPi;
            p.scale += d.at<double>(3);
            if (std::hypot(d.at<double>(0), d.at<double>(1)) < tolerance && std::fabs(d.at<double>(2)) < 1e-4) break;
        }
        return p;
    }

    // Looks up the model's edges once more at the final pose. With 900 of 1000 points found at a
    // mean cosine of 0.98 the occlusion is 10 per cent and the curve score 882.
    GeometricMatch Measure(const Pose& p) const {
        GeometricMatch m;
        m.x = p.x, m.y = p.y, m.angle = NormalAngle(p.angle), m.scale = p.scale * 100.0;
        m.learned = &learned_;
        m.settings = &settings_;
        size_t matched = 0;
        double sumAgreement = 0, signedSum = 0;
        for (const ModelPoint& point : learned_.points) {
            double t = 0, agreement = 0;
            if (!EdgeAlong(Place(point, p, 1.0), kFoundReach, t, agreement)) continue;
            ++matched;
            sumAgreement += std::fabs(agreement);
            signedSum += agreement;
        }
        const double share = learned_.points.empty() ? 0 : static_cast<double>(matched) / learned_.points.size();
        const double agreement = matched ? sumAgreement / matched : 0;
        // The cosines keep their sign here: if the found edges mostly point against the model's,
        // the sum is negative and the match has its contrast reversed.
        m.inverse = signedSum < 0;
        m.occlusion = 100.0 * (1.0 - share);
        m.templateCurveScore = 1000.0 * share * agreement;
        double counted = share;
        // With occlusion allowed, the share is measured against what must at least be visible. If
        // 25 per cent may be hidden, 900 of 1000 points count as min(1, 0.9 / 0.75) = 1, and the
        // score rises from 882 to 980.
        if (Occludes()) counted = std::min(1.0, share / std::max(1e-9, 1.0 - settings_.occlusion.maximum / 100.0));
        m.score = 1000.0 * counted * agreement;
        if (settings_.advanced.correlationScore) m.correlation = Correlation(p, m.inverse);
        if (settings_.advanced.matchTemplateCurveScore) m.matchCurveScore = MatchCurveScore(p);
        return m;
    }

    bool Accepted(const GeometricMatch& m) const {
        // A score of 0 is refused even when the minimum is 0, so a pose without a single edge
        // found is not reported.
        if (m.score < settings_.minimumScore || m.score <= 0) return false;
        if (Occludes() &&
            (m.occlusion < settings_.occlusion.minimum - 1e-6 || m.occlusion > settings_.occlusion.maximum + 1e-6))
            return false;
        if (Rotates() && !InRanges(settings_.angles, m.angle)) return false;
        // The local search and the fit may step slightly past the range, hence the slack of one
        // per cent of the template's size on either side.
        if (Scales() && (m.scale < settings_.scale.minimum - 1 || m.scale > settings_.scale.maximum + 1)) return false;
        return true;
    }

    // The template's pixels laid on the match: their normalised correlation with the image's.
    double Correlation(const Pose& p, bool inverse) const {
        const cv::Mat& image = raw_;
        const double c = std::cos(Radians(p.angle)), s = std::sin(Radians(p.angle));
        double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
        for (int y = 0; y < learned_.height; y += 1)
            for (int x = 0; x < learned_.width; x += 1) {
                // Masked pixels and those that fall outside the image take no part, so the result
                // describes the visible part alone; n counts what is left.
                if (!learned_.mask.empty() && !learned_.mask.at<uint8_t>(y, x)) continue;
                const double u = (x - learned_.originX) * p.scale, v = (y - learned_.originY) * p.scale;
                const double ix = p.x + u * c + v * s, iy = p.y - u * s + v * c;
                if (ix < 0 || iy < 0 || ix > image.cols - 1 || iy > image.rows - 1) continue;
                const double a = learned_.pixels.at<float>(y, x), b = Sample(image, ix, iy);
                ++n, sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
            }
        if (n < 2) return 0;
        const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
        // A flat patch has no variance to divide by and correlates with nothing, so it scores 0.
        if (va <= 1e-9 || vb <= 1e-9) return 0;
        const double r = (sab - sa * sb / n) / std::sqrt(va * vb);
        // For a match of reversed contrast a strong negative correlation is the good one: -0.9
        // becomes 900. A correlation of the wrong sign gives 0 and not a negative score.
        return 1000.0 * std::max(0.0, inverse ? -r : r);
    }

    // The share of the image's edge pixels under the match that lie on the model's edges.
    double MatchCurveScore(const Pose& p) const {
        const EdgeLevel& e = pyramid_[0];
        std::vector<cv::Point2f> placed;
        for (const ModelPoint& m : learned_.points) {
            const Placed q = Place(m, p, 1.0);
            placed.emplace_back(static_cast<float>(q.x), static_cast<float>(q.y));
        }
        std::vector<cv::Point2f> corners;
        for (const cv::Point2d& corner : TemplateCorners(learned_, p)) corners.emplace_back(corner);
        const cv::Rect box = cv::boundingRect(corners) & cv::Rect(0, 0, e.magnitude.cols, e.magnitude.rows);
        if (box.empty()) return 0;
        // The distance transform measures from each pixel to the nearest zero, so the model's
        // points are written as zeros into a field of 255.
        cv::Mat onModel(box.size(), CV_8U, cv::Scalar(255));
        for (const cv::Point2f& q : placed) {
            // The point is relative to the box, as onModel is; the box's corner is added back for
            // the test, since contains works in image coordinates.
            const cv::Point at(static_cast<int>(std::lround(q.x)) - box.x, static_cast<int>(std::lround(q.y)) - box.y);
            if (box.contains(at + box.tl())) onModel.at<uint8_t>(at) = 0;
        }
        cv::Mat distance;
        cv::distanceTransform(onModel, distance, cv::DIST_L2, 3);
        size_t edges = 0, explained = 0;
        for (int y = 1; y + 1 < box.height; ++y)
            for (int x = 1; x + 1 < box.width; ++x) {
                const int ix = x + box.x, iy = y + box.y;
                const float m = e.magnitude.at<float>(iy, ix);
                if (m < threshold_) continue;
                // a ridge of the gradient: no neighbour along its direction is stronger
                const double gx = e.gx.at<float>(iy, ix) / m, gy = e.gy.at<float>(iy, ix) / m;
                if (Sample(e.magnitude, ix + gx, iy + gy) > m || Sample(e.magnitude, ix - gx, iy - gy) > m) continue;
                // The box around a turned template covers corners that do not belong to it; edges
                // there must not count against the match.
                if (cv::pointPolygonTest(corners, cv::Point2f(float(ix), float(iy)), false) < 0) continue;
                ++edges;
                if (distance.at<float>(y, x) <= kFoundReach + 0.5) ++explained;
            }
        // With 400 edge pixels of which 300 lie within 2 pixels of the model the score is 750.
        // Without edge pixels it is 0.
        return edges ? 1000.0 * explained / edges : 0;
    }

    // Matches closer than the separation limits, or overlapping more than allowed, are one match.
    std::vector<GeometricMatch> Separate(const std::vector<GeometricMatch>& found) const {
        const Priv_MatchGeometricPatternAdvancedOptions& a = settings_.advanced;
        std::vector<GeometricMatch> kept;
        for (const GeometricMatch& m : found) {
            if (static_cast<int32_t>(kept.size()) >= settings_.requested) break;
            bool same = false;
            for (const GeometricMatch& k : kept) {
                // The three limits must hold together: a match at the same place but turned far
                // enough is another match, unless the overlap alone rules it out. A limit of 0
                // turns this test off, since no distance is below 0.
                const bool near = std::hypot(m.x - k.x, m.y - k.y) < a.minimumMatchSeparationDistance &&
                                  std::fabs(std::remainder(m.angle - k.angle, 360.0)) < a.minimumMatchSeparationAngle &&
                                  std::fabs(m.scale - k.scale) < a.minimumMatchSeparationScale;
                same = same || near || Overlap(m, k) > a.maximumMatchOverlap;
            }
            if (!same) kept.push_back(m);
        }
        return kept;
    }
    // The circles have half the template's diagonal as radius, times the scale, and lie around the
    // match positions. Turning a match does not change its circle, so the measure is rough but
    // cheap.
    double Overlap(const GeometricMatch& a, const GeometricMatch& b) const {
        // per cent of the smaller of the two circles around the templates that the two share
        const double r = std::hypot(learned_.width, learned_.height) / 2;
        const double ra = r * a.scale / 100, rb = r * b.scale / 100, d = std::hypot(a.x - b.x, a.y - b.y);
        if (d >= ra + rb) return 0;
        const double small = std::min(ra, rb), large = std::max(ra, rb);
        // The smaller circle lies inside the larger one. This also catches two matches at the same
        // place, where d is 0 and the formula below would divide by it.
        if (d <= large - small) return 100;
        // The lens shared by two circles: two sectors less the kite between the centres and the
        // crossing points. Two radii of 50 at a distance of 50 share about 3071 square pixels,
        // which is 39 per cent of one circle.
        const double part = ra * ra * std::acos((d * d + ra * ra - rb * rb) / (2 * d * ra)) +
                            rb * rb * std::acos((d * d + rb * rb - ra * ra) / (2 * d * rb)) -
                            0.5 * std::sqrt((-d + ra + rb) * (d + ra - rb) * (d - ra + rb) * (d + ra + rb));
        return 100.0 * part / (kPi * small * small);
    }

    // References and not copies, so the template and the settings must live as long as the search.
    const GeometricTemplate& learned_;
    const GeometricSettings& settings_;
    double threshold_ = 75;
    double least_ = 0.4;  // the least agreement of a candidate worth following
    // The number of reductions and at the same time the index of the coarsest level; pyramid_ and
    // models_ both hold one entry more than this.
    int levels_ = 0;
    std::vector<EdgeLevel> pyramid_;
    cv::Mat raw_;  // the image's grey values
    std::vector<std::vector<ModelPoint>> models_;
};

// ---- Learning ----

void CheckCurveOptions(const Priv_CurveOptions& c) {
    Require(c.threshold >= 0 && c.minLength >= 0 && c.rowStepSize > 0 && c.columnStepSize > 0 &&
                c.maxEndPointGap >= 0 && (c.extractionMode == 0 || c.extractionMode == 1) &&
                (c.filterSize == 0 || c.filterSize == 1),
            kTavoErrorInvalidParameter);
}

// The template is built completely before it is attached to the image, so a call refused by a
// check on the way leaves the image's earlier template in place.
void Learn(TavoImage* image, float originX, float originY, const Priv_CurveOptions* curveOptions,
           const Priv_LearnGeometricPatternAdvancedOptions* advanced, const TavoImage* mask) {
    TavoImage& target = ImageArgument(image);
    Require(curveOptions != nullptr && advanced != nullptr && std::isfinite(originX) && std::isfinite(originY),
            kTavoErrorInvalidParameter);
    CheckCurveOptions(*curveOptions);
    const Priv_LearnGeometricPatternAdvancedOptions& a = *advanced;
    Require(a.minimumRectangleLength >= 0 && a.minimumRectangleAspectRatio >= 0 && a.minimumRadius >= 0 &&
                a.minimumLineLength >= 0 && a.minimumFeatureStrength >= 0 && a.maximumFeaturesUsed >= 0 &&
                a.maximumPixelDistanceFromLine >= 0,
            kTavoErrorInvalidParameter);
    Require(target.width >= 8 && target.height >= 8, kTavoErrorInvalidParameter);
    auto learned = std::make_unique<GeometricTemplate>();
    learned->curveOptions = *curveOptions;
    learned->advanced = a;
    learned->width = target.width, learned->height = target.height;
    // The given origin is an offset from the template's centre: for a width of 100 the centre is
    // 49.5, and an offset of 10 puts the origin at 59.5.
    learned->originX = (target.width - 1) / 2.0f + originX;
    learned->originY = (target.height - 1) / 2.0f + originY;
    learned->pixels = GreyValues(target);
    if (mask != nullptr) {
        const TavoImage& m = ImageArgument(mask);
        Require(m.width == target.width && m.height == target.height, kTavoErrorImageSizesDiffer);
        cv::Mat values = GreyValues(m);
        learned->mask = values != 0;
    }
    // the template's own edges: curves that lie wholly inside it (its border is no edge of the part)
    CurveExtractorOptions extract = ExtractorOptionsOf(*curveOptions);
    // The model's points lie on the edges, between pixels, as the image's edges are found: whole
    // pixels would shift every side by up to half a pixel, which a scaled match mistakes for size.
    // The features follow the curve options.
    const bool subPixelFeatures = extract.subPixel;
    extract.subPixel = true;
    // A small template could fall between the extractor's scan lines. The step is held to an
    // eighth of the side, so a height of 80 allows at most 10 rows.
    extract.rowStep = std::min(extract.rowStep, std::max(1, target.height / 8));
    extract.columnStep = std::min(extract.columnStep, std::max(1, target.width / 8));
    cv::Mat inside =
        learned->mask.empty() ? cv::Mat(learned->pixels.size(), CV_8U, cv::Scalar(255)) : learned->mask.clone();
    // Blanks a thin frame along the border of the mask given to the extractor; learned->mask
    // itself is a separate copy and keeps its border.
    cv::rectangle(inside, {0, 0, target.width, target.height}, cv::Scalar(0), 2);
    const std::vector<ExtractedCurve> curves = ExtractCurves(learned->pixels, inside, extract);
    double strongest = 0;
    for (const ExtractedCurve& c : curves) strongest = std::max(strongest, c.averageStrength);
    std::vector<FeatureCurve> featureCurves;
    for (const ExtractedCurve& c : curves) {
        // The limit is relative to the strongest curve: with a minimum strength of 0.5 and a
        // strongest curve of 120, curves below 30 are dropped.
        if (c.averageStrength < a.minimumFeatureStrength * strongest * 0.5) continue;
        for (size_t k = 0; k < c.points.size(); ++k)
            learned->points.push_back({static_cast<float>(c.points[k].x - learned->originX),
                                       static_cast<float>(c.points[k].y - learned->originY),
                                       static_cast<float>(std::cos(c.directions[k])),
                                       static_cast<float>(std::sin(c.directions[k]))});
        if (subPixelFeatures) {
            featureCurves.push_back({c.points, c.closed});
        } else {
            featureCurves.push_back({std::vector<cv::Point2d>(c.pixels.begin(), c.pixels.end()), c.closed});
        }
    }
    Require(learned->points.size() >= kLeastModelPoints, kTavoErrorInvalidParameter);  // a flat template
    if (learned->points.size() > kMostModelPoints) {
        std::vector<ModelPoint> kept;
        // A fractional step spreads the kept points evenly over the curves instead of cutting off
        // the last ones. From 4000 points the step is 2.67, which takes the points 0, 2, 5, 8 and
        // so on.
        const double every = static_cast<double>(learned->points.size()) / kMostModelPoints;
        for (double k = 0; k < learned->points.size(); k += every)
            kept.push_back(learned->points[static_cast<size_t>(k)]);
        learned->points = kept;
    }
    FeatureLimits limits;
    limits.minimumRectangleLength = a.minimumRectangleLength;
    limits.minimumRectangleAspectRatio = a.minimumRectangleAspectRatio;
    limits.minimumRadius = a.minimumRadius;
    limits.minimumLineLength = a.minimumLineLength;
    limits.maximumDistanceFromLine = a.maximumPixelDistanceFromLine;
    learned->features = FeaturesOfCurves(featureCurves, limits, nullptr);
    // Unlike in the match options, a limit of 0 here leaves no features and does not mean all of
    // them.
    if (learned->features.size() > static_cast<size_t>(a.maximumFeaturesUsed))
        learned->features.resize(static_cast<size_t>(a.maximumFeaturesUsed));
    target.visionInfo.Put(kTavoVisionInfoGeometricTemplate, std::move(learned));
}

// The reference points into the image's vision info and holds as long as the template stays
// attached there.
const GeometricTemplate& LearnedOf(const TavoImage& image) {
    const auto* learned =
        static_cast<const GeometricTemplate*>(image.visionInfo.Find(kTavoVisionInfoGeometricTemplate));
    Require(learned != nullptr, kTavoErrorNoGeometricTemplate);
    return *learned;
}

// ---- Reports ----

constexpr int32_t kPointsAt = offsetof(Priv_GeometricPatternMatchReportItem2, boundingPoints);
// Byte offsets of the fields that hold nested arrays; RefillReport gets them together with the
// record size. A new nested array in the record needs its offset in that list.
constexpr int32_t kCalibratedPointsAt = offsetof(Priv_GeometricPatternMatchReportItem2, calibratedBoundingPoints);
constexpr int32_t kFeaturesAt = offsetof(Priv_GeometricPatternMatchReportItem2, features);

void FreeMatchRecords(TavoHandle& report) {
    CheckHandle(report);
    // The element size is checked before the data is read as match records, so a report filled
    // with records of another size is refused. An empty report may have had any size.
    Require(report.count == 0 || report.elementSize == sizeof(Priv_GeometricPatternMatchReportItem2),
            kTavoErrorInvalidParameter);
    auto* records = static_cast<Priv_GeometricPatternMatchReportItem2*>(report.data);
    for (int32_t i = 0; i < report.count; ++i) {
        // The feature data and the label hang on the record itself, so they must be freed while
        // the record can still be read, before the report is refilled.
        if (records[i].features != nullptr) FreeFeatureData(*records[i].features);
        ReleaseHandle(records[i].label);
    }
}

void PutPoints(TavoHandle*& field, const std::vector<cv::Point2d>& points) {
    std::vector<TavoPoint> values;
    for (const cv::Point2d& p : points) values.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    FillArray(NestedArray(field), values);
}

}  // namespace

GeometricSettings DefaultGeometricSettings() {
    GeometricSettings s;
    // The values go to the fields by position, so a change in the order of a struct's fields has
    // to be followed here.
    s.curveOptions = {0, 75, 1, 25, 15, 15, 10, 0, 0};
    s.advanced = {5, 5, 20, 0.0, 200, 0, 1, 20.0, 10.0, 10.0, 80.0, 0, 0, 1};
    return s;
}

GeometricSettings GeometricSettingsOf(const Priv_MatchGeometricPatternOptions* o) {
    Require(o != nullptr && o->curveOptions != nullptr && o->advanced != nullptr, kTavoErrorInvalidParameter);
    GeometricSettings s;
    s.mode = o->matchMode;
    // The mode is a set of three bits for rotation, scale and occlusion, which makes 7 the highest
    // value.
    Require(s.mode >= 0 && s.mode <= 7, kTavoErrorInvalidParameter);
    s.subPixel = o->subPixelAccuracy != 0;
    s.scale = o->scaleRange, s.occlusion = o->occlusionRange;
    Require(std::isfinite(s.scale.minimum) && std::isfinite(s.scale.maximum) && s.scale.minimum > 0 &&
                s.scale.minimum <= s.scale.maximum && s.scale.maximum <= 1000,
            kTavoErrorInvalidParameter);
    // A maximum below 100 keeps 1 - maximum / 100 above 0, which Measure divides by. A value that
    // is not a number fails these comparisons and is refused as well.
    Require(s.occlusion.minimum >= 0 && s.occlusion.minimum <= s.occlusion.maximum && s.occlusion.maximum < 100,
            kTavoErrorInvalidParameter);
    s.requested = o->numMatchesRequested;
    s.minimumScore = o->minimumMatchScore;
    Require(s.requested >= 0 && std::isfinite(s.minimumScore) && s.minimumScore >= 0, kTavoErrorInvalidParameter);
    s.useLearnCurveOptions = o->useLearnCurveOptions != 0;
    s.curveOptions = *o->curveOptions;
    // The caller's curve options are checked only when they will be used; otherwise the template's
    // own, checked when it was learned, take their place.
    if (!s.useLearnCurveOptions) CheckCurveOptions(s.curveOptions);
    s.advanced = *o->advanced;
    const Priv_MatchGeometricPatternAdvancedOptions& a = s.advanced;
    Require(a.subPixelIterations >= 0 && a.subPixelTolerance >= 0 && a.initialMatchListLength >= 0 &&
                a.minimumMatchSeparationDistance >= 0 && a.minimumMatchSeparationAngle >= 0 &&
                a.minimumMatchSeparationScale >= 0 && a.maximumMatchOverlap >= 0 && a.minimumFeaturesUsed >= 0 &&
                a.maximumFeaturesUsed >= 0,
            kTavoErrorInvalidParameter);
    s.angles = AngleRangesOf(o->angleRanges);
    for (const TavoRange& range : s.angles)
        if (range.maximum - range.minimum >= 360.0f) s.angles.clear();
    return s;
}

// The search is a temporary, but the matches point at the template and the settings passed in and
// not at the search, so they may be used as long as those two exist.
std::vector<GeometricMatch> FindGeometricMatches(const TavoImage& image, const cv::Mat& roiMask,
                                                 const GeometricTemplate& learned, const GeometricSettings& settings) {
    if (settings.requested == 0) return {};
    Require(learned.width <= image.width && learned.height <= image.height, kTavoErrorInvalidParameter);
    return GeometricSearch(image, roiMask, learned, settings).Run();
}

void WriteGeometricMatches(TavoHandle& report, const TavoImage& image, const std::vector<GeometricMatch>& matches) {
    // Must come before the refill, as the nested data can be reached only through the old records.
    FreeMatchRecords(report);
    RefillReport(report, sizeof(Priv_GeometricPatternMatchReportItem2), static_cast<int32_t>(matches.size()),
                 {kPointsAt, kCalibratedPointsAt, kFeaturesAt});
    const Calibration* calibration = FindCalibration(image);
    for (size_t i = 0; i < matches.size(); ++i) {
        const GeometricMatch& m = matches[i];
        const GeometricTemplate& t = *m.learned;
        const GeometricSettings* settings = m.settings;
        auto& r = static_cast<Priv_GeometricPatternMatchReportItem2*>(report.data)[i];
        // The label is made a valid empty handle first, because its text is set only for a match
        // that has a label, and FreeMatchRecords later releases it in either case.
        tavoPrivHandleInit(&r.label);
        r.position = {static_cast<float>(m.x), static_cast<float>(m.y)};
        r.angle = static_cast<float>(m.angle);
        r.scale = static_cast<float>(m.scale);
        r.score = static_cast<float>(std::clamp(m.score, 0.0, 1000.0));
        r.inverse = m.inverse ? 1 : 0;
        r.occlusion = static_cast<float>(m.occlusion);
        r.templateMatchCurveScore = static_cast<float>(m.templateCurveScore);
        r.matchTemplateCurveScore = static_cast<float>(m.matchCurveScore);
        r.correlationScore = static_cast<float>(m.correlation);
        // A match holds its scale in per cent, while poses and placed features take a factor.
        const double c = std::cos(Radians(m.angle)), s = std::sin(Radians(m.angle)), k = m.scale / 100.0;
        const std::vector<cv::Point2d> corners = TemplateCorners(t, {m.x, m.y, m.angle, k});
        PutPoints(r.boundingPoints, corners);
        // calibrated: through the image's calibration, when it has one and the options allow it
        const bool calibrated =
            calibration != nullptr && (settings == nullptr || settings->advanced.enableCalibrationSupport);
        std::vector<cv::Point2d> realCorners = corners;
        cv::Point2d realPosition(m.x, m.y);
        double realAngle = m.angle;
        if (calibrated) {
            for (cv::Point2d& p : realCorners) p = calibration->toReal(p);
            realPosition = calibration->toReal({m.x, m.y});
            // A calibration may turn or distort, so the angle is taken from the image of a point
            // one pixel ahead along the match's direction. The minus signs account for rows
            // growing downwards. A calibration that merely scales both axes alike leaves the angle
            // as it was.
            const cv::Point2d ahead = calibration->toReal({m.x + c, m.y - s});
            realAngle = NormalAngle(std::atan2(-(ahead.y - realPosition.y), ahead.x - realPosition.x) * 180.0 / kPi);
        }
        r.calibratedPosition = {static_cast<float>(realPosition.x), static_cast<float>(realPosition.y)};
        r.calibratedAngle = static_cast<float>(realAngle);
        PutPoints(r.calibratedBoundingPoints, realCorners);
        std::vector<GeometricFeature> placed;
        // Here a limit of 0, or a match without settings, means all the features the template has.
        const size_t most = settings != nullptr && settings->advanced.maximumFeaturesUsed > 0
                                ? static_cast<size_t>(settings->advanced.maximumFeaturesUsed)
                                : t.features.size();
        for (size_t f = 0; f < t.features.size() && f < most; ++f)
            placed.push_back(PlacedFeature(t.features[f], t.originX, t.originY, m.x, m.y, m.angle, k));
        WriteFeatures(NestedArray(r.features), placed);
        if (!m.label.empty()) SetHandleText(r.label, m.label);
    }
}

// ---- The learned template as bytes ----
//
// "RKGT", u32 version 1, curve options (9 i32), learning options (i32, f64, i32, i32, f64, i32, i32),
// f32 origin x and y, i32 width and height, u32 point count and per point four f32, u32 feature count
// and per feature i32 type, u32 n and n f64, the pixels (f32, width x height) and u8 1 with the mask's
// bytes or u8 0.

std::vector<uint8_t> WriteGeometricTemplate(const GeometricTemplate& t) {
    ByteWriter out;
    auto f32 = [&](float v) { out.F32(v); };
    auto f64 = [&](double v) { out.F64(v); };
    out.Text("RKGT");
    out.U32(1);
    // The options are written as nine successive 32-bit integers from this field on, so the order
    // of the struct's fields is part of the format and the reader fills them the same way.
    const int32_t* curve = &t.curveOptions.extractionMode;
    for (int k = 0; k < 9; ++k) out.U32(static_cast<uint32_t>(curve[k]));
    const Priv_LearnGeometricPatternAdvancedOptions& a = t.advanced;
    // The order of these calls is the order of the bytes; ReadGeometricTemplate must follow any
    // change here.
    out.U32(a.minimumRectangleLength), f64(a.minimumRectangleAspectRatio), out.U32(a.minimumRadius);
    out.U32(a.minimumLineLength), f64(a.minimumFeatureStrength), out.U32(a.maximumFeaturesUsed);
    out.U32(a.maximumPixelDistanceFromLine);
    f32(t.originX), f32(t.originY), out.U32(t.width), out.U32(t.height);
    out.U32(static_cast<uint32_t>(t.points.size()));
    for (const ModelPoint& p : t.points) f32(p.x), f32(p.y), f32(p.dx), f32(p.dy);
    out.U32(static_cast<uint32_t>(t.features.size()));
    for (const GeometricFeature& f : t.features) {
        out.U32(static_cast<uint32_t>(f.type));
        out.U32(static_cast<uint32_t>(f.data.size()));
        for (double v : f.data) f64(v);
    }
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) f32(t.pixels.at<float>(y, x));
    out.U8(t.mask.empty() ? 0 : 1);
    if (!t.mask.empty())
        for (int y = 0; y < t.height; ++y) out.Append({t.mask.ptr<uint8_t>(y), static_cast<size_t>(t.width)});
    return std::move(out.Bytes());
}

// Sizes and counts from the bytes are checked against the number of bytes present before anything
// is allocated or looped by them, so a damaged file cannot ask for more memory than its length
// justifies.
std::unique_ptr<GeometricTemplate> ReadGeometricTemplate(std::span<const uint8_t> bytes) {
    ByteReader in(bytes);
    auto f32 = [&] { return TakeF32(in); };
    auto f64 = [&] { return TakeF64(in); };
    auto i32 = [&] { return static_cast<int32_t>(in.U32()); };
    const auto magic = in.Take(4);
    Require(std::memcmp(magic.data(), "RKGT", 4) == 0 && in.U32() == 1, kTavoErrorFileCorrupt);
    auto t = std::make_unique<GeometricTemplate>();
    int32_t* curve = &t->curveOptions.extractionMode;
    for (int k = 0; k < 9; ++k) curve[k] = i32();
    Priv_LearnGeometricPatternAdvancedOptions& a = t->advanced;
    a.minimumRectangleLength = i32(), a.minimumRectangleAspectRatio = f64(), a.minimumRadius = i32();
    a.minimumLineLength = i32(), a.minimumFeatureStrength = f64(), a.maximumFeaturesUsed = i32();
    a.maximumPixelDistanceFromLine = i32();
    t->originX = f32(), t->originY = f32(), t->width = i32(), t->height = i32();
    // The product is formed in 64 bits, where even the largest 32-bit sides times 4 still fit. The
    // pixels take 4 bytes each, so a true size cannot exceed the input.
    Require(t->width >= 8 && t->height >= 8 && static_cast<uint64_t>(t->width) * t->height * 4 <= bytes.size(),
            kTavoErrorFileCorrupt);
    const uint32_t points = in.U32();
    // A point takes 16 bytes, so an input of 1600 bytes cannot hold more than 100 of them.
    Require(points >= kLeastModelPoints && points <= bytes.size() / 16, kTavoErrorFileCorrupt);
    for (uint32_t k = 0; k < points; ++k) {
        ModelPoint p;
        p.x = f32(), p.y = f32(), p.dx = f32(), p.dy = f32();
        // A point lies on the template, and its direction is a unit vector: a matcher sizes its work
        // by the points' extent.
        const float x = p.x + t->originX, y = p.y + t->originY, length = p.dx * p.dx + p.dy * p.dy;
        // The variable length holds the squared length, so 0.9 to 1.1 leaves room for rounding to
        // floats. One pixel of slack around the template allows for points found between pixels.
        // Values that are not numbers fail the comparisons.
        Require(x >= -1 && x <= t->width + 1 && y >= -1 && y <= t->height + 1 && length > 0.9f && length < 1.1f,
                kTavoErrorFileCorrupt);
        t->points.push_back(p);
    }
    const uint32_t features = in.U32();
    // Even an empty feature takes 8 bytes, for its type and its count; below, each number of a
    // feature takes 8 as well.
    Require(features <= bytes.size() / 8, kTavoErrorFileCorrupt);
    for (uint32_t k = 0; k < features; ++k) {
        GeometricFeature f;
        f.type = i32();
        const uint32_t n = in.U32();
        Require(n <= bytes.size() / 8, kTavoErrorFileCorrupt);
        for (uint32_t v = 0; v < n; ++v) f.data.push_back(f64());
        t->features.push_back(std::move(f));
    }
    t->pixels.create(t->height, t->width, CV_32F);
    for (int y = 0; y < t->height; ++y)
        for (int x = 0; x < t->width; ++x) t->pixels.at<float>(y, x) = f32();
    const uint8_t masked = in.U8();
    Require(masked <= 1, kTavoErrorFileCorrupt);
    if (masked) {
        t->mask.create(t->height, t->width, CV_8U);
        for (int y = 0; y < t->height; ++y) {
            const auto row = in.Take(static_cast<size_t>(t->width));
            std::memcpy(t->mask.ptr<uint8_t>(y), row.data(), row.size());
        }
    }
    // Bytes left over mean that the counts and the contents do not agree, so they are refused too.
    Require(in.Position() == in.Size(), kTavoErrorFileCorrupt);
    return t;
}

namespace {
std::vector<uint8_t> WriteGeometricSection(const VisionInfoItem& item) {
    return WriteGeometricTemplate(static_cast<const GeometricTemplate&>(item));
}
// The unnamed number is not used: ReadGeometricTemplate checks the version that stands in the
// bytes themselves.
std::unique_ptr<VisionInfoItem> ReadGeometricSection(std::span<const uint8_t> payload, uint16_t) {
    return ReadGeometricTemplate(payload);
}
// Defining this constant hands the two functions to the registry during static initialisation; no
// code here calls them directly.
const VisionInfoSectionRegistration kGeometricSection({kTavoVisionInfoGeometricTemplate, 1, WriteGeometricSection,
                                                       ReadGeometricSection});
}  // namespace

}  // namespace hv

using namespace hv;

extern "C" {

int32_t HV_CALL tavoLearnGeometricPattern(TavoImage* image, float originX, float originY,
                                          const Priv_CurveOptions* curveOptions,
                                          const Priv_LearnGeometricPatternAdvancedOptions* advanced,
                                          const TavoImage* mask) {
    return Guarded(0, [&] {
        Learn(image, originX, originY, curveOptions, advanced, mask);
        return 1;
    });
}

int32_t HV_CALL tavoPrivMatchGeometricPattern(const TavoImage* image, const TavoImage* pattern,
                                              const Priv_MatchGeometricPatternOptions* options, const TavoROI* roi,
                                              TavoHandle* report) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        const TavoImage& templateImage = ImageArgument(pattern);
        Require(report != nullptr, kTavoErrorInvalidParameter);
        CheckHandle(*report);
        // The matches point at these local settings and at the template in the pattern image, so
        // the report is written before the function returns.
        const GeometricSettings settings = GeometricSettingsOf(options);
        const GeometricTemplate& learned = LearnedOf(templateImage);
        const std::vector<GeometricMatch> matches =
            FindGeometricMatches(source, RoiMaskOf(source, roi), learned, settings);
        // The report is changed only after the arguments passed their checks and the search
        // finished, so a refused call leaves its old contents.
        WriteGeometricMatches(*report, source, matches);
        return 1;
    });
}

int32_t HV_CALL tavoPrivGetGeometricTemplateFeatureInfo(const TavoImage* image, TavoHandle* features) {
    return Guarded(0, [&] {
        const GeometricTemplate& learned = LearnedOf(ImageArgument(image));
        Require(features != nullptr, kTavoErrorInvalidParameter);
        CheckHandle(*features);
        // The features are written as they were learned, in the template's own coordinates; those
        // in a match report are first placed at the match.
        WriteFeatures(*features, learned.features);
        return 1;
    });
}

}  // extern "C"
