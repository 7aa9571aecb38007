// Measurements of grey images: the centroid, linear averages, profiles along lines and region outlines,
// histograms, equalisation and quantification.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/analysis/analysis_common.h"
#include "libraries/hvvision/analysis/particle_measures.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/handle/handles.h"
#include "libraries/hvvision/image/calibration.h"
#include "libraries/hvvision/processing/processing.h"
#include "libraries/hvvision/region/contour.h"

namespace hv {

// Returns a float copy, which holds 8-bit and 16-bit values exactly, so that callers need just one
// pixel loop. Being a copy, it stays valid when a destination that is also the source is prepared
// later.
cv::Mat GreyValues(const TavoImage& image) {
    RequireType(image, {kTavoImageU8, kTavoImageI16, kTavoImageU16, kTavoImageSGL});
    cv::Mat values;
    image.View().convertTo(values, CV_32F);
    return values;
}

// Gives a report field its handle on first use and reuses it on later calls, so a report must
// start with a null field or a valid handle. The field is set only after the allocation has
// succeeded.
TavoHandle& NestedArray(TavoHandle*& field) {
    if (field == nullptr) {
        TavoHandle* made = nullptr;
        Require(tavoPrivHandleAllocate(&made) == kTavoHandleOk && made, kTavoErrorMemoryFull);
        field = made;
    }
    CheckHandle(*field);
    return *field;
}

template <class T>
void FillArray(TavoHandle& handle, const std::vector<T>& values) {
    ResizeHandle(handle, sizeof(T), static_cast<int32_t>(values.size()));
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!values.empty()) std::memcpy(handle.data, values.data(), values.size() * sizeof(T));
}
// The template's body is in this source file, so other files, such as the colour functions with
// their double and int32_t arrays, link against the instances made here. A new element type used
// elsewhere needs its own line.
template void FillArray(TavoHandle&, const std::vector<float>&);
template void FillArray(TavoHandle&, const std::vector<double>&);
template void FillArray(TavoHandle&, const std::vector<int32_t>&);
template void FillArray(TavoHandle&, const std::vector<TavoPoint>&);

// Byte values get the full 0 to 255 whatever they contain; other values get the lowest and highest
// found inside the mask. Without any pixel to look at the range is 0 to 0, and minMaxLoc is not
// called.
TavoRange WholeRange(const cv::Mat& values, const cv::Mat& mask) {
    if (values.depth() == CV_8U) return {0, 255};
    double low = 0, high = 0;
    if (!values.empty() && (mask.empty() || cv::countNonZero(mask) > 0))
        cv::minMaxLoc(values, &low, &high, nullptr, nullptr, mask);
    return {static_cast<float>(low), static_cast<float>(high)};
}

