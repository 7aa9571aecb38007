// The drawing core on bitmaps and metafiles: every expectation is a picture whose truth is known.
#include <gtest/gtest.h>

#include <memory>

#include "rksrc/rkuicore/color_arithmetic.h"
#include "rksrc/rkuicore/dc_drawable.h"
#include "rksrc/rkuicore/font_object.h"
#include "rksrc/rkuicore/transparent_bitmap.h"
#include "framework/persistence/persist_context.h"
#include "platform/automation/prop_exchange.h"
#include "tests/rksrc/canvas.h"
#include "tests/support/property_bag.h"

using namespace rkui;
using namespace test;

namespace {

// A bevelled frame: light top and left, dark bottom and right, a fill inside.
void DrawBevelledBox(CDrawable* drawable, const RECT& box, OLE_COLOR face) {
    // The face fills the whole box first and the edges are drawn over it, so the order of fill and
    // lines matters.
    drawable->SetPenColor(face, 0);
    drawable->FillRect(box);
    drawable->SelectShade(face, TRUE);
    // Lines include their end pixel while the box excludes its right and bottom, hence the - 1.
    // For {3, 5, 30, 25} the light line runs from (3,24) up to (3,5) and across to (29,5).
    drawable->MoveTo(box.left, box.bottom - 1);
    drawable->LineTo(box.left, box.top);
    drawable->LineTo(box.right - 1, box.top);
    drawable->SelectShade(face, FALSE);
    // Starts one below the top and ends one right of the left edge, so both corners shared with
    // the light line stay light.
    drawable->MoveTo(box.right - 1, box.top + 1);
    drawable->LineTo(box.right - 1, box.bottom - 1);
    drawable->LineTo(box.left + 1, box.bottom - 1);
}

}  // namespace

TEST(Drawable, MappingZoomsInAndNeverOut) {
    Canvas canvas;
    Drawable drawable = On(canvas.dc());
    // The target is half the size, but the scale stays 1 and only the offset of 10 applies. That
    // offset is why the mapping is not the identity.
    drawable->SetMapping({0, 0, 100, 100}, {10, 10, 60, 60});
    EXPECT_FLOAT_EQ(drawable->GetXScale(), 1.0f);
    EXPECT_FALSE(drawable->IsZoomed());
    EXPECT_FALSE(drawable->IsIdentity());
    POINT p{20, 30};
    drawable->LPtoDP(&p);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 40);

    drawable->SetMapping({0, 0, 100, 100}, {0, 0, 250, 300});
    EXPECT_FLOAT_EQ(drawable->GetXScale(), 2.5f);
    EXPECT_FLOAT_EQ(drawable->GetYScale(), 3.0f);
    // 3 * 2.5 = 7.5 is truncated to 7, while 3 * 3 = 9 is exact.
    p = {3, 3};
    drawable->LPtoDP(&p);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 9);
    RECT back{7, 9, 7, 9};
    // 7 / 2.5 = 2.8 is truncated to 2, so a trip to device units and back can lose a unit: x went
    // out as 3.
    drawable->DPtoLP(&back);
    EXPECT_EQ(back.left, 2);
    EXPECT_EQ(back.top, 3);
    RECT inclusive{0, 0, 2, 2};
    // Maps the last pixel inside and adds one, instead of mapping the exclusive edge, which would
    // give 5 and 6 here.
    drawable->LPtoDPInclusive(&inclusive);
    EXPECT_EQ(inclusive.right, 3);  // (1 * 2.5) truncated, plus the last column
    EXPECT_EQ(inclusive.bottom, 4);

    drawable->SetMapping({0, 0, 0, 100}, {0, 0, 50, 100});  // zero width: scale 1, zoom by y alone
    EXPECT_FLOAT_EQ(drawable->GetXScale(), 1.0f);
    EXPECT_FALSE(drawable->IsZoomed());
    drawable->SetMapping({0, 0, 100, 100}, {0, 0, 100, 100});
    EXPECT_TRUE(drawable->IsIdentity());
}

