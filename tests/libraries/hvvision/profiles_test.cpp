// Peaks and valleys, values along paths, and rotation between images.
#include <cmath>
#include <vector>

#include "tests/libraries/hvvision/library_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

using Profiles = LibraryTest;

using Array = LibraryArray;

// Calls value(x, y) for each pixel, row after row, so index y * width + x matches the order the
// image is filled in. The function must return void because ASSERT_EQ leaves only this helper; the
// calling test goes on after a failure here.
template <class Value>
void RenderFloat(TavoImage* image, int width, int height, Value&& value) {
    std::vector<float> pixels(width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[y * width + x] = static_cast<float>(value(x, y));
    ASSERT_EQ(tavoArrayToImage(image, pixels.data(), width, height), 1);
}

}  // namespace

TEST_F(Profiles, PeaksAndValleysOfTwoBumps) {
    std::vector<double> data;
    // The centres 10.3 and 30.7 lie between samples, so a detector that returned whole indices
    // would miss the 0.1 tolerance on the second and third checks.
    for (int i = 0; i < 50; ++i)
        data.push_back(100 * std::exp(-std::pow((i - 10.3) / 3, 2)) + 60 * std::exp(-std::pow((i - 30.7) / 3, 2)));
    Array input, report;
    input.Set(data);
    // The threshold of 50 lies below both heights, 100 and 60, so both bumps count. The 70 used
    // further down passes only the first.
    ASSERT_EQ(tavoPrivDetectPeaksOrValleys(&input.handle, 50, 5, 0, &report.handle), 1);
    auto peaks = report.Values<Priv_PeakValleyReportItem>();
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_NEAR(peaks[0].position, 10.3, 0.1);
    EXPECT_NEAR(peaks[1].position, 30.7, 0.1);
    EXPECT_NEAR(peaks[0].amplitude, 100, 5);
    EXPECT_LT(peaks[0].secondDerivative, 0);
    ASSERT_EQ(tavoPrivDetectPeaksOrValleys(&input.handle, 70, 5, 0, &report.handle), 1);
    EXPECT_EQ(report.Values<Priv_PeakValleyReportItem>().size(), 1u);  // the lower bump is below the threshold
    ASSERT_EQ(tavoPrivDetectPeaksOrValleys(&input.handle, 10, 5, 1, &report.handle), 1);
    auto valleys = report.Values<Priv_PeakValleyReportItem>();
    ASSERT_EQ(valleys.size(), 1u);
    // The floor between the bumps is almost flat, about 8.6 at 15 and 5.2 at 26 with nearly 0
    // between, so only a range is checked.
    EXPECT_GT(valleys[0].position, 15);
    EXPECT_LT(valleys[0].position, 26);
    EXPECT_EQ(tavoPrivDetectPeaksOrValleys(&input.handle, 50, 2, 0, &report.handle), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

TEST_F(Profiles, ValuesAlongAPath) {
    ScopedImage image(kTavoImageSGL);
    RenderFloat(image, 20, 10, [](int x, int y) { return x + 10 * y; });
    Array path, values;
    path.Set<TavoIntegerPoint>({{2, 5}, {6, 5}});
    // From x = 2 to 6 there are 4 pixels at 2 samples each, plus the end point: 9 values. On row 5
    // a pixel is 50 + x, so they run from 52 to 56 in steps of 0.5.
    ASSERT_EQ(tavoPrivInterpolatePoints(image, &path.handle, 1, 0, &values.handle), 1);  // bilinear, 2 a pixel
    const auto sampled = values.Values<float>();
    ASSERT_EQ(sampled.size(), 9u);
    for (size_t i = 0; i < sampled.size(); ++i) EXPECT_FLOAT_EQ(sampled[i], 52 + 0.5f * i);
    int32_t count = 0;
    const TavoIntegerPoint points[] = {{1, 1}, {1, 4}};
    float* column = tavoInterpolatePoints(image, points, 2, kTavoInterpolateZeroOrder, 1, &count);
    ASSERT_TRUE(column);
    ASSERT_EQ(count, 4);
    // Rows 1 to 4 of column 1 hold 11, 21, 31 and 41.
    EXPECT_FLOAT_EQ(column[3], 41);
    tavoPrivFreeObject(column);
}

TEST_F(Profiles, RotationBetweenTwoImages) {
    const double turn = 17.5 * kPi / 180;
    // The cosine alone repeats every 120 degrees; the sine term repeats only after a full turn, so
    // a single rotation matches.
    auto pattern = [](double angle) { return 100 + 80 * std::cos(3 * angle) + 50 * std::sin(angle); };
    auto at = [&](double rotation) {
        // The rotation is captured by value because it is a parameter of `at` and is gone once the
        // inner lambda is returned.
        return [&, rotation](int x, int y) {
            return pattern(std::atan2(-(y - 40.0), x - 50.0) - rotation);  // counter-clockwise on screen
        };
    };
    ScopedImage reference(kTavoImageSGL), test(kTavoImageSGL);
    RenderFloat(reference, 100, 80, at(0));
    RenderFloat(test, 100, 80, at(turn));
    double angle = -1;
    // A circle of radius 25 about (50, 40) spans x 25 to 75 and y 15 to 65, inside the 100 x 80
    // image.
    ASSERT_EQ(tavoDetectRotation(reference, test, {50, 40}, {50, 40}, 25, 5, &angle), 1);
    EXPECT_NEAR(angle, 17.5, 0.2);
    EXPECT_EQ(tavoDetectRotation(reference, test, {50, 40}, {50, 40}, 60, 5, &angle), 0);  // the circle leaves
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}
