// The frequency domain: Fourier transforms of any size, filters on complex images, and the planes of
// complex images.
#include <cmath>

#include <opencv2/core.hpp>

#include "hvvision/hvvision.h"
#include "libraries/hvvision/processing/processing.h"

namespace hv {
namespace {

constexpr int32_t kPlaneReal = 0;
constexpr int32_t kPlaneImaginary = 1;
constexpr int32_t kPlaneMagnitude = 2;
constexpr int32_t kPlanePhase = 3;

void RequireComplex(const TavoImage& image) { Require(image.type == kTavoImageComplex, kTavoErrorComplexExpected); }
void RequirePlane(int32_t plane) { Require(plane >= kPlaneReal && plane <= kPlanePhase, kTavoErrorBadComplexPlane); }

// The distance of each frequency of a w x h spectrum (0 at (0, 0), frequencies wrapping) from 0, as a
// fraction of the largest.
cv::Mat FrequencyDistance(int width, int height) {
    cv::Mat distance(height, width, CV_32F);
    const double largest = std::hypot(width / 2, height / 2);
    for (int y = 0; y < height; ++y) {
        const int fy = std::min(y, height - y);
        float* row = distance.ptr<float>(y);
        for (int x = 0; x < width; ++x) {
            const int fx = std::min(x, width - x);
            row[x] = largest > 0 ? static_cast<float>(std::hypot(fx, fy) / largest) : 0.0f;
        }
    }
    return distance;
}

// A complex destination made from a complex source with each frequency multiplied by a factor.
void Weighted(TavoImage& target, const TavoImage& from, const cv::Mat& factor) {
    PrepareLike(target, from);
    if (from.width == 0 || from.height == 0) return;
    const cv::Mat in = from.View();
    cv::Mat out = target.View();
    const cv::Mat planes[] = {factor, factor};
    cv::Mat both;
    cv::merge(planes, 2, both);
    cv::multiply(in, both, out);
}

// Replaces one plane of complex pixels by values.
void ReplacePlane(cv::Mat& complex, const cv::Mat& values, int32_t plane) {
    cv::Mat parts[2];
    cv::split(complex, parts);
    if (plane == kPlaneReal || plane == kPlaneImaginary) {
        values.copyTo(parts[plane]);
    } else {
        // Exact polar forms (OpenCV's polar conversion approximates the angle).
        for (int y = 0; y < complex.rows; ++y) {
            float* re = parts[0].ptr<float>(y);
            float* im = parts[1].ptr<float>(y);
            const float* v = values.ptr<float>(y);
            for (int x = 0; x < complex.cols; ++x) {
                const double magnitude = plane == kPlaneMagnitude ? v[x] : std::hypot(re[x], im[x]);
                const double phase = plane == kPlanePhase ? v[x] : std::atan2(im[x], re[x]);
                re[x] = static_cast<float>(magnitude * std::cos(phase));
                im[x] = static_cast<float>(magnitude * std::sin(phase));
            }
        }
    }
    cv::merge(parts, 2, complex);
}

cv::Mat PlaneOf(const cv::Mat& complex, int32_t plane) {
    cv::Mat parts[2];
    cv::split(complex, parts);
    if (plane == kPlaneReal || plane == kPlaneImaginary) return parts[plane];
    cv::Mat result;
    if (plane == kPlaneMagnitude) {
        cv::magnitude(parts[0], parts[1], result);
    } else {
        result.create(parts[0].size(), CV_32F);
        for (int y = 0; y < result.rows; ++y)
            for (int x = 0; x < result.cols; ++x)
                result.at<float>(y, x) = std::atan2(parts[1].at<float>(y, x), parts[0].at<float>(y, x));
    }
    return result;
}

}  // namespace

// Used by the array functions of pixels.cpp.
void WriteComplexPlane(cv::Mat& complex, const cv::Mat& values, int32_t plane) {
    RequirePlane(plane);
    ReplacePlane(complex, values, plane);
}
cv::Mat ReadComplexPlane(const cv::Mat& complex, int32_t plane) {
    RequirePlane(plane);
    return PlaneOf(complex, plane);
}

}  // namespace hv

extern "C" {

// The discrete Fourier transform of a grey or complex image, unscaled, the zero frequency at (0, 0).
int32_t HV_CALL tavoFFT(TavoImage* destination, const TavoImage* source) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::RequireType(from, {kTavoImageU8, kTavoImageI16, kTavoImageU16, kTavoImageSGL, kTavoImageComplex});
        cv::Mat in;
        if (from.width > 0 && from.height > 0) {
            if (from.type == kTavoImageSGL || from.type == kTavoImageComplex) {
                in = &target == &from ? from.View().clone() : from.View();
            } else {
                from.View().convertTo(in, CV_32F);
            }
        }
        hv::Prepare(target, kTavoImageComplex, from.width, from.height);
        target.bitDepth = 0;
        if (in.empty()) return 1;
        cv::Mat out = target.View();
        cv::dft(in, out, cv::DFT_COMPLEX_OUTPUT);
        return 1;
    });
}

