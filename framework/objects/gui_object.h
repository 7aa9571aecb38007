// The model object that owns a rectangle of a GUI control's window and draws itself there: the root
// object of a GUI control and everything drawn inside it derive from it. It keeps its layout, the
// scaling rectangles that place it again when the control is resized, a list of colours and a shown
// state, and receives the control's drawing, hit tests, mouse and keys.
#pragma once

#include <vector>

#include "framework/automation/control_state_lock.h"
#include "framework/objects/control_object.h"

class CDrawable;
class CDCDrawable;
class CRkFont;
class CRkGuiOleControl;
class CWnd;

class CRkGuiObject : public CRkControlObject {
    RK_DECLARE_CLASS(CRkGuiObject)
  public:
    enum : unsigned long {
        kOptionVisible = 0x2,
        kOptionScalingNotSet = 0x8,
        kOptionImmediateUpdate = 0x10,
        kOptionFocusFrame = 0x1000,
        kOptionWindowless = 0x4000,
        kOptionOlderForm = 0x10000,
    };
    static constexpr long kVersionAllColors = 0x10001;
    static constexpr OLE_COLOR kDefaultColor = 0x8000000F;  // button face

    explicit CRkGuiObject(int colorCount = 0);
    ~CRkGuiObject() override;

    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;

    virtual void SetShown(BOOL shown, const RECT* area);
    virtual BOOL IsOpaque();
    virtual CDCDrawable* GetWindowDrawable();
    virtual void Draw(CDrawable* drawable) {}
    virtual void InvalidateAll() { Invalidate(&m_rect); }
    virtual void Invalidate(const RECT* area);
    virtual BOOL IsWindowed() { return !IsControlWindowless(); }
    virtual BOOL HitTestPoint(int x, int y);
    virtual BOOL OnMouseMessage(UINT message, UINT flags, int x, int y) { return FALSE; }
    virtual void OnCancelModeMessage() {}
    virtual void OnCharMessage(UINT character, UINT repeatCount, UINT flags) {}
    virtual void OnKeyDownMessage(UINT key, UINT repeatCount, UINT flags) {}
    virtual void OnKeyUpMessage(UINT key, UINT repeatCount, UINT flags) {}
    virtual CRkFont* GetTextFont() { return nullptr; }
    virtual void SetTextFont(CRkFont* font) {}
    virtual long HasText() { return 0; }
    virtual void OnFontChanged() {}
    virtual void SetColor(int index, OLE_COLOR color);
    virtual void GetColor(OLE_COLOR* out, int index) { *out = m_colors[index]; }
    virtual void GetBackColor(COLORREF* out);
    virtual int GetColorCount() { return m_colorCount; }
    virtual int GetListedColorCount() { return GetColorCount(); }
    virtual void GetColorName(std::string* out, int index) { out->clear(); }
    virtual void GetDefaultColor(OLE_COLOR* out, int index);
    virtual void OnLayoutHint(long value) {}
    virtual void GetLayoutOffset(POINT* out) { *out = {0, 0}; }
    // The layout rectangle (the control's logical units).
    virtual void SetRect(int left, int top, int right, int bottom) { m_rect = {left, top, right, bottom}; }
    virtual void GetRect(RECT* out) { *out = m_rect; }
    virtual void ReapplyRect() { SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom); }
    virtual void ScaleRect(RECT* out, int left, int top, int right, int bottom);
    virtual void GetScaleRect(RECT* out) { *out = m_scale; }
    virtual void SetScaleRect(int left, int top, int right, int bottom) { m_scale = {left, top, right, bottom}; }
    virtual void GetScaleRefRect(RECT* out) { *out = m_scaleRef; }
    virtual void SetScaleRefRect(int left, int top, int right, int bottom) { m_scaleRef = {left, top, right, bottom}; }
    virtual void SetScaling(int left, int top, int right, int bottom, int refLeft, int refTop, int refRight,
                            int refBottom, BOOL apply);
    virtual void ApplyScaling(int left, int top, int right, int bottom);
    virtual BOOL GetAccelerators(ACCEL** table, WORD* count) { return FALSE; }
    virtual void DrawFocus(CDrawable* drawable);
    virtual BOOL HasFocus();
    virtual BOOL QueryHit(int left, int top, int right, int bottom, int x, int y, long closeHint, DWORD* result,
                          BOOL byPoint) {
        return FALSE;
    }
    virtual BOOL HitTest(int left, int top, int right, int bottom, int x, int y, long closeHint, BOOL byPoint,
                         BOOL force);
    virtual long QueryPart(long a, long b, long c) { return 0; }
    // A child's colour `index` changed.
    virtual void OnChildColorChanged(CRkGuiObject* child, long index) {}
    virtual BOOL KeepsLegacyOption() { return FALSE; }
    virtual void ResetColors();
    virtual BOOL EraseBackground(CDrawable* drawable, int left, int top, int right, int bottom);

    // A drawable for this object's window outside a paint (the paint's own while one runs), or null.
    // Give it back with ReleaseDrawable and the flag this call set.
    CDCDrawable* GetDrawable(BOOL* mustReleaseDC);
    void ReleaseDrawable(CDCDrawable** drawable, BOOL mustReleaseDC);
    CRkGuiOleControl* GetGuiControl() const;
    // The window that shows this object: its control's, or for a run-time object the preview beside a
    // property page while there is one.
    CWnd* GetWindowControl() const;
    BOOL IsControlWindowless() const;
    BOOL IsShown() const { return m_shown; }
    BOOL IsFocusFrameEnabled() const { return (GetOptions() & kOptionFocusFrame) != 0; }
    void UpdateWindowNow();
    void ForceUpdateWindowNow();

  protected:
    // Stores a colour without notification (a derived class's defaults at construction).
    void StoreColor(int index, OLE_COLOR color) { m_colors[index] = color; }
    // The number of colours that streams before version 0x10001 hold; the others keep their defaults.
    void SetSavedColorCount(int count) { m_savedColorCount = count; }

  private:
    RECT m_rect{};
    RECT m_scale{};
    RECT m_scaleRef{};
    int m_colorCount;
    int m_savedColorCount;
    std::vector<OLE_COLOR> m_colors;
    BOOL m_shown = TRUE;
};

// Draws a GUI object outside a paint: the drawable of its window, with the font scaled to the control
// and the explicit font (or the control's) selected; all of it given back at the end of the scope.
class CGuiDrawScope : public CRedrawNowLock {
  public:
    CGuiDrawScope(CRkGuiObject* object, CRkFont* font);
    ~CGuiDrawScope() override;
    CGuiDrawScope(const CGuiDrawScope&) = delete;
    CGuiDrawScope& operator=(const CGuiDrawScope&) = delete;
    // Null when the object cannot draw now (no control, no device context).
    CDrawable* GetDrawable();

  private:
    CRkFont* m_ownFont;  // owned: the control's font
    CRkFont* m_font;
    CRkFont* m_previousFont = nullptr;
    CRkGuiObject* m_object;
    CDCDrawable* m_drawable = nullptr;
    BOOL m_releaseDC = FALSE;
};
