// Rakes, spokes and concentric rakes over figures whose edges are known.
#include <cmath>
#include <vector>

#include "tests/libraries/hvvision/library_fixture.h"

namespace {

using Rakes = LibraryTest;

using Array = LibraryArray;

// The outputs of one rake; the arrays that the elements of `all` own are freed with it.
struct RakeResult {
    Array first, last, all, lines, extra;
    // The destructor body runs before the members are destroyed, so `all` can still be read here
    // to reach the point arrays its elements refer to.
    ~RakeResult() {
        for (const Priv_EdgesOnLine& element : all.Values<Priv_EdgesOnLine>()) tavoPrivFreeObject(element.points);
    }
    // Copies the edge points of one path out of the library's array, so the vector stays valid
    // after the arrays are refilled or freed. The path is an index into `all` and must be below
    // its element count. A path without edges gives an empty vector.
    std::vector<TavoPoint> EdgesOf(size_t path) const {
        const TavoHandle* points = all.Values<Priv_EdgesOnLine>()[path].points;
        void* data = nullptr;
        int32_t count = 0;
        tavoPrivHandleGetData(points, &data);
        tavoPrivHandleGetCount(points, &count);
        return std::vector<TavoPoint>(static_cast<TavoPoint*>(data), static_cast<TavoPoint*>(data) + count);
    }
};

// A picture of `inside(x, y)` (200 in, 50 out), each pixel the average of 8 x 8 samples of its area.
template <class Inside>
void Render(TavoImage* image, int width, int height, Inside&& inside) {
    std::vector<uint8_t> pixels(width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int count = 0;
            // Pixel x covers x - 0.5 to x + 0.5, with samples at offsets -0.4375 to 0.4375. A side
            // at 40.5 therefore falls exactly between pixel 40, wholly outside, and pixel 41,
            // wholly inside.
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i) count += inside(x - 0.5 + (i + 0.5) / 8, y - 0.5 + (j + 0.5) / 8);
            // The grey level follows the covered share: 0 of 64 samples gives 50, 32 gives 125 and
            // 64 gives 200. These partial levels are what place a curved edge to a fraction of a
            // pixel.
            pixels[y * width + x] = static_cast<uint8_t>(std::lround(50 + 150.0 * count / 64));
        }
    ASSERT_EQ(tavoArrayToImage(image, pixels.data(), width, height), 1);
}

using Roi = ScopedRoi;

}  // namespace

