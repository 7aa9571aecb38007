// Watershed zones of grey images, circles (also overlapping ones) in binary images, colour histograms,
// colour spectra and their matching.
#include <algorithm>
#include <cmath>
#include <queue>

#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/analysis/analysis_common.h"
#include "libraries/hvvision/analysis/hue_sectors.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/handle/handles.h"
#include "libraries/hvvision/processing/color.h"
#include "libraries/hvvision/processing/processing.h"
#include "libraries/hvvision/region/contour.h"

namespace hv {
namespace {

// The regional minima of values: plateaus from which no lower value can be reached, as labels.
int RegionalMinima(const cv::Mat& values, int connectivity, cv::Mat& labels) {
    // A plateau is a minimum when none of its pixels has a lower neighbour.
    cv::Mat eroded;
    // The element follows the connectivity: a square reaches the diagonal neighbours, a cross
    // leaves them out. Erosion, labelling and the neighbour loop below must agree on it, or a
    // pixel could be flat by one rule and lead down by another.
    const cv::Mat element = cv::getStructuringElement(connectivity == 8 ? cv::MORPH_RECT : cv::MORPH_CROSS, {3, 3});
    // Replicated borders repeat edge values already within reach, so the frame brings in no value
    // lower than the real neighbours.
    cv::erode(values, eroded, element, {-1, -1}, 1, cv::BORDER_REPLICATE);
    cv::Mat flat;
    cv::compare(values, eroded, flat, cv::CMP_EQ);  // no lower neighbour
    cv::Mat plateaus;
    // Two adjacent flat pixels have equal values, since the higher one would otherwise have a
    // lower neighbour; a component is thus a piece of one plateau. The count includes label 0, the
    // pixels that are not flat.
    const int count = cv::connectedComponents(flat, plateaus, connectivity, CV_32S);
    std::vector<uint8_t> minimum(static_cast<size_t>(count), 1);
    minimum[0] = 0;
    // A plateau pixel beside a lower pixel that is not on the plateau disqualifies the plateau; so does
    // a neighbour of equal value that is not flat (it leads down elsewhere).
    for (int y = 0; y < values.rows; ++y) {
        for (int x = 0; x < values.cols; ++x) {
            const int label = plateaus.at<int32_t>(y, x);
            if (label == 0 || !minimum[label]) continue;
            const float v = values.at<float>(y, x);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx == 0 && dy == 0) || (connectivity == 4 && dx != 0 && dy != 0)) continue;
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= values.cols || ny >= values.rows) continue;
                    // In a row 5 5 3 the first 5 is flat, but the second is not because it touches
                    // the 3. The first then meets an equal value under label 0 and its component
                    // is dropped, leaving the 3 as the minimum.
                    if (values.at<float>(ny, nx) == v && plateaus.at<int32_t>(ny, nx) != label) minimum[label] = 0;
                }
        }
    }
    // The surviving components are numbered from 1 without gaps and the rest become 0, which Flood
    // reads as not yet assigned. If component 2 of 4 is dropped, 1, 3 and 4 become 1, 2 and 3.
    std::vector<int32_t> renumber(static_cast<size_t>(count), 0);
    int next = 0;
    for (int l = 1; l < count; ++l)
        if (minimum[l]) renumber[l] = ++next;
    labels.create(values.size(), CV_32S);
    for (int y = 0; y < values.rows; ++y)
        for (int x = 0; x < values.cols; ++x) labels.at<int32_t>(y, x) = renumber[plateaus.at<int32_t>(y, x)];
    return next;
}