// Expects values as bytes or floats, since anything that is not CV_8U is read as float. Limits of
// 0 and 0 stand for the whole range. Pixels outside the range are left out of the counts and also
// of the area, mean and deviation.
void HistogramInto(Priv_HistogramReport& report, const cv::Mat& values, const cv::Mat& mask, int32_t classes,
                   float minimum, float maximum, bool integer) {
    // More classes than a float's 24-bit mantissa tells apart over any range cannot be filled; the
    // request is refused before its counts are made.
    constexpr int32_t kMostClasses = 1 << 24;
    Require(classes >= 1 && classes <= kMostClasses, kTavoErrorInvalidParameter);
    TavoRange range{minimum, maximum};
    if (minimum == 0 && maximum == 0) range = WholeRange(values, mask);
    Require(range.minimum <= range.maximum, kTavoErrorInvalidParameter);
    const double low = range.minimum, high = range.maximum;
    // Whole numbers include both ends, hence the + 1: 0 to 255 in 64 classes gives a width of 4,
    // and 255 falls into 255 / 4 = 63, the last class. For real values the width is the plain
    // difference divided by the classes.
    const double interval = integer ? (std::floor(high) - std::ceil(low) + 1) / classes : (high - low) / classes;
    const double start = integer ? std::ceil(low) : low;
    std::vector<int32_t> counts(static_cast<size_t>(classes), 0);
    double n = 0, sum = 0, squares = 0;
    auto classify = [&](double v, double weight) {
        if (v < low || v > high) return;
        // The width is 0 when a real-valued range has a single value; everything then goes into
        // the first class and no division takes place.
        int64_t k = interval > 0 ? static_cast<int64_t>(std::floor((v - start) / interval)) : 0;
        // A real value equal to the upper limit would land one past the end, so it is put into the
        // last class. With 0 to 1 in 10 classes, 1.0 gives 10 and becomes 9.
        k = std::clamp<int64_t>(k, 0, classes - 1);
        counts[static_cast<size_t>(k)] += static_cast<int32_t>(weight);
        // The weight lets one call stand for many equal pixels: value 10 seen 3 times adds 3 to
        // the number, 30 to the sum and 300 to the squares.
        n += weight, sum += v * weight, squares += v * v * weight;
    };
    if (!values.empty() && values.depth() == CV_8U) {
        // Bytes: one count per value first (the fast path of byte images), then into the classes.
        cv::Mat perValue;
        const int channels[] = {0};
        const int size[] = {256};
        // The upper bound of calcHist is exclusive, so 256 is needed for the value 255 to be
        // counted.
        const float span[] = {0, 256};
        const float* ranges[] = {span};
        cv::calcHist(&values, 1, channels, mask, perValue, 1, size, ranges);
        for (int v = 0; v < 256; ++v) {
            const float c = perValue.at<float>(v);
            if (c > 0) classify(v, c);
        }
    } else if (!values.empty()) {
        for (int y = 0; y < values.rows; ++y) {
            const float* row = values.ptr<float>(y);
            const uint8_t* inside = mask.empty() ? nullptr : mask.ptr<uint8_t>(y);
            for (int x = 0; x < values.cols; ++x)
                if (!inside || inside[x]) classify(row[x], 1);
        }
    }
    FillArray(NestedArray(report.counts), counts);
    report.range = range;
    report.startValue = static_cast<float>(start);
    report.interval = static_cast<float>(interval);
    report.area = static_cast<int32_t>(n);
    report.mean = n > 0 ? static_cast<float>(sum / n) : 0.0f;
    // The variance is the mean of the squares less the square of the mean. For nearly constant
    // values rounding can push it just below 0, which would make the root a NaN, so it is held at
    // 0.
    report.standardDeviation =
        n > 0 ? static_cast<float>(std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n)))) : 0.0f;
}

namespace {

// The labels of a U8, I16 or U16 mask placed over an image (its mask offset applied), as CV_32S.
cv::Mat LabelsFor(const TavoImage& image, const TavoImage* mask) {
    const TavoImage& checked = ImageArgument(mask);
    RequireType(checked, {kTavoImageU8, kTavoImageI16, kTavoImageU16});
    cv::Mat labels = cv::Mat::zeros(image.height, image.width, CV_32S);
    const TavoIntegerPoint offset = checked.maskOffset;
    // The part of the mask that lies over the image. A 10 pixel wide mask at offset -3 covers
    // image columns 0 to 6 and is read from its own column 3 on; image pixels it does not reach
    // keep label 0.
    const cv::Rect inImage =
        cv::Rect(offset.x, offset.y, checked.width, checked.height) & cv::Rect(0, 0, image.width, image.height);
    if (!inImage.empty()) {
        // The target part already has the right size and type, so convertTo writes into labels
        // itself instead of allocating a new matrix.
        checked.View()(cv::Rect(inImage.x - offset.x, inImage.y - offset.y, inImage.width, inImage.height))
            .convertTo(labels(inImage), CV_32S);
    }
    return labels;
}

struct Stats {
    double n = 0, sum = 0, squares = 0, low = 0, high = 0;
    double surface = 0;  // the pixels' real-world area, where it differs from pixel to pixel
    void Add(double v) {
        // The first sample sets both limits; starting from 0 would give a false minimum for
        // positive values and a false maximum for negative ones.
        if (n == 0) low = high = v;
        low = std::min(low, v), high = std::max(high, v);
        n += 1, sum += v, squares += v * v;
    }
    float Mean() const { return n > 0 ? static_cast<float>(sum / n) : 0.0f; }
    float Deviation() const {
        return n > 0 ? static_cast<float>(std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n)))) : 0.0f;
    }
};

