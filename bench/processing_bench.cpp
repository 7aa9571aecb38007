// Image processing through the vision control's Invoke against the same result computed directly in
// OpenCV in this process, on as many threads; and labelling and hole filling per pixel at 4096 x 4096
// against 1024 x 1024.
#include <windows.h>
#include <oleauto.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/bench.h"
#include "bench/images.h"
#include "tests/support/com.h"

namespace {

using bench::ImageOf;
using test::ComPtr;
using test::Variant;

// A long, as it is also passed to Resample as an argument.
constexpr long kSide = 2048;
constexpr short kMorphErode = 3;
constexpr short kBorderMirror = 0;
constexpr short kKernelSmoothing = 2;
constexpr short kInterpolateBiLinear = 1;

// A side x side picture: a ramp (grey), or squares of 12 x 12 pixels with a 4 x 4 hole in a grid of 16
// (binary, 0 and 1).
cv::Mat Picture(long side, bool binary) {
    cv::Mat pixels(side, side, CV_8U);
    for (long y = 0; y < side; ++y)
        for (long x = 0; x < side; ++x) {
            // In each 16 x 16 cell the square covers 2 to 13 and the hole 6 to 9, both ways.
            // Squares are thus 4 pixels apart and never touch, so a picture of side 1024 has 64 *
            // 64 = 4096 separate squares with one hole each.
            const long cx = x % 16, cy = y % 16;
            const bool inSquare = cx >= 2 && cx < 14 && cy >= 2 && cy < 14;
            const bool inHole = cx >= 6 && cx < 10 && cy >= 6 && cy < 10;
            // The grey ramp wraps at 251, so it fits a byte: x = 100, y = 50 gives 850 % 251 = 97.
            pixels.at<unsigned char>(y, x) =
                binary ? (inSquare && !inHole ? 1 : 0) : static_cast<unsigned char>((x * 7 + y * 3) % 251);
        }
    return pixels;
}

// The module's objects live until the process ends: the module is unloaded before static destructors.
struct Processing {
    ComPtr<IDispatch> control = test::Create("RkTavoControlsLib.RkTavoVision.1");
    cv::Mat grey = Picture(kSide, false);
    // The transposed ramp differs from `grey`, and some sums pass 255: at x = 35, y = 0 they are
    // 245 + 105 = 350, which cv::add cuts to 255.
    cv::Mat other = Picture(kSide, false).t();
    cv::Mat binary = Picture(kSide, true);
    ComPtr<IDispatch> greyImage = ImageOf(grey);
    ComPtr<IDispatch> otherImage = ImageOf(other);
    ComPtr<IDispatch> binaryImage = ImageOf(binary);
    ComPtr<IDispatch> result = test::Create("RkTavoBuffer");
    cv::Mat fftPixels = Picture(1024, false);
    ComPtr<IDispatch> fftImage = ImageOf(fftPixels);
    // The control makes the kernel, so it has to be declared before it.
    ComPtr<IDispatch> kernel = test::AsObject(test::Call(control.Get(), "CreateRkTavoKernel"));
    cv::Mat kernelValues;
    // Shared by the OpenCV sides of all these figures. It is allocated again when a figure needs
    // another size or type, then reused for the rest of that figure's runs.
    cv::Mat out;
    Processing() {
        // The kernel is loaded before its elements are read, so the reference filters with the
        // module's own numbers and not with a copy written down here.
        test::Call(kernel.Get(), "LoadKernel", {kKernelSmoothing, 3L, 0L});
        kernelValues.create(3, 3, CV_32F);
        double divider = test::Get(kernel.Get(), "Divider").Double();
        // A divider of 0 is taken as 1, which leaves the elements as they are and avoids a
        // division by zero.
        if (divider == 0) divider = 1;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                kernelValues.at<float>(row, column) = static_cast<float>(
                    test::Get(kernel.Get(), "Element", {static_cast<long>(row), static_cast<long>(column)}).Double() /
                    divider);
    }
};

// Shared by the figures made with AgainstOpenCV; the first one to run pays for the pictures and
// the kernel.
Processing& Objects() {
    static Processing* objects = new Processing;
    return *objects;
}

// One figure: `method` of the control on the 2048 x 2048 images against `opencv` on the same pixels.
template <class Module, class Reference>
bench::Figure AgainstOpenCV(const char* name, double target, Module module, Reference reference, long count) {
    // Both callables are captured by copy, because the Figure outlives this function's parameters.
    // Objects is called when the lambdas run, not when the figure is built.
    return bench::Figure{name, target,
                         [module](long runs) {
                             Processing& p = Objects();
                             for (long i = 0; i < runs; ++i) module(p);
                         },
                         [reference](long runs) {
                             Processing& p = Objects();
                             for (long i = 0; i < runs; ++i) reference(p);
                         },
                         count};
}

const bench::Registration kAdd(AgainstOpenCV(
    "Add, 2048 x 2048 bytes, against OpenCV", 1.25,
    [](Processing& p) {
        test::Call(p.control.Get(), "Add",
                   {Variant(p.greyImage.Get()), Variant(p.otherImage.Get()), Variant(p.result.Get())});
    },
    [](Processing& p) { cv::add(p.grey, p.other, p.out); }, 40));

const bench::Registration kConvolute(AgainstOpenCV(
    "Convolute 3 x 3, 2048 x 2048 bytes, against OpenCV", 1.25,
    [](Processing& p) {
        test::Call(p.control.Get(), "Convolute",
                   {Variant(p.greyImage.Get()), Variant(p.result.Get()), kBorderMirror, Variant(p.kernel.Get())});
    },
    [](Processing& p) {
        // The anchor of -1 is the kernel's centre. BORDER_REFLECT repeats the edge pixel itself,
        // the counterpart of the mirror border passed to the module.
        cv::filter2D(p.grey, p.out, CV_8U, p.kernelValues, {-1, -1}, 0, cv::BORDER_REFLECT);
    },
    20));

const bench::Registration kMedian(AgainstOpenCV(
    "MedianFilter 5 x 5, 2048 x 2048 bytes, against OpenCV", 1.25,
    [](Processing& p) {
        test::Call(p.control.Get(), "MedianFilter", {Variant(p.greyImage.Get()), Variant(p.result.Get()), 5L, 5L});
    },
    [](Processing& p) { cv::medianBlur(p.grey, p.out, 5); }, 10));

// The binary picture has rings 4 pixels thick, which a 3 x 3 erosion thins to 2, so the operation
// has real edges to work on.
const bench::Registration kErode(AgainstOpenCV(
    "Morphology erosion 3 x 3, 2048 x 2048 bytes, against OpenCV", 1.25,
    [](Processing& p) {
        test::Call(p.control.Get(), "Morphology", {Variant(p.binaryImage.Get()), Variant(p.result.Get()), kMorphErode});
    },
    [](Processing& p) { cv::erode(p.binary, p.out, cv::Mat::ones(3, 3, CV_8U)); }, 20));

const bench::Registration kResample(AgainstOpenCV(
    "Resample bilinear to 3000 x 3000, 2048 x 2048 bytes, against OpenCV", 1.25,
    [](Processing& p) {
        // The last four numbers span the whole source image, as cv::resize does by itself. There
        // the scale factors of 0 are worked out from the sizes, 3000 / 2048 or about 1.46.
        test::Call(p.control.Get(), "Resample",
                   {Variant(p.greyImage.Get()), Variant(p.result.Get()), kInterpolateBiLinear, 3000L, 3000L, 0L, 0L,
                    kSide, kSide});
    },
    [](Processing& p) {
        cv::resize(p.grey, p.out, {3000, 3000}, 0, 0, cv::INTER_LINEAR);
    },
    10));

const bench::Registration kRotate(AgainstOpenCV(
    "Rotate 30 degrees bilinear, 2048 x 2048 bytes, against OpenCV", 1.25,
    [](Processing& p) {
        test::Call(p.control.Get(), "Rotate",
                   {Variant(p.greyImage.Get()), Variant(p.result.Get()), 30.0, 0.0, kInterpolateBiLinear});
    },
    [](Processing& p) {
        // The middle of pixels 0 to 2047 is 1023.5. The output keeps the input's size, so the
        // turned corners are cut off and the uncovered ones filled with 0.
        const cv::Mat turn = cv::getRotationMatrix2D({(kSide - 1) / 2.0f, (kSide - 1) / 2.0f}, 30.0, 1.0);
        cv::warpAffine(p.grey, p.out, turn, p.grey.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
    },
    10));

const bench::Registration kFFT(AgainstOpenCV(
    "FFT, 1024 x 1024 bytes, against OpenCV", 1.5,
    [](Processing& p) {
        test::Call(p.control.Get(), "FFT", {Variant(p.fftImage.Get()), Variant(p.result.Get())});
    },
    [](Processing& p) {
        // The conversion to float is part of the timed work, since the module starts from bytes as
        // well. DFT_COMPLEX_OUTPUT asks for the full spectrum in two channels instead of OpenCV's
        // packed half.
        cv::Mat values;
        p.fftPixels.convertTo(values, CV_32F);
        cv::dft(values, p.out, cv::DFT_COMPLEX_OUTPUT);
    },
    20));

// ---- Cost per pixel of labelling and hole filling at 4096 x 4096 against 1024 x 1024 ----

struct Sized {
    // Kept apart from Processing so that the 4096 x 4096 image is made just when one of the two
    // figures below runs. Both sizes write into the same result image.
    ComPtr<IDispatch> control = test::Create("RkTavoControlsLib.RkTavoVision.1");
    ComPtr<IDispatch> large = ImageOf(Picture(4096, true));
    ComPtr<IDispatch> small = ImageOf(Picture(1024, true));
    ComPtr<IDispatch> result = test::Create("RkTavoBuffer");
};

Sized& SizedObjects() {
    static Sized* objects = new Sized;
    return *objects;
}

// Both sides work on as many pixels: the large image once for every sixteen runs on the small one.
template <class Method>
bench::Figure PerPixel(const char* name, Method method) {
    return bench::Figure{name, 1.5,
                         [method](long runs) {
                             Sized& s = SizedObjects();
                             // With 64 runs this loop makes 4 passes over 16,777,216 pixels, and
                             // the other side 64 over 1,048,576: 67,108,864 each. The count should
                             // stay a multiple of 16, as 65 would give 5 large passes, worth 80
                             // small ones.
                             for (long i = 0; i < runs; i += 16) method(s, s.large.Get());
                         },
                         [method](long runs) {
                             Sized& s = SizedObjects();
                             for (long i = 0; i < runs; ++i) method(s, s.small.Get());
                         },
                         64};
}

const bench::Registration kLabel(PerPixel("Label per pixel: 4096 x 4096 against 1024 x 1024", [](Sized& s,
                                                                                                 IDispatch* image) {
    // The variant holds a long from the start, so the by-reference argument points at a value of
    // that type. It must live until the call returns; the count itself is not used. The small
    // image has 4096 squares to label, the large one 65,536.
    long particles = 0;
    Variant count(particles);
    test::Call(s.control.Get(), "Label", {Variant(image), Variant(s.result.Get()), Variant::ByRef(&count)});
}));

const bench::Registration kFillHole(
    PerPixel("FillHole per pixel: 4096 x 4096 against 1024 x 1024", [](Sized& s, IDispatch* image) {
        // Each square has one hole, so the holes to fill grow with the pixels and the cost per
        // pixel stays comparable.
        test::Call(s.control.Get(), "FillHole", {Variant(image), Variant(s.result.Get())});
    }));

}  // namespace
