// The control faces, glyphs and shapes of the built-in images: their layouts, and pictures whose
// truth is known.
#include <gtest/gtest.h>

#include "rksrc/rkuicore/bevel_primitives.h"
#include "rksrc/rkuicore/builtin_images.h"
#include "rksrc/rkuicore/face_primitives.h"
#include "rksrc/rkuicore/glyph_primitives.h"
#include "rksrc/rkuicore/shape_primitives.h"
#include "tests/rksrc/canvas.h"

using namespace rkui;
using namespace test;

namespace {

constexpr COLORREF kEdge = RGB(30, 60, 150), kFace = RGB(240, 200, 40);

bool Same(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

TEST(ShapePrimitives, TrianglesAreLaidOutByOrientation) {
    struct Case {
        bool right;
        unsigned long orientation;
        POINT points[3];
    };
    const RECT box{0, 0, 11, 11};
    const Case cases[] = {
        {false, kBioUp, {{0, 10}, {5, 0}, {10, 10}}},   {false, kBioDown, {{5, 10}, {0, 0}, {10, 0}}},
        {false, kBioLeft, {{10, 0}, {10, 10}, {0, 5}}}, {false, kBioRight, {{0, 10}, {0, 0}, {10, 5}}},
        {true, kBioUp, {{0, 10}, {0, 0}, {10, 0}}},     {true, kBioDown, {{10, 0}, {10, 10}, {0, 10}}},
        {true, kBioLeft, {{0, 10}, {0, 0}, {10, 10}}},  {true, kBioRight, {{10, 10}, {0, 0}, {10, 0}}},
    };
    for (const Case& c : cases) {
        POINT points[3];
        if (c.right)
            ASSERT_EQ(MakeRightTri(&box, c.orientation, points), 0);
        else
            ASSERT_TRUE(MakeTri(&box, c.orientation, points));
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(Same(points[i], c.points[i])) << c.orientation << " point " << i;
    }
    const RECT empty{5, 5, 5, 9};
    POINT points[3];
    EXPECT_FALSE(MakeTri(&empty, kBioUp, points));
    EXPECT_EQ(MakeRightTri(&empty, kBioUp, points), 1);
    // Hit tests follow the triangle's points.
    const POINT inside{5, 8}, corner{0, 0};
    EXPECT_TRUE(HitTestBuiltinImage(95, nullptr, &inside, &box));  // pointing up
    EXPECT_FALSE(HitTestBuiltinImage(95, nullptr, &corner, &box));
}

TEST(ShapePrimitives, LayoutsOfButtonsFoldsAndArrows) {
    // A 40 x 40 push button: quarter 10, base clear of the cap's displacement, caps by size.
    const RECT button{0, 0, 40, 40};
    EXPECT_EQ(PushButtonQuarter(button), 10);
    const RECT base = PushButtonBase(button, kCapLeftDown);
    EXPECT_TRUE(EqualRect(&base, std::initializer_list<RECT>{{7, 0, 40, 33}}.begin()));
    EXPECT_EQ(PushButtonCapDepth(10, kCapMedium), 10);
    EXPECT_EQ(PushButtonCapDepth(10, kCapLarge), 2);
    EXPECT_EQ(PushButtonCapDepth(10, kCapSmall), 5);
    // Folds: 10 once the shorter side rounded to even is above 20, else half of it.
    for (const auto& [rect, fold] : {std::pair{RECT{0, 0, 32, 32}, 10}, std::pair{RECT{0, 0, 20, 40}, 10},
                                     std::pair{RECT{0, 0, 18, 18}, 9}, std::pair{RECT{0, 0, 21, 30}, 10}})
        EXPECT_EQ(FoldSize(rect), fold) << rect.right;
    const RECT arrow = MenuButtonArrowBox(RECT{0, 0, 100, 21});
    EXPECT_EQ(arrow.left, 82);
    EXPECT_EQ(arrow.top, 7);
    EXPECT_EQ(arrow.right, 95);
    EXPECT_EQ(arrow.bottom, 14);
    RECT centred;
    CenterRectAt(&centred, 11, 11, 17, 20);
    EXPECT_EQ(centred.left, 3);
    EXPECT_EQ(centred.top, 1);
}

// Draws `draw` on a white canvas.
template <class Draw>
void Paint(Canvas& canvas, Draw draw) {
    Drawable drawable = On(canvas.dc());
    draw(drawable.get());
}

TEST(ShapePrimitives, ASquareOblongIsAnOvalAndARaisedOneFillsNothing) {
    Canvas oblong, oval;
    Paint(oblong, [](CDrawable* d) {
        RECT r{4, 4, 40, 40};
        DrawOblong(d, &r, kEdge, kFace, 0x4200, 2, kBioVertical);
    });
    Paint(oval, [](CDrawable* d) {
        RECT r{4, 4, 40, 40};
        DrawOval(d, &r, kEdge, kFace, 0x4200, 2);
    });
    EXPECT_EQ(oblong.FirstDifference(oval).x, -1);
    Canvas raised(48, 48);
    Paint(raised, [](CDrawable* d) {
        RECT r{4, 4, 24, 44};
        DrawOblong(d, &r, kEdge, kFace, 0x2200, 2, kBioVertical);
    });
    EXPECT_EQ(raised.At(14, 24), kWhite);  // the background shows inside the bevel
    EXPECT_EQ(CountColor(raised, kFace), 0);
    EXPECT_GT(48 * 48 - CountColor(raised, kWhite), 0);
}

TEST(ShapePrimitives, TheHalfOvalsFillTheirOwnHalf) {
    Canvas canvas(60, 60);
    Paint(canvas, [](CDrawable* d) {
        RECT whole{-20, 10, 20, 50};
        DrawHalfOval(d, &whole, kEdge, kFace, 0x4200, kBioRight);
    });
    EXPECT_NE(canvas.At(8, 30), kWhite);
    EXPECT_EQ(canvas.At(24, 30), kWhite);
}

TEST(FacePrimitives, LEDsShowTheirLitState) {
    // 0x200 is a plain lens; 0x400 adds a reflection arc and 0x800 rays, both in the face's light shade.
    const auto lit = [](unsigned long state) {
        Canvas canvas;
        Paint(canvas, [&](CDrawable* d) {
            RECT r{4, 4, 44, 44};
            DrawRoundLED(d, &r, kEdge, kFace, state);
        });
        return canvas.width() * canvas.height() - CountColor(canvas, kFace);
    };
    const int plain = lit(0x200), reflection = lit(0x400), rays = lit(0x800);
    EXPECT_GT(reflection, plain);
    EXPECT_GT(rays, plain);
    EXPECT_NE(rays, reflection);
}

TEST(FacePrimitives, TheKnobFaceIsInsetByAnEighth) {
    // The inner face is the raised oval of the rectangle inset by height / 8, at least 2.
    for (const auto& [side, inset] : {std::pair{12, 2}, std::pair{40, 5}, std::pair{100, 12}}) {
        Canvas knob(side + 8, side + 8), face(side + 8, side + 8);
        Paint(knob, [&](CDrawable* d) {
            RECT r{4, 4, 4 + side, 4 + side};
            DrawKnob(d, &r, kEdge, kFace);
        });
        Paint(face, [&](CDrawable* d) {
            RECT r{4 + inset, 4 + inset, 4 + side - inset, 4 + side - inset};
            DrawOval(d, &r, kEdge, kFace, 0x4200, 1);
        });
        const int c = 4 + side / 2;
        EXPECT_EQ(knob.At(c, c), face.At(c, c)) << side;
        EXPECT_EQ(knob.At(c, 4 + inset), face.At(c, 4 + inset)) << side;  // the face's rim
        EXPECT_NE(knob.At(c, 4 + inset / 2), kWhite) << side;             // the ring around it
    }
}

TEST(FacePrimitives, ToggleAndSliderLayouts) {
    // A 40 x 40 toggle seen end-on: a bar (0, 15, 40, 25) over a base of radius 10.
    Canvas toggle;
    Paint(toggle, [](CDrawable* d) {
        RECT r{0, 0, 40, 40};
        DrawToggle(d, &r, kEdge, kFace, kBioVertical);
    });
    EXPECT_NE(toggle.At(1, 20), kWhite);
    EXPECT_EQ(toggle.At(1, 13), kWhite);
    EXPECT_NE(toggle.At(20, 11), kWhite);  // the base shows above the bar
    EXPECT_EQ(toggle.At(20, 33), kWhite);
    // A slider thumb pushed down sits in the lower half of its track.
    Canvas slider(16, 64);
    Paint(slider, [](CDrawable* d) {
        RECT r{0, 0, 16, 64};
        DrawUDSlider(d, &r, kEdge, kFace, kBioDown, kCapLeftDown);
    });
    int thumbPixels = 0;
    for (int y = 0; y < 30; ++y) thumbPixels += slider.At(8, y) == kEdge;
    EXPECT_EQ(thumbPixels, 0);
    EXPECT_GT(64 * 16 - CountColor(slider, kWhite), 0);
}

TEST(GlyphPrimitives, PathGlyphAndDocument) {
    Canvas path(20, 20);
    Paint(path, [](CDrawable* d) {
        RECT r{0, 0, 20, 20};
        DrawPathGlyph(d, &r, kEdge, kFace, 0x4400);
    });
    EXPECT_EQ(path.At(0, 0), kEdge);    // box A's frame
    EXPECT_EQ(path.At(5, 5), kFace);    // its inside
    EXPECT_EQ(path.At(19, 19), kEdge);  // box B
    EXPECT_EQ(path.At(15, 2), kWhite);
    // A plain document fills its page in C but its fold in F.
    Canvas document;
    Paint(document, [](CDrawable* d) {
        RECT r{4, 4, 36, 44};
        DrawDocument(d, &r, kEdge, kFace, 0x8800);
    });
    EXPECT_EQ(document.At(15, 30), kEdge);
    EXPECT_EQ(document.At(27, 12), kFace);
    // A hollow folded page keeps the background in its middle.
    Canvas page;
    Paint(page, [](CDrawable* d) {
        RECT r{4, 4, 36, 44};
        DrawFoldedPage(d, &r, kEdge, kFace, 0x1100);
    });
    EXPECT_EQ(page.At(20, 24), kWhite);
    EXPECT_EQ(page.At(6, 24), kFace);
}

}  // namespace