// Fills a profile record and its points from the samples at the given pixels.
void FillProfile(const TavoImage& image, const std::vector<cv::Point>& pixels, Priv_LineProfileReport& report,
                 TavoHandle& points, bool lineBounds) {
    const cv::Mat values = GreyValues(image);
    std::vector<float> samples;
    std::vector<TavoPoint> coordinates;
    Stats stats;
    int left = 0, top = 0, right = 0, bottom = 0;
    for (size_t k = 0; k < pixels.size(); ++k) {
        const cv::Point& p = pixels[k];
        const float v = values.at<float>(p.y, p.x);
        samples.push_back(v);
        coordinates.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
        stats.Add(v);
        // The limits are pixel positions and the size is their difference, so a single pixel has a
        // rectangle of width and height 0.
        if (k == 0) left = right = p.x, top = bottom = p.y;
        left = std::min(left, p.x), right = std::max(right, p.x), top = std::min(top, p.y),
        bottom = std::max(bottom, p.y);
    }
    FillArray(NestedArray(report.samples), samples);
    FillArray(points, coordinates);
    (void)lineBounds;
    report.boundingRect = {static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left),
                           static_cast<float>(bottom - top)};
    report.pixelRange = {static_cast<float>(stats.low), static_cast<float>(stats.high)};
    report.mean = stats.Mean();
    report.standardDeviation = stats.Deviation();
    report.pixelCount = static_cast<int32_t>(samples.size());
}

// Lines, broken lines and free lines are profiled along themselves; closed shapes along their outline.
bool IsOpenContour(const TavoContour& contour) {
    return contour.kind == kTavoContourLine || contour.kind == kTavoContourBrokenLine ||
           contour.kind == kTavoContourFreeLine;
}

// The pixels of an open contour from its first vertex to its last, 8-connected, each vertex once;
// only those inside the image.
void AppendPath(const TavoImage& image, const TavoContour& contour, std::vector<cv::Point>& pixels) {
    const std::vector<TavoIntegerPoint>& v = contour.points;
    auto add = [&](cv::Point p) {
        // Vertices may lie outside the image. The path is followed there all the same, and its
        // pixels count again where it comes back in.
        if (image.Contains(p.x, p.y)) pixels.push_back(p);
    };
    // A single vertex makes no segment, so the loop below would give nothing for it.
    if (v.size() == 1) add({v[0].x, v[0].y});
    for (size_t i = 1; i < v.size(); ++i) {
        // The iterator covers both end points. A path (0,0), (3,0), (3,2) has segments of 4 and 3
        // pixels; leaving out the first pixel of the second gives 6 pixels, with the corner once.
        cv::LineIterator line(cv::Point(v[i - 1].x, v[i - 1].y), cv::Point(v[i].x, v[i].y), 8);
        for (int k = 0; k < line.count; ++k, ++line)
            if (k > 0 || i == 1) add(line.pos());  // a segment starts where the one before ended
    }
}

// Equalisation's output range: the given one, or for 0 to 0 the whole range (as for histograms).
TavoRange OutputRange(const cv::Mat& values, const cv::Mat& mask, float minimum, float maximum) {
    if (minimum == 0 && maximum == 0) return WholeRange(values, mask);
    Require(minimum <= maximum, kTavoErrorInvalidParameter);
    return {minimum, maximum};
}

}  // namespace
}  // namespace hv

