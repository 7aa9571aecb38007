// Golden-template inspection. Learning keeps a good part's pixels with the template image, with the
// pixels its mask leaves in and the template's own edges. Comparing places the template in the
// inspection image (position of its origin, angle, scale), optionally registers it there in
// perspective from matched patches, optionally matches the brightness of the inspected pixels to the
// template's, and marks the pixels that are brighter or darker than the template by more than the
// thresholds, leaving out a band around the template's edges. The defect images take the size of
// the inspection image.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/analysis/analysis_common.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/files/codec.h"
#include "libraries/hvvision/files/vision_info_sections.h"
#include "libraries/hvvision/processing/processing.h"

namespace hv {
namespace {

constexpr double kPi = 3.14159265358979323846;

// What learning leaves with the template image.
struct GoldenTemplate final : VisionInfoItem {
    float offsetX = 0, offsetY = 0;  // the template's origin, in pixels from its centre
    cv::Mat pixels;                  // CV_32F
    cv::Mat inspected;               // CV_8U, 255 where the mask leaves a pixel in
    cv::Mat edges;                   // CV_8U, 255 on the template's edges

    std::unique_ptr<VisionInfoItem> Clone() const override {
        auto copy = std::make_unique<GoldenTemplate>(*this);
        copy->pixels = pixels.clone(), copy->inspected = inspected.clone(), copy->edges = edges.clone();
        return copy;
    }
};

constexpr int kLeastTemplateSide = 2;
// Edges are where the Sobel gradient exceeds this share of the template's strongest one (the lower
// share continues them, as hysteresis does).
constexpr double kEdgeHighShare = 0.3;
constexpr double kEdgeLowShare = 0.12;

cv::Mat EdgesOf(const cv::Mat& pixels) {
    double low = 0, high = 0;
    cv::minMaxLoc(pixels, &low, &high);
    cv::Mat bytes;
    const double range = high - low;
    pixels.convertTo(bytes, CV_8U, range > 0 ? 255.0 / range : 0.0, range > 0 ? -low * 255.0 / range : 0.0);
    cv::Mat dx, dy;
    cv::Sobel(bytes, dx, CV_16S, 1, 0, 3);
    cv::Sobel(bytes, dy, CV_16S, 0, 1, 3);
    cv::Mat magnitude = cv::abs(dx) + cv::abs(dy);
    double strongest = 0;
    cv::minMaxLoc(magnitude, nullptr, &strongest);
    cv::Mat edges = cv::Mat::zeros(pixels.size(), CV_8U);
    if (strongest > 0) cv::Canny(dx, dy, edges, strongest * kEdgeLowShare, strongest * kEdgeHighShare, false);
    return edges;
}

// ---- Placing the template ----

// The affine map from template pixels to inspection pixels: the template's origin goes to the
// position, turned counter-clockwise on the screen by the angle and scaled by the percentage.
cv::Matx33d Placement(const GoldenTemplate& golden, const Priv_InspectionAlignment& alignment) {
    const double k = alignment.scale / 100.0;
    const double a = alignment.angle * kPi / 180.0;
    const double c = std::cos(a) * k, s = std::sin(a) * k;
    const double ox = (golden.pixels.cols - 1) / 2.0 + golden.offsetX;
    const double oy = (golden.pixels.rows - 1) / 2.0 + golden.offsetY;
    // (u, v) -> position + k R (u - ox, v - oy), R as the pattern matcher turns its templates
    return {c, s, alignment.position.x - c * ox - s * oy, -s, c, alignment.position.y + s * ox - c * oy, 0, 0, 1};
}

cv::Point2d Apply(const cv::Matx33d& h, double x, double y) {
    const double w = h(2, 0) * x + h(2, 1) * y + h(2, 2);
    return {(h(0, 0) * x + h(0, 1) * y + h(0, 2)) / w, (h(1, 0) * x + h(1, 1) * y + h(1, 2)) / w};
}

// A homography from four or more correspondences by least squares (h33 = 1); false when they are
// degenerate.
bool FitHomography(const std::vector<cv::Point2d>& from, const std::vector<cv::Point2d>& to, cv::Matx33d* h) {
    const int n = static_cast<int>(from.size());
    if (n < 4) return false;
    cv::Mat a(2 * n, 8, CV_64F), b(2 * n, 1, CV_64F);
    for (int i = 0; i < n; ++i) {
        const double x = from[i].x, y = from[i].y, u = to[i].x, v = to[i].y;
        const double r0[8] = {x, y, 1, 0, 0, 0, -u * x, -u * y};
        const double r1[8] = {0, 0, 0, x, y, 1, -v * x, -v * y};
        std::memcpy(a.ptr<double>(2 * i), r0, sizeof r0);
        std::memcpy(a.ptr<double>(2 * i + 1), r1, sizeof r1);
        b.at<double>(2 * i) = u, b.at<double>(2 * i + 1) = v;
    }
    cv::Mat solution;
    if (!cv::solve(a, b, solution, cv::DECOMP_SVD)) return false;
    const double* p = solution.ptr<double>();
    *h = cv::Matx33d(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], 1.0);
    return std::isfinite(cv::determinant(*h)) && std::fabs(cv::determinant(*h)) > 1e-9;
}

// Perspective registration: patches of the template on a 3 x 3 grid, each placed by the current map,
// are sought nearby in the inspection image by normalised correlation; the places that correlate well
// give a homography. Without four good places the placement stays as it was.
constexpr int kRegistrationGrid = 3;
constexpr double kLeastPatchCorrelation = 0.6;
constexpr double kLeastPatchDeviation = 2.0;

cv::Matx33d Register(const GoldenTemplate& golden, const cv::Mat& inspection, const cv::Matx33d& placement) {
    cv::Mat warped, warpedMask;
    cv::warpPerspective(golden.pixels, warped, cv::Mat(placement), inspection.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT);
    cv::warpPerspective(golden.inspected, warpedMask, cv::Mat(placement), inspection.size(), cv::INTER_NEAREST,
                        cv::BORDER_CONSTANT);
    const int side = std::max(8, std::min(golden.pixels.cols, golden.pixels.rows) / 4);
    const int reach = std::max(4, side / 2);
    std::vector<cv::Point2d> from, to;
    for (int gy = 0; gy < kRegistrationGrid; ++gy)
        for (int gx = 0; gx < kRegistrationGrid; ++gx) {
            const double u = (golden.pixels.cols - 1) * (gx + 0.5) / kRegistrationGrid;
            const double v = (golden.pixels.rows - 1) * (gy + 0.5) / kRegistrationGrid;
            const cv::Point2d at = Apply(placement, u, v);
            const cv::Rect patch(static_cast<int>(std::lround(at.x)) - side / 2,
                                 static_cast<int>(std::lround(at.y)) - side / 2, side, side);
            const cv::Rect area(patch.x - reach, patch.y - reach, side + 2 * reach, side + 2 * reach);
            const cv::Rect whole(0, 0, inspection.cols, inspection.rows);
            if ((patch & whole) != patch || (area & whole) != area) continue;
            if (cv::countNonZero(warpedMask(patch)) < patch.area()) continue;
            cv::Scalar mean, deviation;
            cv::meanStdDev(warped(patch), mean, deviation);
            if (deviation[0] < kLeastPatchDeviation) continue;
            cv::Mat scores;
            cv::matchTemplate(inspection(area), warped(patch), scores, cv::TM_CCOEFF_NORMED);
            double best = 0;
            cv::Point where;
            cv::minMaxLoc(scores, nullptr, &best, nullptr, &where);
            if (!(best >= kLeastPatchCorrelation)) continue;
            from.emplace_back(u, v);
            to.emplace_back(at.x + where.x - reach, at.y + where.y - reach);
        }
    cv::Matx33d refined;
    return FitHomography(from, to, &refined) ? refined : placement;
}

// ---- Brightness ----

constexpr int kHistogramClasses = 1024;

// Maps each inspected value to the template value of the same rank, by cumulative histograms over
// the pixels both cover.
void MatchHistograms(cv::Mat& inspected, const cv::Mat& reference, const cv::Mat& valid) {
    double lowI = 0, highI = 0, lowR = 0, highR = 0;
    cv::minMaxLoc(inspected, &lowI, &highI, nullptr, nullptr, valid);
    cv::minMaxLoc(reference, &lowR, &highR, nullptr, nullptr, valid);
    const double low = std::min(lowI, lowR), high = std::max(highI, highR);
    if (!(high > low)) return;
    const double width = (high - low) / kHistogramClasses;
    auto classOf = [&](float value) {
        return std::clamp(static_cast<int>((value - low) / width), 0, kHistogramClasses - 1);
    };
    std::vector<double> countI(kHistogramClasses), countR(kHistogramClasses);
    double total = 0;
    for (int y = 0; y < inspected.rows; ++y) {
        const float* i = inspected.ptr<float>(y);
        const float* r = reference.ptr<float>(y);
        const uint8_t* m = valid.ptr<uint8_t>(y);
        for (int x = 0; x < inspected.cols; ++x)
            if (m[x]) ++countI[classOf(i[x])], ++countR[classOf(r[x])], ++total;
    }
    if (total == 0) return;
    std::vector<double> cumulativeR(kHistogramClasses);
    double running = 0;
    for (int k = 0; k < kHistogramClasses; ++k) cumulativeR[k] = (running += countR[k]) / total;
    std::vector<float> mapped(kHistogramClasses);
    running = 0;
    for (int k = 0, j = 0; k < kHistogramClasses; ++k) {
        // the middle of class k's share of the ranks
        const double rank = (running + countI[k] / 2) / total;
        running += countI[k];
        while (j < kHistogramClasses - 1 && cumulativeR[j] < rank) ++j;
        mapped[k] = static_cast<float>(low + (j + 0.5) * width);
    }
    for (int y = 0; y < inspected.rows; ++y) {
        float* i = inspected.ptr<float>(y);
        const uint8_t* m = valid.ptr<uint8_t>(y);
        for (int x = 0; x < inspected.cols; ++x)
            if (m[x]) i[x] = mapped[classOf(i[x])];
    }
}

// Shifts the inspected values so that their mean over the pixels both cover is the template's.
void MatchAverages(cv::Mat& inspected, const cv::Mat& reference, const cv::Mat& valid) {
    if (cv::countNonZero(valid) == 0) return;
    const double shift = cv::mean(reference, valid)[0] - cv::mean(inspected, valid)[0];
    cv::add(inspected, cv::Scalar(shift), inspected, valid);
}

// ---- The defect images ----

constexpr uint8_t kDefectPixel = 1;  // a binary defect image marks its defects with 1, as binary images do

void WriteDefects(const TavoImage* destination, const cv::Mat& excess, const cv::Mat& defects, bool binary) {
    if (destination == nullptr) return;
    TavoImage& image = ImageArgument(destination);
    Prepare(image, kTavoImageU8, defects.cols, defects.rows);
    cv::Mat view = image.View();
    view.setTo(0);
    if (binary) {
        view.setTo(kDefectPixel, defects);
    } else {
        cv::Mat intensity;
        excess.convertTo(intensity, CV_8U);  // saturates above 255
        intensity.copyTo(view, defects);
    }
    image.visionInfo.Remove(kTavoVisionInfoAll);
}

// ---- Its vision-information section ----
// Payload version 1: f32 origin x, f32 origin y, i32 width, i32 height, then width x height f32
// pixels, width x height bytes of the mask (0 or 255), width x height bytes of the edges (0 or 255).
constexpr uint16_t kGoldenPayload = 1;

std::vector<uint8_t> WriteGoldenSection(const VisionInfoItem& item) {
    const auto& golden = static_cast<const GoldenTemplate&>(item);
    ByteWriter out;
    out.F32(golden.offsetX), out.F32(golden.offsetY);
    out.U32(static_cast<uint32_t>(golden.pixels.cols)), out.U32(static_cast<uint32_t>(golden.pixels.rows));
    for (int y = 0; y < golden.pixels.rows; ++y)
        for (int x = 0; x < golden.pixels.cols; ++x) out.F32(golden.pixels.at<float>(y, x));
    for (const cv::Mat* plane : {&golden.inspected, &golden.edges})
        for (int y = 0; y < plane->rows; ++y) out.Append({plane->ptr<uint8_t>(y), static_cast<size_t>(plane->cols)});
    return std::move(out.Bytes());
}

std::unique_ptr<VisionInfoItem> ReadGoldenSection(std::span<const uint8_t> payload, uint16_t) {
    ByteReader in(payload);
    auto golden = std::make_unique<GoldenTemplate>();
    golden->offsetX = in.F32(), golden->offsetY = in.F32();
    const int32_t width = in.I32(), height = in.I32();
    Require(std::isfinite(golden->offsetX) && std::isfinite(golden->offsetY) && width >= kLeastTemplateSide &&
                height >= kLeastTemplateSide,
            kTavoErrorFileCorrupt);
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    Require(pixels * 6 == payload.size() - in.Position(), kTavoErrorFileCorrupt);
    golden->pixels.create(height, width, CV_32F);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) golden->pixels.at<float>(y, x) = in.F32();
    for (cv::Mat* plane : {&golden->inspected, &golden->edges}) {
        plane->create(height, width, CV_8U);
        for (int y = 0; y < height; ++y) {
            const auto row = in.Take(static_cast<size_t>(width));
            std::memcpy(plane->ptr<uint8_t>(y), row.data(), row.size());
        }
    }
    return golden;
}

