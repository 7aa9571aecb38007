// The drawable bound to a Windows device context: per-thread pen and brush caches, clipping to the
// bounds, offscreen drawing through a memory bitmap, palettes and the dimmed look. At most one is
// active on a thread at a time; nested requests during one paint share it.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/window/wnd.h"
#include "rksrc/rkuicore/drawable.h"

// The last rotated text image of one caller, rebuilt only when text, extent or angle change.
class CRotatedTextCache {
  public:
    CRotatedTextCache() = default;
    ~CRotatedTextCache();
    CRotatedTextCache(const CRotatedTextCache&) = delete;
    CRotatedTextCache& operator=(const CRotatedTextCache&) = delete;

    HBITMAP m_bitmap = nullptr;
    double m_angle = 0;
    std::string m_text;
    SIZE m_extent{};
    BOOL m_created = FALSE;
};

class CDCDrawable : public CDrawable {
    RK_DECLARE_CLASS(CDCDrawable)
  public:
    // Binds `dc`, which the drawable gives back at its end as `ownership` says.
    enum class Ownership { kBorrowed, kWrapped, kWindowDC };
    CDCDrawable(CDC* dc, Ownership ownership, HWND window, CRkColorResolver* resolver, const RECT* bounds);
    ~CDCDrawable() override;

    void SetMapMode(int mode) override;
    void SetPenColor(OLE_COLOR color, OLE_COLOR altColor) override;
    void SelectPen(const CDPen& pen) override;
    void Flush() override;
    void SetBounds(const RECT& bounds) override;
    void ResetState() override;
    void BeginOffscreen(const RECT& area) override;
    void EndOffscreen() override;
    void IntersectBounds(const RECT& area) override;
    void SetTextAngle(BOOL override, double degrees) override;
    void LPtoDevice(RECT* out, const RECT& logical) override;

