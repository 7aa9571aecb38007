/*
 * Wraps a Windows device context so that pens, brushes, colours, fonts, clipping and bounds are
 * selected through records of what is already in place, which saves needless GDI calls. The thread
 * state hands out one active drawable per thread and adds a reference when a second request comes
 * during a paint. Bind puts a context into a known state and Unbind gives it back with its
 * original objects, so the two must stay paired around any change of context. Offscreen drawing
 * uses that pair to move to a memory bitmap and back, with EndOffscreen copying the result to the
 * target. Pens and solid brushes belong to thread caches that outlive the drawables, while pattern
 * brushes belong to the drawable. Half shading works through a single bitmap shared by the threads
 * under a lock.
 */
#include "rksrc/rkuicore/dc_drawable.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/automation/exceptions.h"
#include "platform/automation/thread_slot.h"
#include "platform/control/ole_control.h"
#include "rksrc/rkuicore/color_arithmetic.h"
#include "rksrc/rkuicore/font_object.h"

using namespace rkui;

RK_IMPLEMENT_ABSTRACT(CDCDrawable, CDrawable, "CDCDrawable")

namespace {

// A pen's width through a zoom: as wide as the widest device span of its logical width, so that the
// outlines a shape draws one logical pixel apart (rings, bevel arcs) leave no device pixel between them.
int ZoomedPenWidth(int width, float scale) {
    // The small subtraction keeps a product that should be whole from being rounded up by float
    // error. Width 1 at scale 1.5 gives 2, and width 2 gives 2.9999, so 3 rather than a possible
    // 4.
    return static_cast<int>(std::ceil(static_cast<float>(width) * scale - 1e-4f));
}

constexpr size_t kCacheLimit = 100;  // a cache holding more than this is emptied before it grows
// The share of the original colour that survives dimming; the rest comes from the face colour.
constexpr float kDimWeight = 0.7f;
constexpr int kRasterOps[] = {R2_COPYPEN,    R2_MERGEPEN,    R2_XORPEN,    R2_MASKNOTPEN,
                              R2_NOTCOPYPEN, R2_MERGENOTPEN, R2_NOTXORPEN, R2_MASKPEN};
constexpr int kFillModes[] = {ALTERNATE, WINDING};
constexpr int kPatternSize = 8;
constexpr LONG kHalftoneStart = 512;

// Modes 0 to 7 index the table; a value outside that range passes through as a GDI raster code, so
// R2_COPYPEN (13) can be given directly.
int RasterOpOf(int mode) { return mode >= 0 && mode < 8 ? kRasterOps[mode] : mode; }
int FillModeOf(int mode) { return mode >= 0 && mode < 2 ? kFillModes[mode] : mode; }

// Width is in device pixels, after zooming, so the same logical pen at two zooms can take two
// entries.
struct PenEntry {
    int style;
    int width;
    HPEN pen;
};

// The thread's pens by resolved colour, then style and device width.
struct PenCache {
    std::unordered_map<COLORREF, std::vector<PenEntry>> map;
    HPEN recent = nullptr;
    size_t count = 0;
    PenCache() = default;
    PenCache(const PenCache&) = delete;
    PenCache& operator=(const PenCache&) = delete;
    ~PenCache() { DeleteAll(nullptr); }
    // Deletes every pen but `keep`, which stays cached under its colour.
    void DeleteAll(HPEN keep) {
        // Survivors go into a fresh map, so references into the old map or its lists are invalid
        // after this call.
        std::unordered_map<COLORREF, std::vector<PenEntry>> kept;
        for (auto& [color, list] : map)
            for (const PenEntry& entry : list) {
                if (entry.pen == keep)
                    kept[color].push_back(entry);
                else
                    DeleteObject(entry.pen);
            }
        map = std::move(kept);
        // A keep pen that was not found leaves the map empty, and the count then falls to 0.
        count = keep && !map.empty() ? 1 : 0;
    }
};

// Solid brushes by resolved colour. They are selected into drawables as not owned, so their
// deletion happens here and not in SelectBrushHandle.
struct BrushCache {
    std::unordered_map<COLORREF, HBRUSH> map;
    HBRUSH recent = nullptr;
    BrushCache() = default;
    BrushCache(const BrushCache&) = delete;
    BrushCache& operator=(const BrushCache&) = delete;
    ~BrushCache() { DeleteAll(nullptr); }
    void DeleteAll(HBRUSH keep) {
        for (auto it = map.begin(); it != map.end();) {
            if (it->second == keep) {
                ++it;
            } else {
                DeleteObject(it->second);
                it = map.erase(it);
            }
        }
    }
};

const ThreadSlot<CDrawableThreadState> s_threadState;
const ThreadSlot<PenCache> s_penCache;
const ThreadSlot<BrushCache> s_brushCache;

// The bitmap that half-shading works in, shared by every thread and only ever grown.
struct HalftoneBitmap {
    std::mutex lock;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HBITMAP replaced = nullptr;
    uint32_t* bits = nullptr;
    LONG width = kHalftoneStart, height = kHalftoneStart;
    HalftoneBitmap() = default;
    HalftoneBitmap(const HalftoneBitmap&) = delete;
    HalftoneBitmap& operator=(const HalftoneBitmap&) = delete;
    ~HalftoneBitmap() { Free(); }
    // The bitmap is swapped out of its context first, because GDI does not delete a bitmap that is
    // still selected. The width and height stay, so the next Ensure starts from the size reached
    // so far.
    void Free() {
        if (dc && replaced) SelectObject(dc, replaced);
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
        dc = nullptr;
        bitmap = replaced = nullptr;
        bits = nullptr;
    }
    // Guarantees at least w by h pixels, or returns false with nothing allocated. Growth takes the
    // larger of old and new on each axis, so 512 x 512 asked for 600 x 100 becomes 600 x 512. Old
    // pixels are lost, so the caller must fill the area afterwards and must hold the lock
    // throughout.
    bool Ensure(LONG w, LONG h) {
        if (bitmap && w <= width && h <= height) return true;
        const LONG newWidth = std::max(width, w), newHeight = std::max(height, h);
        Free();
        dc = CreateCompatibleDC(nullptr);
        if (!dc) return false;
        BITMAPV4HEADER header{};
        header.bV4Size = sizeof(header);
        header.bV4Width = newWidth;
        header.bV4Height = newHeight;  // bottom-up
        header.bV4Planes = 1;
        header.bV4BitCount = 32;
        header.bV4V4Compression = BI_BITFIELDS;
        header.bV4RedMask = 0x00FF0000;
        header.bV4GreenMask = 0x0000FF00;
        header.bV4BlueMask = 0x000000FF;
        header.bV4AlphaMask = 0xFF000000;
        void* pixels = nullptr;
        bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &pixels, nullptr, 0);
        if (!bitmap) {
            Free();
            return false;
        }
        // With 32 bits per pixel the rows have no padding, so row r starts at bits + r * width.
        bits = static_cast<uint32_t*>(pixels);
        replaced = static_cast<HBITMAP>(SelectObject(dc, bitmap));
        width = newWidth;
        height = newHeight;
        return true;
    }
};