using namespace hv;

// The centroid is the mean position weighted by the grey values: values 1 at column 0 and 3 at
// column 4 give 12 / 4 = 3. If the values add up to 0, the plain mean of the positions is used. A
// mask that leaves no pixel, or an image without any, is refused.
int32_t HV_CALL tavoCentroid(const TavoImage* image, TavoPoint* centroid, const TavoImage* mask) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        Require(centroid != nullptr, kTavoErrorInvalidParameter);
        const cv::Mat values = GreyValues(source), inside = MaskFor(source, mask);
        double mass = 0, mx = 0, my = 0, count = 0, cx = 0, cy = 0;
        for (int y = 0; y < values.rows; ++y) {
            const float* row = values.ptr<float>(y);
            const uint8_t* in = inside.empty() ? nullptr : inside.ptr<uint8_t>(y);
            for (int x = 0; x < values.cols; ++x) {
                if (in && !in[x]) continue;
                mass += row[x], mx += row[x] * x, my += row[x] * y;
                count += 1, cx += x, cy += y;
            }
        }
        Require(count > 0, kTavoErrorInvalidParameter);
        *centroid = mass != 0 ? TavoPoint{static_cast<float>(mx / mass), static_cast<float>(my / mass)}
                              : TavoPoint{static_cast<float>(cx / count), static_cast<float>(cy / count)};
        return 1;
    });
}

// Averages the grey values along columns, rows and both diagonal directions in one pass over the
// part of the rectangle inside the image. All four handles are required whatever the method asks
// for.
int32_t HV_CALL tavoPrivLinearAverages(const TavoImage* image, TavoRect rect, int32_t method, TavoHandle* columns,
                                       TavoHandle* rows, TavoHandle* rising, TavoHandle* falling) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        Require(method >= 1 && method <= 15, kTavoErrorInvalidParameter);
        for (TavoHandle* h : {columns, rows, rising, falling}) {
            Require(h != nullptr, kTavoErrorInvalidParameter);
            CheckHandle(*h);
        }
        Require(rect.width >= 0 && rect.height >= 0, kTavoErrorInvalidParameter);
        const cv::Mat values = GreyValues(source);
        const int64_t left = std::max<int64_t>(rect.left, 0), top = std::max<int64_t>(rect.top, 0);
        // The sum is made in 64 bits, because a large left edge plus a large width could overflow
        // 32 bits. A rectangle wholly outside the image ends up with a width or height of 0.
        const int64_t right = std::min<int64_t>(int64_t{rect.left} + rect.width, source.width);
        const int64_t bottom = std::min<int64_t>(int64_t{rect.top} + rect.height, source.height);
        const int w = static_cast<int>(std::max<int64_t>(0, right - left));
        const int h = static_cast<int>(std::max<int64_t>(0, bottom - top));
        // A w by h area has w + h - 1 diagonals in each direction: 3 by 2 has 4, with 1, 2, 2 and
        // 1 pixels. Each holds at least one pixel, so dividing by its count is defined. Without an
        // area all the sums are empty and nothing is divided.
        const size_t diagonals = w > 0 && h > 0 ? static_cast<size_t>(w + h - 1) : 0;
        std::vector<double> col(w > 0 && h > 0 ? w : 0), row(w > 0 && h > 0 ? h : 0), up(diagonals), down(diagonals);
        std::vector<int> upCount(diagonals), downCount(diagonals);
        for (int y = 0; y < h && w > 0; ++y) {
            const float* r = values.ptr<float>(static_cast<int>(top) + y) + left;
            for (int x = 0; x < w; ++x) {
                col[x] += r[x], row[y] += r[x];
                // Pixels with the same x + y lie on one diagonal that rises to the right, index 0
                // being the top-left corner.
                up[x + y] += r[x], ++upCount[x + y];                      // from the top-left corner
                // Pixels with the same x - y lie on one falling diagonal. Adding h - 1 makes the
                // index start at 0: with 3 by 2 pixels the bottom-left one gives 0 - 1 + 1 = 0 and
                // the top-right one 2 - 0 + 1 = 3.
                down[x - y + h - 1] += r[x], ++downCount[x - y + h - 1];  // from the bottom-left corner
            }
        }
        auto means = [](const std::vector<double>& sums, auto divisor) {
            std::vector<float> out(sums.size());
            for (size_t i = 0; i < sums.size(); ++i) out[i] = static_cast<float>(sums[i] / divisor(i));
            return out;
        };
        auto put = [&](int bit, TavoHandle* handle, std::vector<float> values) {
            // Averages that were not asked for are emptied, so no values of an earlier call remain
            // in their handles.
            FillArray(*handle, (method & bit) ? values : std::vector<float>());
        };
        put(kTavoLinearColumns, columns, means(col, [&](size_t) { return static_cast<double>(h); }));
        put(kTavoLinearRows, rows, means(row, [&](size_t) { return static_cast<double>(w); }));
        put(kTavoLinearRising, rising, means(up, [&](size_t i) { return static_cast<double>(upCount[i]); }));
        put(kTavoLinearFalling, falling, means(down, [&](size_t i) { return static_cast<double>(downCount[i]); }));
        return 1;
    });
}

