// The drawing core, the colour picker and the timers along the paths a program or a user takes:
// colours converted and back, primitives and built-in images at zooms that are not whole numbers on
// bitmaps prefilled with one colour, blink events moved between intervals, and the colour picker driven
// through its window's messages. Every expected value is worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "framework/pages/color_picker.h"
#include "rksrc/rkui3D/Pellavo/images3d.h"
#include "rksrc/rkui3D/Pellavo/mesa_binding.h"
#include "rksrc/rkui3D/Pellavo/render.h"
#include "rksrc/rkuicore/builtin_images.h"
#include "rksrc/rkuicore/builtin_picture.h"
#include "rksrc/rkuicore/color_arithmetic.h"
#include "rksrc/rkuicore/timers.h"
#include "tests/rksrc/canvas.h"
#include "tests/support/com.h"

using namespace rkui;
using namespace test;

namespace {

constexpr COLORREF kPrefill = 0xFF00FF;  // no primitive or image below paints magenta
constexpr double kZooms[] = {1.0, 1.25, 1.5, 2.17};

// A canvas of `logical` pixels at `zoom`, prefilled, with a drawable mapping the logical square onto it.
struct ZoomedCanvas {
    ZoomedCanvas(int logical, double zoom)
        : side(static_cast<int>(logical * zoom)),
          canvas(side, side),
          drawable((canvas.Clear(kPrefill), On(canvas.dc()))) {
        drawable->SetMapping({0, 0, logical, logical}, {0, 0, side, side});
    }
    RECT Mapped(RECT r) const {
        drawable->LPtoDP(&r);
        return r;
    }
    // The number of pixels that are painted outside `inside`, and the first of them.
    int PaintedOutside(const RECT& inside, POINT* first) const {
        int count = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const POINT p{x, y};
                if (!PtInRect(&inside, p) && canvas.At(x, y) != kPrefill && count++ == 0) *first = p;
            }
        return count;
    }
    // The number of pixels of `area` that are not `color`, and the first of them.
    int NotOfColor(const RECT& area, COLORREF color, POINT* first) const {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (canvas.At(x, y) != color && count++ == 0) *first = {x, y};
        return count;
    }
    int side;
    Canvas canvas;
    Drawable drawable;
};

std::string Where(const POINT& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

}  // namespace

// ---- Colour arithmetic ----

TEST(OutsideColorArithmetic, ConversionsAndBackGiveTheValuesWorkedOutByHand) {
    // colour, hue, luminance, saturation, and the colour these give back
    const struct {
        Color color;
        int hue, luminance, saturation;
        Color back;
    } cases[] = {
        {0xFF0080, 220, 120, 240, 0xFF0080},  // c1 highest, c2 < c3: the hue wraps past 0
        {0x123456, 140, 49, 157, 0x123456},   // c3 highest, dark
        {0xC0C0C0, 0, 181, 0, 0xC0C0C0},      // grey above the middle: 181 * 255 / 240 truncated is 192
        {0x804020, 13, 75, 144, 0x803F20},    // one component comes back one lower
        {0x00FF80, 100, 120, 240, 0x00FF80},  // c2 highest
        {0x8000FF, 180, 120, 240, 0x8000FF},  // c3 highest, c1 above c2
        {0xFFFFFE, 40, 240, 240, 0xFFFFFF},   // hi + lo above 255: saturation over 510 - hi - lo
        {0x010203, 140, 2, 120, 0x010203},    // nearly black
        {0x7F3FBF, 180, 120, 121, 0x8040BF},  // luminance 120 takes the upper formula for m2
    };
    for (const auto& c : cases) {
        int hue = -1, luminance = -1, saturation = -1;
        RgbToHls(c.color, &hue, &luminance, &saturation);
        EXPECT_EQ(hue, c.hue) << std::hex << c.color;
        EXPECT_EQ(luminance, c.luminance) << std::hex << c.color;
        EXPECT_EQ(saturation, c.saturation) << std::hex << c.color;
        EXPECT_EQ(RgbToHue(c.color), c.hue) << std::hex << c.color;
        EXPECT_EQ(RgbToLuminance(c.color), c.luminance) << std::hex << c.color;
        EXPECT_EQ(RgbToSaturation(c.color), c.saturation) << std::hex << c.color;
        Color back = 0xDEADBEEF;
        HlsToRgb(&back, c.hue, c.luminance, c.saturation);
        EXPECT_EQ(back, c.back) << std::hex << c.color;
    }
    // Only the outputs asked for are computed; the top byte is ignored when unpacking.
    int luminance = -1;
    RgbToHls(0xAB123456, nullptr, &luminance, nullptr);
    EXPECT_EQ(luminance, 49);
    int c1 = -1, c3 = -1;
    UnpackRgb(0xAB123456, &c1, nullptr, &c3);
    EXPECT_EQ(c1, 0x12);
    EXPECT_EQ(c3, 0x56);
    EXPECT_EQ(RgbHighest(0xAB123456), 0x56);
    EXPECT_EQ(RgbLowest(0xAB123456), 0x12);
}

