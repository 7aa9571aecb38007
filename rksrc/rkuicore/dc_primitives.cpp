// The primitives of the device-context drawable: logical coordinates in, the end pixel of every line
// drawn, nothing for a pen of no colour, and on metafiles lines and polygons clipped to the bounds here.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "rksrc/rkuicore/dc_drawable.h"
#include "platform/automation/strings.h"

using namespace rkui;

namespace {

constexpr int kMaxLastIndex = 500;  // a point list whose last index reaches this draws nothing
constexpr DWORD kPatInvert = 0x5A0049;
constexpr DWORD kPatOr = 0xFA0089;
constexpr DWORD kPatCopy = 0xF00021;
constexpr DWORD kPatAnd = 0xA000C9;
constexpr DWORD kSourceAnd = 0x8800C6;
constexpr DWORD kSourcePaint = 0xEE0086;
constexpr double kDegreesToRadians = 0.01745327777777778;  // pi taken as 3.14159

const double* TangentTable() {
    static const auto table = [] {
        std::array<double, 46> values{};
        for (int a = 0; a <= 45; ++a) values[a] = std::tan(a * kDegreesToRadians);
        return values;
    }();
    return table.data();
}

LONG RoundAway(double v) { return static_cast<LONG>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

// Moves the end points of a segment onto the clip rectangle; false when nothing of it is inside.
bool ClipSegment(POINT* a, POINT* b, const RECT& clip) {
    if (IsRectEmpty(&clip) && clip.left == 0 && clip.top == 0 && clip.right == 0 && clip.bottom == 0) return true;
    auto inside = [&](const POINT& p) {
        return p.x >= clip.left && p.x < clip.right && p.y >= clip.top && p.y < clip.bottom;
    };
    const LONG minX = std::min(a->x, b->x), maxX = std::max(a->x, b->x);
    const LONG minY = std::min(a->y, b->y), maxY = std::max(a->y, b->y);
    if (a->x == b->x) {
        a->y = std::clamp(a->y, clip.top, clip.bottom - 1);
        b->y = std::clamp(b->y, clip.top, clip.bottom - 1);
    } else if (a->y == b->y) {
        a->x = std::clamp(a->x, clip.left, clip.right - 1);
        b->x = std::clamp(b->x, clip.left, clip.right - 1);
    } else {
        const double m = static_cast<double>(b->y - a->y) / (b->x - a->x);
        const double c = a->y - m * a->x;
        for (int pass = 0; pass < 3 && (!inside(*a) || !inside(*b)); ++pass)
            for (POINT* p : {a, b}) {
                if (inside(*p)) continue;
                if (p->x >= clip.left && p->x < clip.right) {
                    p->y = std::clamp(p->y, clip.top, clip.bottom - 1);
                    p->x = RoundAway((p->y - c) / m);
                } else {
                    p->x = std::clamp(p->x, clip.left, clip.right - 1);
                    p->y = RoundAway(m * p->x + c);
                }
            }
    }
    auto inBox = [&](const POINT& p) { return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY; };
    return inside(*a) && inside(*b) && inBox(*a) && inBox(*b);
}

// The arc point of an integer angle, 0 at the top and clockwise on the screen.
POINT ArcPoint(const RECT& r, int angle) {
    angle %= 360;
    if (angle < 0) angle += 360;
    const LONG cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const LONG hw = (r.right - r.left) / 2, hh = (r.bottom - r.top) / 2;
    const double* tangent = TangentTable();
    auto times = [](LONG v, int a, const double* t) { return static_cast<LONG>(v * t[a]); };
    if (angle <= 45) return {cx + times(hh, angle, tangent) - 1, r.top};
    if (angle <= 90) return {r.right, cy - times(hw, 90 - angle, tangent) - 1};
    if (angle <= 135) return {r.right, cy + times(hw, angle - 90, tangent) - 1};
    if (angle <= 180) return {cx + times(hh, 180 - angle, tangent) - 1, r.bottom};
    if (angle <= 225) return {cx - times(hh, angle - 180, tangent) - 1, r.bottom};
    if (angle <= 270) return {r.left, cy + times(hw, 270 - angle, tangent) - 1};
    if (angle <= 315) return {r.left, cy - times(hw, angle - 270, tangent) - 1};
    return {cx - times(hh, 360 - angle, tangent) - 1, r.top};
}

// Restores the brush of a context after a null-brush outline.
class NullBrushScope {
  public:
    explicit NullBrushScope(HDC dc) : m_dc(dc), m_previous(SelectObject(dc, GetStockObject(NULL_BRUSH))) {}
    ~NullBrushScope() { SelectObject(m_dc, m_previous); }
    NullBrushScope(const NullBrushScope&) = delete;
    NullBrushScope& operator=(const NullBrushScope&) = delete;

  private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// Zoomed, a pen is as wide as the widest device span of its width and is centred on vertices in the
// middle of their pixels: its caps and the half of it outside a figure's edge would reach into the
// logical pixels around the figure. While this scope lives, drawing is limited to the device pixels of
// the logical rectangle `cells` as well; at 1:1 and on metafiles it does nothing.
class ZoomClipScope {
  public:
    ZoomClipScope(const CDCDrawable& drawable, HDC dc, RECT cells) : m_dc(dc) {
        if (!drawable.IsZoomed() || !drawable.IsDirectDevice()) return;
        drawable.LPtoDP(&cells);
        m_previous = CreateRectRgn(0, 0, 0, 0);
        m_hadRegion = GetClipRgn(dc, m_previous) == 1;
        IntersectClipRect(dc, cells.left, cells.top, cells.right, cells.bottom);
        m_active = true;
    }
    ~ZoomClipScope() {
        if (!m_active) return;
        SelectClipRgn(m_dc, m_hadRegion ? m_previous : nullptr);
        DeleteObject(m_previous);
    }
    ZoomClipScope(const ZoomClipScope&) = delete;
    ZoomClipScope& operator=(const ZoomClipScope&) = delete;

  private:
    HDC m_dc;
    HRGN m_previous = nullptr;
    bool m_hadRegion = false;
    bool m_active = false;
};

// The logical pixels that a pen `width` logical pixels wide covers through the points, as a rectangle.
RECT CellsOf(const POINT* points, int count, int width) {
    RECT r{points[0].x, points[0].y, points[0].x + 1, points[0].y + 1};
    for (int i = 1; i < count; ++i) {
        r.left = std::min(r.left, points[i].x);
        r.top = std::min(r.top, points[i].y);
        r.right = std::max(r.right, points[i].x + 1);
        r.bottom = std::max(r.bottom, points[i].y + 1);
    }
    r.left -= width / 2;
    r.top -= width / 2;
    r.right += (width - 1) / 2;
    r.bottom += (width - 1) / 2;
    return r;
}

}  // namespace

DWORD CDCDrawable::PatRop() const {
    if (m_pen.rasterMode == kRasterXor) return kPatInvert;
    if (m_pen.rasterMode == kRasterMerge) return kPatOr;
    return kPatCopy;
}

void CDCDrawable::MapForFill(RECT* rect) const {
    // Zoomed, a rectangle covers the device pixels of its logical ones: the inclusive form would leave
    // the part of its last column and row that lies beyond the first device pixel of each.
    if (m_directDevice || m_zoomed)
        LPtoDP(rect);
    else
        LPtoDPInclusive(rect);
}

void CDCDrawable::MapVertex(POINT* point) const {
    // A pen of width 0 is one device pixel at any zoom: its vertices map as plain points, so that a
    // line runs from the first device pixel of its first logical pixel to the last of its last.
    if (!m_zoomed || m_pen.width == 0) {
        LPtoDP(point);
        return;
    }
    // A vertex names a pixel: zoomed, the middle of that pixel's device pixels, so that a pen as wide
    // as a logical pixel covers them, as the strips and fills beside the line do.
    POINT next{point->x + 1, point->y + 1};
    LPtoDP(point);
    LPtoDP(&next);
    point->x += (next.x - point->x) / 2;
    point->y += (next.y - point->y) / 2;
}

int CDCDrawable::LogicalWidth() const { return m_pen.width > 0 ? m_pen.width : 1; }

RECT CDCDrawable::MapInset(const RECT& rect, int inset) const {
    RECT r = rect;
    if (m_zoomed) {
        // Moved in by logical units, so that the inset rectangle meets what is drawn around it.
        if (inset > 0) InflateRect(&r, -inset, -inset);
        MapForFill(&r);
    } else {
        MapForFill(&r);
        if (inset > 0) InflateRect(&r, -inset, -inset);
    }
    return r;
}

void CDCDrawable::InsetForZoomedPen(RECT* device) const {
    if (!m_zoomed || !m_directDevice || m_pen.width > 1) return;
    const int t = DeviceWidth();
    device->left += t / 2;
    device->top += t / 2;
    device->right -= (t - 1) / 2;
    device->bottom -= (t - 1) / 2;
}

BOOL CDCDrawable::LineAsCells(POINT from, POINT to) {
    const bool plainRaster =
        m_pen.rasterMode == kRasterCopy || m_pen.rasterMode == kRasterMerge || m_pen.rasterMode == kRasterXor;
    if (!m_zoomed || !m_directDevice || !m_pen.solid || m_pen.penStyle != PS_SOLID || !plainRaster) return FALSE;
    if (from.x != to.x && from.y != to.y) return FALSE;
    RECT cells{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1, std::max(from.y, to.y) + 1};
    if (m_pen.width == 0) {
        // One device pixel across, the device pixels of its logical ones along, whichever way it runs.
        LPtoDP(&cells);
        if (from.x == to.x)
            cells.right = cells.left + 1;
        else
            cells.bottom = cells.top + 1;
        PatBlt(GetHdc(), cells.left, cells.top, cells.right - cells.left, cells.bottom - cells.top, PatRop());
        return TRUE;
    }
    // As thick as the pen, centred on the line as a GDI pen is.
    const LONG t = LogicalWidth();
    if (from.x == to.x) {
        cells.left -= t / 2;
        cells.right = cells.left + t;
    } else {
        cells.top -= t / 2;
        cells.bottom = cells.top + t;
    }
    PaintCells(cells.left, cells.top, cells.right, cells.bottom, PatRop());
    return TRUE;
}

void CDCDrawable::PaintCells(LONG left, LONG top, LONG right, LONG bottom, DWORD rop) {
    RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    LPtoDP(&r);
    PatBlt(GetHdc(), r.left, r.top, r.right - r.left, r.bottom - r.top, rop);
}

RECT CDCDrawable::MappedBoundsInclusive() const {
    RECT bounds = m_bounds;
    if (m_clip) LPtoDPInclusive(&bounds);
    return bounds;
}

void CDCDrawable::MoveBy(int dx, int dy) { MoveTo(m_position.x + dx, m_position.y + dy); }

void CDCDrawable::MoveTo(int x, int y) {
    m_position = {x, y};
    POINT device{x, y};
    MapVertex(&device);
    MoveToEx(GetHdc(), device.x, device.y, nullptr);
}

void CDCDrawable::LineBy(int dx, int dy) { LineTo(m_position.x + dx, m_position.y + dy); }

void CDCDrawable::LineTo(int x, int y) {
    if (m_noColor) {
        MoveTo(x, y);
        return;
    }
    HDC dc = GetHdc();
    POINT from = m_position, to{x, y};
    // Lines exclude their end pixel in GDI: an axis-parallel line runs one unit further, a sloped one
    // gets a one-pixel step to the right.
    auto extend = [](POINT a, POINT* b) {
        if (a.x == b->x)
            b->y += b->y < a.y ? -1 : 1;
        else if (a.y == b->y)
            b->x += b->x < a.x ? -1 : 1;
    };
    const bool sloped = from.x != to.x && from.y != to.y;
    if (m_directDevice && LineAsCells(from, to)) {
        POINT device = to;
        MapVertex(&device);
        MoveToEx(dc, device.x, device.y, nullptr);
    } else if (m_directDevice) {
        const POINT ends[] = {from, to};
        const ZoomClipScope clip(*this, dc, CellsOf(ends, 2, LogicalWidth()));
        extend(from, &to);
        MapVertex(&from);
        MapVertex(&to);
        MoveToEx(dc, from.x, from.y, nullptr);
        ::LineTo(dc, to.x, to.y);
        if (sloped) ::LineTo(dc, to.x + 1, to.y);
    } else {
        // Clipped first, so that the end pixel of what remains is drawn as on a screen.
        MapVertex(&from);
        MapVertex(&to);
        if (ClipSegment(&from, &to, MappedBoundsInclusive())) {
            POINT end = to;
            extend(from, &end);
            MoveToEx(dc, from.x, from.y, nullptr);
            ::LineTo(dc, end.x, end.y);
            if (sloped) ::LineTo(dc, end.x + 1, end.y);
        }
    }
    m_position = {x, y};
}

void CDCDrawable::Polyline(const POINT* points, int last) {
    if (last < 1 || last >= kMaxLastIndex) {
        if (last == 0 && points) MoveTo(points[0].x, points[0].y);
        return;
    }
    if (m_noColor) {
        MoveTo(points[last].x, points[last].y);
        return;
    }
    if (m_directDevice) {
        for (int i = 0; i <= last; ++i) {
            m_points[i] = points[i];
            MapVertex(&m_points[i]);
        }
        HDC dc = GetHdc();
        {
            const ZoomClipScope clip(*this, dc, CellsOf(points, last + 1, LogicalWidth()));
            ::Polyline(dc, m_points.data(), last + 1);
            MoveToEx(dc, m_points[last].x, m_points[last].y, nullptr);
            ::LineTo(dc, m_points[last].x + 1, m_points[last].y);
        }
        m_position = points[last];
    } else {
        MoveTo(points[0].x, points[0].y);
        for (int i = 1; i <= last; ++i) LineTo(points[i].x, points[i].y);
    }
}

void CDCDrawable::PolylineClosed(const POINT* points, int last) {
    if (last < 1 || last >= kMaxLastIndex) return;
    if (m_noColor) {
        MoveTo(points[last].x, points[last].y);
        return;
    }
    if (m_directDevice) {
        for (int i = 0; i <= last; ++i) {
            m_points[i] = points[i];
            MapVertex(&m_points[i]);
        }
        m_points[last + 1] = m_points[0];
        HDC dc = GetHdc();
        const ZoomClipScope clip(*this, dc, CellsOf(points, last + 1, LogicalWidth()));
        ::Polyline(dc, m_points.data(), last + 2);
        MoveToEx(dc, m_points[0].x, m_points[0].y, nullptr);
        ::LineTo(dc, m_points[0].x + 1, m_points[0].y);
    } else {
        MoveTo(points[0].x, points[0].y);
        for (int i = 1; i <= last; ++i) LineTo(points[i].x, points[i].y);
        LineTo(points[0].x, points[0].y);
    }
    MoveTo(points[last].x, points[last].y);
}

void CDCDrawable::FillRect(const RECT& rect) {
    if (m_noColor) return;
    // Inset by half the pen's width, as the pen's own shapes are.
    const RECT r = MapInset(rect, m_pen.width / 2);
    PatBlt(GetHdc(), r.left, r.top, r.right - r.left, r.bottom - r.top, PatRop());
}

void CDCDrawable::FrameRect(const RECT& rect) {
    if (!m_directDevice) {
        OutlineRect(rect);
        return;
    }
    if (m_noColor) return;
    RECT r = rect;
    LPtoDP(&r);
    if (IsRectEmpty(&r)) return;
    // Four strips as thick as the pen in logical units, none painting a pixel of another; each maps to
    // the device pixels of its own logical ones, so that frames and fills side by side tile the
    // rectangle at any scale.
    const LONG t = LogicalWidth(), l = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    const DWORD rop = PatRop();
    PaintCells(l, top, right - t, top + t, rop);
    PaintCells(right - t, top, right, bottom - t, rop);
    PaintCells(l + t, bottom - t, right, bottom, rop);
    PaintCells(l, top + t, l + t, bottom, rop);
}

void CDCDrawable::OutlineRect(const RECT& rect) {
    if (m_noColor) return;
    RECT r = rect;
    LPtoDPInclusive(&r);
    if (IsRectEmpty(&r)) return;
    const int t = DeviceWidth();
    r.left += t / 2;
    r.top += t / 2;
    r.right -= (t - 1) / 2;
    r.bottom -= (t - 1) / 2;
    HDC dc = GetHdc();
    NullBrushScope brush(dc);
    ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
}

void CDCDrawable::DrawEdge(const RECT& rect, UINT edge, UINT flags) {
    RECT r = rect;
    LPtoDP(&r);
    ::DrawEdge(GetHdc(), &r, edge, flags);
}

void CDCDrawable::DrawFrameControl(const RECT& rect, UINT type, UINT state) {
    RECT r = rect;
    LPtoDP(&r);
    ::DrawFrameControl(GetHdc(), &r, type, state);
}

void CDCDrawable::StepLineTo(int x, int y, BOOL verticalFirst) {
    if (m_noColor) {
        MoveTo(x, y);
        return;
    }
    // Each strip covers its logical pixels, both ends included, and is as thick as the pen: mapped, it
    // covers their device pixels, so that the steps of a bevel and the face inside it meet.
    const POINT from = m_position, to{x, y};
    const LONG t = LogicalWidth();
    const DWORD rop = PatRop();
    auto vertical = [&](LONG atX, LONG y0, LONG y1) {
        if (y0 != y1) PaintCells(atX, std::min(y0, y1), atX + t, std::max(y0, y1) + 1, rop);
    };
    auto horizontal = [&](LONG atY, LONG x0, LONG x1) {
        if (x0 != x1) PaintCells(std::min(x0, x1), atY, std::max(x0, x1) + 1, atY + t, rop);
    };
    if (verticalFirst) {
        vertical(from.x, from.y, to.y);
        horizontal(to.y, from.x, to.x);
    } else {
        horizontal(from.y, from.x, to.x);
        vertical(to.x, from.y, to.y);
    }
    m_position = {x, y};
    POINT device = to;
    MapVertex(&device);
    MoveToEx(GetHdc(), device.x, device.y, nullptr);
}

void CDCDrawable::StepLineBy(int dx, int dy, BOOL verticalFirst) {
    StepLineTo(m_position.x + dx, m_position.y + dy, verticalFirst);
}

void CDCDrawable::RoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight) {
    if (m_noColor) return;
    RECT r = MapInset(rect, m_pen.width / 2);
    InsetForZoomedPen(&r);
    const ZoomClipScope clip(*this, GetHdc(), rect);
    ::RoundRect(GetHdc(), r.left, r.top, r.right, r.bottom, ellipseWidth, ellipseHeight);
}

void CDCDrawable::OutlineRoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight) {
    if (m_noColor) return;
    RECT r = MapInset(rect, m_pen.width > 1 ? m_pen.width / 2 : 0);
    if (m_pen.width > 1) {
        ++r.right;
        ++r.bottom;
    }
    if (m_zoomed) {
        ellipseWidth = static_cast<int>(static_cast<float>(ellipseWidth) * m_xScale);
        ellipseHeight = static_cast<int>(static_cast<float>(ellipseHeight) * m_yScale);
    }
    InsetForZoomedPen(&r);
    HDC dc = GetHdc();
    NullBrushScope brush(dc);
    const ZoomClipScope clip(*this, dc, rect);
    ::RoundRect(dc, r.left, r.top, r.right, r.bottom, ellipseWidth, ellipseHeight);
}

