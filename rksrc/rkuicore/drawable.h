// The drawing surface that controls, GUI objects and built-in images draw on: the mapping from logical
// to device coordinates (which only ever zooms in), the current pen, the face colour with its 3D shades,
// the dimmed state and the resolver that turns OLE colours into RGB. The device-context drawable does
// the real drawing.
#pragma once

#include <array>

#include "framework/objects/rk_object.h"
#include "rksrc/rkuicore/dpen.h"

class COleControl;
class CRkFont;
class CDCDrawable;
class CRotatedTextCache;

// Resolves OLE colours for one drawing: each system colour is asked of the system (or, for the window
// colour, of the control's container) at most once in the resolver's life.
class CRkColorResolver {
  public:
    explicit CRkColorResolver(COleControl* control = nullptr) : m_control(control) { m_cache.fill(kUnresolved); }
    COLORREF* Resolve(COLORREF* out, OLE_COLOR color);
    COLORREF* ResolveSysColor(COLORREF* out, int index);
    COLORREF Resolve(OLE_COLOR color) {
        COLORREF value;
        return *Resolve(&value, color);
    }
    COleControl* GetControl() const { return m_control; }

  private:
    static constexpr COLORREF kUnresolved = 0x01000001;
    COleControl* m_control;
    std::array<COLORREF, 31> m_cache;
};

class CDrawable : public CRkObject {
    RK_DECLARE_CLASS(CDrawable)
  public:
    explicit CDrawable(CRkColorResolver* resolver = nullptr);
    ~CDrawable() override;

    virtual void SetMapMode(int mode) = 0;
    virtual void SetPenColor(OLE_COLOR color, OLE_COLOR altColor) = 0;
    virtual void SelectPenWithAlt(const CDPen& pen, OLE_COLOR altColor, OLE_COLOR altBackColor);
    virtual void SelectPen(const CDPen& pen) = 0;
    virtual void SelectShade(const OLE_COLOR& color, BOOL light);
    virtual void GetPen(CDPen* out) { *out = m_pen; }
    virtual void GetShades(OLE_COLOR color, OLE_COLOR* light, OLE_COLOR* dark);
    virtual int GetColorDepth() { return m_colorDepth; }
    virtual void SetUseAltColors(BOOL on) { m_useAltColors = on; }
    virtual void GetFaceColor(OLE_COLOR* out) { *out = m_faceColor; }
    virtual void SetFaceColor(OLE_COLOR color) { m_faceColor = color; }
    virtual BOOL IsDimmed() { return m_dimmed; }
    virtual void SetDimmed(BOOL on) { m_dimmed = on; }
    virtual BOOL IsMemoryDC() { return m_memoryDC; }
    virtual void Flush() = 0;
    virtual void SetBounds(const RECT& bounds) = 0;
    virtual void GetBounds(RECT* out) { *out = m_bounds; }
    virtual void ResetState() = 0;
    virtual void BeginOffscreen(const RECT& area) = 0;
    virtual void EndOffscreen() = 0;
    virtual void IntersectBounds(const RECT& area) = 0;
    virtual void SetTextAngle(BOOL override, double degrees) = 0;
    virtual void SetMapping(const RECT& logical, const RECT& device);
    virtual void GetMapping(RECT* logical, RECT* device);
    virtual void LPtoDevice(RECT* out, const RECT& logical) = 0;

    // Primitives, in logical coordinates. Lines include their end pixel; a pen of no colour draws
    // nothing (lines still move). Point arrays pass the index of their last point (n + 1 points).
    virtual void MoveBy(int dx, int dy) = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineBy(int dx, int dy) = 0;
    virtual void LineTo(int x, int y) = 0;
    virtual void Polyline(const POINT* points, int last) = 0;
    virtual void PolylineClosed(const POINT* points, int last) = 0;
    virtual void FillRect(const RECT& rect) = 0;
    virtual void FrameRect(const RECT& rect) = 0;
    virtual void OutlineRect(const RECT& rect) = 0;
    virtual void DrawEdge(const RECT& rect, UINT edge, UINT flags) = 0;
    virtual void DrawFrameControl(const RECT& rect, UINT type, UINT state) = 0;
    virtual void StepLineTo(int x, int y, BOOL verticalFirst) = 0;
    virtual void StepLineBy(int dx, int dy, BOOL verticalFirst) = 0;
    virtual void RoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight) = 0;
    virtual void OutlineRoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight) = 0;
    virtual void Ellipse(const RECT& rect) = 0;
    virtual void OutlineEllipse(const RECT& rect) = 0;
    virtual void Pie(const RECT& rect, float start, float sweep) = 0;
    virtual void Arc(const RECT& rect, float start, float sweep) = 0;
    virtual void Polygon(const POINT* points, int last) = 0;
    virtual void FillHalftone(const RECT& rect, OLE_COLOR color) = 0;
    virtual void DrawPixel(int x, int y) = 0;
    virtual void TextOut(const RECT& rect, const char* text, CRotatedTextCache* cache) = 0;
    virtual void GetTextExtent(SIZE* out, const char* text) = 0;
    // A one-unit dotted frame whose band crawls as `phase` (0 to 7) steps.
    virtual void DrawMarchingAnts(const RECT& rect, int phase);
    virtual void SetFontScale(long cyLogical, long cyHimetric) = 0;
    virtual CRkFont* SetFont(CRkFont* font) = 0;
    virtual CRkFont* GetFont() = 0;
    virtual BOOL RectVisible(const RECT& rect) { return TRUE; }
    virtual CDCDrawable* AsDCDrawable() = 0;

    void LPtoDP(POINT* point) const;
    void LPtoDP(RECT* rect) const;
    void LPtoDPInclusive(RECT* rect) const;
    void DPtoLP(RECT* rect) const;
    // DPtoLP whose far edges map at least as far as the device rectangle's: what a paint of the logical
    // rectangle needs to leave none of the device rectangle unpainted at a scale that is not whole.
    void DPtoLPCovering(RECT* rect) const;
    void DPtoLPSize(SIZE* size) const;
    void OffsetLogicalRect(int dx, int dy);

    CRkColorResolver* GetResolver() const { return m_resolver; }
    float GetXScale() const { return m_xScale; }
    float GetYScale() const { return m_yScale; }
    BOOL IsZoomed() const { return m_zoomed; }
    BOOL IsIdentity() const { return m_identity; }
    BOOL IsDirectDevice() const { return m_directDevice; }
    BOOL GetUseAltColors() const { return m_useAltColors; }
    COLORREF ResolveColor(OLE_COLOR color) { return m_resolver->Resolve(color); }

  protected:
    BOOL m_ownResolver = FALSE;
    RECT m_bounds{};
    RECT m_logical{0, 0, 1, 1};
    RECT m_device{0, 0, 1, 1};
    float m_xScale = 1.0f;
    float m_yScale = 1.0f;
    BOOL m_identity = TRUE;
    BOOL m_zoomed = FALSE;
    BOOL m_noColor = FALSE;
    BOOL m_useAltColors = FALSE;
    BOOL m_directDevice = FALSE;
    BOOL m_memoryDC = FALSE;
    BOOL m_dimmed = FALSE;
    OLE_COLOR m_faceColor = rkui::kButtonFace;
    int m_colorDepth = 0;
    CDPen m_pen = rkui::kDefaultDrawingPen;
    CRkColorResolver* m_resolver;
    BOOL m_textAngleOverride = FALSE;
    double m_textAngle = 0;
};