const VisionInfoSectionRegistration kGoldenSection({kTavoVisionInfoGoldenTemplate, kGoldenPayload, WriteGoldenSection,
                                                    ReadGoldenSection});

}  // namespace
}  // namespace hv

using namespace hv;

int32_t HV_CALL tavoLearnGoldenTemplate(const TavoImage* templateImage, TavoPoint offset, const TavoImage* mask) {
    return Guarded(0, [&] {
        TavoImage& image = ImageArgument(templateImage);
        Require(std::isfinite(offset.x) && std::isfinite(offset.y), kTavoErrorInvalidParameter);
        auto golden = std::make_unique<GoldenTemplate>();
        golden->pixels = GreyValues(image);
        Require(image.width >= kLeastTemplateSide && image.height >= kLeastTemplateSide, kTavoErrorInvalidParameter);
        golden->offsetX = offset.x, golden->offsetY = offset.y;
        if (mask != nullptr) {
            RequireType(ImageArgument(mask), {kTavoImageU8});
            golden->inspected = MaskFor(image, mask);
            cv::compare(golden->inspected, 0, golden->inspected, cv::CMP_NE);
            Require(cv::countNonZero(golden->inspected) > 0, kTavoErrorInvalidParameter);
        } else {
            golden->inspected = cv::Mat(image.height, image.width, CV_8U, cv::Scalar(255));
        }
        golden->edges = EdgesOf(golden->pixels);
        image.visionInfo.Put(kTavoVisionInfoGoldenTemplate, std::move(golden));
        return 1;
    });
}

