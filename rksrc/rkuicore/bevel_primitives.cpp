/*
 * Draws rectangles, ovals, frames, grooves and crossed boxes with a drawable's pen. LookOf first
 * reduces the style word to one of four looks, then InsetForBevel cuts the wanted depth to the
 * room there is, and faces go down before the edges that lie over them. DrawRect and DrawOval move
 * the caller's rectangle in and back out while they work, so the order of those steps decides
 * which ring a line lands on. The two frame functions inset a copy and leave the caller's
 * rectangle alone.
 */
#include "rksrc/rkuicore/bevel_primitives.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rkui {

namespace {

void Inflate(RECT* rect, int by) { InflateRect(rect, by, by); }

}  // namespace

Look LookOf(CDrawable* drawable, unsigned long style) {
    // Both nibbles hold the same four bits, so each mask below tests a bit in either place. For
    // 0x4201 the normal nibble is 0x200, raised, and the alternate one 0x4000, framed. Plain wins
    // over framed, and framed over lowered.
    const unsigned long nibble = drawable->GetUseAltColors() ? style & 0xF000 : style & 0x0F00;
    if (nibble & 0x8800) return Look::kPlain;
    if (nibble & 0x4400) return Look::kFramed;
    if (nibble & 0x1100) return Look::kLowered;
    return Look::kRaised;
}

// The bearing of the rectangle's diagonal, in whole degrees.
float DiagonalBearing(const RECT& rect) {
    const long width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (height <= 0) return 45;
    // The angle is taken from the vertical: a square gives 45, and 200 by 100 gives atan(2) =
    // 63.43, cut to 63. Rounding to float before the cut keeps a result just under a whole degree
    // from losing that degree.
    return std::trunc(static_cast<float>(std::atan(static_cast<double>(width) / height) * 180 / std::numbers::pi));
}

void SelectGreyPen(CDrawable* drawable) { drawable->SelectPenWithAlt(kGreyPen, 0, 0xFFFFFF); }

// Two pixels come off the shorter side before it is halved, so a bevel leaves at least two pixels
// of face. For 10 by 7, m is 5, then 4, and a depth of 4 becomes 2. Below four pixels nothing fits
// and the result is 0. Callers must undo the inset with the returned depth, not with their own.
int InsetForBevel(RECT* rect, int depth) {
    if (depth > 0) {
        int m = std::min(rect->right - rect->left, rect->bottom - rect->top) - 2;
        if (m < 2) return 0;
        if (m % 2) --m;
        depth = std::min(depth, m / 2);
    }
    Inflate(rect, -depth);
    return depth;
}

// Once an edge is drawn, rect is back at the size it came with, which the groove and DrawCheckBox
// rely on. Without an edge colour the function ends after the face, and rect stays inset unless
// the alternate look has already undone that.
void DrawRect(CDrawable* d, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style, int depth,
              unsigned long orientation) {
    if (IsRectEmpty(rect)) return;
    const Look look = LookOf(d, style);
    if (look == Look::kPlain) {
        d->SetPenColor(color, color);
        d->FillRect(*rect);
        return;
    }
    const bool alternate = d->GetUseAltColors() && (look == Look::kLowered || look == Look::kRaised);
    d->SetPenColor(fill, fill);
    const int n = InsetForBevel(rect, depth);
    // The alternate bevel lies over the face and not around it, so the face gets the whole
    // rectangle and only the clipped depth is kept.
    if (alternate) Inflate(rect, n);
    d->FillRect(*rect);
    if (color == kNoColor) return;
    d->SetPenColor(color, color);
    if (look == Look::kFramed) {
        for (int i = 0; i < n; ++i) {
            Inflate(rect, 1);
            d->FrameRect(*rect);
        }
    } else if (alternate) {
        d->FrameRect(*rect);
        SelectGreyPen(d);
        const RECT& r = *rect;
        if (look == Look::kLowered) {
            // The frame holds the outermost pixel, so the n + 1 shading lines start one pixel
            // further in.
            for (int i = 1; i <= n + 1; ++i) {
                d->MoveTo(r.left + i, r.bottom - i - 1);
                d->StepLineTo(r.right - i - 1, r.top + i, TRUE);
            }
        } else {
            for (int i = 2; i <= n + 2; ++i) {
                d->MoveTo(r.right - i, r.top + i - 1);
                d->StepLineTo(r.left + i - 1, r.bottom - i, TRUE);
            }
        }
    } else {
        const bool pressed = (style & kBifPressed) != 0;
        // A pressed bevel sits one pixel further in, which leaves the outermost ring to the black
        // frame below. With n = 2 its lines fall 1 and 2 pixels inside the rectangle instead of 0
        // and 1, the inner one over the rim of the face.
        Inflate(rect, pressed ? n - 1 : n);
        const RECT& r = *rect;
        if (!pressed) {
            d->DrawPixel(r.right - 1, r.top);
            d->DrawPixel(r.left, r.bottom - 1);
        }
        OLE_COLOR light, dark;
        d->GetShades(color, &light, &dark);
        const OLE_COLOR topLeft = look == Look::kLowered ? dark : light;
        const OLE_COLOR bottomRight = look == Look::kLowered ? light : dark;
        d->SetPenColor(topLeft, color);
        for (int i = 0; i < n; ++i) {
            d->MoveTo(r.left + i, r.bottom - 2);
            d->StepLineTo(r.right - 2, r.top + i, TRUE);
        }
        d->SetPenColor(bottomRight, color);
        // From a depth of two on, the two sets of lines cross near the shared corners, and these,
        // drawn later, win there.
        for (int i = 1; i <= n; ++i) {
            d->MoveTo(r.right - i, r.top + 1);
            d->StepLineTo(r.left + 1, r.bottom - i, TRUE);
        }
        if (pressed) {
            d->SetPenColor(0, 0);
            Inflate(rect, 1);
            d->FrameRect(*rect);
        }
    }
    if (orientation && color != kNoColor) DrawGroove(d, rect, color, fill, style, orientation);
}