HalftoneBitmap& Halftone() {
    static HalftoneBitmap bitmap;
    return bitmap;
}

bool IsMetafileType(DWORD type) {
    return type == OBJ_METAFILE || type == OBJ_METADC || type == OBJ_ENHMETAFILE || type == OBJ_ENHMETADC;
}

}  // namespace

size_t CachedPenCount() {
    const PenCache* cache = s_penCache.Peek();
    if (!cache) return 0;
    size_t count = 0;
    for (const auto& [color, list] : cache->map) count += list.size();
    return count;
}

size_t CachedBrushCount() {
    const BrushCache* cache = s_brushCache.Peek();
    return cache ? cache->map.size() : 0;
}

// The most recent pen and brush are spared because they may still be selected into a live context.
void EmptyDrawingCaches() {
    if (PenCache* pens = s_penCache.Peek()) pens->DeleteAll(pens->recent);
    if (BrushCache* brushes = s_brushCache.Peek()) brushes->DeleteAll(brushes->recent);
}

CRotatedTextCache::~CRotatedTextCache() {
    // m_created marks the bitmap as owned here; a bitmap set without it is left alone.
    if (m_created && m_bitmap) DeleteObject(m_bitmap);
}

// ---- Obtaining a drawable ----

CDrawableThreadState& CDrawableThreadState::Get() { return s_threadState.Get(); }

// When a drawable is already active it is shared as it stands, and the window, client and bounds
// arguments are ignored. A new one falls back to the client rectangle as its bounds, even for a
// whole-window context.
CDCDrawable* CDrawableThreadState::GetForWindow(HWND window, BOOL client, const RECT* bounds) {
    if (m_drawable) {
        m_drawable->AddRef();
        return m_drawable;
    }
    if (!IsWindow(window)) return nullptr;
    HDC dc = client ? ::GetDC(window) : ::GetWindowDC(window);
    if (!dc) return nullptr;
    RECT clientRect;
    ::GetClientRect(window, &clientRect);
    auto* drawable =
        new CDCDrawable(new CDC(dc), CDCDrawable::Ownership::kWindowDC, window, nullptr, bounds ? bounds : &clientRect);
    return drawable;
}

// A shared drawable keeps its own resolver, bounds and area; the arguments apply to a newly made
// one.
CDCDrawable* CDrawableThreadState::GetForDC(HDC dc, CRkColorResolver* resolver, const RECT* bounds, const RECT* area) {
    if (m_drawable) {
        m_drawable->AddRef();
        return m_drawable;
    }
    auto* drawable = new CDCDrawable(new CDC(dc), CDCDrawable::Ownership::kWrapped, nullptr, resolver, bounds);
    if (area) drawable->SetArea(*area);
    return drawable;
}