int32_t HV_CALL tavoPrivLineProfile(const TavoImage* image, Priv_LineProfileReport* report, float x1, float y1,
                                    float x2, float y2, TavoHandle* points) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        Require(report != nullptr && points != nullptr, kTavoErrorInvalidParameter);
        CheckHandle(*points);
        const cv::Point a(static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1)));
        const cv::Point b(static_cast<int>(std::lround(x2)), static_cast<int>(std::lround(y2)));
        // Both ends must lie in the image.
        Require(source.Contains(a.x, a.y) && source.Contains(b.x, b.y), kTavoErrorInvalidParameter);
        // With both ends inside the image every pixel between them is inside too, so the pixels
        // need no test of their own. They run from the first end to the second.
        cv::LineIterator line(a, b, 8);
        std::vector<cv::Point> pixels;
        for (int k = 0; k < line.count; ++k, ++line) pixels.push_back(line.pos());
        FillProfile(source, pixels, *report, *points, true);
        // The rectangle spans the line from its start: its far corner is the end.
        report->boundingRect = {static_cast<float>(std::min(a.x, b.x)), static_cast<float>(std::min(a.y, b.y)),
                                static_cast<float>(std::abs(b.x - a.x)), static_cast<float>(std::abs(b.y - a.y))};
        return 1;
    });
}

// Joins the pixels of all external contours into one profile, in the order of the region. Other
// contours are passed over, and pixels shared by two contours are sampled for each.
int32_t HV_CALL tavoPrivROIProfile(const TavoImage* image, Priv_LineProfileReport* report, TavoHandle* points,
                                   const TavoROI* roi) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        Require(report != nullptr && points != nullptr, kTavoErrorInvalidParameter);
        CheckHandle(*points);
        const TavoROI& region = ROIArgument(roi);
        std::vector<cv::Point> pixels;
        for (const TavoContour* contour : region.contours) {
            if (contour->external == 0 || source.width == 0 || source.height == 0) continue;
            if (IsOpenContour(*contour)) {
                AppendPath(source, *contour, pixels);
                continue;
            }
            // Each closed contour gets a fresh mask, so shapes that touch or overlap keep their
            // own outlines. As the shape is cut off at the image border, its outline then runs
            // along that border.
            cv::Mat drawn = cv::Mat::zeros(source.height, source.width, CV_8U);
            DrawContour(drawn, *contour, 1);
            std::vector<std::vector<cv::Point>> outlines;
            // Every outline pixel is needed as a sample, so the chain is not reduced to its corner
            // points.
            cv::findContours(drawn, outlines, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
            for (const auto& outline : outlines) pixels.insert(pixels.end(), outline.begin(), outline.end());
        }
        FillProfile(source, pixels, *report, *points, false);
        return 1;
    });
}

