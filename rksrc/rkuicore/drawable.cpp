/*
 * Keeps the mapping between logical and device coordinates and works out the colours for drawing.
 * SetMapping derives the scales and two flags from a pair of rectangles, and the conversions read
 * those to choose between no work, a plain shift and scaling. Colours pass through a resolver that
 * caches system colours, and GetShades derives a light and a dark shade from the result. The
 * drawing itself goes to the virtual pen and frame methods of derived classes.
 */
#include "rksrc/rkuicore/drawable.h"

#include <cmath>

#include "platform/control/ole_control.h"
#include "rksrc/rkuicore/color_arithmetic.h"

using namespace rkui;

RK_IMPLEMENT_ABSTRACT(CDrawable, CRkObject, "CDrawable")

namespace {
constexpr OLE_COLOR kHighByteMask = 0xFF000000;
constexpr OLE_COLOR kRgbMask = 0x00FFFFFF;
constexpr int kLowDepthShadeDepth = 4;  // 16 colours: fixed grey shades
constexpr COLORREF kLowDepthLight = 0xE4E4E4;
constexpr COLORREF kLowDepthDark = 0x666666;
constexpr int kFullLuminance = 240;

// Rows of the marching-ants pattern at phase 0: a diagonal band four bits wide.
constexpr uint8_t kAntsRows[8] = {0xF0, 0xE1, 0xC3, 0x87, 0x0F, 0x1E, 0x3C, 0x78};
}  // namespace

COLORREF* CRkColorResolver::ResolveSysColor(COLORREF* out, int index) {
    // An index outside the table is not looked up; its low 24 bits are returned as a colour.
    if (index < 0 || index >= kSysColorCount) return &(*out = static_cast<COLORREF>(index) & kRgbMask);
    COLORREF& entry = m_cache[index];
    // Stored entries are masked to 24 bits, so the marker, which has a bit above them, cannot be
    // mistaken for a colour.
    if (entry == kUnresolved) {
        OLE_COLOR value = index == COLOR_WINDOW && m_control ? m_control->AmbientBackColor() : GetSysColor(index);
        // The container may answer with a system colour reference instead of RGB, which takes one
        // more lookup.
        if ((value & kHighByteMask) == kSysColorFlag) value = GetSysColor(static_cast<int>(value & kRgbMask));
        entry = value & kRgbMask;
    }
    return &(*out = entry);
}

// A flagged value with low bits 5 is looked up as system colour 5. Others, including a flagged
// index past the table, are cut to their low 24 bits: 0x02FF0000 gives 0x00FF0000.
COLORREF* CRkColorResolver::Resolve(COLORREF* out, OLE_COLOR color) {
    if ((color & kHighByteMask) == kSysColorFlag && (color & kRgbMask) < static_cast<OLE_COLOR>(kSysColorCount))
        return ResolveSysColor(out, static_cast<int>(color & kRgbMask));
    return &(*out = color & kRgbMask);
}

// A resolver passed in is borrowed and must outlive the drawable; one made here is deleted by the
// destructor.
CDrawable::CDrawable(CRkColorResolver* resolver) : m_resolver(resolver) {
    if (!m_resolver) {
        m_resolver = new CRkColorResolver();
        m_ownResolver = TRUE;
    }
}

CDrawable::~CDrawable() {
    if (m_ownResolver) delete m_resolver;
}

void CDrawable::SelectPenWithAlt(const CDPen& pen, OLE_COLOR altColor, OLE_COLOR altBackColor) {
    CDPen copy = pen;
    copy.altColor = altColor;
    copy.altBackColor = altBackColor;
    SelectPen(copy);
}

void CDrawable::SelectShade(const OLE_COLOR& color, BOOL light) {
    if (color == kNoColor) {
        SetPenColor(kNoColor, 0);
        return;
    }
    OLE_COLOR lightShade, darkShade;
    GetShades(color, &lightShade, &darkShade);
    SetPenColor(light ? lightShade : darkShade, 0);
}

// Either output may be null. No colour gives no colour for both shades, so callers can pass it
// through untested.
void CDrawable::GetShades(OLE_COLOR color, OLE_COLOR* light, OLE_COLOR* dark) {
    OLE_COLOR lightShade, darkShade;
    if (color == kNoColor) {
        lightShade = darkShade = kNoColor;
    } else if (color == kButtonFace) {
        // These are system colour references, still to be resolved when a pen uses them.
        lightShade = kButtonHighlight;
        darkShade = kButtonShadow;
    } else {
        const COLORREF rgb = m_resolver->Resolve(color);
        if (m_colorDepth == kLowDepthShadeDepth) {
            lightShade = kLowDepthLight;
            darkShade = kLowDepthDark;
        } else if (m_colorDepth < 0 || (m_colorDepth >= 1 && m_colorDepth <= 3)) {
            lightShade = darkShade = 0;
        } else {
            // The light shade lies halfway to full luminance and the dark one at half: 120 gives
            // 180 and 60.
            const int luminance = RgbToLuminance(rgb);
            Color shade = rgb;
            SetColorLuminance(&shade, luminance + RoundDiv(kFullLuminance - luminance, 2));
            lightShade = shade;
            // SetColorLuminance changes its argument, so the dark shade starts again from the
            // original colour.
            shade = rgb;
            SetColorLuminance(&shade, RoundDiv(luminance, 2));
            darkShade = shade;
        }
    }
    if (light) *light = lightShade;
    if (dark) *dark = darkShade;
}

