// PDF417 (ISO/IEC 15438). Scan lines across the picture, along its rows, its columns and both diagonals
// and each both ways, find the start and the stop pattern by their run widths; the hits of one pattern
// lie on a straight edge, and a start edge with a stop edge ahead of it bounds a symbol (a start edge
// alone, a compact one). The scan lines are read from the dark mask a row at a time. The symbol is
// surveyed along lines from one edge to the other through the homography of four corners, so that
// every codeword is measured in modules whatever the turn and perspective: each codeword's
// edge-to-edge distances name a symbol character and its cluster, and the row indicators tell the size
// and error level of the symbol and where each row lies at either side. A second survey through the
// corners found places the rows; the codewords read on a few lines through each row are put to the
// vote, and Reed-Solomon over GF(929) mends errors and the codewords that no line read.
#include "libraries/hvvision/identification/pdf417.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <emmintrin.h>

#include <opencv2/imgproc.hpp>

#include "hvvision/codes.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/identification/code_common.h"
#include "libraries/hvvision/identification/pdf417_patterns.h"
#include "libraries/hvvision/identification/reed_solomon.h"
#include "libraries/hvvision/image/image.h"

namespace hv {
namespace {

constexpr int kCodewordModules = 17;
constexpr int kStartModules = 17;
constexpr int kStopModules = 18;
constexpr int kStartWidths[8] = {8, 1, 1, 1, 1, 1, 1, 3};
constexpr int kStopWidths[9] = {7, 1, 1, 3, 1, 1, 1, 2, 1};
constexpr int kMostColumns = 30;
constexpr int kLeastRows = 3, kMostRows = 90;

// Modules from the outer edge of the start pattern to the outer edge of the stop pattern; a compact
// symbol has no right row indicator and a stop pattern of one bar.
int SymbolModules(int columns, bool compact = false) {
    return compact ? kStartModules + kCodewordModules * (columns + 1) + 1
                   : kStartModules + kCodewordModules * (columns + 2) + kStopModules;
}

// ---- Symbol characters ----

struct Character {
    int value = -1;
    int cluster = -1;  // 0, 1 or 2 for the clusters 0, 3 and 6
};

// The symbol characters by their seven edge-to-similar-edge distances (a bar and the space after
// it, a space and the bar after it, and so on), which a bar's growth or shrinking in print or blur
// leaves as they are; in each cluster they tell every character apart.
class CharacterTable {
  public:
    CharacterTable() {
        for (int cluster = 0; cluster < 3; ++cluster)
            for (int value = 0; value < 929; ++value) {
                // The 17 modules, the last a space, to the widths of their eight runs.
                const unsigned pattern = static_cast<unsigned>(kPdf417Patterns[cluster][value]) << 1;
                int widths[8] = {}, run = 0;
                for (int bit = 16; bit >= 0; --bit) {
                    ++widths[run];
                    if (bit > 0 && ((pattern >> bit) & 1) != ((pattern >> (bit - 1)) & 1)) ++run;
                }
                int distances[7];
                for (int i = 0; i < 7; ++i) distances[i] = widths[i] + widths[i + 1];
                entries_.push_back({Key(distances), cluster * 929 + value});
            }
        std::sort(entries_.begin(), entries_.end());
    }
    static uint32_t Key(const int distances[7]) {
        uint32_t key = 0;
        for (int i = 0; i < 7; ++i) key = key << 4 | static_cast<uint32_t>(distances[i] & 0xF);
        return key;
    }
    Character Find(const int distances[7]) const {
        for (int i = 0; i < 7; ++i)
            if (distances[i] < 2 || distances[i] > 11) return {};
        const uint32_t key = Key(distances);
        const auto it = std::lower_bound(entries_.begin(), entries_.end(), std::make_pair(key, 0));
        if (it == entries_.end() || it->first != key) return {};
        return {it->second % 929, it->second / 929};
    }

