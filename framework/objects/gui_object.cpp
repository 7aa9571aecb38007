/*
 * Gives a GUI model object its rectangle, colours and scaling, and finds the window or device
 * context it can draw in. Outside a paint, GetDrawable returns the drawable already active, one
 * for a window, or one over a context taken from the control, and ReleaseDrawable needs the flag
 * that call set. CGuiDrawScope wraps this pair and adds font selection. Repainting goes through
 * Invalidate, which chooses between the preview window and the control.
 */
#include "framework/objects/gui_object.h"

#include "framework/controls/gui_control.h"
#include "framework/module/registry.h"
#include "framework/pages/preview.h"
#include "framework/persistence/persist_context.h"
#include "rksrc/rkuicore/dc_drawable.h"
#include "rksrc/rkuicore/font_object.h"

RK_IMPLEMENT_MODEL(CRkGuiObject, CRkControlObject, "CRkGuiObject")

namespace {
constexpr const char* kSettingsKey = "SOFTWARE\\Halvorn\\Ravenkit";
constexpr const char* kWindowlessValue = "Windowless";
// Apart from 0x4, the bits are visible, scaling not set, converted and immediate update. A new
// object therefore passes the visibility test in HitTest, and Exchange skips its scaling
// rectangles until SetScaling clears 0x8.
constexpr unsigned long kConstructionOptions = 0x2 | 0x4 | 0x8 | 0x20 | 0x10;
constexpr unsigned long kOptionConverted = 0x20;
constexpr OLE_COLOR kWindowColor = 0x80000005;
}  // namespace

// A negative count gives an empty colour vector, and the loops up to m_colorCount then do nothing.
CRkGuiObject::CRkGuiObject(int colorCount)
    : m_colorCount(colorCount), m_savedColorCount(colorCount), m_colors(colorCount > 0 ? colorCount : 0) {
    // Stored without notification: nothing has changed yet.
    unsigned long options = GetOptions() | kConstructionOptions;
    DWORD windowless = 0;
    if (RegReadDWORD(kSettingsKey, &windowless, kWindowlessValue) && windowless != 0) options |= kOptionWindowless;
    StoreOptions(options);
    // During construction the virtual call resolves to this class's version, so an override in a
    // derived class is not used. Such a class sets its own defaults with StoreColor.
    for (int i = 0; i < m_colorCount; ++i) GetDefaultColor(&m_colors[i], i);
}

CRkGuiObject::~CRkGuiObject() = default;

void CRkGuiObject::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkControlObject::CopyFrom(source, reference, context);
    auto* other = static_cast<CRkGuiObject*>(source);
    m_rect = other->m_rect;
    m_scale = other->m_scale;
    m_scaleRef = other->m_scaleRef;
    // Copies only the indexes both objects have: with 5 colours here and 3 in the source, colours
    // 3 and 4 keep their values.
    for (int i = 0; i < m_colorCount && i < other->m_colorCount; ++i) m_colors[i] = other->m_colors[i];
}

void CRkGuiObject::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkControlObject::Exchange(exchange, context);
    // The base exchange has to run first, since this test and the older-form test below read the
    // options as it leaves them.
    if (!(GetOptions() & kOptionScalingNotSet)) {
        context->PX_Rect("SclRef", m_scaleRef);
        context->PX_Rect("Scl", m_scale);
    }
    // Swaps the older-form bit for the converted bit on load, so options 0x10002 become 0x22. A
    // class whose KeepsLegacyOption returns TRUE keeps the bit.
    if (context->IsLoading() && !KeepsLegacyOption() && (GetOptions() & kOptionOlderForm))
        StoreOptions((GetOptions() & ~kOptionOlderForm) | kOptionConverted);
    for (int i = 0; i < m_colorCount; ++i) {
        OLE_COLOR defaultColor;
        GetDefaultColor(&defaultColor, i);
        // With 5 colours, a saved count of 3 and a version below 0x10001, only colours 0 to 2 are
        // exchanged. Colours 3 and 4 take their defaults on load and are left out on save, so both
        // directions must apply the same test.
        if (i >= m_savedColorCount && context->IsVersionBelow(kVersionAllColors)) {
            if (context->IsLoading()) m_colors[i] = defaultColor;
            continue;
        }
        context->PX_Color(context->FormatElementName("C", i), m_colors[i], &defaultColor);
    }
}