void CDCDrawable::Ellipse(const RECT& rect) {
    if (m_noColor) return;
    RECT r = MapInset(rect, m_pen.width > 1 ? m_pen.width / 2 : 0);
    if (m_pen.width > 1) {
        ++r.right;
        ++r.bottom;
    }
    InsetForZoomedPen(&r);
    const ZoomClipScope clip(*this, GetHdc(), rect);
    ::Ellipse(GetHdc(), r.left, r.top, r.right, r.bottom);
}

void CDCDrawable::OutlineEllipse(const RECT& rect) {
    if (m_noColor) return;
    HDC dc = GetHdc();
    NullBrushScope brush(dc);
    RECT r = MapInset(rect, m_pen.width > 1 ? m_pen.width / 2 : 0);
    if (m_pen.width > 1) {
        ++r.right;
        ++r.bottom;
    }
    InsetForZoomedPen(&r);
    const ZoomClipScope clip(*this, dc, rect);
    ::Ellipse(dc, r.left, r.top, r.right, r.bottom);
}

void CDCDrawable::Pie(const RECT& rect, float start, float sweep) {
    if (m_noColor) return;
    RECT r = rect;
    LPtoDP(&r);
    const CDPen kept = m_pen;
    if (kept.width > 1) {
        CDPen thin = kept;
        thin.width = 1;
        SelectPen(thin);
        InflateRect(&r, -1, -1);
    }
    InsetForZoomedPen(&r);
    POINT a = ArcPoint(r, static_cast<int>(start)), b = ArcPoint(r, static_cast<int>(start + sweep));
    if (sweep > 0) std::swap(a, b);
    const ZoomClipScope clip(*this, GetHdc(), rect);
    ::Pie(GetHdc(), r.left, r.top, r.right, r.bottom, a.x, a.y, b.x, b.y);
    if (kept.width > 1) SelectPen(kept);
}