TEST(OutsideColorArithmetic, SetLuminanceKeepsHueAndSaturation) {
    const struct {
        Color color;
        int luminance;
        Color result;
    } cases[] = {{0x0000FF, 200, 0xAAAAFF}, {0x123456, 30, 0x0B2035}, {0xFF8000, 240, 0xFFFFFF}};
    for (const auto& c : cases) {
        Color color = c.color;
        SetColorLuminance(&color, c.luminance);
        EXPECT_EQ(color, c.result) << std::hex << c.color;
    }
}

// ---- The drawable's shades and colours ----

TEST(OutsideDrawable, ShadesOfColoursOnATrueColourBitmap) {
    Canvas canvas;
    Drawable drawable = On(canvas.dc());
    ASSERT_GE(drawable->GetColorDepth(), 24);
    const struct {
        OLE_COLOR color, light, dark;
    } cases[] = {{0x00FF00, 0x80FF80, 0x008000},
                 {0x404040, 0x9F9F9F, 0x1F1F1F},
                 {0x336699, 0x8CB3D9, 0x1A334D},
                 {0x7F336699, 0x8CB3D9, 0x1A334D}};  // the high byte is dropped
    for (const auto& c : cases) {
        OLE_COLOR light = 0, dark = 0;
        drawable->GetShades(c.color, &light, &dark);
        EXPECT_EQ(light, c.light) << std::hex << c.color;
        EXPECT_EQ(dark, c.dark) << std::hex << c.color;
    }
    // A system colour other than the button face is resolved first and shaded as its RGB value.
    OLE_COLOR light = 0, dark = 0, rgbLight = 1, rgbDark = 1;
    drawable->GetShades(0x80000008, &light, &dark);
    drawable->GetShades(GetSysColor(8), &rgbLight, &rgbDark);
    EXPECT_EQ(light, rgbLight);
    EXPECT_EQ(dark, rgbDark);
    // Either output may be left out.
    drawable->GetShades(0x00FF00, nullptr, &dark);
    EXPECT_EQ(dark, 0x008000u);
}

TEST(OutsideDrawable, NoColourDrawsNothingWithAnyPrimitive) {
    for (const double zoom : kZooms) {
        ZoomedCanvas z(40, zoom);
        CDrawable* d = z.drawable.get();
        d->SetPenColor(kNoColor, 0);
        const RECT box{4, 4, 30, 30};
        d->FillRect(box);
        d->FrameRect(box);
        d->OutlineRect(box);
        d->Ellipse(box);
        d->OutlineEllipse(box);
        d->RoundRect(box, 6, 6);
        d->OutlineRoundRect(box, 6, 6);
        d->MoveTo(2, 2);
        d->LineTo(35, 20);
        d->DrawPixel(10, 10);
        d->StepLineTo(30, 35, TRUE);
        const POINT triangle[] = {{5, 5}, {30, 8}, {12, 33}};
        d->Polygon(triangle, 2);
        d->Polyline(triangle, 2);
        d->SelectShade(kNoColor, TRUE);
        d->FillRect(box);
        POINT first{-1, -1};
        EXPECT_EQ(z.PaintedOutside({0, 0, 0, 0}, &first), 0) << zoom << " first at " << Where(first);
    }
}

// ---- Primitives at zooms that are not whole numbers ----

