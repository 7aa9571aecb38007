// Bevelled rectangles and ovals: pixels against the geometry worked out by hand, curved figures
// against the arcs a recording drawable receives.
#include <gtest/gtest.h>

#include <vector>

#include "rksrc/rkuicore/bevel_primitives.h"
#include "rksrc/rkuicore/dc_drawable.h"
#include "tests/rksrc/canvas.h"

using namespace rkui;

namespace bevel_test {

constexpr int kSide = 32;
// COLORREF keeps blue in the high byte and red in the low one, so 0x0000FF is red.
constexpr COLORREF kWhite = 0xFFFFFF, kRed = 0x0000FF, kGreen = 0x00FF00;
// Half way in luminance from red to white and to black: on the 0 to 240 scale red has 120, so the
// light shade has 180 and the dark one 60.
constexpr COLORREF kRedLight = 0x8080FF, kRedDark = 0x000080;  // the shades of pure red

// A drawable on a 32-bit bitmap that also records the arcs it is asked for.
class RecordingDrawable : public CDCDrawable {
  public:
    // One call as it arrived: the box of the ellipse and the two angles in degrees.
    struct ArcCall {
        RECT rect;
        float start, sweep;
    };
    // The context is passed as borrowed, so it has to outlive the drawable. Each test declares it
    // first, which destroys it last.
    explicit RecordingDrawable(CDC* dc) : CDCDrawable(dc, Ownership::kBorrowed, nullptr, nullptr, nullptr) {}
    void Arc(const RECT& rect, float start, float sweep) override {
        // Recorded and then passed on, so the same call can be checked as a number and as pixels.
        arcs.push_back({rect, start, sweep});
        CDCDrawable::Arc(rect, start, sweep);
    }
    // Kept in call order, which the oval test compares as well.
    std::vector<ArcCall> arcs;
};

// A white 32 x 32 canvas.
struct Bitmap : test::Canvas {
    Bitmap() : Canvas(kSide, kSide) {}
};

}  // namespace bevel_test

using namespace bevel_test;

// The limit is half the shorter side in whole pixels, less one: a side of 10 allows 4, and a side
// of 3 allows 0. A negative depth is not limited and makes the rectangle grow.
TEST(BevelPrimitives, InsetForBevelTakesAtMostHalfTheShorterSideLessOne) {
    struct Case {
        RECT rect;
        // The result is both the value returned and the distance each edge moves.
        int depth, result;
    };
    // For 5 x 20 at depth 3, 5 / 2 gives 2, less one leaves 1, so the third case expects 1 and not
    // 3.
    const Case cases[] = {
        {{0, 0, 10, 10}, 2, 2}, {{0, 0, 10, 10}, 9, 4}, {{0, 0, 5, 20}, 3, 1},
        {{0, 0, 3, 3}, 2, 0},   {{0, 0, 4, 4}, 3, 1},   {{0, 0, 10, 10}, -2, -2},
    };
    for (const Case& c : cases) {
        // The inset changes the rectangle in place, so it works on a copy and the case keeps the
        // original for comparison.
        RECT rect = c.rect;
        EXPECT_EQ(InsetForBevel(&rect, c.depth), c.result) << c.rect.right << "x" << c.rect.bottom << " " << c.depth;
        EXPECT_EQ(rect.left, c.rect.left + c.result);
        EXPECT_EQ(rect.right, c.rect.right - c.result);
    }
}

TEST(BevelPrimitives, ARaisedRectangleHasLightTopLeftAndDarkBottomRight) {
    Bitmap bitmap;
    CDC dc(bitmap.dc());
    RecordingDrawable drawable(&dc);
    RECT rect{0, 0, 20, 10};
    DrawRect(&drawable, &rect, kRed, kGreen, 0, 2, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            COLORREF expected = kWhite;
            if (x < 20 && y < 10) {
                // The two meeting corners come first because they would also match the tests for
                // dark or light below. Dark is then tested before light, which gives the mitred
                // elbow: (18,0) is light and (18,1) is dark.
                if ((x == 19 && y == 0) || (x == 0 && y == 9))
                    expected = kRed;  // where the light and dark edges meet
                else if ((x >= 18 && y >= 1) || (y >= 8 && x >= 1))
                    expected = kRedDark;
                else if (x <= 1 || y <= 1)
                    expected = kRedLight;
                else
                    expected = kGreen;
            }
            ASSERT_EQ(bitmap.At(x, y), expected) << x << "," << y;
        }
}

TEST(BevelPrimitives, ZoomedEveryDevicePixelTakesTheColourOfItsLogicalPixel) {
    // The raised rectangle above through zooms whole and not: the face, the elbows and the corner
    // pixels each cover all the device pixels of their logical ones, with no seam between them.
    auto expected = [](int x, int y) -> COLORREF {
        // The same order of tests as in the unzoomed case, since the corners and elbows overlap
        // the plain edges.
        if (x >= 20 || y >= 10) return kWhite;
        if ((x == 19 && y == 0) || (x == 0 && y == 9)) return kRed;
        if ((x >= 18 && y >= 1) || (y >= 8 && x >= 1)) return kRedDark;
        if (x <= 1 || y <= 1) return kRedLight;
        return kGreen;
    };
    for (const double zoom : {1.25, 1.5, 2.0, 2.17}) {
        // Truncated to whole pixels: 32 * 2.17 = 69.44 gives 69, so the mapping's real scale is 69
        // / 32 and not quite 2.17.
        const int side = static_cast<int>(kSide * zoom);
        test::Canvas canvas(side, side);
        CDC dc(canvas.dc());
        RecordingDrawable drawable(&dc);
        drawable.SetMapping({0, 0, kSide, kSide}, {0, 0, side, side});
        RECT rect{0, 0, 20, 10};
        DrawRect(&drawable, &rect, kRed, kGreen, 0, 2, 0);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // One logical pixel as a rectangle. Neighbouring cells share an edge, so after
                // mapping they tile the canvas; at 1.5 some are one device pixel wide and others
                // two.
                RECT cell{x, y, x + 1, y + 1};
                drawable.LPtoDP(&cell);
                // At() does not check its coordinates, so the loops stop at the canvas edge
                // themselves.
                for (int v = cell.top; v < cell.bottom && v < side; ++v)
                    for (int u = cell.left; u < cell.right && u < side; ++u)
                        ASSERT_EQ(canvas.At(u, v), expected(x, y))
                            << zoom << ": " << x << "," << y << " at " << u << "," << v;
            }
    }
}