void CDCDrawable::Arc(const RECT& rect, float start, float sweep) {
    if (m_noColor) return;
    RECT r = rect;
    LPtoDP(&r);
    if (m_pen.width > 1) InflateRect(&r, -m_pen.width / 2, -m_pen.width / 2);
    InsetForZoomedPen(&r);
    POINT a = ArcPoint(r, static_cast<int>(start)), b = ArcPoint(r, static_cast<int>(start + sweep));
    if (sweep > 0) std::swap(a, b);
    const ZoomClipScope clip(*this, GetHdc(), rect);
    ::Arc(GetHdc(), r.left, r.top, r.right, r.bottom, a.x, a.y, b.x, b.y);
}

void CDCDrawable::Polygon(const POINT* points, int last) {
    if (m_noColor || last < 1 || last >= kMaxLastIndex) return;
    if (m_directDevice || !m_clip) {
        for (int i = 0; i <= last; ++i) {
            m_points[i] = points[i];
            MapVertex(&m_points[i]);
        }
        const ZoomClipScope clip(*this, GetHdc(), CellsOf(points, last + 1, LogicalWidth()));
        ::Polygon(GetHdc(), m_points.data(), last + 1);
        return;
    }
    DrawPolygonClipped(points, last + 1);
}

// Clips a polygon to the bounds edge by edge (each half plane in turn), which keeps the part inside
// with the border between its exits and entries filled in, then draws it in device units.
void CDCDrawable::DrawPolygonClipped(const POINT* points, int count) {
    struct PointF {
        double x, y;
    };
    std::vector<PointF> polygon(count);
    for (int i = 0; i < count; ++i) polygon[i] = {static_cast<double>(points[i].x), static_cast<double>(points[i].y)};
    const double left = m_bounds.left, top = m_bounds.top, right = m_bounds.right - 1, bottom = m_bounds.bottom - 1;
    auto clipBy = [&](auto inside, auto cross) {
        std::vector<PointF> out;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const PointF& a = polygon[i];
            const PointF& b = polygon[(i + 1) % polygon.size()];
            const bool inA = inside(a), inB = inside(b);
            if (inA) out.push_back(a);
            if (inA != inB) out.push_back(cross(a, b));
        }
        polygon = std::move(out);
    };
    auto atX = [](const PointF& a, const PointF& b, double x) {
        return PointF{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
    };
    auto atY = [](const PointF& a, const PointF& b, double y) {
        return PointF{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
    };
    clipBy([&](const PointF& p) { return p.x >= left; }, [&](auto a, auto b) { return atX(a, b, left); });
    clipBy([&](const PointF& p) { return p.x <= right; }, [&](auto a, auto b) { return atX(a, b, right); });
    clipBy([&](const PointF& p) { return p.y >= top; }, [&](auto a, auto b) { return atY(a, b, top); });
    clipBy([&](const PointF& p) { return p.y <= bottom; }, [&](auto a, auto b) { return atY(a, b, bottom); });
    if (polygon.size() < 3) return;
    std::vector<POINT> device(polygon.size());
    for (size_t i = 0; i < polygon.size(); ++i) {
        device[i] = {RoundAway(polygon[i].x), RoundAway(polygon[i].y)};
        MapVertex(&device[i]);
    }
    ::Polygon(GetHdc(), device.data(), static_cast<int>(device.size()));
}

void CDCDrawable::FillHalftone(const RECT& rect, OLE_COLOR color) {
    if (m_noColor) return;
    RECT r = rect;
    LPtoDP(&r);
    HDC dc = GetHdc();
    const CDPen kept = m_pen;
    SelectPenWithAlt(kHalftonePen, 0xFFFFFF, 0);
    const COLORREF text = GetTextColor(dc), back = GetBkColor(dc);
    SetTextColor(dc, 0);
    SetBkColor(dc, 0xFFFFFF);
    PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, kPatAnd);
    SetTextColor(dc, m_resolver->Resolve(color));
    SetBkColor(dc, 0);
    PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, kPatOr);
    SetTextColor(dc, text);
    SetBkColor(dc, back);
    SelectPen(kept);
}

