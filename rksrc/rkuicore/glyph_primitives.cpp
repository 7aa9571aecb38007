/*
 * Draws four small symbols through a CDrawable, working out sizes from the rectangle first and
 * laying fills down before edges so that the edges stay visible. The style chooses between a
 * raised and a hollow page, or between a plain and an outlined look. The page's fold and the
 * button's arrow are triangles computed by MakeRightTri or MakeTri and painted by DrawTri3D.
 */
#include "rksrc/rkuicore/glyph_primitives.h"

#include <algorithm>

#include "rksrc/rkuicore/bevel_primitives.h"
#include "rksrc/rkuicore/builtin_images.h"
#include "rksrc/rkuicore/shape_primitives.h"

namespace rkui {

namespace {

constexpr OLE_COLOR kMenuColor = 0x80000004, kMenuTextColor = 0x80000007;
constexpr unsigned long kMenuArrowStyle = 0x8C400;

void Elbow(CDrawable* d, int x0, int y0, int x1, int y1) {
    d->MoveTo(x0, y0);
    d->StepLineTo(x1, y1, TRUE);
}

// The look sits in style bits 8-11, or in bits 12-15 when alternate colours are in use; the shift
// brings both under one mask. Style 0x4200 tests 0x200 normally and 0x400 with alternate colours.
bool Raised(CDrawable* d, unsigned long style) {
    const unsigned long nibble = d->GetUseAltColors() ? (style >> 4) & 0xF00 : style & 0xF00;
    return (nibble & kBisRaised) != 0;
}

}  // namespace

// Half the shorter side, at most 10: 7 gives 3, 21 and 40 give 10. A side of 1 gives 0, which
// DrawFoldedPage handles apart.
int FoldSize(const RECT& rect) {
    const int m = std::min(rect.right - rect.left, rect.bottom - rect.top);
    return (m & ~1) > 20 ? 10 : m >> 1;
}

void DrawFoldedPage(CDrawable* d, RECT* rect, OLE_COLOR c, OLE_COLOR f, unsigned long style) {
    if (IsRectEmpty(rect)) return;
    const LONG l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    const int k = FoldSize(*rect);
    if (k == 0) {  // no room for a fold or an edge
        d->SetPenColor(f, f);
        d->FillRect(*rect);
        return;
    }
    // The hollow page's 4-pixel border and inner elbows need room; a smaller page is drawn whole.
    const bool raised = Raised(d, style) || r - l < 10 || b - t < 10;
    if (f != kNoColor) {
        d->SetPenColor(f, f);
        // Both ways of filling leave out the k by k corner at the top right, where the fold is
        // drawn last.
        if (raised) {
            d->FillRect({l, t, r - k, b});
            d->FillRect({r - k, t + k, r, b});
        } else {
            d->FillRect({l, t, l + 4, b});
            d->FillRect({l, b - 4, r, b});
            d->FillRect({r - 4, t + k, r, b});
            d->FillRect({l, t, r - k, t + 4});
        }
    }
    if (c != kNoColor) {
        OLE_COLOR light, dark;
        d->GetShades(c, &light, &dark);
        d->SetPenColor(light, c);
        Elbow(d, l, b - 1, r - k, t);
        // The inner edges swap the shades, so the 4-pixel border looks like a raised frame around
        // a hollow.
        if (!raised) Elbow(d, r - 5, t + k, l + 4, b - 5);
        d->SetPenColor(dark, c);
        Elbow(d, r - 1, t + k, l, b - 1);
        if (!raised) Elbow(d, l + 4, b - 5, r - k, t + 4);
        d->SetPenColor(c, 0);
        d->DrawPixel(l, b - 1);
    }
    const RECT fold{r - k, t, r, t + k};
    POINT points[4];
    // MakeRightTri reports a usable triangle with 0, whereas MakeTri in DrawMenuButton does so
    // with non-zero.
    if (MakeRightTri(&fold, kBioLeft, points) == 0) DrawTri3D(d, points, c, f, 0x4200, FALSE);
}

void DrawDocument(CDrawable* d, RECT* rect, OLE_COLOR c, OLE_COLOR f, unsigned long style) {
    if (IsRectEmpty(rect)) return;
    const LONG l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    const int k = FoldSize(*rect);
    // One list serves several shapes: three points for the fold, then six from q[3] for the page
    // with its notch. A 16 by 16 page at 0,0 has k = 8 and the fold (7,0), (15,8), (7,8).
    const POINT q[10] = {{r - k - 1, t}, {r - 1, t + k}, {r - k - 1, t + k}, {r - k - 1, t},     {l, t},
                         {l, b - 1},     {r - 1, b - 1}, {r - 1, t + k},     {r - k - 1, t + k}, {r - k - 1, t}};
    d->SetPenColor(f, f);
    d->Polygon(q, 3);
    if (LookOf(d, style) == Look::kPlain) d->SetPenColor(c, c);
    d->Polygon(q + 3, 6);
    d->SetPenColor(c, c);
    d->Polyline(q, 7);
}

void DrawPathGlyph(CDrawable* d, RECT* rect, OLE_COLOR c, OLE_COLOR f, unsigned long style) {
    if (IsRectEmpty(rect)) return;
    const RECT& r = *rect;
    // Half the shorter side plus one, so the boxes overlap along it: a height of 16 gives s = 9,
    // rows 0-8 and 7-15.
    const int s = (std::min(r.right - r.left, r.bottom - r.top) >> 1) + 1;
    const RECT a{r.left, r.top, r.left + s, r.top + s}, b{r.right - s, r.bottom - s, r.right, r.bottom};
    if (LookOf(d, style) == Look::kPlain) {
        if (c == kNoColor) return;
        d->SetPenColor(c, c);
        d->FillRect(a);
        d->FillRect(b);
    } else {
        if (f != kNoColor) {
            d->SetPenColor(f, f);
            // Both boxes are filled before either is framed; otherwise the second fill could erase
            // part of the first frame.
            d->FillRect(a);
            d->FillRect(b);
        }
        if (c == kNoColor) return;
        d->SetPenColor(c, c);
        d->FrameRect(a);
        d->FrameRect(b);
    }
    const int h = s / 2;
    if (h == 0) return;  // boxes of one pixel touch: no link between them
    d->MoveTo(a.right - h, a.bottom - 1);
    d->LineTo(b.left + h, b.top);
}

// The box is 13 by 7, ends 5 pixels from the right edge and is centred in height: 0,0,80,21 gives
// 62,7,75,14.
RECT MenuButtonArrowBox(const RECT& r) {
    const LONG y = (r.top + r.bottom - 7) / 2;
    return RECT{r.right - 18, y, r.right - 5, y + 7};
}

void DrawMenuButton(CDrawable* d, RECT* rect) {
    d->SetPenColor(kMenuColor, 0xFFFFFF);
    d->FillRect(*rect);
    d->SetPenColor(0, 0);
    d->FrameRect(*rect);
    RECT box = MenuButtonArrowBox(*rect);
    POINT points[4];
    if (MakeTri(&box, kMenuArrowStyle & 0xF0000, points))
        DrawTri3D(d, points, kMenuTextColor, kMenuTextColor, kMenuArrowStyle & 0xFFFF, FALSE);
}

}  // namespace rkui
