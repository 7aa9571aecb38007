#include "framework/pages/preview.h"

#include "framework/controls/gui_control.h"
#include "framework/objects/gui_object.h"
#include "platform/automation/fpu_guard.h"
#include "rksrc/rkuicore/dc_drawable.h"
#include "rksrc/rkuicore/timers.h"

namespace {
constexpr OLE_COLOR kWindowColor = 0x80000005;
}

CPPPreview::~CPPPreview() = default;

BOOL CPPPreview::CreatePopup(HWND parent) {
    if (m_created) return TRUE;
    m_created = TRUE;
    const BOOL made = Create(parent);
    SizeToContent();
    return made;
}

void CPPPreview::Refresh(BOOL erase) {
    if (m_hWnd && m_showWanted) ::InvalidateRect(m_hWnd, nullptr, erase);
}

void CPPPreview::Show(BOOL show) {
    m_showWanted = show;
    if (!m_created || !m_hWnd) return;
    ShowWindow(show && !m_suppressed ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void CPPPreview::SizeToContent() {
    if (!m_hWnd) return;
    RECT window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const long bx = client.left - window.left;
    const long by = window.bottom - client.bottom;
    m_captionHeight = (client.top - window.top) - by;
    SIZE content;
    GetContentSize(&content);
    if (!content.cx) return;
    const long right = window.left + content.cx + 2 * bx + 2 * CDlgFrame::kContentInset;
    const long bottom = window.top + content.cy + 2 * by + m_captionHeight + 2 * CDlgFrame::kContentInset;
    ::MoveWindow(m_hWnd, window.left, window.top, right - window.left, bottom - window.top, TRUE);
}

CDlgFrame::~CDlgFrame() {
    if (m_timer) m_timer->Release();
}

BOOL CDlgFrame::CreatePopup(HWND parent) {
    if (!m_timer) m_timer = CreateObject<CRkTimer>();
    return CPPPreview::CreatePopup(parent);
}

BOOL CDlgFrame::OnInitDialog() {
    if (m_timer)
        m_timer->Set(reinterpret_cast<uintptr_t>(this), &CDlgFrame::TimerCallback, kTimerInterval,
                     reinterpret_cast<uintptr_t>(this), TRUE);
    return FALSE;  // the focus stays where it is
}

void CDlgFrame::TimerCallback(uintptr_t, uintptr_t userValue) {
    reinterpret_cast<CDlgFrame*>(userValue)->OnTimerStep();
}

void CDlgFrame::OnTimerStep() {
    if (!m_hWnd || !m_showWanted) return;
    // The page may vanish without telling the control (its sheet closed): the preview follows it.
    if (m_anchor && !::IsWindowVisible(m_anchor->AnchorWindow()) && IsWindowVisible()) Show(FALSE);
}

void CDlgFrame::Refresh(BOOL erase) {
    CPPPreview::Refresh(erase);
    m_refreshPending = TRUE;
}

CRkGuiObject* CDlgFrame::GuiObject() const {
    if (!m_object || !m_object->IsKindOf(RuntimeClassOf<CRkGuiObject>())) return nullptr;
    return static_cast<CRkGuiObject*>(m_object);
}

void CDlgFrame::GetContentSize(SIZE* out) {
    *out = {0, 0};
    CRkGuiObject* object = GuiObject();
    if (!object) return;
    if (CRkGuiOleControl* control = object->GetGuiControl()) {
        auto* runtime = dynamic_cast<CRkGuiObject*>(control->GetRuntimeRootObject(FALSE));
        auto* root = dynamic_cast<CRkGuiObject*>(control->GetRootObject(FALSE));
        if (runtime && root) {
            // The preview has the control's design size.
            RECT rect;
            root->GetRect(&rect);
            runtime->SetRect(rect.left, rect.top, rect.right, rect.bottom);
        }
    }
    RECT rect;
    object->GetRect(&rect);
    *out = {rect.right - rect.left, rect.bottom - rect.top};
}

void CDlgFrame::SetAnchor(CRkPageAnchor* anchor) {
    CPPPreview::SetAnchor(anchor);
    Refresh(FALSE);
}

void CDlgFrame::SizeToContent() {
    CPPPreview::SizeToContent();
    Refresh(FALSE);
}

void CDlgFrame::OnPaint() {
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(m_hWnd, &paint);
    CRkGuiObject* object = GuiObject();
    CRkGuiOleControl* control = object ? object->GetGuiControl() : nullptr;
    CDrawableThreadState& state = CDrawableThreadState::Get();
    if (object && control && !state.Active()) {
        CFpuGuard guard;
        CDC dc(hdc);
        CRkColorResolver resolver(control);
        CDCDrawable* drawable = nullptr;
        try {
            RECT client;
            GetClientRect(&client);
            drawable = state.GetForCDC(&dc, &resolver, nullptr, nullptr);
            drawable->SetDrawnControl(control);
            COLORREF back;
            object->GetBackColor(&back);
            drawable->SetFaceColor(back);
            drawable->SetOffscreenBackColor(back);
            drawable->SetPenColor(kWindowColor, kWindowColor);
            drawable->BeginOffscreen(client);
            drawable->FillRect(client);
            RECT content = client;
            InflateRect(&content, -kContentInset, -kContentInset);
            drawable->SetBounds(content);
            RECT rect;
            object->GetRect(&rect);
            if (!EqualRect(&rect, &content)) {
                object->SetRect(content.left, content.top, content.right, content.bottom);
            } else if (m_refreshPending) {
                object->ReapplyRect();
                m_refreshPending = FALSE;
            }
            object->Draw(drawable);
            drawable->EndOffscreen();
        } catch (...) {
            // A paint that fails leaves what it drew.
        }
        if (drawable) drawable->Release();
    }
    EndPaint(m_hWnd, &paint);
}

LRESULT CDlgFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_ERASEBKGND:
            return TRUE;
        case WM_MOUSEACTIVATE:
            // Clicks into the preview leave the focus in the property sheet.
            return LOWORD(lParam) == HTCLIENT ? MA_NOACTIVATE : MA_ACTIVATE;
        case WM_ACTIVATE:
            return 0;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
            if (CRkGuiObject* object = GuiObject()) {
                CFpuGuard guard;
                if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) SetCapture(m_hWnd);
                object->OnMouseMessage(message, static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)),
                                       static_cast<short>(HIWORD(lParam)));
                if (message == WM_LBUTTONUP && GetCapture() == m_hWnd) ReleaseCapture();
            }
            return 0;
        default:
            return CPPPreview::WindowProc(message, wParam, lParam);
    }
}