void CDCDrawable::DrawPixel(int x, int y) {
    if (m_noColor) {
        MoveTo(x, y);
        return;
    }
    m_position = {x, y};
    POINT device{x, y};
    MapVertex(&device);
    HDC dc = GetHdc();
    // Zoomed, the pixel covers its device pixels, as the strips and fills beside it do.
    if (m_zoomed) {
        PaintCells(x, y, x + 1, y + 1, PatRop());
    } else {
        MoveToEx(dc, device.x, device.y, nullptr);
        ::LineTo(dc, device.x + 1, device.y);
    }
    MoveToEx(dc, device.x, device.y, nullptr);
}

void CDCDrawable::GetTextExtent(SIZE* out, const char* text) {
    const std::wstring wide = WideFromUtf8(text);
    const int length = static_cast<int>(wide.size());
    SIZE size{};
    if (GetTextExtentPoint32W(GetHdc(), wide.c_str(), length, &size)) {
        DPtoLPSize(&size);
    } else {
        HDC screen = ::GetDC(nullptr);
        GetTextExtentPoint32W(screen, wide.c_str(), length, &size);
        ::ReleaseDC(nullptr, screen);
    }
    const double angle = m_textAngleOverride ? m_textAngle : 0;
    if (angle == 90 || angle == 270) std::swap(size.cx, size.cy);
    *out = size;
}

