// Thresholds that find their own levels (five methods, any number of classes), local thresholds,
// multiple ranges, the magic wand and brightness, contrast and gamma.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/analysis/analysis_common.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/handle/handles.h"
#include "libraries/hvvision/processing/color.h"
#include "libraries/hvvision/processing/processing.h"

namespace hv {
namespace {

// Histogram size, cut search and lookup tables all share this number. It also sets the length a
// caller must supply: the automatic threshold functions below write this many entries into the
// caller's `table`.
constexpr int kBins = 256;
constexpr double kPi = 3.14159265358979323846;

// A histogram of 256 bins over an image's range: U8 images one bin a value, other grey images their
// own range (inside the mask) cut into 256.
struct Bins {
    std::vector<double> count = std::vector<double>(kBins, 0.0);
    // `low` is the lower edge of bin 0 and `width` the step between bins, both in pixel values.
    // `integer` later decides whether class limits are rounded to whole numbers.
    double low = 0, width = 1;
    bool integer = true;
    // Gives the lower edge of a bin, so bin 256 gives the upper end of the range. With low 100 and
    // width 2, bin 3 starts at 106.
    double ValueAt(double bin) const { return low + bin * width; }
};

// An empty mask counts every pixel; otherwise a zero mask byte leaves its pixel out of both the
// range and the counts.
Bins BinsOf(const TavoImage& image, const cv::Mat& mask) {
    Bins bins;
    bins.integer = image.type != kTavoImageSGL;
    const cv::Mat values = GreyValues(image);
    if (image.type == kTavoImageU8) {
        bins.low = 0, bins.width = 1;
    } else {
        const TavoRange range = WholeRange(values, mask);
        bins.low = range.minimum;
        // An I16 image running from 0 to 1000 gets bins 1000 / 256 = 3.90625 wide. The tiny floor
        // keeps the division below defined when all values are equal; they then all land in bin 0.
        bins.width = std::max((static_cast<double>(range.maximum) - range.minimum) / kBins, 1e-12);
        if (bins.integer) bins.width = std::max(bins.width, 1.0 / kBins);
    }
    for (int y = 0; y < values.rows; ++y) {
        const float* row = values.ptr<float>(y);
        const uint8_t* in = mask.empty() ? nullptr : mask.ptr<uint8_t>(y);
        for (int x = 0; x < values.cols; ++x) {
            if (in && !in[x]) continue;
            // The largest value divides out to exactly 256, one past the last bin, so the clamp
            // puts it in bin 255.
            const int b = std::clamp(static_cast<int>((row[x] - bins.low) / bins.width), 0, kBins - 1);
            bins.count[b] += 1;
        }
    }
    return bins;
}

// Sums over bins [a, b] for the criteria (the bin index stands for the value).
struct Prefix {
    // Running sums of the counts, of count times bin, of count times bin squared and of count
    // times its logarithm. Entry 0 is zero, so entry b + 1 less entry a covers bins a to b
    // inclusive, and any class cost built on them takes constant time.
    std::vector<double> n, s, ss, hl;
    explicit Prefix(const std::vector<double>& h)
        : n(h.size() + 1), s(h.size() + 1), ss(h.size() + 1), hl(h.size() + 1) {
        for (size_t i = 0; i < h.size(); ++i) {
            n[i + 1] = n[i] + h[i];
            s[i + 1] = s[i] + h[i] * i;
            ss[i + 1] = ss[i] + h[i] * i * static_cast<double>(i);
            // An empty bin adds 0, since zero times the logarithm of zero would give NaN and spoil
            // every later sum.
            hl[i + 1] = hl[i] + (h[i] > 0 ? h[i] * std::log(h[i]) : 0);
        }
    }
    double N(int a, int b) const { return n[b + 1] - n[a]; }
    double S(int a, int b) const { return s[b + 1] - s[a]; }
    // The within-class sum of squares.
    double Spread(int a, int b) const {
        // Worked out as the sum of squares less the squared sum over the count. One pixel in bin 2
        // and one in bin 4 give 20 - 36 / 2 = 2, the same as 1 + 1 about their mean of 3. An empty
        // class costs nothing.
        const double c = N(a, b);
        return c > 0 ? (ss[b + 1] - ss[a]) - S(a, b) * S(a, b) / c : 0;
    }
    // The class's entropy times -1 (so that all criteria are minimised).
    double NegativeEntropy(int a, int b) const {
        // Entropy is the logarithm of the count less the mean of h log h. Two bins of 3 pixels
        // give log 6 - log 3 = log 2, returned negated. An empty class gives 0 instead of dividing
        // by zero.
        const double c = N(a, b);
        return c > 0 ? -(std::log(c) - (hl[b + 1] - hl[a]) / c) : 0;
    }
};

// The cuts (the first bin of each class after the first) that minimise a sum of class costs.
template <class Cost>
std::vector<int> BestCuts(int classes, Cost&& cost) {
    // Dynamic programming: the best split of bins 0..j into k + 1 classes is the best split of
    // bins 0..i-1 into k classes plus one class from i to j. It tries every i, so the result is
    // the true minimum, at about classes times 256 squared / 2 calls of `cost`.
    const int L = kBins;
    const double inf = std::numeric_limits<double>::infinity();
    // best[k][j]: the least cost of bins 0..j in k + 1 classes.
    std::vector<std::vector<double>> best(classes, std::vector<double>(L, inf));
    // Remembers the first bin of the last class in each best split, which is all the walk back
    // needs.
    std::vector<std::vector<int>> from(classes, std::vector<int>(L, 0));
    for (int j = 0; j < L; ++j) best[0][j] = cost(0, j);
    for (int k = 1; k < classes; ++k) {
        // Starting j and i at k leaves at least one bin for each of the k earlier classes. Entries
        // with j below k stay infinite and are not read.
        for (int j = k; j < L; ++j) {
            for (int i = k; i <= j; ++i) {
                const double c = best[k - 1][i - 1] + cost(i, j);
                // The strict comparison keeps the lowest of several equal cuts. With pixels in
                // bins 10 and 200 alone and `Spread` as the cost, every cut from 11 to 200 costs 0
                // and 11 is kept.
                if (c < best[k][j]) best[k][j] = c, from[k][j] = i;
            }
        }
    }
    std::vector<int> cuts(static_cast<size_t>(classes - 1));
    int j = L - 1;
    // Walks back from the last class. If the third class starts at 170, the second ends at 169,
    // and `from[1][169]` then tells where the second starts. The cuts therefore come out in
    // ascending order.
    for (int k = classes - 1; k >= 1; --k) {
        cuts[k - 1] = from[k][j];
        j = from[k][j] - 1;
    }
    return cuts;
}

// The moment-preserving cut of bins [a, b] into two (the first bin of the upper class).
int MomentCut(const std::vector<double>& h, int a, int b) {
    // Finds two levels and their shares that keep the mean, mean square and mean cube of the bins,
    // then cuts where the lower share is used up. Equal counts in bins 2 and 6 give moments 4, 20
    // and 112, levels 2 and 6 and a lower share of 0.5, so the cut is bin 3.
    double n = 0, m1 = 0, m2 = 0, m3 = 0;
    for (int i = a; i <= b; ++i)
        n += h[i], m1 += h[i] * i, m2 += h[i] * i * i, m3 += h[i] * i * static_cast<double>(i) * i;
    if (n <= 0 || b <= a) return b;
    m1 /= n, m2 /= n, m3 /= n;
    const double cd = m2 - m1 * m1;
    // No variance means all the pixels share one bin, and the quotients below would divide by
    // zero.
    if (cd <= 0) return std::min(b, a + 1);
    // The two levels are the roots of z squared + c1 z + c0 = 0. In the example above c0 is 12 and
    // c1 is -8. Clamping the discriminant at zero stops rounding from producing the root of a
    // negative number.
    const double c0 = (m1 * m3 - m2 * m2) / cd, c1 = (m1 * m2 - m3) / cd;
    const double root = std::sqrt(std::max(0.0, c1 * c1 - 4 * c0));
    const double z0 = (-c1 - root) / 2, z1 = (-c1 + root) / 2;
    const double p0 = z1 != z0 ? (z1 - m1) / (z1 - z0) : 0.5;  // the share of the lower class
    // The lower class ends at the first bin whose cumulative share comes nearest the lower share, so
    // that a share met exactly at a gap between levels (but for rounding) cuts in the gap.
    double cumulative = 0, nearest = 2;
    int last = a;
    for (int i = a; i <= b; ++i) {
        cumulative += h[i] / n;
        const double distance = std::fabs(cumulative - p0);
        if (distance < nearest - 1e-12) nearest = distance, last = i;
    }
    // Holding the cut at b or below leaves the upper class at least one bin.
    return std::min(b, last + 1);
}

// Lloyd's iteration of class means over the histogram, from equal-count classes.
std::vector<int> ClusterCuts(const std::vector<double>& h, int classes) {
    // The prefix sums make each class mean a constant-time lookup, so an iteration costs time in
    // proportion to the number of classes, not of bins.
    const Prefix p(h);
    const double total = p.N(0, kBins - 1);
    std::vector<int> cuts(static_cast<size_t>(classes - 1));
    for (int k = 1; k < classes; ++k) {
        int i = 0;
        while (i < kBins - 1 && p.n[i + 1] < total * k / classes) ++i;
        // The clamp leaves room for k classes below the cut and the remaining ones above it.
        // Starting cuts may still coincide, for instance when one bin holds most of the pixels;
        // the sweep at the end of an iteration separates them.
        cuts[k - 1] = std::clamp(i + 1, k, kBins - (classes - k));
    }
    // Stops as soon as the cuts repeat; the limit bounds the work if they do not settle sooner.
    for (int iteration = 0; iteration < 256; ++iteration) {
        std::vector<int> next(cuts.size());
        for (int k = 0; k + 1 < classes; ++k) {
            // Bins a to b are the class below cut k and bins c to d the class above it. Both come
            // from the old cuts, so the order in which the new ones are worked out does not
            // matter.
            const int a = k == 0 ? 0 : cuts[k - 1], b = cuts[k] - 1, c = cuts[k],
                      d = k + 2 < classes ? cuts[k + 1] - 1 : kBins - 1;
            // An empty class has no mean, so the middle of its bins stands in and the cut can
            // still move.
            const double lower = p.N(a, b) > 0 ? p.S(a, b) / p.N(a, b) : (a + b) / 2.0;
            const double upper = p.N(c, d) > 0 ? p.S(c, d) / p.N(c, d) : (c + d) / 2.0;
            // The upper class starts just past the midpoint of the two means. Means 50 and 100
            // give midpoint 75 and cut 76, so bin 75 itself stays in the lower class.
            next[k] = static_cast<int>(std::floor((lower + upper) / 2)) + 1;
        }
        // Runs from left to right because each lower bound uses the cut just corrected. The upper
        // bound grows by one a step, so the lower bound cannot pass it, as `std::clamp` requires.
        // The cuts end up strictly increasing, with a bin for every class.
        for (int k = 0; k + 1 < classes; ++k)
            next[k] = std::clamp(next[k], k == 0 ? 1 : next[k - 1] + 1, kBins - (classes - 1 - k));
        if (next == cuts) break;
        cuts = next;
    }
    return cuts;
}

// Returns classes - 1 ascending cuts, each the first bin of its class. The first cut is at least 1
// and the last at most 255, so no class is without bins, though a class may be without pixels.
std::vector<int> CutsFor(const std::vector<double>& h, int classes, int method) {
    // More classes than bins could not each have a bin of their own, which `BestCuts` and the
    // clamps in `ClusterCuts` rely on.
    Require(classes >= 2 && classes <= kBins, kTavoErrorInvalidParameter);
    Require(method >= kTavoThresholdCluster && method <= kTavoThresholdInterVariance, kTavoErrorInvalidParameter);
    const Prefix p(h);
    switch (method) {
        case kTavoThresholdCluster:
            return ClusterCuts(h, classes);
        case kTavoThresholdEntropy:
            // Minimising the summed negative entropies picks the classes whose entropies add up to
            // the most.
            return BestCuts(classes, [&](int a, int b) { return p.NegativeEntropy(a, b); });
        case kTavoThresholdMetric:
            // The cost is the summed distance of the pixels from their class mean. Absolute
            // distances cannot be read from the prefix sums, so each call walks its bins, which
            // makes this method slower than the other searches.
            return BestCuts(classes, [&](int a, int b) {
                const double c = p.N(a, b);
                if (c <= 0) return 0.0;
                const double mean = p.S(a, b) / c;
                double d = 0;
                for (int i = a; i <= b; ++i) d += h[i] * std::fabs(i - mean);
                return d;
            });
        case kTavoThresholdMoments: {
            // Moment-preserving cuts: the class with the most pixels is cut until there are enough.
            std::vector<std::pair<int, int>> parts{{0, kBins - 1}};
            // Each pass replaces one part by two. The upper half goes in directly behind the
            // lower, so the parts stay in order and their starts can be read off as cuts.
            while (static_cast<int>(parts.size()) < classes) {
                size_t widest = 0;
                for (size_t i = 0; i < parts.size(); ++i)
                    if (parts[i].second > parts[i].first &&
                        (parts[widest].second == parts[widest].first ||
                         p.N(parts[i].first, parts[i].second) > p.N(parts[widest].first, parts[widest].second)))
                        widest = i;
                // This binding copies the pair, so b is still valid after `parts[widest]` is
                // overwritten and the vector grows.
                auto [a, b] = parts[widest];
                if (b <= a) break;
                const int cut = std::clamp(MomentCut(h, a, b), a + 1, b);
                parts[widest] = {a, cut - 1};
                parts.insert(parts.begin() + static_cast<long>(widest) + 1, {cut, b});
            }
            std::vector<int> cuts;
            for (size_t i = 1; i < parts.size(); ++i) cuts.push_back(parts[i].first);
            return cuts;
        }
        // The total spread of a histogram is fixed, so the least spread within classes is also the
        // greatest variance between them.
        default:
            return BestCuts(classes, [&](int a, int b) { return p.Spread(a, b); });
    }
}

// The value range of classes between cuts, in the image's values.
std::vector<TavoRange> ClassRanges(const Bins& bins, const std::vector<int>& cuts) {
    std::vector<TavoRange> ranges;
    std::vector<int> starts{0};
    // Bin 0 opens the first class and each cut opens the next, so n cuts give n + 1 ranges.
    starts.insert(starts.end(), cuts.begin(), cuts.end());
    for (size_t k = 0; k < starts.size(); ++k) {
        const int a = starts[k], b = k + 1 < starts.size() ? starts[k + 1] : kBins;
        // Neighbouring floating-point classes share an edge value. Both closed ranges hold it, and
        // `ApplyRanges` gives it to the upper class because the later range wins.
        double low = bins.ValueAt(a), high = bins.ValueAt(b);
        // Whole-number classes must not overlap. An edge at 7.8125 ends one class at 7 and starts
        // the next at 8. A class narrower than one unit may contain no whole number; its minimum
        // then exceeds its maximum and it holds no pixel.
        if (bins.integer) low = std::ceil(low), high = k + 1 < starts.size() ? std::ceil(high) - 1 : std::floor(high);
        if (k + 1 == starts.size() && !bins.integer) high = bins.ValueAt(kBins);
        ranges.push_back({static_cast<float>(low), static_cast<float>(high)});
    }
    return ranges;
}

// Each pixel's value after the ranges: the last range that holds it decides, else 0.
template <class Range>
cv::Mat ApplyRanges(const cv::Mat& values, const std::vector<Range>& ranges) {
    cv::Mat out = cv::Mat::zeros(values.size(), CV_32F);
    for (int y = 0; y < values.rows; ++y) {
        const float* in = values.ptr<float>(y);
        float* o = out.ptr<float>(y);
        for (int x = 0; x < values.cols; ++x) {
            // There is no early exit, so order matters: with 0 to 100 giving 1 and then 50 to 150
            // giving 2, a pixel of 75 becomes 2. Both ends are inclusive. A NaN pixel matches no
            // range and stays 0.
            for (const Range& r : ranges)
                if (in[x] >= r.minimum && in[x] <= r.maximum) o[x] = r.replace ? r.newValue : in[x];
        }
    }
    return out;
}
// Common form for the two public range layouts, so that one loop serves both. Without `replace` a
// pixel inside the range keeps its value and `newValue` is ignored.
struct Band {
    float minimum, maximum, newValue;
    bool replace;
};

void StoreInType(TavoImage& destination, const TavoImage& source, const cv::Mat& result, const cv::Mat& mask) {
    PrepareLike(destination, source);
    // An empty source still gets its destination prepared, but there is nothing to convert or
    // store.
    if (source.width == 0 || source.height == 0) return;
    cv::Mat typed;
    // The conversion rounds and saturates for whole-number types: a replacement of 300 is stored
    // in a U8 image as 255.
    result.convertTo(typed, OpenCvType(source.type));
    cv::Mat target = destination.View();
    StoreMasked(typed, source.View(), target, mask);
}

// The output of brightness, contrast and gamma for a value on the byte scale (0 to 255), unrounded.
double Tone(double v, const Priv_BCGOptions& o) {
    // Contrast is an angle in degrees whose tangent is the slope, so it must stay clear of 90
    // either way, where the tangent has no finite value.
    Require(o.contrast > -90 && o.contrast < 90 && o.gamma > 0, kTavoErrorInvalidParameter);
    // The line turns about 128. Brightness 128 with contrast 45 leaves values as they are: 200
    // gives 128 + 1 * 72 = 200.
    double y = o.brightness + std::tan(o.contrast * kPi / 180) * (v - 128);
    // Must come before the power, since a negative base with a fractional exponent gives NaN.
    y = std::clamp(y, 0.0, 255.0);
    // Gamma leaves 0 and 255 fixed and bends what lies between: at gamma 2, 127.5 becomes 255 *
    // 0.25 = 63.75.
    return 255 * std::pow(y / 255, o.gamma);
}
uint8_t ToneOf(int v, const Priv_BCGOptions& o) { return cv::saturate_cast<uint8_t>(Tone(v, o)); }

// The range that the byte scale stands for in an image of another grey type: the whole range of the
// 16-bit types, the image's own for floating-point images.
std::pair<double, double> ToneRange(const TavoImage& image) {
    if (image.type == kTavoImageI16) return {-32768, 32767};
    if (image.type == kTavoImageU16) return {0, 65535};
    // Taken over the whole image without regard to any mask, so pixels outside the mask still
    // influence the curve. An empty image gives 0 and 0.
    double low = 0, high = 0;
    if (image.width > 0 && image.height > 0) cv::minMaxLoc(image.View(), &low, &high);
    return {low, high};
}
cv::Mat ToneTable(const Priv_BCGOptions& o) {
    cv::Mat table(1, 256, CV_8U);
    for (int v = 0; v < 256; ++v) table.at<uint8_t>(v) = ToneOf(v, o);
    return table;
}

}  // namespace
}  // namespace hv

