// Spatial calibration on pictures of dot grids rendered through a known camera: a perspective, and a
// perspective with barrel distortion, so that every conversion can be checked against the truth.
#include <cmath>
#include <functional>

#include "tests/libraries/hvvision/pictures.h"

namespace {

constexpr double kSpacing = 10.0;  // millimetres between dots
constexpr int kColumns = 9, kRows = 7;
constexpr int kWidth = 320, kHeight = 260;
constexpr int kMillimeter = 3;

// Where the camera shows a real-world point (millimetres from the top-left dot), in pixels.
struct Camera {
    double k1 = 0;  // barrel distortion about the picture's centre
    TavoPoint operator()(double x, double y) const {
        // A tilted plane: a homography.
        const double w = 1 + 0.0012 * x + 0.0006 * y;
        double u = (40 + 3.2 * x + 0.25 * y) / w, v = (30 + 0.15 * x + 3.0 * y) / w;
        const double cx = kWidth / 2.0, cy = kHeight / 2.0;
        const double r2 = ((u - cx) * (u - cx) + (v - cy) * (v - cy)) / (cx * cx);
        const double f = 1 + k1 * r2;
        return {static_cast<float>(cx + (u - cx) * f), static_cast<float>(cy + (v - cy) * f)};
    }
};

// Dark dots of radius 1.2 mm on white, each pixel the share of it that the dots cover (4 x 4 samples).
std::vector<double> Render(const Camera& camera) {
    std::vector<TavoPoint> centres;
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kColumns; ++i) centres.push_back(camera(i * kSpacing, j * kSpacing));
    const double radius = 1.2 * 3.1;  // about 1.2 mm in pixels near the grid's middle
    std::vector<double> pixels(kWidth * kHeight, 230);
    for (const TavoPoint& c : centres)
        for (int y = static_cast<int>(c.y - radius - 2); y <= c.y + radius + 2; ++y)
            for (int x = static_cast<int>(c.x - radius - 2); x <= c.x + radius + 2; ++x) {
                int inside = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) {
                        const double dx = x - 0.375 + sx * 0.25 - c.x, dy = y - 0.375 + sy * 0.25 - c.y;
                        inside += dx * dx + dy * dy <= radius * radius;
                    }
                pixels[y * kWidth + x] = 230 - 200 * inside / 16.0;
            }
    return pixels;
}

class Calibration : public LibraryTest {
  protected:
    TavoCoordinateSystem axis = {{0, 0}, 0, 1};
    Priv_GridDescriptor grid = {static_cast<float>(kSpacing), static_cast<float>(kSpacing), kMillimeter};
    TavoRange threshold = {0, 128};

    // Learns from the rendered grid; the score, or -1 when learning failed.
    float Learn(TavoImage* image, int32_t method, const TavoROI* roi = nullptr) {
        LibraryArray pixels, reals;
        const Priv_CalibrationPoints none = {&pixels.handle, &reals.handle, 0};
        const Priv_LearnCalibrationOptions options = {method, kTavoScaleToPreserveArea, kTavoCorrectFullImage, 1, 0};
        float score = -1;
        if (!tavoPrivLearnCalibration(image, roi, &none, &axis, &options, &grid, &threshold, &score)) return -1;
        return score;
    }
    std::vector<TavoPoint> Convert(const TavoImage* image, const std::vector<TavoPoint>& points, bool toReal,
                                   std::vector<int32_t>* valid = nullptr) {
        LibraryArray in, out, flags;
        in.Set(points);
        const int32_t done = toReal ? tavoPrivConvertPixelToRealWorld(image, &out.handle, &flags.handle, &in.handle)
                                    : tavoPrivConvertRealWorldToPixel(image, &out.handle, &flags.handle, &in.handle);
        EXPECT_EQ(done, 1) << TakeError();
        if (valid) *valid = flags.Values<int32_t>();
        return out.Values<TavoPoint>();
    }
};