// Meyer's flooding: pixels are taken lowest first from the edges of the labelled zones; a pixel that
// borders two zones becomes part of the line between them (0).
void Flood(const cv::Mat& values, cv::Mat& labels, int connectivity) {
    // While flooding, a label is a zone (positive), untouched (0), waiting in the queue or settled
    // on a line. The last two are negative, so zone tests pass over them, and enqueue, which
    // accepts 0 alone, cannot queue a pixel twice.
    constexpr int32_t kQueued = -2, kLine = -1;
    struct Entry {
        float value;
        int64_t order;
        int x, y;
        // The priority queue hands out its greatest entry, so the comparison is reversed: lower
        // values come first, and equal values in the order they were queued. A plateau therefore
        // fills evenly from its edges instead of being swallowed by one zone.
        bool operator<(const Entry& o) const { return value != o.value ? value > o.value : order > o.order; }
    };
    std::priority_queue<Entry> queue;
    int64_t order = 0;
    auto neighbours = [&](int x, int y, auto&& visit) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dy == 0) || (connectivity == 4 && dx != 0 && dy != 0)) continue;
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < values.cols && ny < values.rows) visit(nx, ny);
            }
    };
    auto enqueue = [&](int x, int y) {
        int32_t& l = labels.at<int32_t>(y, x);
        if (l != 0) return;
        l = kQueued;
        queue.push({values.at<float>(y, x), order++, x, y});
    };
    for (int y = 0; y < values.rows; ++y)
        for (int x = 0; x < values.cols; ++x)
            if (labels.at<int32_t>(y, x) > 0) neighbours(x, y, enqueue);
    while (!queue.empty()) {
        const Entry e = queue.top();
        queue.pop();
        int32_t zone = 0;
        bool line = false;
        neighbours(e.x, e.y, [&](int nx, int ny) {
            const int32_t l = labels.at<int32_t>(ny, nx);
            if (l <= 0) return;
            if (zone == 0)
                zone = l;
            else if (l != zone)
                line = true;
        });
        labels.at<int32_t>(e.y, e.x) = line || zone == 0 ? kLine : zone;
        // Line pixels queue nothing. A pixel that touches lines but no zone is therefore never
        // reached, stays 0 and counts as line in the result.
        if (!line && zone != 0) neighbours(e.x, e.y, enqueue);
    }
    labels.setTo(0, labels < 0);
}

// Zones of a byte image are written as I16 to have room for numbers above 255; the other types are
// kept. The conversion saturates, so numbers beyond the type's maximum come out as that maximum.
// The type is worked out before Prepare, so it holds even if both arguments are the same image.
void WriteLabels(TavoImage& destination, const TavoImage& source, const cv::Mat& labels) {
    const int32_t type =
        source.type == kTavoImageSGL ? kTavoImageSGL : (source.type == kTavoImageU8 ? kTavoImageI16 : source.type);
    Prepare(destination, type, source.width, source.height);
    if (source.width == 0 || source.height == 0) return;
    cv::Mat out = destination.View();
    labels.convertTo(out, out.type());
}

// A colour image's three planes in a format, in 8-bit form (CIE values too, as floats).
std::vector<cv::Mat> ColorPlanes(const TavoImage& image, int32_t format, const TavoWhiteReference* white) {
    RequireType(image, {kTavoImageRGB32, kTavoImageHSL32});
    RequireFormat(format);
    // The copy lets the HSL conversion below work in place without changing the caller's image.
    cv::Mat rgb = image.View().clone();
    if (image.type == kTavoImageHSL32) HslToRgb(rgb, rgb);
    std::vector<cv::Mat> planes(3);
    // A white reference sends byte formats through the float path too, as RgbToBytes takes no such
    // argument.
    if (IsByteFormat(format) && white == nullptr) {
        cv::Mat bytes;
        RgbToBytes(rgb, bytes, format);
        if (bytes.empty()) return planes;  // an image without pixels has three empty planes
        std::vector<cv::Mat> channels;
        cv::split(bytes, channels);
        // The interleaved bytes hold the format's first component last, so the channels are taken
        // in reverse.
        planes = {channels[2], channels[1], channels[0]};
        return planes;
    }
    for (cv::Mat& p : planes) p.create(rgb.size(), CV_32F);
    for (int y = 0; y < rgb.rows; ++y) {
        for (int x = 0; x < rgb.cols; ++x) {
            const cv::Vec4b c = rgb.at<cv::Vec4b>(y, x);
            // The type needs its namespace here, because the bare name means this function.
            hv::ColorPlanes v = RgbToFormat(c[2], c[1], c[0], format, 0, white);
            // The CIE values are brought to the scale of bytes so that one histogram range fits
            // them: a lightness of 50 becomes 127.5, and an a or b value of -28 becomes 100.
            if (format == kTavoColorCIELab) v = {v[0] * 255 / 100, v[1] + 128, v[2] + 128};
            if (format == kTavoColorCIEXYZ) v = {v[0] * 255, v[1] * 255, v[2] * 255};
            for (int k = 0; k < 3; ++k) planes[k].at<float>(y, x) = static_cast<float>(v[k]);
        }
    }
    return planes;
}

