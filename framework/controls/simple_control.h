// The framework's simplest control base: the thread check of every call, and the design-time picture.
#pragma once

#include "platform/control/ole_control.h"

class CRkSimpleOleControl : public COleControl {
    RK_DECLARE_CLASS(CRkSimpleOleControl)
public:
    CRkSimpleOleControl();
    // Raises "Call from illegal thread..." when called from another thread than the control's.
    void CheckThread();
    void SetDesignTimeImage(UINT bitmapId) { m_designTimeImage = bitmapId; }

private:
    UINT m_designTimeImage = 0;
};
