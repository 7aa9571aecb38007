// Grayscale pattern matching: normalised correlation, coarse to fine. The coarse search correlates
// the template (turned through the angle ranges in rotation-invariant mode, where only the disc
// inscribed in the template counts) with a reduced image; its best places are followed down the
// pyramid by a local search, and finished with interpolation of position and angle.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/analysis/hue_sectors.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/files/vision_info_sections.h"
#include "libraries/hvvision/handle/handles.h"
#include "libraries/hvvision/matching/gray_template.h"
#include "libraries/hvvision/matching/matching_common.h"

namespace hv {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaximumLevels = 4;
constexpr double kLeastTemplateDeviation = 0.5;  // a template flatter than this cannot be matched
constexpr uint32_t kTemplateMagic = 0x54475452;  // "RTGT"
constexpr uint32_t kTemplateVersion = 1;
constexpr double kCoarseMargin = 0.35;  // coarse places this much below the best are not followed

cv::Mat FloatPixels(const TavoImage& image, const cv::Rect& area = {}) {
    const cv::Mat view = area.empty() ? image.View() : image.View()(area);
    Require(view.channels() == 1 && image.type != kTavoImageComplex, kTavoErrorImageTypeNotSupported);
    cv::Mat pixels;
    view.convertTo(pixels, CV_32F);
    return pixels;
}

// ---- Where a match lies: its centre, angle and the correlation there ----

struct Pose {
    double x = 0, y = 0;  // centre of the template, pixels of the level searched
    double angle = 0;     // degrees counter-clockwise on screen
    double score = -1;    // correlation, -1..1
};

constexpr int kMaximumPlanes = 4;

// The centre of a block of pixels: the middle of its first and last pixels' centres, so that a
// template of 16 pixels placed at 30 lies at 37.5 and one of 15 at 37.
cv::Point2d PixelCentre(const cv::Size& size) { return {(size.width - 1) / 2.0, (size.height - 1) / 2.0}; }

// One level of the template as the pixels that count (all of it, or the inscribed disc), relative to
// the template's centre, with their deviations from the mean of their plane. A template may have
// several planes (CV_32FC1 to CV_32FC4); they are correlated together.
//
// Positions on a reduced level are those of the full image halved once a level: pyrDown places a
// pixel u of a level where the pixel 2u of the level below it lies. A reduced template keeps the full
// template's centre so halved, which is not the centre of its own pixels when a side was odd on the
// way down (31 pixels reduce to 16, whose centre 7.5 is the full template's 15, not its 15.5).
struct TemplateLevel {
    cv::Mat pixels;
    int planes = 1;
    cv::Point2d centre;  // of the full template, in pixels of this level
    std::vector<cv::Point2f> offsets;
    std::vector<float> deviations;  // planes values per offset
    double norm = 0;                // root of the sum of the squared deviations

