// Binary shape matching by invariant moments: a particle agrees with the pattern when its
// compactness (the first moment invariant) and its elongation (the root of the second), both relative
// to the pattern's compactness, differ by no more than the tolerance; without scale invariance its
// area must agree as well.
#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/core/library.h"
#include "libraries/hvvision/handle/handles.h"
#include "libraries/hvvision/image/image.h"

namespace hv {
namespace {

struct ShapeMeasures {
    double area = 0;
    double compactness = 0;  // first invariant
    double elongation = 0;   // root of the second
};

ShapeMeasures MeasuresOf(const cv::Mat& mask) {
    const cv::Moments m = cv::moments(mask, true);
    double hu[7];
    cv::HuMoments(m, hu);
    return {m.m00, hu[0], std::sqrt(std::max(hu[1], 0.0))};
}

// The difference of a particle from the pattern, 0 for the same shape.
double Difference(const ShapeMeasures& pattern, const ShapeMeasures& particle, bool scaleInvariant) {
    double d = std::max(std::fabs(particle.compactness - pattern.compactness),
                        std::fabs(particle.elongation - pattern.elongation)) /
               pattern.compactness;
    if (!scaleInvariant) d = std::max(d, std::fabs(particle.area / pattern.area - 1));
    return d;
}

cv::Mat BinaryOf(const TavoImage& image) {
    Require(image.type == kTavoImageU8, kTavoErrorU8Expected);
    return image.View() != 0;
}

}  // namespace
}  // namespace hv

using namespace hv;

int32_t HV_CALL tavoPrivShapeMatch(const TavoImage* source, const TavoImage* pattern, TavoImage* destination,
                                   int32_t scaleInvariance, int32_t connectivity8, double tolerance,
                                   TavoHandle* report) {
    return Guarded(0, [&] {
        const TavoImage& from = ImageArgument(source);
        const TavoImage& shape = ImageArgument(pattern);
        TavoImage& to = ImageArgument(destination);
        Require(report != nullptr && std::isfinite(tolerance) && tolerance >= 0, kTavoErrorInvalidParameter);
        CheckHandle(*report);
        const int connectivity = connectivity8 ? 8 : 4;
        // the pattern is its largest particle
        cv::Mat labels, stats, centroids;
        const int patternCount =
            cv::connectedComponentsWithStats(BinaryOf(shape), labels, stats, centroids, connectivity, CV_32S);
        int largest = 0;
        for (int i = 1; i < patternCount; ++i)
            if (largest == 0 || stats.at<int>(i, cv::CC_STAT_AREA) > stats.at<int>(largest, cv::CC_STAT_AREA))
                largest = i;
        Require(largest > 0, kTavoErrorInvalidParameter);  // a pattern without an object
        const ShapeMeasures wanted = MeasuresOf(labels == largest);

        const cv::Mat binary = BinaryOf(from);
        const cv::Mat pixels = from.View().clone();  // the source may be the destination
        const int count = cv::connectedComponentsWithStats(binary, labels, stats, centroids, connectivity, CV_32S);
        std::vector<Priv_ShapeReport> found;
        cv::Mat kept(binary.size(), CV_8U, cv::Scalar(0));
        for (int i = 1; i < count; ++i) {
            const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                               stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
            const cv::Mat particle = labels(box) == i;
            const double d = Difference(wanted, MeasuresOf(particle), scaleInvariance != 0);
            if (d > tolerance) continue;
            kept(box).setTo(cv::Scalar(255), particle);
            Priv_ShapeReport record{};
            record.boundingRect = {static_cast<float>(box.x), static_cast<float>(box.y), static_cast<float>(box.width),
                                   static_cast<float>(box.height)};
            record.centroid = {static_cast<float>(centroids.at<double>(i, 0)),
                               static_cast<float>(centroids.at<double>(i, 1))};
            record.size = stats.at<int>(i, cv::CC_STAT_AREA);
            record.score = std::clamp(1000.0 * (1.0 - d), 1.0, 1000.0);
            found.push_back(record);
        }
        to.Reshape(kTavoImageU8, from.width, from.height, to.border, false);
        cv::Mat out = to.View();
        out.setTo(cv::Scalar(0));
        pixels.copyTo(out, kept);
        RefillReport(*report, sizeof(Priv_ShapeReport), static_cast<int32_t>(found.size()), {});
        std::copy(found.begin(), found.end(), static_cast<Priv_ShapeReport*>(report->data));
        return 1;
    });
}