void CRkGuiObject::SetShown(BOOL shown, const RECT* area) {
    // Negating both sides compares truth values, so 1 and 2 count as the same state and cause no
    // repaint.
    if (!m_shown == !shown) return;
    m_shown = shown;
    if (area)
        Invalidate(area);
    else
        InvalidateAll();
}

BOOL CRkGuiObject::IsOpaque() {
    CRkGuiOleControl* control = GetGuiControl();
    // FALSE without a control or when the background is kWindowColor, the same colour that
    // EraseBackground leaves unpainted in a windowless control.
    return control && control->GetBackColor() != kWindowColor;
}

CDCDrawable* CRkGuiObject::GetWindowDrawable() {
    CWnd* window = GetWindowControl();
    if (!window) return nullptr;
    return CDrawableThreadState::Get().GetForWindow(window->GetSafeHwnd(), TRUE, nullptr);
}

CWnd* CRkGuiObject::GetWindowControl() const {
    CRkGuiOleControl* control = GetGuiControl();
    // The preview frame counts only once it has a window handle; otherwise the control is
    // returned, which may be null or have no window itself. Callers must check both.
    if (control && const_cast<CRkGuiObject*>(this)->IsRunTime())
        if (CPPPreview* frame = control->GetPopupFrame(); frame && frame->GetSafeHwnd()) return frame;
    return control;
}

void CRkGuiObject::Invalidate(const RECT* area) {
    CRkGuiOleControl* control = GetGuiControl();
    // A run-time object shown in the preview invalidates the preview; the control defers or merges.
    if (CWnd* window = GetWindowControl(); window && window != control && window->GetSafeHwnd()) {
        ::InvalidateRect(window->GetSafeHwnd(), area, FALSE);
        return;
    }
    if (control) control->InvalidateArea(area);
}

// PtInRect leaves out the right and bottom edges: in a rectangle from 0 to 10, x = 9 hits and x =
// 10 does not.
BOOL CRkGuiObject::HitTestPoint(int x, int y) { return PtInRect(&m_rect, POINT{x, y}); }

// The index is not checked and must lie in 0 to m_colorCount - 1. Setting the colour it already
// has sends no notification.
void CRkGuiObject::SetColor(int index, OLE_COLOR color) {
    if (m_colors[index] == color) return;
    m_colors[index] = color;
    NotifyChanged(TRUE);
}

void CRkGuiObject::GetBackColor(COLORREF* out) {
    CRkGuiOleControl* control = GetGuiControl();
    *out = control ? control->TranslateColor(control->GetBackColor()) : GetSysColor(COLOR_WINDOW);
}

void CRkGuiObject::GetDefaultColor(OLE_COLOR* out, int index) { *out = kDefaultColor; }

// Example: with reference (0,0,100,100), scale (10,20,30,60) and target (0,0,200,50), the factors
// are 2 and 0.5 and the result is (20,10,60,30).
void CRkGuiObject::ScaleRect(RECT* out, int left, int top, int right, int bottom) {
    const RECT target{left, top, right, bottom};
    const long refWidth = m_scaleRef.right - m_scaleRef.left, refHeight = m_scaleRef.bottom - m_scaleRef.top;
    // A reference without area gives no scale: the scale rectangle stands as it is.
    if (EqualRect(&target, &m_scaleRef) || refWidth == 0 || refHeight == 0) {
        *out = m_scale;
        return;
    }
    // The factor is narrowed to float before it is used. Keeping it in double could push a
    // borderline product to a different pixel.
    const float sx = static_cast<float>(static_cast<double>(right - left) / refWidth);
    const float sy = static_cast<float>(static_cast<double>(bottom - top) / refHeight);
    out->left = left + RoundHalfEven((m_scale.left - m_scaleRef.left) * static_cast<double>(sx));
    out->top = top + RoundHalfEven((m_scale.top - m_scaleRef.top) * static_cast<double>(sy));
    // Width and height are scaled on their own and added to the rounded corner, so objects of
    // equal size stay equal wherever they stand.
    out->right = out->left + RoundHalfEven((m_scale.right - m_scale.left) * static_cast<double>(sx));
    out->bottom = out->top + RoundHalfEven((m_scale.bottom - m_scale.top) * static_cast<double>(sy));
}