void DrawRectFrame(CDrawable* d, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style, int thickness) {
    if (IsRectEmpty(rect)) return;
    const RECT& r = *rect;
    RECT inner = r;
    InsetForBevel(&inner, thickness);
    const Look look = LookOf(d, style);
    if (look == Look::kPlain) {
        if (fill != kNoColor) {
            d->SetPenColor(fill, fill);
            d->FillRect(r);
        }
        if (color == kNoColor) return;
        d->SetPenColor(color, color);
        d->FillRect(inner);
    } else {
        if (fill != kNoColor) {
            d->SetPenColor(fill, fill);
            // Four strips cover only the band between the two outlines, so what the drawable
            // already shows inside the frame stays.
            d->FillRect({r.left, r.top, inner.left, r.bottom});
            d->FillRect({r.left, r.top, inner.right, inner.top});
            d->FillRect({inner.right, r.top, r.right, r.bottom});
            d->FillRect({r.left, inner.bottom, r.right, r.bottom});
        }
        if (color == kNoColor) return;
        d->SetPenColor(color, color);
    }
    // A frame under two pixels across has no room for its bevel, whose lines would leave it.
    const bool tooThin = r.right - r.left < 2 || r.bottom - r.top < 2;
    if (d->GetUseAltColors() || look == Look::kFramed || tooThin) {
        d->FrameRect(inner);
        d->FrameRect(r);
        return;
    }
    d->DrawPixel(r.right - 1, r.top);
    d->DrawPixel(r.left, r.bottom - 1);
    d->DrawPixel(inner.right - 1, inner.top);
    d->DrawPixel(inner.left, inner.bottom - 1);
    OLE_COLOR light, dark;
    d->GetShades(color, &light, &dark);
    // The inner outline takes the shades the other way round: for a raised look the outer top left
    // and the inner bottom right are both light.
    const OLE_COLOR x = look == Look::kLowered ? dark : light, y = look == Look::kLowered ? light : dark;
    d->SetPenColor(x, color);
    d->MoveTo(r.left, r.bottom - 2);
    d->StepLineTo(r.right - 2, r.top, TRUE);
    d->MoveTo(inner.right - 1, inner.top + 1);
    d->StepLineTo(inner.left + 1, inner.bottom - 1, TRUE);
    d->SetPenColor(y, color);
    d->MoveTo(inner.left, inner.bottom - 2);
    d->StepLineTo(inner.right - 2, inner.top, TRUE);
    d->MoveTo(r.right - 1, r.top + 1);
    d->StepLineTo(r.left + 1, r.bottom - 1, TRUE);
}