CDCDrawable* CDrawableThreadState::GetForCDC(CDC* dc, CRkColorResolver* resolver, const RECT* bounds,
                                             const RECT* area) {
    if (m_drawable) {
        m_drawable->AddRef();
        return m_drawable;
    }
    auto* drawable = new CDCDrawable(dc, CDCDrawable::Ownership::kBorrowed, nullptr, resolver, bounds);
    if (area) drawable->SetArea(*area);
    return drawable;
}

// ---- Construction and binding ----

CDCDrawable::CDCDrawable(CDC* dc, Ownership ownership, HWND window, CRkColorResolver* resolver, const RECT* bounds)
    : CDrawable(resolver), m_ownership(ownership), m_window(window), m_points(501) {
    m_textAngleOverride = FALSE;
    // The first drawable on the thread becomes the active one. One constructed while another is
    // active works normally but does not take its place.
    CDrawableThreadState& state = s_threadState.Get();
    if (!state.m_drawable) {
        state.m_drawable = this;
        state.m_dc = dc;
    }
    Bind(dc, bounds);
}

CDCDrawable::~CDCDrawable() {
    if (m_offscreenDC) {  // offscreen drawing left open: finish it on the target
        // Forcing the depth to 1 makes the single EndOffscreen call reach zero and copy the
        // bitmap, however deeply the calls were nested.
        m_offscreenDepth = 1;
        EndOffscreen();
    }
    // Unbind clears m_dc, so the pointer is kept for the release below. The originals must be back
    // in the context before it is released.
    CDC* dc = m_dc;
    Unbind();
    if (dc) {
        switch (m_ownership) {
            case Ownership::kWrapped:
                delete dc;
                break;
            case Ownership::kWindowDC:
                ::ReleaseDC(m_window, dc->GetSafeHdc());
                delete dc;
                break;
            case Ownership::kBorrowed:
                break;
        }
    }
    CDrawableThreadState& state = s_threadState.Get();
    if (state.m_drawable == this) {
        state.m_drawable = nullptr;
        state.m_dc = nullptr;
    }
    // Windows copies a region when it is selected for clipping, so this handle remained the
    // drawable's own.
    if (m_clipRegion) DeleteObject(m_clipRegion);
}

// Expects the previous context to be unbound already, because clearing m_originalsSaved forgets
// any originals still held. Null bounds leave m_bounds and the clipping as they were.
void CDCDrawable::Bind(CDC* dc, const RECT* bounds) {
    m_dc = dc;
    HDC hdc = dc->GetSafeHdc();
    m_colorDepth = GetDeviceCaps(hdc, PLANES) * GetDeviceCaps(hdc, BITSPIXEL);
    const DWORD type = GetObjectType(hdc);
    m_directDevice = !IsMetafileType(type);
    m_memoryDC = type == OBJ_MEMDC;
    // Also true for a context whose technology is a metafile though its object type is not, so it
    // can be set while m_directDevice is set as well.
    m_metafileTechnology = GetDeviceCaps(hdc, TECHNOLOGY) == DT_METAFILE || !m_directDevice;
    m_originalsSaved = FALSE;
    m_useAltColors = FALSE;
    ResetState();
    if (bounds) SetBounds(*bounds);
}

void CDCDrawable::Unbind() {
    if (!m_dc) return;
    HDC hdc = m_dc->GetSafeHdc();
    // Selecting the stock objects here first deselects the cached pen and deletes an owned pattern
    // brush; the originals then replace the stock ones.
    ResetState();
    if (m_originalsSaved) {
        SelectObject(hdc, m_originalBrush);
        SelectObject(hdc, m_originalPen);
        m_originalsSaved = FALSE;
    }
    m_brush = nullptr;
    m_gdiPen = nullptr;
    // Skipped for metafiles, where SetBounds does not select a clip region either.
    if (!m_metafileTechnology) SelectClipRgn(hdc, nullptr);
    m_dc = nullptr;
}

// Selects a brush, remembering the context's own the first time, and deletes the previous one when owned.
void CDCDrawable::SelectBrushHandle(HBRUSH brush, BOOL owned) {
    HGDIOBJ previous = SelectObject(m_dc->GetSafeHdc(), brush);
    // The selection failed, so the old brush is still in place and the records stay true. An owned
    // new brush has no other holder and is deleted.
    if (!previous) {
        if (owned) DeleteObject(brush);
        return;
    }
    // One flag covers both objects, so the pen is saved along with the brush even though only the
    // brush changes here.
    if (!m_originalsSaved) {
        m_originalBrush = static_cast<HBRUSH>(previous);
        m_originalPen = static_cast<HPEN>(GetCurrentObject(m_dc->GetSafeHdc(), OBJ_PEN));
        m_originalsSaved = TRUE;
    }
    // Done after the new brush is selected, since the old one must be out of the context before it
    // is deleted. The inequality protects a brush that is selected again.
    if (m_brushOwned && m_brush && m_brush != brush) DeleteObject(m_brush);
    m_brush = brush;
    m_brushOwned = owned;
}