TEST(Drawable, ResolverAndShades) {
    CRkColorResolver resolver;
    // The high byte 0x80 marks a system colour, whose index is in the low byte.
    EXPECT_EQ(resolver.Resolve(0x80000005), GetSysColor(5));
    EXPECT_EQ(resolver.Resolve(0x8000001E), 30u);  // index 30 is no system colour
    // The high byte is dropped and the plain colour below it remains.
    EXPECT_EQ(resolver.Resolve(0x010000FF), 0x0000FFu);
    // No colour resolves to black, so code that must draw nothing has to test for kNoColor before
    // resolving.
    EXPECT_EQ(resolver.Resolve(kNoColor), 0u);

    Canvas canvas;
    Drawable drawable = On(canvas.dc());
    // The exact shades below are expected on a true colour context; the canvas has 32 bits per
    // pixel.
    ASSERT_GE(drawable->GetColorDepth(), 24);
    OLE_COLOR light, dark;
    drawable->GetShades(0x0000FF, &light, &dark);
    EXPECT_EQ(light, 0x8080FFu);
    EXPECT_EQ(dark, 0x000080u);
    // The button face is answered with the matching system colours themselves, unresolved, and not
    // with computed shades.
    drawable->GetShades(kButtonFace, &light, &dark);
    EXPECT_EQ(light, kButtonHighlight);
    EXPECT_EQ(dark, kButtonShadow);
    // Either result may be left out by passing null. No colour has no shades and stays no colour.
    drawable->GetShades(kNoColor, &light, nullptr);
    EXPECT_EQ(light, kNoColor);
}

TEST(Drawable, PenMergeSubstitutesDefaultsForNoColour) {
    CDPen pen = CDPenWithColor(0x123456, 0x654321);
    CDPen source;
    source.color = kNoColor;
    source.backColor = kNoColor;
    source.width = 7;
    source.SetPatternRow(3, 0x0F);
    // Just the named parts are taken over. A missing colour in the source does not leave the old
    // one: it becomes black for the pen and white for the background.
    pen.Merge(CDPen::kMergeColor | CDPen::kMergeBackColor | CDPen::kMergePattern, source);
    EXPECT_EQ(pen.color, 0u);
    EXPECT_EQ(pen.backColor, 0xFFFFFFu);
    // Not part of the mask, so the alternate colour survives although both other colours were
    // replaced.
    EXPECT_EQ(pen.altColor, 0x654321u);
    EXPECT_EQ(pen.width, 1);  // not asked for
    // Taking over a pattern also ends the solid state; otherwise the pattern rows would have no
    // effect to show.
    EXPECT_EQ(pen.solid, 0);
    EXPECT_EQ(pen.PatternRow(3), 0x0F);
    EXPECT_EQ(kGreyPen.backColor, 0xFFFFFFu);
}