TEST(BevelPrimitives, APressedRectangleStaysInsideWithABlackOutline) {
    Bitmap bitmap;
    CDC dc(bitmap.dc());
    RecordingDrawable drawable(&dc);
    RECT rect{4, 4, 24, 14};
    DrawRect(&drawable, &rect, kRed, kGreen, kBifPressed, 2, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool inside = x >= 4 && x < 24 && y >= 4 && y < 14;
            // Right and bottom are exclusive, so the outline's last column is 23 and its last row
            // 13.
            const bool edge = inside && (x == 4 || x == 23 || y == 4 || y == 13);
            if (!inside) {
                ASSERT_EQ(bitmap.At(x, y), kWhite) << x << "," << y;
            } else if (edge) {
                ASSERT_EQ(bitmap.At(x, y), 0u) << x << "," << y;
            }
        }
    // Row 8 crosses the left bevel, the face and the right bevel away from the corners.
    EXPECT_EQ(bitmap.At(5, 8), kRedLight);  // the bevel starts one pixel in
    EXPECT_EQ(bitmap.At(22, 8), kRedDark);
    EXPECT_EQ(bitmap.At(12, 8), kGreen);

    // No fill colour: the bevel only; no edge colour: the face only.
    RECT noFill{0, 20, 10, 30};
    DrawRect(&drawable, &noFill, kRed, kNoColor, 0, 1, 0);
    EXPECT_EQ(bitmap.At(5, 25), kWhite);
    EXPECT_EQ(bitmap.At(0, 25), kRedLight);
    RECT noEdge{12, 20, 22, 30};
    DrawRect(&drawable, &noEdge, kNoColor, kGreen, 0, 1, 0);
    EXPECT_EQ(bitmap.At(13, 25), kGreen);
    // The column the bevel would take stays unpainted: without an edge colour the face still
    // starts one pixel in, at 13.
    EXPECT_EQ(bitmap.At(12, 25), kWhite);
}

TEST(BevelPrimitives, AnOvalsBevelRunsAlongItsDiagonal) {
    Bitmap bitmap;
    CDC dc(bitmap.dc());
    RecordingDrawable drawable(&dc);
    RECT rect{0, 0, 20, 20};
    DrawOval(&drawable, &rect, kRed, kGreen, 0, 2);
    // The order counts too: the light arcs go from the inner box to the outer, the dark ones from
    // the outer to the inner. Each half sweeps 180 degrees and they start 180 apart, so together
    // they close the ring.
    const RecordingDrawable::ArcCall expected[] = {
        {{1, 1, 19, 19}, 225, 180},
        {{0, 0, 20, 20}, 225, 180},  // light: the upper left half
        {{0, 0, 20, 20}, 45, 180},
        {{1, 1, 19, 19}, 45, 180},  // dark: the lower right half
    };
    // Asserted, not just expected, because the loop below indexes the recorded arcs by the
    // expected count.
    ASSERT_EQ(drawable.arcs.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_TRUE(EqualRect(&drawable.arcs[i].rect, &expected[i].rect)) << i;
        EXPECT_EQ(drawable.arcs[i].start, expected[i].start) << i;
        EXPECT_EQ(drawable.arcs[i].sweep, expected[i].sweep) << i;
    }
    EXPECT_EQ(bitmap.At(10, 10), kGreen);
    EXPECT_TRUE(EqualRect(&rect, &expected[1].rect)) << "the rectangle comes back whole";
}

TEST(BevelPrimitives, GroovesRunAcrossOrDown) {
    Bitmap bitmap;
    CDC dc(bitmap.dc());
    RecordingDrawable drawable(&dc);
    RECT across{0, 0, 10, 10};
    DrawGroove(&drawable, &across, kRed, kGreen, 0x100, 0x30000);  // lowered: dark above light
    // The box is 10 high, so the groove lies at its middle: the light line on row 5 and the dark
    // one on row 4.
    EXPECT_EQ(bitmap.At(3, 5), kRedLight);
    EXPECT_EQ(bitmap.At(3, 4), kRedDark);
    RECT down{12, 0, 22, 10};
    DrawGroove(&drawable, &down, kRed, kGreen, 0x800, kOrientationVertical);  // plain: one line
    // The middle of 12 to 22 is 17. The line is in the plain colour, not a shade, and covers the
    // full height.
    for (int y = 0; y < 10; ++y) EXPECT_EQ(bitmap.At(17, y), kRed) << y;
    EXPECT_EQ(bitmap.At(16, 5), kWhite);
}
