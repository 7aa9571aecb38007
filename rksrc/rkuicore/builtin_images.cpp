/*
 * Keeps a table that gives each image id a handler and a style word, and draws or hit-tests images
 * through it. Both operations look the id up with UsableEntry, copy the caller's rectangle and
 * call the handler with an operation code; the handler picks its depth, look and orientation out
 * of the style word and passes them to a drawing primitive. Hit tests run without a drawable, so
 * handlers may use it only while drawing. The table is built on first use and shared by all
 * callers, and InstallBuiltinImages can later replace its entries from kFirst3DImage on.
 */
#include "rksrc/rkuicore/builtin_images.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "rksrc/rkuicore/bevel_primitives.h"
#include "rksrc/rkuicore/face_primitives.h"
#include "rksrc/rkuicore/glyph_primitives.h"
#include "rksrc/rkuicore/shape_primitives.h"

namespace rkui {

namespace {

constexpr OLE_COLOR kDefaultImageColor = 0x80000008;  // window text
constexpr OLE_COLOR kDefaultFillColor = 0x80000005;   // window
constexpr OLE_COLOR kHitColor = 0x00808080, kHitFillColor = 0x00FFFFFF;
constexpr unsigned long kLookMask = 0x10FF00;     // both appearance nibbles and the pressed bit
constexpr unsigned long kStateBits = 0x01F00000;  // replaced by the caller's state for the flat images
constexpr unsigned long kKindMask = 0x00F00000;
constexpr int kLastFlatImage = 329;
constexpr int kFirstRejected = 285, kLastRejected = 288;

unsigned long SizeOf(unsigned long style) { return style & 0xFF; }
unsigned long OrientationOf(unsigned long style) { return style & 0xF0000; }

// The appearance nibble in force, as a value of the normal nibble (0x100 to 0x800).
unsigned long ActiveLook(CDrawable* drawable, unsigned long style) {
    // The alternate nibble is moved down four bits so that callers compare against one set of
    // values: 0x4200 gives 0x400 with the flag on and 0x200 with it off. Without a drawable, as in
    // a hit test, the normal nibble counts.
    return drawable && drawable->GetUseAltColors() ? (style >> 4) & 0xF00 : style & 0xF00;
}
bool IsPlain(unsigned long look) { return (look & kBisPlain) != 0; }
bool IsFramed(unsigned long look) { return !IsPlain(look) && (look & kBisFramed); }
bool IsLowered(unsigned long look) { return !IsPlain(look) && !IsFramed(look) && (look & kBisLowered); }

BOOL Inside(const RECT* rect, int x, int y) { return PtInRect(rect, POINT{x, y}); }

// Inside the rectangle and not inside it moved in by the bevel that `depth` allows.
BOOL InsideRing(const RECT* rect, int x, int y, int depth) {
    // The inset is clipped just as it is for drawing, so the ring follows the bevel on small
    // rectangles too. Where no inset fits, with a shorter side under four pixels, both rectangles
    // are equal and the ring has no points.
    RECT inner = *rect;
    InsetForBevel(&inner, depth);
    return Inside(rect, x, y) && !Inside(&inner, x, y);
}

int RectImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    // The low byte of the style is the bevel depth, and a nonzero orientation adds a groove. The
    // handlers written this way return 0 for drawing and for any unknown operation, since only the
    // hit-test code can make the last line true.
    if (op == kBuiltinDraw)
        DrawRect(d, rect, c, f, style & kLookMask, static_cast<int>(SizeOf(style)), OrientationOf(style));
    return op == kBuiltinHitTest && Inside(rect, x, y);
}

int OvalImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    if (op == kBuiltinDraw) DrawOval(d, rect, c, f, style & kLookMask, static_cast<int>(SizeOf(style)));
    return op == kBuiltinHitTest && PtInOval(x, y, *rect);
}

int RectFrameImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    const bool deep = SizeOf(style) != 0;
    if (op == kBuiltinDraw) {
        // A nonzero low byte asks for two nested outlines in one image: the band of 4 goes down
        // first and the band of 2 is drawn over its outer part.
        if (deep) {
            RECT outer = *rect;
            DrawRectFrame(d, &outer, c, f, style & kLookMask, 4);
        }
        DrawRectFrame(d, rect, c, f, style & kLookMask, 2);
        return 0;
    }
    if (op != kBuiltinHitTest) return 0;
    if (IsPlain(ActiveLook(d, style))) return Inside(rect, x, y);
    // The ring is one pixel wider than the drawn thickness because the inner outline lies on the
    // first pixels of the inset rectangle. A thickness of 2 marks the pixels 0, 1 and 2 in from
    // the edge, hence 3, and a thickness of 4 gives 5.
    return InsideRing(rect, x, y, deep ? 5 : 3);
}

int OvalFrameImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    const bool deep = SizeOf(style) != 0;
    if (op == kBuiltinDraw) {
        if (deep) {
            RECT outer = *rect;
            DrawOvalFrame(d, &outer, c, f, style & kLookMask, 5);
        }
        DrawOvalFrame(d, rect, c, f, style & kLookMask, 3);
        return 0;
    }
    if (op != kBuiltinHitTest) return 0;
    if (IsPlain(ActiveLook(d, style))) return Inside(rect, x, y);
    RECT inner = *rect;
    // One more than the drawn thickness of 5 or 3, for the same reason as in the rectangular
    // frame. A hit lies in the outer oval but not in the inner one.
    InsetForBevel(&inner, deep ? 6 : 4);
    return PtInOval(x, y, *rect) && !PtInOval(x, y, inner);
}

int ShortSideQuarter(const RECT* rect) { return std::min(rect->right - rect->left, rect->bottom - rect->top) / 4; }

int SquareFrameImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y,
                         unsigned long style) {
    // Setting 0x8800 forces the plain look in both nibbles, whatever the table says, so the frame
    // becomes a solid block in the edge colour with a margin of fill. For 40 by 24 pixels the
    // margin is 24 / 4 = 6 and the block 28 by 12.
    if (op == kBuiltinDraw) DrawRectFrame(d, rect, c, f, (style & kLookMask) | 0x8800, ShortSideQuarter(rect));
    return op == kBuiltinHitTest && Inside(rect, x, y);
}

int CircleFrameImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y,
                         unsigned long style) {
    if (op == kBuiltinDraw) DrawOvalFrame(d, rect, c, f, (style & kLookMask) | 0x8800, ShortSideQuarter(rect));
    return op == kBuiltinHitTest && Inside(rect, x, y);
}

int CheckBoxImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    if (op == kBuiltinDraw) DrawCheckBox(d, rect, c, f, style & kLookMask);
    return op == kBuiltinHitTest && Inside(rect, x, y);
}

// The nibbles that push buttons, sliders and LEDs read as a size, a direction or a lit state.
unsigned long NormalNibble(unsigned long style) { return style & 0xF00; }
unsigned long AltNibble(unsigned long style) { return style & 0xF000; }

int RoundPushImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    if (op == kBuiltinDraw) DrawRoundPush(d, rect, c, f, NormalNibble(style), AltNibble(style));
    return op == kBuiltinHitTest && PtInOval(x, y, *rect);
}

int SquarePushImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    if (op == kBuiltinDraw) DrawSquarePush(d, rect, c, f, NormalNibble(style), AltNibble(style));
    return op == kBuiltinHitTest && Inside(rect, x, y);
}

// One bit in common with the vertical mask is enough, so a word that names a single direction is
// sorted the same way as one with the full mask.
bool UpDown(unsigned long style) { return (OrientationOf(style) & kBioVertical) != 0; }

int SwitchImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    if (op == kBuiltinDraw) {
        if (UpDown(style))
            DrawUDSwitch(d, rect, c, f, OrientationOf(style));
        else
            DrawLRSwitch(d, rect, c, f, OrientationOf(style));
    }
    return op == kBuiltinHitTest && Inside(rect, x, y);
}

int ToggleImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    if (op == kBuiltinDraw) DrawToggle(d, rect, c, f, OrientationOf(style));
    return op == kBuiltinHitTest && Inside(rect, x, y);
}

int SliderImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    if (op == kBuiltinDraw) {
        if (UpDown(style))
            DrawUDSlider(d, rect, c, f, OrientationOf(style), AltNibble(style));
        else
            DrawLRSlider(d, rect, c, f, OrientationOf(style), AltNibble(style));
    }
    return op == kBuiltinHitTest && Inside(rect, x, y);
}

int RoundLEDImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    if (op == kBuiltinDraw) DrawRoundLED(d, rect, c, f, style & kLookMask);
    return op == kBuiltinHitTest && PtInOval(x, y, *rect);
}

int SquareLEDImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    if (op == kBuiltinDraw) DrawSquareLED(d, rect, c, f, style & kLookMask);
    return op == kBuiltinHitTest && Inside(rect, x, y);
}

int LEDButtImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    if (op == kBuiltinDraw) DrawLEDButt(d, rect, c, f, style & kLookMask);
    return op == kBuiltinHitTest && Inside(rect, x, y);
}

// The lit edges face up and left: the triangle's edges swap their shades when lowered, and the
// other way round for the one orientation whose first edges face down or right.
int TriangleImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style,
                      bool right) {
    POINT points[4];
    const unsigned long o = OrientationOf(style);
    // The two builders report success in opposite ways: MakeRightTri with 0, MakeTri with a
    // nonzero value. After a failure the points must not be used, so the image is neither drawn
    // nor hit.
    const bool made = right ? MakeRightTri(rect, o, points) == 0 : MakeTri(rect, o, points) != FALSE;
    if (!made) return 0;
    if (op == kBuiltinHitTest) return PtInConvexPolygon(x, y, 3, points);
    if (op != kBuiltinDraw) return 0;
    const unsigned long look = ActiveLook(d, style);
    // In the left orientation, or the down one for right triangles, a raised look swaps the shades
    // and a lowered one does not; in the other orientations it is the reverse. A look with neither
    // bit, such as 0x400, does not swap at all.
    const bool flipped = o == (right ? kBioDown : kBioLeft);
    const BOOL swap = (look & (flipped ? kBisRaised : kBisLowered)) != 0;
    DrawTri3D(d, points, c, f, style & kLookMask, swap);
    return 0;
}

int TriImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    return TriangleImageProc(d, op, rect, c, f, x, y, style, false);
}

int RightTriImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    return TriangleImageProc(d, op, rect, c, f, x, y, style, true);
}

int ArrowRectImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    if (op == kBuiltinDraw) DrawArrowRect(d, rect, c, f, style & kLookMask, OrientationOf(style));
    return op == kBuiltinHitTest && Inside(rect, x, y);
}

int RndRectImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    if (op == kBuiltinDraw) DrawRndRect(d, rect, c, f, style & kLookMask, static_cast<int>(SizeOf(style)));
    return op == kBuiltinHitTest && Inside(rect, x, y);
}

int OblongImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    if (op == kBuiltinDraw)
        DrawOblong(d, rect, c, f, style & kLookMask, static_cast<int>(SizeOf(style)), OrientationOf(style));
    return op == kBuiltinHitTest && Inside(rect, x, y);
}

int HalfOvalImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    // The image is one half of the whole oval.
    RECT whole = *rect;
    switch (OrientationOf(style)) {
        case kBioLeft:
            // The far side is mirrored outwards so that the rectangle covers half of the oval.
            // With left 10 and right 30 the right edge becomes 50, and the curve's widest point
            // lies on the straight side at 30.
            whole.right = 2 * whole.right - whole.left;
            break;
        case kBioRight:
            whole.left = 2 * whole.left - whole.right;
            break;
        case kBioUp:
            whole.bottom = 2 * whole.bottom - whole.top;
            break;
        default:
            whole.top = 2 * whole.top - whole.bottom;
            break;
    }
    if (op == kBuiltinDraw) {
        // At 1:1 the half reaches two pixels past its rectangle at most (its whole oval grows by two
        // up or down, and its outline lies one further out). Zoomed, the pen of the straight side and
        // of the outline, centred on the middle of its pixels and wider than some of them, would reach
        // further: the drawing is limited to that.
        RECT kept{};
        if (d->IsZoomed()) {
            d->GetBounds(&kept);
            RECT reach = *rect;
            InflateRect(&reach, 2, 2);
            d->IntersectBounds(reach);
        }
        DrawHalfOval(d, &whole, c, f, style & kLookMask, OrientationOf(style));
        // The limits belong to the drawable and not to this image, so the ones saved above must
        // come back before anything else is drawn.
        if (d->IsZoomed()) d->SetBounds(kept);
    }
    return op == kBuiltinHitTest && Inside(rect, x, y) && PtInOval(x, y, whole);
}

int FoldedPageImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    const unsigned long look = ActiveLook(d, style);
    if (op == kBuiltinDraw) {
        if (IsPlain(look) || IsFramed(look))
            DrawDocument(d, rect, c, f, style & kLookMask);
        else
            DrawFoldedPage(d, rect, c, f, style & kLookMask);
        return 0;
    }
    if (op != kBuiltinHitTest) return 0;
    // A lowered page is hit only on a border of five pixels, while the other looks are hit over
    // the whole rectangle.
    if (IsLowered(look)) return InsideRing(rect, x, y, 5);
    return Inside(rect, x, y);
}

int KnobImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long) {
    if (op == kBuiltinDraw) DrawKnob(d, rect, c, f);
    return op == kBuiltinHitTest && PtInOval(x, y, *rect);
}

int PathGlyphImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    if (op == kBuiltinDraw) DrawPathGlyph(d, rect, c, f, style & kLookMask);
    return op == kBuiltinHitTest && Inside(rect, x, y);
}

int DiamondImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    if (op == kBuiltinDraw) {
        DrawDiamond(d, rect, c, f, style & kLookMask);
        return 0;
    }
    if (op != kBuiltinHitTest) return 0;
    const LONG cx = (rect->left + rect->right) / 2, cy = (rect->top + rect->bottom) / 2;
    // The corners are the middles of the four sides, listed in order around the shape, which the
    // polygon test needs; the direction does not matter to it.
    const POINT corners[4] = {{cx, rect->bottom}, {rect->left, cy}, {cx, rect->top}, {rect->right, cy}};
    return PtInConvexPolygon(x, y, 4, corners);
}

int BlankImageProc(CDrawable*, int op, RECT* rect, OLE_COLOR, OLE_COLOR, int x, int y, unsigned long) {
    return op == kBuiltinHitTest && Inside(rect, x, y);
}

int MenuButtonImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR, OLE_COLOR, int x, int y, unsigned long) {
    if (op == kBuiltinDraw) DrawMenuButton(d, rect);
    return op == kBuiltinHitTest && Inside(rect, x, y);
}

// A raised bar over three quarters of the width with a vertical groove.
int OffsetBarImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR f, int x, int y, unsigned long style) {
    if (op == kBuiltinHitTest) return Inside(rect, x, y);
    if (op != kBuiltinDraw) return 0;
    // The extra pixel keeps the cut from being zero on narrow images. A width of 40 gives k = 11
    // and a bar of 29 pixels, which stays at the left for the left orientation and at the right
    // otherwise.
    const LONG k = (rect->right - rect->left) / 4 + 1;
    if (OrientationOf(style) & kBioLeft)
        rect->right -= k;
    else
        rect->left += k;
    // The entry's own look is not used: the bar is raised, or framed while the alternate colours
    // are on, because 0x4000 fills the alternate nibble. Its face takes the fill colour only in
    // that second case.
    DrawRect(d, rect, c, d->GetUseAltColors() ? f : c, kBisRaised | 0x4000, 1, kBioVertical);
    return 0;
}