TEST(OutsidePrimitives, RectanglesCoverExactlyTheirMappedPixels) {
    constexpr COLORREF kInk = 0x0000FF;
    for (const double zoom : kZooms) {
        // A fill with a pen of width 0 is not inset: it covers the mapped rectangle and nothing else.
        {
            ZoomedCanvas z(40, zoom);
            CDPen pen = CDPenWithColor(kInk, kInk);
            pen.width = 0;
            z.drawable->SelectPen(pen);
            const RECT box{3, 5, 29, 31};
            z.drawable->FillRect(box);
            const RECT mapped = z.Mapped(box);
            EXPECT_EQ(mapped.left, static_cast<int>(3 * zoom));
            EXPECT_EQ(mapped.right, static_cast<int>(29 * zoom));
            POINT first{-1, -1};
            EXPECT_EQ(z.NotOfColor(mapped, kInk, &first), 0) << "fill at " << zoom << ", first at " << Where(first);
            EXPECT_EQ(z.PaintedOutside(mapped, &first), 0) << "fill at " << zoom << ", first at " << Where(first);
        }
        // A frame of width 1 covers the device pixels of its ring of logical pixels: zoomed, it is as
        // thick as the fill of its edge's logical pixels, so that frames and fills side by side meet.
        {
            ZoomedCanvas z(40, zoom);
            z.drawable->SetPenColor(kInk, kInk);
            const RECT box{3, 5, 29, 31};
            z.drawable->FrameRect(box);
            const RECT mapped = z.Mapped(box), hole = z.Mapped({4, 6, 28, 30});
            POINT first{-1, -1};
            int wrong = 0;
            for (int y = 0; y < z.side; ++y)
                for (int x = 0; x < z.side; ++x) {
                    const POINT p{x, y};
                    const bool ink = PtInRect(&mapped, p) && !PtInRect(&hole, p);
                    if ((z.canvas.At(x, y) == kInk) != ink && wrong++ == 0) first = p;
                }
            EXPECT_EQ(wrong, 0) << "frame at " << zoom << ", first at " << Where(first);
        }
        // Ellipses and rounded rectangles stay inside their mapped rectangle and fill its middle.
        for (int shape = 0; shape < 2; ++shape) {
            ZoomedCanvas z(40, zoom);
            z.drawable->SetPenColor(kInk, kInk);
            const RECT box{3, 5, 29, 31};
            if (shape == 0)
                z.drawable->Ellipse(box);
            else
                z.drawable->RoundRect(box, 8, 8);
            const RECT mapped = z.Mapped(box);
            POINT first{-1, -1};
            EXPECT_EQ(z.PaintedOutside(mapped, &first), 0) << shape << " at " << zoom << ", first at " << Where(first);
            const int cx = (mapped.left + mapped.right) / 2, cy = (mapped.top + mapped.bottom) / 2;
            EXPECT_EQ(z.canvas.At(cx, cy), kInk) << shape << " at " << zoom;
        }
    }
}