    void MoveBy(int dx, int dy) override;
    void MoveTo(int x, int y) override;
    void LineBy(int dx, int dy) override;
    void LineTo(int x, int y) override;
    void Polyline(const POINT* points, int last) override;
    void PolylineClosed(const POINT* points, int last) override;
    void FillRect(const RECT& rect) override;
    void FrameRect(const RECT& rect) override;
    void OutlineRect(const RECT& rect) override;
    void DrawEdge(const RECT& rect, UINT edge, UINT flags) override;
    void DrawFrameControl(const RECT& rect, UINT type, UINT state) override;
    void StepLineTo(int x, int y, BOOL verticalFirst) override;
    void StepLineBy(int dx, int dy, BOOL verticalFirst) override;
    void RoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight) override;
    void OutlineRoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight) override;
    void Ellipse(const RECT& rect) override;
    void OutlineEllipse(const RECT& rect) override;
    void Pie(const RECT& rect, float start, float sweep) override;
    void Arc(const RECT& rect, float start, float sweep) override;
    void Polygon(const POINT* points, int last) override;
    void FillHalftone(const RECT& rect, OLE_COLOR color) override;
    void DrawPixel(int x, int y) override;
    void TextOut(const RECT& rect, const char* text, CRotatedTextCache* cache) override;
    void GetTextExtent(SIZE* out, const char* text) override;
    void SetFontScale(long cyLogical, long cyHimetric) override;
    CRkFont* SetFont(CRkFont* font) override;
    CRkFont* GetFont() override { return m_font; }
    BOOL RectVisible(const RECT& rect) override;
    CDCDrawable* AsDCDrawable() override { return this; }

    virtual void BlendWithFace(float weight, COLORREF* color);
    virtual void HalfShadeRect(const RECT& deviceRect);
    virtual void HalfShadeRectTiled(const RECT& deviceRect);
    // Puts the fonts saved from `restoreFrom` back, then selects the current font into `selectInto`.
    virtual void SelectFontInto(CDC* restoreFrom, CDC* selectInto);

    HPALETTE GetPalette() const { return m_palette; }
    HPALETTE SelectPalette(HPALETTE palette, BOOL forceBackground);
    void RealizePalette();
    void RestorePalette();

    CDC* GetCDC() const { return m_dc; }
    HDC GetHdc() const { return m_dc ? m_dc->GetSafeHdc() : nullptr; }
    // The control being painted, which offscreen drawing into a metafile stretches for.
    void SetDrawnControl(COleControl* control) { m_control = control; }
    COleControl* GetDrawnControl() const { return m_control; }
    void SetArea(const RECT& area) { m_area = area; }
    int DeviceWidth() const;  // the current pen's width in device pixels
    // The background the stretched offscreen bitmap starts with (the control's root object's colour).
    void SetOffscreenBackColor(OLE_COLOR color) { m_offscreenBack = color; }

  private:
    void Bind(CDC* dc, const RECT* bounds);
    void Unbind();
    void SelectBrushHandle(HBRUSH brush, BOOL owned);
    DWORD PatRop() const;
    void MapForFill(RECT* rect) const;
    void MapVertex(POINT* point) const;  // a point that names a pixel, mapped
    int LogicalWidth() const;            // the current pen's width in logical units, at least 1
    // The rectangle mapped for a fill, moved in by `inset` logical units on every side.
    RECT MapInset(const RECT& rect, int inset) const;
    // Zoomed, moves a mapped figure's edges in so that a pen of one logical unit, as wide as the
    // widest device span of it, lies inside the figure.
    void InsetForZoomedPen(RECT* device) const;
    // Zoomed, draws an axis-parallel line of a plain solid pen as the device pixels of its logical
    // ones; FALSE when the line is to be drawn as a GDI line.
    BOOL LineAsCells(POINT from, POINT to);
    // Paints the device pixels of the logical pixels [left, right) x [top, bottom) with the brush.
    void PaintCells(LONG left, LONG top, LONG right, LONG bottom, DWORD rop);
    void DrawPolygonClipped(const POINT* points, int count);
    RECT MappedBoundsInclusive() const;

    CDC* m_dc = nullptr;
    Ownership m_ownership;
    HWND m_window;
    BOOL m_metafileTechnology = FALSE;
    long m_cyHimetric = 0;
    long m_cyLogical = 0;
    CRkFont* m_font = nullptr;
    HFONT m_savedFont = nullptr;
    BOOL m_fontsSaved = FALSE;
    HPALETTE m_palette = nullptr;
    HPALETTE m_replacedPalette = nullptr;
    HPALETTE m_replacedOuterPalette = nullptr;
    BOOL m_forceBackground = FALSE;
    // Offscreen drawing.
    CDC* m_outerDC = nullptr;
    CDC* m_offscreenDC = nullptr;
    int m_offscreenDepth = 0;
    HBITMAP m_offscreenBitmap = nullptr;
    HBITMAP m_replacedBitmap = nullptr;
    RECT m_savedLogical{}, m_savedDevice{}, m_savedBounds{};
    RECT m_offscreenLogical{}, m_offscreenDevice{};
    BOOL m_stretch = FALSE;
    COleControl* m_control = nullptr;
    OLE_COLOR m_offscreenBack = rkui::kDefaultBackColor;
    RECT m_area{};
    // Selection state.
    COLORREF m_textColor = 0;
    COLORREF m_backColor = 0xFFFFFF;
    BOOL m_brushOwned = FALSE;
    HBRUSH m_brush = nullptr;
    HBRUSH m_originalBrush = nullptr;
    HPEN m_gdiPen = nullptr;
    HPEN m_originalPen = nullptr;
    BOOL m_originalsSaved = FALSE;
    CDPen m_scratchPen = rkui::kDefaultDrawingPen;
    POINT m_position{};
    HRGN m_clipRegion = nullptr;
    BOOL m_clip = FALSE;
    std::vector<POINT> m_points;
};

// The thread's active drawable and the ways of getting one. Each returns a drawable with a reference
// for the caller, or null.
class CDrawableThreadState {
  public:
    static CDrawableThreadState& Get();
    CDCDrawable* GetForWindow(HWND window, BOOL client, const RECT* bounds);
    CDCDrawable* GetForDC(HDC dc, CRkColorResolver* resolver, const RECT* bounds, const RECT* area);
    CDCDrawable* GetForCDC(CDC* dc, CRkColorResolver* resolver, const RECT* bounds, const RECT* area);
    CDCDrawable* Active() const { return m_drawable; }

    CDC* m_dc = nullptr;
    CDCDrawable* m_drawable = nullptr;
};

// This thread's cached pens and brushes, which outlive every drawable; for tests and diagnostics.
size_t CachedPenCount();
size_t CachedBrushCount();
// Deletes every cached object but the most recent of each kind (as a full cache does).
void EmptyDrawingCaches();
