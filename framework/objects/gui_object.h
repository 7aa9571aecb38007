// A model object that owns a rectangle in a control's window: its layout rectangle, the scaling
// rectangles that keep its place when the control is resized, a list of colours with defaults and
// names, and a shown state.
#pragma once

#include "framework/objects/control_object.h"

class CDrawable;

class CRkGuiObject : public CRkControlObject {
    RK_DECLARE_CLASS(CRkGuiObject)
  public:
    enum : unsigned long {
        kOptionVisible = 0x2,
        kOptionScalingNotSet = 0x8,
        kOptionImmediateUpdate = 0x10,
        kOptionFocusFrame = 0x1000,
        kOptionWindowless = 0x4000,
        kOptionLegacy = 0x10000,  // an older form, converted to 0x20 on load
    };
    static constexpr unsigned long kDefaultColor = 0x8000000F;  // button face

    explicit CRkGuiObject(int colorCount = 0);
    ~CRkGuiObject() override;

    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;

    virtual void SetShown(BOOL shown, const RECT* area);
    virtual void Draw(CDrawable* drawable) {}
    virtual void InvalidateAll() { Invalidate(&m_rect); }
    // Nothing to invalidate: the object has no owning GUI control to repaint it.
    virtual void Invalidate(const RECT* area) {}
    virtual BOOL HitTestPoint(int x, int y);
    virtual void SetColor(int index, unsigned long color);
    virtual void GetColor(unsigned long* out, int index) { *out = m_colors[index]; }
    virtual int GetColorCount() { return m_colorCount; }
    virtual int GetListedColorCount() { return GetColorCount(); }
    virtual void GetColorName(std::string* out, int index) { out->clear(); }
    virtual void GetDefaultColor(unsigned long* out, int index) { *out = kDefaultColor; }
    virtual void SetRect(int left, int top, int right, int bottom);
    virtual void GetRect(RECT* out) { *out = m_rect; }
    virtual void ReapplyRect() { SetRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom); }
    // Places the scale rectangle into the control rectangle given.
    virtual void ScaleRect(RECT* out, int left, int top, int right, int bottom);
    virtual void GetScaleRect(RECT* out) { *out = m_scale; }
    virtual void SetScaleRect(int left, int top, int right, int bottom);
    virtual void GetScaleRefRect(RECT* out) { *out = m_scaleReference; }
    virtual void SetScaleRefRect(int left, int top, int right, int bottom);
    virtual void SetScaling(int left, int top, int right, int bottom, int refLeft, int refTop, int refRight,
                            int refBottom, BOOL apply);
    virtual void ApplyScaling(int left, int top, int right, int bottom);
    virtual BOOL HitTest(int left, int top, int right, int bottom, int x, int y, long closeHint, BOOL byPoint,
                         BOOL force);
    // TRUE keeps option 0x10000 of a loaded stream as it is.
    virtual BOOL KeepsLegacyOption() { return FALSE; }
    virtual void ResetColors();

    BOOL IsShown() const { return m_shown; }
    BOOL IsFocusFrameEnabled() const { return (GetOptions() & kOptionFocusFrame) != 0; }

  protected:
    // Stores a colour without notification (a derived class's defaults at construction).
    void StoreColor(int index, unsigned long color) { m_colors[index] = color; }
    // The number of colours that streams before version 0x10001 hold; the others keep their defaults.
    void SetSavedColorCount(int count) { m_savedColorCount = count; }

  private:
    RECT m_rect = {};
    RECT m_scale = {};
    RECT m_scaleReference = {};
    int m_colorCount;
    int m_savedColorCount;
    std::vector<unsigned long> m_colors;
    BOOL m_shown = TRUE;
};