// The colour, pen and brush records are reset together with the context, because SelectPen skips
// the GDI calls whose values match them.
void CDCDrawable::ResetState() {
    if (!m_dc) return;
    HDC hdc = m_dc->GetSafeHdc();
    m_noColor = FALSE;
    SetBkMode(hdc, TRANSPARENT);
    SetTextAlign(hdc, 0);
    m_textColor = 0;
    m_backColor = 0xFFFFFF;
    SetTextColor(hdc, m_textColor);
    SetBkColor(hdc, m_backColor);
    SelectBrushHandle(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), FALSE);
    SelectObject(hdc, GetStockObject(BLACK_PEN));
    m_gdiPen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    m_pen = CDPen();
    SetROP2(hdc, R2_COPYPEN);
    SetPolyFillMode(hdc, ALTERNATE);
    MoveToEx(hdc, m_position.x, m_position.y, nullptr);
    SelectFontInto(m_dc, nullptr);
}

// ---- Pens and colours ----

void CDCDrawable::SetMapMode(int mode) { ::SetMapMode(m_dc->GetSafeHdc(), mode); }

void CDCDrawable::SetPenColor(OLE_COLOR color, OLE_COLOR altColor) {
    // kNoColor is a marker rather than a colour, so it is passed on without resolving or blending.
    if (m_dimmed && color != kNoColor) {
        COLORREF rgb = m_resolver->Resolve(color);
        BlendWithFace(kDimWeight, &rgb);
        color = rgb;
    }
    m_scratchPen.color = color;
    SelectPenWithAlt(m_scratchPen, altColor, 0xFFFFFF);
}

int CDCDrawable::DeviceWidth() const {
    // Width 0 stands for one device pixel at any zoom.
    if (m_pen.width == 0) return 1;
    return m_zoomed ? ZoomedPenWidth(m_pen.width, m_xScale) : m_pen.width;
}

