// Edges along paths, on pictures rendered with a known sub-pixel edge.
#include <cmath>
#include <string>
#include <vector>

#include "tests/libraries/hvvision/library_fixture.h"

namespace {

using Edges = LibraryTest;

// A library array freed at the end of its scope.
using Array = LibraryArray;

// A bar from `left` to `right` (in pixels, fractional), 50 outside and 200 inside, each pixel the
// average over its area; `noise` adds a deterministic error of up to that many grey levels.
void RenderBar(TavoImage* image, double left, double right, int noise = 0) {
    const int width = 120, height = 20;
    int32_t type = kTavoImageU8;
    tavoGetImageType(image, &type);
    std::vector<float> pixels(width * height);
    std::vector<uint8_t> bytes(width * height);
    unsigned seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double inside = std::clamp(std::min(x + 0.5, right) - std::max(x - 0.5, left), 0.0, 1.0);
            double value = 50 + 150 * inside;
            if (noise) {
                seed = seed * 1103515245u + 12345u;
                value += static_cast<int>((seed >> 16) % (2 * noise + 1)) - noise;
            }
            pixels[y * width + x] = static_cast<float>(value);
            bytes[y * width + x] = static_cast<uint8_t>(std::lround(value));
        }
    const void* data = type == kTavoImageU8 ? static_cast<const void*>(bytes.data()) : pixels.data();
    ASSERT_EQ(tavoArrayToImage(image, data, width, height), 1);
}

}  // namespace

TEST_F(Edges, AFilterFindsBothSidesOfABarToATenthOfAPixel) {
    for (int32_t type : {kTavoImageU8, kTavoImageSGL}) {
        for (int noise : {0, 5}) {
            ScopedImage image(type);
            RenderBar(image, 40.3, 70.85, noise);
            Array path, positions, report;
            path.Set<TavoIntegerPoint>({{10, 10}, {100, 10}});
            const Priv_EdgeOptions options{40, 4, 2, kTavoInterpolateBiLinear, 4};
            ASSERT_EQ(tavoPrivFindEdges(image, &path.handle, &options, kTavoEdgeProcessAll, &positions.handle,
                                        &report.handle),
                      1);
            const auto edges = report.Values<Priv_EdgeReport>();
            const auto points = positions.Values<TavoPoint>();
            ASSERT_EQ(edges.size(), 2u) << type << " " << noise;
            ASSERT_EQ(points.size(), 2u);
            const double tolerance = noise ? 0.25 : 0.1;
            EXPECT_NEAR(edges[0].position, 30.3, tolerance) << type << " " << noise;
            EXPECT_NEAR(edges[1].position, 60.85, tolerance) << type << " " << noise;
            EXPECT_NEAR(points[0].x, 40.3, tolerance);
            EXPECT_FLOAT_EQ(points[0].y, 10);
            EXPECT_EQ(edges[0].polarity, kTavoEdgePolarityDarkToLight);
            EXPECT_EQ(edges[1].polarity, kTavoEdgePolarityLightToDark);
            EXPECT_NEAR(edges[0].contrast, 150, 10);
        }
    }
}

TEST_F(Edges, EveryFilterPlacesAnEdgeNearAnEndOfItsPathWhereItIsOrNotAtAll) {
    // Filters of several widths, gaps and samples a pixel; the bar's left side at 40.3, paths along
    // row 10 that start ever nearer it. Wherever the edge is reported it lies within a tenth of a pixel
    // of the truth; with 8 pixels before it, it is always reported.
    const Priv_EdgeOptions filters[] = {
        {40, 4, 2, kTavoInterpolateQuadratic, 1}, {40, 2, 0, kTavoInterpolateBiLinear, 1},
        {40, 6, 4, kTavoInterpolateBiLinear, 1},  {40, 4, 2, kTavoInterpolateBiLinear, 4},
        {40, 3, 1, kTavoInterpolateCubic, 3},
    };
    ScopedImage image(kTavoImageSGL);
    RenderBar(image, 40.3, 80);
    for (const Priv_EdgeOptions& options : filters) {
        for (int start = 28; start <= 40; ++start) {
            Array path, positions, report;
            path.Set<TavoIntegerPoint>({{start, 10}, {60, 10}});
            ASSERT_EQ(tavoPrivFindEdges(image, &path.handle, &options, kTavoEdgeProcessFirst, &positions.handle,
                                        &report.handle),
                      1);
            const auto points = positions.Values<TavoPoint>();
            const std::string what = std::to_string(options.filterWidth) + " " + std::to_string(options.steepness) +
                                     " " + std::to_string(options.samples) + " from " + std::to_string(start);
            if (40.3 - start >= 8) {
                EXPECT_EQ(points.size(), 1u) << what;
            }
            if (!points.empty()) {
                EXPECT_NEAR(points[0].x, 40.3, 0.1) << what;
            }
        }
    }
}