// Two edges of the rectangle in the drawable's current pen.
int EdgeLinesImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR, OLE_COLOR, int, int, unsigned long style) {
    // There is no hit test here, so these images are never hit, and both colours are ignored in
    // favour of whatever pen the drawable holds.
    if (op != kBuiltinDraw || IsRectEmpty(rect)) return 0;
    const LONG l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    if (style & kBioVertical) {
        d->MoveTo(l, t);
        d->LineTo(l, b - 1);
        d->MoveTo(r - 1, t);
        d->LineTo(r - 1, b - 1);
    }
    if (style & kBioHorizontal) {
        d->MoveTo(l, t);
        d->LineTo(r - 1, t);
        d->MoveTo(l, b - 1);
        d->LineTo(r - 1, b - 1);
    }
    return 0;
}

// Unlike BlankImageProc this one is not hit either. Its ids still have a handler, so lookups treat
// them as existing images.
int NullImageProc(CDrawable*, int, RECT*, OLE_COLOR, OLE_COLOR, int, int, unsigned long) { return 0; }

// ---- The table ----

struct Run {
    int first;
    BuiltinImageProc handler;
    // The list only refers to its numbers and does not own them, so a Run must be used while the
    // braces it was made from are alive, as MakeTable does.
    std::initializer_list<unsigned long> words;
};

constexpr unsigned long kRectWords[] = {0x1004201, 0x1004101, 0x1004401, 0x2201, 0x1101, 0x8401,
                                        0x4202,    0x4102,    0x4402,    0x2202, 0x1102, 0x8402};
constexpr unsigned long kPushWords[] = {0x2100, 0x2300, 0x2200, 0x1100, 0x1300, 0x1200, 0x4100, 0x4300, 0x4200};
constexpr unsigned long kLedWords[] = {0x100, 0x400, 0x200, 0x800};
constexpr unsigned long kTriLooks[] = {0x4200, 0x4100, 0x4400, 0x2200, 0x1100};
constexpr unsigned long kHalfOvalLooks[] = {0x4200, 0x4100, 0x4400, 0x2200, 0x1100, 0x8400};
constexpr unsigned long kOrientations[] = {kBioLeft, kBioRight, kBioUp, kBioDown};

using Table = std::array<BuiltinImageEntry, kBuiltinImageCount>;

void Fill(Table& table, int first, BuiltinImageProc handler, std::span<const unsigned long> words) {
    // The index is not checked against the table's size, so first plus the number of words must
    // stay within it.
    for (size_t i = 0; i < words.size(); ++i) table[first + i] = {handler, words[i]};
}

// Each appearance in turn with each of the four orientations.
void FillOriented(Table& table, int first, BuiltinImageProc handler, std::span<const unsigned long> looks,
                  unsigned long extra = 0) {
    // Ids advance through the orientations first and the looks second. Image 99 of the run that
    // starts at 93 is therefore 4 * 1 + 2 steps in: the second look, 0x4100, facing up. Reordering
    // either list would change what existing ids show.
    int id = first;
    for (unsigned long look : looks)
        for (unsigned long orientation : kOrientations) table[id++] = {handler, extra | look | orientation};
}