TEST(Drawable, LinesIncludeTheirEndPixel) {
    Canvas canvas;
    Drawable drawable = On(canvas.dc());
    // GDI's own LineTo leaves out the end point. The checks below hold the drawable to including
    // it in each direction.
    drawable->SetPenColor(0x0000FF, 0);
    drawable->MoveTo(5, 0);
    drawable->LineTo(5, 10);  // downwards
    drawable->MoveTo(20, 10);
    drawable->LineTo(20, 0);  // upwards
    drawable->MoveTo(30, 30);
    drawable->LineTo(40, 40);  // sloped: the step to the right of the end sets the end pixel
    for (int y = 0; y <= 10; ++y) {
        EXPECT_EQ(canvas.At(5, y), 0x0000FFu) << y;
        EXPECT_EQ(canvas.At(20, y), 0x0000FFu) << y;
    }
    EXPECT_EQ(canvas.At(5, 11), kWhite);
    EXPECT_EQ(canvas.At(20, 11), kWhite);
    EXPECT_EQ(canvas.At(39, 39), 0x0000FFu);
    EXPECT_EQ(canvas.At(40, 40), 0x0000FFu);
    // The extra step that sets the end pixel must not paint beyond it.
    EXPECT_EQ(canvas.At(41, 40), kWhite);

    // No colour only moves; a polyline of 501 points draws nothing and does not move.
    drawable->SetPenColor(kNoColor, 0);
    drawable->LineTo(0, 47);
    // From 0 to 10 inclusive is 11 pixels, and the sloped line also has one pixel for each of its
    // 11 columns.
    EXPECT_EQ(CountColor(canvas, 0x0000FFu), 11 + 11 + 11);
    drawable->SetPenColor(0x00FF00, 0);
    std::vector<POINT> many(501, POINT{1, 1});
    drawable->MoveTo(2, 2);
    // The count is the index of the last point, so 500 stands for 501 points. Polygon below counts
    // the same way, with 2 for a triangle.
    drawable->Polyline(many.data(), 500);
    drawable->LineTo(2, 3);
    // Had the polyline drawn, or moved the position to its last point, the following line would
    // have coloured (1,1).
    EXPECT_EQ(canvas.At(1, 1), kWhite);
    EXPECT_EQ(canvas.At(2, 2), 0x00FF00u);
}

TEST(Drawable, FramesAndFillsCoverExactlyTheirPixels) {
    Canvas canvas;
    Drawable drawable = On(canvas.dc());
    CDPen pen = CDPenWithColor(0xFF0000, 0);
    pen.width = 2;
    drawable->SelectPen(pen);
    const RECT box{4, 4, 20, 14};
    drawable->FrameRect(box);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool inBox = x >= 4 && x < 20 && y >= 4 && y < 14;
            // The frame lies wholly inside the box: two pixels off each side of 4 to 20 and 4 to
            // 14 leave a hole from 6 to 18 and 6 to 12.
            const bool inHole = x >= 6 && x < 18 && y >= 6 && y < 12;
            ASSERT_EQ(canvas.At(x, y), inBox && !inHole ? 0xFF0000u : kWhite) << x << "," << y;
        }
    // A wide pen's fill is inset by half its width.
    drawable->FillRect({24, 24, 34, 34});
    // The frame has 160 - 72 = 88 pixels. The 10 x 10 fill loses one pixel on each side for the
    // pen width of 2, which adds 8 * 8 = 64.
    EXPECT_EQ(CountColor(canvas, 0xFF0000), (16 * 10 - 12 * 6) + 8 * 8);
    EXPECT_EQ(canvas.At(25, 25), 0xFF0000u);
    EXPECT_EQ(canvas.At(24, 24), kWhite);

    // Exclusive-or frames invert each pixel exactly once, corners included.
    canvas.Clear(0x000000);
    // On black, a pixel inverted twice would be black again, so corners covered by two sides would
    // be missing from the count.
    CDPen xorPen;
    xorPen.rasterMode = kRasterXor;
    xorPen.width = 3;
    drawable->SelectPen(xorPen);
    drawable->FrameRect({0, 0, 10, 10});
    // A width of 3 leaves a 4 x 4 hole in the 10 x 10 box, hence 84 white pixels.
    EXPECT_EQ(CountColor(canvas, kWhite), 100 - 16);
}