  private:
    std::vector<std::pair<uint32_t, int>> entries_;
};

const CharacterTable& Characters() {
    static const CharacterTable table;
    return table;
}

// The character of eight widths (bar first, in any unit): the distances scaled to 17 modules and
// rounded; failing that, the distance nearest to half a module between two counts taken the other way.
Character Classify(const float widths[8]) {
    float total = 0;
    for (int i = 0; i < 8; ++i) total += widths[i];
    if (total <= 0) return {};
    int distances[7];
    int unsure = 0;
    float doubt = -1;
    for (int i = 0; i < 7; ++i) {
        const float d = (widths[i] + widths[i + 1]) * kCodewordModules / total;
        distances[i] = static_cast<int>(std::lround(d));
        const float off = std::abs(d - static_cast<float>(distances[i]));
        if (off > doubt) doubt = off, unsure = i;
    }
    Character c = Characters().Find(distances);
    if (c.value >= 0) return c;
    if (doubt >= 0.3f) {
        const float d = (widths[unsure] + widths[unsure + 1]) * kCodewordModules / total;
        distances[unsure] += d > static_cast<float>(distances[unsure]) ? 1 : -1;
        c = Characters().Find(distances);
        if (c.value >= 0) return c;
    }
    // The widths themselves, each rounded to 1 to 6 modules and the rounding evened out where it was
    // least sure.
    float scaled[8];
    int modules[8], sum = 0;
    for (int i = 0; i < 8; ++i) {
        scaled[i] = widths[i] * kCodewordModules / total;
        modules[i] = std::clamp(static_cast<int>(std::lround(scaled[i])), 1, 6);
        sum += modules[i];
    }
    while (sum != kCodewordModules) {
        int best = -1;
        float most = -1e9f;
        for (int i = 0; i < 8; ++i) {
            const float error = sum > kCodewordModules ? modules[i] - scaled[i] : scaled[i] - modules[i];
            const bool possible = sum > kCodewordModules ? modules[i] > 1 : modules[i] < 6;
            if (possible && error > most) most = error, best = i;
        }
        if (best < 0) return {};
        const int change = sum > kCodewordModules ? -1 : 1;
        modules[best] += change, sum += change;
    }
    for (int i = 0; i < 7; ++i) distances[i] = modules[i] + modules[i + 1];
    return Characters().Find(distances);
}

// ---- Finding start and stop patterns ----

struct Hit {
    cv::Point2f outer;      // the outer edge of the pattern on the scan line
    cv::Point2f direction;  // unit, along the scan line, pointing from the start towards the stop
    float module = 0;       // pixels
    int line = 0;           // the scan line's index
};

struct Edge {
    std::vector<Hit> hits;
    bool start = false;
    int axis = 0;  // scanned along rows (0), down columns (1) or along a diagonal (2, 3)
    bool reversed = false;
    // Fitted: a point, the unit direction along the edge, and its extent as projections from the point.
    cv::Point2f point, along, reading;
    float low = 0, high = 0, module = 0;
};

struct Run {
    int start, length;
    bool dark;
};

// Whether the runs match the widths of a pattern within the tolerance that blur and small modules
// leave; the module size in pixels.
std::optional<float> Matches(const Run* runs, const int* widths, int count, int modules) {
    float total = 0;
    for (int i = 0; i < count; ++i) total += static_cast<float>(runs[i].length);
    const float module = total / static_cast<float>(modules);
    if (module < 0.8f) return std::nullopt;
    const float slack = std::max(0.7f * module, 1.2f);
    for (int i = 0; i < count; ++i) {
        const float wanted = static_cast<float>(widths[i]) * module;
        const float tolerance = widths[i] >= 3 ? 1.5f * slack : slack;
        if (std::abs(static_cast<float>(runs[i].length) - wanted) > tolerance) return std::nullopt;
    }
    return module;
}

// The runs of one scan line read in one direction; hits of start and stop patterns. A start needs
// the quiet zone before it.
void ScanRuns(const std::vector<Run>& runs, int line, const cv::Point2f& origin, const cv::Point2f& step,
              std::vector<Hit>* starts, std::vector<Hit>* stops) {
    const float length = static_cast<float>(cv::norm(step));
    const cv::Point2f unit = step * (1.0f / length);
    // Both patterns begin with a wide bar (8 or 7 modules) and a space of one module; the runs of a
    // line alternate, so every second one is a bar.
    for (size_t i = runs.empty() || runs[0].dark ? 0 : 1; i + 8 <= runs.size(); i += 2) {
        if (runs[i].length < 3 * runs[i + 1].length) continue;
        const bool quiet = i == 0 || runs[i - 1].length >= 2 * runs[i].length / 8 + 1;
        if (quiet)
            if (const auto module = Matches(&runs[i], kStartWidths, 8, kStartModules)) {
                const cv::Point2f outer = origin + step * static_cast<float>(runs[i].start);
                starts->push_back({outer, unit, *module * length, line});
            }
        if (i + 9 <= runs.size())
            if (const auto module = Matches(&runs[i], kStopWidths, 9, kStopModules)) {
                const cv::Point2f outer = origin + step * static_cast<float>(runs[i + 8].start + runs[i + 8].length);
                stops->push_back({outer, unit, *module * length, line});
            }
    }
}

void Reverse(std::vector<Run>* runs, int count) {
    std::reverse(runs->begin(), runs->end());
    for (Run& r : *runs) r.start = count - r.start - r.length;
}

// The edge's line through its hits, its direction down the symbol, its extent and module.
void Fit(Edge& e) {
    std::vector<cv::Point2f> points;
    std::vector<float> modules;
    cv::Point2f reading(0, 0);
    for (const Hit& h : e.hits) points.push_back(h.outer), modules.push_back(h.module), reading += h.direction;
    cv::Vec4f line;
    cv::fitLine(points, line, cv::DIST_HUBER, 0, 0.01, 0.01);
    e.along = {line[0], line[1]};
    e.point = {line[2], line[3]};
    e.reading = reading * (1.0f / static_cast<float>(cv::norm(reading)));
    // "Along" points down the symbol: the reading direction turned a quarter clockwise on screen.
    const cv::Point2f down(-e.reading.y, e.reading.x);
    if (e.along.dot(down) < 0) e.along = -e.along;
    e.low = 1e9f, e.high = -1e9f;
    for (const cv::Point2f& p : points) {
        const float t = (p - e.point).dot(e.along);
        e.low = std::min(e.low, t), e.high = std::max(e.high, t);
    }
    std::nth_element(modules.begin(), modules.begin() + static_cast<ptrdiff_t>(modules.size() / 2), modules.end());
    e.module = modules[modules.size() / 2];
}

// Hits of one kind, one axis and one direction gathered into straight edges: a hit joins the edge
// whose last hit lies a few lines back and near where the edge leads.
std::vector<Edge> Gather(std::vector<Hit> hits, bool start, int axis, bool reversed, int lineStep) {
    std::vector<Edge> edges;
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.line < b.line; });
    for (const Hit& hit : hits) {
        Edge* best = nullptr;
        float nearest = 1e9f;
        for (Edge& e : edges) {
            const Hit& last = e.hits.back();
            const int gap = hit.line - last.line;
            if (gap <= 0 || gap > 6 * lineStep) continue;
            cv::Point2f predicted = last.outer;
            if (e.hits.size() >= 2) {
                const Hit& before = e.hits[e.hits.size() - 2];
                predicted += (last.outer - before.outer) *
                             (static_cast<float>(gap) / static_cast<float>(last.line - before.line));
            }
            const float d = static_cast<float>(cv::norm(hit.outer - predicted));
            const float reach = std::max(3.0f * last.module, 3.0f) + static_cast<float>(gap);
            if (d < reach && std::abs(hit.module - last.module) < 0.5f * std::max(hit.module, last.module) &&
                d < nearest)
                nearest = d, best = &e;
        }
        if (best) {
            best->hits.push_back(hit);
        } else {
            Edge e;
            e.start = start, e.axis = axis, e.reversed = reversed;
            e.hits.push_back(hit);
            edges.push_back(std::move(e));
        }
    }
    std::erase_if(edges, [](const Edge& e) { return e.hits.size() < 3; });
    // A picture of stripes can make many: the longest are kept, so that joining them stays quick.
    constexpr size_t kMostEdges = 96;
    if (edges.size() > kMostEdges) {
        std::stable_sort(edges.begin(), edges.end(),
                         [](const Edge& a, const Edge& b) { return a.hits.size() > b.hits.size(); });
        edges.resize(kMostEdges);
    }
    for (Edge& e : edges) Fit(e);
    // Pieces of one edge that lines without a hit split: on one line, a few modules apart.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < edges.size() && !merged; ++i)
            for (size_t j = i + 1; j < edges.size() && !merged; ++j) {
                Edge& a = edges[i];
                const Edge& b = edges[j];
                if (std::abs(a.along.dot(b.along)) < 0.99f) continue;
                const cv::Point2f normal(-a.along.y, a.along.x);
                const float module = std::max(a.module, b.module);
                const cv::Point2f bLow = b.point + b.along * b.low, bHigh = b.point + b.along * b.high;
                if (std::abs((bLow - a.point).dot(normal)) > 2 * module ||
                    std::abs((bHigh - a.point).dot(normal)) > 2 * module)
                    continue;
                const float from = (bLow - a.point).dot(a.along), to = (bHigh - a.point).dot(a.along);
                const float gap = std::max(std::min(from, to) - a.high, a.low - std::max(from, to));
                if (gap > 10 * module) continue;
                a.hits.insert(a.hits.end(), b.hits.begin(), b.hits.end());
                Fit(a);
                edges.erase(edges.begin() + static_cast<ptrdiff_t>(j));
                merged = true;
            }
    }
    return edges;
}

// ---- Reading one symbol ----

struct Symbol {
    std::string data;
    std::array<TavoPoint, 4> corners{};
    int rows = 0, columns = 0, errors = 0, erasures = 0;
};

// Bilinear grey value, or -1 outside the picture.
inline float Sample(const cv::Mat& image, float x, float y) {
    if (x < 0 || y < 0 || x > static_cast<float>(image.cols - 1) || y > static_cast<float>(image.rows - 1)) return -1;
    const int xi = static_cast<int>(x), yi = static_cast<int>(y);
    if (xi + 1 < image.cols && yi + 1 < image.rows) {  // inside, away from the last row and column
        const uint8_t* p = image.ptr<uint8_t>(yi) + xi;
        const uint8_t* q = p + image.step[0];
        const float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
        const float top = p[0] + (p[1] - p[0]) * fx, bottom = q[0] + (q[1] - q[0]) * fx;
        return top + (bottom - top) * fy;
    }
    const int x0 = std::min(static_cast<int>(x), image.cols - 2 < 0 ? 0 : image.cols - 2);
    const int y0 = std::min(static_cast<int>(y), image.rows - 2 < 0 ? 0 : image.rows - 2);
    const int x1 = std::min(x0 + 1, image.cols - 1), y1 = std::min(y0 + 1, image.rows - 1);
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    const float top = image.at<uint8_t>(y0, x0) * (1 - fx) + image.at<uint8_t>(y0, x1) * fx;
    const float bottom = image.at<uint8_t>(y1, x0) * (1 - fx) + image.at<uint8_t>(y1, x1) * fx;
    return top * (1 - fy) + bottom * fy;
}

// The mean of a neighbourhood about each pixel, kept `reduction` times smaller than the picture.
struct LocalMean {
    cv::Mat mean;
    int reduction = 1;
    float At(float x, float y) const {
        const float r = static_cast<float>(reduction);
        return Sample(mean, std::clamp((x + 0.5f) / r - 0.5f, 0.0f, static_cast<float>(mean.cols - 1)),
                      std::clamp((y + 0.5f) / r - 0.5f, 0.0f, static_cast<float>(mean.rows - 1)));
    }
};

// From symbol coordinates (u in modules from the outer edge of the start pattern, v from 0 at the top
// to 1 at the bottom of the edges found) to pixels.
struct Frame {
    cv::Matx33d toPicture;
    cv::Point2f At(double u, double v) const {
        const cv::Vec3d p = toPicture * cv::Vec3d(u, v, 1);
        return {static_cast<float>(p[0] / p[2]), static_cast<float>(p[1] / p[2])};
    }
};

