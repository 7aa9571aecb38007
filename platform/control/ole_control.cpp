#include "platform/control/ole_control.h"

#include "platform/automation/module_state.h"

RK_IMPLEMENT_ABSTRACT(COleControl, CCmdTarget, "COleControl")

COleControl::COleControl() : m_thread(GetCurrentThreadId()) { AfxOleLockApp(); }

COleControl::~COleControl() { AfxOleUnlockApp(); }

void COleControl::InitializeIIDs(const IID* dispatch, const IID* events) {
    m_dispatchIid = dispatch;
    m_eventsIid = events;
}

void COleControl::DoPropExchange(CPropExchange*) {}

BOOL COleControl::AmbientUserMode() { return TRUE; }