TEST(OutsidePrimitives, LinesIncludeTheirLastLogicalPixelAtEveryZoom) {
    constexpr COLORREF kInk = 0x00FF00;
    for (const double zoom : kZooms) {
        for (const bool down : {true, false}) {
            ZoomedCanvas z(40, zoom);
            CDPen pen = CDPenWithColor(kInk, kInk);
            pen.width = 0;  // one device pixel at any zoom
            z.drawable->SelectPen(pen);
            // A vertical line over logical rows 2 to 10.
            if (down) {
                z.drawable->MoveTo(5, 2);
                z.drawable->LineTo(5, 10);
            } else {
                z.drawable->MoveTo(5, 10);
                z.drawable->LineTo(5, 2);
            }
            const int x = static_cast<int>(5 * zoom);
            // Either way it covers the device pixels of logical rows 2 to 10.
            const RECT line{x, static_cast<int>(2 * zoom), x + 1, static_cast<int>(11 * zoom)};
            POINT first{-1, -1};
            EXPECT_EQ(z.NotOfColor(line, kInk, &first), 0)
                << (down ? "down" : "up") << " at " << zoom << ", first at " << Where(first);
            EXPECT_EQ(z.PaintedOutside(line, &first), 0)
                << (down ? "down" : "up") << " at " << zoom << ", first at " << Where(first);
        }
        // With a pen of width 1 the lines, a pixel and a polygon's outline cover the device pixels of
        // their logical pixels and nothing around them.
        const POINT triangle[] = {{20, 4}, {34, 30}, {8, 24}};
        for (int shape = 0; shape < 6; ++shape) {
            if (shape >= 4 && zoom == 1.0) continue;  // at 1:1 a wide pen is a GDI pen, caps and all
            ZoomedCanvas z(40, zoom);
            z.drawable->SetPenColor(kInk, kInk);
            RECT cells{};
            switch (shape) {
                case 0:
                    z.drawable->MoveTo(5, 2);
                    z.drawable->LineTo(5, 10);
                    cells = {5, 2, 6, 11};
                    break;
                case 1:
                    z.drawable->MoveTo(30, 7);
                    z.drawable->LineTo(12, 7);
                    cells = {12, 7, 31, 8};
                    break;
                case 2:
                    z.drawable->DrawPixel(9, 9);
                    cells = {9, 9, 10, 10};
                    break;
                case 3:
                    z.drawable->Polygon(triangle, 2);
                    cells = {8, 4, 35, 31};
                    break;
                case 4:
                case 5: {
                    // Zoomed, a pen three wide, centred on the line, a straight one and a sloped one.
                    CDPen wide = CDPenWithColor(kInk, kInk);
                    wide.width = 3;
                    z.drawable->SelectPen(wide);
                    z.drawable->MoveTo(15, 4);
                    z.drawable->LineTo(shape == 4 ? 15 : 30, 20);
                    cells = shape == 4 ? RECT{14, 4, 17, 21} : RECT{14, 3, 32, 22};
                    break;
                }
            }
            const RECT mapped = z.Mapped(cells);
            POINT first{-1, -1};
            EXPECT_EQ(z.PaintedOutside(mapped, &first), 0) << shape << " at " << zoom << ", first at " << Where(first);
            if (shape == 5) {
                const POINT middle = {(mapped.left + mapped.right) / 2, (mapped.top + mapped.bottom) / 2};
                EXPECT_EQ(z.canvas.At(middle.x, middle.y), kInk) << "the sloped wide line at " << zoom;
            }
            if (shape < 5 && shape != 3) {
                EXPECT_EQ(z.NotOfColor(mapped, kInk, &first), 0)
                    << shape << " at " << zoom << ", first at " << Where(first);
            }
        }
    }
}

// ---- Built-in images ----

TEST(OutsideBuiltinImages, NothingIsPaintedOutsideTheImagesRectangle) {
    // The diamonds and the half ovals are laid out to reach past their rectangle: a diamond's corners
    // lie on its right and bottom edges, a half oval's whole oval grows by two up or down and its
    // outline lies one further out. For them the rectangle one or two larger on every side.
    const OLE_COLOR color = 0x0000FF, fill = 0x00FF00;
    const RECT box{4, 5, 40, 38};
    for (int id = 0; id < kFirst3DImage; ++id) {
        RECT bounds = box;
        if (id >= 189 && id <= 212) InflateRect(&bounds, 2, 2);
        if (id == 261 || id == 262) InflateRect(&bounds, 1, 1);
        for (const double zoom : kZooms) {
            ZoomedCanvas z(48, zoom);
            DrawBuiltinImage(id, z.drawable.get(), &box, &color, &fill, 0, 0);
            POINT first{-1, -1};
            EXPECT_EQ(z.PaintedOutside(z.Mapped(bounds), &first), 0)
                << "image " << id << " at " << zoom << ", first at " << Where(first);
        }
    }
}

TEST(OutsideBuiltinImages, ThreeDimensionalImagesStayInsideTheirRectangle) {
    constexpr int kSmoothLine = 542;
    pellavo::ResetRenderer(nullptr);
    const OLE_COLOR color = RGB(90, 120, 200), fill = RGB(250, 240, 200);
    const RECT box{6, 7, 58, 50};
    for (int id = kFirst3DImage; id < 565; ++id) {
        for (const double zoom : {1.0, 1.5, 2.17}) {
            ZoomedCanvas z(64, zoom);
            DrawBuiltinImage(id, z.drawable.get(), &box, &color, &fill, 0, 0);
            // The anti-aliased line runs to the rectangle's bottom-right corner, and its soft edge may
            // reach one pixel before and two past its mapped rectangle.
            RECT bounds = z.Mapped(box);
            if (id == kSmoothLine) bounds = {bounds.left - 1, bounds.top - 1, bounds.right + 2, bounds.bottom + 2};
            POINT first{-1, -1};
            EXPECT_EQ(z.PaintedOutside(bounds, &first), 0)
                << "image " << id << " at " << zoom << ", first at " << Where(first);
        }
    }
    pellavo::ResetRenderer(nullptr);
}