// Points of the grid and between its dots, in millimetres, with the origin dot (the one nearest the
// axis's origin, the picture's top left) at (0, 0).
std::vector<TavoPoint> Probes() {
    std::vector<TavoPoint> probes;
    for (double y = 0; y <= (kRows - 1) * kSpacing; y += 7.5)
        for (double x = 0; x <= (kColumns - 1) * kSpacing; x += 7.5)
            probes.push_back({static_cast<float>(x), static_cast<float>(y)});
    return probes;
}

}  // namespace

TEST_F(Calibration, AGridUnderPerspectiveAndDistortionConvertsWithinAFifthOfAPixel) {
    struct Case {
        double k1;
        int32_t method;
    } cases[] = {{0.0, kTavoPerspectiveCalibration}, {-0.06, kTavoNonlinearCalibration}};
    for (const Case& c : cases) {
        const Camera camera{c.k1};
        ScopedImage image(kTavoImageU8);
        FillGrey(image, kWidth, kHeight, Render(camera));
        EXPECT_GT(Learn(image, c.method), 900) << c.k1;
        const std::vector<TavoPoint> probes = Probes();
        const std::vector<TavoPoint> pixels = Convert(image, probes, false);
        ASSERT_EQ(pixels.size(), probes.size());
        for (size_t k = 0; k < probes.size(); ++k) {
            const TavoPoint truth = camera(probes[k].x, probes[k].y);
            EXPECT_LT(std::hypot(pixels[k].x - truth.x, pixels[k].y - truth.y), 0.2)
                << c.k1 << ": " << probes[k].x << ", " << probes[k].y;
        }
        // And back: the real-world points of the true pixels.
        std::vector<TavoPoint> truths;
        for (const TavoPoint& p : probes) truths.push_back(camera(p.x, p.y));
        std::vector<int32_t> valid;
        const std::vector<TavoPoint> reals = Convert(image, truths, true, &valid);
        for (size_t k = 0; k < probes.size(); ++k)
            EXPECT_LT(std::hypot(reals[k].x - probes[k].x, reals[k].y - probes[k].y), 0.2 * kSpacing / 30)
                << c.k1 << ": " << probes[k].x << ", " << probes[k].y;
        EXPECT_EQ(valid[0], 1);
        const std::vector<TavoPoint> far = Convert(image, {{-50, -50}}, true, &valid);
        EXPECT_EQ(valid[0], 0) << "outside the grid";
        int32_t unit = 0;
        float xSize = 0, ySize = 0;
        ASSERT_EQ(tavoGetCalibrationInfo(image, &unit, &xSize, &ySize), 1);
        EXPECT_EQ(unit, kMillimeter);
        EXPECT_NEAR(xSize, 1 / 3.0, 0.08);  // about three pixels a millimetre
    }
}

TEST_F(Calibration, TheCorrectedImageIsStraightAndCarriesItsScale) {
    const Camera camera{-0.06};
    ScopedImage image(kTavoImageU8), corrected(kTavoImageU8);
    FillGrey(image, kWidth, kHeight, Render(camera));
    ASSERT_GT(Learn(image, kTavoNonlinearCalibration), 900);
    ASSERT_EQ(tavoPrivCorrectCalibratedImage(corrected, image, nullptr, 255, kTavoInterpolateBiLinear), 1)
        << TakeError();
    // Learned again with a plain perspective, the corrected grid fits with no distortion left.
    EXPECT_GT(Learn(corrected, kTavoPerspectiveCalibration), 900);
    // The dots of a row lie on one line of pixels: their heights agree.
    const std::vector<TavoPoint> row = Convert(corrected, {{0, 30}, {40, 30}, {80, 30}}, false);
    EXPECT_NEAR(row[0].y, row[1].y, 0.2);
    EXPECT_NEAR(row[1].y, row[2].y, 0.2);
    EXPECT_NEAR(row[2].x - row[1].x, row[1].x - row[0].x, 0.2);
}

