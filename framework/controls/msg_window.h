// The hidden window of a control with a model, through which work is deferred to the control's
// thread and message loop. Repeated posts coalesce, and the control's end removes what is queued.
#pragma once

#include "platform/window/wnd.h"

class CRkOleControl;

class CRkMsgWindow : public CWnd {
  public:
    static constexpr UINT kBindingUpdate = WM_USER + 1;    // lParam non-zero: the run-time copy's bindings
    static constexpr UINT kConnectBindings = WM_USER + 2;  // connect the bindings that connect by themselves

    void SetOwner(CRkOleControl* owner) { m_owner = owner; }
    void EnableForwarding(BOOL enable) { m_forwarding = enable; }
    // Makes the window when it does not exist yet; throws CMemoryException when it cannot.
    void Create();
    BOOL IsActive() const { return m_owner && m_forwarding; }
    // Posts unless the same message (with the same lParam) is already queued for this window.
    void PostOnce(UINT message, LPARAM lParam, WPARAM wParam = 0);
    BOOL IsQueued(UINT message, const LPARAM* lParam) const;
    void RemovePendingMessages();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    CRkOleControl* m_owner = nullptr;
    BOOL m_forwarding = TRUE;
};