    TemplateLevel(const cv::Mat& levelPixels, bool disc, const cv::Point2d& levelCentre)
        : pixels(levelPixels), planes(levelPixels.channels()), centre(levelCentre) {
        const double cx = centre.x, cy = centre.y;
        const double radius = std::min(pixels.cols, pixels.rows) / 2.0;
        double mean[kMaximumPlanes] = {};
        for (int v = 0; v < pixels.rows; ++v) {
            const float* row = pixels.ptr<float>(v);
            for (int u = 0; u < pixels.cols; ++u) {
                const double du = u - cx, dv = v - cy;
                if (disc && du * du + dv * dv > radius * radius) continue;
                offsets.emplace_back(static_cast<float>(du), static_cast<float>(dv));
                for (int c = 0; c < planes; ++c) {
                    deviations.push_back(row[u * planes + c]);
                    mean[c] += row[u * planes + c];
                }
            }
        }
        for (int c = 0; c < planes; ++c) mean[c] /= std::max<size_t>(offsets.size(), 1);
        for (size_t i = 0; i < deviations.size(); ++i) {
            deviations[i] -= static_cast<float>(mean[i % planes]);
            norm += double(deviations[i]) * deviations[i];
        }
        norm = std::sqrt(norm);
    }
};

// The correlation of a template level placed at a pose in an image level, and the standard deviation
// of the image under it; a pose that leaves the image scores -1. The image is sampled bilinearly
// while a match is searched for, and with cubic convolution to place it between pixels: a bilinear
// sample between pixels is a blurred one, which pulls the best place off the true one by up to a
// tenth of a pixel and more, where cubic samples keep an anti-aliased edge as it is.
struct Correlation {
    double score = -1;
    double deviation = 0;
};

enum class Sampling { kBilinear, kCubic };

// Buffers of this thread's correlations, kept between calls.
std::vector<cv::Point>& ScratchPoints() {
    thread_local std::vector<cv::Point> points;
    return points;
}
std::vector<double>& ScratchValues() {
    thread_local std::vector<double> values;
    return values;
}

// The four weights of cubic convolution (a = -0.5) for the samples at -1, 0, 1 and 2 from a place
// `t` (0 <= t < 1) beyond a pixel.
std::array<double, 4> CubicWeights(double t) {
    const double t2 = t * t, t3 = t2 * t;
    return {-0.5 * t3 + t2 - 0.5 * t, 1.5 * t3 - 2.5 * t2 + 1, -1.5 * t3 + 2 * t2 + 0.5 * t, 0.5 * t3 - 0.5 * t2};
}

// The correlation as below, of an upright grey template with cubic samples: every sample lies the
// same fraction beyond its pixel, so the weights are found once and each row of the image under the
// template is interpolated across once, then each sample down from four of those (the arithmetic of
// the sample by sample form, in its order).
Correlation CorrelateUprightCubic(const cv::Mat& image, const TemplateLevel& level, double x, double y) {
    const int n = static_cast<int>(level.offsets.size());
    const int last_x = image.cols - 1, last_y = image.rows - 1;
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    std::vector<cv::Point>& at = ScratchPoints();
    at.resize(static_cast<size_t>(n));
    double fx = 0, fy = 0;
    for (int k = 0; k < n; ++k) {
        const cv::Point2f& o = level.offsets[k];
        const double px = x + o.x, py = y + o.y;
        if (px < 0 || py < 0 || px > last_x || py > last_y) return {};
        const int ix = std::min(static_cast<int>(px), last_x - 1 < 0 ? 0 : last_x - 1);
        const int iy = std::min(static_cast<int>(py), last_y - 1 < 0 ? 0 : last_y - 1);
        if (k == 0) fx = px - ix, fy = py - iy;
        at[static_cast<size_t>(k)] = {ix, iy};
        left = std::min(left, ix), right = std::max(right, ix), top = std::min(top, iy), bottom = std::max(bottom, iy);
    }
    const std::array<double, 4> wx = CubicWeights(fx), wy = CubicWeights(fy);
    // Rows top - 1 to bottom + 2 interpolated across at columns left to right.
    const int width = right - left + 1, height = bottom - top + 4;
    std::vector<double>& across = ScratchValues();
    across.resize(static_cast<size_t>(width) * height);
    for (int r = 0; r < height; ++r) {
        const float* row = image.ptr<float>(std::clamp(top - 1 + r, 0, last_y));
        double* out = across.data() + static_cast<size_t>(r) * width;
        for (int col = left; col <= right; ++col) {
            double value = 0;
            for (int i = 0; i < 4; ++i) value += wx[i] * row[std::clamp(col - 1 + i, 0, last_x)];
            out[col - left] = value;
        }
    }
    double sum = 0, sumSquares = 0, cross = 0;
    for (int k = 0; k < n; ++k) {
        const cv::Point p = at[static_cast<size_t>(k)];
        const double* column = across.data() + static_cast<size_t>(p.y - top) * width + (p.x - left);
        double value = 0;
        for (int j = 0; j < 4; ++j) value += wy[j] * column[static_cast<size_t>(j) * width];
        sum += value;
        sumSquares += value * value;
        cross += value * level.deviations[static_cast<size_t>(k)];
    }
    const double variance = sumSquares - sum * sum / n;
    Correlation result;
    result.deviation = std::sqrt(std::max(variance, 0.0) / double(n));
    if (variance <= 1e-9 || level.norm <= 0) return {0.0, result.deviation};
    result.score = cross / (std::sqrt(variance) * level.norm);
    return result;
}

Correlation Correlate(const cv::Mat& image, const TemplateLevel& level, double x, double y, double angle,
                      Sampling sampling = Sampling::kBilinear) {
    const double c = std::cos(angle * kPi / 180.0), s = std::sin(angle * kPi / 180.0);
    const int n = static_cast<int>(level.offsets.size());
    const int planes = level.planes;
    if (sampling == Sampling::kCubic && planes == 1 && c == 1 && s == 0)
        return CorrelateUprightCubic(image, level, x, y);
    double sum[kMaximumPlanes] = {}, sumSquares = 0, cross = 0;
    const int last_x = image.cols - 1, last_y = image.rows - 1;
    for (int k = 0; k < n; ++k) {
        const cv::Point2f& o = level.offsets[k];
        const double px = x + o.x * c + o.y * s;
        const double py = y - o.x * s + o.y * c;
        if (px < 0 || py < 0 || px > last_x || py > last_y) return {};
        const int ix = std::min(static_cast<int>(px), last_x - 1 < 0 ? 0 : last_x - 1);
        const int iy = std::min(static_cast<int>(py), last_y - 1 < 0 ? 0 : last_y - 1);
        const double fx = px - ix, fy = py - iy;
        const float* row0 = image.ptr<float>(iy);
        const float* row1 = image.ptr<float>(std::min(iy + 1, last_y));
        const int ix1 = std::min(ix + 1, last_x);
        std::array<double, 4> wx{}, wy{};
        std::array<int, 4> columns{}, rows{};
        if (sampling == Sampling::kCubic) {
            wx = CubicWeights(fx), wy = CubicWeights(fy);
            for (int j = 0; j < 4; ++j) {
                columns[j] = std::clamp(ix - 1 + j, 0, last_x);
                rows[j] = std::clamp(iy - 1 + j, 0, last_y);
            }
        }
        for (int p = 0; p < planes; ++p) {
            double value = 0;
            if (sampling == Sampling::kCubic) {
                for (int j = 0; j < 4; ++j) {
                    const float* row = image.ptr<float>(rows[j]);
                    double across = 0;
                    for (int i = 0; i < 4; ++i) across += wx[i] * row[columns[i] * planes + p];
                    value += wy[j] * across;
                }
            } else {
                const int a = ix * planes + p, b = ix1 * planes + p;
                value = (row0[a] * (1 - fx) + row0[b] * fx) * (1 - fy) + (row1[a] * (1 - fx) + row1[b] * fx) * fy;
            }
            sum[p] += value;
            sumSquares += value * value;
            cross += value * level.deviations[static_cast<size_t>(k) * planes + p];
        }
    }
    double variance = sumSquares;
    for (int p = 0; p < planes; ++p) variance -= sum[p] * sum[p] / n;
    Correlation result;
    result.deviation = std::sqrt(std::max(variance, 0.0) / (double(n) * planes));
    if (variance <= 1e-9 || level.norm <= 0) return {0.0, result.deviation};
    result.score = cross / (std::sqrt(variance) * level.norm);
    return result;
}

// ---- The search ----

struct SearchSettings {
    bool rotation = false;
    std::vector<TavoRange> ranges;  // degrees; empty means every angle
    int requested = 1;
    double minimumScore = 0.8;  // as correlation
    double minimumContrast = 0;
    bool subPixel = false;
    int candidates = 0;  // kept from the coarse search; 0 chooses
    int strategy = kTavoBalancedSearch;
    int subPixelIterations = 0;
    double subPixelTolerance = 0;
    int levels = -1;  // -1 chooses from the template's size and the strategy
    // The score of a place found, from its correlation (colour patterns mix in their colours).
    std::function<double(const Pose&, double correlation)> rescore;
};

bool InRanges(const std::vector<TavoRange>& ranges, double angle) {
    if (ranges.empty()) return true;
    for (const TavoRange& r : ranges) {
        // a range may be given as -10..10 or 350..370: try the angle in every turn that can reach it
        for (int turn = -2; turn <= 2; ++turn) {
            const double a = angle + 360.0 * turn;
            if (a >= r.minimum - 1e-3 && a <= r.maximum + 1e-3) return true;
        }
    }
    return false;
}

class PatternSearch {
  public:
    PatternSearch(const cv::Mat& image, const GrayTemplate& learned, const SearchSettings& settings)
        : settings_(settings) {
        const int side = std::min(learned.pixels.cols, learned.pixels.rows);
        int least = 12;
        if (settings.strategy == kTavoConservativeSearch) least = 18;
        if (settings.strategy == kTavoAggressiveSearch) least = 9;
        if (settings.strategy == kTavoVeryAggressiveSearch) least = 7;
        int levels = 0;
        while (levels < kMaximumLevels && (side >> (levels + 1)) >= least &&
               (std::min(image.cols, image.rows) >> (levels + 1)) >= (side >> (levels + 1)) + 2)
            ++levels;
        if (settings.levels >= 0) levels = std::min(levels, settings.levels);
        images_.push_back(image);
        templates_.push_back(learned.pixels);
        for (int l = 1; l <= levels; ++l) {
            cv::Mat smaller, smallerTemplate;
            cv::pyrDown(images_.back(), smaller);
            cv::pyrDown(templates_.back(), smallerTemplate);
            images_.push_back(smaller);
            templates_.push_back(smallerTemplate);
        }
        const cv::Point2d centre = PixelCentre(learned.pixels.size());
        for (size_t l = 0; l < templates_.size(); ++l)
            levels_.emplace_back(templates_[l], settings.rotation, centre / static_cast<double>(1 << l));
        const double radius = std::max(1.0, std::min(templates_.back().cols, templates_.back().rows) / 2.0 - 0.5);
        coarseStep_ = std::min(8.0, 180.0 / kPi / radius);
        if (learned.coarseAngleStep > 0) coarseStep_ = std::min(coarseStep_, double(learned.coarseAngleStep));
        finalStep_ = std::clamp(double(learned.finalAngleStep), 0.25, 4.0);
    }

