// Spatial filters of grey images: low-pass, rank and median filters, convolution and its predefined
// kernels, edge filters, Canny and normalised correlation.
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/processing/processing.h"

namespace hv {
namespace {

constexpr int32_t kBorderMirror = 0;
constexpr int32_t kBorderCopy = 1;
constexpr int32_t kBorderClear = 2;

void RequireGrey(const TavoImage& image) {
    RequireType(image, {kTavoImageU8, kTavoImageI16, kTavoImageU16, kTavoImageSGL});
}

// A neighbourhood wider than this is refused: it would allocate borders of that size for any image.
constexpr int32_t kLargestFilterSide = 1023;

void RequireFilterSize(int32_t width, int32_t height) {
    Require(width >= 1 && height >= 1 && width % 2 == 1 && height % 2 == 1 && width <= kLargestFilterSide &&
                height <= kLargestFilterSide,
            kTavoErrorInvalidParameter);
}

// Runs a filter from the source's pixels into the destination (of the source's type and size), inside
// the mask only; filter(in, out) may not read out. The source is copied first only when it is the
// destination and the filter cannot work in place.
template <class Filter>
int32_t RunFilter(TavoImage* destination, const TavoImage* source, const TavoImage* mask, bool inPlaceSafe,
                  Filter&& filter) {
    return Guarded(0, [&] {
        TavoImage& target = ImageArgument(destination);
        const TavoImage& from = ImageArgument(source);
        RequireGrey(from);
        const cv::Mat inside = MaskFor(from, mask);
        PrepareLike(target, from);
        if (from.width == 0 || from.height == 0) return 1;
        cv::Mat out = target.View();
        const bool same = &target == &from;
        const cv::Mat in = same && (!inPlaceSafe || !inside.empty()) ? from.View().clone() : from.View();
        if (inside.empty()) {
            filter(in, out);
        } else {
            cv::Mat result(in.size(), in.type());
            filter(in, result);
            StoreMasked(result, in, out, inside);
        }
        return 1;
    });
}

// The rank-th smallest value of each width x height neighbourhood (edge pixels repeated outward).
template <class T>
void RankFilter(const cv::Mat& in, cv::Mat& out, int width, int height, int rank) {
    cv::Mat padded;
    cv::copyMakeBorder(in, padded, height / 2, height / 2, width / 2, width / 2, cv::BORDER_REPLICATE);
    cv::parallel_for_(cv::Range(0, in.rows), [&](const cv::Range& rows) {
        std::vector<T> window(static_cast<std::size_t>(width) * height);
        for (int y = rows.start; y < rows.end; ++y) {
            T* o = out.ptr<T>(y);
            for (int x = 0; x < in.cols; ++x) {
                std::size_t k = 0;
                for (int dy = 0; dy < height; ++dy) {
                    const T* row = padded.ptr<T>(y + dy) + x;
                    for (int dx = 0; dx < width; ++dx) window[k++] = row[dx];
                }
                std::nth_element(window.begin(), window.begin() + rank, window.end());
                o[x] = window[static_cast<std::size_t>(rank)];
            }
        }
    });
}

void Rank(const cv::Mat& in, cv::Mat& out, int width, int height, int rank) {
    const int last = width * height - 1;
    if (rank == 0 || rank == last) {
        const cv::Mat square = cv::Mat::ones(height, width, CV_8U);
        if (rank == 0) {
            cv::erode(in, out, square, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
        } else {
            cv::dilate(in, out, square, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
        }
        return;
    }
    const bool median = rank == last / 2 && width == height;
    if (median && (in.depth() == CV_8U || width <= 5)) {
        cv::medianBlur(in, out, width);
        return;
    }
    switch (in.depth()) {
        case CV_8U:
            return RankFilter<uint8_t>(in, out, width, height, rank);
        case CV_16S:
            return RankFilter<int16_t>(in, out, width, height, rank);
        case CV_16U:
            return RankFilter<uint16_t>(in, out, width, height, rank);
        default:
            return RankFilter<float>(in, out, width, height, rank);
    }
}

int OpenCvBorder(int32_t method) {
    switch (method) {
        case kBorderMirror:
            return cv::BORDER_REFLECT;
        case kBorderCopy:
            return cv::BORDER_REPLICATE;
        case kBorderClear:
            return cv::BORDER_CONSTANT;
        default:
            Raise(kTavoErrorInvalidParameter);
    }
}

// Predefined kernels, made once and kept for the life of the library.
enum { kGradient = 0, kLaplacian = 1, kSmoothing = 2, kGaussian = 3 };

std::vector<float> RotatedRing(std::vector<float> kernel, int steps) {
    constexpr int ring[8] = {0, 1, 2, 5, 8, 7, 6, 3};
    for (int s = 0; s < steps; ++s) {
        std::vector<float> next = kernel;
        for (int k = 0; k < 8; ++k) next[ring[(k + 1) % 8]] = kernel[ring[k]];
        kernel = next;
    }
    return kernel;
}

std::vector<float> Binomial(int size) {
    std::vector<float> row(1, 1.0f);
    for (int n = 1; n < size; ++n) {
        std::vector<float> next(row.size() + 1, 0.0f);
        for (std::size_t k = 0; k < row.size(); ++k) {
            next[k] += row[k];
            next[k + 1] += row[k];
        }
        row = next;
    }
    return row;
}

// Null when the library has no such kernel.
std::vector<float> MakeKernel(int32_t family, int32_t size, int32_t number) {
    const std::size_t count = static_cast<std::size_t>(size) * size;
    const int half = size / 2;
    switch (family) {
        case kGradient:
            if (size == 3 && number >= 0 && number < 16) {
                // 0-7 Prewitt, 8-15 Sobel, turning 45 degrees counter-clockwise from the x-direction each.
                const std::vector<float> prewitt = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
                const std::vector<float> sobel = {-1, 0, 1, -2, 0, 2, -1, 0, 1};
                // A counter-clockwise turn on screen moves the ring anticlockwise: seven clockwise steps.
                return RotatedRing(number < 8 ? prewitt : sobel, (8 - number % 8) % 8);
            }
            if ((size == 5 || size == 7) && number >= 0 && number < 8) {
                // The sign of each position's projection on the direction.
                const double angle = number * 45.0 * CV_PI / 180.0;
                std::vector<float> kernel(count);
                for (int r = 0; r < size; ++r)
                    for (int c = 0; c < size; ++c) {
                        const double p = (c - half) * std::cos(angle) - (r - half) * std::sin(angle);
                        kernel[static_cast<std::size_t>(r) * size + c] =
                            std::abs(p) < 1e-9 ? 0.0f : (p > 0 ? 1.0f : -1.0f);
                    }
                return kernel;
            }
            return {};
        case kLaplacian:
            if (size == 3 && number == 0) return {0, -1, 0, -1, 4, -1, 0, -1, 0};
            if ((size == 3 || size == 5 || size == 7) && number == (size == 3 ? 1 : 0)) {
                std::vector<float> kernel(count, -1.0f);
                kernel[count / 2] = static_cast<float>(count - 1);
                return kernel;
            }
            return {};
        case kSmoothing:
            if ((size == 3 || size == 5 || size == 7) && number == 0) return std::vector<float>(count, 1.0f);
            return {};
        case kGaussian:
            if ((size == 3 || size == 5 || size == 7) && number == 0) {
                const std::vector<float> row = Binomial(size);
                std::vector<float> kernel(count);
                for (int r = 0; r < size; ++r)
                    for (int c = 0; c < size; ++c) kernel[static_cast<std::size_t>(r) * size + c] = row[r] * row[c];
                return kernel;
            }
            return {};
        default:
            return {};
    }
}

// The edge magnitude by one of the methods, as floats.
enum {
    kEdgeDifferentiation = 0,
    kEdgeGradient = 1,
    kEdgePrewitt = 2,
    kEdgeRoberts = 3,
    kEdgeSigma = 4,
    kEdgeSobel = 5
};

cv::Mat Correlated(const cv::Mat& in, std::initializer_list<float> values, int size,
                   cv::Point anchor = cv::Point(-1, -1)) {
    const cv::Mat kernel = cv::Mat(std::vector<float>(values), true).reshape(1, size);
    cv::Mat out;
    cv::filter2D(in, out, CV_32F, kernel, anchor, 0, cv::BORDER_REPLICATE);
    return out;
}

cv::Mat EdgeMagnitude(const cv::Mat& in, int32_t method) {
    cv::Mat f;
    in.convertTo(f, CV_32F);
    cv::Mat magnitude;
    switch (method) {
        case kEdgeDifferentiation: {
            // The larger of the differences with the left and the upper neighbour.
            const cv::Mat left = cv::abs(Correlated(f, {-1, 1, 0}, 1));
            const cv::Mat up = cv::abs(Correlated(f, {-1, 1, 0}, 3));
            cv::max(left, up, magnitude);
            break;
        }
        case kEdgeGradient: {
            // The sum of the differences with the right and the lower neighbour.
            magnitude = cv::abs(Correlated(f, {0, -1, 1}, 1)) + cv::abs(Correlated(f, {0, -1, 1}, 3));
            break;
        }
        case kEdgePrewitt: {
            const cv::Mat gx = Correlated(f, {-1, 0, 1, -1, 0, 1, -1, 0, 1}, 3);
            const cv::Mat gy = Correlated(f, {-1, -1, -1, 0, 0, 0, 1, 1, 1}, 3);
            cv::magnitude(gx, gy, magnitude);
            break;
        }
        case kEdgeRoberts: {
            const cv::Mat a = Correlated(f, {1, 0, 0, -1}, 2, cv::Point(0, 0));
            const cv::Mat b = Correlated(f, {0, 1, -1, 0}, 2, cv::Point(0, 0));
            cv::magnitude(a, b, magnitude);
            break;
        }
        case kEdgeSigma: {
            // The standard deviation of the 3 x 3 neighbourhood.
            cv::Mat mean, meanOfSquares;
            cv::blur(f, mean, cv::Size(3, 3), cv::Point(-1, -1), cv::BORDER_REPLICATE);
            cv::blur(f.mul(f), meanOfSquares, cv::Size(3, 3), cv::Point(-1, -1), cv::BORDER_REPLICATE);
            cv::Mat variance = meanOfSquares - mean.mul(mean);
            cv::max(variance, 0, variance);
            cv::sqrt(variance, magnitude);
            break;
        }
        case kEdgeSobel: {
            cv::Mat gx, gy;
            cv::Sobel(f, gx, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
            cv::Sobel(f, gy, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
            cv::magnitude(gx, gy, magnitude);
            break;
        }
        default:
            Raise(kTavoErrorInvalidParameter);
    }
    return magnitude;
}

}  // namespace
}  // namespace hv

extern "C" {

// A pixel that differs from the mean of its neighbourhood by more than tolerance percent of that mean
// takes the mean; the others keep their value.
int32_t HV_CALL tavoLowPass(TavoImage* destination, const TavoImage* source, int32_t width, int32_t height,
                            float tolerance, const TavoImage* mask) {
    return hv::RunFilter(destination, source, mask, false, [&](const cv::Mat& in, cv::Mat& out) {
        hv::RequireFilterSize(width, height);
        hv::Require(std::isfinite(tolerance) && tolerance >= 0, kTavoErrorInvalidParameter);
        cv::Mat f, mean;
        in.convertTo(f, CV_32F);
        cv::blur(f, mean, cv::Size(width, height), cv::Point(-1, -1), cv::BORDER_REFLECT);
        cv::Mat difference = cv::abs(f - mean), allowed = cv::abs(mean) * (tolerance / 100.0);
        cv::Mat replace;
        cv::compare(difference, allowed, replace, cv::CMP_GT);
        in.copyTo(out);
        cv::Mat meanOfType;
        mean.convertTo(meanOfType, in.type());
        meanOfType.copyTo(out, replace);
    });
}

// Rank 0 is the minimum and width x height - 1 the maximum of each neighbourhood.
int32_t HV_CALL tavoNthOrderFilter(TavoImage* destination, const TavoImage* source, int32_t width, int32_t height,
                                   int32_t order, const TavoImage* mask) {
    return hv::RunFilter(destination, source, mask, false, [&](const cv::Mat& in, cv::Mat& out) {
        hv::RequireFilterSize(width, height);
        hv::Require(order >= 0 && int64_t{order} < int64_t{width} * height, kTavoErrorInvalidParameter);
        hv::Rank(in, out, width, height, order);
    });
}

int32_t HV_CALL tavoMedianFilter(TavoImage* destination, const TavoImage* source, int32_t width, int32_t height,
                                 const TavoImage* mask) {
    return hv::RunFilter(destination, source, mask, false, [&](const cv::Mat& in, cv::Mat& out) {
        hv::RequireFilterSize(width, height);
        hv::Rank(in, out, width, height, width * height / 2);
    });
}

// The kernel (width x height values, row after row) applied as it is written: each pixel becomes the sum
// of kernel(r, c) x pixel(x + c - width / 2, y + r - height / 2), divided by the divider (0 means 1),
// rounded and saturated to the source's type; the border method says what lies outside the image.
int32_t HV_CALL tavoPrivConvolute(TavoImage* destination, const TavoImage* source, const float* kernel, int32_t width,
                                  int32_t height, float divider, int32_t borderMethod, const TavoImage* mask) {
    return hv::RunFilter(destination, source, mask, false, [&](const cv::Mat& in, cv::Mat& out) {
        hv::Require(kernel != nullptr && width >= 1 && height >= 1, kTavoErrorInvalidParameter);
        hv::Require(std::isfinite(divider), kTavoErrorInvalidParameter);
        const int border = hv::OpenCvBorder(borderMethod);
        const cv::Mat given(height, width, CV_32F, const_cast<float*>(kernel));
        const double scale = divider == 0.0f ? 1.0 : 1.0 / divider;
        const cv::Mat weights = scale == 1.0 ? given : cv::Mat(given * scale);
        cv::filter2D(in, out, -1, weights, cv::Point(width / 2, height / 2), 0, border);
    });
}

// Size x size values, row after row, owned by the library; null for a kernel it does not have.
// Gradient: size 3, numbers 0-7 Prewitt and 8-15 Sobel; sizes 5 and 7, numbers 0-7; each number turns
// the direction 45 degrees counter-clockwise from x. Laplacian: size 3 numbers 0 (4-neighbour) and 1
// (8-neighbour), sizes 5 and 7 number 0. Smoothing (box) and Gaussian (binomial): sizes 3, 5, 7, number 0.
const float* HV_CALL tavoGetKernel(int32_t family, int32_t size, int32_t number) {
    return hv::Guarded<const float*>(nullptr, [&]() -> const float* {
        static std::mutex lock;
        static std::map<std::tuple<int32_t, int32_t, int32_t>, std::vector<float>> kernels;
        const std::scoped_lock guard(lock);
        const auto key = std::make_tuple(family, size, number);
        auto found = kernels.find(key);
        if (found == kernels.end()) {
            std::vector<float> made = hv::MakeKernel(family, size, number);
            hv::Require(!made.empty(), kTavoErrorInvalidParameter);
            found = kernels.emplace(key, std::move(made)).first;
        }
        return found->second.data();
    });
}

// method 0 differentiation, 1 gradient, 2 Prewitt, 3 Roberts, 4 sigma (standard deviation of the 3 x 3
// neighbourhood), 5 Sobel; edge values below the threshold become 0.
int32_t HV_CALL tavoPrivEdgeFilter(TavoImage* destination, const TavoImage* source, int32_t method, float threshold,
                                   const TavoImage* mask) {
    return hv::RunFilter(destination, source, mask, false, [&](const cv::Mat& in, cv::Mat& out) {
        cv::Mat magnitude = hv::EdgeMagnitude(in, method);
        if (threshold > 0) magnitude.setTo(0, magnitude < threshold);
        magnitude.convertTo(out, in.type());
    });
}

// Edges as 1 on a U8 image. The thresholds are fractions of the largest gradient; the larger of the two
// is the high one.
int32_t HV_CALL tavoCannyEdgeFilter(TavoImage* destination, const TavoImage* source, const TavoCannyOptions* options) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::RequireGrey(from);
        hv::Require(options != nullptr, kTavoErrorInvalidParameter);
        const TavoCannyOptions o = *options;
        hv::Require(std::isfinite(o.sigma) && o.sigma > 0 && o.windowSize >= 1 && o.windowSize % 2 == 1 &&
                        o.windowSize <= hv::kLargestFilterSide,
                    kTavoErrorInvalidParameter);
        hv::Require(std::isfinite(o.lowThreshold) && std::isfinite(o.highThreshold) && o.lowThreshold >= 0 &&
                        o.highThreshold >= 0 && o.lowThreshold <= 1 && o.highThreshold <= 1,
                    kTavoErrorInvalidParameter);
        cv::Mat edges;
        if (from.width > 0 && from.height > 0) {
            cv::Mat f, gx, gy, magnitude;
            from.View().convertTo(f, CV_32F);
            cv::GaussianBlur(f, f, cv::Size(o.windowSize, o.windowSize), o.sigma, o.sigma, cv::BORDER_REPLICATE);
            cv::Sobel(f, gx, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
            cv::Sobel(f, gy, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
            cv::magnitude(gx, gy, magnitude);
            double largest = 0;
            cv::minMaxLoc(magnitude, nullptr, &largest);
            edges = cv::Mat::zeros(f.size(), CV_8U);
            if (largest > 0) {
                // OpenCV's Canny takes 16-bit derivatives: scaled so that the largest fits.
                constexpr double kLargestDerivative = 16000.0;
                const double scale = kLargestDerivative / largest;
                cv::Mat dx, dy;
                gx.convertTo(dx, CV_16S, scale);
                gy.convertTo(dy, CV_16S, scale);
                const double low = std::min(o.lowThreshold, o.highThreshold) * kLargestDerivative;
                const double high = std::max(o.lowThreshold, o.highThreshold) * kLargestDerivative;
                cv::Canny(dx, dy, edges, low, high, true);
                cv::min(edges, 1, edges);
            }
        }
        hv::Prepare(target, kTavoImageU8, from.width, from.height);
        target.bitDepth = 0;
        if (!edges.empty()) {
            cv::Mat out = target.View();
            edges.copyTo(out);
        }
        return 1;
    });
}

// The normalised cross-correlation (0 to 1 for images without negative values) of the pattern centred
// on each pixel of rect (clipped to the source), as an SGL image of the clipped rectangle's size. Outside
// the source its pixels are mirrored.
int32_t HV_CALL tavoCorrelate(TavoImage* destination, const TavoImage* source, const TavoImage* pattern,
                              TavoRect rect) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        const TavoImage& model = hv::ImageArgument(pattern);
        hv::RequireGrey(from);
        hv::RequireSameType(from, model);
        hv::Require(rect.width >= 0 && rect.height >= 0, kTavoErrorInvalidParameter);
        hv::Require(model.width >= 1 && model.height >= 1 && model.width <= from.width && model.height <= from.height,
                    kTavoErrorImageSizesDiffer);
        const cv::Rect area = hv::AreaInImage(rect, from);
        cv::Mat scores;
        if (!area.empty()) {
            cv::Mat image, templ;
            const int depth = from.type == kTavoImageU8 ? CV_8U : CV_32F;
            from.View().convertTo(image, depth);
            model.View().convertTo(templ, depth);
            const int left = model.width / 2, top = model.height / 2;
            cv::Mat padded;
            cv::copyMakeBorder(image, padded, top, model.height - 1 - top, left, model.width - 1 - left,
                               cv::BORDER_REFLECT);
            const cv::Mat region =
                padded(cv::Rect(area.x, area.y, area.width + model.width - 1, area.height + model.height - 1));
            cv::matchTemplate(region, templ, scores, cv::TM_CCORR_NORMED);
        }
        hv::Prepare(target, kTavoImageSGL, area.width, area.height);
        target.bitDepth = 0;
        if (!scores.empty()) {
            cv::Mat out = target.View();
            scores.copyTo(out);
        }
        return 1;
    });
}

}  // extern "C"