void CRkGuiObject::SetScaling(int left, int top, int right, int bottom, int refLeft, int refTop, int refRight,
                              int refBottom, BOOL apply) {
    m_scale = {left, top, right, bottom};
    m_scaleRef = {refLeft, refTop, refRight, refBottom};
    SetOption(kOptionScalingNotSet, FALSE);
    // The target passed here equals m_scaleRef, so ScaleRect above returns m_scale unchanged and
    // the object lands exactly there.
    if (apply) ApplyScaling(refLeft, refTop, refRight, refBottom);
}

void CRkGuiObject::ApplyScaling(int left, int top, int right, int bottom) {
    RECT placed;
    ScaleRect(&placed, left, top, right, bottom);
    SetRect(placed.left, placed.top, placed.right, placed.bottom);
}

void CRkGuiObject::DrawFocus(CDrawable* drawable) {
    if (!HasFocus() || !IsFocusFrameEnabled()) return;
    drawable->SelectPen(CDPenWithColor(0x80000014, 0));
    drawable->FrameRect(m_rect);
}

BOOL CRkGuiObject::HasFocus() {
    CRkGuiOleControl* control = GetGuiControl();
    if (!control || !control->AmbientUserMode() || !control->HasDrawingSurface()) return FALSE;
    // The handle is tested first because GetFocus can return null, which would otherwise equal the
    // null handle of a control without a window.
    return control->GetSafeHwnd() && GetFocus() == control->GetSafeHwnd();
}

BOOL CRkGuiObject::HitTest(int left, int top, int right, int bottom, int x, int y, long closeHint, BOOL byPoint,
                           BOOL force) {
    if (!force && !(GetOptions() & kOptionVisible)) return FALSE;
    // In point mode the passed rectangle is ignored; otherwise the point is. Rectangles that only
    // share an edge do not intersect, so (0,0,10,10) against (10,0,20,10) gives FALSE.
    if (byPoint) return PtInRect(&m_rect, POINT{x, y});
    const RECT area{left, top, right, bottom};
    RECT common;
    return IntersectRect(&common, &area, &m_rect);
}

void CRkGuiObject::ResetColors() {
    for (int i = 0; i < m_colorCount; ++i) {
        OLE_COLOR color;
        GetDefaultColor(&color, i);
        // Going through SetColor means each colour that really changes sends its own notification,
        // and those already at their default send none.
        SetColor(i, color);
    }
}

BOOL CRkGuiObject::EraseBackground(CDrawable* drawable, int left, int top, int right, int bottom) {
    CRkGuiOleControl* control = GetGuiControl();
    const OLE_COLOR color = control ? control->GetBackColor() : kWindowColor;
    // FALSE tells the caller that nothing was painted. Without a control the windowless test
    // fails, so the area is filled with kWindowColor.
    if (IsControlWindowless() && color == kWindowColor) return FALSE;
    drawable->SelectPen(CDPenWithColor(color, 0));
    drawable->FillRect(RECT{left, top, right, bottom});
    return TRUE;
}