Frame FrameOf(const std::array<cv::Point2f, 4>& corners, int modules) {
    const cv::Point2f symbol[4] = {{0, 0}, {static_cast<float>(modules), 0}, {static_cast<float>(modules), 1}, {0, 1}};
    Frame frame;
    frame.toPicture = cv::getPerspectiveTransform(symbol, corners.data());
    return frame;
}

// A first frame from the two edges alone: their ends as the scan lines found them are not where the
// rows end, so the top and bottom are taken across from the ends of the longer edge, at right angles
// to the edges.
// Where the line through `from` at right angles to the edge `square` meets the edge `other`.
cv::Point2f Across(const cv::Point2f& from, const Edge& square, const Edge& other) {
    const cv::Point2f across(-square.along.y, square.along.x), normal(-other.along.y, other.along.x);
    const float denominator = across.dot(normal);
    const float t = std::abs(denominator) < 1e-6f ? 0 : (other.point - from).dot(normal) / denominator;
    return from + across * t;
}

std::array<cv::Point2f, 4> FirstCorners(const Edge& start, const Edge& stop) {
    const bool startLonger = start.high - start.low >= stop.high - stop.low;
    const Edge& longer = startLonger ? start : stop;
    const Edge& other = startLonger ? stop : start;
    const cv::Point2f top = longer.point + longer.along * longer.low,
                      bottom = longer.point + longer.along * longer.high;
    if (startLonger) return {top, Across(top, longer, other), Across(bottom, longer, other), bottom};
    return {Across(top, longer, other), top, bottom, Across(bottom, longer, other)};
}

// What one line across the symbol read: the character of each codeword from the left row indicator
// (0) to the right one (columns + 1).
struct LineRead {
    double v = 0;
    std::vector<Character> characters;
};

// The edges of the line between dark and light, in modules from the outer edge of the start pattern.
struct Profile {
    std::vector<float> edges;
    std::vector<uint8_t> risingToDark;  // whether light turns dark at the edge
};

// The profile along the line v of the frame, sampled `step` modules apart from u = -2 to the end of
// the symbol, or only over the stretches (in modules) that `only` names, where it has exactly the
// edges that the whole line has there.
// The profile is written into `profile`, whose blocks the lines of a symbol share.
void ProfileOf(const cv::Mat& grey, const LocalMean& mean, const Frame& frame, double v, int modules, double step,
               Profile& profile, std::span<const std::pair<double, double>> only = {}) {
    profile.edges.clear();
    profile.risingToDark.clear();
    const int count = static_cast<int>(std::ceil((modules + 4) / step));
    // The mean changes slowly: it is taken every few samples and drawn straight between them.
    constexpr int kMeanEvery = 16;
    // The line through the frame in homogeneous coordinates: a start and a step for each sample.
    const cv::Vec3d first = frame.toPicture * cv::Vec3d(-2, v, 1), along = frame.toPicture * cv::Vec3d(step, 0, 0);
    const __m128d firstXY = _mm_set_pd(first[1], first[0]), alongXY = _mm_set_pd(along[1], along[0]);
    // Samples `from` up to `to` (included); a stretch begins where the mean is taken.
    auto sample = [&](int from, int to) {
        float previous = 0;
        bool havePrevious = false;
        float meanBefore = -1, meanAfter = -1;
        if (from > 0) {
            const cv::Point2f at = frame.At(-2 + (from - kMeanEvery) * step + kMeanEvery * step, v);
            meanAfter = mean.At(at.x, at.y);
        }
        for (int i = from; i <= to; ++i) {
            const double u = -2 + i * step;
            // x and y side by side, divided at once.
            const __m128d index = _mm_set1_pd(static_cast<double>(i));
            const __m128d h = _mm_add_pd(firstXY, _mm_mul_pd(alongXY, index));
            const __m128 q = _mm_cvtpd_ps(_mm_div_pd(h, _mm_set1_pd(first[2] + along[2] * static_cast<double>(i))));
            const cv::Point2f p(_mm_cvtss_f32(q), _mm_cvtss_f32(_mm_shuffle_ps(q, q, 1)));
            if (i % kMeanEvery == 0) {
                meanBefore = i == 0 ? mean.At(p.x, p.y) : meanAfter;
                const cv::Point2f ahead = frame.At(u + kMeanEvery * step, v);
                meanAfter = mean.At(ahead.x, ahead.y);
            }
            const float g = Sample(grey, p.x, p.y);
            const float share = static_cast<float>(i % kMeanEvery) / kMeanEvery;
            const float m = meanBefore < 0 || meanAfter < 0 ? -1 : meanBefore + (meanAfter - meanBefore) * share;
            if (g < 0 || m < 0) {
                havePrevious = false;
                continue;
            }
            const float d = m - g;  // positive on dark
            if (havePrevious && (d > 0) != (previous > 0)) {
                const float at = static_cast<float>(u - step + step * previous / (previous - d));
                profile.edges.push_back(at);
                profile.risingToDark.push_back(d > 0);
            }
            previous = d, havePrevious = true;
        }
    };
    if (only.empty()) {
        sample(0, count);
        return;
    }
    // Each stretch from a sample where the mean is taken, one sample before it at least; stretches
    // that meet are sampled as one.
    int pendingBegin = 0, pendingEnd = -1;  // none while the end lies before the beginning
    for (const auto& [from, to] : only) {
        const int begin = std::max(0, (static_cast<int>(std::floor((from + 2) / step)) - 1) / kMeanEvery * kMeanEvery);
        const int end = std::min(count, static_cast<int>(std::ceil((to + 2) / step)));
        if (begin > end) continue;
        if (pendingEnd >= pendingBegin && begin <= pendingEnd + 1) {
            pendingEnd = std::max(pendingEnd, end);
            continue;
        }
        if (pendingEnd >= pendingBegin) sample(pendingBegin, pendingEnd);
        pendingBegin = begin, pendingEnd = end;
    }
    if (pendingEnd >= pendingBegin) sample(pendingBegin, pendingEnd);
}

// The characters of the codewords `first` to `last` of a line, from the left row indicator (0) to the
// right one (columns + 1), into `line`; its other characters are left as they are.
void ReadLine(const Profile& profile, int columns, int firstWord, int lastWord, LineRead& line) {
    const std::vector<float>& e = profile.edges;
    for (int j = std::max(firstWord, 0); j < columns + 2 && j <= lastWord; ++j) {
        const float expected = static_cast<float>(kStartModules + kCodewordModules * j);
        // The edge into a bar nearest to where the codeword should begin.
        int best = -1;
        float nearest = 2.5f;
        const auto from = std::lower_bound(e.begin(), e.end(), expected - 2.5f);
        for (auto it = from; it != e.end() && *it < expected + 2.5f; ++it) {
            const size_t k = static_cast<size_t>(it - e.begin());
            if (profile.risingToDark[k] && std::abs(*it - expected) < nearest)
                nearest = std::abs(*it - expected), best = static_cast<int>(k);
        }
        if (best < 0 || static_cast<size_t>(best) + 8 >= e.size()) continue;
        float widths[8];
        for (int k = 0; k < 8; ++k) widths[k] = e[static_cast<size_t>(best + k + 1)] - e[static_cast<size_t>(best + k)];
        const float total = e[static_cast<size_t>(best + 8)] - e[static_cast<size_t>(best)];
        if (std::abs(total - kCodewordModules) > 3) continue;
        line.characters[static_cast<size_t>(j)] = Classify(widths);
    }
}

// What the row indicators tell, put to the vote over all lines.
struct Indicators {
    std::map<int, int> rowsThird, rowsRest, level, columns;
    void Add(std::map<int, int>& votes, int value) { ++votes[value]; }
    static int Winner(const std::map<int, int>& votes) {
        int best = -1, most = 0;
        for (const auto& [value, count] : votes)
            if (count > most) most = count, best = value;
        return best;
    }
    // An indicator of the line: its row group (the row over three) and what its cluster carries.
    void Take(const Character& c, bool left) {
        if (c.value < 0) return;
        const int info = c.value % 30;
        const int kind = left ? c.cluster : (c.cluster + 2) % 3;  // 0 rows / 3, 1 level and rows % 3, 2 columns
        if (kind == 0) Add(rowsThird, info);
        if (kind == 1) Add(level, info / 3), Add(rowsRest, info % 3);
        if (kind == 2) Add(columns, info + 1);
    }
};