void CDrawable::SetMapping(const RECT& logical, const RECT& device) {
    m_logical = logical;
    m_device = device;
    auto scale = [](LONG deviceSize, LONG logicalSize) {
        // 300 device units over 200 logical give 1.5, while 100 over 200 are raised to 1. An empty
        // logical side also ends at 1, so DPtoLP never divides by zero.
        const float value = logicalSize == 0 ? 0.0f : static_cast<float>(deviceSize) / static_cast<float>(logicalSize);
        return value < 1.0f ? 1.0f : value;  // never zooms out
    };
    m_xScale = scale(device.right - device.left, logical.right - logical.left);
    m_yScale = scale(device.bottom - device.top, logical.bottom - logical.top);
    m_zoomed = m_xScale != 1.0f || m_yScale != 1.0f;
    // Equal sizes at different positions are neither zoomed nor identity: points are then just
    // shifted.
    m_identity = EqualRect(&logical, &device);
}

void CDrawable::GetMapping(RECT* logical, RECT* device) {
    if (logical) *logical = m_logical;
    if (device) *device = m_device;
}

void CDrawable::DrawMarchingAnts(const RECT& rect, int phase) {
    CDPen pen = CDPenWithColor(kWindowText, 0);
    // Brings a negative phase into 0 to 7 as well: -1 becomes 7.
    const int shift = ((phase % 8) + 8) % 8;
    // At phase 1 row 0 takes the last pattern row and row 1 the first, so the band moves down one
    // row per step.
    for (int row = 0; row < 8; ++row) pen.SetPatternRow(row, kAntsRows[(row - shift + 8) % 8]);
    pen.solid = 0;
    SelectPen(pen);
    FrameRect(rect);
}

void CDrawable::LPtoDP(POINT* point) const {
    if (m_identity) return;
    const LONG dx = point->x - m_logical.left, dy = point->y - m_logical.top;
    if (m_zoomed) {
        // The offset is truncated toward zero before the origin is added: at 1.5, an offset of 3
        // lands on 4.
        point->x = m_device.left + static_cast<LONG>(std::trunc(static_cast<float>(dx) * m_xScale));
        point->y = m_device.top + static_cast<LONG>(std::trunc(static_cast<float>(dy) * m_yScale));
    } else {
        point->x = m_device.left + dx;
        point->y = m_device.top + dy;
    }
}

void CDrawable::LPtoDP(RECT* rect) const {
    LPtoDP(reinterpret_cast<POINT*>(&rect->left));
    LPtoDP(reinterpret_cast<POINT*>(&rect->right));
}

// Maps the last unit inside instead of the far edge. At scale 2, 0 to 3 becomes 0 to 5, where
// LPtoDP gives 0 to 6.
void CDrawable::LPtoDPInclusive(RECT* rect) const {
    POINT topLeft{rect->left, rect->top}, last{rect->right - 1, rect->bottom - 1};
    LPtoDP(&topLeft);
    LPtoDP(&last);
    *rect = {topLeft.x, topLeft.y, last.x + 1, last.y + 1};
}

void CDrawable::DPtoLP(RECT* rect) const {
    if (m_identity) return;
    auto x = [this](LONG v) {
        return static_cast<LONG>(std::trunc(static_cast<float>(v - m_device.left) / m_xScale + m_logical.left));
    };
    auto y = [this](LONG v) {
        return static_cast<LONG>(std::trunc(static_cast<float>(v - m_device.top) / m_yScale + m_logical.top));
    };
    *rect = {x(rect->left), y(rect->top), x(rect->right), y(rect->bottom)};
}

void CDrawable::DPtoLPCovering(RECT* rect) const {
    const RECT device = *rect;
    DPtoLP(rect);
    // DPtoLP truncates, so the far edges can come back one unit short of the device's.
    for (int i = 0; i < 2; ++i) {
        // At 1.5 with both origins 0, a device edge of 4 comes back as 2, which maps to 3 and
        // falls short; raised to 3 it maps to 4 and stays.
        POINT corner{rect->right, rect->bottom};
        LPtoDP(&corner);
        if (corner.x < device.right) ++rect->right;
        if (corner.y < device.bottom) ++rect->bottom;
    }
}

void CDrawable::DPtoLPSize(SIZE* size) const {
    if (m_identity) return;
    RECT rect{0, 0, size->cx, size->cy};
    DPtoLP(&rect);
    *size = {rect.right - rect.left, rect.bottom - rect.top};
}

// The size does not change, so the scales and the zoom flag still hold; just the identity flag can
// turn.
void CDrawable::OffsetLogicalRect(int dx, int dy) {
    OffsetRect(&m_logical, dx, dy);
    m_identity = EqualRect(&m_logical, &m_device);
}
