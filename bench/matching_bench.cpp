// Grayscale pattern matching through the vision control, a 96 x 96 template in 1280 x 1024, against
// one full normalised matchTemplate of OpenCV on the same pixels and as many threads.
#include <windows.h>
#include <oleauto.h>

#include <cmath>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/bench.h"
#include "bench/images.h"
#include "tests/support/com.h"

namespace {

using bench::ImageOf;
using test::ComPtr;
using test::Variant;

constexpr int kWidth = 1280, kHeight = 1024, kSide = 96;
// The centre of 96 pixels numbered 0 to 95 is 47.5, so both coordinates end in .5 to put the part
// on whole pixels.
constexpr double kX = 701.5, kY = 388.5, kAngle = 63.0;  // where the part lies in the turned scene

// A part of discs and bars on a grey field, and a textured background.
cv::Mat Part() {
    // The four shapes differ in form, size and grey and sit in different corners, so the part does
    // not look the same after a quarter or half turn and its angle has one answer.
    cv::Mat part(kSide, kSide, CV_8U, cv::Scalar(70));
    cv::circle(part, {28, 30}, 14, cv::Scalar(200), cv::FILLED);
    cv::rectangle(part, cv::Rect(52, 14, 32, 12), cv::Scalar(160), cv::FILLED);
    cv::circle(part, {72, 72}, 8, cv::Scalar(230), cv::FILLED);
    cv::fillConvexPoly(part, std::vector<cv::Point>{{10, 60}, {10, 88}, {45, 88}}, cv::Scalar(120));
    return part;
}

cv::Mat Scene(double angle) {
    cv::Mat scene(kHeight, kWidth, CV_8U);
    // The waves stay within 70 and 130, and four tiles of 23 x 17 pixels in five add 40, so the
    // sum is at most 170 and fits a byte. No random numbers are used: the scene is the same in
    // every run.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            scene.at<uint8_t>(y, x) = static_cast<uint8_t>(100 + 30 * std::sin(x / 9.0) * std::cos(y / 13.0) +
                                                           ((x / 23 + y / 17) % 5 ? 0 : 40));
    cv::Mat part = Part(), turned;
    // Turning about 47.5 rather than 48 keeps the part's centre where it was, so kX and kY hold
    // for any angle.
    const cv::Point2f centre((kSide - 1) / 2.0f, (kSide - 1) / 2.0f);
    cv::warpAffine(part, turned, cv::getRotationMatrix2D(centre, angle, 1.0), part.size(), cv::INTER_LINEAR,
                   cv::BORDER_REPLICATE);
    // For a turned part just a disc of radius 47 is pasted, which keeps the corners made up by the
    // border mode out of the scene. At angle 0 the mask is empty, which copyTo takes as no mask,
    // and the whole square is copied.
    cv::Mat disc(part.size(), CV_8U, cv::Scalar(0));
    cv::circle(disc, {kSide / 2, kSide / 2}, kSide / 2 - 1, cv::Scalar(255), cv::FILLED);
    // 701.5 - 47.5 = 654 and 388.5 - 47.5 = 341, so the casts cut nothing off.
    const cv::Rect at(static_cast<int>(kX - (kSide - 1) / 2.0), static_cast<int>(kY - (kSide - 1) / 2.0), kSide, kSide);
    turned.copyTo(scene(at), angle == 0 ? cv::Mat() : disc);
    return scene;
}