int32_t ColorHistogram(const TavoImage* source, Priv_HistogramReport* p1, Priv_HistogramReport* p2,
                       Priv_HistogramReport* p3, int32_t classes, int32_t format, const TavoImage* mask,
                       const TavoWhiteReference* white) {
    const TavoImage& from = ImageArgument(source);
    Require(p1 && p2 && p3, kTavoErrorInvalidParameter);
    const cv::Mat inside = MaskFor(from, mask);
    const std::vector<cv::Mat> planes = ColorPlanes(from, format, white);
    Priv_HistogramReport* reports[] = {p1, p2, p3};
    for (int k = 0; k < 3; ++k) {
        const bool bytes = planes[k].depth() == CV_8U;
        // For byte planes the limits 0 and 0 ask HistogramInto for the whole range, 0 to 255, with
        // whole-number classes. Float planes get 0 to 255 spelled out, since their whole range
        // would be the values found, and the classes would shift from image to image.
        HistogramInto(*reports[k], planes[k], inside, classes, 0, bytes ? 0 : 255, bytes);
    }
    return 1;
}

}  // namespace

// An HSL image is passed on as its own view and an RGB one as a converted copy, so callers should
// only read the result. ColorSpectrum relies on the channel order light, saturation, hue.
cv::Mat HslOf(const TavoImage& image) {
    RequireType(image, {kTavoImageRGB32, kTavoImageHSL32});
    if (image.type == kTavoImageHSL32) return image.View();
    cv::Mat hsl;
    RgbToHsl(image.View(), hsl);
    return hsl;
}

// The colour spectrum of the pixels inside a mask: hue sectors for saturated pixels, then a dark and a
// light share for the others; the shares sum to 1 (all 0 without pixels).
std::vector<double> ColorSpectrum(const cv::Mat& hsl, const cv::Mat& inside, int sectors, int saturation) {
    std::vector<double> bins(static_cast<size_t>(sectors) + 2, 0.0);
    double n = 0;
    for (int y = 0; y < hsl.rows; ++y) {
        const cv::Vec4b* row = hsl.ptr<cv::Vec4b>(y);
        const uint8_t* in = inside.empty() ? nullptr : inside.ptr<uint8_t>(y);
        for (int x = 0; x < hsl.cols; ++x) {
            if (in && !in[x]) continue;
            const int hue = row[x][2], sat = row[x][1], light = row[x][0];
            // With 16 sectors a hue of 200 falls into 200 * 16 / 256 = 12, and 255 into 15, the
            // last. Unsaturated pixels go to bin 16 when light is below 128 and to bin 17
            // otherwise. A saturation of 0 sends every pixel to the hue sectors.
            const size_t bin = sat >= saturation ? static_cast<size_t>(hue * sectors / 256)
                                                 : static_cast<size_t>(sectors + (light >= 128 ? 1 : 0));
            bins[bin] += 1, n += 1;
        }
    }
    if (n > 0)
        for (double& b : bins) b /= n;
    return bins;
}

namespace {

cv::Mat ContourMask(const TavoImage& image, const TavoContour& contour) {
    cv::Mat mask = cv::Mat::zeros(image.height, image.width, CV_8U);
    DrawContour(mask, contour, 1);
    return mask;
}

}  // namespace
}  // namespace hv

using namespace hv;

// Each regional minimum seeds one zone, and Flood grows the zones over a float copy of the source
// until they meet. The zones count is the highest label; it is 0 for an image without pixels,
// where RegionalMinima and Flood are not called.
int32_t HV_CALL tavoWatershedTransform(TavoImage* destination, const TavoImage* source, int32_t connectivity8,
                                       int32_t* zones) {
    return Guarded(0, [&] {
        TavoImage& to = ImageArgument(destination);
        const TavoImage& from = ImageArgument(source);
        Require(zones != nullptr, kTavoErrorInvalidParameter);
        const cv::Mat values = GreyValues(from);
        cv::Mat markers;
        const int count = values.empty() ? 0 : RegionalMinima(values, connectivity8 != 0 ? 8 : 4, markers);
        if (count > 0)
            Flood(values, markers, connectivity8 != 0 ? 8 : 4);
        else
            markers = cv::Mat::zeros(values.size(), CV_32S);
        WriteLabels(to, from, markers);
        *zones = count;
        return 1;
    });
}

