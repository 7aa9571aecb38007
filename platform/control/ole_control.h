// The base of the module's ActiveX controls: a COM object with the control's dispatch interface and,
// for containers, the OLE embedding, persistence and event interfaces.
#pragma once

#include "platform/automation/cmd_target.h"
#include "platform/automation/prop_exchange.h"

class COleControl : public CCmdTarget {
    RK_DECLARE_CLASS(COleControl)
public:
    COleControl();
    ~COleControl() override;

    // The dispatch and event interfaces of the control's class.
    void InitializeIIDs(const IID* dispatch, const IID* events);
    // Saves or loads the control's properties.
    virtual void DoPropExchange(CPropExchange* exchange);
    void SetModifiedFlag(BOOL modified = TRUE) { m_modified = modified; }
    BOOL IsModified() const { return m_modified; }
    // The container's user mode; TRUE without a container.
    virtual BOOL AmbientUserMode();
    DWORD ControlThread() const { return m_thread; }

protected:
    const IID* m_dispatchIid = nullptr;
    const IID* m_eventsIid = nullptr;

private:
    BOOL m_modified = FALSE;
    DWORD m_thread;
};
