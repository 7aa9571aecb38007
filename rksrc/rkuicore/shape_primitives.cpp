/*
 * Paints half ovals, rounded rectangles, oblongs, triangles, arrow buttons and diamonds on a
 * CDrawable, and computes the points and boxes they need. LookOf turns the style into plain,
 * framed, raised or lowered: a plain shape is solid in color, the others use color for the edge.
 * Thick edges are built as one-pixel rings from the inside out, so the shape is first inset and
 * then grown back. With alternate colours, a bevel's light and dark shades give way to a grey
 * shadow on one side plus an outline in color. The pen is state kept in the drawable, so it is set
 * before each group of strokes.
 */
#include "rksrc/rkuicore/shape_primitives.h"

#include <algorithm>

#include "rksrc/rkuicore/bevel_primitives.h"
#include "rksrc/rkuicore/builtin_images.h"

namespace rkui {

namespace {

constexpr OLE_COLOR kBlack = 0;

void Inflate(RECT* rect, int by) { InflateRect(rect, by, by); }
void Line(CDrawable* d, int x0, int y0, int x1, int y1) {
    d->MoveTo(x0, y0);
    d->LineTo(x1, y1);
}

struct Shades {
    OLE_COLOR upperLeft, lowerRight;
};

// X for the upper-left parts (light when raised, dark when lowered) and Y for the others.
Shades ShadesOf(CDrawable* d, OLE_COLOR color, Look look) {
    OLE_COLOR light, dark;
    d->GetShades(color, &light, &dark);
    return look == Look::kLowered ? Shades{dark, light} : Shades{light, dark};
}

// Alternate colours switch the pressed look off, so the black edge appears only together with
// light and dark shades.
bool Pressed(CDrawable* d, unsigned long style) { return !d->GetUseAltColors() && (style & kBifPressed); }

// The corner squares of a rounded rectangle whose corner ellipses are e wide.
struct Corners {
    RECT topLeft, topRight, bottomLeft, bottomRight;
};
// For a 40 x 20 rectangle at the origin and e = 10, topRight is {30, 0, 40, 10}; each square
// touches two sides of r.
Corners CornersOf(const RECT& r, int e) {
    return {{r.left, r.top, r.left + e, r.top + e},
            {r.right - e, r.top, r.right, r.top + e},
            {r.left, r.bottom - e, r.left + e, r.bottom},
            {r.right - e, r.bottom - e, r.right, r.bottom}};
}

// Arc angles are bearings, clockwise from the top: 0 top, 90 right, 180 bottom, 270 left. This
// half runs from 225 through 270 and 0 to 45, so the light changes in the middle of the bottom
// left and top right corners.
void RndRectUpperLeft(CDrawable* d, const RECT& r, int e) {
    const Corners c = CornersOf(r, e);
    // Half the ellipse width is where a corner arc meets the straight side: with e = 10 the left
    // line starts 5 below the top.
    const int h = e / 2;
    d->Arc(c.bottomLeft, 225, 45);
    d->Arc(c.topLeft, 270, 90);
    d->Arc(c.topRight, 0, 45);
    Line(d, r.left, r.bottom - h - 1, r.left, r.top + h);
    Line(d, r.left + h, r.top, r.right - h - 1, r.top);
}

// Covers the bearings 45 to 225 that RndRectUpperLeft leaves out; the two must keep the same split
// points or the ring gets a gap or an overlap.
void RndRectLowerRight(CDrawable* d, const RECT& r, int e) {
    const Corners c = CornersOf(r, e);
    const int h = e / 2;
    d->Arc(c.topRight, 45, 45);
    d->Arc(c.bottomRight, 90, 90);
    d->Arc(c.bottomLeft, 180, 45);
    Line(d, r.right - 1, r.top + h, r.right - 1, r.bottom - h);
    Line(d, r.right - h - 1, r.bottom - 1, r.left + h, r.bottom - 1);
}

// The two end caps and the straight middle of an oblong.
struct Oblong {
    bool vertical;
    RECT cap1, cap2, middle;
    // Bearings at which the outward half of each cap begins; a sweep of 180 from there draws it. A
    // vertical oblong has 270 (top half) and 90 (bottom half), a horizontal one 180 and 0.
    float start1, start2;