Table MakeTable() {
    Table table{};
    Fill(table, 0, RectImageProc, kRectWords);
    Fill(table, 12, OvalImageProc, kRectWords);
    Fill(table, 33, RoundPushImageProc, kPushWords);
    Fill(table, 42, SquarePushImageProc, kPushWords);
    Fill(table, 73, RoundLEDImageProc, kLedWords);
    Fill(table, 77, SquareLEDImageProc, kLedWords);
    FillOriented(table, 93, TriImageProc, kTriLooks);
    FillOriented(table, 113, RightTriImageProc, kTriLooks);
    FillOriented(table, 133, ArrowRectImageProc, kTriLooks);
    std::array<unsigned long, 12> rounded;
    // Rounded and oblong images reuse the rectangle words without the fill-colour flag, so
    // DrawBuiltinImage gives them the edge colour as their fill too.
    for (size_t i = 0; i < rounded.size(); ++i) rounded[i] = kRectWords[i] & ~kBifFillColor;
    Fill(table, 153, RndRectImageProc, rounded);
    for (size_t i = 0; i < rounded.size(); ++i) {
        // The same twelve looks appear twice, upright from 165 to 176 and lying from 177 to 188.
        table[165 + i] = {OblongImageProc, rounded[i] | kBioVertical};
        table[177 + i] = {OblongImageProc, rounded[i] | kBioHorizontal};
    }
    FillOriented(table, 189, HalfOvalImageProc, kHalfOvalLooks, kBifFillColor);

    // Each run gives a first id, a handler and the words of consecutive ids, so adding or removing
    // a word in the middle shifts the images after it within that run. Ids 285 to 328 get nothing
    // here and keep the empty entry that the table starts with.
    const std::initializer_list<Run> runs = {
        {24, RectFrameImageProc, {0x200, 0x100, 0x400}},
        {27, OvalFrameImageProc, {0x200, 0x100, 0x400}},
        {30, SquareFrameImageProc, {0x400}},
        {31, CircleFrameImageProc, {0x400}},
        {32, CheckBoxImageProc, {0x4400}},
        {51, SwitchImageProc, {0x10000, 0x20000, 0x40000, 0x80000}},
        {55, ToggleImageProc, {0x10000, 0x20000, 0x40000, 0x80000, 0xC0000, 0x30000}},
        {61,
         SliderImageProc,
         {0x12000, 0x22000, 0x42000, 0x82000, 0x11000, 0x21000, 0x41000, 0x81000, 0x14000, 0x24000, 0x44000, 0x84000}},
        {81,
         LEDButtImageProc,
         {0x2100, 0x2400, 0x1100, 0x1400, 0x4100, 0x4400, 0x2200, 0x2800, 0x1200, 0x1800, 0x4200, 0x4800}},
        {213,
         RectImageProc,
         {0x34201, 0x34101, 0x34401, 0x32201, 0x31101, 0xC4201, 0xC4101, 0xC4401, 0xC2201, 0xC1101}},
        {223, DiagonalImageProc, {0x10001, 0x20001, 0x10002, 0x20002, 0x10003, 0x20003}},
        {229, RectFrameImageProc, {0x201}},
        {230, RectImageProc, {0x4400}},
        {231, FoldedPageImageProc, {0x1100, 0x4400, 0x8400}},
        {234, KnobImageProc, {0}},
        {235, PathGlyphImageProc, {0x4400, 0x8400}},
        {237, RectImageProc, {0x102202, 0x101102}},
        {239, OvalImageProc, {0x102202, 0x101102}},
        {241, RndRectImageProc, {0x102202, 0x101102}},
        {243, OblongImageProc, {0x1C2201, 0x1C1101, 0x132201, 0x131101}},
        {247, RectFrameImageProc, {0xA00, 0x900, 0xC00}},
        {250, OvalFrameImageProc, {0xA00, 0x900, 0xC00}},
        {253, NullImageProc, {0x4200, 0x4100, 0x4201, 0x4101, 0x4202, 0x4102}},
        {259, OffsetBarImageProc, {0x14200, 0x24200}},
        {261, DiamondImageProc, {0x4400, 0x8400}},
        {263, BlankImageProc, {0x100, 0x400, 0x100, 0x400}},
        {267, FoldedPageImageProc, {0x2200}},
        {268, MenuButtonImageProc, {0}},
        {269, NullImageProc, {0x4203, 0x4103, 0x4204, 0x4104, 0x4205, 0x4105, 0x4206, 0x4106, 0x4207, 0x4107}},
        {279, TriImageProc, {0x18400, 0x28400, 0x48400, 0x88400}},
        {283, EdgeLinesImageProc, {0xC0000, 0x30000}},
        {329, RectImageProc, {0x4C00}},
    };
    for (const Run& run : runs)
        Fill(table, run.first, run.handler, std::span<const unsigned long>(run.words.begin(), run.words.size()));
    return table;
}

Table& TheTable() {
    // The first call builds the table, and the language makes that single step thread-safe. Later
    // changes through InstallBuiltinImages take no lock, so they have to be finished before other
    // threads look images up.
    static Table table = MakeTable();
    return table;
}

// The entry of an id that draws and hit-tests, or null.
const BuiltinImageEntry* UsableEntry(int id) {
    // The range from kFirstRejected to kLastRejected is refused by number, before the table is
    // read.
    if (id < 0 || id >= kBuiltinImageCount || (id >= kFirstRejected && id <= kLastRejected)) return nullptr;
    const BuiltinImageEntry& entry = TheTable()[id];
    return entry.handler ? &entry : nullptr;
}

}  // namespace

