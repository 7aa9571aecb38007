// Gauging: a rake over a 200 x 200 region in a 4096 x 4096 image against the same rake in a 512 x 512
// image (the cost must not grow with the image), and the correction of a second image with a
// calibration whose correction is already worked out against OpenCV's remap of the same maps.
#include <windows.h>
#include <oleauto.h>

#include <cmath>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/bench.h"
#include "bench/images.h"
#include "tests/support/com.h"

namespace {

using bench::ImageOf;
using test::ComPtr;
using test::Variant;

// Side of the picture that is corrected; its half is also the centre of the reference's turn.
constexpr long kCorrectedSide = 1024;

// Vertical stripes 16 pixels wide, so that every rake line crosses edges.
cv::Mat Stripes(int side) {
    cv::Mat pixels(side, side, CV_8U);
    // Columns 0 to 15 are 40, columns 16 to 31 are 200, and so on. The grey depends on x alone, so
    // the same region holds the same pixels in an image of either size.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) pixels.at<unsigned char>(y, x) = (x / 16) % 2 ? 200 : 40;
    return pixels;
}

// The constructor leaves everything ready to be timed: the region, the calibration, one finished
// correction and the reference's maps. The control comes first because the constructor calls its
// methods.
struct Gauging {
    ComPtr<IDispatch> control = test::Create("RkTavoControlsLib.RkTavoVision.1");
    // The matrix is a temporary; ImageOf copies its pixels into an array of its own, so nothing
    // here points back to it.
    ComPtr<IDispatch> large = ImageOf(Stripes(4096));
    ComPtr<IDispatch> small = ImageOf(Stripes(512));
    ComPtr<IDispatch> regions = test::Create("RkTavoRegions");
    ComPtr<IDispatch> report = test::Create("RkTavoEdgeCoordinatesReport");
    // The correction: a calibration turned by 10 degrees, on two images that share it.
    cv::Mat picture = Stripes(kCorrectedSide);
    ComPtr<IDispatch> calibrated = ImageOf(picture);
    ComPtr<IDispatch> second = ImageOf(picture);
    ComPtr<IDispatch> corrected = test::Create("RkTavoBuffer");
    cv::Mat mapX, mapY, out;
    Gauging() {
        ComPtr<IDispatch> rectangle = test::Create("RkTavoRectangle");
        // A region starting at 100 with sides of 200 ends at 300, inside the 512 x 512 image as
        // well. It spans 12 stripe edges, at 112, 128 and so on up to 288.
        test::Call(rectangle.Get(), "Initialize", {100.0, 100.0, 200.0, 200.0});
        test::Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())});
        ComPtr<IDispatch> options = test::AsObject(test::Call(control.Get(), "CreateRkTavoSimpleCalibrationOptions"));
        ComPtr<IDispatch> axis = test::AsObject(test::Get(options.Get(), "CalibrationAxisInfo"));
        test::Put(axis.Get(), "Angle", 10.0f);
        // These three calls depend on their order: the first image gets the calibration, the
        // second takes it over from the first, and the correction then fills `corrected`, whose
        // size is read next.
        test::Call(control.Get(), "SetSimpleCalibration", {Variant(calibrated.Get()), Variant(options.Get())});
        test::Call(control.Get(), "SetCalibrationInformation", {Variant(calibrated.Get()), Variant(second.Get())});
        test::Call(control.Get(), "CorrectCalibratedImage", {Variant(calibrated.Get()), Variant(corrected.Get())});
        // The reference: the same turn as OpenCV's maps, remapped bilinearly.
        const long width = test::Get(corrected.Get(), "Width").Long();
        // The maps take the size of the module's result rather than that of the picture, so both
        // sides write the same number of pixels.
        const long height = test::Get(corrected.Get(), "Height").Long();
        const cv::Mat turn = cv::getRotationMatrix2D({kCorrectedSide / 2.0f, kCorrectedSide / 2.0f}, 10, 1);
        cv::Mat inverse;
        // remap asks, for each output pixel, where it comes from, so the turn has to be inverted.
        // Output (512, 512) is the centre and maps to itself; output (0, 0) comes from about
        // (96.7, -81.1), above the picture, and is filled with 0.
        cv::invertAffineTransform(turn, inverse);
        mapX.create(height, width, CV_32F);
        mapY.create(height, width, CV_32F);
        for (int v = 0; v < height; ++v)
            for (int u = 0; u < width; ++u) {
                mapX.at<float>(v, u) = static_cast<float>(inverse.at<double>(0, 0) * u + inverse.at<double>(0, 1) * v +
                                                          inverse.at<double>(0, 2));
                mapY.at<float>(v, u) = static_cast<float>(inverse.at<double>(1, 0) * u + inverse.at<double>(1, 1) * v +
                                                          inverse.at<double>(1, 2));
            }
    }
};

Gauging& Objects() {
    static Gauging* objects = new Gauging;
    return *objects;
}

// Both sizes go through this call with the same region and report, so the cost of the dispatch is
// on both sides and the image is the one difference.
void RakeOn(IDispatch* image) {
    Gauging& g = Objects();
    test::Call(g.control.Get(), "Rake", {Variant(image), Variant(g.regions.Get()), 0L, Variant(g.report.Get())});
}

// The large image has 64 times the pixels of the small one, so work that touched the whole image
// would push the ratio far beyond 1.5.
const bench::Registration kRakeBySize(bench::Figure{"Rake over 200 x 200 in 4096 x 4096 against 512 x 512", 1.5,
                                                    [](long runs) {
                                                        for (long i = 0; i < runs; ++i) RakeOn(Objects().large.Get());
                                                    },
                                                    [](long runs) {
                                                        for (long i = 0; i < runs; ++i) RakeOn(Objects().small.Get());
                                                    },
                                                    200});

const bench::Registration kCorrection(bench::Figure{
    "Correcting a second 1024 x 1024 image with one calibration, against OpenCV's remap", 1.5,
    [](long runs) {
        // The first image was corrected in the constructor; each run here corrects the second one.
        // The two missing arguments hold their places so that the 1 arrives as the fifth.
        Gauging& g = Objects();
        for (long i = 0; i < runs; ++i)
            test::Call(g.control.Get(), "CorrectCalibratedImage",
                       {Variant(g.second.Get()), Variant(g.corrected.Get()), Variant::Missing(), Variant::Missing(),
                        short{1}});
    },
    [](long runs) {
        Gauging& g = Objects();
        for (long i = 0; i < runs; ++i)
            cv::remap(g.picture, g.out, g.mapX, g.mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    },
    20});

}  // namespace
