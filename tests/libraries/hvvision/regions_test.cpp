// Contours, region descriptors, masks and transforms, against masks whose pixels the test knows.
#include <cmath>
#include <vector>

#include "tests/libraries/hvvision/library_fixture.h"

namespace {

using Regions = LibraryTest;

// The mask of one contour on a 20 x 20 image, as rows of 0 and 1.
std::vector<int> MaskOf(std::initializer_list<TavoContour*> contours, int size = 20) {
    // The region takes ownership of the contours passed in, and freeing it below frees them too.
    // Callers must hand over contours that no other region owns and must not use them afterwards.
    TavoROI* roi = tavoCreateROI();
    for (TavoContour* contour : contours) tavoPrivAddContourToROI(roi, contour);
    tavoPrivFinishROI(roi);
    ScopedImage mask(kTavoImageU8), model(kTavoImageU8);
    // The model image lends only its size, so the mask is size x size however small the contours
    // are. The fill value 1 makes the result directly comparable with Truth.
    tavoSetImageSize(model, size, size);
    EXPECT_EQ(tavoROIToMask(mask, roi, 1, model, nullptr), 1);
    tavoPrivFreeObject(roi);
    std::vector<int> pixels(size * size);
    for (int k = 0; k < size * size; ++k) {
        TavoPixelValue value{};
        // Index k runs row after row: k % size is x and k / size is y. Truth uses the same order,
        // so the two vectors can be compared whole.
        tavoGetPixel(mask, tavoMakePoint(k % size, k / size), &value);
        pixels[k] = static_cast<int>(value.grey);
    }
    return pixels;
}

// Takes a plain function pointer, so only lambdas without captures can be passed.
std::vector<int> Truth(bool (*inside)(int x, int y), int size = 20) {
    std::vector<int> pixels(size * size);
    for (int k = 0; k < size * size; ++k) pixels[k] = inside(k % size, k / size) ? 1 : 0;
    return pixels;
}

TEST_F(Regions, EveryShapeDrawsTheMaskItDescribes) {
    const uint32_t c = 0x00FF00;
    EXPECT_EQ(MaskOf({tavoPrivMakePointContour(c, 1, 4, 5)}), Truth([](int x, int y) { return x == 4 && y == 5; }));
    // A line includes both end points, here 8 pixels from x = 2 to 9. A rectangle does not include
    // its far side: left 2 and width 5 cover x = 2 to 6.
    EXPECT_EQ(MaskOf({tavoPrivMakeLineContour(c, 1, 2, 3, 9, 3)}),
              Truth([](int x, int y) { return y == 3 && x >= 2 && x <= 9; }));
    EXPECT_EQ(MaskOf({tavoPrivMakeRectContour(c, 1, 2, 3, 5, 4)}),
              Truth([](int x, int y) { return x >= 2 && x < 7 && y >= 3 && y < 7; }));
    // An oval is the pixels whose centres lie inside it.
    EXPECT_EQ(MaskOf({tavoPrivMakeOvalContour(c, 1, 0, 0, 10, 6)}), Truth([](int x, int y) {
                  // The box 10 x 6 has its centre at (5, 3) and half axes 5 and 3. In the top row
                  // dy is -0.83, so x = 2 gives 0.25 + 0.69 and is in, while x = 1 gives 0.49 +
                  // 0.69 and is out.
                  const double dx = (x + 0.5 - 5) / 5, dy = (y + 0.5 - 3) / 3;
                  return dx * dx + dy * dy <= 1;
              }));
    // Turned by 90 degrees about its centre (5, 5), a 6 x 2 rectangle becomes 2 x 6.
    EXPECT_EQ(MaskOf({tavoPrivMakeRotatedRectContour(c, 1, 2, 4, 6, 2, 90)}),
              Truth([](int x, int y) { return x >= 4 && x < 6 && y >= 2 && y < 8; }));
    // The upper half of a ring of radii 3 to 5 about (10, 10): y grows downwards, angles turn
    // counter-clockwise on screen.
    EXPECT_EQ(MaskOf({tavoPrivMakeAnnulusContour(c, 1, 10, 10, 3, 5, 0, 180)}), Truth([](int x, int y) {
                  // Unlike the oval, the ring is measured at whole pixel coordinates, without the
                  // half pixel. Both radii and the centre's own row are included: (13, 10) at
                  // distance 3 and (5, 10) at distance 5 are in, (12, 10) is out.
                  const double d = std::hypot(x - 10, y - 10);
                  return d >= 3 && d <= 5 && y <= 10;
              }));
    // Both closed kinds are filled with their border pixels included, so corners at 3 and 8 give 6
    // columns, where a rectangle of width 5 would give 5.
    for (const int32_t kind : {kTavoContourPolygon, kTavoContourFreeRegion}) {
        TavoContour* square = tavoPrivCreateContour();
        const TavoIntegerPoint corners[] = {{3, 3}, {8, 3}, {8, 8}, {3, 8}};
        tavoPrivSetContourPoints(square, kind, corners, 4);
        EXPECT_EQ(MaskOf({square}), Truth([](int x, int y) { return x >= 3 && x <= 8 && y >= 3 && y <= 8; }));
    }
    // Both open kinds draw only the segments between successive points. Nothing joins (6, 4) back
    // to (1, 1), and the corner stays unfilled.
    for (const int32_t kind : {kTavoContourBrokenLine, kTavoContourFreeLine}) {
        TavoContour* corner = tavoPrivCreateContour();
        const TavoIntegerPoint vertices[] = {{1, 1}, {6, 1}, {6, 4}};
        tavoPrivSetContourPoints(corner, kind, vertices, 3);
        EXPECT_EQ(MaskOf({corner}),
                  Truth([](int x, int y) { return (y == 1 && x >= 1 && x <= 6) || (x == 6 && y >= 1 && y <= 4); }));
    }
    // An internal contour takes its pixels away again.
    EXPECT_EQ(MaskOf({tavoPrivMakeRectContour(c, 1, 0, 0, 10, 10), tavoPrivMakeRectContour(c, 0, 2, 2, 3, 3)}),
              Truth([](int x, int y) { return x < 10 && y < 10 && !(x >= 2 && x < 5 && y >= 2 && y < 5); }));
}

TEST_F(Regions, ContoursReportTheirGeometryAndBounds) {
    // Before the turn the box spans x 2 to 8 and y 4 to 6, with its centre at (5, 5). The quarter
    // turn swaps the half sizes 3 and 1, so the bounds start at (5 - 1, 5 - 3) = (4, 2) and
    // measure 2 x 6.
    TavoContour* rotated = tavoPrivMakeRotatedRectContour(0x123456, 0, 2, 4, 6, 2, 90);
    EXPECT_EQ(tavoPrivContourInfoGetType(rotated), kTavoContourRotatedRect);
    EXPECT_EQ(tavoPrivContourGetRotatedRectCenterX(rotated), 5.0f);
    EXPECT_EQ(tavoPrivContourGetRotatedRectCenterY(rotated), 5.0f);
    EXPECT_EQ(tavoPrivContourGetRotatedRectAngle(rotated), 90.0);
    int32_t left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(tavoPrivGetContourBoundingRect(rotated, &left, &top, &width, &height), 1);
    EXPECT_EQ(left, 4);
    EXPECT_EQ(top, 2);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 6);
    EXPECT_EQ(tavoPrivContourGetRectWidth(rotated), 0) << "a getter of another kind fails";
    // The 0 returned could also be a real width, so the recorded error is what tells a failure
    // from a value.
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    TavoContour* copy = tavoPrivCopyContour(rotated);
    // The original is freed before the copy is read, which shows that the copy has its own data.
    // Its width is still 6, the side before turning.
    tavoPrivContourInfoFree(rotated);
    EXPECT_EQ(tavoPrivContourGetRotatedRectWidth(copy), 6);
    tavoPrivContourInfoFree(copy);