// ---- Decoding the codewords ----

constexpr int kLatchText = 900, kLatchByte = 901, kLatchNumeric = 902, kShiftByte = 913, kLatchByte6 = 924;
constexpr int kEciUser = 925, kEciGeneral = 926, kEciCharacterSet = 927, kMacroControl = 928;
constexpr int kMacroOptional = 923, kMacroTerminator = 922;

enum SubMode { kAlpha, kLower, kMixed, kPunctuation };
constexpr char kMixedCharacters[] = "0123456789&\r\t,:#-.$/+%*=^";
constexpr char kPunctuationCharacters[] = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";
constexpr int kLL = 27, kML = 28, kPS = 29, kAS = 27, kPL = 25, kAL = 28, kSpace = 26;

bool IsModeWord(int c) { return c >= kLatchText; }

// Text compaction from `at` to the next mode codeword other than a byte shift.
size_t DecodeText(const std::vector<int>& words, size_t at, std::string* out) {
    SubMode mode = kAlpha, shiftedFrom = kAlpha;
    bool shifted = false;
    for (; at < words.size(); ++at) {
        const int w = words[at];
        if (w == kShiftByte) {
            if (at + 1 < words.size()) out->push_back(static_cast<char>(words[++at] & 0xFF));
            continue;
        }
        if (w == kLatchText) {
            mode = kAlpha, shifted = false;
            continue;
        }
        if (IsModeWord(w)) break;
        for (const int value : {w / 30, w % 30}) {
            const SubMode current = mode;
            if (shifted) mode = shiftedFrom, shifted = false;
            auto shiftTo = [&](SubMode to) { shiftedFrom = mode, mode = to, shifted = true; };
            switch (current) {
                case kAlpha:
                case kLower:
                    if (value < 26)
                        out->push_back(static_cast<char>((current == kAlpha ? 'A' : 'a') + value));
                    else if (value == kSpace)
                        out->push_back(' ');
                    else if (value == kLL && current == kAlpha)
                        mode = kLower;
                    else if (value == kAS && current == kLower)
                        shiftTo(kAlpha);
                    else if (value == kML)
                        mode = kMixed;
                    else if (value == kPS)
                        shiftTo(kPunctuation);
                    break;
                case kMixed:
                    if (value < kPL)
                        out->push_back(kMixedCharacters[value]);
                    else if (value == kPL)
                        mode = kPunctuation;
                    else if (value == kSpace)
                        out->push_back(' ');
                    else if (value == kLL)
                        mode = kLower;
                    else if (value == kAL)
                        mode = kAlpha;
                    else if (value == kPS)
                        shiftTo(kPunctuation);
                    break;
                case kPunctuation:
                    if (value < 29)
                        out->push_back(kPunctuationCharacters[value]);
                    else
                        mode = kAlpha;
                    break;
            }
        }
    }
    return at;
}

// Byte compaction: five codewords to six bytes; in the form of 901, codewords beyond the last full
// group are one byte each.
size_t DecodeBytes(const std::vector<int>& words, size_t at, bool sixes, std::string* out) {
    size_t end = at;
    while (end < words.size() && !IsModeWord(words[end])) ++end;
    while (at < end) {
        if (end - at >= 5 && (sixes || end - at > 5)) {
            uint64_t value = 0;
            for (int k = 0; k < 5; ++k) value = value * 900 + static_cast<uint64_t>(words[at++]);
            if (value >> 48) return std::string::npos;
            for (int k = 5; k >= 0; --k) out->push_back(static_cast<char>(value >> (8 * k) & 0xFF));
        } else {
            if (words[at] > 255) return std::string::npos;
            out->push_back(static_cast<char>(words[at++]));
        }
    }
    return end;
}

// Numeric compaction: groups of up to 15 codewords, each a number in base 900 whose decimal digits
// after a leading 1 are the data.
size_t DecodeNumeric(const std::vector<int>& words, size_t at, std::string* out) {
    while (at < words.size() && !IsModeWord(words[at])) {
        std::vector<int> digits{0};  // decimal, least significant first
        for (int k = 0; k < 15 && at < words.size() && !IsModeWord(words[at]); ++k, ++at) {
            int carry = words[at];
            for (int& d : digits) {
                const int value = d * 900 + carry;
                d = value % 10, carry = value / 10;
            }
            for (; carry; carry /= 10) digits.push_back(carry % 10);
        }
        while (digits.size() > 1 && digits.back() == 0) digits.pop_back();
        if (digits.back() != 1 || digits.size() < 2) return std::string::npos;
        for (size_t k = digits.size() - 1; k-- > 0;) out->push_back(static_cast<char>('0' + digits[k]));
    }
    return at;
}

// The data of the codewords after the length descriptor; false for a stream that breaks the rules.
bool DecodeData(const std::vector<int>& words, std::string* out) {
    size_t at = 1;
    at = DecodeText(words, at, out);
    while (at < words.size()) {
        const int w = words[at++];
        switch (w) {
            case kLatchByte:
            case kLatchByte6:
                at = DecodeBytes(words, at, w == kLatchByte6, out);
                break;
            case kLatchNumeric:
                at = DecodeNumeric(words, at, out);
                break;
            case kShiftByte:
            case kLatchText:
                at = DecodeText(words, at - 1, out);
                break;
            case kEciCharacterSet:
            case kEciUser:
                ++at;  // the data keeps its bytes as they are
                break;
            case kEciGeneral:
                at += 2;
                break;
            case kMacroControl:
            case kMacroOptional:
            case kMacroTerminator:
                // The control block of a symbol of a sequence ends the data.
                return true;
            default:
                return false;
        }
        if (at == std::string::npos) return false;
        if (at < words.size() && !IsModeWord(words[at])) at = DecodeText(words, at, out);
    }
    return true;
}

constexpr int kLineBudget = 900;

// Where the rows lie along one side: v = slope (row + 0.5) + offset, through the median v of each row
// that the indicators named, leaving out rows that stray from the line (a misread indicator).
class RowFit {
  public:
    void Add(double v, int row) { samples_[row].push_back(v); }
    bool Fit(int rows) {
        std::vector<std::pair<double, double>> points;  // (row middle, v)
        for (auto& [row, vs] : samples_) {
            if (row >= rows) continue;
            std::nth_element(vs.begin(), vs.begin() + static_cast<ptrdiff_t>(vs.size() / 2), vs.end());
            points.push_back({row + 0.5, vs[vs.size() / 2]});
        }
        while (points.size() >= 2) {
            double sr = 0, sv = 0, srr = 0, srv = 0;
            const double n = static_cast<double>(points.size());
            for (const auto& [r, v] : points) sr += r, sv += v, srr += r * r, srv += r * v;
            const double d = n * srr - sr * sr;
            if (d <= 1e-12) return false;
            slope_ = (n * srv - sr * sv) / d, offset_ = (sv - slope_ * sr) / n;
            if (slope_ <= 0) return false;
            auto worst = std::max_element(points.begin(), points.end(), [&](const auto& x, const auto& y) {
                return std::abs(x.second - At(x.first)) < std::abs(y.second - At(y.first));
            });
            if (std::abs(worst->second - At(worst->first)) < 0.35 * slope_) return true;
            points.erase(worst);
        }
        return false;
    }
    double At(double row) const { return slope_ * row + offset_; }

  private:
    std::map<int, std::vector<double>> samples_;
    double slope_ = 0, offset_ = 0;
};

constexpr int kLinesPerRow = 5;