    std::vector<Pose> Run() {
        std::vector<Pose> found = Coarse();
        std::vector<Pose> refined(found.size());
        cv::parallel_for_(cv::Range(0, static_cast<int>(found.size())), [&](const cv::Range& range) {
            for (int i = range.start; i < range.end; ++i) refined[i] = Descend(found[i]);
        });
        return Select(refined);
    }

    // A pose of the full image improved in place: the local search and the interpolation.
    Pose Refine(Pose pose) const {
        pose = Climb(0, pose, 1.0, settings_.rotation ? finalStep_ : 0.0);
        return Interpolate(pose);
    }

    Correlation Evaluate(const Pose& pose) const {
        return Correlate(images_[0], levels_[0], pose.x, pose.y, pose.angle);
    }

  private:
    int Top() const { return static_cast<int>(images_.size()) - 1; }

    std::vector<double> CoarseAngles() const {
        std::vector<double> angles;
        if (!settings_.rotation) return {0.0};
        if (settings_.ranges.empty()) {
            const int count = static_cast<int>(std::ceil(360.0 / coarseStep_));
            for (int i = 0; i < count; ++i) angles.push_back(i * 360.0 / count);
            return angles;
        }
        for (const TavoRange& r : settings_.ranges) {
            const double span = r.maximum - r.minimum;
            const int count = std::max(1, static_cast<int>(std::ceil(span / coarseStep_)));
            for (int i = 0; i <= count; ++i) angles.push_back(r.minimum + span * i / count);
        }
        return angles;
    }

    // Correlation maps of the reduced image with the template at each coarse angle; the best places.
    std::vector<Pose> Coarse() const {
        const int top = Top();
        const cv::Mat& image = images_[top];
        const cv::Mat& t = templates_[top];
        const std::vector<double> angles = CoarseAngles();
        int w = t.cols, h = t.rows;
        cv::Rect crop(0, 0, w, h);
        if (settings_.rotation) {
            const int side = std::min(w, h);
            crop = cv::Rect((w - side) / 2, (h - side) / 2, side, side);
            w = h = side;
        }
        if (image.cols < w || image.rows < h) return {};
        const cv::Size mapSize(image.cols - w + 1, image.rows - h + 1);
        cv::Mat best(mapSize, CV_32F, cv::Scalar(-2)), bestAngle(mapSize, CV_32F, cv::Scalar(0));
        cv::Mat bestIndex(mapSize, CV_32S, cv::Scalar(static_cast<int>(angles.size())));
        std::mutex merge;
        cv::parallel_for_(cv::Range(0, static_cast<int>(angles.size())), [&](const cv::Range& range) {
            for (int i = range.start; i < range.end; ++i) {
                cv::Mat turned = t(crop).clone();
                if (settings_.rotation) {
                    const cv::Point2f centre((w - 1) / 2.0f, (h - 1) / 2.0f);
                    cv::warpAffine(t(crop), turned, cv::getRotationMatrix2D(centre, angles[i], 1.0), turned.size(),
                                   cv::INTER_LINEAR, cv::BORDER_REPLICATE);
                    // outside the inscribed disc: the disc's mean, which adds nothing to the correlation
                    cv::Mat disc(turned.size(), CV_8U, cv::Scalar(0));
                    cv::circle(disc, cv::Point(w / 2, h / 2), w / 2, cv::Scalar(255), cv::FILLED);
                    turned.setTo(cv::mean(turned, disc), ~disc);
                }
                cv::Mat scores;
                cv::matchTemplate(image, turned, scores, cv::TM_CCOEFF_NORMED);
                std::lock_guard<std::mutex> lock(merge);
                // An equal score goes to the first of the angles, whichever thread merges first.
                const cv::Mat better = (scores > best) | ((scores == best) & (bestIndex > i));
                scores.copyTo(best, better);
                bestAngle.setTo(cv::Scalar(angles[i]), better);
                bestIndex.setTo(cv::Scalar(i), better);
            }
        });
        // local maxima, best first, one for each stretch of the template's half size
        cv::Mat grown;
        cv::dilate(best, grown, cv::Mat());
        // a search whose score is not its correlation alone follows every place that looks like the template
        const bool rescored = static_cast<bool>(settings_.rescore);
        const double threshold = rescored ? 0.1 : std::max(0.1, settings_.minimumScore * 0.5);
        // A peak at (x, y) lays the correlated pixels (the template, or the square cut from it to turn)
        // from (x, y). The template's centre then lies a whole number of pixels from its place with the
        // template at the origin: at the one of those places nearest the correlated pixels' own centre.
        const cv::Point2d centre = levels_[top].centre;
        const cv::Point2d correlated = PixelCentre(crop.size()) + cv::Point2d(crop.x, crop.y);
        std::vector<Pose> peaks;
        for (int y = 0; y < best.rows; ++y)
            for (int x = 0; x < best.cols; ++x) {
                const float v = best.at<float>(y, x);
                if (v >= threshold && v >= grown.at<float>(y, x))
                    peaks.push_back({centre.x + std::floor(x + correlated.x - centre.x + 0.5),
                                     centre.y + std::floor(y + correlated.y - centre.y + 0.5),
                                     bestAngle.at<float>(y, x), v});
            }
        std::sort(peaks.begin(), peaks.end(), [](const Pose& a, const Pose& b) { return a.score > b.score; });
        const int keep = settings_.candidates > 0 ? settings_.candidates : std::max(8, 3 * settings_.requested + 4);
        const double apart = std::min(w, h) / 2.0;
        std::vector<Pose> chosen;
        for (const Pose& p : peaks) {
            if (static_cast<int>(chosen.size()) >= keep) break;
            if (!rescored && p.score < peaks.front().score - kCoarseMargin) break;  // far below the best
            const bool near = std::any_of(chosen.begin(), chosen.end(),
                                          [&](const Pose& q) { return std::hypot(p.x - q.x, p.y - q.y) < apart; });
            if (!near) chosen.push_back(p);
        }
        return chosen;
    }