TEST(OutsideBuiltinImages, ImagesInNoColourDrawNothing) {
    // Colour and fill both 0x01000000: whatever would be drawn in them is left out. The menu button
    // draws in colours of its own and the edge lines with the current pen.
    const OLE_COLOR none = kNoColor;
    const RECT box{4, 5, 40, 38};
    for (int id = 0; id < kFirst3DImage; ++id) {
        if (id == 268 || id == 283 || id == 284) continue;
        for (const double zoom : {1.0, 1.5}) {
            ZoomedCanvas z(48, zoom);
            DrawBuiltinImage(id, z.drawable.get(), &box, &none, &none, 0, 0);
            POINT first{-1, -1};
            EXPECT_EQ(z.PaintedOutside({0, 0, 0, 0}, &first), 0)
                << "image " << id << " at " << zoom << ", first at " << Where(first);
        }
    }
}

TEST(OutsideBuiltinImages, KindsAndHitTestsOfIdsOutsideTheTable) {
    for (const int id : {-1, 285, 286, 287, 288, 300, 565, 100000}) {
        EXPECT_EQ(GetBuiltinImageKind(id), 0) << id;
        POINT p{10, 10};
        RECT r{0, 0, 40, 40};
        EXPECT_FALSE(HitTestBuiltinImage(id, nullptr, &p, &r)) << id;
        ZoomedCanvas z(48, 1.5);
        const OLE_COLOR color = 0x0000FF;
        DrawBuiltinImage(id, z.drawable.get(), &r, &color, &color, 0, 0);
        POINT first{-1, -1};
        EXPECT_EQ(z.PaintedOutside({0, 0, 0, 0}, &first), 0) << id;
    }
    EXPECT_EQ(GetBuiltinImageKind(406), 2);
    for (const int id : {407, 435, 436, 545, 546}) EXPECT_EQ(GetBuiltinImageKind(id), 4) << id;
    EXPECT_EQ(GetBuiltinImageKind(12), 0);
}

// ---- The built-in picture object ----

TEST(OutsideBuiltinPicture, AShortStreamFailsToLoadAndTheSizeIsTwelve) {
    auto* builtin = new COleImage(7);
    ComPtr<IPictureDisp> picture;
    *picture.Put() = builtin->GetPictureDispatch();
    ComPtr<IPersistStream> persist;
    ASSERT_EQ(S_OK, picture->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(persist.Put())));
    ULARGE_INTEGER size{};
    EXPECT_EQ(S_OK, persist->GetSizeMax(&size));
    EXPECT_EQ(size.QuadPart, 12u);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    ComPtr<IStream> stream;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()));
    const DWORD eight[2] = {40, 0x000000FF};
    ULONG written = 0;
    stream->Write(eight, sizeof eight, &written);
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    EXPECT_NE(persist->Load(stream.Get()), S_OK) << "eight bytes are no stored picture";
    // Saved twice in a row into one stream: twelve bytes each, id then the two colours.
    ComPtr<IStream> twice;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, twice.Put()));
    builtin->m_id = 7;
    builtin->m_foreColor = 0x123456;
    builtin->m_backColor = 0x80000005;
    ASSERT_EQ(S_OK, persist->Save(twice.Get(), FALSE));
    ASSERT_EQ(S_OK, persist->Save(twice.Get(), TRUE));
    STATSTG stat{};
    twice->Stat(&stat, STATFLAG_NONAME);
    EXPECT_EQ(stat.cbSize.QuadPart, 24u);
    twice->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    DWORD words[6] = {};
    ULONG read = 0;
    twice->Read(words, sizeof words, &read);
    const DWORD expected[6] = {7, 0x123456, 0x80000005, 7, 0x123456, 0x80000005};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(words[i], expected[i]) << i;
}

// ---- Blink and animation events ----

TEST(OutsideTimers, IntervalsRoundUpToStepsOfAHundredAndFifty) {
    CRkRef<CRkBlinker> blinker = CRkRef<CRkBlinker>::Adopt(CreateObject<CRkBlinker>());
    const long cases[][2] = {{1, 150},     {150, 150},   {151, 300},    {200, 300}, {1499, 1500},
                             {1500, 1500}, {1501, 1500}, {99999, 1500}, {0, 0}};
    for (const auto& c : cases) {
        blinker->SetInterval(c[0]);
        EXPECT_EQ(blinker->GetInterval(), c[1]) << c[0];
    }
    blinker->SetInterval(450);
    blinker->SetInterval(-1);  // only non-negative values are taken
    EXPECT_EQ(blinker->GetInterval(), 450);
}