// The symbol between the edges, read first through the frame `first`.
std::optional<Symbol> ReadSymbol(const cv::Mat& grey, const LocalMean& mean, const Edge& start, const Edge& stop,
                                 int columnsGuess, const std::array<cv::Point2f, 4>& first, bool compact = false) {
    const double moduleLeast = std::min(start.module, stop.module);
    const double step = std::min(0.25, 0.5 / std::max(0.5, moduleLeast));  // modules, some half a pixel
    // The line last read and its profile: their blocks serve every line.
    Profile profile;
    LineRead current;
    auto unread = [&](int columns, double v) {
        current.characters.assign(static_cast<size_t>(columns + 2), Character{});
        current.v = v;
    };
    auto readLine = [&](const Frame& frame, int columns, double v) -> const LineRead& {
        ProfileOf(grey, mean, frame, v, SymbolModules(columns, compact), step, profile);
        unread(columns, v);
        ReadLine(profile, columns, 0, INT_MAX, current);
        return current;
    };
    // A line's row indicators alone: its profile is taken only where they lie, with whatever a
    // codeword of them can span.
    auto readIndicators = [&](const Frame& frame, int columns, double v) -> const LineRead& {
        const int last = compact ? 0 : columns + 1;
        auto around = [](int word) {
            const double begin = kStartModules + kCodewordModules * word;
            return std::make_pair(begin - 3.0, begin + kCodewordModules + 7.0);
        };
        const std::pair<double, double> stretches[2] = {around(0), around(last)};
        ProfileOf(grey, mean, frame, v, SymbolModules(columns, compact), step, profile,
                  std::span(stretches, compact ? 1 : 2));
        unread(columns, v);
        ReadLine(profile, columns, 0, 0, current);
        if (!compact) ReadLine(profile, columns, last, last, current);
        return current;
    };
    // Lines about half a pixel apart through a frame, from v = from to v = to: what the row indicators
    // tell, and where each row lies at either side.
    int columns = columnsGuess;
    Indicators indicators;
    RowFit left, right;
    auto survey = [&](const std::array<cv::Point2f, 4>& corners, double from, double to) {
        const double height = std::max(cv::norm(corners[3] - corners[0]), cv::norm(corners[2] - corners[1]));
        const int count = std::clamp(static_cast<int>(height * (to - from) * 1.4), 12, kLineBudget);
        const Frame frame = FrameOf(corners, SymbolModules(columns, compact));
        indicators = {}, left = {}, right = {};
        for (int i = 0; i < count; ++i) {
            const LineRead& line = readIndicators(frame, columns, from + (to - from) * (i + 0.5) / count);
            const Character& l = line.characters.front();
            const Character& r = line.characters.back();
            indicators.Take(l, true);
            if (l.value >= 0) left.Add(line.v, 3 * (l.value / 30) + l.cluster);
            if (compact) continue;
            indicators.Take(r, false);
            if (r.value >= 0) right.Add(line.v, 3 * (r.value / 30) + r.cluster);
        }
    };
    // The first survey reaches well beyond the edges, and takes the count of columns from the
    // indicators when it differs from the guess.
    for (int attempt = 0; attempt < 2; ++attempt) {
        survey(first, -0.6, 1.6);
        const int told = Indicators::Winner(indicators.columns);
        if (told < 1 || told == columns) break;
        // The frame of a compact symbol is as wide as its guessed count of columns.
        if (compact || attempt == 1 || told > kMostColumns) return std::nullopt;
        columns = told;
    }
    const int rowsThird = Indicators::Winner(indicators.rowsThird), rowsRest = Indicators::Winner(indicators.rowsRest);
    const int level = Indicators::Winner(indicators.level);
    if (rowsThird < 0 || rowsRest < 0 || level < 0 || level > 8 || Indicators::Winner(indicators.columns) != columns)
        return std::nullopt;
    const int rows = 3 * rowsThird + rowsRest + 1;
    if (rows < kLeastRows || rows > kMostRows) return std::nullopt;
    const int checkWords = 2 << level;
    const int total = rows * columns;
    if (total - checkWords < 1 || total > 928) return std::nullopt;
    const int modules = SymbolModules(columns, compact);
    // Where the first row begins and the last ends on each side, from the last survey through `frame`.
    auto cornersFrom =
        [&](const std::array<cv::Point2f, 4>& frameCorners) -> std::optional<std::array<cv::Point2f, 4>> {
        const bool leftFits = left.Fit(rows), rightFits = right.Fit(rows);
        if (!leftFits && !rightFits) return std::nullopt;
        const Frame coarse = FrameOf(frameCorners, modules);
        std::array<cv::Point2f, 4> corners;
        if (leftFits) corners[0] = coarse.At(0, left.At(0)), corners[3] = coarse.At(0, left.At(rows));
        if (rightFits) corners[1] = coarse.At(modules, right.At(0)), corners[2] = coarse.At(modules, right.At(rows));
        // A side whose indicators were not read lies across from the other, at right angles to its edge.
        if (!rightFits) corners[1] = Across(corners[0], start, stop), corners[2] = Across(corners[3], start, stop);
        if (!leftFits) corners[0] = Across(corners[1], stop, start), corners[3] = Across(corners[2], stop, start);
        return corners;
    };
    std::optional<std::array<cv::Point2f, 4>> located = cornersFrom(first);
    if (!located) return std::nullopt;
    // A second survey through the frame found, which is close to the symbol's, places the rows better.
    const std::array<cv::Point2f, 4> coarse = *located;
    survey(coarse, -0.1, 1.1);
    if (!(located = cornersFrom(coarse))) return std::nullopt;
    const std::array<cv::Point2f, 4> corners = *located;
    const Frame frame = FrameOf(corners, modules);

    // Second pass: a few lines through the middle of every row, and the vote of their codewords.
    std::vector<std::map<int, int>> votes(static_cast<size_t>(total));
    for (int row = 0; row < rows; ++row)
        for (int k = 0; k < kLinesPerRow; ++k) {
            const double v = (row + 0.2 + 0.6 * k / (kLinesPerRow - 1)) / rows;
            const LineRead& line = readLine(frame, columns, v);
            for (int j = 0; j < columns; ++j) {
                const Character& c = line.characters[static_cast<size_t>(j + 1)];
                if (c.value >= 0 && c.cluster == row % 3) ++votes[static_cast<size_t>(row * columns + j)][c.value];
            }
        }
    std::vector<int> words(static_cast<size_t>(total), 0), erasures;
    for (int i = 0; i < total; ++i) {
        const int winner = Indicators::Winner(votes[static_cast<size_t>(i)]);
        if (winner < 0)
            erasures.push_back(i);
        else
            words[static_cast<size_t>(i)] = winner;
    }
    if (static_cast<int>(erasures.size()) > checkWords - 1) return std::nullopt;
    const int errors = CorrectReedSolomon929(words, checkWords, erasures);
    if (errors < 0) return std::nullopt;
    // The length descriptor counts every data codeword, itself and the padding included.
    if (words[0] != total - checkWords) return std::nullopt;
    words.resize(static_cast<size_t>(total - checkWords));
    Symbol symbol;
    if (!DecodeData(words, &symbol.data)) return std::nullopt;
    symbol.rows = rows, symbol.columns = columns;
    symbol.errors = errors, symbol.erasures = static_cast<int>(erasures.size());
    // Reported with whole coordinates at the pixels' top left corners.
    for (size_t k = 0; k < 4; ++k) symbol.corners[k] = {corners[k].x + 0.5f, corners[k].y + 0.5f};
    return symbol;
}

bool Inside(const std::array<TavoPoint, 4>& quad, const cv::Point2f& p) {
    std::vector<cv::Point2f> contour;
    for (const TavoPoint& q : quad) contour.emplace_back(q.x, q.y);
    return cv::pointPolygonTest(contour, p, false) >= 0;
}

// Rows of a mask as bits: pixel x is bit x % 64 of word x / 64; the bits past the row's end are 0.
using BitRow = std::vector<uint64_t>;

int WordsFor(int pixels) { return (pixels + 63) / 64; }

// The bits of a row from bit `from` on (from >= 0), 64 of them: the row must hold a word past them.
uint64_t WordFrom(const BitRow& bits, int from) {
    const size_t word = static_cast<size_t>(from >> 6);
    const int shift = from & 63;
    return shift ? bits[word] >> shift | bits[word + 1] << (64 - shift) : bits[word];
}

