/*
 * Finds the control behind a face and brackets a scope with Enter and Leave.
 */
#include "framework/automation/control_state_lock.h"

#include "framework/automation/face.h"

CControlStateLock::CControlStateLock(CObject* object) {
    if (object && object->IsKindOf(RuntimeClassOf<COleDisp>())) {
        auto* face = static_cast<COleDisp*>(object);
        if (face->BelongsToControl()) {
            // GetControl raises for an owned face without a control; construction then ends and
            // the destructor never runs.
            m_control = face->GetControl();
            CControlStateLock::Enter();
        }
    }
}

CControlStateLock::CControlStateLock(CRkModelHost* control) : m_control(control) { CControlStateLock::Enter(); }

CControlStateLock::~CControlStateLock() {
    if (m_control) CControlStateLock::Leave();
}