// The inverse transform, divided by the number of pixels, so that it restores what tavoFFT transformed.
// A destination of a grey type receives the real part, rounded and saturated to its type; any other
// destination becomes complex.
int32_t HV_CALL tavoInverseFFT(TavoImage* destination, const TavoImage* source) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::RequireComplex(from);
        const int32_t type = hv::IsGreyType(target.type) && &target != &from ? target.type : kTavoImageComplex;
        cv::Mat result;
        if (from.width > 0 && from.height > 0) {
            if (type == kTavoImageComplex) {
                cv::dft(from.View(), result, cv::DFT_INVERSE | cv::DFT_SCALE);
            } else {
                cv::dft(from.View(), result, cv::DFT_INVERSE | cv::DFT_SCALE | cv::DFT_REAL_OUTPUT);
            }
        }
        hv::Prepare(target, type, from.width, from.height);
        if (result.empty()) return 1;
        cv::Mat out = target.View();
        result.convertTo(out, out.type());
        return 1;
    });
}

int32_t HV_CALL tavoConjugate(TavoImage* destination, const TavoImage* source) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::RequireComplex(from);
        hv::PrepareLike(target, from);
        if (from.width == 0 || from.height == 0) return 1;
        cv::Mat out = target.View();
        cv::multiply(from.View(), cv::Scalar(1, -1), out);
        return 1;
    });
}

// Moves the zero frequency from (0, 0) to (width / 2, height / 2); for even sizes it moves it back.
int32_t HV_CALL tavoFlipFrequencies(TavoImage* destination, const TavoImage* source) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::RequireComplex(from);
        const cv::Mat in = &target == &from ? from.View().clone() : from.View();
        hv::PrepareLike(target, from);
        if (from.width == 0 || from.height == 0) return 1;
        cv::Mat out = target.View();
        const int w = from.width, h = from.height, sx = w / 2, sy = h / 2;
        // out(x, y) = in((x - sx) mod w, (y - sy) mod h), in four blocks.
        in(cv::Rect(0, 0, w - sx, h - sy)).copyTo(out(cv::Rect(sx, sy, w - sx, h - sy)));
        if (sx > 0) in(cv::Rect(w - sx, 0, sx, h - sy)).copyTo(out(cv::Rect(0, sy, sx, h - sy)));
        if (sy > 0) in(cv::Rect(0, h - sy, w - sx, sy)).copyTo(out(cv::Rect(sx, 0, w - sx, sy)));
        if (sx > 0 && sy > 0) in(cv::Rect(w - sx, h - sy, sx, sy)).copyTo(out(cv::Rect(0, 0, sx, sy)));
        return 1;
    });
}

// Each frequency of a spectrum (zero frequency at (0, 0)) is multiplied by 1 - d (low pass) or d (high
// pass), d being its distance from the zero frequency as a fraction of the largest.
int32_t HV_CALL tavoAttenuate(TavoImage* destination, const TavoImage* source, int32_t highPass) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::RequireComplex(from);
        cv::Mat factor = hv::FrequencyDistance(from.width, from.height);
        if (highPass == 0) cv::subtract(1.0, factor, factor);
        hv::Weighted(target, from, factor);
        return 1;
    });
}

// Frequencies farther from the zero frequency than frequency percent of the largest distance (low
// pass) or nearer (high pass) become 0.
int32_t HV_CALL tavoTruncate(TavoImage* destination, const TavoImage* source, int32_t highPass, float frequency) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::RequireComplex(from);
        hv::Require(std::isfinite(frequency) && frequency >= 0 && frequency <= 100, kTavoErrorInvalidParameter);
        const cv::Mat distance = hv::FrequencyDistance(from.width, from.height);
        cv::Mat keep;
        cv::compare(distance, frequency / 100.0, keep, highPass != 0 ? cv::CMP_GE : cv::CMP_LE);
        cv::Mat factor;
        keep.convertTo(factor, CV_32F, 1.0 / 255.0);
        hv::Weighted(target, from, factor);
        return 1;
    });
}

// plane 0 real, 1 imaginary, 2 magnitude, 3 phase (radians, -pi to pi), as an SGL image.
int32_t HV_CALL tavoExtractComplexPlane(TavoImage* destination, const TavoImage* source, int32_t plane) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        hv::RequireComplex(from);
        hv::RequirePlane(plane);
        cv::Mat values;
        if (from.width > 0 && from.height > 0) values = hv::PlaneOf(from.View(), plane);
        hv::Prepare(target, kTavoImageSGL, from.width, from.height);
        target.bitDepth = 0;
        if (values.empty()) return 1;
        cv::Mat out = target.View();
        values.copyTo(out);
        return 1;
    });
}

// The destination becomes the complex source with one plane taken from a grey image of its size; a new
// magnitude keeps each pixel's phase and a new phase its magnitude.
int32_t HV_CALL tavoReplaceComplexPlane(TavoImage* destination, const TavoImage* source, const TavoImage* planeImage,
                                        int32_t plane) {
    return hv::Guarded(0, [&] {
        TavoImage& target = hv::ImageArgument(destination);
        const TavoImage& from = hv::ImageArgument(source);
        const TavoImage& values = hv::ImageArgument(planeImage);
        hv::RequireComplex(from);
        hv::RequirePlane(plane);
        hv::RequireType(values, {kTavoImageU8, kTavoImageI16, kTavoImageU16, kTavoImageSGL});
        hv::RequireSameSize(from, values);
        cv::Mat floats;
        if (from.width > 0 && from.height > 0) values.View().convertTo(floats, CV_32F);
        cv::Mat complex = from.width > 0 && from.height > 0 ? from.View().clone() : cv::Mat();
        hv::PrepareLike(target, from);
        if (complex.empty()) return 1;
        hv::ReplacePlane(complex, floats, plane);
        cv::Mat out = target.View();
        complex.copyTo(out);
        return 1;
    });
}

}  // extern "C"
