#include "framework/objects/gui_object.h"

#include "framework/module/registry.h"
#include "framework/persistence/persist_context.h"

RK_IMPLEMENT_MODEL(CRkGuiObject, CRkControlObject, "CRkGuiObject")

namespace {
BOOL WindowlessConfigured() {
    DWORD value = 0;
    return RegReadDWORD("SOFTWARE\\Halvorn\\Ravenkit", &value, "Windowless") && value != 0;
}
}  // namespace

CRkGuiObject::CRkGuiObject(int colorCount)
    : m_colorCount(colorCount), m_savedColorCount(colorCount), m_colors(colorCount > 0 ? colorCount : 0) {
    for (int i = 0; i < m_colorCount; ++i) GetDefaultColor(&m_colors[i], i);
    // 0x4 and 0x20 are for the derived classes.
    unsigned long options = GetOptions() | kOptionVisible | 0x4 | kOptionScalingNotSet | 0x20 | kOptionImmediateUpdate;
    if (WindowlessConfigured()) options |= kOptionWindowless;
    StoreOptions(options);
}

CRkGuiObject::~CRkGuiObject() = default;

void CRkGuiObject::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkControlObject::CopyFrom(source, reference, context);
    auto* from = static_cast<CRkGuiObject*>(source);
    m_rect = from->m_rect;
    m_scale = from->m_scale;
    m_scaleReference = from->m_scaleReference;
    for (int i = 0; i < m_colorCount; ++i) m_colors[i] = from->m_colors[i];
}

void CRkGuiObject::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkControlObject::Exchange(exchange, context);
    if (!(GetOptions() & kOptionScalingNotSet)) {
        context->PX_Rect("SclRef", m_scaleReference);
        context->PX_Rect("Scl", m_scale);
    }
    if (context->IsLoading() && !KeepsLegacyOption() && (GetOptions() & kOptionLegacy))
        StoreOptions((GetOptions() & ~kOptionLegacy) | 0x20);
    for (int i = 0; i < m_colorCount; ++i) {
        unsigned long defaultColor;
        GetDefaultColor(&defaultColor, i);
        if (i >= m_savedColorCount && context->IsVersionBelow(0x10001)) {
            if (context->IsLoading()) m_colors[i] = defaultColor;
        } else {
            context->PX_Color(context->FormatElementName("C", i), m_colors[i], &defaultColor);
        }
    }
}

void CRkGuiObject::SetShown(BOOL shown, const RECT* area) {
    if (m_shown == shown) return;
    m_shown = shown;
    if (area)
        Invalidate(area);
    else
        InvalidateAll();
}

BOOL CRkGuiObject::HitTestPoint(int x, int y) {
    const POINT point = {x, y};
    return PtInRect(&m_rect, point);
}

void CRkGuiObject::SetColor(int index, unsigned long color) {
    if (m_colors[index] == color) return;
    m_colors[index] = color;
    NotifyChanged(TRUE);
}

void CRkGuiObject::SetRect(int left, int top, int right, int bottom) { m_rect = {left, top, right, bottom}; }

void CRkGuiObject::ScaleRect(RECT* out, int left, int top, int right, int bottom) {
    const RECT target = {left, top, right, bottom};
    const long referenceWidth = m_scaleReference.right - m_scaleReference.left;
    const long referenceHeight = m_scaleReference.bottom - m_scaleReference.top;
    // An empty reference gives no scale: the scale rectangle stands as it is.
    if (EqualRect(&target, &m_scaleReference) || referenceWidth == 0 || referenceHeight == 0) {
        *out = m_scale;
        return;
    }
    const float sx = static_cast<float>(static_cast<double>(right - left) / referenceWidth);
    const float sy = static_cast<float>(static_cast<double>(bottom - top) / referenceHeight);
    out->left = left + RoundHalfEven(static_cast<double>(m_scale.left - m_scaleReference.left) * sx);
    out->top = top + RoundHalfEven(static_cast<double>(m_scale.top - m_scaleReference.top) * sy);
    out->right = out->left + RoundHalfEven(static_cast<double>(m_scale.right - m_scale.left) * sx);
    out->bottom = out->top + RoundHalfEven(static_cast<double>(m_scale.bottom - m_scale.top) * sy);
}

void CRkGuiObject::SetScaleRect(int left, int top, int right, int bottom) { m_scale = {left, top, right, bottom}; }

void CRkGuiObject::SetScaleRefRect(int left, int top, int right, int bottom) {
    m_scaleReference = {left, top, right, bottom};
}

void CRkGuiObject::SetScaling(int left, int top, int right, int bottom, int refLeft, int refTop, int refRight,
                              int refBottom, BOOL apply) {
    SetScaleRect(left, top, right, bottom);
    SetScaleRefRect(refLeft, refTop, refRight, refBottom);
    SetOption(kOptionScalingNotSet, FALSE);
    if (apply) ApplyScaling(refLeft, refTop, refRight, refBottom);
}

void CRkGuiObject::ApplyScaling(int left, int top, int right, int bottom) {
    RECT scaled;
    ScaleRect(&scaled, left, top, right, bottom);
    SetRect(scaled.left, scaled.top, scaled.right, scaled.bottom);
}

BOOL CRkGuiObject::HitTest(int left, int top, int right, int bottom, int x, int y, long closeHint, BOOL byPoint,
                           BOOL force) {
    if (!force && !(GetOptions() & kOptionVisible)) return FALSE;
    if (byPoint) return CRkGuiObject::HitTestPoint(x, y);
    const RECT area = {left, top, right, bottom};
    RECT overlap;
    return IntersectRect(&overlap, &area, &m_rect);
}

void CRkGuiObject::ResetColors() {
    for (int i = 0; i < m_colorCount; ++i) {
        unsigned long color;
        GetDefaultColor(&color, i);
        SetColor(i, color);
    }
}
