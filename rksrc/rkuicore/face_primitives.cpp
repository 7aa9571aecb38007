/*
 * Draws the three-dimensional faces of knobs, switches, toggles, sliders, push buttons and lamps
 * from two colours, c and f, within a rectangle. Faces are built from back to front, later parts
 * covering the inner edges of earlier ones, so the order of the calls matters. Depth comes from
 * the drawable's light and dark shades; when it uses alternate colours, many parts swap c and f or
 * take a grey pen instead. Either colour may be kNoColor, which leaves out the parts tested for
 * it. The cap and glint routines move or shrink the rectangle they are given, so callers that need
 * it afterwards pass a copy.
 */
#include "rksrc/rkuicore/face_primitives.h"

#include <algorithm>

#include "rksrc/rkuicore/bevel_primitives.h"
#include "rksrc/rkuicore/builtin_images.h"

namespace rkui {

namespace {

constexpr unsigned long kRaisedOrFramed = 0x4200, kLowered = 0x1100, kRaisedBoth = 0x2200, kLoweredFramed = 0x4100;

void Inflate(RECT* rect, int by) { InflateRect(rect, by, by); }
// Leaves the pen position at the second point, which is itself part of the line.
void Line(CDrawable* d, int x0, int y0, int x1, int y1) {
    d->MoveTo(x0, y0);
    d->LineTo(x1, y1);
}
bool Alternate(CDrawable* d) { return d->GetUseAltColors() != FALSE; }
OLE_COLOR Light(CDrawable* d, OLE_COLOR c) {
    OLE_COLOR light, dark;
    d->GetShades(c, &light, &dark);
    return light;
}
OLE_COLOR Dark(CDrawable* d, OLE_COLOR c) {
    OLE_COLOR light, dark;
    d->GetShades(c, &light, &dark);
    return dark;
}
// Drawing primitives change the rectangle they are given: these draw a copy.
void Rect(CDrawable* d, RECT r, OLE_COLOR c, OLE_COLOR f, unsigned long style, unsigned long orientation = 0) {
    DrawRect(d, &r, c, f, style, 1, orientation);
}
void Oval(CDrawable* d, RECT r, OLE_COLOR c, OLE_COLOR f, unsigned long style) { DrawOval(d, &r, c, f, style, 1); }

// Draws a sunken box in f and over it a raised slider in c that fills one half.
void DrawSwitch(CDrawable* d, RECT* rect, OLE_COLOR c, OLE_COLOR f, bool vertical, bool firstHalf) {
    if (IsRectEmpty(rect)) return;
    if (f != kNoColor) Rect(d, *rect, Alternate(d) ? c : f, f, kLowered);
    RECT slider = *rect;
    Inflate(&slider, -1);
    if (vertical) {
        // For a box from 0 to 20 the slider area is 1 to 19 and m is 10, so the slider covers 1 to
        // 9 or 11 to 19, with two units between the two positions.
        const int m = (slider.top + slider.bottom) >> 1;
        if (firstHalf)
            slider.bottom = m - 1;
        else
            slider.top = m + 1;
    } else {
        const int m = (slider.left + slider.right) >> 1;
        if (firstHalf)
            slider.right = m - 1;
        else
            slider.left = m + 1;
    }
    if (c != kNoColor)
        Rect(d, slider, c, Alternate(d) ? f : c, kRaisedOrFramed, vertical ? kBioHorizontal : kBioVertical);
}

// The drawable takes the index of the last point, not a count; the fifth point repeats the first
// to close the shape.
void Polygon(CDrawable* d, const POINT (&points)[5]) { d->Polygon(points, 4); }

// Shared course of the push buttons: the base is painted first and the cap, set in from its edge,
// over it. The two callables supply the square or round shape.
template <class DrawBase, class DrawCap>
void DrawPush(CDrawable* d, RECT* rect, OLE_COLOR c, OLE_COLOR f, unsigned long size, unsigned long direction,
              DrawBase base, DrawCap cap) {
    if (IsRectEmpty(rect)) return;
    RECT plate = PushButtonBase(*rect, direction);
    base(plate);
    InsetForBevel(&plate, 3);
    // The depth comes from the full rectangle, not from the inset plate, so that it agrees with
    // the displacement PushButtonBase left room for.
    cap(&plate, PushButtonCapDepth(PushButtonQuarter(*rect), size));
}

void DrawSlider(CDrawable* d, RECT* rect, OLE_COLOR c, OLE_COLOR f, unsigned long orientation, unsigned long direction,
                bool vertical) {
    if (IsRectEmpty(rect)) return;
    const RECT& r = *rect;
    // The thumb's front will be shifted by an eighth of the cross size, so the track gives up that
    // much at the left and bottom. A vertical slider 24 wide and 100 high has q = 3 and a track
    // from 3 to 24 across and 0 to 97 down.
    const int q = (vertical ? r.right - r.left : r.bottom - r.top) >> 3;
    const RECT track{r.left + q, r.top, r.right, r.bottom - q};
    if (f != kNoColor) Rect(d, track, Alternate(d) ? c : f, f, kLowered);
    RECT thumb = track;
    Inflate(&thumb, -1);
    if (vertical) {
        // Splits the inset track as DrawSwitch does, with two units between the two thumb
        // positions.
        const int m = (thumb.top + thumb.bottom) >> 1;
        if (orientation == kBioUp)
            thumb.bottom = m - 1;
        else
            thumb.top = m + 1;
    } else {
        const int m = (thumb.left + thumb.right) >> 1;
        if (orientation == kBioLeft)
            thumb.right = m - 1;
        else
            thumb.left = m + 1;
    }
    // Without c the slider is a bare track, and a track too short leaves no thumb to draw.
    if (c == kNoColor || IsRectEmpty(&thumb)) return;
    // The call moves thumb to the cap's front face, which is where the grip below has to sit.
    DrawSquareCap(d, &thumb, c, Alternate(d) ? f : c, q, direction);
    // Three ridges at a quarter, a half and three quarters of the face.
    RECT grip = thumb;
    if (vertical) {
        // The grip box is half the face and moves by a quarter. On a face 40 high the boxes are 0
        // to 20, 10 to 30 and 20 to 40, centred at 10, 20 and 30.
        const int half = (thumb.bottom - thumb.top) / 2;
        grip.bottom = grip.top + half;
        for (int i = 0; i < 3; ++i) {
            // DrawGroove gets a copy, because a changed grip would throw off the next offset.
            RECT g = grip;
            DrawGroove(d, &g, c, f, kRaisedOrFramed, kBioHorizontal);
            OffsetRect(&grip, 0, half / 2);
        }
    } else {
        const int half = (thumb.right - thumb.left) / 2;
        grip.right = grip.left + half;
        for (int i = 0; i < 3; ++i) {
            RECT g = grip;
            DrawGroove(d, &g, c, f, kRaisedOrFramed, kBioVertical);
            OffsetRect(&grip, half / 2, 0);
        }
    }
}

// Draws a rim in c, then a smaller lens inside it. The shape callable makes both round or square.
template <class Shape>
void DrawLED(CDrawable* d, RECT* rect, OLE_COLOR c, OLE_COLOR f, unsigned long state, Shape shape) {
    if (IsRectEmpty(rect)) return;
    if (c != kNoColor) shape(*rect, c, Alternate(d) ? f : c);
    RECT lens = *rect;
    InsetForBevel(&lens, 2);
    // With neither 0x400 nor 0x800 set the lens is plain, and 0x100 decides whether it gets a
    // glint; with either of them the glint is drawn regardless.
    if (!(state & 0xC00)) {
        shape(lens, c, f);
        if (state & 0x100) DrawLEDGlint(d, &lens, f, c, state);
    } else {
        shape(lens, c, Alternate(d) ? c : f);
        DrawLEDGlint(d, &lens, f, f, state);
    }
}

}  // namespace

int PushButtonQuarter(const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Gives a quarter of the shorter side, rounded down. Sides are compared as multiples of four,
    // which cannot change the result: 43 by 41 counts as 40 by 40 and gives 10.
    return (w & ~3) >= (h & ~3) ? h >> 2 : w >> 2;
}

RECT PushButtonBase(const RECT& r, unsigned long direction) {
    const int q = PushButtonQuarter(r);
    RECT base = r;
    // Makes room for the cap's shift; the 3 matches the inset DrawPush applies before drawing the
    // cap. A 40 by 40 button has q = 10, so the base starts at 7 and ends at 33. A cap that moves
    // straight down needs no room at the left, and one that moves left needs none below.
    if (direction != kCapDown) base.left = r.left + q - 3;
    if (direction != kCapLeft) base.bottom = r.bottom + 3 - q;
    // Buttons under a dozen pixels have no room for the displacement: their base stays inside.
    IntersectRect(&base, &base, &r);
    return base;
}

// For a quarter of 10 the depth is 5 when small, 2 when large and 10 for other sizes.
int PushButtonCapDepth(int q, unsigned long size) { return size == kCapSmall ? q / 2 : size == kCapLarge ? q / 4 : q; }

void DrawKnob(CDrawable* d, RECT* rect, OLE_COLOR c, OLE_COLOR f) {
    if (IsRectEmpty(rect)) return;
    const int h = rect->bottom - rect->top;
    const float a = DiagonalBearing(*rect);
    if (Alternate(d)) {
        d->SetPenColor(f, f);
        d->Ellipse(*rect);
        d->SetPenColor(c, c);
        d->OutlineEllipse(*rect);
        if (f != kNoColor) {
            SelectGreyPen(d);
            // Keeps the grey wedges inside the outline just drawn. The rectangle is restored below
            // because the inset of the face is measured from it.
            Inflate(rect, -1);
            // The wedges cover 140, 10 and 10 degrees of one half and leave two gaps of 10 degrees
            // in which f shows.
            d->Pie(*rect, a + 20, 140);
            d->Pie(*rect, a, 10);
            d->Pie(*rect, a + 170, 10);
            Inflate(rect, 1);
        }
    } else {
        if (f != kNoColor) {
            d->SelectShade(f, TRUE);
            // The wedges close the full circle: 180 light, 140 dark and two of 20 in plain f that
            // soften the change from one to the other.
            d->Pie(*rect, a + 180, 180);
            d->SelectShade(f, FALSE);
            d->Pie(*rect, a + 20, 140);
            d->SetPenColor(f, f);
            d->Pie(*rect, a, 20);
            d->Pie(*rect, a + 160, 20);
        }
        if (c != kNoColor) {
            d->SetPenColor(Dark(d, c), c);
            d->Arc(*rect, a, 180);
            d->SetPenColor(Light(d, c), c);
            d->Arc(*rect, a + 180, 180);
        }
    }
    // An eighth of the height, but at least 2 so that a ring stays visible: 40 gives 5, 10 gives
    // 2.
    const int inset = std::max(h >> 3, 2);
    RECT face = *rect;
    Inflate(&face, -inset);
    Oval(d, face, c, f, kRaisedOrFramed);
}

// An orientation other than kBioUp puts the slider in the lower half.
void DrawUDSwitch(CDrawable* d, RECT* rect, OLE_COLOR c, OLE_COLOR f, unsigned long orientation) {
    DrawSwitch(d, rect, c, f, true, orientation == kBioUp);
}

// An orientation other than kBioLeft puts the slider in the right half.
void DrawLRSwitch(CDrawable* d, RECT* rect, OLE_COLOR c, OLE_COLOR f, unsigned long orientation) {
    DrawSwitch(d, rect, c, f, false, orientation == kBioLeft);
}

void DrawToggle(CDrawable* d, RECT* rect, OLE_COLOR c, OLE_COLOR f, unsigned long o) {
    if (IsRectEmpty(rect)) return;
    const LONG l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    const LONG cx = (l + r) >> 1, cy = (t + b) >> 1;
    const bool vertical = o == kBioUp || o == kBioDown || o == kBioVertical;
    const int shorter = std::min(r - l, b - t);
    int dist = vertical ? cx - l : cy - t;
    // On a wide, low rectangle half the width could exceed the height; the limit keeps the round
    // mount inside.
    if (dist >= shorter) dist = shorter;
    // r0 is the radius of the round mount and r2 half the width of the lever where it meets the
    // centre.
    const int r0 = dist >> 1, r2 = r0 >> 1;
    Oval(d, RECT{cx - r0, cy - r0, cx + r0, cy + r0}, c, f, kRaisedBoth);
    // In the two middle positions the lever is a flat bar across the mount, and no slanted shape
    // is needed.
    if (o == kBioVertical) {
        Rect(d, RECT{l, cy - r2, r, cy + r2}, c, f, kRaisedOrFramed);
        return;
    }
    if (o == kBioHorizontal) {
        Rect(d, RECT{cx - r2, t, cx + r2, b}, c, f, kRaisedOrFramed);
        return;
    }
    POINT body[5], end[5];
    if (vertical) {
        // tip is the line where the lever meets its end piece, and e the outer edge. In a 40 by
        // 100 rectangle at the origin, up gives r2 = 5, tip = 5 and e = 0: the lever widens from
        // 15 to 25 at height 50 to 0 to 39 at height 5, and the end piece narrows to 5 to 34 at
        // the top.
        const LONG tip = o == kBioUp ? t + r2 : b - r2 - 1, e = o == kBioUp ? t : b - 1;
        const POINT bodyPoints[5] = {{l, tip}, {cx - r2, cy}, {cx + r2, cy}, {r - 1, tip}, {l, tip}};
        const POINT endPoints[5] = {{l, tip}, {l + r2, e}, {r - r2 - 1, e}, {r - 1, tip}, {l, tip}};
        std::copy(bodyPoints, bodyPoints + 5, body);
        std::copy(endPoints, endPoints + 5, end);
    } else {
        const LONG tip = o == kBioLeft ? l + r2 : r - r2 - 1, e = o == kBioLeft ? l : r - 1;
        const POINT bodyPoints[5] = {{tip, b - 1}, {cx, cy + r2}, {cx, cy - r2}, {tip, t}, {tip, b - 1}};
        const POINT endPoints[5] = {{tip, b - 1}, {e, b - r2 - 1}, {e, t + r2}, {tip, t}, {tip, b - 1}};
        std::copy(bodyPoints, bodyPoints + 5, body);
        std::copy(endPoints, endPoints + 5, end);
    }
    // Up and left get a dark lever with a plain end piece; down and right get the reverse.
    const bool toward = o == kBioUp || o == kBioLeft;
    if (f != kNoColor) {
        if (toward && Alternate(d)) {
            SelectGreyPen(d);
        } else {
            const OLE_COLOR fill = toward ? Dark(d, f) : f;
            d->SetPenColor(fill, fill);
        }
        Polygon(d, body);
    }
    if (c != kNoColor) {
        // The colour c goes along as the alternate one, for drawables that do not use shades.
        d->SetPenColor(toward ? Dark(d, f) : Dark(d, c), c);
        d->Polyline(body, 4);
    }
    if (f != kNoColor) {
        const OLE_COLOR fill = toward ? f : Dark(d, f);
        d->SetPenColor(fill, fill);
        Polygon(d, end);
    }
    if (c != kNoColor) {
        d->SetPenColor(toward ? Dark(d, c) : Dark(d, f), c);
        d->Polyline(end, 4);
        // The two corners shared by lever and end piece were drawn twice in shades; they get plain
        // c to finish the joint.
        d->SetPenColor(c, 0);
        d->DrawPixel(end[0].x, end[0].y);
        d->DrawPixel(end[3].x, end[3].y);
    }
}

void DrawSquarePush(CDrawable* d, RECT* rect, OLE_COLOR c, OLE_COLOR f, unsigned long size, unsigned long direction) {
    DrawPush(
        d, rect, c, f, size, direction, [&](const RECT& base) { Rect(d, base, c, f, kRaisedBoth); },
        [&](RECT* cap, int k) { DrawSquareCap(d, cap, c, f, k, direction); });
}

void DrawRoundPush(CDrawable* d, RECT* rect, OLE_COLOR c, OLE_COLOR f, unsigned long size, unsigned long direction) {
    DrawPush(
        d, rect, c, f, size, direction, [&](const RECT& base) { Oval(d, base, c, f, kRaisedBoth); },
        [&](RECT* cap, int k) { DrawRoundCap(d, cap, c, f, k, direction); });
}

// Draws a block of depth k and leaves the rectangle on its front face, which DrawSlider relies on.
// The front moves down, left, or, for other directions, both left and down; k = 0 draws just the
// front.
void DrawSquareCap(CDrawable* d, RECT* rect, OLE_COLOR c, OLE_COLOR f, int k, unsigned long direction) {
    RECT& r = *rect;
    if (k != 0) {
        if (direction == kCapDown) {
            if (!Alternate(d)) {
                // The wall below the back edge is a plain light area that the front covers except
                // for its top k rows.
                d->SelectShade(f, TRUE);
                d->FillRect(r);
            }
            Rect(d, r, c, Alternate(d) ? f : kNoColor, kRaisedOrFramed);
            OffsetRect(&r, 0, k);
        } else if (direction == kCapLeft) {
            Rect(d, r, c, Alternate(d) ? c : Dark(d, f), kRaisedOrFramed);
            // The front leaves a strip k wide at the right, which shows as the dark side wall.
            OffsetRect(&r, -k, 0);
        } else if (k == 1) {
            // A wall one pixel thick has no room for a filled shape, so its top and right edges
            // are drawn as two lines.
            if (c != kNoColor) {
                d->SetPenColor(Light(d, c), c);
                Line(d, r.left, r.top, r.right - 1, r.top);
                d->SetPenColor(Dark(d, c), c);
                Line(d, r.right - 1, r.top, r.right - 1, r.bottom - 1);
            }
            OffsetRect(&r, -1, 1);
        } else {
            // The top and right walls of a block whose front is moved left and down by k.
            const POINT top[5] = {{r.right - 1, r.top},
                                  {r.right - k - 1, r.top + k},
                                  {r.left - k, r.top + k},
                                  {r.left, r.top},
                                  {r.right - 1, r.top}};
            // Both walls share the top right corner and end on the front's edges. For a rectangle
            // of 10, 0, 30, 20 and k = 4 they meet at 25, 4, and the front becomes 6, 4, 26, 24,
            // whose last column is 25.
            const POINT side[5] = {{r.right - 1, r.top},
                                   {r.right - k - 1, r.top + k},
                                   {r.right - k - 1, r.bottom + k - 1},
                                   {r.right - 1, r.bottom - 1},
                                   {r.right - 1, r.top}};
            if (f != kNoColor) {
                const OLE_COLOR light = Light(d, f);
                d->SetPenColor(light, light);
                Polygon(d, top);
            }
            // An edge in the wall's own colour would vanish: its shades then come from the wall's.
            const OLE_COLOR edgeBase = c == f ? Dark(d, f) : c;
            if (c != kNoColor) {
                d->SetPenColor(Light(d, edgeBase), c);
                d->MoveTo(r.right - 1, r.top);
                d->LineTo(r.left, r.top);
                d->LineTo(r.left - k, r.top + k);
            }
            if (f != kNoColor) {
                const OLE_COLOR dark = Dark(d, f);
                d->SetPenColor(dark, dark);
                Polygon(d, side);
            }
            if (c != kNoColor) {
                d->SetPenColor(Dark(d, edgeBase), c);
                d->MoveTo(r.right - 1, r.top);
                d->LineTo(r.right - 1, r.bottom - 1);
                d->LineTo(r.right - k - 1, r.bottom + k - 1);
            }
            OffsetRect(&r, -k, k);
        }
    }
    // Painted last, so the front covers the inner edges of the walls.
    Rect(d, r, c, f, kRaisedOrFramed);
    if (c != kNoColor && !IsRectEmpty(&r)) {
        // The corner pixel belongs to both the top and the right edge; this settles its shade by
        // the direction of the cap.
        d->SetPenColor(direction == kCapLeft ? Light(d, c) : Dark(d, c), 0);
        d->DrawPixel(r.right - 1, r.top);
    }
}

void DrawRoundCap(CDrawable* d, RECT* rect, OLE_COLOR c, OLE_COLOR f, int k, unsigned long direction) {
    RECT& r = *rect;
    const float a = DiagonalBearing(r);
    const int dx = direction != kCapDown ? -1 : 0, dy = direction != kCapLeft ? 1 : 0;
    if (c != kNoColor) {
        d->SetPenColor(Light(d, c), c);
        // The light arc ends at bearing a, where the dark one begins. With a = 45 they run from
        // 270 to 45 and from 45 to 180.
        d->Arc(r, 270, a + 90);
        d->SetPenColor(Dark(d, c), c);
        d->Arc(r, a, a + 90);
    }
    if (f != kNoColor) {
        d->SelectShade(f, TRUE);
        // Builds the wall from arcs one pixel apart, light ones on the way out and dark ones on
        // the way back, so a shade is selected once per pass. For k = 4 the offsets are 1, 2, 3
        // and then 3, 2, 1, which brings the rectangle back to its start.
        for (int i = 0; i < k - 1; ++i) {
            OffsetRect(&r, dx, dy);
            d->Arc(r, 270, a + 90);
        }
        d->SelectShade(f, FALSE);
        for (int i = 0; i < k - 1; ++i) {
            d->Arc(r, a, a + 90);
            OffsetRect(&r, -dx, -dy);
        }
    }
    // Needs the rectangle at its starting place, as the second loop leaves it; the front then
    // covers the inside of the arcs.
    OffsetRect(&r, dx * k, dy * k);
    Oval(d, r, c, f, kRaisedOrFramed);
}

void DrawUDSlider(CDrawable* d, RECT* rect, OLE_COLOR c, OLE_COLOR f, unsigned long orientation,
                  unsigned long direction) {
    DrawSlider(d, rect, c, f, orientation, direction, true);
}

void DrawLRSlider(CDrawable* d, RECT* rect, OLE_COLOR c, OLE_COLOR f, unsigned long orientation,
                  unsigned long direction) {
    DrawSlider(d, rect, c, f, orientation, direction, false);
}

void DrawRoundLED(CDrawable* d, RECT* rect, OLE_COLOR c, OLE_COLOR f, unsigned long state) {
    DrawLED(d, rect, c, f, state,
            [&](const RECT& r, OLE_COLOR edge, OLE_COLOR fill) { Oval(d, r, edge, fill, kRaisedOrFramed); });
}

void DrawSquareLED(CDrawable* d, RECT* rect, OLE_COLOR c, OLE_COLOR f, unsigned long state) {
    DrawLED(d, rect, c, f, state,
            [&](const RECT& r, OLE_COLOR edge, OLE_COLOR fill) { Rect(d, r, edge, fill, kRaisedOrFramed); });
}

void DrawLEDGlint(CDrawable* d, RECT* rect, OLE_COLOR a, OLE_COLOR b, unsigned long state) {
    // Without a colour there is no glint, and the rectangle stays as it was.
    if (a == kNoColor) return;
    d->SetPenColor(Light(d, a), b);
    RECT& r = *rect;
    const int shorter = std::min(r.right - r.left, r.bottom - r.top);
    const int q = shorter >> 2;
    // Either bit, 0x200 or 0x800, selects eight rays around an open centre instead of the curved
    // highlight.
    if (state & 0xA00) {
        if (shorter < 6) return;  // the rays start two pixels in from the lens's edge
        const LONG cx = (r.left + r.right) >> 1, cy = (r.top + r.bottom) >> 1, h = q / 2;
        // In a lens from 0 to 24, q is 6, h is 3 and the centre is 12: this ray runs from 2 to 9,
        // and its mirror image from 21 to 15.
        Line(d, r.left + 2, cy, cx - h, cy);
        Line(d, r.left + q, r.top + q, cx - h, cy - h);
        Line(d, cx, r.top + 2, cx, cy - h);
        Line(d, r.right - q - 1, r.top + q, cx + h, cy - h);
        Line(d, r.right - 3, cy, cx + h, cy);
        Line(d, r.right - q - 1, r.bottom - q - 1, cx + h, cy + h);
        Line(d, cx, r.bottom - 3, cx, cy + h);
        Line(d, r.left + q, r.bottom - q - 1, cx - h, cy + h);
        return;
    }
    // A quarter off at each side puts the highlight well inside the lens; the caller's rectangle
    // keeps the smaller size.
    Inflate(&r, -q);
    d->Arc(r, 270, 90);
    // A second arc, one pixel further in at the left and top, thickens the highlight.
    ++r.left, ++r.top;
    d->Arc(r, 270, 90);
}

void DrawLEDButt(CDrawable* d, RECT* rect, OLE_COLOR c, OLE_COLOR f, unsigned long state) {
    if (IsRectEmpty(rect)) return;
    const RECT r = *rect;
    const OLE_COLOR fill = Alternate(d) && c != kNoColor ? f : c;
    Rect(d, r, c, fill, kRaisedOrFramed);
    RECT led = r;
    // The lamp takes the upper two thirds and the button the rest: a height of 30 puts the border
    // at 20, before the inset.
    led.bottom -= (r.bottom - r.top) / 3;
    InsetForBevel(&led, 2);
    // The slot below is placed from led, so the lamp is drawn from a copy.
    RECT lens = led;
    DrawRoundLED(d, &lens, c, f, state);
    const RECT slot{led.left, led.bottom + 2, led.right, r.bottom - 2};
    Rect(d, slot, c, fill, kLoweredFramed);
    RECT button = slot;
    Inflate(&button, -1);
    // The bits that light the lamp in DrawLED also show the button pressed in.
    Rect(d, button, c, fill, (state & 0xC00) ? kLowered : kRaisedBoth);
}

}  // namespace rkui