    TavoContour* rect = tavoPrivMakeRectContour(0, 1, 1, 2, 3, 4);
    int32_t x[2] = {}, y[2] = {};
    // A rectangle is stored as two corners, (1, 2) and (1 + 3, 2 + 4) = (4, 6), and the width and
    // height follow from their difference.
    ASSERT_EQ(tavoPrivContourInfoGetPointCount(rect), 2);
    tavoPrivContourInfoGetXCoordinates(rect, x, 2);
    tavoPrivContourInfoGetYCoordinates(rect, y, 2);
    EXPECT_EQ(x[1], 4);
    EXPECT_EQ(y[1], 6);
    const int32_t newX[] = {10, 20, 30};
    EXPECT_EQ(tavoPrivContourSetCoordinates(rect, newX, 3, 0), 0) << "more values than points";
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    // The final 0 selects the x coordinates. The corners move to x = 10 and 20, so left becomes 10
    // and width 20 - 10 = 10.
    ASSERT_EQ(tavoPrivContourSetCoordinates(rect, newX, 2, 0), 1);
    EXPECT_EQ(tavoPrivContourGetRectLeft(rect), 10);
    EXPECT_EQ(tavoPrivContourGetRectWidth(rect), 10);
    // The empty kind takes no points, whatever the count says.
    ASSERT_EQ(tavoPrivContourInfoSetShape(rect, kTavoContourEmpty, newX, nullptr, 1000), 1);
    // newX has three values and the y array is null, so the count of 1000 must not lead to any
    // read.
    EXPECT_EQ(tavoPrivContourInfoGetPointCount(rect), 0);
    EXPECT_EQ(tavoPrivMakeOvalContour(0, 1, 0, 0, -1, 3), nullptr);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    tavoPrivContourInfoFree(rect);
}