// Circles are found as peaks of the distance map, which holds each object pixel's distance to the
// nearest background pixel. Overlapping discs keep separate peaks, so they are told apart without
// being split first. The destination gets the discs numbered from 1 in the order of the report's
// records.
int32_t HV_CALL tavoPrivFindCircles(TavoImage* destination, const TavoImage* source, float minRadius, float maxRadius,
                                    TavoHandle* report, int32_t mode) {
    return Guarded(0, [&] {
        TavoImage& to = ImageArgument(destination);
        const TavoImage& from = ImageArgument(source);
        Require(report != nullptr, kTavoErrorInvalidParameter);
        CheckHandle(*report);
        RequireType(from, {kTavoImageU8, kTavoImageI16, kTavoImageU16});
        const cv::Mat objects = from.View() != 0;
        cv::Mat distance;
        if (!objects.empty()) cv::distanceTransform(objects, distance, cv::DIST_L2, cv::DIST_MASK_PRECISE);
        // Circle centres: the plateaus of the distance map's local maxima, largest first.
        struct Candidate {
            cv::Point2f center;
            float distance;
            int area;
        };
        std::vector<Candidate> candidates;
        if (!distance.empty()) {
            cv::Mat dilated, peaks;
            cv::dilate(distance, dilated, cv::Mat());
            // A pixel that equals the maximum of its 3 by 3 neighbourhood is a local peak.
            // Background areas pass this test as well with their distance of 0, so the next step
            // masks them out.
            cv::compare(distance, dilated, peaks, cv::CMP_GE);
            peaks &= objects;
            cv::Mat labels, stats, centres;
            const int n = cv::connectedComponentsWithStats(peaks, labels, stats, centres, 8, CV_32S);
            for (int l = 1; l < n; ++l) {
                const cv::Point2f c(static_cast<float>(centres.at<double>(l, 0)),
                                    static_cast<float>(centres.at<double>(l, 1)));
                const int px = stats.at<int32_t>(l, cv::CC_STAT_LEFT), py = stats.at<int32_t>(l, cv::CC_STAT_TOP);
                candidates.push_back({c, distance.at<float>(py, px), 0});
            }
        }
        // The order matters: the loop below drops peaks that lie inside a circle already accepted,
        // so the largest circle must come before the ridges within it.
        std::sort(candidates.begin(), candidates.end(),
                  [](const Candidate& a, const Candidate& b) { return a.distance > b.distance; });
        std::vector<Candidate> circles;
        for (const Candidate& c : candidates) {
            // A peak inside a circle already found is a ridge of that circle, not a circle of its own.
            bool inside = false;
            for (const Candidate& k : circles)
                inside = inside || std::hypot(c.center.x - k.center.x, c.center.y - k.center.y) < k.distance;
            if (inside) continue;
            // Distances run between pixel centres, so half a pixel is taken off before rounding:
            // 10.2 gives a radius of 10. Both radius limits are inclusive.
            const double radius = std::max(0.0, std::round(c.distance - 0.5));
            if (radius < minRadius || radius > maxRadius) continue;
            if (mode == 1) {
                // Circles also asks the disc to be the particle's: most of it must be object pixels.
                cv::Mat disc = cv::Mat::zeros(objects.size(), CV_8U);
                cv::circle(disc, cv::Point(cvRound(c.center.x), cvRound(c.center.y)), static_cast<int>(radius), 1, -1);
                // The disc is clipped at the image border, so the share refers to its visible
                // part. Of 200 drawn pixels at least 180 must belong to objects.
                const double all = cv::countNonZero(disc), covered = cv::countNonZero(disc & objects);
                if (all == 0 || covered < 0.9 * all) continue;
            }
            circles.push_back(c);
        }
        // The nucleus: the pixels within a pixel of the centre's distance value, around the centre.
        cv::Mat drawn = cv::Mat::zeros(objects.size(), CV_32S);
        std::vector<Priv_CircleReport> records;
        for (size_t i = 0; i < circles.size(); ++i) {
            const Candidate& c = circles[i];
            const int radius = static_cast<int>(std::round(c.distance - 0.5));
            cv::Mat disc = cv::Mat::zeros(objects.size(), CV_8U);
            cv::circle(disc, cv::Point(cvRound(c.center.x), cvRound(c.center.y)), radius, 1, -1);
            disc &= objects;
            // Where circles overlap, the later and smaller one overwrites the earlier, so shared
            // pixels carry the higher number. The counts in the records are taken from each
            // circle's own disc and do not depend on this.
            drawn.setTo(static_cast<int>(i + 1), disc);
            const int core = cv::countNonZero((distance >= c.distance - 1) & disc);
            records.push_back({{c.center.x, c.center.y}, radius, core});
        }
        ResizeHandle(*report, sizeof(Priv_CircleReport), static_cast<int32_t>(records.size()));
        std::copy(records.begin(), records.end(), static_cast<Priv_CircleReport*>(report->data));
        // The objects and distances are separate matrices by now, so preparing the destination
        // cannot disturb the search if it is also the source.
        Prepare(to, from.type, from.width, from.height);
        if (!drawn.empty()) {
            cv::Mat out = to.View();
            drawn.convertTo(out, out.type());
        }
        return 1;
    });
}