void DrawOval(CDrawable* d, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style, int depth) {
    if (IsRectEmpty(rect)) return;
    const Look look = LookOf(d, style);
    if (look == Look::kPlain) {
        d->SetPenColor(color, color);
        d->Ellipse(*rect);
        return;
    }
    d->SetPenColor(fill, fill);
    d->Ellipse(*rect);
    if (color == kNoColor) return;
    const int n = InsetForBevel(rect, depth);
    if (look == Look::kFramed) {
        d->SetPenColor(color, color);
        for (int i = 0; i < n; ++i) {
            Inflate(rect, 1);
            d->OutlineEllipse(*rect);
        }
        return;
    }
    const float a = DiagonalBearing(*rect);
    if (d->GetUseAltColors()) {
        SelectGreyPen(d);
        const float s = look == Look::kLowered ? a + 180 : a;
        Inflate(rect, -1);
        // The n + 1 arcs run from the innermost ring outwards and get longer: for n = 2 they start
        // at s + 8, s + 4 and s and sweep 148, 164 and 180 degrees. The steps end on the original
        // rectangle, ready for the outline.
        for (int k = n; k >= 0; --k) {
            d->Arc(*rect, s + 4.0f * k, 180 - 16.0f * k);
            Inflate(rect, 1);
        }
        d->SetPenColor(color, color);
        d->OutlineEllipse(*rect);
        return;
    }
    OLE_COLOR light, dark;
    d->GetShades(color, &light, &dark);
    const OLE_COLOR x = look == Look::kLowered ? dark : light, y = look == Look::kLowered ? light : dark;
    const bool pressed = (style & kBifPressed) != 0;
    if (pressed) Inflate(rect, -1);
    d->SetPenColor(x, color);
    // This loop steps out before each arc and the next one steps in after it, so both halves cover
    // the same n rings.
    for (int i = 0; i < n; ++i) {
        Inflate(rect, 1);
        d->Arc(*rect, a + 180, 180);
    }
    d->SetPenColor(y, color);
    for (int i = 0; i < n; ++i) {
        d->Arc(*rect, a, 180);
        Inflate(rect, -1);
    }
    Inflate(rect, n);
    if (pressed) {
        d->SetPenColor(0, 0);
        Inflate(rect, 1);
        d->OutlineEllipse(*rect);
    }
}

void DrawOvalFrame(CDrawable* d, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style, int thickness) {
    if (IsRectEmpty(rect)) return;
    const RECT r = *rect;
    RECT inner = r;
    const int n = InsetForBevel(&inner, thickness);
    d->SetPenColor(fill, fill);
    const Look look = LookOf(d, style);
    if (look == Look::kPlain) {
        d->Ellipse(r);
        d->SetPenColor(color, color);
        d->Ellipse(inner);
    } else if (fill != kNoColor) {
        // Only the rings between the outlines are filled: for n = 3 those 1 and 2 pixels in.
        for (int j = 1; j < n; ++j) {
            RECT ring = r;
            Inflate(&ring, -j);
            d->OutlineEllipse(ring);
        }
    }
    if (color == kNoColor) return;
    if (d->GetUseAltColors() || look == Look::kFramed) {
        d->SetPenColor(color, color);
        d->OutlineEllipse(inner);
        d->OutlineEllipse(r);
        return;
    }
    const float a = DiagonalBearing(r);
    OLE_COLOR light, dark;
    d->GetShades(color, &light, &dark);
    const OLE_COLOR x = look == Look::kLowered ? dark : light, y = look == Look::kLowered ? light : dark;
    d->SetPenColor(x, color);
    d->Arc(r, a + 180, 180);
    d->Arc(inner, a, 180);
    d->SetPenColor(y, color);
    d->Arc(r, a, 180);
    d->Arc(inner, a + 180, 180);
}

void DrawGroove(CDrawable* d, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style,
                unsigned long orientation) {
    if (color == kNoColor) return;
    const RECT& r = *rect;
    // A groove of two lines needs two pixels each way, or it leaves the rectangle.
    if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
    const bool vertical = orientation == kOrientationVertical;
    // The second line goes to m - 1. For edges 10 and 12, the narrowest case let through, m is 11
    // and both lines stay inside.
    const int m = vertical ? (r.left + r.right) >> 1 : (r.top + r.bottom) >> 1;
    const Look look = LookOf(d, style);
    if (!d->GetUseAltColors() && look != Look::kFramed && look != Look::kPlain) {
        OLE_COLOR light, dark;
        d->GetShades(color, &light, &dark);
        const OLE_COLOR x = look == Look::kLowered ? light : dark, y = look == Look::kLowered ? dark : light;
        auto line = [&](int at) {
            if (vertical) {
                d->MoveTo(at, r.top);
                d->LineTo(at, r.bottom - 2);
            } else {
                d->MoveTo(r.left, at);
                d->LineTo(r.right - 2, at);
            }
        };
        d->SetPenColor(x, color);
        line(m);
        d->SetPenColor(y, fill);
        line(m - 1);
        return;
    }
    d->SetPenColor(color, color);
    if (vertical) {
        d->MoveTo(m, r.top);
        d->LineTo(m, r.bottom - 1);
    } else {
        d->MoveTo(r.left, m);
        d->LineTo(r.right - 1, m);
    }
}

void DrawCheckBox(CDrawable* d, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style) {
    if (IsRectEmpty(rect)) return;
    // DrawRect hands rect back at full size, so the cross below runs from corner to corner, over
    // the one-pixel edge.
    DrawRect(d, rect, color, fill, style, 1, 0);
    if (color == kNoColor) return;
    const RECT& r = *rect;
    d->SetPenColor(color, color);
    d->MoveTo(r.left, r.top);
    d->LineTo(r.right - 1, r.bottom - 1);
    d->MoveTo(r.left, r.bottom - 1);
    d->LineTo(r.right - 1, r.top);
}

}  // namespace rkui