TEST_F(Edges, ProcessesPickEdgesAndThresholdsHideWeakOnes) {
    ScopedImage image(kTavoImageU8);
    RenderBar(image, 40.5, 70.5);
    Array path, positions, report;
    path.Set<TavoIntegerPoint>({{100, 10}, {10, 10}});  // right to left: the bar's right side comes first
    Priv_EdgeOptions options{40, 4, 2, kTavoInterpolateQuadratic, 1};
    ASSERT_EQ(
        tavoPrivFindEdges(image, &path.handle, &options, kTavoEdgeProcessFirst, &positions.handle, &report.handle), 1);
    auto edges = report.Values<Priv_EdgeReport>();
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_NEAR(edges[0].position, 29.5, 0.1);
    EXPECT_EQ(edges[0].polarity, kTavoEdgePolarityDarkToLight);
    options.threshold = 151;  // above the bar's contrast
    ASSERT_EQ(tavoPrivFindEdges(image, &path.handle, &options, kTavoEdgeProcessAll, &positions.handle, &report.handle),
              1);
    EXPECT_TRUE(report.Values<Priv_EdgeReport>().empty());  // finding nothing is success

    struct Bad {
        Priv_EdgeOptions options;
        int32_t process;
        std::vector<TavoIntegerPoint> path;
    };
    const Bad bad[] = {{{40, 0, 2, 1, 1}, 2, {{10, 10}, {100, 10}}},
                       {{40, 4, 2, 1, 0}, 2, {{10, 10}, {100, 10}}},
                       {{40, 4, 2, 7, 1}, 2, {{10, 10}, {100, 10}}},
                       {{40, 4, 2, 1, 1}, 4, {{10, 10}, {100, 10}}},
                       {{40, 4, 2, 1, 1}, 2, {{10, 10}, {200, 10}}}};  // a path that leaves the image
    for (const Bad& b : bad) {
        path.Set(b.path);
        EXPECT_EQ(tavoPrivFindEdges(image, &path.handle, &b.options, b.process, &positions.handle, &report.handle), 0);
        EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    }
}

TEST_F(Edges, LevelCrossingsWithHysteresis) {
    ScopedImage image(kTavoImageU8);
    RenderBar(image, 40.25, 70.75);
    Array path, positions;
    path.Set<TavoIntegerPoint>({{10, 10}, {100, 10}});
    // 125 is half way up the bar: the crossings are at its sides.
    SimpleEdgeParams params{kTavoLevelAbsolute, 125, 0, kTavoEdgeProcessAll, 1};
    ASSERT_EQ(tavoPrivSimpleEdge(image, &path.handle, &positions.handle, &params), 1);
    auto points = positions.Values<TavoPoint>();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].x, 40.25, 0.1);  // a linear crossing of an area-sampled edge
    EXPECT_NEAR(points[1].x, 70.75, 0.1);
    // Relative levels: 50 percent of the path's range is the same level here.
    params = {kTavoLevelRelative, 50, 0, kTavoEdgeProcessFirstAndLast, 0};
    ASSERT_EQ(tavoPrivSimpleEdge(image, &path.handle, &positions.handle, &params), 1);
    points = positions.Values<TavoPoint>();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_FLOAT_EQ(points[0].x, 41);  // without sub-pixel places, the first sample past the level
    // A hysteresis as deep as the bar keeps the signal "high" after the rise.
    params = {kTavoLevelAbsolute, 125, 100, kTavoEdgeProcessAll, 1};
    ASSERT_EQ(tavoPrivSimpleEdge(image, &path.handle, &positions.handle, &params), 1);
    EXPECT_EQ(positions.Values<TavoPoint>().size(), 1u);
    params.levelType = 2;
    EXPECT_EQ(tavoPrivSimpleEdge(image, &path.handle, &positions.handle, &params), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
}

TEST_F(Edges, AThresholdUpToJustBelowTheContrastLeavesBothSidesOfABarWhereTheyAre) {
    // A bar of contrast 150 from 40.6 to 70.3: every threshold that still sees its sides places them
    // where the default one does, with filters of one and of several samples a pixel.
    ScopedImage image(kTavoImageSGL);
    RenderBar(image, 40.6, 70.3);
    for (int32_t samples : {1, 4}) {
        for (int32_t threshold : {10, 40, 75, 120, 145, 149}) {
            Array path, positions, report;
            path.Set<TavoIntegerPoint>({{10, 10}, {100, 10}});
            const Priv_EdgeOptions options{threshold, 4, 2, kTavoInterpolateBiLinear, samples};
            ASSERT_EQ(tavoPrivFindEdges(image, &path.handle, &options, kTavoEdgeProcessAll, &positions.handle,
                                        &report.handle),
                      1);
            const auto edges = report.Values<Priv_EdgeReport>();
            ASSERT_EQ(edges.size(), 2u) << threshold << " " << samples;
            EXPECT_NEAR(edges[0].position, 30.6, 0.05) << threshold << " " << samples;
            EXPECT_NEAR(edges[1].position, 60.3, 0.05) << threshold << " " << samples;
        }
    }
}
