// The vision control's Create methods: each makes a new object of one class, not bound to the control,
// and returns it with one reference. A subject registers the Create methods of its own classes.
#pragma once

#include "vision/core/control/vision_control.h"

template <class Face>
IDispatch* CreateObjectMethod(CTavoVisionCtrl&) {
    auto* face = new Face();
    return face->GetIDispatch(false);
}