// Word `w` of a row moved one pixel along, so that bit x holds pixel x - 1 (bit 0 holds 0).
uint64_t WordMoved(const BitRow& bits, size_t w) { return bits[w] << 1 | (w ? bits[w - 1] >> 63 : 0); }

// Whether each pixel is dark: more than the least contrast below the local mean.
class DarkMask {
  public:
    DarkMask(const cv::Mat& grey, const LocalMean& mean) : grey_(grey), mean_(mean) {
        // Each pixel lies in the block of the reduced mean that holds it; the last blocks reach to
        // the picture's border.
        blockOf_.resize(static_cast<size_t>(grey.cols));
        for (int x = 0; x < grey.cols; ++x)
            blockOf_[static_cast<size_t>(x)] = std::min(x / mean.reduction, mean.mean.cols - 1);
    }
    int Width() const { return grey_.cols; }
    int Height() const { return grey_.rows; }
    // The row of the mask, a bit set for a dark pixel; `limits` keeps, from one row to the next, each
    // pixel's mean less the contrast.
    void Row(int y, std::vector<uint8_t>& limits, BitRow& out) const {
        const int meanRow = std::min(y / mean_.reduction, mean_.mean.rows - 1);
        if (y == 0 || meanRow != std::min((y - 1) / mean_.reduction, mean_.mean.rows - 1)) {
            const int width = grey_.cols, blocks = mean_.mean.cols, reduction = mean_.reduction;
            limits.resize(static_cast<size_t>(width));
            const uint8_t* m = mean_.mean.ptr<uint8_t>(meanRow);
            uint8_t* limit = limits.data();
            // Block by block: the last reaches to the border. Blocks of four pixels are spread sixteen
            // at a time, each byte of the reduced row made four.
            int b = 0;
            if (reduction == 4)
                for (; b + 16 < blocks; b += 16) {
                    const __m128i least = _mm_subs_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + b)),
                                                        _mm_set1_epi8(kLeastContrast));
                    const __m128i twice[2] = {_mm_unpacklo_epi8(least, least), _mm_unpackhi_epi8(least, least)};
                    for (int k = 0; k < 2; ++k) {
                        __m128i* to = reinterpret_cast<__m128i*>(limit + 4 * b + 32 * k);
                        _mm_storeu_si128(to, _mm_unpacklo_epi16(twice[k], twice[k]));
                        _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(twice[k], twice[k]));
                    }
                }
            for (; b < blocks; ++b) {
                const uint8_t value = Limit(m[b]);
                const int end = b + 1 < blocks ? (b + 1) * reduction : width;
                for (int x = b * reduction; x < end; ++x) limit[x] = value;
            }
        }
        const uint8_t* g = grey_.ptr<uint8_t>(y);
        const uint8_t* limit = limits.data();
        const int width = grey_.cols;
        for (int w = 0; w < WordsFor(width); ++w) {
            const int base = 64 * w;
            uint64_t word = 0;
            if (base + 64 <= width) {
                // Sixteen at a time: dark where the larger of the pixel and its limit is not the pixel.
                for (int k = 0; k < 4; ++k) {
                    const __m128i pixel = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + base + 16 * k));
                    const __m128i least = _mm_loadu_si128(reinterpret_cast<const __m128i*>(limit + base + 16 * k));
                    const unsigned light =
                        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(pixel, least), pixel)));
                    word |= static_cast<uint64_t>(~light & 0xFFFF) << (16 * k);
                }
            } else {
                for (int x = base; x < width; ++x) word |= static_cast<uint64_t>(g[x] < limit[x]) << (x - base);
            }
            out[static_cast<size_t>(w)] = word;
        }
    }
    bool At(const cv::Point& p) const {
        const uint8_t m = mean_.mean.at<uint8_t>(std::min(p.y / mean_.reduction, mean_.mean.rows - 1),
                                                 blockOf_[static_cast<size_t>(p.x)]);
        return grey_.at<uint8_t>(p) < Limit(m);
    }

  private:
    static constexpr int kLeastContrast = 4;
    static uint8_t Limit(uint8_t mean) { return static_cast<uint8_t>(std::max(mean - kLeastContrast, 0)); }
    const cv::Mat& grey_;
    const LocalMean& mean_;
    std::vector<int> blockOf_;
};

// Each set bit of the words that `word(w)` gives for w = 0, 1, ... up to `count` bits: its position.
template <typename Word, typename Visit>
void EachBit(int count, Word&& word, Visit&& visit) {
    for (int w = 0; w < WordsFor(count); ++w) {
        uint64_t bits = word(static_cast<size_t>(w));
        if (64 * w + 64 > count) bits &= (uint64_t{1} << (count - 64 * w)) - 1;
        for (; bits; bits &= bits - 1) visit(64 * w + __builtin_ctzll(bits));
    }
}

// A scan line: its first pixel on the picture's border, its index across, its length in pixels.
struct ScanLine {
    cv::Point first;
    int index = 0, length = 0;
};