TEST(Drawable, BevelledFrameHasLightAndDarkEdges) {
    Canvas canvas;
    Drawable drawable = On(canvas.dc());
    const OLE_COLOR face = 0x4080C0;
    OLE_COLOR light, dark;
    // Expected shades come from the drawable itself; this test checks where they go, and
    // ResolverAndShades checks their values.
    drawable->GetShades(face, &light, &dark);
    const RECT box{3, 5, 30, 25};
    DrawBevelledBox(drawable.get(), box, face);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            COLORREF expected = kWhite;
            if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) {
                // Later lines override earlier ones. Dark leaves out the left column and the top
                // row, so the two corners where the edges meet stay light.
                expected = face;
                if (x == box.left || y == box.top) expected = light;
                if ((x == box.right - 1 || y == box.bottom - 1) && !(x == box.left || y == box.top)) expected = dark;
                if (x == box.right - 1 && y == box.top) expected = light;
                if (x == box.left && y == box.bottom - 1) expected = light;
            }
            ASSERT_EQ(canvas.At(x, y), expected) << x << "," << y;
        }
}

TEST(Drawable, MetafilePlaybackMatchesTheBitmap) {
    auto draw = [](CDrawable* drawable) {
        drawable->SetBounds({0, 0, kSize, kSize});  // lines that reach the edge keep their end pixel
        DrawBevelledBox(drawable, {0, 0, kSize, 4}, 0x0000FF);
        DrawBevelledBox(drawable, {3, 5, 30, 25}, 0x4080C0);
        CDPen pen = CDPenWithColor(0x0000FF, 0);
        pen.width = 1;
        drawable->SelectPen(pen);
        drawable->FrameRect({34, 2, 46, 12});
        // No move comes before this, so the line starts wherever the calls above left the
        // position. The direct and the recorded run must agree on that as well.
        drawable->StepLineTo(40, 40, TRUE);
        drawable->MoveTo(32, 30);
        drawable->StepLineTo(44, 44, FALSE);
    };
    Canvas direct, played;
    {
        // The scope releases this drawable before ThroughMetafile asks for one. While a reference
        // is held, the thread gets the same object again, still in use for the first canvas.
        Drawable drawable = On(direct.dc());
        draw(drawable.get());
    }
    // A failed assertion inside the helper returns from the helper alone. The played canvas would
    // then stay white, and the comparison below fails too.
    ThroughMetafile(played, draw);
    const POINT at = played.FirstDifference(direct);
    EXPECT_EQ(at.x, -1) << "first difference at " << at.x << "," << at.y;
}

TEST(Drawable, MetafilePolygonsAreClippedToTheBounds) {
    Canvas played;
    const RECT bounds{10, 10, 30, 30};
    ThroughMetafile(played, [&](CDrawable* drawable) {
        drawable->SetBounds(bounds);
        drawable->SetPenColor(0x00FF00, 0);
        // The diagonal is x = y and the filled part lies above it. Unclipped, the triangle would
        // reach well outside the bounds on the top and right.
        const POINT triangle[] = {{0, 0}, {40, 0}, {40, 40}};  // covers the bounds' upper right half
        drawable->Polygon(triangle, 2);
    });
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool inside = x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom;
            if (!inside) {
                ASSERT_EQ(played.At(x, y), kWhite) << x << "," << y;
            }
        }
    EXPECT_EQ(played.At(28, 11), 0x00FF00u);  // inside, above the diagonal
    EXPECT_EQ(played.At(11, 28), kWhite);     // inside, below it
}

TEST(Drawable, PatternsPaintSetBitsInTheColour) {
    Canvas canvas;
    Drawable drawable = On(canvas.dc());
    drawable->DrawMarchingAnts({0, 0, 16, 16}, 3);
    // Phase 3: row r is row (r - 3) mod 8 of F0 E1 C3 87 0F 1E 3C 78, the left pixel in the high bit.
    const uint8_t rows[8] = {0xF0, 0xE1, 0xC3, 0x87, 0x0F, 0x1E, 0x3C, 0x78};
    const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Just the frame is patterned; the inside is left alone and sampled once after the
            // loop.
            if (x > 0 && x < 15 && y > 0 && y < 15) continue;  // inside the one-unit frame
            // Adding 8 keeps the row index from going negative, as % takes the sign of its left
            // side. For y = 0 the row is 5, 0x1E, whose set bits are pixels 3 to 6.
            const bool set = (rows[(y - 3 + 8) % 8] >> (7 - x % 8)) & 1;
            ASSERT_EQ(canvas.At(x, y), set ? ink : kWhite) << x << "," << y;
        }
    EXPECT_EQ(canvas.At(5, 5), kWhite);
}