TEST_F(Regions, AContourOwnedByARoiIsFreedWithItAndNotAlone) {
    TavoROI* roi = tavoCreateROI();
    TavoContour* point = tavoPrivMakePointContour(0, 1, 1, 1);
    ASSERT_EQ(tavoPrivAddContourToROI(roi, point), 1);
    // A second entry for the same contour would have it freed twice when the region goes, so the
    // call is refused.
    EXPECT_EQ(tavoPrivAddContourToROI(roi, point), 0) << "a contour has one owner";
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    const TavoContour* held = tavoPrivGetROIContour(roi, 0, 0);
    // Adding stores the pointer itself, not a copy, so the region hands back the same object.
    EXPECT_EQ(held, point);
    // The getter returns a const pointer, hence the cast. The free is refused with an error and
    // the contour stays alive until the region is freed at the end.
    tavoPrivContourInfoFree(const_cast<TavoContour*>(held));
    EXPECT_EQ(TakeError(), kTavoErrorNotLibraryBlock);
    EXPECT_EQ(tavoPrivGetROIContour(roi, 1, 0), nullptr);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    tavoPrivFreeObject(roi);
}

TEST_F(Regions, MaskToRegionsAndBackGivesTheSameMaskWithHolesAndIslands) {
    // A 16 x 16 block with a hole of 8 x 8 holding an island of 2 x 2, and a separate bar.
    auto inside = [](int x, int y) {
        const bool block = x >= 2 && x < 18 && y >= 2 && y < 18;
        const bool hole = x >= 6 && x < 14 && y >= 6 && y < 14;
        const bool island = x >= 9 && x < 11 && y >= 9 && y < 11;
        const bool bar = x >= 20 && x < 22 && y >= 1 && y < 20;
        return (block && !hole) || island || bar;
    };
    ScopedImage mask(kTavoImageU8);
    std::vector<uint8_t> pixels(24 * 22);
    for (int k = 0; k < 24 * 22; ++k) pixels[k] = inside(k % 24, k / 24) ? 200 : 0;
    tavoArrayToImage(mask, pixels.data(), 24, 22);
    for (const int32_t externalOnly : {0, 1}) {
        // Starts at 5, a value the call is not expected to give, so that reading 0 proves it was
        // written.
        int16_t exceeded = 5;
        TavoROI* roi = tavoPrivMaskToRegions(mask, &exceeded, externalOnly, 2500);
        ASSERT_NE(roi, nullptr);
        EXPECT_EQ(exceeded, 0);
        // With external contours only, the block and the bar remain. The island is left out as
        // well, because it lies within the block's hole.
        EXPECT_EQ(tavoPrivGetROIContourCount(roi), externalOnly ? 2 : 4);
        // Outer contours come before the holes inside them: block, hole, island, and the bar.
        int32_t holes = 0;
        for (int32_t c = 0; c < tavoPrivGetROIContourCount(roi); ++c)
            holes += tavoPrivContourInfoIsExternal(tavoPrivGetROIContour(roi, c, 0)) ? 0 : 1;
        EXPECT_EQ(holes, externalOnly ? 0 : 1);
        ScopedImage back(kTavoImageU8);
        // The source mask serves as the model for the size, and the fill value 200 equals its set
        // pixels, so the two can be compared pixel by pixel.
        ASSERT_EQ(tavoROIToMask(back, roi, 200, mask, nullptr), 1);
        for (int k = 0; k < 24 * 22; ++k) {
            const int x = k % 24, y = k / 24;
            // Without the hole contour the block is drawn solid, so the whole hole area, island
            // included, is expected to be set.
            const bool filledHole = externalOnly && x >= 6 && x < 14 && y >= 6 && y < 14;
            TavoPixelValue value{};
            tavoGetPixel(back, tavoMakePoint(x, y), &value);
            // The condition groups as (inside or filledHole) ? 200 : 0, since ?: binds more
            // loosely than ||.
            ASSERT_EQ(value.grey, inside(x, y) || filledHole ? 200 : 0)
                << x << "," << y << " external " << externalOnly;
        }
        tavoPrivFreeObject(roi);
    }
    int16_t exceeded = 0;
    // With the limit lowered to 4 the call still returns a region, which must be freed, but it
    // reports -1 and holds fewer than the four contours found above.
    TavoROI* few = tavoPrivMaskToRegions(mask, &exceeded, 0, 4);
    ASSERT_NE(few, nullptr);
    EXPECT_EQ(exceeded, -1);
    EXPECT_LT(tavoPrivGetROIContourCount(few), 4);
    tavoPrivFreeObject(few);
    ScopedImage notAMask(kTavoImageSGL);
    EXPECT_EQ(tavoPrivMaskToRegions(notAMask, &exceeded, 0, 10), nullptr);
    EXPECT_EQ(TakeError(), kTavoErrorU8Expected);
}