// Lines of width 1 to 3 across the rectangle: falling to the right (left orientation) or rising.
int DiagonalImageProc(CDrawable* d, int op, RECT* rect, OLE_COLOR c, OLE_COLOR, int x, int y, unsigned long style) {
    if (op != kBuiltinDraw && op != kBuiltinHitTest) return 0;
    if (op == kBuiltinDraw && (c == kNoColor || IsRectEmpty(rect))) return 0;
    const int w = static_cast<int>(SizeOf(style));
    int v;
    // Widths 2 and 3 both give v = 1, and width 1 gives 0 and a single line. The limit keeps the
    // band's corners inside small rectangles: a shorter side of 2 allows (2 - 1) / 2 = 0. For hit
    // tests the band is wider than what is drawn, with v = 4 for widths 1 and 2 and v = 6 for
    // width 3, so that a thin line can be picked.
    if (op == kBuiltinDraw)  // a band no wider than the rectangle allows
        v = std::min<int>(w >= 2 ? w / 2 : 0, (std::min(rect->right - rect->left, rect->bottom - rect->top) - 1) / 2);
    else
        v = 2 * w < 5 ? 4 : 2 * w;
    const LONG l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    const bool falling = (OrientationOf(style) & kBioLeft) != 0;
    POINT band[6];
    if (falling) {
        const POINT points[6] = {{l, t + v},         {l, t},         {l + v, t},
                                 {r - 1, b - v - 1}, {r - 1, b - 1}, {r - v - 1, b - 1}};
        std::copy(points, points + 6, band);
    } else {
        const POINT points[6] = {{r - v - 1, t}, {r - 1, t}, {r - 1, t + v},
                                 {l + v, b - 1}, {l, b - 1}, {l, b - v - 1}};
        std::copy(points, points + 6, band);
    }
    if (op == kBuiltinHitTest) return PtInConvexPolygon(x, y, 6, band);
    d->SetPenColor(c, c);
    if (w >= 2) {
        d->Polygon(band, 5);
    } else if (falling) {
        d->MoveTo(l, t);
        d->LineTo(r - 1, b - 1);
    } else {
        d->MoveTo(r - 1, t);
        d->LineTo(l, b - 1);
    }
    return 0;
}

const BuiltinImageEntry& GetBuiltinImageEntry(int id) {
    static const BuiltinImageEntry none;
    // An id outside the table yields a shared empty entry, so callers always get a valid
    // reference. The rejected ids are not filtered here, and the reference points into the live
    // table, so a later installation shows through it.
    return id >= 0 && id < kBuiltinImageCount ? TheTable()[id] : none;
}

void InstallBuiltinImages(int firstId, std::span<const BuiltinImageEntry> entries) {
    Table& table = TheTable();
    for (size_t i = 0; i < entries.size(); ++i) {
        // The sum is unsigned, so a negative first id wraps to a huge value and fails the upper
        // limit. Each entry is checked by itself: those below kFirst3DImage or past the end are
        // skipped and the rest are still copied in.
        const size_t id = firstId + i;
        if (id >= static_cast<size_t>(kFirst3DImage) && id < table.size()) table[id] = entries[i];
    }
}

int GetBuiltinImageKind(int id) {
    const BuiltinImageEntry* entry = UsableEntry(id);
    if (!entry) return 0;
    // The pressed bit lies in the same mask, so a word such as 0x102202 comes here as 0x100000 and
    // falls to the default. Unusable ids answer 0 as well.
    switch (entry->style & kKindMask) {
        case 0x200000:
            return 2;
        case 0x300000:
            return 3;
        case 0x400000:
            return 4;
        default:
            return 0;
    }
}