// The start and stop edges along rows, down columns and along both diagonals of the dark mask, so
// that every turn is within some 22 degrees of one of them. The mask is made a row at a time and
// never held whole: the runs of a row are read where its pixels change from one to the next, and
// those of the other lines where a row differs from the row before it, straight above and one pixel
// to either side.
std::vector<Edge> PatternEdges(const DarkMask& mask, int lineStep) {
    const int width = mask.Width(), height = mask.Height();
    const cv::Point directions[4] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    // Diagonal lines lie closer together: one in three is as close as every second row.
    const int diagonalStep = lineStep + lineStep / 2;
    // The lines of each direction, and for the columns and diagonals the line through each column or
    // diagonal, -1 where none is scanned: a diagonal's slot is its column on the top row (down and
    // right) or on the bottom row (up and right), plus the height less one.
    std::array<std::vector<ScanLine>, 4> lines;
    std::array<std::vector<int>, 4> slot;
    std::array<BitRow, 4> scanned;  // a bit for each slot with a line, and a word to spare
    for (int axis = 0; axis < 4; ++axis) {
        const cv::Point d = directions[axis];
        std::vector<std::pair<cv::Point, int>> firsts;
        if (d.y == 0) {
            for (int y = 0; y < height; y += lineStep) firsts.push_back({{0, y}, y});
        } else if (d.x == 0) {
            for (int x = 0; x < width; x += lineStep) firsts.push_back({{x, 0}, x});
        } else {
            const int top = d.y > 0 ? 0 : height - 1;
            for (int k = -(height - 1); k < width; k += diagonalStep)
                firsts.push_back(k >= 0 ? std::make_pair(cv::Point(k, top), k)
                                        : std::make_pair(cv::Point(0, top - d.y * k), k));
        }
        const int slots = axis == 1 ? width : width + height - 1;
        slot[axis].assign(static_cast<size_t>(slots), -1);
        scanned[axis].assign(static_cast<size_t>(WordsFor(slots) + 1), 0);
        for (const auto& [at, index] : firsts) {
            // The pixels from the first to the picture's border.
            const int length = std::min(d.x > 0 ? width - at.x : INT_MAX, d.y > 0   ? height - at.y
                                                                          : d.y < 0 ? at.y + 1
                                                                                    : INT_MAX);
            if (length < kStartModules) continue;
            const int s = axis == 1 ? at.x : index + height - 1;
            if (axis > 0) {
                slot[axis][static_cast<size_t>(s)] = static_cast<int>(lines[axis].size());
                scanned[axis][static_cast<size_t>(s >> 6)] |= uint64_t{1} << (s & 63);
            }
            lines[axis].push_back({at, index, length});
        }
    }
    std::array<std::vector<Hit>, 2> starts[4], stops[4];
    std::vector<Run> runs;
    // The runs of a line of `length` pixels from the colour of its first pixel and the places where
    // the colour changes, in order along it.
    auto runsFrom = [&](bool dark, const int* change, const int* end, int length) {
        runs.clear();
        int start = 0;
        for (; change != end; ++change, dark = !dark) runs.push_back({start, *change - start, dark}), start = *change;
        runs.push_back({start, length - start, dark});
    };
    // The hits along one line, read both ways. Pixel centres lie at whole coordinates: a run begins
    // half a step before its first pixel.
    auto scan = [&](int axis, const ScanLine& line) {
        if (runs.size() < 8) return;
        const cv::Point d = directions[axis];
        const cv::Point2f step(static_cast<float>(d.x), static_cast<float>(d.y));
        const cv::Point2f origin =
            cv::Point2f(static_cast<float>(line.first.x), static_cast<float>(line.first.y)) - step * 0.5f;
        ScanRuns(runs, line.index, origin, step, &starts[axis][0], &stops[axis][0]);
        Reverse(&runs, line.length);
        ScanRuns(runs, line.index, origin + step * static_cast<float>(line.length), -step, &starts[axis][1],
                 &stops[axis][1]);
    };
    // Along the columns and diagonals: the colour of each line's first pixel, and the places along it
    // where the colour changes.
    struct Change {
        int line, at;
    };
    std::array<std::vector<Change>, 4> changes;
    // Room for a change every 32 pixels along each line: a block that grows pays for the pages of
    // every copy.
    for (int axis = 1; axis < 4; ++axis) changes[axis].reserve(static_cast<size_t>(width) * height / 32);
    std::array<std::vector<uint8_t>, 4> firstDark;
    for (int axis = 1; axis < 4; ++axis) firstDark[axis].assign(lines[axis].size(), 0);
    auto firstPixel = [&](int axis, int at, bool dark) {
        const int line = slot[axis][static_cast<size_t>(at)];
        if (line >= 0) firstDark[axis][static_cast<size_t>(line)] = dark;
    };
    auto bit = [](const BitRow& bits, int x) { return (bits[static_cast<size_t>(x >> 6)] >> (x & 63) & 1) != 0; };
    std::vector<uint8_t> limits;
    BitRow previous(static_cast<size_t>(WordsFor(width))), current(previous.size());
    std::vector<int> along;
    for (int y = 0; y < height; ++y) {
        std::swap(previous, current);
        mask.Row(y, limits, current);
        if (y % lineStep == 0 && width >= kStartModules) {
            // Pixel x after pixel x - 1 of the row.
            along.clear();
            EachBit(
                width, [&](size_t w) { return current[w] ^ WordMoved(current, w); },
                [&](int x) {
                    if (x > 0) along.push_back(x);
                });
            runsFrom(bit(current, 0), along.data(), along.data() + along.size(), width);
            scan(0, {{0, y}, y, width});
        }
        // Lines begin on the top row (columns, diagonals down), on the left column (diagonals) and on
        // the bottom row (diagonals up).
        if (y == 0)
            for (int x = 0; x < width; ++x)
                firstPixel(1, x, bit(current, x)), firstPixel(2, x + height - 1, bit(current, x));
        firstPixel(2, height - 1 - y, bit(current, 0));
        firstPixel(3, y, bit(current, 0));
        if (y == height - 1)
            for (int x = 0; x < width; ++x) firstPixel(3, x + height - 1, bit(current, x));
        if (y == 0) continue;
        // Down a column: pixel (x, y) after (x, y - 1).
        EachBit(
            width, [&](size_t w) { return (current[w] ^ previous[w]) & scanned[1][w]; },
            [&](int x) {
                changes[1].push_back({slot[1][static_cast<size_t>(x)], y});
            });
        // Down and right: pixel (x, y) after (x - 1, y - 1), on the diagonal k = x - y, whose slot is
        // x + height - 1 - y.
        EachBit(
            width,
            [&](size_t w) {
                return (current[w] ^ WordMoved(previous, w)) &
                       WordFrom(scanned[2], static_cast<int>(64 * w) + height - 1 - y);
            },
            [&](int x) {
                const int k = x - y;
                if (x > 0) changes[2].push_back({slot[2][static_cast<size_t>(k + height - 1)], k >= 0 ? y : x});
            });
        // Up and right: pixel (x, y - 1) after (x - 1, y), on the diagonal k = x + y - height, whose
        // slot is x + y - 1.
        EachBit(
            width,
            [&](size_t w) {
                return (previous[w] ^ WordMoved(current, w)) & WordFrom(scanned[3], static_cast<int>(64 * w) + y - 1);
            },
            [&](int x) {
                const int k = x + y - height;
                if (x > 0) changes[3].push_back({slot[3][static_cast<size_t>(k + height - 1)], x - std::max(k, 0)});
            });
    }
    for (int axis = 1; axis < 4; ++axis) {
        // The changes of each line together, in order along it (the rows meet the lines up and right
        // from their ends).
        std::vector<int> begin(lines[axis].size() + 1, 0);
        for (const Change& c : changes[axis]) ++begin[static_cast<size_t>(c.line) + 1];
        for (size_t i = 1; i < begin.size(); ++i) begin[i] += begin[i - 1];
        std::vector<int> at(changes[axis].size()), fill(begin.begin(), begin.end() - 1);
        for (const Change& c : changes[axis]) at[static_cast<size_t>(fill[static_cast<size_t>(c.line)]++)] = c.at;
        for (size_t i = 0; i < lines[axis].size(); ++i) {
            int* from = at.data() + begin[i];
            int* to = at.data() + begin[i + 1];
            if (axis == 3) std::reverse(from, to);
            runsFrom(firstDark[axis][i] != 0, from, to, lines[axis][i].length);
            scan(axis, lines[axis][i]);
        }
    }
    std::vector<Edge> edges;
    for (int axis = 0; axis < 4; ++axis)
        for (int reversed = 0; reversed < 2; ++reversed) {
            for (Edge& e : Gather(starts[axis][reversed], true, axis, reversed, lineStep))
                edges.push_back(std::move(e));
            for (Edge& e : Gather(stops[axis][reversed], false, axis, reversed, lineStep))
                edges.push_back(std::move(e));
        }
    return edges;
}

// The picture `kFactor` times smaller, each pixel the mean of a block of kFactor x kFactor pixels
// (rounded half to even), as OpenCV's area resampling gives it. A side that is not a whole number
// of blocks is left to that resampling, whose blocks then overlap.
template <int kFactor>
cv::Mat Reduced(const cv::Mat& grey) {
    const cv::Size size(grey.cols / kFactor, grey.rows / kFactor);
    cv::Mat out;
    if (size.width * kFactor != grey.cols || size.height * kFactor != grey.rows) {
        cv::resize(grey, out, size, 0, 0, cv::INTER_AREA);
        return out;
    }
    out.create(size, CV_8U);
    // The columns of a row of blocks summed down its rows first.
    static_assert(kFactor * kFactor * 255 <= UINT16_MAX);
    constexpr int kArea = kFactor * kFactor;
    std::vector<uint16_t> columns(static_cast<size_t>(grey.cols));
    for (int y = 0; y < size.height; ++y) {
        uint16_t* __restrict c = columns.data();
        std::fill(columns.begin(), columns.end(), 0);
        for (int k = 0; k < kFactor; ++k) {
            const uint8_t* __restrict g = grey.ptr<uint8_t>(y * kFactor + k);
            for (int x = 0; x < grey.cols; ++x) c[x] = static_cast<uint16_t>(c[x] + g[x]);
        }
        uint8_t* o = out.ptr<uint8_t>(y);
        for (int x = 0; x < size.width; ++x) {
            int sum = 0;
            if constexpr (kFactor == 4) {
                // The four sums of a block in one word: the product's top lane is their total.
                uint64_t four;
                std::memcpy(&four, c + 4 * x, sizeof four);
                sum = static_cast<int>((four * 0x0001000100010001u) >> 48);
            } else {
                for (int j = 0; j < kFactor; ++j) sum += c[x * kFactor + j];
            }
            // Up past the half, and at the half to an even mean; without a branch, which texture
            // would send either way at random.
            const int whole = sum / kArea, rest = sum % kArea;
            o[x] = static_cast<uint8_t>(whole + (2 * rest + (whole & 1) > kArea));
        }
    }
    return out;
}

// The most pairs of start and stop edges that one search reads as a symbol's frame: the longest come
// first, and a picture full of bar-like marks is given up after so many, alike on any machine.
constexpr size_t kMostFrames = 48;