    // Follows a coarse place down to the full image.
    Pose Descend(Pose pose) const {
        double angleStep = coarseStep_ / 2;
        for (int l = Top() - 1; l >= 0; --l) {
            pose.x *= 2;  // as pyrDown places the pixels of the level above
            pose.y *= 2;
            pose = Climb(l, pose, 1.0, settings_.rotation ? std::max(angleStep, finalStep_) : 0.0);
            angleStep /= 2;
        }
        if (Top() == 0) pose = Climb(0, pose, 1.0, settings_.rotation ? std::max(angleStep, finalStep_) : 0.0);
        if (settings_.subPixel) return Interpolate(pose);
        pose.score = Correlate(images_[0], levels_[0], pose.x, pose.y, pose.angle).score;
        return pose;
    }

    // Moves to the best neighbour of a pose until none is better.
    Pose Climb(int l, Pose pose, double step, double angleStep) const {
        const cv::Mat& image = images_[l];
        const TemplateLevel& level = levels_[l];
        pose.score = Correlate(image, level, pose.x, pose.y, pose.angle).score;
        const int angleSpan = angleStep > 0 ? 1 : 0;
        for (int round = 0; round < 12; ++round) {
            Pose best = pose;
            for (int da = -angleSpan; da <= angleSpan; ++da)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (!dx && !dy && !da) continue;
                        const Pose next{pose.x + dx * step, pose.y + dy * step, pose.angle + da * angleStep};
                        const double score = Correlate(image, level, next.x, next.y, next.angle).score;
                        if (score > best.score) best = {next.x, next.y, next.angle, score};
                    }
            if (best.score <= pose.score) break;
            pose = best;
        }
        return pose;
    }

    // Sub-pixel position and angle: a parabola through three correlations along each of them, with
    // steps that halve until they fall below the tolerance.
    Pose Interpolate(Pose pose) const {
        const cv::Mat& image = images_[0];
        const TemplateLevel& level = levels_[0];
        const int iterations = settings_.subPixelIterations > 0 ? settings_.subPixelIterations : 6;
        const double tolerance = settings_.subPixelTolerance > 0 ? settings_.subPixelTolerance : 0.01;
        double step = 0.5, angleStep = finalStep_ / 2;
        auto score = [&](const Pose& p) { return Correlate(image, level, p.x, p.y, p.angle, Sampling::kCubic).score; };
        pose.score = score(pose);
        for (int i = 0; i < iterations && step >= tolerance; ++i) {
            for (int axis = 0; axis < (settings_.rotation ? 3 : 2); ++axis) {
                const double h = axis == 2 ? angleStep : step;
                Pose minus = pose, plus = pose;
                double* m = axis == 0 ? &minus.x : axis == 1 ? &minus.y : &minus.angle;
                double* p = axis == 0 ? &plus.x : axis == 1 ? &plus.y : &plus.angle;
                *m -= h, *p += h;
                const double fm = score(minus), fp = score(plus), f0 = pose.score;
                const double curvature = fm - 2 * f0 + fp;
                double shift = 0;
                if (curvature < 0)
                    shift = std::clamp(0.5 * (fm - fp) / curvature * h, -h, h);
                else if (std::max(fm, fp) > f0)
                    shift = fp > fm ? h : -h;
                Pose moved = pose;
                (axis == 0 ? moved.x : axis == 1 ? moved.y : moved.angle) += shift;
                const double fs = score(moved);
                if (fs >= f0) pose = {moved.x, moved.y, moved.angle, fs};
            }
            step /= 2;
            angleStep /= 2;
        }
        return pose;
    }

    // Best first by their final score, above the least score and contrast, in the angle ranges, apart
    // from better matches.
    std::vector<Pose> Select(std::vector<Pose> poses) const {
        for (Pose& p : poses) {
            p.angle = settings_.rotation ? NormalAngle(p.angle) : 0.0;
            if (settings_.rescore) p.score = settings_.rescore(p, p.score);
        }
        std::stable_sort(poses.begin(), poses.end(), [](const Pose& a, const Pose& b) { return a.score > b.score; });
        const double apart = std::min(templates_[0].cols, templates_[0].rows) / 2.0;
        std::vector<Pose> kept;
        for (const Pose& p : poses) {
            if (static_cast<int>(kept.size()) >= settings_.requested) break;
            if (p.score < settings_.minimumScore) continue;
            if (settings_.rotation && !InRanges(settings_.ranges, p.angle)) continue;
            if (Evaluate(p).deviation < settings_.minimumContrast) continue;
            const bool near = std::any_of(kept.begin(), kept.end(),
                                          [&](const Pose& q) { return std::hypot(p.x - q.x, p.y - q.y) < apart; });
            if (!near) kept.push_back(p);
        }
        return kept;
    }

    SearchSettings settings_;
    std::vector<cv::Mat> images_, templates_;
    std::vector<TemplateLevel> levels_;
    double coarseStep_ = 8, finalStep_ = 1;
};

// ---- Arguments ----

const GrayTemplate& LearnedTemplate(const TavoImage& pattern, bool rotation) {
    const auto* learned = static_cast<const GrayTemplate*>(pattern.visionInfo.Find(kTavoVisionInfoGrayscaleTemplate));
    if (rotation)
        Require(learned != nullptr && learned->ForRotation(), kTavoErrorNoRotationTemplate);
    else
        Require(learned != nullptr && learned->ForShift(), kTavoErrorNoShiftTemplate);
    return *learned;
}

SearchSettings SettingsOf(const Priv_MatchPatternOptions* options, bool advanced) {
    Require(options != nullptr, kTavoErrorInvalidParameter);
    Require(options->matchMode == kTavoMatchShiftInvariant || options->matchMode == kTavoMatchRotationInvariant,
            kTavoErrorInvalidParameter);
    Require(options->numMatchesRequested >= 0 && options->minimumContrast >= 0 && options->matchFactor >= 0 &&
                options->minimumMatchScore >= 0.0f,
            kTavoErrorInvalidParameter);
    SearchSettings s;
    s.rotation = options->matchMode == kTavoMatchRotationInvariant;
    s.requested = options->numMatchesRequested;
    s.minimumScore = std::min(1.0, options->minimumMatchScore / 1000.0);
    s.minimumContrast = options->minimumContrast;
    s.subPixel = options->subPixelAccuracy != 0;
    if (options->matchFactor > 0) s.levels = options->matchFactor;
    s.ranges = AngleRangesOf(options->angleRanges);
    // a range that covers a whole turn is every angle
    for (const TavoRange& r : s.ranges)
        if (r.maximum - r.minimum >= 360.0f) s.ranges.clear();
    if (advanced && options->advanced != nullptr) {
        const Priv_MatchPatternAdvancedOptions& a = *options->advanced;
        Require(a.subPixelIterations >= 0 && a.subPixelTolerance >= 0.0 && a.initialMatchListLength >= 0 &&
                    a.matchListReductionFactor >= 0 && a.initialStepSize >= 0 && a.intermediateAngularAccuracy >= 0,
                kTavoErrorInvalidParameter);
        Require(a.searchStrategy >= kTavoConservativeSearch && a.searchStrategy <= kTavoVeryAggressiveSearch,
                kTavoErrorInvalidParameter);
        s.candidates = a.initialMatchListLength;
        s.strategy = a.searchStrategy;
        s.subPixelIterations = a.subPixelIterations;
        s.subPixelTolerance = a.subPixelTolerance;
    }
    return s;
}