TEST(OutsideTimers, AnEnabledEventMovesToTheSlotOfItsNewInterval) {
    CSymEventThreadState& events = CSymEventThreadState::Get();
    CRkRef<CRkBlinker> blinker = CRkRef<CRkBlinker>::Adopt(CreateObject<CRkBlinker>());
    CRkRef<CRkAnimator> animator = CRkRef<CRkAnimator>::Adopt(CreateObject<CRkAnimator>());
    blinker->SetInterval(300);
    blinker->Enable(TRUE);
    blinker->Enable(TRUE);  // unchanged: registered once
    EXPECT_TRUE(events.SlotTimer(1)->IsRunning());
    blinker->SetInterval(600);
    EXPECT_FALSE(events.SlotTimer(1)->IsRunning()) << "nothing is left at 300";
    EXPECT_TRUE(events.SlotTimer(3)->IsRunning());
    EXPECT_EQ(events.SlotTimer(3)->GetInterval(), 600);

    // The phase is the slot's: ticks of another slot do not move it; each tick of its own flips it.
    const BOOL before = blinker->IsOn();
    CSymEventThreadState::OnSlotTimer(reinterpret_cast<uintptr_t>(&events), 100 + 1);
    EXPECT_EQ(blinker->IsOn(), before);
    CSymEventThreadState::OnSlotTimer(reinterpret_cast<uintptr_t>(&events), 100 + 3);
    EXPECT_NE(blinker->IsOn(), before);

    // An animator at the same interval counts the same ticks.
    animator->SetInterval(600);
    animator->Enable(TRUE);
    const long counter = animator->GetCounter();
    EXPECT_EQ(counter, events.GetCounter(600));
    CSymEventThreadState::OnSlotTimer(reinterpret_cast<uintptr_t>(&events), 100 + 3);
    EXPECT_EQ(animator->GetCounter(), (counter + 1) % 840);
    EXPECT_EQ(blinker->IsOn(), before);

    blinker->Enable(FALSE);
    EXPECT_TRUE(events.SlotTimer(3)->IsRunning()) << "the animator still runs at 600";
    animator->SetInterval(0);
    EXPECT_FALSE(events.SlotTimer(3)->IsRunning());
    animator->Enable(FALSE);
}

TEST(OutsideTimers, TheThreadTimerFollowsTheRunningIntervals) {
    CTimerThreadState& state = CTimerThreadState::Get();
    auto nothing = [](uintptr_t, uintptr_t) {};
    CRkRef<CRkTimer> a = CRkRef<CRkTimer>::Adopt(CreateObject<CRkTimer>());
    CRkRef<CRkTimer> b = CRkRef<CRkTimer>::Adopt(CreateObject<CRkTimer>());
    a->Set(0, nothing, 400, 0, TRUE);
    b->Set(0, nothing, 600, 0, TRUE);
    EXPECT_EQ(state.GetBaseInterval(), 200);
    b->Set(0, nothing, 1000, 0, TRUE);  // set again while running: stopped and started with the new one
    EXPECT_EQ(state.GetBaseInterval(), 200);
    b->Set(0, nothing, 700, 0, FALSE);
    EXPECT_EQ(state.GetBaseInterval(), 400);
    a->Stop();
    EXPECT_EQ(state.GetBaseInterval(), 0);
    EXPECT_FALSE(state.IsThreadTimerRunning());
    b->Start();
    EXPECT_EQ(state.GetBaseInterval(), 700);
    EXPECT_TRUE(state.IsThreadTimerRunning());
    b->Set(0, nothing, 0, 0, TRUE);  // running with no interval wants no thread timer
    EXPECT_EQ(state.GetBaseInterval(), 0);
    EXPECT_FALSE(state.IsThreadTimerRunning());
    b->Stop();
}

// ---- The colour picker, driven through its window's messages ----