std::vector<Symbol> Find(const cv::Mat& grey, size_t most) {
    std::vector<Symbol> found;
    // Dark against the mean of a neighbourhood wide enough to hold the widest bars and a quiet zone.
    // It changes slowly: in a large picture it is taken a quarter the size.
    LocalMean mean;
    const int block = std::max(15, std::max(grey.cols, grey.rows) / 6) | 1;
    constexpr int kReduction = 4;
    if (grey.cols * grey.rows > 600 * 600 && block >= 8 * kReduction) {
        mean.reduction = kReduction;
        mean.mean = Reduced<kReduction>(grey);
        const int reduced = (block / kReduction) | 1;
        cv::blur(mean.mean, mean.mean, {reduced, reduced}, {-1, -1}, cv::BORDER_REPLICATE);
    } else {
        cv::blur(grey, mean.mean, {block, block}, {-1, -1}, cv::BORDER_REPLICATE);
    }
    const DarkMask mask(grey, mean);
    const int lineStep = grey.cols * grey.rows > 600 * 600 ? 2 : 1;
    std::vector<Edge> edges = PatternEdges(mask, lineStep);
    // Each start edge with the nearest stop edge ahead of it that the same lines crossed.
    struct Pair {
        const Edge* start;
        const Edge* stop;
        int columns;
        float weight;  // the length of the two edges found: the scan lines nearest square to the symbol find most
    };
    std::vector<Pair> pairs;
    for (const Edge& s : edges) {
        if (!s.start) continue;
        const Pair* best = nullptr;
        Pair candidate{};
        float nearest = 1e9f;
        for (const Edge& t : edges) {
            if (t.start || t.axis != s.axis || t.reversed != s.reversed) continue;
            if (std::abs(s.along.dot(t.along)) < 0.85f) continue;  // up to some 30 degrees of perspective
            const cv::Point2f middleS = s.point + s.along * ((s.low + s.high) / 2);
            const cv::Point2f middleT = t.point + t.along * ((t.low + t.high) / 2);
            // Side by side along their length. The scan lines that cross a turned symbol find the start
            // edge short of one end and the stop edge short of the other: the two need not overlap.
            const float shift = (t.point - s.point).dot(s.along);
            const float longer = std::max(s.high - s.low, t.high - t.low);
            if (std::min(s.high, shift + t.high) - std::max(s.low, shift + t.low) < -longer) continue;
            // Across the edges, and the module across them: the scan lines cross the symbol aslant.
            cv::Point2f across(s.along.y, -s.along.x);
            if (across.dot(s.reading) < 0) across = -across;
            const float distance = (middleT - middleS).dot(across);
            if (distance <= 0 || distance >= nearest) continue;
            const float module = (s.module + t.module) / 2 * across.dot(s.reading);
            const int columns =
                static_cast<int>(std::lround((distance / module - SymbolModules(0)) / kCodewordModules));
            if (columns < 1 || columns > kMostColumns) continue;
            nearest = distance;
            candidate = {&s, &t, columns, s.high - s.low + t.high - t.low};
            best = &candidate;
        }
        if (best) pairs.push_back(*best);
    }
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.weight > b.weight; });
    size_t frames = 0;
    for (const Pair& pair : pairs) {
        if (found.size() >= most || frames >= kMostFrames) break;
        const cv::Point2f middle = pair.start->point + pair.start->along * ((pair.start->low + pair.start->high) / 2) +
                                   pair.start->reading * (8 * pair.start->module);
        if (std::any_of(found.begin(), found.end(), [&](const Symbol& f) { return Inside(f.corners, middle); }))
            continue;
        // The first frame: the ends of the edges as the scan lines found them, which follow a symbol
        // sheared or in perspective; or, since the scan lines that cross a turned symbol find its
        // edges short of their ends, right angles to the longer edge.
        ++frames;
        const Edge& s = *pair.start;
        const Edge& t = *pair.stop;
        const std::array<cv::Point2f, 4> ends = {s.point + s.along * s.low, t.point + t.along * t.low,
                                                 t.point + t.along * t.high, s.point + s.along * s.high};
        // The scan lines crossed the edges aslant: square to them first.
        const bool aslant = std::abs(s.reading.dot(cv::Point2f(s.along.y, -s.along.x))) < 0.985f;
        const std::array<cv::Point2f, 4> square = FirstCorners(s, t);
        for (const auto& first : aslant ? std::array{square, ends} : std::array{ends, square}) {
            std::optional<Symbol> symbol = ReadSymbol(grey, mean, s, t, pair.columns, first);
            if (symbol) {
                found.push_back(std::move(*symbol));
                break;
            }
        }
    }
    // Start edges that began no symbol, as compact symbols: their width is where the rows from the
    // start pattern meet a light stretch wider than any space of the symbol.
    constexpr size_t kMostCompact = 16;
    size_t tried = 0;
    for (const Edge& s : edges) {
        if (!s.start || found.size() >= most || tried >= kMostCompact) continue;
        const cv::Point2f middle = s.point + s.along * ((s.low + s.high) / 2) + s.reading * (8 * s.module);
        if (std::any_of(found.begin(), found.end(), [&](const Symbol& f) { return Inside(f.corners, middle); }))
            continue;
        ++tried;
        cv::Point2f across(s.along.y, -s.along.x);
        if (across.dot(s.reading) < 0) across = -across;
        const float slant = across.dot(s.reading);
        // Along the rows, square to the edge: a scan line aslant would leave the symbol by its top.
        const float module = s.module * slant;
        std::vector<float> widths;  // modules
        for (const Hit& h : s.hits) {
            const float farthest = static_cast<float>(SymbolModules(kMostColumns, true)) * module;
            float lastDark = 0, light = 0;
            for (float k = kStartModules * module; k < farthest && light < 8 * module; k += 0.5f) {
                const cv::Point p(cvRound(h.outer.x + across.x * k), cvRound(h.outer.y + across.y * k));
                if (!cv::Rect(0, 0, grey.cols, grey.rows).contains(p)) break;
                if (mask.At(p))
                    lastDark = k, light = 0;
                else
                    light += 0.5f;
            }
            if (lastDark > 0) widths.push_back(lastDark / module);
        }
        if (widths.empty()) continue;
        std::nth_element(widths.begin(), widths.begin() + static_cast<ptrdiff_t>(widths.size() / 2), widths.end());
        const int guess =
            static_cast<int>(std::lround((widths[widths.size() / 2] - SymbolModules(0, true)) / kCodewordModules));
        for (int columns : {guess, guess - 1, guess + 1}) {
            if (columns < 1 || columns > kMostColumns) continue;
            // The right edge of the frame: the start edge moved across by the symbol's width.
            Edge stop = s;
            stop.start = false;
            stop.point = s.point + across * (static_cast<float>(SymbolModules(columns, true)) * module);
            if (std::optional<Symbol> symbol = ReadSymbol(grey, mean, s, stop, columns, FirstCorners(s, stop), true)) {
                found.push_back(std::move(*symbol));
                break;
            }
        }
    }
    return found;
}

}  // namespace

std::vector<Code2D> ReadPDF417(const TavoImage& source, const TavoROI* roi, const Priv_DataMatrixOptions& options) {
    const cv::Rect area = SearchArea(source, roi);
    std::vector<Code2D> codes;
    if (area.width < SymbolModules(1) || area.height < kLeastRows) return codes;
    const cv::Mat grey = source.View()(area);
    // Search modes 0 and -1 ask for every code in the picture, the others for the first.
    const size_t most = options.searchMode == 0 || options.searchMode == -1 ? 64 : 1;
    for (Symbol& s : Find(grey, most)) {
        Code2D code;
        code.type = kTavoBarcode2DTypePDF417;
        code.data = std::move(s.data);
        code.corners = s.corners;
        for (TavoPoint& p : code.corners) p.x += static_cast<float>(area.x), p.y += static_cast<float>(area.y);
        code.errors = s.errors, code.erasures = s.erasures;
        code.rows = s.rows, code.columns = s.columns;
        codes.push_back(std::move(code));
    }
    return codes;
}

}  // namespace hv