void CDCDrawable::SelectPen(const CDPen& pen) {
    if (!m_dc) return;
    HDC hdc = m_dc->GetSafeHdc();
    // This refers to m_pen itself, so the old values can be compared only until m_pen is assigned
    // at the end.
    const CDPen& old = m_pen;
    if (pen.color == old.color && pen.backColor == old.backColor && pen.pattern[0] == old.pattern[0] &&
        pen.pattern[1] == old.pattern[1] && pen.width == old.width && pen.rasterMode == old.rasterMode &&
        pen.penStyle == old.penStyle && pen.fillMode == old.fillMode && pen.solid == old.solid)
        return;
    m_noColor = pen.color == kNoColor;

    // The colours in use, resolved; exclusive-or modes draw white on black whatever the record says.
    OLE_COLOR color = m_useAltColors ? pen.altColor : pen.color;
    OLE_COLOR backColor = m_useAltColors ? pen.altBackColor : pen.backColor;
    COLORREF text = color == kNoColor ? 0 : m_resolver->Resolve(color);
    COLORREF back = backColor == kNoColor ? 0xFFFFFF : m_resolver->Resolve(backColor);
    if (pen.rasterMode == kRasterXor || pen.rasterMode == kRasterNotXor) {
        text = 0xFFFFFF;
        back = 0;
    } else if (pen.rasterMode == kRasterMerge) {
        back = 0;
    }
    if (m_dimmed) BlendWithFace(kDimWeight, &text);
    // Remembered before m_textColor is overwritten, because the solid brush below depends on the
    // same colour.
    const bool textChanged = text != m_textColor;
    if (textChanged) {
        SetTextColor(hdc, text);
        m_textColor = text;
    }
    if (back != m_backColor) {
        SetBkColor(hdc, back);
        m_backColor = back;
    }

    // Brush.
    const bool hadPattern = !old.solid;
    if (!pen.solid) {
        // Owned means a pattern brush here, so a stock or cached brush also leads to a rebuild. A
        // colour change alone does not, since a monochrome pattern brush takes its two colours
        // from the context when it paints.
        if (!m_brush || !m_brushOwned || pen.pattern[0] != old.pattern[0] || pen.pattern[1] != old.pattern[1] ||
            old.solid) {
            WORD rows[kPatternSize];
            // In a monochrome pattern brush a 0 bit paints the text colour and a 1 bit the
            // background colour. The rows are inverted so that set pattern bits get the text
            // colour: 0xF0 becomes 0x0F.
            for (int row = 0; row < kPatternSize; ++row)
                rows[row] = static_cast<WORD>(~pen.PatternRow(row) & 0xFF);  // each row padded to 16 bits
            if (HBITMAP bitmap = CreateBitmap(kPatternSize, kPatternSize, 1, 1, rows)) {
                HBRUSH brush = CreatePatternBrush(bitmap);
                // The brush keeps its own copy of the pattern, so the bitmap can go at once.
                DeleteObject(bitmap);
                if (brush) SelectBrushHandle(brush, TRUE);
            }
        }
    } else if (!m_brush || hadPattern || textChanged || m_brushOwned) {
        HBRUSH brush = nullptr;
        if (pen.color == 0xFFFFFF) {
            brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        } else {
            BrushCache& cache = s_brushCache.Get();
            if (auto found = cache.map.find(text); found != cache.map.end()) {
                brush = found->second;
            } else if ((brush = CreateSolidBrush(text)) != nullptr) {
                // Trimming comes before the insertion so that the new brush is not swept away. At
                // 101 entries the cache drops to the recent brush, and the insertion makes it 2.
                if (cache.map.size() > kCacheLimit) cache.DeleteAll(cache.recent);
                cache.map[text] = brush;
            }
            if (brush) cache.recent = brush;
        }
        // Not owned, because the brush is a stock object or belongs to the cache and may serve
        // other drawables on the thread.
        if (brush) SelectBrushHandle(brush, FALSE);
    }

    // Pen.
    const int deviceWidth = pen.width == 0 ? 1 : m_zoomed ? ZoomedPenWidth(pen.width, m_xScale) : pen.width;
    PenCache& pens = s_penCache.Get();
    HPEN gdiPen = nullptr;
    auto& list = pens.map[text];
    for (const PenEntry& entry : list)
        if (entry.style == pen.penStyle && entry.width == deviceWidth) gdiPen = entry.pen;
    if (!gdiPen) {
        gdiPen = CreatePen(pen.penStyle, deviceWidth, text);
        if (!gdiPen) throw CMemoryException();
        // DeleteAll replaces the map, which leaves `list` dangling; the line below therefore looks
        // the colour up again. The recent pen is kept because it may still be selected.
        if (pens.count > kCacheLimit) pens.DeleteAll(pens.recent);
        pens.map[text].push_back({pen.penStyle, deviceWidth, gdiPen});
        ++pens.count;
    }
    pens.recent = gdiPen;
    if (gdiPen != m_gdiPen) {
        // Reached with nothing saved when no brush selection has recorded the originals for this
        // context.
        if (!m_originalsSaved) {
            m_originalBrush = static_cast<HBRUSH>(GetCurrentObject(hdc, OBJ_BRUSH));
            m_originalPen = static_cast<HPEN>(GetCurrentObject(hdc, OBJ_PEN));
            m_originalsSaved = TRUE;
        }
        SelectObject(hdc, gdiPen);
        m_gdiPen = gdiPen;
    }

    if (pen.rasterMode != old.rasterMode) SetROP2(hdc, RasterOpOf(pen.rasterMode));
    if (pen.fillMode != old.fillMode) SetPolyFillMode(hdc, FillModeOf(pen.fillMode));
    // Stored last, since `old` is the same object and the comparisons above need its former
    // values.
    m_pen = pen;
}

// Mixes each channel as weight parts of the colour and the rest of the face colour, rounded to
// nearest. With weight 0.7, a channel of 0 over a face of 192 gives 57.6 and so 58. A channel
// equal to the face is passed through, so rounding cannot shift it.
void CDCDrawable::BlendWithFace(float weight, COLORREF* color) {
    const COLORREF face = m_resolver->Resolve(m_faceColor);
    uint8_t bytes[3];
    for (int i = 0; i < 3; ++i) {
        const int shift = 8 * (2 - i);
        const int faceByte = (face >> shift) & 0xFF, byte = (*color >> shift) & 0xFF;
        bytes[i] = static_cast<uint8_t>(
            byte == faceByte ? byte : static_cast<int>(std::trunc(faceByte * (1.0f - weight) + byte * weight + 0.5f)));
    }
    Color packed;
    PackRgb(&packed, bytes[0], bytes[1], bytes[2]);
    *color = packed;
}

void CDCDrawable::Flush() { GdiFlush(); }

// ---- Bounds and clipping ----