using namespace hv;

int32_t HV_CALL tavoBCGTransform(TavoImage* destination, const TavoImage* source, const Priv_BCGOptions* options,
                                 const TavoImage* mask) {
    return Guarded(0, [&] {
        TavoImage& to = ImageArgument(destination);
        const TavoImage& from = ImageArgument(source);
        Require(options != nullptr, kTavoErrorInvalidParameter);
        RequireType(from, {kTavoImageU8, kTavoImageI16, kTavoImageU16, kTavoImageSGL});
        // The table is built even for types that do not use it, so the option checks inside `Tone`
        // run for every image, empty ones included.
        const cv::Mat inside = MaskFor(from, mask), table = ToneTable(*options);
        cv::Mat result;
        if (from.width > 0 && from.height > 0 && from.type == kTavoImageU8) {
            cv::LUT(from.View(), table, result);
        } else if (from.width > 0 && from.height > 0) {
            // Other grey types: their range is laid on the byte scale and the curve applied there.
            const auto [low, high] = ToneRange(from);
            // A constant image has no span; 1 avoids dividing by zero.
            const double span = high > low ? high - low : 1;
            cv::Mat values = GreyValues(from);
            // Each value goes to the byte scale, through the curve and back. In a U16 image one
            // byte step is 65535 / 255 = 257 values, so 32896 is treated as 128.
            for (int y = 0; y < values.rows; ++y) {
                float* row = values.ptr<float>(y);
                for (int x = 0; x < values.cols; ++x)
                    row[x] = static_cast<float>(low + Tone((row[x] - low) * 255 / span, *options) * span / 255);
            }
            values.convertTo(result, OpenCvType(from.type));
        }
        // The result already sits in its own matrix, so preparing the destination cannot disturb
        // the values it was computed from.
        PrepareLike(to, from);
        if (result.empty()) return 1;
        cv::Mat target = to.View();
        StoreMasked(result, from.View(), target, inside);
        return 1;
    });
}