int32_t HV_CALL tavoPrivHistogram(const TavoImage* image, Priv_HistogramReport* report, int32_t classes, float minimum,
                                  float maximum, const TavoImage* mask) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        Require(report != nullptr, kTavoErrorInvalidParameter);
        RequireType(source, {kTavoImageU8, kTavoImageI16, kTavoImageU16, kTavoImageSGL});
        const cv::Mat inside = MaskFor(source, mask);
        // Bytes are passed on unconverted, as HistogramInto recognises them by their depth and
        // then takes its fast path and the 0 to 255 range.
        const cv::Mat values = source.type == kTavoImageU8 ? source.View() : GreyValues(source);
        HistogramInto(*report, values, inside, classes, minimum, maximum, source.type != kTavoImageSGL);
        return 1;
    });
}

// Each pixel is replaced by the share of counted pixels in its class and the classes below,
// stretched over the output range. The result is built as floats first and reaches the destination
// after that, so source and destination may be the same image.
int32_t HV_CALL tavoPrivEqualize(TavoImage* destination, const TavoImage* source, const Priv_HistogramReport* histogram,
                                 float minimum, float maximum, const TavoImage* mask) {
    return Guarded(0, [&] {
        TavoImage& to = ImageArgument(destination);
        const TavoImage& from = ImageArgument(source);
        const cv::Mat values = GreyValues(from), inside = MaskFor(from, mask);
        const bool integer = from.type != kTavoImageSGL;
        // The histogram to equalise with: the given one when it holds counts, else the source's own.
        Priv_HistogramReport own{};
        // The source's own histogram is freed however the call ends.
        struct OwnCounts {
            Priv_HistogramReport& report;
            ~OwnCounts() {
                if (!report.counts) return;
                ReleaseHandle(*report.counts);
                FreeBlock(report.counts);
            }
        } ownCounts{own};
        const Priv_HistogramReport* used = histogram;
        // A histogram without counts is treated like none at all. In both cases one is made over
        // the source's whole range inside the mask.
        if (!used || !used->counts || used->counts->count == 0) {
            HistogramInto(own, from.type == kTavoImageU8 ? from.View() : values, inside, integer ? 256 : 1024, 0, 0,
                          integer);
            used = &own;
        }
        CheckHandle(*used->counts);
        const auto* counts = static_cast<const int32_t*>(used->counts->data);
        const int32_t classes = used->counts->count;
        std::vector<double> cumulative(static_cast<size_t>(classes));
        double total = 0;
        // Negative counts in a given histogram are taken as 0, so the cumulative counts never fall
        // and brighter classes never come out darker than lower ones.
        for (int32_t k = 0; k < classes; ++k) cumulative[k] = total += std::max(0, counts[k]);
        // A byte image is passed as bytes so that the default range is 0 to 255; its float copy
        // would give the lowest and highest value found instead.
        const TavoRange out = OutputRange(from.type == kTavoImageU8 ? from.View() : values, inside, minimum, maximum);
        cv::Mat result(values.size(), CV_32F);
        for (int y = 0; y < values.rows; ++y) {
            const float* in = values.ptr<float>(y);
            float* o = result.ptr<float>(y);
            for (int x = 0; x < values.cols; ++x) {
                int64_t k = used->interval > 0
                                ? static_cast<int64_t>(std::floor((in[x] - used->startValue) / used->interval))
                                : 0;
                // A given histogram may cover less than the image's values, so those below it use
                // the first class and those above it the last.
                k = std::clamp<int64_t>(k, 0, classes - 1);
                // Counts of 1, 1 and 2 add up to 1, 2 and 4, giving shares of 0.25, 0.5 and 1;
                // over 0 to 255 these become 63.75, 127.5 and 255. If nothing was counted, every
                // pixel gets the lower limit.
                const double share = total > 0 ? cumulative[static_cast<size_t>(k)] / total : 0;
                o[x] = static_cast<float>(out.minimum + (out.maximum - out.minimum) * share);
            }
        }
        PrepareLike(to, from);
        cv::Mat typed;
        result.convertTo(typed, to.View().type());
        cv::Mat target = to.View();
        StoreMasked(typed, from.View(), target, inside);
        return 1;
    });
}

