// Analysis through the vision control against OpenCV in this process: particle reports against
// labelling with statistics, histograms against calcHist; and the local threshold with a large window
// against the same with a small one.
#include <windows.h>
#include <oleauto.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/bench.h"
#include "bench/images.h"
#include "tests/support/com.h"

namespace {

using test::ComPtr;
using test::Variant;

// Side of both pictures in pixels. The figures' names spell out 2048 as text, so they don't follow
// a change here.
constexpr int kSide = 2048;
// The grid has to hold this many: starts run 4, 32, up to 2020, so 73 by 73 gives 5329 places. A
// smaller side could end the loops short of the count without an error.
constexpr int kParticles = 5000;

// 5000 particles of 16 x 16 pixels, each with a 4 x 4 hole, 28 pixels apart.
cv::Mat ParticlePicture() {
    cv::Mat pixels = cv::Mat::zeros(kSide, kSide, CV_8U);
    int placed = 0;
    for (int y = 4; y + 16 < kSide && placed < kParticles; y += 28)
        for (int x = 4; x + 16 < kSide && placed < kParticles; x += 28, ++placed) {
            // Pixels are 0 or 1. Squares lie 12 background pixels apart, so neighbours stay
            // separate under 8-connectivity too.
            pixels(cv::Rect(x, y, 16, 16)).setTo(1);
            pixels(cv::Rect(x + 6, y + 6, 4, 4)).setTo(0);
        }
    return pixels;
}

// A grey picture with spots on a ramp.
cv::Mat GreyPicture() {
    cv::Mat pixels(kSide, kSide, CV_8U);
    // The ramp climbs by 1 every 16 columns, from 0 to 127, and the 6 x 6 spots add 60, so the
    // highest value is 187 and the modulo never wraps.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            pixels.at<unsigned char>(y, x) =
                static_cast<unsigned char>((x / 16 + ((x % 40 < 6 && y % 40 < 6) ? 60 : 0)) % 256);
    return pixels;
}

// Inputs, options and outputs shared by the three figures. Member order matters: the pictures must
// be built before the images made from them.
struct Analysis {
    ComPtr<IDispatch> control = test::Create("RkTavoControlsLib.RkTavoVision.1");
    cv::Mat particles = ParticlePicture();
    cv::Mat grey = GreyPicture();
    ComPtr<IDispatch> particleImage = bench::ImageOf(particles);
    ComPtr<IDispatch> greyImage = bench::ImageOf(grey);
    ComPtr<IDispatch> result = test::Create("RkTavoBuffer");
    ComPtr<IDispatch> particleReport = test::Create("RkTavoParticleReport");
    ComPtr<IDispatch> histogramReport = test::Create("RkTavoHistogramReport");
    ComPtr<IDispatch> wide = test::Create("RkTavoLocalThresholdOptions");
    ComPtr<IDispatch> narrow = test::Create("RkTavoLocalThresholdOptions");
    cv::Mat labels, stats, centroids, histogram;
    Analysis() {
        test::Put(wide.Get(), "WindowWidth", 101L);
        test::Put(wide.Get(), "WindowHeight", 101L);
        test::Put(narrow.Get(), "WindowWidth", 11L);
        test::Put(narrow.Get(), "WindowHeight", 11L);
    }
};

// Built on first use, because figures register before main has initialised COM. The first warm-up
// run pays for the construction, not a timed round. The object is never deleted, so no COM pointer
// is released after CoUninitialize.
Analysis& Objects() {
    static Analysis* objects = new Analysis;
    return *objects;
}

// Wraps two callables that do one item of work each into the loops a figure needs. They are
// captured by value because the figure outlives this call. Rounds keep their default and no check
// is set.
template <class Ours, class Reference>
bench::Figure Compare(const char* name, double target, Ours ours, Reference reference, long count) {
    return bench::Figure{name, target,
                         [ours](long runs) {
                             for (long i = 0; i < runs; ++i) ours(Objects());
                         },
                         [reference](long runs) {
                             for (long i = 0; i < runs; ++i) reference(Objects());
                         },
                         count};
}

const bench::Registration kParticleReport(Compare(
    "ParticleReport, 2048 x 2048 with 5000 particles, against connectedComponentsWithStats", 2.0,
    [](Analysis& a) {
        // Outputs go into objects kept between runs, on both sides, so the reference can reuse its
        // matrices too.
        test::Call(a.control.Get(), "ParticleReport",
                   {Variant(a.particleImage.Get()), Variant(a.particleReport.Get())});
    },
    [](Analysis& a) { cv::connectedComponentsWithStats(a.particles, a.labels, a.stats, a.centroids, 8, CV_32S); }, 10));

const bench::Registration kHistogram(Compare(
    "Histogram2, 2048 x 2048 bytes, against calcHist", 1.25,
    [](Analysis& a) {
        test::Call(a.control.Get(), "Histogram2", {Variant(a.greyImage.Get()), Variant(a.histogramReport.Get())});
    },
    [](Analysis& a) {
        const int channels[] = {0}, size[] = {256};
        // The upper bound is exclusive: 0 to 256 over 256 bins gives each byte value its own bin.
        const float span[] = {0, 256};
        const float* ranges[] = {span};
        cv::calcHist(&a.grey, 1, channels, cv::Mat(), a.histogram, 1, size, ranges);
    },
    40));

const bench::Registration kLocalThreshold(Compare(
    "LocalThreshold, 2048 x 2048 bytes, 101-pixel window against 11", 1.5,
    [](Analysis& a) {
        // Both sides run the same method on the same image and differ in the window alone: 10201
        // pixels against 121, about 84 times the area. A ratio within 1.5 therefore requires a
        // cost nearly independent of window size.
        test::Call(a.control.Get(), "LocalThreshold",
                   {Variant(a.greyImage.Get()), Variant(a.result.Get()), Variant(a.wide.Get())});
    },
    [](Analysis& a) {
        test::Call(a.control.Get(), "LocalThreshold",
                   {Variant(a.greyImage.Get()), Variant(a.result.Get()), Variant(a.narrow.Get())});
    },
    6));

}  // namespace