int32_t HV_CALL tavoColorBCGTransform(TavoImage* destination, const TavoImage* source, const Priv_BCGOptions* red,
                                      const Priv_BCGOptions* green, const Priv_BCGOptions* blue,
                                      const TavoImage* mask) {
    return Guarded(0, [&] {
        TavoImage& to = ImageArgument(destination);
        const TavoImage& from = ImageArgument(source);
        Require(red && green && blue, kTavoErrorInvalidParameter);
        RequireType(from, {kTavoImageRGB32, kTavoImageHSL32});
        const cv::Mat inside = MaskFor(from, mask);
        // HSL images are adjusted in red, green and blue and written back as HSL.
        cv::Mat rgb = from.View();
        // The conversion goes into a new matrix, so the source pixels are not overwritten. Empty
        // images skip it.
        if (from.type == kTavoImageHSL32 && !rgb.empty()) {
            cv::Mat converted;
            HslToRgb(rgb, converted);
            rgb = converted;
        }
        // Library RGB values hold blue in byte 0, green in 1, red in 2.
        cv::Mat table(1, 256, CV_8UC4);
        const cv::Mat b = ToneTable(*blue), g = ToneTable(*green), r = ToneTable(*red);
        // `cv::LUT` applies channel c of the table to channel c of the pixel, so the order here
        // must match the byte order. The fourth entry is a placeholder.
        for (int v = 0; v < 256; ++v)
            table.at<cv::Vec4b>(v) = {b.at<uint8_t>(v), g.at<uint8_t>(v), r.at<uint8_t>(v), 0};
        cv::Mat result;
        if (from.width > 0 && from.height > 0) {
            cv::LUT(rgb, table, result);
            if (from.type == kTavoImageHSL32) {
                cv::Mat converted;
                RgbToHsl(result, converted);
                result = converted;
            }
            // The fourth byte passes unchanged.
            std::vector<cv::Mat> in, out;
            // The table has set the fourth byte to 0, so it is taken again from the untouched
            // source. This has to follow the conversion back to HSL, which replaces the whole
            // result.
            cv::split(from.View(), in);
            cv::split(result, out);
            out[3] = in[3];
            cv::merge(out, result);
        }
        PrepareLike(to, from);
        if (result.empty()) return 1;
        cv::Mat target = to.View();
        StoreMasked(result, from.View(), target, inside);
        return 1;
    });
}