TEST_F(Regions, TransformMovesEveryContourFromOneSystemToTheOther) {
    TavoROI* roi = tavoCreateROI();
    tavoPrivAddContourToROI(roi, tavoPrivMakePointContour(0, 1, 12, 10));
    tavoPrivAddContourToROI(roi, tavoPrivMakeRectContour(0, 1, 10, 10, 4, 2));
    // The reference frame at (10, 10); the measurement frame at (30, 40), turned by 90 degrees.
    const TavoCoordinateSystem reference{{10, 10}, 0, 0}, measurement{{30, 40}, 90, 0};
    // The region is changed in place. An offset (dx, dy) from the reference origin becomes (dy,
    // -dx) from the measurement origin: the point's (2, 0) turns into (0, -2) and lands on (30,
    // 38).
    ASSERT_EQ(tavoTransformROI2(roi, &reference, &measurement), 1);
    const TavoContour* point = tavoPrivGetROIContour(roi, 0, 0);
    // Two pixels along the x-axis, which now points up the screen.
    EXPECT_EQ(tavoPrivContourGetPointX(point), 30);
    EXPECT_EQ(tavoPrivContourGetPointY(point), 38);
    // A quarter turn leaves a rectangle a rectangle, its corners (10, 10) and (14, 12) at (30, 40) and (32, 36).
    const TavoContour* rect = tavoPrivGetROIContour(roi, 1, 0);
    ASSERT_EQ(tavoPrivContourInfoGetType(rect), kTavoContourRect);
    // The turned corners (30, 40) and (32, 36) are put back in order, so top is the smaller y, 36,
    // and the height is a positive 4.
    EXPECT_EQ(tavoPrivContourGetRectLeft(rect), 30);
    EXPECT_EQ(tavoPrivContourGetRectTop(rect), 36);
    EXPECT_EQ(tavoPrivContourGetRectWidth(rect), 2);
    EXPECT_EQ(tavoPrivContourGetRectHeight(rect), 4);
    int32_t left = 0, top = 0, width = 0, height = 0;
    tavoPrivGetROIBoundingRect(roi, &left, &top, &width, &height);
    // The point at (30, 38) lies on the rectangle's left edge, so the bounds of the region equal
    // those of the rectangle.
    EXPECT_EQ(left, 30);
    EXPECT_EQ(top, 36);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 4);
    // Only the third field is out of range here. The origin and angle are ordinary values, so the
    // error comes from the 2.
    const TavoCoordinateSystem bad{{0, 0}, 0, 2};
    EXPECT_EQ(tavoTransformROI2(roi, &bad, &measurement), 0);
    EXPECT_EQ(TakeError(), kTavoErrorInvalidParameter);
    tavoPrivFreeObject(roi);
}

}  // namespace
