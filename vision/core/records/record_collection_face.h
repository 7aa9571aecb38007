// The face base of every vision collection: the framework's collection with Add.
#pragma once

#include "framework/automation/collection.h"
#include "framework/automation/variant.h"

class COleRkTavoObjects : public COleCollection {
    RK_DECLARE_CLASS(COleRkTavoObjects)
  public:
    // Appends NumItems (default 1) new items and returns the face of the first.
    IDispatch* Add(Optional numItems);
};

extern const automation::AutomationClass kTavoObjectsClass;