int32_t HV_CALL tavoMagicWand(TavoImage* destination, const TavoImage* source, TavoIntegerPoint seed, float tolerance,
                              int32_t connectivity8, float replacement) {
    return Guarded(0, [&] {
        TavoImage& to = ImageArgument(destination);
        const TavoImage& from = ImageArgument(source);
        // Written as `tolerance >= 0`, the check also turns away NaN.
        Require(from.Contains(seed.x, seed.y) && tolerance >= 0, kTavoErrorInvalidParameter);
        cv::Mat values = GreyValues(from);
        // `cv::floodFill` wants a mask one pixel larger on every side, so image pixel (x, y) lies
        // at (x + 1, y + 1). It must start at zero, because nonzero mask pixels block the fill.
        cv::Mat region = cv::Mat::zeros(from.height + 2, from.width + 2, CV_8U);
        // The fixed range compares each pixel with the seed and not with its neighbour: seed 100
        // and tolerance 10 accept 90 to 110, and a slow ramp cannot carry the fill further. The
        // fill goes to the mask alone, with the value 1 held in the bits from 8 up.
        const int flags = (connectivity8 != 0 ? 8 : 4) | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (1 << 8);
        cv::floodFill(values, region, cv::Point(seed.x, seed.y), cv::Scalar(0), nullptr, cv::Scalar(tolerance),
                      cv::Scalar(tolerance), flags);
        Prepare(to, kTavoImageU8, from.width, from.height);
        const uint8_t value = cv::saturate_cast<uint8_t>(replacement);
        cv::Mat target = to.View();
        target.setTo(0);
        // The rectangle cuts off the mask's border so that region and target have the same size.
        target.setTo(value, region(cv::Rect(1, 1, from.width, from.height)));
        return 1;
    });
}