// The search rectangle clipped to the image, in 64 bits so that the largest extent cannot wrap.
cv::Rect ClipSearchRect(const TavoImage& image, TavoRect r) {
    Require(r.width >= 0 && r.height >= 0, kTavoErrorInvalidParameter);
    const int64_t left = std::max<int64_t>(r.left, 0), top = std::max<int64_t>(r.top, 0);
    const int64_t right = std::min<int64_t>(int64_t{r.left} + r.width, image.width);
    const int64_t bottom = std::min<int64_t>(int64_t{r.top} + r.height, image.height);
    if (right <= left || bottom <= top) return {};
    return cv::Rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                    static_cast<int>(bottom - top));
}

void WriteMatches(TavoHandle& report, const std::vector<Pose>& poses, double originX, double originY,
                  const cv::Size& size) {
    constexpr int32_t kPointsOffset = offsetof(Priv_PatternMatchReportItem, boundingPoints);
    RefillReport(report, sizeof(Priv_PatternMatchReportItem), static_cast<int32_t>(poses.size()), {kPointsOffset});
    auto* records = static_cast<Priv_PatternMatchReportItem*>(report.data);
    for (size_t i = 0; i < poses.size(); ++i) {
        const Pose& p = poses[i];
        Priv_PatternMatchReportItem& record = records[i];
        record.position = {static_cast<float>(p.x + originX), static_cast<float>(p.y + originY)};
        record.angle = static_cast<float>(p.angle);
        record.scale = 100.0f;
        record.score = static_cast<float>(std::clamp(p.score, 0.0, 1.0) * 1000.0);
        TavoHandle* corners = nullptr;
        if (tavoPrivHandleAllocate(&corners) != 0) Raise(kTavoErrorMemoryFull);
        tavoPrivHandleInit(corners);
        record.boundingPoints = corners;
        ResizeHandle(*corners, sizeof(TavoPoint), 4);
        const double c = std::cos(p.angle * kPi / 180.0), s = std::sin(p.angle * kPi / 180.0);
        const double hw = size.width / 2.0, hh = size.height / 2.0;
        const double us[4] = {-hw, hw, hw, -hw}, vs[4] = {-hh, -hh, hh, hh};
        auto* points = static_cast<TavoPoint*>(corners->data);
        for (int k = 0; k < 4; ++k)
            points[k] = {static_cast<float>(record.position.x + us[k] * c + vs[k] * s),
                         static_cast<float>(record.position.y - us[k] * s + vs[k] * c)};
    }
}

int32_t MatchPatternCommon(const TavoImage* image, const TavoImage* pattern, const Priv_MatchPatternOptions* options,
                           TavoRect searchRect, TavoHandle* report, bool advanced) {
    const TavoImage& source = ImageArgument(image);
    const TavoImage& templateImage = ImageArgument(pattern);
    Require(report != nullptr, kTavoErrorInvalidParameter);
    CheckHandle(*report);
    const SearchSettings settings = SettingsOf(options, advanced);
    const GrayTemplate& learned = LearnedTemplate(templateImage, settings.rotation);
    const cv::Rect area = ClipSearchRect(source, searchRect);
    Require(area.width >= learned.pixels.cols && area.height >= learned.pixels.rows, kTavoErrorInvalidParameter);
    std::vector<Pose> poses;
    if (settings.requested > 0) poses = PatternSearch(FloatPixels(source, area), learned, settings).Run();
    WriteMatches(*report, poses, area.x, area.y, learned.pixels.size());
    return static_cast<int32_t>(poses.size());
}

void Learn(TavoImage* image, int32_t learnMode, const Priv_LearnPatternAdvancedOptions* advanced) {
    TavoImage& target = ImageArgument(image);
    Require(learnMode >= kTavoLearnAll && learnMode <= 3, kTavoErrorInvalidParameter);
    auto learned = std::make_unique<GrayTemplate>();
    learned->learnMode = learnMode;
    if (advanced != nullptr) {
        if (const Priv_LearnPatternAdvancedShiftOptions* shift = advanced->shift) {
            Require(shift->initialStepSize >= 0 && shift->initialSampleSize >= 0 && shift->finalSampleSize >= 0 &&
                        shift->subPixelSampleSize >= 0 && shift->initialSampleSizeFactor >= 0 &&
                        shift->finalSampleSizeFactor >= 0 && shift->subPixelSampleSizeFactor >= 0,
                    kTavoErrorInvalidParameter);
        }
        if (const Priv_LearnPatternAdvancedRotationOptions* rotation = advanced->rotation) {
            Require(rotation->searchStrategySupport >= kTavoConservativeSearch &&
                        rotation->searchStrategySupport <= kTavoVeryAggressiveSearch &&
                        rotation->initialStepSize >= 0 && rotation->initialSampleSize >= 0 &&
                        rotation->finalSampleSize >= 0 && rotation->subPixelSampleSize >= 0 &&
                        rotation->initialAngularAccuracy >= 0 && rotation->finalAngularAccuracy >= 0 &&
                        rotation->initialSampleSizeFactor >= 0 && rotation->finalSampleSizeFactor >= 0 &&
                        rotation->subPixelSampleSizeFactor >= 0,
                    kTavoErrorInvalidParameter);
            learned->coarseAngleStep = rotation->initialAngularAccuracy;
            if (rotation->finalAngularAccuracy > 0) learned->finalAngleStep = rotation->finalAngularAccuracy;
        }
    }
    Require(target.width >= 3 && target.height >= 3, kTavoErrorInvalidParameter);
    learned->pixels = FloatPixels(target);
    cv::Scalar mean, deviation;
    cv::meanStdDev(learned->pixels, mean, deviation);
    Require(deviation[0] >= kLeastTemplateDeviation, kTavoErrorInvalidParameter);
    target.visionInfo.Put(kTavoVisionInfoGrayscaleTemplate, std::move(learned));
}

// ---- Colour patterns ----

constexpr double kLeastIgnoredShare = 0.02;  // a colour of an ignored spectrum at least this common

