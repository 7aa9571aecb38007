// Edges with their information, and straight edges in every search mode, on a picture whose edge is
// known to a fraction of a pixel.
#include <cmath>
#include <vector>

#include "tests/libraries/hvvision/library_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

using StraightEdges = LibraryTest;

struct Array {
    TavoHandle* handle = nullptr;
    Array() { tavoPrivHandleAllocate(&handle); }
    ~Array() { tavoPrivFreeObject(handle); }
    template <class T>
    std::vector<T> Values() const {
        void* data = nullptr;
        int32_t count = 0;
        tavoPrivHandleGetData(handle, &data);
        tavoPrivHandleGetCount(handle, &count);
        return std::vector<T>(static_cast<T*>(data), static_cast<T*>(data) + count);
    }
};

// Dark on the left of a line through (60, 40) that leans `degrees` from the vertical, bright on its
// right; each pixel the average of 8 x 8 samples.
void RenderEdge(TavoImage* image, double degrees) {
    const double slope = std::tan(degrees * kPi / 180);
    std::vector<uint8_t> pixels(120 * 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x) {
            int bright = 0;
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i) {
                    const double sx = x - 0.5 + (i + 0.5) / 8, sy = y - 0.5 + (j + 0.5) / 8;
                    bright += sx > 60 + (sy - 40) * slope;
                }
            pixels[y * 120 + x] = static_cast<uint8_t>(std::lround(40 + 160.0 * bright / 64));
        }
    ASSERT_EQ(tavoArrayToImage(image, pixels.data(), 120, 80), 1);
}

using Roi = ScopedRoi;

// Frees the arrays the elements own, then the arrays.
void FreeStraightEdges(Array& edges, Array& lines) {
    for (const Priv_StraightEdge& e : edges.Values<Priv_StraightEdge>()) tavoPrivFreeObject(e.usedEdges);
    for (const Priv_SearchLine& l : lines.Values<Priv_SearchLine>()) {
        tavoPrivFreeObject(l.report.edges);
        tavoPrivFreeObject(l.report.gradient);
    }
}

}  // namespace

TEST_F(StraightEdges, EdgesWithTheirInformationAlongALine) {
    ScopedImage image(kTavoImageU8);
    RenderEdge(image, 0);
    Roi line(tavoPrivMakeLineContour(0xFF00, 1, 20, 30, 100, 30));
    Array edges, gradient;
    Priv_EdgeReport2 report{edges.handle, gradient.handle, 1};
    ASSERT_EQ(tavoPrivFindEdges3(image, line.roi, nullptr, kTavoEdgeProcessAll, &report), 1);
    const auto found = edges.Values<Priv_EdgeInfoItem>();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].position.x, 60, 0.15);
    EXPECT_NEAR(found[0].distance, 40, 0.15);
    EXPECT_EQ(found[0].rising, 1);
    EXPECT_GT(found[0].magnitude, 100);
    EXPECT_EQ(gradient.Values<double>().size(), 81u);  // one a pixel of the path
    EXPECT_EQ(report.calibrationValid, 0);
    const Priv_EdgeOptions2 falling{kTavoSearchFallingEdges, 3, 3, 10, kTavoInterpolateBiLinear, 0};
    ASSERT_EQ(tavoPrivFindEdges3(image, line.roi, &falling, kTavoEdgeProcessAll, &report), 1);
    EXPECT_TRUE(edges.Values<Priv_EdgeInfoItem>().empty());
}

TEST_F(StraightEdges, EveryModeFindsAnEdgeFiveDegreesOffTheAxis) {
    ScopedImage image(kTavoImageU8);
    RenderEdge(image, 5);
    Roi region(tavoPrivMakeRectContour(0xFF00, 1, 20, 10, 80, 60));
    for (int32_t mode = kTavoUseFirstRakeEdges; mode <= kTavoUseBestProjectionEdge; ++mode) {
        Priv_StraightEdgeOptions options{1, mode, 10, 1000, 0, 10, 1, 3, 0, 25, 5};
        Array edges, lines;
        ASSERT_EQ(tavoPrivFindStraightEdges(image, region.roi, nullptr, &options, kTavoScanLeftToRight, edges.handle,
                                            lines.handle),
                  1)
            << mode;
        const auto found = edges.Values<Priv_StraightEdge>();
        ASSERT_EQ(found.size(), 1u) << mode;
        // The edge leans 5 degrees: its line's angle on screen is 95 degrees.
        EXPECT_NEAR(found[0].angle, 95, 0.5) << mode;
        const double midX = (found[0].line.start.x + found[0].line.end.x) / 2;
        const double midY = (found[0].line.start.y + found[0].line.end.y) / 2;
        EXPECT_NEAR(midX, 60 + (midY - 40) * std::tan(5 * kPi / 180), 1.0) << mode;
        EXPECT_GT(found[0].score, 900) << mode;
        EXPECT_EQ(lines.Values<Priv_SearchLine>().size(), 20u);  // rows 10 to 69, 3 apart
        FreeStraightEdges(edges, lines);
    }
    // An edge that leans more than the range allows is not reported.
    Priv_StraightEdgeOptions narrow{1, kTavoUseBestRakeEdges, 10, 1000, 0, 2, 1, 3, 0, 25, 5};
    Array edges, lines;
    ASSERT_EQ(tavoPrivFindStraightEdges(image, region.roi, nullptr, &narrow, kTavoScanLeftToRight, edges.handle,
                                        lines.handle),
              1);
    EXPECT_TRUE(edges.Values<Priv_StraightEdge>().empty());
    FreeStraightEdges(edges, lines);
}