int32_t HV_CALL tavoMultithreshold(TavoImage* destination, const TavoImage* source, const TavoThresholdData* ranges,
                                   int32_t count) {
    return Guarded(0, [&] {
        TavoImage& to = ImageArgument(destination);
        const TavoImage& from = ImageArgument(source);
        Require(count >= 1 && ranges != nullptr, kTavoErrorInvalidParameter);
        std::vector<Band> bands;
        // The bands keep the caller's order, which decides between overlapping ranges.
        for (int32_t i = 0; i < count; ++i)
            bands.push_back({ranges[i].minimum, ranges[i].maximum, ranges[i].newValue, ranges[i].replace != 0});
        StoreInType(to, from, ApplyRanges(GreyValues(from), bands), cv::Mat());
        return 1;
    });
}

int32_t HV_CALL tavoPrivMultiThreshold2(const TavoImage* source, TavoImage* destination, const TavoHandle* ranges) {
    return Guarded(0, [&] {
        const TavoImage& from = ImageArgument(source);
        TavoImage& to = ImageArgument(destination);
        Require(ranges != nullptr, kTavoErrorInvalidParameter);
        CheckHandle(*ranges);
        // The element size is checked before the cast, as indexing with another size would read
        // across element boundaries.
        Require(ranges->count >= 1 && ranges->elementSize == sizeof(Priv_MultiThresholdData),
                kTavoErrorInvalidParameter);
        const auto* items = static_cast<const Priv_MultiThresholdData*>(ranges->data);
        std::vector<Band> bands;
        for (int32_t i = 0; i < ranges->count; ++i)
            bands.push_back(
                {items[i].range.minimum, items[i].range.maximum, items[i].newValue, items[i].doReplacement != 0});
        StoreInType(to, from, ApplyRanges(GreyValues(from), bands), cv::Mat());
        return 1;
    });
}