TEST_F(Calibration, PointPairsSimpleScalesAndCopies) {
    ScopedImage image(kTavoImageU8), copy(kTavoImageU8);
    FillGrey(image, 8, 8, std::vector<double>(64, 0));
    LibraryArray pixels, reals;
    pixels.Set<TavoPoint>({{0, 0}, {100, 0}, {100, 50}, {0, 50}});
    reals.Set<TavoPoint>({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
    const Priv_CalibrationPoints pairs = {&pixels.handle, &reals.handle, kMillimeter};
    const Priv_LearnCalibrationOptions options = {kTavoPerspectiveCalibration, 0, 0, 0, 0};
    TavoCoordinateSystem axis = {{0, 0}, 0, 1};
    Priv_GridDescriptor grid = {1, 1, 0};
    TavoRange range = {0, 128};
    float score = 0;
    ASSERT_EQ(tavoPrivLearnCalibration(image, nullptr, &pairs, &axis, &options, &grid, &range, &score), 1);
    EXPECT_NEAR(score, 1000, 1);
    EXPECT_NEAR(Convert(image, {{50, 25}}, true)[0].x, 10, 1e-4);
    // A copy shifted by (10, 5): its pixel (0, 0) is the original's (10, 5).
    ASSERT_EQ(tavoCopyCalibrationInfo2(copy, image, 10, 5), 1);
    const TavoPoint shifted = Convert(copy, {{0, 0}}, true)[0];
    EXPECT_NEAR(shifted.x, 2, 1e-4);
    EXPECT_NEAR(shifted.y, 1, 1e-4);
    EXPECT_NEAR(Convert(copy, {{2, 1}}, false)[0].x, 0, 1e-4);
    // Points on one line span no plane.
    pixels.Set<TavoPoint>({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    EXPECT_EQ(tavoPrivLearnCalibration(image, nullptr, &pairs, &axis, &options, &grid, &range, &score), 0);
    EXPECT_EQ(TakeError(), kTavoErrorDegenerateReferencePoints);
    // A simple calibration turned by 90 degrees: x runs up the screen.
    axis = {{4, 4}, 90, 1};
    grid = {0.5f, 0.5f, kMillimeter};
    ASSERT_EQ(tavoPrivSetSimpleCalibration(image, &axis, kTavoScaleToPreserveArea, &grid, 0), 1);
    const TavoPoint up = Convert(image, {{4, 2}}, true)[0];
    EXPECT_NEAR(up.x, 1, 1e-5);
    EXPECT_NEAR(up.y, 0, 1e-5);
}

TEST_F(Calibration, WhatCannotBeCalibratedIsAnError) {
    ScopedImage image(kTavoImageU8), other(kTavoImageU8);
    FillGrey(image, 64, 64, std::vector<double>(64 * 64, 200));
    EXPECT_EQ(Learn(image, kTavoPerspectiveCalibration), -1);
    EXPECT_EQ(TakeError(), kTavoErrorGridNotFound);
    LibraryArray in, out, flags;
    EXPECT_EQ(tavoPrivConvertPixelToRealWorld(image, &out.handle, &flags.handle, &in.handle), 0);
    EXPECT_EQ(TakeError(), kTavoErrorNotCalibrated);
    EXPECT_EQ(tavoPrivCorrectCalibratedImage(other, image, nullptr, 0, 0), 0);
    EXPECT_EQ(TakeError(), kTavoErrorNotCalibrated);
    EXPECT_EQ(tavoCopyCalibrationInfo2(other, image, -1, -1), 0);
    EXPECT_EQ(TakeError(), kTavoErrorNotCalibrated);
    Priv_GridDescriptor bad = {0, 1, 0};
    TavoCoordinateSystem axis = {{0, 0}, 0, 1};
    EXPECT_EQ(tavoPrivSetSimpleCalibration(image, &axis, 0, &bad, 0), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}