void CDCDrawable::SetBounds(const RECT& bounds) {
    m_bounds = bounds;
    HDC hdc = m_dc->GetSafeHdc();
    const RECT none{};
    // An all-zero rectangle means no clipping at all. Another empty one, such as {5, 5, 5, 5},
    // still clips everything away.
    if (!EqualRect(&bounds, &none)) {
        m_clip = TRUE;
        // For a metafile the bounds and the flag are recorded, but no region is selected.
        if (m_metafileTechnology) return;
        RECT device = bounds;
        // Clip regions are in device units, so the rectangle goes through the drawable's own
        // mapping and then through the context's.
        LPtoDP(&device);
        ::LPtoDP(hdc, reinterpret_cast<POINT*>(&device), 2);
        if (m_clipRegion)
            SetRectRgn(m_clipRegion, device.left, device.top, device.right, device.bottom);
        else
            m_clipRegion = CreateRectRgnIndirect(&device);
        if (m_clipRegion) SelectClipRgn(hdc, m_clipRegion);
    } else {
        m_clip = FALSE;
        if (m_metafileTechnology) return;
        SelectClipRgn(hdc, nullptr);
        if (m_clipRegion) DeleteObject(m_clipRegion);
        m_clipRegion = nullptr;
    }
}

void CDCDrawable::IntersectBounds(const RECT& area) {
    RECT bounds = area;
    // The current bounds narrow the area when clipping is on: {0, 0, 100, 100} with {50, 50, 200,
    // 200} gives {50, 50, 100, 100}. Without clipping, or with empty bounds, the area is taken
    // whole.
    if (m_clip && !IsRectEmpty(&m_bounds)) IntersectRect(&bounds, &m_bounds, &area);
    SetBounds(bounds);
}

BOOL CDCDrawable::RectVisible(const RECT& rect) {
    // Nothing is painted without a colour, so callers can skip the drawing.
    if (m_noColor) return FALSE;
    RECT device = rect;
    // Only the drawable's mapping is applied here; GDI applies the context's mapping itself,
    // unlike in SetBounds.
    LPtoDP(&device);
    return ::RectVisible(m_dc->GetSafeHdc(), &device);
}

// ---- Offscreen drawing ----

void CDCDrawable::BeginOffscreen(const RECT& area) {
    // Taken before the narrowing, so that EndOffscreen can bring back the bounds the caller had.
    const RECT savedBounds = m_bounds;
    IntersectBounds(area);
    const RECT bounds = m_bounds;
    // The depth is counted even when no bitmap is made, which keeps the matching EndOffscreen
    // balanced. In those cases drawing goes on in the current context.
    if (++m_offscreenDepth > 1 || m_offscreenDC || IsRectEmpty(&bounds)) return;
    m_savedBounds = savedBounds;
    const bool stretch = !m_directDevice && m_control != nullptr;
    // In stretch mode the bitmap is made like the control's own surface, else like the screen.
    HDC screen = nullptr, controlDC = nullptr;
    HDC reference = m_dc->GetSafeHdc();
    if (stretch) {
        if (m_control->GetSafeHwnd() || m_control->IsWindowlessActive())
            controlDC = m_control->GetControlDC(nullptr, OLEDC_PAINTBKGND);
        reference = controlDC ? controlDC : (screen = ::GetDC(nullptr));
    }
    // Run on both the failure and success paths, once the reference context is no longer needed.
    const auto releaseReference = [&] {
        if (screen) ::ReleaseDC(nullptr, screen);
        if (controlDC) m_control->ReleaseControlDC(controlDC);
        screen = controlDC = nullptr;
    };
    HDC memory = CreateCompatibleDC(reference);
    if (!memory) {
        releaseReference();
        return;
    }
    m_offscreenLogical = bounds;
    m_offscreenDevice = bounds;
    LPtoDP(&m_offscreenDevice);
    // Must come before SetMapping below, which replaces the mapping that EndOffscreen restores.
    GetMapping(&m_savedLogical, &m_savedDevice);
    const LONG width = m_offscreenDevice.right - m_offscreenDevice.left;
    const LONG height = m_offscreenDevice.bottom - m_offscreenDevice.top;
    // Made from the reference and not from the memory context, whose initial monochrome bitmap
    // would yield a monochrome one.
    HBITMAP bitmap = CreateCompatibleBitmap(reference, width, height);
    releaseReference();
    if (!bitmap) {
        DeleteDC(memory);
        return;
    }
    // The area's top left now maps to pixel 0, 0. At a plain zoom of 2, {10, 20, 110, 70} covers
    // {20, 40, 220, 140} on the target and {0, 0, 200, 100} in the bitmap.
    SetMapping(bounds, RECT{0, 0, width, height});
    m_replacedBitmap = static_cast<HBITMAP>(SelectObject(memory, bitmap));
    m_offscreenBitmap = bitmap;
    m_stretch = stretch;
    // Saved before Unbind, which clears m_dc.
    m_outerDC = m_dc;
    // The font leaves the target context here and is selected into the memory context after Bind.
    CRkFont* font = stretch ? SetFont(nullptr) : nullptr;
    Unbind();
    auto* memoryDC = new CDC(memory);
    // The new mapping must already be in place, because Bind derives the clip region from these
    // bounds.
    Bind(memoryDC, &bounds);
    m_offscreenDC = memoryDC;
    s_threadState.Get().m_dc = memoryDC;
    if (stretch) {
        SetFont(font);
        SetPenColor(m_offscreenBack, 0);
        FillRect(bounds);
    }
}