int32_t HV_CALL tavoPrivAutoBThreshold(const TavoImage* source, int32_t method, int16_t* table, int32_t* threshold) {
    return Guarded(0, [&] {
        const TavoImage& from = ImageArgument(source);
        Require(table != nullptr && threshold != nullptr, kTavoErrorInvalidParameter);
        const Bins bins = BinsOf(from, cv::Mat());
        // The cut is the first bin of the upper class. Its lower edge, rounded up, becomes the
        // threshold; the 1e-9 taken off first stops an edge of 100 that carries a tiny rounding
        // excess from becoming 101.
        const int cut = CutsFor(bins.count, 2, method)[0];
        // Indexed by bin, which equals the pixel value for U8 images; for other types the bins
        // divide the image's own range.
        for (int k = 0; k < kBins; ++k) table[k] = k >= cut ? 1 : 0;
        *threshold = static_cast<int32_t>(std::ceil(bins.ValueAt(cut) - 1e-9));
        return 1;
    });
}

int32_t HV_CALL tavoPrivAutoMThreshold(const TavoImage* source, int32_t classes, TavoThresholdData* ranges,
                                       int16_t* table) {
    return Guarded(0, [&] {
        const TavoImage& from = ImageArgument(source);
        Require(table != nullptr && ranges != nullptr, kTavoErrorInvalidParameter);
        const Bins bins = BinsOf(from, cv::Mat());
        // The class count is checked in this call, before anything is written to the caller's
        // arrays. `ranges` needs room for `classes` entries.
        const std::vector<int> cuts = CutsFor(bins.count, classes, kTavoThresholdInterVariance);
        const std::vector<TavoRange> found = ClassRanges(bins, cuts);
        for (int32_t k = 0; k < classes; ++k)
            ranges[k] = {found[k].minimum, found[k].maximum, static_cast<float>(k), 1};
        int16_t cls = 0;
        // The class number moves forward only, which works because the cuts ascend. Cuts 80 and
        // 170 give class 0 for bins 0 to 79, 1 up to 169 and 2 from there on.
        for (int k = 0; k < kBins; ++k) {
            while (cls < static_cast<int>(cuts.size()) && k >= cuts[cls]) ++cls;
            table[k] = cls;
        }
        return 1;
    });
}