namespace {

// A popup window that reflects its children's notifications, as a page does, holding an owner-drawn
// colour button.
class ReflectingWindow : public CStdWnd {
  public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = 0;
        if (ReflectToChild(message, wParam, lParam, &result)) return result;
        if (message == WM_COMMAND && LOWORD(wParam) == kWatchedId) colorsAtCommand.push_back(watched->GetColor());
        return CStdWnd::WindowProc(message, wParam, lParam);
    }
    static constexpr int kWatchedId = 1234;
    CRkColorButton* watched = nullptr;
    std::vector<OLE_COLOR> colorsAtCommand;  // the button's colour each time the page hears of it
};

class PickerTest : public ::testing::Test {
  protected:
    static constexpr int kButtonId = ReflectingWindow::kWatchedId;
    PickerTest() {
        m_parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, CRect(100, 100, 300, 200), nullptr, 0);
        HWND button = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 10, 10, 80, 22,
                                      m_parent.GetSafeHwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)),
                                      nullptr, nullptr);
        m_button.Attach(button);
        m_parent.watched = &m_button;
    }
    ~PickerTest() override {
        HWND button = m_button.Detach();
        ::DestroyWindow(button);
        m_parent.DestroyWindow();
    }

    // Clicks the button showing `start`, runs `steps` on the picker once it shows, and returns the
    // colour the button ends with.
    OLE_COLOR Pick(OLE_COLOR start, std::function<void(HWND)> steps) {
        m_button.SetColor(start);
        s_steps = std::move(steps);
        s_done = false;
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, &PickerTest::OnTimer);
        SendMessageA(m_parent.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(kButtonId, BN_CLICKED),
                     reinterpret_cast<LPARAM>(m_button.GetSafeHwnd()));
        KillTimer(nullptr, timer);
        EXPECT_TRUE(s_done) << "the picker never showed";
        return m_button.GetColor();
    }
    static BOOL CALLBACK TakeVisibleDialog(HWND window, LPARAM out) {
        char name[16] = {};
        GetClassNameA(window, name, sizeof name);
        if (std::string(name) == "#32770" && IsWindowVisible(window)) {
            *reinterpret_cast<HWND*>(out) = window;
            return FALSE;
        }
        return TRUE;
    }
    static HWND PickerWindow() {
        HWND found = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), &TakeVisibleDialog, reinterpret_cast<LPARAM>(&found));
        return found;
    }
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
        if (s_done) return;
        HWND picker = PickerWindow();
        if (!picker) return;
        s_done = true;
        s_steps(picker);
    }
    // The client point of palette cell `index` of the picker's grid, in the middle of the cell.
    POINT Cell(int index) {
        CGridColor& grid = m_button.Picker().Grid();
        RECT r{};
        grid.GetCellRect(&r, index / 4, index % 4);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    static void Mouse(HWND window, UINT message, WPARAM keys, POINT p) {
        SendMessageA(window, message, keys, MAKELPARAM(p.x, p.y));
    }
    static HWND List(HWND picker) { return GetDlgItem(picker, CColorPickerDlg::kSystemColorsId); }
    static OLE_COLOR ListedColor(HWND picker) {
        const LRESULT at = SendMessageA(List(picker), CB_GETCURSEL, 0, 0);
        return at < 0 ? 0xFFFFFFFF : static_cast<OLE_COLOR>(SendMessageA(List(picker), CB_GETITEMDATA, at, 0));
    }

    ReflectingWindow m_parent;
    CRkColorButton m_button;
    static inline std::function<void(HWND)> s_steps;
    static inline bool s_done = false;
};

}  // namespace

TEST_F(PickerTest, ADragOverThePaletteEndsOnTheCellReleasedOn) {
    std::vector<OLE_COLOR> seen;
    // Neither a palette colour nor a system colour.
    const OLE_COLOR color = Pick(0x123456, [&](HWND picker) {
        EXPECT_EQ(SendMessageA(List(picker), CB_GETCURSEL, 0, 0), -1) << "no system colour is listed";
        EXPECT_EQ(m_button.Picker().Grid().GetSelected(), 0) << "palette cell 0 is marked";
        Mouse(picker, WM_LBUTTONDOWN, MK_LBUTTON, Cell(4));  // red
        OLE_COLOR current = 0;
        m_button.Picker().GetColor(&current);
        seen.push_back(current);
        Mouse(picker, WM_MOUSEMOVE, MK_LBUTTON, Cell(1));  // black
        m_button.Picker().GetColor(&current);
        seen.push_back(current);
        seen.push_back(m_button.GetColor());               // the button follows at once
        Mouse(picker, WM_MOUSEMOVE, MK_LBUTTON, Cell(2));  // onto silver
        Mouse(picker, WM_LBUTTONUP, 0, Cell(2));           // and released there
    });
    EXPECT_EQ(color, 0x00C0C0C0u);
    // The page heard of every colour on the way, with the button already showing it.
    const std::vector<OLE_COLOR> heard(m_parent.colorsAtCommand.begin(), m_parent.colorsAtCommand.end());
    ASSERT_GE(heard.size(), 3u);
    EXPECT_NE(std::find(heard.begin(), heard.end(), 0x000000FFu), heard.end());
    EXPECT_NE(std::find(heard.begin(), heard.end(), 0x00000000u), heard.end());
    EXPECT_EQ(heard.back(), 0x00C0C0C0u);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], 0x000000FFu);
    EXPECT_EQ(seen[1], 0x00000000u);
    EXPECT_EQ(seen[2], 0x00000000u);
}