void CDCDrawable::EndOffscreen() {
    // The test keeps a surplus call from driving the depth below zero.
    if (m_offscreenDepth > 0) --m_offscreenDepth;
    if (m_offscreenDepth > 0 || !m_offscreenDC) return;
    // Restored before Bind, which maps the saved bounds to a clip region on the target.
    SetMapping(m_savedLogical, m_savedDevice);
    CRkFont* font = m_stretch ? SetFont(nullptr) : nullptr;
    CDC* memoryDC = m_offscreenDC;
    // Puts the memory context's original objects back, so no cached pen or brush is selected in it
    // when it is deleted.
    Unbind();
    m_offscreenDC = nullptr;
    Bind(m_outerDC, &m_savedBounds);  // the bounds narrowed for the offscreen area come back
    if (s_threadState.Get().m_drawable == this) s_threadState.Get().m_dc = m_outerDC;
    m_outerDC = nullptr;
    // The logical area is mapped afresh with the restored mapping to find where the bitmap goes.
    RECT target = m_offscreenLogical;
    LPtoDP(&target);
    HDC hdc = m_dc->GetSafeHdc();
    HDC memory = memoryDC->GetSafeHdc();
    const LONG width = m_offscreenDevice.right - m_offscreenDevice.left;
    const LONG height = m_offscreenDevice.bottom - m_offscreenDevice.top;
    if (m_stretch) {
        SetFont(font);
        // The whole bitmap: it has the area's device size, whatever its logical size.
        StretchBlt(hdc, target.left, target.top, target.right - target.left, target.bottom - target.top, memory, 0, 0,
                   width, height, SRCCOPY);
        m_stretch = FALSE;
    } else {
        BitBlt(hdc, target.left, target.top, target.right - target.left, target.bottom - target.top, memory, 0, 0,
               SRCCOPY);
    }
    // The bitmap must be out of the context before it is deleted.
    SelectObject(memory, m_replacedBitmap);
    DeleteObject(m_offscreenBitmap);
    m_offscreenBitmap = m_replacedBitmap = nullptr;
    DeleteDC(memory);
    delete memoryDC;
}

void CDCDrawable::LPtoDevice(RECT* out, const RECT& logical) {
    *out = logical;
    LPtoDP(out);
    // While offscreen, the mapping yields positions within the bitmap; adding the area's device
    // origin turns them into positions on the target. With an origin of (20, 40), bitmap pixel 0,
    // 0 becomes 20, 40.
    if (m_offscreenDC) OffsetRect(out, m_offscreenDevice.left, m_offscreenDevice.top);
}

void CDCDrawable::SetTextAngle(BOOL override, double degrees) {
    m_textAngleOverride = override;
    if (override) m_textAngle = degrees;
}

// Only the logical figure is scaled, so the ratio of the two carries the zoom. A font already
// selected is unaffected, because SelectFontInto reads these values when it fetches the handle.
void CDCDrawable::SetFontScale(long cyLogical, long cyHimetric) {
    m_cyHimetric = cyHimetric;
    m_cyLogical = m_zoomed ? static_cast<long>(static_cast<float>(cyLogical) * m_yScale) : cyLogical;
}

CRkFont* CDCDrawable::SetFont(CRkFont* font) {
    CRkFont* previous = m_font;
    m_font = font;
    // A new font replaces the selected one directly and leaves the saved original untouched. Null
    // puts that original back, and nothing is selected afterwards.
    SelectFontInto(font ? nullptr : m_dc, m_dc);
    return previous;
}

void CDCDrawable::SelectFontInto(CDC* restoreFrom, CDC* selectInto) {
    if (restoreFrom && m_fontsSaved) {
        SelectObject(restoreFrom->GetSafeHdc(), m_savedFont);
        m_savedFont = nullptr;
        m_fontsSaved = FALSE;
    }
    if (!selectInto || !m_font) return;
    HFONT font = m_font->GetFontHandle(m_cyLogical, m_cyHimetric);
    if (!font) return;
    HGDIOBJ replaced = SelectObject(selectInto->GetSafeHdc(), font);
    // Only the first font replaced is the context's own; later ones were selected here and must
    // not overwrite it.
    if (!m_fontsSaved && replaced) {
        m_savedFont = static_cast<HFONT>(replaced);
        m_fontsSaved = TRUE;
    }
}

// ---- Palettes ----