    // Grows the shape by a ring, or shrinks it when negative. The caps change on all four sides
    // but the middle only across its width, because its ends must stay at the cap centres, which
    // do not move.
    void Out(int by) {
        Inflate(&cap1, by);
        Inflate(&cap2, by);
        if (vertical)
            InflateRect(&middle, by, 0);
        else
            InflateRect(&middle, 0, by);
    }
    // The first side is the left or the top one, the second the right or the bottom one, so first
    // belongs to the upper-left half of the bevel.
    void Sides(CDrawable* d, bool first, bool second) const {
        const RECT& m = middle;
        if (vertical) {
            if (first) Line(d, m.left, m.top, m.left, m.bottom - 1);
            if (second) Line(d, m.right - 1, m.bottom - 1, m.right - 1, m.top);
        } else {
            if (first) Line(d, m.left, m.top, m.right - 1, m.top);
            if (second) Line(d, m.right - 1, m.bottom - 1, m.left, m.bottom - 1);
        }
    }
    // Uses the same split at 45 and 225 as the rounded rectangle. In a vertical oblong the top cap
    // takes 270 to 45 and the bottom cap only 225 to 270; in a horizontal one the left cap takes
    // 225 to 0 and the right cap 0 to 45.
    void UpperLeft(CDrawable* d) const {
        if (vertical) {
            d->Arc(cap1, 270, 135);
            d->Arc(cap2, 225, 45);
        } else {
            d->Arc(cap1, 225, 135);
            d->Arc(cap2, 0, 45);
        }
        Sides(d, true, false);
    }
    void LowerRight(CDrawable* d) const {
        if (vertical) {
            d->Arc(cap1, 45, 45);
            d->Arc(cap2, 90, 135);
        } else {
            d->Arc(cap1, 180, 45);
            d->Arc(cap2, 45, 135);
        }
        Sides(d, false, true);
    }
};

}  // namespace

// The rectangle is that of the whole oval, of which the half facing the orientation is drawn. It
// is changed in place: for up and down it comes back two pixels taller.
void DrawHalfOval(CDrawable* d, RECT* whole, OLE_COLOR color, OLE_COLOR fill, unsigned long style,
                  unsigned long orientation) {
    if (IsRectEmpty(whole)) return;
    if (orientation == kBioUp) whole->bottom += 2;
    if (orientation == kBioDown) whole->top -= 2;
    const float s = orientation == kBioLeft    ? 180.0f
                    : orientation == kBioRight ? 0.0f
                    : orientation == kBioUp    ? 270.0f
                                               : 90.0f;
    const Look look = LookOf(d, style);
    if (look == Look::kPlain) {
        d->SetPenColor(color, color);
        d->Pie(*whole, s, 180);
        return;
    }
    d->SetPenColor(fill, fill);
    if (color == kNoColor) {
        d->Pie(*whole, s, 180);
        return;
    }
    // The fill stays one pixel inside, which leaves the outermost ring to the edge drawn below.
    Inflate(whole, -1);
    d->Pie(*whole, s, 180);
    if (look == Look::kFramed) {
        d->SetPenColor(color, color);
        Inflate(whole, 1);
        d->Arc(*whole, s, 180);
        return;
    }
    // The bearing a splits the half into an upper-left arc (start1) and a lower-right arc (start2)
    // whose sweeps add up to 180. With a = 45, the left half gets 225 to 360 and 180 to 225, and
    // the upper half 270 to 45 and 45 to 90.
    const float a = DiagonalBearing(*whole);
    const bool leftOrDown = orientation == kBioLeft || orientation == kBioDown;
    const bool leftOrUp = orientation == kBioLeft || orientation == kBioUp;
    const float start1 = leftOrDown ? a + 180 : s, sweep1 = leftOrUp ? 180 - a : a;
    const float start2 = leftOrDown ? s : a, sweep2 = leftOrUp ? a : 180 - a;
    if (!d->GetUseAltColors()) {
        const Shades shades = ShadesOf(d, color, look);
        Inflate(whole, 1);
        d->SetPenColor(shades.upperLeft, color);
        d->Arc(*whole, start1, sweep1);
        d->SetPenColor(shades.lowerRight, color);
        d->Arc(*whole, start2, sweep2);
        return;
    }
    SelectGreyPen(d);
    // A raised shape has its shadow at the lower right, a lowered one at the upper left. Two grey
    // arcs are drawn, the inner one shortened by 2 degrees at each end, before the outline in
    // color goes around them.
    const bool shadowIsSecond = look == Look::kRaised;
    const float t = shadowIsSecond ? start2 : start1, w = shadowIsSecond ? sweep2 : sweep1;
    Inflate(whole, -1);
    d->Arc(*whole, t + 2, w - 4);
    Inflate(whole, 1);
    d->Arc(*whole, t, w);
    Inflate(whole, 1);
    d->SetPenColor(color, color);
    d->Arc(*whole, s, 180);
}

void DrawRndRect(CDrawable* d, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style, int depth) {
    if (IsRectEmpty(rect)) return;
    // Fixed from the original size and kept for all rings: a 40 x 20 rectangle gives e = 10.
    const int e = std::min(rect->right - rect->left, rect->bottom - rect->top) / 2;
    const Look look = LookOf(d, style);
    if (look == Look::kPlain) {
        d->SetPenColor(color, color);
        d->RoundRect(*rect, e, e);
        return;
    }
    Inflate(rect, -1);
    d->SetPenColor(fill, fill);
    d->RoundRect(*rect, e, e);
    Inflate(rect, 1);
    if (color == kNoColor) return;
    // The number of rings; every loop below grows the rectangle back by one pixel a round.
    const int n = InsetForBevel(rect, depth);
    if (look == Look::kFramed) {
        d->SetPenColor(color, color);
        for (int i = 0; i < n; ++i) {
            Inflate(rect, 1);
            d->OutlineRoundRect(*rect, e, e);
        }
        return;
    }
    if (!d->GetUseAltColors()) {
        const bool pressed = Pressed(d, style);
        int rounds = n;
        // A pressed shape starts one pixel further in and gets one round more, so its last ring
        // still ends at the same outer edge. That last ring has a black lower-right half.
        if (pressed) {
            Inflate(rect, -1);
            ++rounds;
        }
        const Shades shades = ShadesOf(d, color, look);
        for (int i = 0; i < rounds; ++i) {
            Inflate(rect, 1);
            d->SetPenColor(shades.upperLeft, color);
            RndRectUpperLeft(d, *rect, e);
            const bool last = i == rounds - 1;
            d->SetPenColor(pressed && last ? kBlack : shades.lowerRight, color);
            RndRectLowerRight(d, *rect, e);
        }
        return;
    }
    SelectGreyPen(d);
    // Here each round draws first and grows afterwards. The n + 1 grey rings therefore stop one
    // pixel short of the rectangle reached at the end, which is left for the outline in color.
    Inflate(rect, -1);
    for (int i = 0; i <= n; ++i) {
        if (look == Look::kLowered)
            RndRectUpperLeft(d, *rect, e);
        else
            RndRectLowerRight(d, *rect, e);
        Inflate(rect, 1);
    }
    d->SetPenColor(color, color);
    d->OutlineRoundRect(*rect, e & ~1, e & ~1);  // the whole rectangle again
}

void DrawOblong(CDrawable* d, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style, int depth,
                unsigned long orientation) {
    if (IsRectEmpty(rect)) return;
    const RECT& r = *rect;
    const bool vertical = (orientation & kBioVertical) != 0;
    const int shortSide = vertical ? r.right - r.left : r.bottom - r.top;
    const int longSide = vertical ? r.bottom - r.top : r.right - r.left;
    // Without a longer side in the given direction there is no straight middle, so the shape is
    // drawn as an oval.
    if (longSide <= shortSide) {
        DrawOval(d, rect, color, fill, style, depth);
        return;
    }
    // A vertical 20 x 60 oblong at the origin has caps {0, 0, 20, 20} and {0, 40, 20, 60} and the
    // middle {0, 10, 20, 50}, which runs from one cap centre to the other.
    const int half = shortSide >> 1;
    Oblong o{vertical, {}, {}, {}, 0, 0};
    if (vertical) {
        o.cap1 = {r.left, r.top, r.right, r.top + shortSide};
        o.cap2 = {r.left, r.bottom - shortSide, r.right, r.bottom};
        o.middle = {r.left, r.top + half, r.right, r.bottom - half};
        o.start1 = 270, o.start2 = 90;
    } else {
        o.cap1 = {r.left, r.top, r.left + shortSide, r.bottom};
        o.cap2 = {r.right - shortSide, r.top, r.right, r.bottom};
        o.middle = {r.left + half, r.top, r.right - half, r.bottom};
        o.start1 = 180, o.start2 = 0;
    }
    const Look look = LookOf(d, style);
    if (look == Look::kPlain) {
        if (color == kNoColor) return;
        d->SetPenColor(color, color);
        d->Pie(o.cap1, o.start1, 180);
        d->Pie(o.cap2, o.start2, 180);
        d->FillRect(o.middle);
        return;
    }
    if (color == kNoColor) return;
    // Only the first cap goes through InsetForBevel; the second cap and the middle must follow by
    // the same n, or the parts no longer join.
    const int n = InsetForBevel(&o.cap1, depth);
    Inflate(&o.cap2, -n);
    if (vertical)
        InflateRect(&o.middle, -n, 0);
    else
        InflateRect(&o.middle, 0, -n);
    const auto halves = [&] {
        d->Arc(o.cap1, o.start1, 180);
        d->Arc(o.cap2, o.start2, 180);
    };
    if (look == Look::kFramed) {
        d->SetPenColor(color, color);
        for (int i = 0; i < n; ++i) {
            o.Out(1);
            halves();
            o.Sides(d, true, true);
        }
        return;
    }
    const bool alternate = d->GetUseAltColors() != FALSE;
    const bool pressed = Pressed(d, style);
    int rounds = n;
    // One step further in and one round more keep the last ring at the outer edge. When pressed,
    // that ring is black all around; with alternate colours it is grey on one side and then
    // covered by the outline in color.
    if (pressed || alternate) {
        o.Out(-1);
        ++rounds;
    }
    if (!alternate) {
        const Shades shades = ShadesOf(d, color, look);
        for (int i = 0; i < rounds; ++i) {
            o.Out(1);
            const bool black = pressed && i == rounds - 1;
            d->SetPenColor(black ? kBlack : shades.upperLeft, color);
            o.UpperLeft(d);
            d->SetPenColor(black ? kBlack : shades.lowerRight, color);
            o.LowerRight(d);
        }
        return;
    }
    SelectGreyPen(d);
    for (int i = 0; i < rounds; ++i) {
        o.Out(1);
        if (look == Look::kLowered)
            o.UpperLeft(d);
        else
            o.LowerRight(d);
    }
    d->SetPenColor(color, color);
    halves();
    o.Sides(d, true, true);
}

// Right and bottom are exclusive in a RECT, hence the - 1 for the last pixel inside. The order of
// the points matters to DrawTri3D, which gives one shade to the edges 0-1-2 and the other to the
// closing edge 2-0. For up that is both slanted edges against the base. An empty rectangle gives
// FALSE and leaves the points unset.
BOOL MakeTri(const RECT* rect, unsigned long orientation, POINT points[3]) {
    if (IsRectEmpty(rect)) return FALSE;
    const LONG l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    const LONG cx = l + ((r - l) >> 1), cy = t + ((b - t) >> 1);
    if (orientation == kBioUp) {
        points[0] = {l, b - 1}, points[1] = {cx, t}, points[2] = {r - 1, b - 1};
    } else if (orientation == kBioDown) {
        points[0] = {cx, b - 1}, points[1] = {l, t}, points[2] = {r - 1, t};
    } else if (orientation == kBioLeft) {
        points[0] = {r - 1, t}, points[1] = {r - 1, b - 1}, points[2] = {l, cy};
    } else {
        points[0] = {l, b - 1}, points[1] = {l, t}, points[2] = {r - 1, cy};
    }
    return TRUE;
}

// Returns 0 when the points are set and 1 for an empty rectangle, the reverse of MakeTri. The
// right angle lies at the top left for up, bottom right for down, bottom left for left and top
// right for right.
int MakeRightTri(const RECT* rect, unsigned long orientation, POINT points[3]) {
    if (IsRectEmpty(rect)) return 1;
    const LONG l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    if (orientation == kBioUp) {
        points[0] = {l, b - 1}, points[1] = {l, t}, points[2] = {r - 1, t};
    } else if (orientation == kBioDown) {
        points[0] = {r - 1, t}, points[1] = {r - 1, b - 1}, points[2] = {l, b - 1};
    } else if (orientation == kBioLeft) {
        points[0] = {l, b - 1}, points[1] = {l, t}, points[2] = {r - 1, b - 1};
    } else {
        points[0] = {r - 1, b - 1}, points[1] = {l, t}, points[2] = {r - 1, t};
    }
    return 0;
}

// The array needs room for four points: the fourth is overwritten with the first to close the
// outline. The counts passed to Polyline are edges, so 3 draws the whole triangle and 2 leaves the
// closing edge out.
void DrawTri3D(CDrawable* d, POINT points[4], OLE_COLOR color, OLE_COLOR fill, unsigned long style, BOOL swap) {
    points[3] = points[0];
    const Look look = LookOf(d, style);
    if (look == Look::kPlain) {
        if (color == kNoColor) return;
        d->SetPenColor(color, color);
        d->Polygon(points, 3);
        d->Polyline(points, 3);
        return;
    }
    d->SetPenColor(fill, fill);
    d->Polygon(points, 3);
    if (color == kNoColor) return;
    if (look == Look::kFramed) {
        d->SetPenColor(color, color);
        d->Polyline(points, 3);
        return;
    }
    if (!d->GetUseAltColors()) {
        OLE_COLOR light, dark;
        d->GetShades(color, &light, &dark);
        // The raised or lowered look is not consulted in this branch; swap alone decides which
        // edges are light, so the caller has to work it out from the look and the order of the
        // points.
        if (swap) std::swap(light, dark);
        d->SetPenColor(light, color);
        d->Polyline(points, 2);
        d->SetPenColor(dark, color);
        d->MoveTo(points[2].x, points[2].y);
        d->LineTo(points[0].x, points[0].y);
        return;
    }
    d->SetPenColor(color, color);
    d->Polyline(points, 3);
    SelectGreyPen(d);
    const POINT *p1 = &points[0], *p2 = &points[1], *p3 = &points[2], *p4 = &points[3];
    for (int k = 1; k <= 2; ++k) {
        // Offsets of the two grey lines: 1 and 2 when lowered, -2 and -1 when raised, which puts
        // them on opposite sides of the edge. With swap they follow the edges 0-1-2, otherwise the
        // closing edge.
        const int o = look == Look::kLowered ? k : k - 3;
        if (swap) {
            d->MoveTo(p1->x + o, p1->y - o);
            d->LineTo(p2->x + o, p2->y + o);
            d->LineTo(p3->x - o, p3->y + o);
        } else {
            d->MoveTo(p3->x + o, p3->y + o);
            d->LineTo(p4->x - o, p4->y + o);
        }
    }
}

void DrawArrowRect(CDrawable* d, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style,
                   unsigned long orientation) {
    if (IsRectEmpty(rect)) return;
    // The arrow is measured from this copy, independent of what DrawRect does to the button
    // rectangle.
    const RECT r = *rect;
    const unsigned long nibble = d->GetUseAltColors() ? (style >> 4) & 0xF00 : style & 0xF00;
    const bool bevelled = !d->GetUseAltColors() && (nibble == kBisLowered || nibble == kBisRaised);
    RECT button = r;
    DrawRect(d, &button, bevelled ? fill : color, fill, style, 1, 0);
    if (color == kNoColor) return;
    const int m = std::min(r.right - r.left, r.bottom - r.top) - 2;
    // Base m and height k give a nearly equilateral arrow: a 24 pixel button has m = 22 and k =
    // 19. If the shorter side is 3 or less, k is 0 or the box is otherwise empty, MakeTri refuses
    // it and only the button is drawn.
    const int k = static_cast<int>(m * 0.866);
    const bool vertical = (orientation & kBioVertical) != 0;
    RECT box;
    CenterRectAt(&box, (r.left + r.right) >> 1, (r.top + r.bottom) >> 1, vertical ? m : k, vertical ? k : m);
    POINT points[4];
    if (MakeTri(&box, orientation, points)) DrawTri3D(d, points, color, color, 0x8800, FALSE);
}

void DrawDiamond(CDrawable* d, RECT* rect, OLE_COLOR color, OLE_COLOR fill, unsigned long style) {
    if (IsRectEmpty(rect)) return;
    const LONG l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    const LONG cx = (l + r) / 2, cy = (t + b) / 2;
    const Look look = LookOf(d, style);
    if (color == kNoColor && (fill == kNoColor || look == Look::kPlain)) return;
    if (look == Look::kPlain) {
        // The plain diamond reaches one pixel further out at the left, right and bottom than the
        // outlined one: in a 21 x 21 rectangle at the origin it spans -1 to 21 across, the outline
        // 0 to 20.
        const POINT points[5] = {{cx, b}, {l - 1, cy}, {cx, t}, {r, cy}, {cx, b}};
        d->SetPenColor(color, color);
        d->Polygon(points, 4);
        return;
    }
    // Fill and outline are independent here, so either may be kNoColor; framed, raised and lowered
    // diamonds all get the same flat outline.
    if (fill != kNoColor) {
        const POINT points[5] = {{cx, b}, {l, cy}, {cx, t + 1}, {r - 1, cy}, {cx, b}};
        d->SetPenColor(fill, fill);
        d->Polygon(points, 4);
    }
    if (color != kNoColor) {
        const POINT points[5] = {{cx, b - 1}, {l, cy}, {cx, t}, {r - 1, cy}, {cx, b - 1}};
        d->SetPenColor(color, color);
        d->Polyline(points, 4);
    }
}

// Right and bottom are derived from left and top, so the size is exact even when it is odd; the
// spare pixel then falls to the right or below. Width 19 at x = 50 gives 41 to 60.
void CenterRectAt(RECT* out, int x, int y, int width, int height) {
    out->left = x - (width >> 1);
    out->top = y - (height >> 1);
    out->right = out->left + width;
    out->bottom = out->top + height;
}

}  // namespace rkui
