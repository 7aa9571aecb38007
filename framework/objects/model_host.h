// What a model object needs of the control that owns it. The control bases implement it; model
// objects and faces hold it without a reference.
#pragma once

#include "platform/windows_headers.h"

class CFaceList;
class CRkObject;
class CRkControlObject;

class CRkModelHost {
  public:
    // A design-time object changed: the control marks itself modified.
    virtual void OnPersistentModelChange(BOOL changed) = 0;
    // A run-time object changed: the control refreshes without marking itself modified.
    virtual void OnRuntimeModelChange(BOOL changed) = 0;
    // An object of the control is being released: the control drops references that only its own
    // faces and data paths still hold.
    virtual void OnObjectReleased(CRkControlObject* object) = 0;
    virtual CRkObject* GetRootObject() = 0;         // the design-time model, no reference added
    virtual CRkObject* GetRuntimeRootObject() = 0;  // the run-time copy, or the design model
    virtual BOOL EnableEvents(BOOL enable) = 0;     // returns whether events were enabled before
    virtual BOOL CanFireEvents() = 0;
    virtual void BoundPropertyChanged(DISPID dispid) = 0;
    // The control's live faces, which die with it.
    virtual CFaceList& Faces() = 0;

  protected:
    ~CRkModelHost() = default;
};