// Measures the labelled regions of a mask one by one and all labelled pixels together. Without a
// mask the global record covers the whole image and the regions array is empty.
int32_t HV_CALL tavoPrivQuantify(const TavoImage* image, Priv_QuantifyReport* global, TavoHandle* regions,
                                 const TavoImage* mask) {
    return Guarded(0, [&] {
        const TavoImage& source = ImageArgument(image);
        Require(global != nullptr && regions != nullptr, kTavoErrorInvalidParameter);
        CheckHandle(*regions);
        const cv::Mat values = GreyValues(source);
        cv::Mat labels;
        int32_t count = 0;
        if (mask) {
            labels = LabelsFor(source, mask);
            double high = 0;
            if (!labels.empty()) cv::minMaxLoc(labels, nullptr, &high);
            // The highest label sets the number of records, so that label k is always record k -
            // 1. A label that does not occur still has its record, filled with zeros.
            count = static_cast<int32_t>(std::max(0.0, high));
            Require(count <= 65535, kTavoErrorInvalidParameter);
        }
        std::vector<Stats> perRegion(static_cast<size_t>(count));
        Stats all;
        // A learned calibration gives each pixel a real-world area of its own; a simple one the same
        // area, its pixel size, to every pixel.
        const PixelScale scale = ScaleOf(source, true);
        const bool perPixel =
            scale.calibration != nullptr && (scale.calibration->method == kTavoPerspectiveCalibration ||
                                             scale.calibration->method == kTavoNonlinearCalibration);
        for (int y = 0; y < values.rows; ++y) {
            const float* row = values.ptr<float>(y);
            const int32_t* label = labels.empty() ? nullptr : labels.ptr<int32_t>(y);
            for (int x = 0; x < values.cols; ++x) {
                // Pixels of label 0 or below belong to no region and are left out of the global
                // record as well. The test also keeps the index label - 1 from going negative.
                if (label && label[x] <= 0) continue;
                // The pixel is taken as the unit square around its centre, as the calibrated area
                // depends on where in the image it lies.
                const double area = perPixel ? scale.AreaOf(x - 0.5, y - 0.5, x + 0.5, y + 0.5) : 0;
                all.Add(row[x]), all.surface += area;
                if (label) perRegion[label[x] - 1].Add(row[x]), perRegion[label[x] - 1].surface += area;
            }
        }
        const double dx = scale.x, dy = scale.y;
        const double imageArea = static_cast<double>(source.width) * source.height;
        auto record = [&](const Stats& s) {
            Priv_QuantifyReport r{};
            r.mean = s.Mean();
            r.standardDeviation = s.Deviation();
            r.pixelRange = {static_cast<float>(s.low), static_cast<float>(s.high)};
            r.area = static_cast<int32_t>(s.n);
            // With one pixel size for the whole image the area follows from the count: 50 pixels
            // of 0.5 by 0.5 cover 12.5.
            r.surface = static_cast<float>(perPixel ? s.surface : s.n * dx * dy);
            // The share refers to the whole image, including pixels without a label: 50 pixels of
            // a 20 by 10 image are 25 percent.
            r.percent = imageArea > 0 ? static_cast<float>(100 * s.n / imageArea) : 0.0f;
            return r;
        };
        std::vector<Priv_QuantifyReport> out;
        for (const Stats& s : perRegion) out.push_back(record(s));
        const Priv_QuantifyReport whole = record(all);
        FillArray(*regions, out);  // after the global record is made: the two may share storage
        *global = whole;
        return 1;
    });
}