// The spectrum of the pixels under a mask without the colours that the template leaves out, its
// remaining shares summing to 1.
std::vector<double> TemplateSpectrum(const cv::Mat& hsl, const cv::Mat& mask, int sectors, const ColorTemplate& t) {
    std::vector<double> shares = ColorSpectrum(hsl, mask, sectors, t.saturation);
    const size_t n = shares.size();
    std::vector<bool> dropped(n, false);
    if (t.ignoreBlackAndWhite & kTavoIgnoreBlack) dropped[n - 2] = true;
    if (t.ignoreBlackAndWhite & kTavoIgnoreWhite) dropped[n - 1] = true;
    for (const std::vector<double>& row : t.ignored) {
        // a row learned with as many sectors; the cells past a shorter spectrum are 0
        if (row.size() < n || std::any_of(row.begin() + n, row.end(), [](double v) { return v != 0; })) continue;
        for (size_t i = 0; i < n; ++i)
            if (row[i] >= kLeastIgnoredShare) dropped[i] = true;
    }
    double total = 0;
    for (size_t i = 0; i < n; ++i) {
        if (dropped[i]) shares[i] = 0;
        total += shares[i];
    }
    if (total > 0)
        for (double& share : shares) share /= total;
    return shares;
}

// The mask of a template's footprint at a pose: the pixels whose centres lie inside its turned
// rectangle, or inside its inscribed disc when it turns, as the correlation counts them; placed where
// the template lies, it covers the template's pixels and no more.
cv::Mat Footprint(const cv::Size& image, const cv::Size& part, const Pose& p, bool disc) {
    cv::Mat mask(image, CV_8U, cv::Scalar(0));
    const double c = std::cos(p.angle * kPi / 180.0), s = std::sin(p.angle * kPi / 180.0);
    const double hw = part.width / 2.0, hh = part.height / 2.0, radius = std::min(hw, hh);
    const double reach = std::hypot(hw, hh) + 1;
    const int left = std::max(0, static_cast<int>(std::floor(p.x - reach)));
    const int right = std::min(image.width - 1, static_cast<int>(std::ceil(p.x + reach)));
    const int top = std::max(0, static_cast<int>(std::floor(p.y - reach)));
    const int bottom = std::min(image.height - 1, static_cast<int>(std::ceil(p.y + reach)));
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const double dx = x - p.x, dy = y - p.y;
            // the pixel in the template's own axes (the inverse of the turn that Correlate applies)
            const double u = dx * c - dy * s, v = dx * s + dy * c;
            const bool inside = disc ? u * u + v * v <= radius * radius : std::fabs(u) < hw && std::fabs(v) < hh;
            if (inside) mask.at<uint8_t>(y, x) = 255;
        }
    return mask;
}

// The planes that colour matching correlates, from pixels in HSL form. The shape planes are the
// lightness and the chroma (how colourful a pixel is, 0 to 255, whatever its hue), so that one figure
// in two colours has one shape. With the hue, two more planes hold the chroma as a vector turned by
// the hue, so that a figure whose parts differ only in hue is placed too.
cv::Mat MatchingPlanes(const cv::Mat& hsl, bool withHue) {
    const int planes = withHue ? 4 : 2;
    cv::Mat out(hsl.size(), CV_32FC(planes));
    for (int y = 0; y < hsl.rows; ++y) {
        const cv::Vec4b* in = hsl.ptr<cv::Vec4b>(y);
        float* row = out.ptr<float>(y);
        for (int x = 0; x < hsl.cols; ++x) {
            const double light = in[x][0], saturation = in[x][1];
            const double chroma = (255.0 - std::fabs(2.0 * light - 255.0)) * saturation / 255.0;
            float* pixel = row + static_cast<size_t>(x) * planes;
            pixel[0] = static_cast<float>(light);
            pixel[1] = static_cast<float>(chroma);
            if (withHue) {
                const double hue = in[x][2] * 2.0 * kPi / 256.0;
                pixel[2] = static_cast<float>(chroma * std::cos(hue));
                pixel[3] = static_cast<float>(chroma * std::sin(hue));
            }
        }
    }
    return out;
}

void LearnColor(TavoImage* image, const Priv_LearnColorPatternOptions* options) {
    TavoImage& target = ImageArgument(image);
    Require(options != nullptr, kTavoErrorInvalidParameter);
    Require(options->learnMode >= kTavoLearnAll && options->learnMode <= 3 && options->featureMode >= kTavoFeatureAll &&
                options->featureMode <= kTavoFeatureShapeInformation && options->ignoreBlackAndWhite >= 0 &&
                options->ignoreBlackAndWhite <= 3 && options->saturationThreshold >= 0 &&
                options->saturationThreshold <= 255,
            kTavoErrorInvalidParameter);
    auto learned = std::make_unique<ColorTemplate>();
    learned->hsl = HslOf(target).clone();
    Require(target.width >= 3 && target.height >= 3, kTavoErrorInvalidParameter);
    learned->shape.learnMode = options->learnMode;
    cv::extractChannel(learned->hsl, learned->shape.pixels, 0);
    learned->shape.pixels.convertTo(learned->shape.pixels, CV_32F);
    learned->featureMode = options->featureMode;
    learned->ignoreBlackAndWhite = options->ignoreBlackAndWhite;
    learned->saturation = options->saturationThreshold;
    if (const Priv_Array2D* ignored = options->ignoreSpectra.array) {
        Require(ignored->rows >= 0 && ignored->columns >= 0, kTavoErrorInvalidParameter);
        if (ignored->rows > 0 && ignored->columns > 0) {
            Require(ignored->data != nullptr && ignored->elementSize == sizeof(double), kTavoErrorInvalidParameter);
            const auto* values = static_cast<const double*>(ignored->data);
            for (int32_t r = 0; r < ignored->rows; ++r)
                learned->ignored.emplace_back(values + static_cast<size_t>(r) * ignored->columns,
                                              values + static_cast<size_t>(r + 1) * ignored->columns);
        }
    }
    // A template of one colour and lightness has neither a shape nor colours to tell apart.
    cv::Scalar mean, deviation;
    cv::meanStdDev(MatchingPlanes(learned->hsl, true), mean, deviation);
    Require(std::max({deviation[0], deviation[1], deviation[2], deviation[3]}) >= kLeastTemplateDeviation,
            kTavoErrorInvalidParameter);
    target.visionInfo.Put(kTavoVisionInfoColorTemplate, std::move(learned));
}

