// A heap object that implements one COM interface: its IUnknown, counted from one at creation,
// deleting itself at the last release, and keeping the module loaded while it lives.
#pragma once

#include <atomic>

#include "platform/automation/module_state.h"
#include "platform/windows_headers.h"

template <class I, const IID* Iid>
class CComObjectOf : public I {
  public:
    CComObjectOf() { module::Lock(); }
    virtual ~CComObjectOf() { module::Unlock(); }
    CComObjectOf(const CComObjectOf&) = delete;
    CComObjectOf& operator=(const CComObjectOf&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != *Iid) return E_NOINTERFACE;
        *object = static_cast<I*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG refs = --m_refs;
        if (!refs) delete this;
        return refs;
    }

  private:
    std::atomic<ULONG> m_refs{1};
};
