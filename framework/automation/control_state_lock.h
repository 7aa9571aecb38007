// Scope objects on a control's redraw state, placed around viewer methods and event firing. They
// change nothing in the control: building one from a face checks that the face's control still lives
// (and raises "Can't access item" when it does not).
#pragma once

#include "framework/objects/model_host.h"

class CObject;

class CControlStateLock {
  public:
    explicit CControlStateLock(CObject* object);
    explicit CControlStateLock(CRkModelHost* control);
    virtual ~CControlStateLock();
    CControlStateLock(const CControlStateLock&) = delete;
    CControlStateLock& operator=(const CControlStateLock&) = delete;
    CRkModelHost* Control() const { return m_control; }

  protected:
    virtual void Enter() {}
    virtual void Leave() {}

  private:
    CRkModelHost* m_control = nullptr;  // not counted
};

class CRedrawNowLock : public CControlStateLock {
  public:
    using CControlStateLock::CControlStateLock;
};

class CRedrawSuspendLock : public CControlStateLock {
  public:
    explicit CRedrawSuspendLock(CRkModelHost* control) : CControlStateLock(control) {}
};