TEST(Drawable, DimmedColoursBlendTowardsTheFace) {
    Canvas canvas;
    Drawable drawable = On(canvas.dc());
    drawable->SetFaceColor(0xC0C0C0);
    COLORREF black = 0;
    // Black keeps 70 % of itself and takes 30 % of the face: 192 * 0.3 = 57.6, and the result is
    // 58, or 0x3A.
    drawable->BlendWithFace(0.7f, &black);
    EXPECT_EQ(black, 0x3A3A3Au);
    drawable->SetDimmed(TRUE);
    drawable->SetPenColor(0x000000, 0);  // blended here and again on selection: 49 % remains
    drawable->FillRect({0, 0, 4, 4});
    // The second blend starts from 58: 58 * 0.7 + 57.6 = 98.2, so 98, or 0x62.
    EXPECT_EQ(canvas.At(1, 1), 0x626262u);
    CDPen pen;  // a record selected directly is blended once
    pen.color = 0x000001;
    drawable->SelectPen(pen);
    drawable->FillRect({4, 4, 8, 8});
    EXPECT_EQ(canvas.At(5, 5), 0x3A3A3Au);
}

TEST(Drawable, OffscreenDrawingNestsAndRestoresTheBounds) {
    Canvas canvas;
    const RECT bounds{0, 0, kSize, kSize};
    Drawable drawable = On(canvas.dc(), &bounds);
    drawable->BeginOffscreen({8, 8, 24, 24});
    // A nested area does not replace or widen the outer one. Each begin still needs its own end,
    // since the copy to the canvas waits for the outermost.
    drawable->BeginOffscreen({0, 0, 40, 40});
    drawable->SetPenColor(0x00FF00, 0);
    drawable->FillRect({0, 0, 40, 40});  // only the first area is drawn
    drawable->EndOffscreen();
    EXPECT_EQ(canvas.At(10, 10), kWhite) << "the inner end copies nothing";
    drawable->EndOffscreen();
    EXPECT_EQ(canvas.At(8, 8), 0x00FF00u);
    // The area's right and bottom are exclusive: 23 is the last pixel copied and 24 stays white.
    EXPECT_EQ(canvas.At(23, 23), 0x00FF00u);
    EXPECT_EQ(canvas.At(24, 24), kWhite);
    EXPECT_EQ(canvas.At(7, 7), kWhite);
    RECT after;
    drawable->GetBounds(&after);
    // The bounds given at the start are back, not the offscreen area that limited drawing in
    // between.
    EXPECT_TRUE(EqualRect(&after, &bounds));
    drawable->SetPenColor(0xFF0000, 0);
    drawable->FillRect({30, 30, 34, 34});  // outside the old offscreen area: the clip is gone
    EXPECT_EQ(canvas.At(31, 31), 0xFF0000u);
}

TEST(Drawable, OneDrawablePerThread) {
    Canvas a, b;
    Drawable first = On(a.dc());
    Drawable second = On(b.dc());
    EXPECT_EQ(first.get(), second.get());
    // Both handles share the object and each holds one reference, so it stays in use until both
    // are gone.
    EXPECT_EQ(first->GetRefCount(), 2u);
}