int32_t HV_CALL tavoCompareGoldenTemplate(const TavoImage* inspectionImage, const TavoImage* templateImage,
                                          const TavoImage* brightDefects, const TavoImage* darkDefects,
                                          const Priv_InspectionAlignment* alignment,
                                          const Priv_InspectionOptions* options) {
    return Guarded(0, [&] {
        const TavoImage& inspection = ImageArgument(inspectionImage);
        const TavoImage& reference = ImageArgument(templateImage);
        Require(alignment != nullptr && options != nullptr, kTavoErrorInvalidParameter);
        const auto* golden =
            static_cast<const GoldenTemplate*>(reference.visionInfo.Find(kTavoVisionInfoGoldenTemplate));
        Require(golden != nullptr, kTavoErrorNoGoldenTemplate);
        Require(std::isfinite(alignment->position.x) && std::isfinite(alignment->position.y) &&
                    std::isfinite(alignment->angle) && std::isfinite(alignment->scale) && alignment->scale > 0,
                kTavoErrorInvalidParameter);
        Require(options->registration >= kTavoNoRegistration && options->registration <= kTavoPerspectiveRegistration &&
                    options->normalization >= kTavoNoNormalization && options->normalization <= kTavoAverageMatching &&
                    options->edgeThicknessToIgnore >= 0 && std::isfinite(options->brightThreshold) &&
                    std::isfinite(options->darkThreshold),
                kTavoErrorInvalidParameter);
        if (brightDefects) ImageArgument(brightDefects);
        if (darkDefects) ImageArgument(darkDefects);

        cv::Mat inspected = GreyValues(inspection);
        cv::Matx33d placement = Placement(*golden, *alignment);
        if (options->registration == kTavoPerspectiveRegistration) placement = Register(*golden, inspected, placement);

        // The template, the pixels it covers and its ignored edges, in the inspection image.
        const cv::Mat map(placement);
        cv::Mat expected, valid, edges;
        cv::warpPerspective(golden->pixels, expected, map, inspected.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        cv::warpPerspective(golden->inspected, valid, map, inspected.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT);
        if (options->edgeThicknessToIgnore > 0) {
            cv::Mat band;
            const int side = std::min(options->edgeThicknessToIgnore, std::max(inspected.cols, inspected.rows));
            cv::dilate(golden->edges, band, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(side, side)));
            cv::warpPerspective(band, edges, map, inspected.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT);
            valid.setTo(0, edges);
        }

        if (options->normalization == kTavoHistogramMatching) MatchHistograms(inspected, expected, valid);
        if (options->normalization == kTavoAverageMatching) MatchAverages(inspected, expected, valid);

        cv::Mat difference = inspected - expected;
        cv::Mat brighter, darker;
        cv::compare(difference, options->brightThreshold, brighter, cv::CMP_GT);
        cv::compare(-difference, options->darkThreshold, darker, cv::CMP_GT);
        brighter &= valid, darker &= valid;
        const bool binary = options->binary != 0;
        WriteDefects(brightDefects, difference, brighter, binary);
        WriteDefects(darkDefects, -difference, darker, binary);
        return 1;
    });
}