TEST_F(Rakes, ARakeFindsBothSidesOfABarOnEveryLine) {
    ScopedImage image(kTavoImageU8);
    Render(image, 120, 30, [](double x, double) { return x > 40.5 && x < 70.5; });
    // The region covers columns 20 to 100 and rows 5 to 15. With a gap of 5 the scan lines lie on
    // rows 5, 10 and 15, and each starts and ends outside the bar.
    Roi region(tavoPrivMakeRectContour(0xFF00, 1, 20, 5, 81, 11));
    RakeResult result;
    for (int round = 0; round < 2; ++round)  // a second call refills the arrays and frees the old elements
        ASSERT_EQ(
            tavoPrivRake(image, region.roi, nullptr, kTavoEdgeProcessAll, kTavoScanLeftToRight, 5, &result.first.handle,
                         &result.last.handle, &result.all.handle, &result.lines.handle, &result.extra.handle),
            1);
    const auto lines = result.extra.Values<TavoLine>();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FLOAT_EQ(lines[0].start.x, 20);
    EXPECT_FLOAT_EQ(lines[0].start.y, 5);
    EXPECT_FLOAT_EQ(lines[2].end.x, 100);
    EXPECT_FLOAT_EQ(lines[2].end.y, 15);
    // Holds the indices of the lines on which edges were found, here all three.
    EXPECT_EQ(result.lines.Values<int32_t>(), (std::vector<int32_t>{0, 1, 2}));
    for (const TavoPoint& p : result.first.Values<TavoPoint>()) EXPECT_NEAR(p.x, 40.5, 0.1);
    for (const TavoPoint& p : result.last.Values<TavoPoint>()) EXPECT_NEAR(p.x, 70.5, 0.1);
    EXPECT_EQ(result.EdgesOf(1).size(), 2u);

    // Right to left meets the bar's right side first.
    RakeResult back;
    ASSERT_EQ(
        tavoPrivRake(image, region.roi, nullptr, kTavoEdgeProcessFirst, kTavoScanRightToLeft, 5, &back.first.handle,
                     &back.last.handle, &back.all.handle, &back.lines.handle, &back.extra.handle),
        1);
    for (const TavoPoint& p : back.first.Values<TavoPoint>()) EXPECT_NEAR(p.x, 70.5, 0.1);

    // A rake needs a region it can lay parallel lines over, and a ring is refused with a region
    // error. The later call uses the valid rectangle again, so its failure comes from the gap of 0
    // alone.
    Roi ring(tavoPrivMakeAnnulusContour(0xFF00, 1, 50, 15, 5, 10, 0, 0));
    EXPECT_EQ(tavoPrivRake(image, ring.roi, nullptr, 2, 0, 5, &back.first.handle, &back.last.handle, &back.all.handle,
                           &back.lines.handle, &back.extra.handle),
              0);
    EXPECT_EQ(TakeError(), kTavoErrorBadROI);
    EXPECT_EQ(tavoPrivRake(image, region.roi, nullptr, 2, 0, 0, &back.first.handle, &back.last.handle, &back.all.handle,
                           &back.lines.handle, &back.extra.handle),
              0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

TEST_F(Rakes, SpokesFindTheRimOfADisc) {
    ScopedImage image(kTavoImageU8);
    const double cx = 60, cy = 40, r = 15.3;
    Render(image, 120, 80, [&](double x, double y) { return std::hypot(x - cx, y - cy) < r; });
    // The ring shares the disc's centre and its radii 5 and 30 enclose the rim at 15.3, so each
    // spoke crosses the rim once. The angles 0 and 0 stand for the full circle, which the count of
    // at least 18 spokes relies on.
    Roi region(tavoPrivMakeAnnulusContour(0xFF00, 1, 60, 40, 5, 30, 0, 0));
    RakeResult result;
    ASSERT_EQ(tavoPrivSpoke(image, region.roi, nullptr, kTavoEdgeProcessFirst, kTavoScanOutsideToInside, 10.0,
                            &result.first.handle, &result.last.handle, &result.all.handle, &result.lines.handle,
                            &result.extra.handle),
              1);
    const auto rim = result.first.Values<TavoPoint>();
    EXPECT_GE(rim.size(), 18u);  // about 2 pi 30 / 10 spokes
    for (const TavoPoint& p : rim) EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), r, 0.25);
    // A circle through the rim points has the disc's centre and radius to a tenth of a pixel.
    TavoPoint center{};
    double diameter = 0;
    // The fit takes the array of first edges as the spokes left it. It returns a diameter, so the
    // check halves it.
    ASSERT_EQ(tavoPrivFitCircle(&result.first.handle, &center, &diameter, nullptr, nullptr, nullptr), 1);
    EXPECT_NEAR(center.x, cx, 0.1);
    EXPECT_NEAR(center.y, cy, 0.1);
    EXPECT_NEAR(diameter / 2, r, 0.1);
    for (const TavoLine& line : result.extra.Values<TavoLine>())
        EXPECT_NEAR(std::hypot(line.start.x - cx, line.start.y - cy), 30, 1e-3);  // from the outside in
}

TEST_F(Rakes, ConcentricArcsCrossTheBarSides) {
    ScopedImage image(kTavoImageU8);
    Render(image, 120, 60, [](double x, double) { return x > 40.5 && x < 70.5; });
    // The centre x = 55 is 14.5 from the bar's left side and 15.5 from its right. Radius 10
    // reaches x 45 to 65 and meets neither; radius 20 reaches 35 to 75 and cuts both sides, above
    // and below the centre. A next arc at 30 would pass the outer radius of 25.
    Roi region(tavoPrivMakeAnnulusContour(0xFF00, 1, 55, 30, 10, 25, 0, 0));
    RakeResult result;
    ASSERT_EQ(tavoPrivConcentricRake(image, region.roi, nullptr, kTavoEdgeProcessAll, kTavoScanCounterClockwise, 10,
                                     &result.first.handle, &result.last.handle, &result.all.handle,
                                     &result.lines.handle, &result.extra.handle),
              1);
    EXPECT_EQ(result.extra.Values<int32_t>(), (std::vector<int32_t>{10, 20}));
    // The arc of radius 10 stays inside the bar; the arc of radius 20 crosses each side twice.
    EXPECT_TRUE(result.EdgesOf(0).empty());
    const auto crossings = result.EdgesOf(1);
    EXPECT_EQ(crossings.size(), 4u);
    // Each crossing is compared with the nearer side, so the test does not depend on where the arc
    // starts.
    for (const TavoPoint& p : crossings) EXPECT_LT(std::min(std::fabs(p.x - 40.5), std::fabs(p.x - 70.5)), 0.3);
    // Only the arc with index 1 has edges, so the first arc is left out although it still has an
    // element in `all`.
    EXPECT_EQ(result.lines.Values<int32_t>(), (std::vector<int32_t>{1}));
}
