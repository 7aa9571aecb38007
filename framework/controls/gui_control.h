// The base of controls whose model is a tree of GUI objects: it paints the root object through the
// drawing core (mapped to the control's size, offscreen at 1:1), collects and defers invalidations,
// throttles immediate repaints, and passes size, mouse, keys and hit tests to the root object.
#pragma once

#include "framework/controls/model_control.h"

class CDrawable;
class CRkGuiObject;

extern const automation::AutomationClass kGuiControlClass;

class CRkGuiOleControl : public CRkOleControl {
    RK_DECLARE_CLASS(CRkGuiOleControl)
  public:
    CRkGuiOleControl();
    ~CRkGuiOleControl() override;

    // While deferral is on, invalidations collect and nothing is drawn; turning it off flushes them in
    // one invalidation. Returns the previous state.
    virtual BOOL SetRedrawDeferred(BOOL defer);
    // The control drawn into an enhanced metafile at 600 dots per inch, as a picture (a reference for
    // the caller), or null.
    virtual LPPICTUREDISP GetControlPicture();
    virtual void InvalidateNow(const RECT* rect);
    virtual void UpdateAccelerators();

    // Requests a redraw of a logical rectangle of the root object (null: all of it).
    void InvalidateArea(const RECT* rect);
    // Repaints the pending area at once, at most 30 times a second.
    void UpdateNow();
    void MapToDevice(RECT* out, long left, long top, long right, long bottom);
    static void MapPoint(POINT* out, const RECT* from, const RECT* to, POINT point);
    BOOL HasDrawingSurface();
    void ApplyFontScale(CDrawable* drawable);
    static long GetModifierKeyFlags();
    void Refresh();
    BOOL WasPainted() const { return m_painted; }
    // The background that the root object fills with; the container's by default.
    virtual OLE_COLOR GetBackColor() { return AmbientBackColor(); }

    void DoPropExchange(CPropExchange* exchange) override;
    void OnDraw(CDC* dc, const CRect& bounds, const CRect& invalid) override;
    void OnDrawMetafile(CDC* dc, const CRect& bounds) override { OnDraw(dc, bounds, bounds); }
    void OnFontChanged() override;
    void OnGetControlInfo(CONTROLINFO* info) override;
    void OnSetClientSite() override;
    void OnAmbientPropertyChange(DISPID dispid) override;
    DWORD OnGetViewStatus() override;
    BOOL OnQueryHitPoint(DWORD aspect, const RECT& bounds, POINT point, LONG closeHint, DWORD* hitResult) override;
    BOOL OnQueryHitRect(DWORD aspect, const RECT& bounds, const RECT& rect, LONG closeHint, DWORD* hitResult) override;
    BOOL OnProperties(LPMSG message, HWND parent, LPCRECT rect) override;
    DWORD GetControlFlags() override;
    void OnModelChanged(BOOL persistent, long value) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CPPPreview* CreatePopupFrame() override;

    CRkGuiObject* GetGuiRoot();

  private:
    void OnSize(int cx, int cy);
    void OnMove(int x, int y);

    BOOL m_relayout = FALSE;
    BOOL m_painting = FALSE;
    BOOL m_deferred = FALSE;
    BOOL m_pending = FALSE;
    RECT m_pendingRect{};
    BOOL m_painted = FALSE;
    RECT m_invalid{};
    HACCEL m_accelerators = nullptr;
    WORD m_acceleratorCount = 0;
    ACCEL* m_acceleratorEntries = nullptr;
    long long m_lastPaintEnd = 0;
    RECT m_immediateRect{};
};