HPALETTE CDCDrawable::SelectPalette(HPALETTE palette, BOOL forceBackground) {
    m_palette = palette;
    m_forceBackground = forceBackground;
    HPALETTE replaced = ::SelectPalette(m_dc->GetSafeHdc(), palette, forceBackground);
    // The first palette replaced is the context's own, so later selections leave it alone. It
    // belongs to the context bound at that moment, so a palette selected during offscreen drawing
    // must be restored before EndOffscreen.
    if (!m_replacedPalette) m_replacedPalette = replaced;
    if (m_outerDC) {
        HPALETTE outer = ::SelectPalette(m_outerDC->GetSafeHdc(), palette, forceBackground);
        if (!m_replacedOuterPalette) m_replacedOuterPalette = outer;
    }
    return palette;
}

void CDCDrawable::RealizePalette() {
    if (m_outerDC) ::RealizePalette(m_outerDC->GetSafeHdc());
    ::RealizePalette(m_dc->GetSafeHdc());
}

void CDCDrawable::RestorePalette() {
    if (m_replacedPalette) ::SelectPalette(m_dc->GetSafeHdc(), m_replacedPalette, m_forceBackground);
    if (m_outerDC && m_replacedOuterPalette)
        ::SelectPalette(m_outerDC->GetSafeHdc(), m_replacedOuterPalette, m_forceBackground);
    m_replacedPalette = m_replacedOuterPalette = nullptr;
    m_palette = nullptr;
}

// ---- Half shading ----

void CDCDrawable::HalfShadeRect(const RECT& rect) {
    const LONG w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0) return;
    HalftoneBitmap& halftone = Halftone();
    // Held to the end, since another thread could otherwise overwrite the pixels or reallocate the
    // bitmap.
    std::lock_guard guard(halftone.lock);
    if (!halftone.Ensure(w, h)) return;
    HDC hdc = m_dc->GetSafeHdc();
    const bool canBlt = (GetDeviceCaps(hdc, RASTERCAPS) & RC_BITBLT) != 0;
    // Places the area at the bottom of the bitmap. With height 512 and h 100, top is 412, and
    // device rows 412 to 511 are memory rows 99 to 0.
    const LONG top = halftone.height - h;
    bool copied = false;
    // Pixels are read back from raster displays only. On other devices, or when the copy fails,
    // the area starts black.
    if (GetDeviceCaps(hdc, TECHNOLOGY) == DT_RASDISPLAY && canBlt)
        copied = BitBlt(halftone.dc, 0, top, w, h, hdc, rect.left, rect.top, SRCCOPY) != 0;
    // GDI may still be batching the copy, so it is flushed before the pixels are touched directly.
    GdiFlush();
    // Bottom-up: the bitmap's last h rows in device order are its first h rows in memory.
    for (LONG row = 0; row < h; ++row) {
        uint32_t* line = halftone.bits + static_cast<size_t>(row) * halftone.width;
        if (!copied) std::fill(line, line + w, 0u);
    }
    const COLORREF face = m_resolver->Resolve(m_faceColor);
    const int faceBytes[3] = {GetBValue(face), GetGValue(face), GetRValue(face)};  // memory order B, G, R
    for (LONG row = 0; row < h; ++row) {
        auto* bytes = reinterpret_cast<uint8_t*>(halftone.bits + static_cast<size_t>(row) * halftone.width);
        for (LONG col = 0; col < w; ++col)
            for (int i = 0; i < 3; ++i) {
                // Averages the channel with the face colour, halves rounding up: 101 and 200 give
                // 151. The fourth byte of each pixel is left as it is.
                uint8_t& byte = bytes[col * 4 + i];
                if (byte != faceBytes[i])
                    byte = static_cast<uint8_t>(std::trunc((byte + 1) * 0.5 + faceBytes[i] * 0.5));
            }
    }
    if (canBlt) BitBlt(hdc, rect.left, rect.top, w, h, halftone.dc, 0, top, SRCCOPY);
}

void CDCDrawable::HalfShadeRectTiled(const RECT& rect) {
    if (IsRectEmpty(&rect)) return;
    constexpr LONG kTileLimit = 476;
    const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
    // Finds the fewest tiles per axis whose side stays below the limit. Width 1000 gives 1001,
    // then 501, then 334, so three tiles. The added 1 makes up for the truncated division, so n
    // tiles cover the width.
    LONG n = 1, m = 1;
    while (width / n + 1 >= kTileLimit) ++n;
    while (height / m + 1 >= kTileLimit) ++m;
    const LONG tileWidth = width / n + 1, tileHeight = height / m + 1;
    // The last tile in each direction is cut to the rectangle, so tiles do not overlap and no
    // pixel is shaded twice. Each tile fits the bitmap's starting size, so these calls do not make
    // it grow.
    for (LONG y = rect.top; y < rect.bottom; y += tileHeight)
        for (LONG x = rect.left; x < rect.right; x += tileWidth)
            HalfShadeRect(RECT{x, y, std::min(x + tileWidth, rect.right), std::min(y + tileHeight, rect.bottom)});
}
