// The base of every COM object of the module: reference counting (also as an aggregated part of
// another object), a chained interface map, IDispatch from the class's automation description, type
// information from the module's type library, and a private interface through which the module
// recognises its own objects behind an interface pointer.
#pragma once

#include "platform/automation/dispatch.h"
#include "platform/automation/runtime_class.h"

// A COM interface implemented as a part of a CCmdTarget: its IUnknown is the object's.
template <class I>
class CNestedInterface : public I {
  public:
    explicit CNestedInterface(class CCmdTarget* owner) : m_owner(owner) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    CCmdTarget* Owner() const { return m_owner; }

  private:
    CCmdTarget* m_owner;
};

// Answered only by the module's own objects.
struct IRkCmdTarget : IUnknown {
    virtual CCmdTarget* STDMETHODCALLTYPE GetCmdTarget() = 0;
};
extern const IID IID_IRkCmdTarget;

class CCmdTarget : public CObject {
    RK_DECLARE_CLASS(CCmdTarget)
  public:
    CCmdTarget();
    ~CCmdTarget() override;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // The object's identity: the outer object's when it is aggregated.
    ULONG ExternalAddRef();
    ULONG ExternalRelease();
    HRESULT ExternalQueryInterface(REFIID iid, void** object);
    // The object's own count and interfaces.
    ULONG InternalAddRef();
    ULONG InternalRelease();
    HRESULT InternalQueryInterface(REFIID iid, void** object);

    IDispatch* GetIDispatch(bool addRef);
    IUnknown* GetControllingUnknown();
    IUnknown* GetInnerUnknown() { return &m_xInnerUnknown; }
    // Makes the object a part of `outer` (before any client has it); queries go to the outer object.
    void SetOuterUnknown(IUnknown* outer) { m_outer = outer; }
    bool IsAggregated() const { return m_outer != nullptr; }

    // The module's object behind an interface, or null for a foreign object.
    static CCmdTarget* FromIDispatch(IUnknown* unknown);

    void EnableAutomation() {}
    const automation::AutomationClass* GetAutomationClass() const;
    ULONG RefCount() const { return static_cast<ULONG>(m_refs); }

  protected:
    // The interface map: an override answers its own interfaces and then asks its base.
    virtual void* GetInterface(REFIID iid);
    // Called when the last reference goes; deletes the object.
    virtual void OnFinalRelease();
    // Called before each call through IDispatch::Invoke (a control that nobody initialised does it here).
    virtual void OnAutomationEntry() {}
    // Keeps an aggregated part (such as the free-threaded marshaler): interfaces that the map does
    // not answer are asked of it. The object releases it when it dies.
    void AddAggregate(IUnknown* inner);

  private:
    struct XInnerUnknown : IUnknown {
        CCmdTarget* owner;
        STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
        STDMETHODIMP_(ULONG) AddRef() override;
        STDMETHODIMP_(ULONG) Release() override;
    };
    struct XDispatch : CNestedInterface<IDispatch> {
        using CNestedInterface::CNestedInterface;
        STDMETHODIMP GetTypeInfoCount(UINT* count) override;
        STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
        STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
        STDMETHODIMP Invoke(DISPID dispid, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO* exception, UINT* argumentError) override;
    };
    struct XCmdTarget : CNestedInterface<IRkCmdTarget> {
        using CNestedInterface::CNestedInterface;
        CCmdTarget* STDMETHODCALLTYPE GetCmdTarget() override { return Owner(); }
    };
    struct XProvideClassInfo : CNestedInterface<IProvideClassInfo2> {
        using CNestedInterface::CNestedInterface;
        STDMETHODIMP GetClassInfo(ITypeInfo** info) override;
        STDMETHODIMP GetGUID(DWORD kind, GUID* guid) override;
    };

    std::atomic<LONG> m_refs{1};
    IUnknown* m_outer = nullptr;
    mutable const automation::AutomationClass* m_automationClass = nullptr;
    XInnerUnknown m_xInnerUnknown;
    XDispatch m_xDispatch{this};
    XCmdTarget m_xCmdTarget{this};
    XProvideClassInfo m_xProvideClassInfo{this};
    std::vector<IUnknown*> m_aggregates;
};

template <class I>
STDMETHODIMP CNestedInterface<I>::QueryInterface(REFIID iid, void** object) {
    return m_owner->ExternalQueryInterface(iid, object);
}
template <class I>
STDMETHODIMP_(ULONG)
CNestedInterface<I>::AddRef() {
    return m_owner->ExternalAddRef();
}
template <class I>
STDMETHODIMP_(ULONG)
CNestedInterface<I>::Release() {
    return m_owner->ExternalRelease();
}