TEST_F(PickerTest, ReleasingOutsideThePickerCancelsAndKeepsTheStartingColour) {
    const OLE_COLOR color = Pick(0x00FF0000, [&](HWND picker) {
        Mouse(picker, WM_LBUTTONDOWN, MK_LBUTTON, Cell(6));  // yellow
        RECT client{};
        GetClientRect(picker, &client);
        EXPECT_EQ(m_button.GetColor(), 0x0000FFFFu) << "the button follows the drag";
        Mouse(picker, WM_LBUTTONUP, 0, POINT{client.right + 20, client.bottom + 20});
    });
    EXPECT_EQ(color, 0x00FF0000u) << "the button returns to its earlier colour";
    ASSERT_FALSE(m_parent.colorsAtCommand.empty());
    EXPECT_EQ(m_parent.colorsAtCommand.back(), 0x00FF0000u) << "and the page hears of it";
}

TEST_F(PickerTest, SystemColoursAreListedAndChosenFromTheList) {
    const OLE_COLOR color = Pick(0x80000005, [&](HWND picker) {
        EXPECT_EQ(ListedColor(picker), 0x80000005u) << "Window Background is selected";
        char text[64] = {};
        const LRESULT at = SendMessageA(List(picker), CB_GETCURSEL, 0, 0);
        SendMessageA(List(picker), CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, "Window Background");
        // A palette colour first, then "Highlight" from the list: the palette selection is cleared.
        Mouse(picker, WM_LBUTTONDOWN, MK_LBUTTON, Cell(3));
        Mouse(picker, WM_MOUSEMOVE, MK_LBUTTON, Cell(3));
        EXPECT_EQ(m_button.Picker().Grid().GetSelected(), 3);
        EXPECT_EQ(SendMessageA(List(picker), CB_GETCURSEL, 0, 0), -1) << "grey is no system colour";
        const LRESULT highlight = 7;  // the list's eighth entry
        SendMessageA(List(picker), CB_SETCURSEL, highlight, 0);
        SendMessageA(picker, WM_COMMAND, MAKEWPARAM(CColorPickerDlg::kSystemColorsId, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(List(picker)));
        OLE_COLOR current = 0;
        m_button.Picker().GetColor(&current);
        EXPECT_EQ(current, 0x8000000Du);
        EXPECT_EQ(m_button.Picker().Grid().GetSelected(), -1);
        EXPECT_EQ(m_button.GetColor(), 0x8000000Du);
        SendMessageA(picker, WM_COMMAND, MAKEWPARAM(CColorPickerDlg::kOkId, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(picker, CColorPickerDlg::kOkId)));
    });
    EXPECT_EQ(color, 0x8000000Du);
}

TEST_F(PickerTest, APickerOpenedNearTheScreensCornerLiesWhollyOnTheScreen) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    m_parent.MoveWindow(RECT{width - 60, height - 30, width + 140, height + 70});
    Pick(0, [&](HWND picker) {
        RECT r{};
        GetWindowRect(picker, &r);
        EXPECT_LE(r.right, GetSystemMetrics(SM_CXSCREEN));
        EXPECT_LE(r.bottom, GetSystemMetrics(SM_CYSCREEN));
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        SendMessageA(picker, WM_COMMAND, MAKEWPARAM(CColorPickerDlg::kCancelId, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(picker, CColorPickerDlg::kCancelId)));
    });
}