TEST(Drawable, CachesKeepLiveGdiObjectsBounded) {
    Canvas canvas;
    EmptyDrawingCaches();
    {
        Drawable drawable = On(canvas.dc());
        CDPen white = CDPenWithColor(0xFFFFFF, 0);
        // Counted just before selecting, so the comparison does not depend on what the cache
        // already holds.
        const size_t brushes = CachedBrushCount();
        drawable->SelectPen(white);
        EXPECT_EQ(CachedBrushCount(), brushes) << "white takes the stock brush";
        // 101 brushes fit; the 102nd colour first empties the cache but for the brush used last.
        EmptyDrawingCaches();  // keeps at most the brush used last
        // May be 0 or 1, depending on whether a brush was in use last; the loop below makes up the
        // difference.
        const size_t kept = CachedBrushCount();
        ASSERT_LE(kept, 1u);
        constexpr COLORREF kFirst = 0x200000;
        // With one brush kept this adds 100 colours, with none 101, so the count ends at 101
        // either way.
        for (COLORREF color = kFirst; color < kFirst + 101 - kept; ++color)
            drawable->SelectPen(CDPenWithColor(color, 0));
        EXPECT_EQ(CachedBrushCount(), 101u);
        // An offset of 200 lies past the loop's colours, so this needs a new brush. The full cache
        // is emptied but for the last brush, and with the new one that makes 2.
        drawable->SelectPen(CDPenWithColor(kFirst + 200, 0));
        EXPECT_EQ(CachedBrushCount(), 2u);
        // The brush made during the emptying must be a live one.
        drawable->FillRect({0, 0, 2, 2});
        EXPECT_EQ(canvas.At(1, 1), kFirst + 200);
    }
    // Taken after the drawable above is released. The handle count covers the whole process, so
    // just the growth from here on is meaningful.
    const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    DWORD peak = before;
    for (int paint = 0; paint < 1000; ++paint) {
        Drawable drawable = On(canvas.dc());
        for (int i = 0; i < 5; ++i) {
            // Runs through 500 distinct colours, far more than the caches hold, and repeats them
            // ten times over the 5000 selections. RGB keeps the low byte of the red part, but the
            // green part still tells v from v + 256.
            const COLORREF color = RGB((paint * 5 + i) % 500, (paint * 5 + i) % 500 / 2, 7);
            CDPen pen = CDPenWithColor(color, 0);
            // Widths alternate between 1 and 2, so the pens vary in more than colour.
            pen.width = 1 + i % 2;
            drawable->SelectPen(pen);
            drawable->FillRect({0, 0, 10, 10});
            drawable->FrameRect({10, 10, 30, 30});
            drawable->LineTo(paint % 40, i * 5);
        }
        // Sampled while the drawable is still alive, so the objects it has selected count as well.
        peak = std::max(peak, static_cast<DWORD>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)));
    }
    EXPECT_LE(CachedBrushCount(), 102u);
    EXPECT_LE(CachedPenCount(), 102u);
    // Two caches of at most 102 make 204, which leaves a few handles for the drawable's own use.
    EXPECT_LT(peak - before, 210u) << "pens and brushes are cached, at most about 100 of each";
    EmptyDrawingCaches();
    // The margin leaves room for the brush that emptying may keep.
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before + 2);
}

TEST(Drawable, HalfShadingMovesHalfWayToTheFace) {
    Canvas canvas;
    canvas.Clear(0x000000);
    Drawable drawable = On(canvas.dc());
    drawable->SetFaceColor(0xC0C0C0);
    drawable->HalfShadeRectTiled({2, 2, 12, 12});
    // trunc((0 + 1) * 0.5 + 192 * 0.5) = 96
    EXPECT_EQ(canvas.At(2, 2), 0x606060u);
    // The rectangle ends before 12, so 11 is the last shaded pixel in each direction.
    EXPECT_EQ(canvas.At(11, 11), 0x606060u);
    EXPECT_EQ(canvas.At(12, 12), 0x000000u);
}