int32_t HV_CALL tavoPrivAutoThreshold(TavoImage* destination, const TavoImage* source, int32_t classes, int32_t method,
                                      TavoHandle* ranges, const TavoImage* mask) {
    return Guarded(0, [&] {
        TavoImage& to = ImageArgument(destination);
        const TavoImage& from = ImageArgument(source);
        Require(ranges != nullptr, kTavoErrorInvalidParameter);
        CheckHandle(*ranges);
        const cv::Mat inside = MaskFor(from, mask);
        // Only pixels inside the mask shape the classes.
        const Bins bins = BinsOf(from, inside);
        const std::vector<TavoRange> found = ClassRanges(bins, CutsFor(bins.count, classes, method));
        std::vector<Band> bands;
        for (size_t k = 0; k < found.size(); ++k)
            bands.push_back({found[k].minimum, found[k].maximum, static_cast<float>(k), true});
        // The last class reaches the largest value, whatever the rounding of the bins.
        bands.back().maximum = std::numeric_limits<float>::max();
        // The lowest class is opened downwards in the same way. These wider limits serve the
        // labelling alone; the handle receives the ranges as found.
        bands.front().minimum = -std::numeric_limits<float>::max();
        ResizeHandle(*ranges, sizeof(Priv_MultiThresholdData), static_cast<int32_t>(found.size()));
        // The pointer is fetched after the resize, so that it refers to storage with room for
        // every class.
        auto* items = static_cast<Priv_MultiThresholdData*>(ranges->data);
        for (size_t k = 0; k < found.size(); ++k) items[k] = {found[k], static_cast<float>(k), 1};
        // Pixels become their class numbers. With at most 256 classes the largest is 255, which
        // fits even a U8 image.
        StoreInType(to, from, ApplyRanges(GreyValues(from), bands), inside);
        return 1;
    });
}

namespace hv {
namespace {

// The mean of each pixel's window of values mirrored at the borders (`cv::BORDER_REFLECT`, which
// repeats every 2 n values along a side of n). A window longer than that period holds whole periods,
// whose sums do not depend on where the window stands, and the rest: so any window costs what one of at
// most the period does, and a caller's window of any size is exact.
cv::Mat MirroredWindowMean(const cv::Mat& values, cv::Size window) {
    // The image must not be empty, since the period is used as a divisor below; the caller tests
    // for that first.
    const int periodX = 2 * values.cols, periodY = 2 * values.rows;
    if (window.width <= periodX && window.height <= periodY) {
        cv::Mat mean;
        cv::boxFilter(values, mean, CV_32F, window, cv::Point(-1, -1), true, cv::BORDER_REFLECT);
        return mean;
    }
    // Along x: the rest of the window, plus whole periods of each row (twice the row's sum each).
    const int64_t periodsX = (int64_t{window.width} - 1) / periodX, periodsY = (int64_t{window.height} - 1) / periodY;
    const int restX = static_cast<int>(window.width - periodsX * periodX);
    const int restY = static_cast<int>(window.height - periodsY * periodY);
    cv::Mat sums;
    cv::boxFilter(values, sums, CV_64F, {restX, 1}, cv::Point(-1, -1), false, cv::BORDER_REFLECT);
    cv::Mat rows;
    cv::reduce(values, rows, 1, cv::REDUCE_SUM, CV_64F);
    for (int y = 0; y < sums.rows; ++y) sums.row(y) += 2.0 * static_cast<double>(periodsX) * rows.at<double>(y);
    // Along y, over those sums.
    cv::Mat both;
    cv::boxFilter(sums, both, CV_64F, {1, restY}, cv::Point(-1, -1), false, cv::BORDER_REFLECT);
    cv::Mat columns;
    cv::reduce(sums, columns, 0, cv::REDUCE_SUM, CV_64F);
    for (int x = 0; x < both.cols; ++x) both.col(x) += 2.0 * static_cast<double>(periodsY) * columns.at<double>(x);
    cv::Mat mean;
    both.convertTo(mean, CV_32F, 1.0 / (static_cast<double>(window.width) * window.height));
    return mean;
}

}  // namespace
}  // namespace hv