int32_t MatchColor(const TavoImage* image, const TavoImage* pattern, const Priv_MatchColorPatternOptions* options,
                   TavoRect searchRect, TavoHandle* report) {
    const TavoImage& source = ImageArgument(image);
    const TavoImage& templateImage = ImageArgument(pattern);
    Require(options != nullptr && report != nullptr, kTavoErrorInvalidParameter);
    CheckHandle(*report);
    Require(options->colorSensitivity >= 0 && options->colorSensitivity <= 2 && options->featureMode >= 0 &&
                options->featureMode <= kTavoFeatureShapeInformation &&
                options->searchStrategy >= kTavoConservativeSearch &&
                options->searchStrategy <= kTavoVeryAggressiveSearch && options->colorScoreWeight >= 0.0f,
            kTavoErrorInvalidParameter);
    // the shape search takes the grayscale options' checks
    Priv_MatchPatternOptions shape{};
    shape.matchMode = options->matchMode;
    shape.minimumContrast = options->minimumContrast;
    shape.subPixelAccuracy = options->subPixelAccuracy;
    shape.angleRanges = options->angleRanges;
    shape.numMatchesRequested = options->numMatchesRequested;
    shape.minimumMatchScore = options->minimumMatchScore;
    SearchSettings settings = SettingsOf(&shape, false);
    settings.strategy = options->searchStrategy;
    const auto* found = static_cast<const ColorTemplate*>(templateImage.visionInfo.Find(kTavoVisionInfoColorTemplate));
    if (settings.rotation)
        Require(found != nullptr && found->shape.ForRotation(), kTavoErrorNoRotationTemplate);
    else
        Require(found != nullptr && found->shape.ForShift(), kTavoErrorNoShiftTemplate);
    const ColorTemplate& learned = *found;
    const cv::Rect area = ClipSearchRect(source, searchRect);
    const cv::Size part = learned.shape.pixels.size();
    Require(area.width >= part.width && area.height >= part.height, kTavoErrorInvalidParameter);
    const cv::Mat hsl = HslOf(source)(area).clone();
    const int sectors = 16 << options->colorSensitivity;
    cv::Mat templateMask;
    if (settings.rotation) templateMask = Footprint(part, part, {PixelCentre(part).x, PixelCentre(part).y}, true);
    const std::vector<double> wanted = TemplateSpectrum(learned.hsl, templateMask, sectors, learned);
    const int32_t mode = options->featureMode != kTavoFeatureAll ? options->featureMode : learned.featureMode;
    const double weight = std::clamp(options->colorScoreWeight / 1000.0, 0.0, 1.0);
    settings.candidates = std::max(12, 4 * settings.requested + 8);
    // The shape is scored on the shape planes; with colours compared the places are searched on the
    // colour planes, which tell the parts of a figure apart by their hue too.
    const bool shapeOnly = mode == kTavoFeatureShapeInformation;
    const cv::Mat shapeImage = MatchingPlanes(hsl, false);
    const TemplateLevel shapeTemplate(MatchingPlanes(learned.hsl, false), settings.rotation, PixelCentre(part));
    GrayTemplate searched = learned.shape;
    searched.pixels = MatchingPlanes(learned.hsl, !shapeOnly);
    settings.rescore = [&](const Pose& p, double correlation) {
        if (shapeOnly) return correlation;
        const std::vector<double> seen =
            TemplateSpectrum(hsl, Footprint(hsl.size(), part, p, settings.rotation), sectors, learned);
        double common = 0;
        for (size_t i = 0; i < seen.size(); ++i) common += std::min(seen[i], wanted[i]);
        if (mode == kTavoFeatureColorInformation) return common;
        const double shape = Correlate(shapeImage, shapeTemplate, p.x, p.y, p.angle).score;
        return (1 - weight) * std::max(shape, 0.0) + weight * common;
    };
    std::vector<Pose> poses;
    if (settings.requested > 0)
        poses = PatternSearch(shapeOnly ? shapeImage : MatchingPlanes(hsl, true), searched, settings).Run();
    WriteMatches(*report, poses, area.x, area.y, part);
    return static_cast<int32_t>(poses.size());
}

template <class T>
void Put(std::vector<uint8_t>& bytes, const T& value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
}

template <class T>
T Take(const uint8_t*& at, const uint8_t* end) {
    Require(static_cast<size_t>(end - at) >= sizeof(T), kTavoErrorInvalidParameter);
    T value;
    std::memcpy(&value, at, sizeof(T));
    at += sizeof(T);
    return value;
}

}  // namespace

std::vector<uint8_t> WriteGrayTemplate(const GrayTemplate& item) {
    std::vector<uint8_t> bytes;
    Put(bytes, kTemplateMagic), Put(bytes, kTemplateVersion);
    Put(bytes, item.learnMode), Put(bytes, item.coarseAngleStep), Put(bytes, item.finalAngleStep);
    Put(bytes, static_cast<int32_t>(item.pixels.cols)), Put(bytes, static_cast<int32_t>(item.pixels.rows));
    for (int y = 0; y < item.pixels.rows; ++y)
        for (int x = 0; x < item.pixels.cols; ++x) Put(bytes, item.pixels.at<float>(y, x));
    return bytes;
}

std::unique_ptr<GrayTemplate> ReadGrayTemplate(const uint8_t* bytes, size_t size) {
    Require(bytes != nullptr, kTavoErrorInvalidParameter);
    const uint8_t* at = bytes;
    const uint8_t* end = bytes + size;
    Require(Take<uint32_t>(at, end) == kTemplateMagic && Take<uint32_t>(at, end) == kTemplateVersion,
            kTavoErrorInvalidParameter);
    auto item = std::make_unique<GrayTemplate>();
    item->learnMode = Take<int32_t>(at, end);
    item->coarseAngleStep = Take<int32_t>(at, end);
    item->finalAngleStep = Take<int32_t>(at, end);
    const auto width = Take<int32_t>(at, end), height = Take<int32_t>(at, end);
    Require(item->learnMode >= 0 && item->learnMode <= 3 && item->coarseAngleStep >= 0 && item->finalAngleStep >= 0 &&
                width >= 3 && height >= 3,
            kTavoErrorInvalidParameter);
    Require(
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * sizeof(float) == static_cast<uint64_t>(end - at),
        kTavoErrorInvalidParameter);
    item->pixels.create(height, width, CV_32F);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) item->pixels.at<float>(y, x) = Take<float>(at, end);
    return item;
}

std::vector<uint8_t> WriteColorTemplate(const ColorTemplate& item) {
    std::vector<uint8_t> bytes = WriteGrayTemplate(item.shape);
    Put(bytes, item.featureMode), Put(bytes, item.ignoreBlackAndWhite), Put(bytes, item.saturation);
    Put(bytes, static_cast<int32_t>(item.ignored.size()));
    for (const std::vector<double>& row : item.ignored) {
        Put(bytes, static_cast<int32_t>(row.size()));
        for (double v : row) Put(bytes, v);
    }
    const cv::Mat hsl = item.hsl.isContinuous() ? item.hsl : item.hsl.clone();
    bytes.insert(bytes.end(), hsl.data, hsl.data + hsl.total() * hsl.elemSize());
    return bytes;
}