CDCDrawable* CRkGuiObject::GetDrawable(BOOL* mustReleaseDC) {
    *mustReleaseDC = FALSE;
    CDrawableThreadState& state = CDrawableThreadState::Get();
    if (CDCDrawable* active = state.Active()) {
        // The extra reference balances the Release in ReleaseDrawable, so the running paint keeps
        // its drawable.
        active->AddRef();
        return active;
    }
    CRkGuiOleControl* control = GetGuiControl();
    if (!control) return nullptr;
    // A window other than the control is the preview frame. It is tried before the control's own
    // window, in the same order as Invalidate.
    if (CWnd* window = GetWindowControl(); window != control)
        return window->GetSafeHwnd() ? state.GetForWindow(window->GetSafeHwnd(), TRUE, nullptr) : nullptr;
    if (control->GetSafeHwnd() && !IsControlWindowless())
        return state.GetForWindow(control->GetSafeHwnd(), TRUE, nullptr);
    HDC dc = control->GetControlDC(nullptr, OLEDC_NODRAW);
    if (!dc) return nullptr;  // neither a window nor a container context: drawing waits for the next paint
    CDCDrawable* drawable = state.GetForDC(dc, nullptr, nullptr, nullptr);
    *mustReleaseDC = TRUE;
    // The container's context is in its own coordinates: the control's logical area maps to its place.
    RECT logical{}, place;
    if (CRkGuiObject* root = dynamic_cast<CRkGuiObject*>(control->GetRuntimeRootObject())) root->GetRect(&logical);
    control->GetClientRect(&place);
    // An empty logical area, as when the root is no GUI object, has no extent to map from, so the
    // mapping is left alone.
    if (!IsRectEmpty(&logical)) drawable->SetMapping(logical, place);
    return drawable;
}

void CRkGuiObject::ReleaseDrawable(CDCDrawable** drawable, BOOL mustReleaseDC) {
    if (!*drawable) return;
    CDCDrawable* held = *drawable;
    *drawable = nullptr;
    // The count and the device context are read before Release, which may destroy the drawable.
    // The context goes back to the control only with the last reference, since another holder
    // could still be drawing on it.
    const bool last = held->GetRefCount() == 1;
    HDC dc = held->GetHdc();
    held->Release();
    if (last && mustReleaseDC)
        if (CRkGuiOleControl* control = GetGuiControl()) control->ReleaseControlDC(dc);
}

// Null both when there is no control and when the control is not a GUI control.
CRkGuiOleControl* CRkGuiObject::GetGuiControl() const { return dynamic_cast<CRkGuiOleControl*>(GetControl()); }

BOOL CRkGuiObject::IsControlWindowless() const {
    CRkGuiOleControl* control = GetGuiControl();
    return control && control->IsWindowlessActive();
}

void CRkGuiObject::UpdateWindowNow() {
    if (CRkGuiOleControl* control = GetGuiControl()) control->UpdateNow();
}

void CRkGuiObject::ForceUpdateWindowNow() {
    // The earlier state is put back, so an object that already had immediate updates on keeps
    // them.
    const BOOL had = (GetOptions() & kOptionImmediateUpdate) != 0;
    SetOption(kOptionImmediateUpdate, TRUE);
    UpdateWindowNow();
    SetOption(kOptionImmediateUpdate, had);
}

// The lock is a base class: it is taken before the members are set up and given up after the
// destructor body, so the drawable is released while the lock still holds.
CGuiDrawScope::CGuiDrawScope(CRkGuiObject* object, CRkFont* font)
    : CRedrawNowLock(object->GetControl()),
      m_ownFont(static_cast<CRkFont*>(
          CRkControlObject::CreateObjectForControl(RuntimeClassOf<CRkFont>(), object->GetControl()))),
      m_font(font),
      m_object(object) {}

CGuiDrawScope::~CGuiDrawScope() {
    // The previous font returns only if this scope's font is still selected; a font chosen later
    // by other code stays. This must come before m_ownFont is released.
    if (m_drawable && m_drawable->GetFont() == (m_font ? m_font : m_ownFont)) m_drawable->SetFont(m_previousFont);
    m_object->ReleaseDrawable(&m_drawable, m_releaseDC);
    m_ownFont->Release();
}

CDrawable* CGuiDrawScope::GetDrawable() {
    // Later calls reuse the drawable, so m_previousFont is recorded once and never overwritten by
    // the scope's own font. After a failure the next call tries again.
    if (m_drawable) return m_drawable;
    m_drawable = m_object->GetDrawable(&m_releaseDC);
    if (!m_drawable) return nullptr;
    if (CRkGuiOleControl* control = m_object->GetGuiControl()) control->ApplyFontScale(m_drawable);
    m_previousFont = m_drawable->SetFont(m_font ? m_font : m_ownFont);
    return m_drawable;
}
