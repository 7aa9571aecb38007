// Line gauges and calipers across a bar whose sides are known.
#include <cmath>
#include <vector>

#include "tests/libraries/hvvision/library_fixture.h"

namespace {

using Calipers = LibraryTest;

using Array = LibraryArray;

// A bright bar from x = 40.5 to 70.5 on a dark ground, 120 x 30 pixels.
void RenderBar(TavoImage* image) {
    // Pixel centres lie on whole coordinates, so columns 41 to 70 at grey 200 put the sides
    // halfway between neighbours, at 40.5 and 70.5, which makes the bar 30 wide.
    std::vector<uint8_t> pixels(120 * 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) pixels[y * 120 + x] = x >= 41 && x <= 70 ? 200 : 50;
    // A fatal assertion in this helper returns from the helper only; the calling test carries on.
    ASSERT_EQ(tavoArrayToImage(image, pixels.data(), 120, 30), 1);
}

}  // namespace

TEST_F(Calipers, ACaliperPairsTheSidesOfTheBar) {
    ScopedImage image(kTavoImageU8);
    RenderBar(image);
    // The path starts at x = 10, so a position along it is x - 10: the rising side at 40.5 is
    // reported as 30.5.
    const TavoIntegerPoint path[] = {{10, 10}, {100, 10}};
    const Priv_EdgeOptions edges{40, 4, 2, kTavoInterpolateBiLinear, 4};
    Array report, pairs;
    // Starts at -1, so a call that writes no count cannot pass for one that found no pairs.
    int32_t count = -1;
    Priv_CaliperOptions options{1, 0, 0};  // rising then falling, any separation
    ASSERT_EQ(tavoPrivCaliper(image, path, 2, &edges, &options, &report.handle, &pairs.handle, &count), 1);
    ASSERT_EQ(count, 1);
    const auto records = report.Values<Priv_CaliperReport>();
    EXPECT_NEAR(records[0].separation, 30, 0.1);
    EXPECT_NEAR(records[0].leadingPosition, 30.5, 0.1);
    EXPECT_GT(records[0].score, 900);
    const auto found = pairs.Values<TavoEdgePair>();
    EXPECT_NEAR(found[0].leading.x, 40.5, 0.1);
    EXPECT_NEAR(found[0].trailing.x, 70.5, 0.1);

    struct Case {
        Priv_CaliperOptions options;
        int32_t pairs;
    };
    // Along the path the bar gives one rising side and then one falling side, 30 apart. In the
    // third case 20 +- 5 accepts only 15 to 25, so the pair drops out although its polarities
    // match.
    const Case cases[] = {{{2, 0, 0}, 0},   // falling then rising: the bar has no such pair
                          {{0, 30, 1}, 1},  // any polarities, 30 +- 1 apart
                          {{1, 20, 5}, 0},  // too far apart
                          {{3, 0, 0}, 0}};  // both rising
    for (const Case& c : cases) {
        ASSERT_EQ(tavoPrivCaliper(image, path, 2, &edges, &c.options, &report.handle, &pairs.handle, &count), 1);
        EXPECT_EQ(count, c.pairs) << c.options.polarity << " " << c.options.separation;
    }
    options.polarity = 5;
    EXPECT_EQ(tavoPrivCaliper(image, path, 2, &edges, &options, &report.handle, &pairs.handle, &count), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

TEST_F(Calipers, LineGaugesMeasureAlongMovedLines) {
    ScopedImage image(kTavoImageU8);
    RenderBar(image);
    const Priv_EdgeOptions edges{40, 4, 2, kTavoInterpolateBiLinear, 4};
    Array offsets;
    offsets.Set<TavoIntegerPoint>({{0, 5}, {0, 5}});  // a second line five pixels lower
    struct Case {
        int32_t measurement;
        float expected;
    };
    // On this line of length 90 the sides lie 30.5 and 60.5 from the start. Edge to point runs
    // from the first side to the end: 90 - 30.5 = 59.5.
    const Case cases[] = {{kTavoGaugeEdgeToEdge, 30},
                          {kTavoGaugeEdgeToPoint, 59.5},
                          {kTavoGaugePointToEdge, 30.5},
                          {kTavoGaugePointToPoint, 90}};
    for (const Case& c : cases) {
        float* distances =
            tavoPrivLineGauge(image, 10, 10, 100, 10, c.measurement, &edges, nullptr, nullptr, &offsets.handle);
        ASSERT_TRUE(distances);
        EXPECT_NEAR(distances[0], c.expected, 0.1) << c.measurement;
        EXPECT_NEAR(distances[1], c.expected, 0.1) << c.measurement;
        // The returned array belongs to the caller, so each round has to release its own before
        // the pointer goes out of scope.
        tavoPrivFreeObject(distances);
    }
    // The part moved 5 pixels to the right: the gauge moves with it.
    const TavoCoordinateSystem reference{{0, 0}, 0, 0}, moved{{5, 0}, 0, 0};
    // The reference and moved systems differ by 5 in x, so the gauge starts at x = 15 and meets
    // the side after 40.5 - 15 = 25.5.
    float* distances =
        tavoPrivLineGauge(image, 10, 10, 100, 10, kTavoGaugePointToEdge, &edges, &reference, &moved, &offsets.handle);
    ASSERT_TRUE(distances);
    EXPECT_NEAR(distances[0], 25.5, 0.1);
    tavoPrivFreeObject(distances);
    // The measurements run from 0 to 3 here; 4 is refused with a null result, which leaves nothing
    // to free.
    EXPECT_FALSE(tavoPrivLineGauge(image, 10, 10, 100, 10, 4, &edges, nullptr, nullptr, &offsets.handle));
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}
