#include "framework/controls/simple_control.h"

#include "framework/errors/errors.h"
#include "framework/objects/rk_object.h"

RK_IMPLEMENT_ABSTRACT_MODEL(CRkSimpleOleControl, COleControl, "CRkSimpleOleControl")

CRkSimpleOleControl::CRkSimpleOleControl() = default;

void CRkSimpleOleControl::CheckThread() {
    if (GetCurrentThreadId() != ControlThread()) RaiseError(kScodeInvalidArgument, kStrIllegalThread, -1);
}