TEST(Drawable, TransparentBitmapsKeepTheTargetWhereTheyAreTransparent) {
    constexpr COLORREF kMagenta = 0xFF00FF, kBlue = 0xFF0000, kGreen = 0x00FF00;
    // A 4 x 4 picture: a green diagonal on magenta.
    Canvas picture(4, 4);
    picture.Clear(kMagenta);
    for (int i = 0; i < 4; ++i) SetPixel(picture.dc(), i, i, kGreen);
    // A bitmap can be selected into one context at a time, and the canvas keeps its own selected.
    // The picture is therefore copied into a separate bitmap.
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    HDC holder = CreateCompatibleDC(picture.dc());
    HGDIOBJ old = SelectObject(holder, bitmap);
    BitBlt(holder, 0, 0, 4, 4, picture.dc(), 0, 0, SRCCOPY);
    // Deselected before use, so that the drawing function can select the bitmap into a context of
    // its own.
    SelectObject(holder, old);
    DeleteDC(holder);

    for (const BOOL stretch : {FALSE, TRUE}) {
        Canvas canvas;
        canvas.Clear(kBlue);
        // Unusual colours on purpose of comparison: the context's text and background colours must
        // be the same after the call.
        SetTextColor(canvas.dc(), 0x123456);
        SetBkColor(canvas.dc(), 0x654321);
        CDC dc(canvas.dc());
        const int scale = stretch ? 2 : 1;
        DrawTransparentBitmap(&dc, {10, 10, 10 + 4 * scale, 10 + 4 * scale}, bitmap, {0, 0, 4, 4}, kMagenta, TRUE,
                              stretch);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Integer division truncates towards zero, so at scale 2 the pixel x = 9 would
                // give column 0. The tests x >= 10 and y >= 10 keep such pixels out.
                const int px = (x - 10) / scale, py = (y - 10) / scale;
                const bool inside = x >= 10 && y >= 10 && px < 4 && py < 4;
                ASSERT_EQ(canvas.At(x, y), inside && px == py ? kGreen : kBlue) << x << "," << y << " " << stretch;
            }
        EXPECT_EQ(GetTextColor(canvas.dc()), 0x123456u);
        EXPECT_EQ(GetBkColor(canvas.dc()), 0x654321u);
    }
    DeleteObject(bitmap);
}

TEST(Drawable, TextTakesTheFontOfTheDrawableAndGivesTheContextsOwnBack) {
    Canvas canvas;
    HGDIOBJ original = GetCurrentObject(canvas.dc(), OBJ_FONT);
    // Adopt takes over the reference that CreateObject returns, so none is left to release by
    // hand.
    CRkRef<CRkFont> font = CRkRef<CRkFont>::Adopt(CreateObject<CRkFont>());
    EXPECT_EQ(font->GetFontHolder(), nullptr) << "no font of its own and no control";
    static wchar_t face[] = L"Arial";
    // FONTDESC gives the size as a CY, in ten-thousandths: 400000 is 40 points.
    FONTDESC description{sizeof(FONTDESC), face, {400000, 0}, FW_BOLD, DEFAULT_CHARSET, FALSE, FALSE, FALSE};
    IFont* big = nullptr;
    ASSERT_EQ(S_OK, OleCreateFontIndirect(&description, IID_IFont, reinterpret_cast<void**>(&big)));
    font->SetOwnFont(big);
    // The test gives up its own reference here while the font object goes on using its holder.
    big->Release();
    SIZE plain{}, large{};
    {
        Drawable drawable = On(canvas.dc());
        // Measured before any SetFont, so this is the size in the context's own font.
        drawable->GetTextExtent(&plain, "Wide");
        drawable->SetFont(font.Get());
        EXPECT_NE(GetCurrentObject(canvas.dc(), OBJ_FONT), original);
        drawable->GetTextExtent(&large, "Wide");
        drawable->SetPenColor(0x0000FF, 0);
        drawable->TextOut({2, 2, 40, 40}, "W", nullptr);
        drawable->SetFont(nullptr);
        EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_FONT), original);
        // Selected again and left so, which makes the drawable's release responsible for putting
        // the original back.
        drawable->SetFont(font.Get());
    }
    EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_FONT), original) << "the drawable's end gives the font back";
    EXPECT_GT(large.cy, plain.cy * 2);  // 40 points against the context's small default
    // A low limit, as smoothed edge pixels are not the exact pen colour and are not counted.
    EXPECT_GT(CountColor(canvas, 0x0000FF), 20);

    // A copy is a clone of its own.
    CRkRef<CRkFont> copy = CRkRef<CRkFont>::Adopt(CreateObject<CRkFont>());
    copy->CopyFrom(font.Get(), nullptr, nullptr);
    ASSERT_TRUE(copy->HasOwnFont());
    // Sharing the holder would let a change to one font show in the other, which the end of this
    // test rules out.
    EXPECT_NE(copy->GetFontHolder(), font->GetFontHolder());
    CY size{}, sourceSize{};
    BOOL bold = FALSE;
    copy->GetFontHolder()->get_Size(&size);
    font->GetFontHolder()->get_Size(&sourceSize);
    copy->GetFontHolder()->get_Bold(&bold);
    EXPECT_EQ(size.int64, sourceSize.int64);
    EXPECT_TRUE(bold);
    // Changing the source afterwards leaves the copy as it was.
    CY small{};
    // 80000 is 8 points. The source size was read before this change, so the copy is compared with
    // the old value.
    small.int64 = 80000;
    font->GetFontHolder()->put_Size(small);
    copy->GetFontHolder()->get_Size(&size);
    EXPECT_EQ(size.int64, sourceSize.int64);
}