void CDCDrawable::TextOut(const RECT& rect, const char* text, CRotatedTextCache* cache) {
    if (m_noColor) return;
    HDC dc = GetHdc();
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, 0);
    const double angle = m_textAngleOverride ? m_textAngle : 0;
    RECT r = rect;
    LPtoDP(&r);
    const std::wstring wide = WideFromUtf8(text);
    const int length = static_cast<int>(wide.size());
    if (angle == 0 || !cache) {
        ::TextOutW(dc, r.left, r.top, wide.c_str(), length);
        return;
    }
    const bool quarter = angle == 90;  // counter-clockwise; every other angle is drawn at 270
    HDC memory = CreateCompatibleDC(nullptr);
    if (!memory) return;
    HFONT font = static_cast<HFONT>(GetCurrentObject(dc, OBJ_FONT));
    HGDIOBJ oldFont = SelectObject(memory, font);
    SIZE extent{};  // of the text as written, before the turn
    GetTextExtentPoint32W(memory, wide.c_str(), length, &extent);
    const LONG w = extent.cx, h = extent.cy, s = std::max(w, h);
    const double drawnAngle = quarter ? 90.0 : 270.0;
    const bool reuse = cache->m_created && cache->m_extent.cx == w && cache->m_extent.cy == h &&
                       cache->m_text == text && cache->m_angle == drawnAngle;
    HGDIOBJ oldBitmap = nullptr;
    if (!reuse) {
        if (cache->m_created && cache->m_bitmap) DeleteObject(cache->m_bitmap);
        cache->m_bitmap = s > 0 ? CreateBitmap(2 * s, s, 1, 1, nullptr) : nullptr;
        cache->m_created = cache->m_bitmap != nullptr;
        if (!cache->m_bitmap) {
            SelectObject(memory, oldFont);
            DeleteDC(memory);
            return;
        }
        oldBitmap = SelectObject(memory, cache->m_bitmap);
        RECT square{0, 0, 2 * s, s};
        ::FillRect(memory, &square, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetTextColor(memory, 0);
        SetBkColor(memory, 0xFFFFFF);
        SetBkMode(memory, TRANSPARENT);
        ::TextOutW(memory, 0, 0, wide.c_str(), length);
        // Turned into the right half: h wide and w high.
        for (LONG y = 0; y < h; ++y)
            for (LONG x = 0; x < w; ++x) {
                const COLORREF pixel = GetPixel(memory, x, y);
                const LONG tx = quarter ? y : h - 1 - y;
                const LONG ty = quarter ? w - 1 - x : x;
                SetPixel(memory, s + tx, ty, pixel);
            }
        cache->m_extent = {w, h};
        cache->m_text = text;
        cache->m_angle = drawnAngle;
    } else {
        oldBitmap = SelectObject(memory, cache->m_bitmap);
    }
    const COLORREF oldText = GetTextColor(dc), oldBack = GetBkColor(dc);
    SetTextColor(dc, 0);
    SetBkColor(dc, 0xFFFFFF);
    StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, s, 0, h, w, kSourceAnd);
    if (m_directDevice) {
        SetTextColor(dc, m_textColor);
        SetBkColor(dc, 0);
        StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, s, 0, h, w, kSourcePaint);
    }
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    SelectObject(memory, oldBitmap);
    SelectObject(memory, oldFont);
    DeleteDC(memory);
}