// Scenes, templates and reports shared by the three figures. The matrices stand before the images
// made from them, as members are initialised in declaration order.
struct Matching {
    ComPtr<IDispatch> control = test::Create("RkTavoControlsLib.RkTavoVision.1");
    cv::Mat part = Part();
    cv::Mat shifted = Scene(0), turned = Scene(kAngle);
    ComPtr<IDispatch> templateImage = ImageOf(part);
    ComPtr<IDispatch> shiftedImage = ImageOf(shifted), turnedImage = ImageOf(turned);
    ComPtr<IDispatch> shiftOptions = test::Create("RkTavoMatchPatternOptions");
    ComPtr<IDispatch> turnOptions = test::Create("RkTavoMatchPatternOptions");
    ComPtr<IDispatch> report = test::Create("RkTavoPatternMatchReport");
    ComPtr<IDispatch> geometricTemplate = ImageOf(part);
    ComPtr<IDispatch> geometricOptions = test::Create("RkTavoMatchGeometricOptions");
    ComPtr<IDispatch> geometricReport = test::Create("RkTavoGeometricPatternMatchReport");
    cv::Mat scores;
    // Both templates are learned once here, not in each run. They are separate images of the same
    // pixels, one for each kind of learning.
    Matching() {
        test::Call(control.Get(), "LearnPattern", {Variant(templateImage.Get()), 0L});
        test::Call(control.Get(), "LearnGeometricPattern",
                   {Variant(geometricTemplate.Get()), Variant(test::Create("RkTavoLearnGeometricOptions").Get())});
        test::Put(shiftOptions.Get(), "SubPixelAccuracy", true);
        test::Put(turnOptions.Get(), "SubPixelAccuracy", true);
        test::Put(turnOptions.Get(), "MatchMode", 2L);
    }
    // The result goes into the shared `report`, so Found describes the last call made here. A
    // check must therefore follow its own figure's runs, before another figure matches.
    void Match(IDispatch* image, IDispatch* options) {
        test::Call(control.Get(), "MatchPattern2",
                   {Variant(image), Variant(templateImage.Get()), Variant(options), Variant(report.Get())});
    }
    void MatchGeometric(IDispatch* image) {
        test::Call(control.Get(), "MatchGeometricPattern",
                   {Variant(image), Variant(geometricTemplate.Get()), Variant(geometricOptions.Get()),
                    Variant(geometricReport.Get())});
    }
    // The first match, or a failure line.
    std::string Found(double angle, IDispatch* matches = nullptr) {
        // Without an argument the report of MatchPattern2 is read; the geometric figure passes its
        // own.
        if (!matches) matches = report.Get();
        // Leaves early because there would be no first item to ask for; items count from 1.
        if (test::Get(matches, "Count").Long() < 1) return "FAILED: no match";
        ComPtr<IDispatch> item = test::AsObject(test::Call(matches, "Item", {1L}));
        ComPtr<IDispatch> position = test::AsObject(test::Get(item.Get(), "Position"));
        const double x = test::Get(position.Get(), "X").Double(), y = test::Get(position.Get(), "Y").Double();
        const double a = test::Get(item.Get(), "Angle").Double();
        // Position within one pixel and angle within 1.5 degrees. A match at (702.1, 388.9) is
        // hypot(0.6, 0.4) = 0.72 away and passes. The measured values are printed in both cases.
        const bool right = std::hypot(x - kX, y - kY) < 1.0 && std::fabs(a - angle) < 1.5;
        return std::string(right ? "" : "FAILED: ") + "found at " + std::to_string(x) + ", " + std::to_string(y) +
               ", " + std::to_string(a) + " degrees";
    }
};

Matching& Objects() {
    static Matching* objects = new Matching;
    return *objects;
}

void Reference(long runs) {
    Matching& m = Objects();
    // The scores cover 1185 x 929 positions, 1280 - 96 + 1 by 1024 - 96 + 1, at a single
    // orientation. The unturned scene is used for all three figures, so they share one yardstick.
    for (long i = 0; i < runs; ++i) cv::matchTemplate(m.shifted, m.part, m.scores, cv::TM_CCOEFF_NORMED);
}

const bench::Registration kShift(bench::Figure{
    "MatchPattern2 shift-invariant, 96 x 96 in 1280 x 1024, against one matchTemplate", 0.25,
    [](long runs) {
        Matching& m = Objects();
        for (long i = 0; i < runs; ++i) m.Match(m.shiftedImage.Get(), m.shiftOptions.Get());
    },
    &Reference, 10, 7, [] { return Objects().Found(0); }});

// The reference does not search any angles, while this match has to find the 63 degrees, hence a
// larger allowance than the 0.25 of the unturned case.
const bench::Registration kTurned(bench::Figure{
    "MatchPattern2 rotation-invariant, 96 x 96 in 1280 x 1024, against one matchTemplate", 2.0,
    [](long runs) {
        Matching& m = Objects();
        for (long i = 0; i < runs; ++i) m.Match(m.turnedImage.Get(), m.turnOptions.Get());
    },
    &Reference, 5, 7, [] { return Objects().Found(kAngle); }});

const bench::Registration kGeometric(bench::Figure{
    "MatchGeometricPattern rotation-invariant, 96 x 96 in 1280 x 1024, against one matchTemplate", 5.0,
    [](long runs) {
        Matching& m = Objects();
        for (long i = 0; i < runs; ++i) m.MatchGeometric(m.turnedImage.Get());
    },
    &Reference, 3, 5, [] { return Objects().Found(kAngle, Objects().geometricReport.Get()); }});

}  // namespace
