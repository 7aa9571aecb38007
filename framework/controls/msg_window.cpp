#include "framework/controls/msg_window.h"

#include "framework/controls/model_control.h"

namespace {
constexpr const char* kTitle = "RkControl Message Handler";
}

void CRkMsgWindow::Create() {
    if (m_hWnd) return;
    // No parent and no WS_POPUP: a message-only window, which needs no display.
    if (!CreateEx(0, AfxRegisterWndClass(0), kTitle, 0, CRect(), nullptr, 0)) ThrowMemoryException();
}

BOOL CRkMsgWindow::IsQueued(UINT message, const LPARAM* lParam) const {
    if (!m_hWnd) return FALSE;
    if (!lParam) {
        MSG queued;
        return PeekMessageA(&queued, m_hWnd, message, message, PM_NOREMOVE | PM_NOYIELD);
    }
    // Another lParam may be queued first: look at them all, and put them back in their order.
    std::vector<MSG> taken;
    MSG queued;
    while (PeekMessageA(&queued, m_hWnd, message, message, PM_REMOVE | PM_NOYIELD)) taken.push_back(queued);
    BOOL found = FALSE;
    for (const MSG& m : taken) {
        if (m.lParam == *lParam) found = TRUE;
        PostMessageA(m_hWnd, m.message, m.wParam, m.lParam);
    }
    return found;
}

void CRkMsgWindow::PostOnce(UINT message, LPARAM lParam, WPARAM wParam) {
    Create();
    const LPARAM* which = message == kBindingUpdate ? &lParam : nullptr;
    if (!IsQueued(message, which)) PostMessageA(m_hWnd, message, wParam, lParam);
}

void CRkMsgWindow::RemovePendingMessages() {
    if (!m_hWnd) return;
    MSG queued;
    for (UINT message : {kBindingUpdate, kConnectBindings})
        while (PeekMessageA(&queued, m_hWnd, message, message, PM_REMOVE | PM_NOYIELD)) {
        }
}

LRESULT CRkMsgWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kBindingUpdate) {
        if (IsActive()) m_owner->OnBindingUpdateMessage(wParam, lParam);
        return 0;
    }
    if (message == kConnectBindings) {
        if (IsActive()) m_owner->OnConnectBindingsMessage();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