TEST(Drawable, AFontOfItsOwnIsSavedAndLoadedWithTheObject) {
    for (const bool own : {true, false}) {
        auto* bag = new test::PropertyBag();
        {
            // The inner scope destroys the saved font and its context before loading starts, so
            // the loaded state has to come from the bag.
            CRkRef<CRkFont> font = CRkRef<CRkFont>::Adopt(CreateObject<CRkFont>());
            if (own) {
                static wchar_t face[] = L"Arial";
                // After the character set come italic, underline and strikethrough, so this is a
                // bold italic font of 12 points.
                FONTDESC description{sizeof(FONTDESC), face, {120000, 0}, FW_BOLD, DEFAULT_CHARSET, TRUE, FALSE, FALSE};
                IFont* italic = nullptr;
                ASSERT_EQ(S_OK, OleCreateFontIndirect(&description, IID_IFont, reinterpret_cast<void**>(&italic)));
                font->SetOwnFont(italic);
                italic->Release();
            }
            // The last argument is false for saving and true for loading; the same exchange call
            // serves both.
            CPropbagPropExchange saving(bag, nullptr, false);
            CPersistContext context(&saving);
            // The exchange takes the address of the pointer: saving reads the object through it,
            // and loading below starts from null and fills it in.
            CRkObject* root = font.Get();
            ASSERT_TRUE(context.ExchangeRootObject("Root", &root, RuntimeClassOf<CRkFont>()));
        }
        CPropbagPropExchange loading(bag, nullptr, true);
        CPersistContext context(&loading);
        CRkObject* loaded = nullptr;
        ASSERT_TRUE(context.ExchangeRootObject("Root", &loaded, RuntimeClassOf<CRkFont>()));
        // The cast relies on the runtime class passed to the exchange. Adopt takes over the
        // reference that came with the loaded object.
        CRkRef<CRkFont> font = CRkRef<CRkFont>::Adopt(static_cast<CRkFont*>(loaded));
        // Also checked for the font without one of its own: loading must not invent a font that
        // was never saved.
        EXPECT_EQ(font->HasOwnFont(), own);
        if (own) {
            BOOL italic = FALSE;
            font->GetFontHolder()->get_Italic(&italic);
            EXPECT_TRUE(italic);
        }
        bag->Release();
    }
}