BOOL HitTestBuiltinImage(int id, const void*, const POINT* point, const RECT* rect) {
    const BuiltinImageEntry* entry = UsableEntry(id);
    if (!entry || !point || !rect) return FALSE;
    // Handlers may move the edges of the rectangle they get, so they work on a copy. The null
    // drawable makes ActiveLook fall back to the normal nibble, which means a hit test does not
    // follow the alternate looks. The two colours only fill the parameters.
    RECT copy = *rect;
    return entry->handler(nullptr, kBuiltinHitTest, &copy, kHitColor, kHitFillColor, point->x, point->y,
                          entry->style) != 0;
}

void DrawBuiltinImage(int id, CDrawable* drawable, const RECT* rect, const OLE_COLOR* color, const OLE_COLOR* fillColor,
                      int state, unsigned long extraStyle) {
    const BuiltinImageEntry* entry = UsableEntry(id);
    if (!entry || !drawable || !rect) return;
    const OLE_COLOR edge = color ? *color : kDefaultImageColor;
    OLE_COLOR fill = edge;
    // The flag is read from the table's own word, before the state bits are cleared below. An
    // image without it uses the edge colour for its face, even if the caller passes a fill colour.
    if (entry->style & kBifFillColor) fill = fillColor ? *fillColor : kDefaultFillColor;
    unsigned long style;
    if (id <= kLastFlatImage) {
        // The state decides these bits alone, including the pressed one. Image 237 has the word
        // 0x102202, yet state 0 draws it unpressed, because 0x100000 is cleared here and only
        // comes back with state 1.
        style = entry->style & ~kStateBits;
        switch (state) {
            case 0:
                break;
            case 1:
                style |= 0x100000;
                break;
            case 2:
                style |= 0x200000;
                break;
            case 3:
                style |= 0x400000;
                break;
            case 4:
                style |= 0x800000;
                break;
            default:
                // Any other state is taken as raw style bits, so 0x100000 has the same effect as
                // 1. Nothing masks it, so it can also reach the size, look and orientation bits.
                style |= static_cast<unsigned long>(state);
                break;
        }
    } else {
        // Images above the flat range keep their whole word, to which the caller can only add
        // bits; the state argument has no effect on them.
        style = entry->style | extraStyle;
    }
    RECT copy = *rect;
    entry->handler(drawable, kBuiltinDraw, &copy, edge, fill, 0, 0, style);
}

BOOL PtInOval(int x, int y, const RECT& rect) {
    const long a = (rect.right - rect.left) >> 1, b = (rect.bottom - rect.top) >> 1;
    // An oval less than two pixels across has a half axis of 0, which would divide by zero below,
    // so it contains no point.
    if (a == 0 || b == 0) return FALSE;
    const long cx = (rect.left + rect.right) >> 1, cy = (rect.top + rect.bottom) >> 1;
    const double dx = x - cx, dy = y - cy;
    // The squares are formed in double so that large half axes cannot overflow. For a 20 by 10
    // oval at the origin the half axes are 10 and 5: the point 16, 8 gives 0.36 + 0.36 = 0.72 and
    // is inside, while 18, 9 gives 1.28 and is not.
    return dx * dx / (static_cast<double>(a) * a) + dy * dy / (static_cast<double>(b) * b) <= 1.0;
}

// Walks the edges, starting with the one that closes the shape from the last point to the first,
// and checks that the point lies on the same side of each. Either winding works, as the first
// nonzero product sets the side. In the square 0,0 10,0 10,10 0,10 the point 5,5 gives 50 at every
// edge; 15,5 gives -50 at the edge from 10,0 to 10,10 and is outside.
BOOL PtInConvexPolygon(int x, int y, int count, const POINT* points) {
    if (count < 2) return TRUE;
    long sign = 0;
    for (int i = 0; i < count; ++i) {
        const POINT& a = points[i == 0 ? count - 1 : i - 1];
        const POINT& b = points[i == 0 ? 0 : i];
        const long cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        // Zero means that the point is in line with this edge or that the edge has no length, so
        // it decides nothing. Points on the outline therefore count as inside, and a shape whose
        // points all coincide accepts every point.
        if (cross == 0) continue;
        if (sign == 0)
            sign = cross > 0 ? 1 : -1;
        else if ((cross > 0) != (sign > 0))
            return FALSE;
    }
    return TRUE;
}

}  // namespace rkui