std::unique_ptr<ColorTemplate> ReadColorTemplate(const uint8_t* bytes, size_t size) {
    Require(bytes != nullptr && size >= 28, kTavoErrorInvalidParameter);
    const uint8_t* at = bytes + 20;
    const uint8_t* end = bytes + size;
    const auto width = Take<int32_t>(at, end), height = Take<int32_t>(at, end);
    Require(width >= 3 && height >= 3, kTavoErrorInvalidParameter);
    const uint64_t shapeBytes = 28 + static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * sizeof(float);
    Require(shapeBytes <= size, kTavoErrorInvalidParameter);
    auto item = std::make_unique<ColorTemplate>();
    item->shape = *ReadGrayTemplate(bytes, static_cast<size_t>(shapeBytes));
    at = bytes + shapeBytes;
    item->featureMode = Take<int32_t>(at, end);
    item->ignoreBlackAndWhite = Take<int32_t>(at, end);
    item->saturation = Take<int32_t>(at, end);
    const auto rows = Take<int32_t>(at, end);
    Require(rows >= 0 && static_cast<uint64_t>(rows) <= size, kTavoErrorInvalidParameter);
    for (int32_t r = 0; r < rows; ++r) {
        const auto n = Take<int32_t>(at, end);
        Require(n >= 0 && static_cast<uint64_t>(n) * sizeof(double) <= static_cast<uint64_t>(end - at),
                kTavoErrorInvalidParameter);
        std::vector<double> row;
        for (int32_t i = 0; i < n; ++i) row.push_back(Take<double>(at, end));
        item->ignored.push_back(std::move(row));
    }
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    Require(static_cast<uint64_t>(end - at) == pixels, kTavoErrorInvalidParameter);
    item->hsl.create(height, width, CV_8UC4);
    std::memcpy(item->hsl.data, at, static_cast<size_t>(pixels));
    return item;
}

namespace {

// The learned grayscale and colour templates as vision-information sections: their payloads are the
// bytes of WriteGrayTemplate and WriteColorTemplate.
template <class Item, std::unique_ptr<Item> (*Read)(const uint8_t*, size_t)>
std::unique_ptr<VisionInfoItem> ReadTemplateSection(std::span<const uint8_t> payload, uint16_t) {
    try {
        return Read(payload.data(), payload.size());
    } catch (const Failure&) {
        Raise(kTavoErrorFileCorrupt);
    }
}
std::vector<uint8_t> WriteGraySection(const VisionInfoItem& item) {
    return WriteGrayTemplate(static_cast<const GrayTemplate&>(item));
}
std::vector<uint8_t> WriteColorSection(const VisionInfoItem& item) {
    return WriteColorTemplate(static_cast<const ColorTemplate&>(item));
}
const VisionInfoSectionRegistration kGraySection({kTavoVisionInfoGrayscaleTemplate, 1, WriteGraySection,
                                                  ReadTemplateSection<GrayTemplate, ReadGrayTemplate>});
const VisionInfoSectionRegistration kColorSection({kTavoVisionInfoColorTemplate, 1, WriteColorSection,
                                                   ReadTemplateSection<ColorTemplate, ReadColorTemplate>});

}  // namespace

}  // namespace hv

using namespace hv;

int32_t HV_CALL tavoPrivLearnColorPattern(TavoImage* image, const Priv_LearnColorPatternOptions* options) {
    return Guarded(0, [&] {
        LearnColor(image, options);
        return 1;
    });
}

int32_t HV_CALL tavoPrivMatchColorPattern(const TavoImage* image, const TavoImage* pattern,
                                          const Priv_MatchColorPatternOptions* options, TavoRect searchRect,
                                          TavoHandle* report, int32_t* numMatches) {
    return Guarded(0, [&] {
        const int32_t found = MatchColor(image, pattern, options, searchRect, report);
        if (numMatches != nullptr) *numMatches = found;
        return 1;
    });
}

int32_t HV_CALL tavoLearnPattern(TavoImage* image, int32_t learnMode) {
    return Guarded(0, [&] {
        Learn(image, learnMode, nullptr);
        return 1;
    });
}

int32_t HV_CALL tavoLearnPattern2(TavoImage* image, int32_t learnMode,
                                  const Priv_LearnPatternAdvancedOptions* advanced) {
    return Guarded(0, [&] {
        Learn(image, learnMode, advanced);
        return 1;
    });
}

int32_t HV_CALL tavoPrivMatchPattern(const TavoImage* image, const TavoImage* pattern,
                                     const Priv_MatchPatternOptions* options, TavoRect searchRect, TavoHandle* report,
                                     int32_t* numMatches) {
    return Guarded(0, [&] {
        const int32_t found = MatchPatternCommon(image, pattern, options, searchRect, report, false);
        if (numMatches != nullptr) *numMatches = found;
        return 1;
    });
}

int32_t HV_CALL tavoPrivMatchPattern2(const TavoImage* image, const TavoImage* pattern,
                                      const Priv_MatchPatternOptions* options, TavoRect searchRect,
                                      TavoHandle* report) {
    return Guarded(0, [&] {
        MatchPatternCommon(image, pattern, options, searchRect, report, true);
        return 1;
    });
}

int32_t HV_CALL tavoPrivRefineMatches(const TavoImage* image, const TavoImage* pattern, const TavoHandle* matches,
                                      const Priv_MatchPatternOptions* options, TavoHandle* refined) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        const TavoImage& templateImage = ImageArgument(pattern);
        Require(matches != nullptr && refined != nullptr, kTavoErrorInvalidParameter);
        CheckHandle(*matches);
        CheckHandle(*refined);
        Require(matches->count == 0 || matches->elementSize == sizeof(Priv_PatternMatchReportItem),
                kTavoErrorInvalidParameter);
        SearchSettings settings = SettingsOf(options, true);
        settings.subPixel = true;
        const GrayTemplate& learned = LearnedTemplate(templateImage, settings.rotation);
        const cv::Mat pixels = FloatPixels(source);
        Require(pixels.cols >= learned.pixels.cols && pixels.rows >= learned.pixels.rows, kTavoErrorInvalidParameter);
        settings.levels = 0;
        const PatternSearch search(pixels, learned, settings);
        // the input may be the output: read every match before the output is rewritten
        const auto* given = static_cast<const Priv_PatternMatchReportItem*>(matches->data);
        std::vector<Pose> poses;
        for (int32_t i = 0; i < matches->count; ++i) {
            Pose pose{given[i].position.x, given[i].position.y, settings.rotation ? given[i].angle : 0.0};
            pose = search.Refine(pose);
            pose.angle = settings.rotation ? NormalAngle(pose.angle) : 0.0;
            pose.score = std::max(pose.score, 0.0);
            poses.push_back(pose);
        }
        WriteMatches(*refined, poses, 0, 0, learned.pixels.size());
        return 1;
    });
}