int32_t HV_CALL tavoPrivColorHistogram(const TavoImage* source, Priv_HistogramReport* plane1,
                                       Priv_HistogramReport* plane2, Priv_HistogramReport* plane3, int32_t classes,
                                       int32_t format, const TavoImage* mask) {
    return Guarded(0, [&] { return ColorHistogram(source, plane1, plane2, plane3, classes, format, mask, nullptr); });
}

int32_t HV_CALL tavoPrivColorHistogram3(const TavoImage* source, Priv_HistogramReport* plane1,
                                        Priv_HistogramReport* plane2, Priv_HistogramReport* plane3, int32_t classes,
                                        int32_t format, const TavoImage* mask, const TavoWhiteReference* white) {
    return Guarded(0, [&] { return ColorHistogram(source, plane1, plane2, plane3, classes, format, mask, white); });
}

// The spectrum has 16, 32 or 64 hue sectors for sensitivity 0, 1 or 2, plus the dark and light
// bins: 18, 34 or 66 values. tavoPrivMatchColorInformation recognises a spectrum by these lengths,
// so both must change together.
int32_t HV_CALL tavoPrivLearnColor(const TavoImage* source, const TavoROI* roi, int32_t sensitivity, int32_t saturation,
                                   TavoHandle* spectrum) {
    return Guarded(0, [&] {
        const TavoImage& from = ImageArgument(source);
        Require(sensitivity >= 0 && sensitivity <= 2 && saturation >= 0 && saturation <= 255 && spectrum,
                kTavoErrorInvalidParameter);
        CheckHandle(*spectrum);
        const cv::Mat hsl = HslOf(from);
        cv::Mat inside;
        if (roi) {
            inside = cv::Mat::zeros(from.height, from.width, CV_8U);
            // Contours are drawn in list order, external ones setting pixels and the others
            // clearing them, so a hole has to follow the outline it cuts. Without a region the
            // mask stays empty and the whole image is learned.
            for (const TavoContour* contour : ROIArgument(roi).contours)
                DrawContour(inside, *contour, contour->external != 0 ? 1 : 0);
        }
        FillArray(*spectrum, ColorSpectrum(hsl, inside, 16 << sensitivity, saturation));
        return 1;
    });
}

// Writes one score from 0 to 1000 for each external contour, or a single score for the whole image
// without a region. The spectrum does not record its saturation limit, so the caller must pass the
// one used for learning; otherwise pixels fall into different bins.
int32_t HV_CALL tavoPrivMatchColorInformation(const TavoImage* source, int32_t saturation, const TavoHandle* spectrum,
                                              const TavoROI* roi, TavoHandle* scores) {
    return Guarded(0, [&] {
        const TavoImage& from = ImageArgument(source);
        Require(spectrum && scores && saturation >= 0 && saturation <= 255, kTavoErrorInvalidParameter);
        CheckHandle(*spectrum);
        CheckHandle(*scores);
        const int32_t n = spectrum->count;
        Require(n == 18 || n == 34 || n == 66, kTavoErrorInvalidParameter);  // a learned spectrum
        const auto* learned = static_cast<const double*>(spectrum->data);
        const cv::Mat hsl = HslOf(from);
        std::vector<cv::Mat> parts;
        if (roi) {
            for (const TavoContour* contour : ROIArgument(roi).contours)
                if (contour->external != 0) parts.push_back(ContourMask(from, *contour));
        } else {
            // An empty mask makes ColorSpectrum take in every pixel.
            parts.push_back(cv::Mat());
        }
        std::vector<int32_t> out;
        for (const cv::Mat& part : parts) {
            const std::vector<double> found = ColorSpectrum(hsl, part, n - 2, saturation);
            double common = 0;
            // The score is the overlap of the two spectra. Shares of 0.5 and 0.5 against learned
            // ones of 0.75 and 0.25 have 0.5 + 0.25 = 0.75 in common and score 750. A contour
            // without pixels has all shares 0 and scores 0.
            for (int32_t i = 0; i < n; ++i) common += std::min(found[i], learned[i]);
            out.push_back(static_cast<int32_t>(std::lround(1000 * common)));
        }
        FillArray(*scores, out);
        return 1;
    });
}