int32_t HV_CALL tavoLocalThreshold(TavoImage* destination, const TavoImage* source, int32_t windowWidth,
                                   int32_t windowHeight, int32_t method, double deviationWeight, int32_t objects,
                                   float replaceValue) {
    return Guarded(0, [&] {
        TavoImage& to = ImageArgument(destination);
        const TavoImage& from = ImageArgument(source);
        // Both choices are limited to 0 and 1. `objects` set to 1 looks for dark objects on a
        // lighter background, 0 for bright ones.
        Require(windowWidth >= 1 && windowHeight >= 1 && (method == 0 || method == 1) && (objects == 0 || objects == 1),
                kTavoErrorInvalidParameter);
        const cv::Mat values = GreyValues(from);
        const bool dark = objects == 1;
        cv::Mat result = cv::Mat::zeros(values.size(), CV_8U);
        // Rounded and saturated to a byte, because the output is U8 whatever the source type.
        const uint8_t on = cv::saturate_cast<uint8_t>(replaceValue);
        if (!values.empty()) {
            const cv::Size window(windowWidth, windowHeight);
            const cv::Mat mean = MirroredWindowMean(values, window);
            if (method == kTavoLocalNiblack) {
                // Niblack: the local mean moved by a share of the local deviation.
                cv::Mat squares;
                // The local variance is the mean of the squares less the square of the mean, so a
                // second window mean is enough.
                cv::multiply(values, values, squares);
                const cv::Mat meanSquares = MirroredWindowMean(squares, window);
                const float k = static_cast<float>(deviationWeight);
                for (int y = 0; y < values.rows; ++y) {
                    const float *v = values.ptr<float>(y), *m = mean.ptr<float>(y), *q = meanSquares.ptr<float>(y);
                    uint8_t* o = result.ptr<uint8_t>(y);
                    for (int x = 0; x < values.cols; ++x) {
                        // In flat windows rounding can leave the difference slightly below zero,
                        // and its root would be NaN.
                        const float deviation = std::sqrt(std::max(0.0f, q[x] - m[x] * m[x]));
                        // With mean 100, deviation 10 and weight 0.2, dark objects lie below 98
                        // and bright ones above 102. The comparisons are strict, so a pixel equal
                        // to the mean of a flat window stays off.
                        o[x] = dark ? (v[x] < m[x] - k * deviation ? on : 0) : (v[x] > m[x] + k * deviation ? on : 0);
                    }
                }
            } else {
                // The background (the local mean) taken away, then one threshold between the classes.
                cv::Mat corrected = values - mean;
                // The differences from the mean can be negative and fractional, so they get a
                // histogram over their own range, and the floor on `width` covers the case where
                // they are all equal.
                double low = 0, high = 0;
                cv::minMaxLoc(corrected, &low, &high);
                std::vector<double> h(kBins, 0.0);
                const double width = std::max((high - low) / kBins, 1e-12);
                for (int y = 0; y < corrected.rows; ++y) {
                    const float* c = corrected.ptr<float>(y);
                    for (int x = 0; x < corrected.cols; ++x)
                        h[std::clamp(static_cast<int>((c[x] - low) / width), 0, kBins - 1)] += 1;
                }
                // Turns the cut back into a difference: low -20 and high 236 give bins 1 wide, so
                // cut 30 means level 10. `deviationWeight` plays no part in this method.
                const double level = low + CutsFor(h, 2, kTavoThresholdInterVariance)[0] * width;
                for (int y = 0; y < corrected.rows; ++y) {
                    const float* c = corrected.ptr<float>(y);
                    uint8_t* o = result.ptr<uint8_t>(y);
                    for (int x = 0; x < corrected.cols; ++x) o[x] = (dark ? c[x] < level : c[x] >= level) ? on : 0;
                }
            }
        }
        Prepare(to, kTavoImageU8, from.width, from.height);
        if (!values.empty()) result.copyTo(to.View());
        return 1;
    });
}
