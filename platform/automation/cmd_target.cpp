#include "platform/automation/cmd_target.h"

#include "platform/automation/module_state.h"

// {6B1F6A40-3C57-4E0A-9A8C-2F1D7E5C0B11}
const IID IID_IRkCmdTarget = {0x6B1F6A40, 0x3C57, 0x4E0A, {0x9A, 0x8C, 0x2F, 0x1D, 0x7E, 0x5C, 0x0B, 0x11}};

RK_IMPLEMENT_ABSTRACT(CCmdTarget, CObject, "CCmdTarget")

CCmdTarget::CCmdTarget() { m_xInnerUnknown.owner = this; }

CCmdTarget::~CCmdTarget() {
    for (IUnknown* inner : m_aggregates) inner->Release();
}

ULONG CCmdTarget::InternalAddRef() { return static_cast<ULONG>(++m_refs); }

ULONG CCmdTarget::InternalRelease() {
    const LONG refs = --m_refs;
    if (refs == 0) {
        m_refs = 1;  // a guard against re-entry while the object dies
        OnFinalRelease();
    }
    return static_cast<ULONG>(refs);
}

HRESULT CCmdTarget::InternalQueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown) {
        *object = &m_xInnerUnknown;
    } else if (void* found = GetInterface(iid)) {
        *object = found;
    } else {
        for (IUnknown* inner : m_aggregates)
            if (SUCCEEDED(inner->QueryInterface(iid, object))) return S_OK;  // the part added its reference
        return E_NOINTERFACE;
    }
    // The interfaces of the map are parts of this object; each counts on the object's identity.
    static_cast<IUnknown*>(*object)->AddRef();
    return S_OK;
}

ULONG CCmdTarget::ExternalAddRef() { return m_outer ? m_outer->AddRef() : InternalAddRef(); }

ULONG CCmdTarget::ExternalRelease() { return m_outer ? m_outer->Release() : InternalRelease(); }

HRESULT CCmdTarget::ExternalQueryInterface(REFIID iid, void** object) {
    return m_outer ? m_outer->QueryInterface(iid, object) : InternalQueryInterface(iid, object);
}

IDispatch* CCmdTarget::GetIDispatch(bool addRef) {
    if (addRef) ExternalAddRef();
    return &m_xDispatch;
}

IUnknown* CCmdTarget::GetControllingUnknown() { return m_outer ? m_outer : &m_xInnerUnknown; }

CCmdTarget* CCmdTarget::FromIDispatch(IUnknown* unknown) {
    if (!unknown) return nullptr;
    IRkCmdTarget* own = nullptr;
    if (FAILED(unknown->QueryInterface(IID_IRkCmdTarget, reinterpret_cast<void**>(&own))) || !own) return nullptr;
    CCmdTarget* target = own->GetCmdTarget();
    own->Release();
    return target;
}

const automation::AutomationClass* CCmdTarget::GetAutomationClass() const {
    if (!m_automationClass) m_automationClass = automation::AutomationClass::ForRuntimeClass(GetRuntimeClass());
    return m_automationClass;
}

void* CCmdTarget::GetInterface(REFIID iid) {
    if (iid == IID_IDispatch) return GetAutomationClass() ? &m_xDispatch : nullptr;
    if (iid == IID_IRkCmdTarget) return &m_xCmdTarget;
    if (iid == IID_IProvideClassInfo || iid == IID_IProvideClassInfo2) {
        const automation::AutomationClass* description = GetAutomationClass();
        return description && description->Options().clsid != GUID_NULL ? &m_xProvideClassInfo : nullptr;
    }
    if (const automation::AutomationClass* description = GetAutomationClass())
        if (iid == description->Iid()) return &m_xDispatch;
    return nullptr;
}

void CCmdTarget::OnFinalRelease() { delete this; }

void CCmdTarget::AddAggregate(IUnknown* inner) { m_aggregates.push_back(inner); }

// ---- IUnknown of the object itself ----

STDMETHODIMP CCmdTarget::XInnerUnknown::QueryInterface(REFIID iid, void** object) {
    return owner->InternalQueryInterface(iid, object);
}
STDMETHODIMP_(ULONG) CCmdTarget::XInnerUnknown::AddRef() { return owner->InternalAddRef(); }
STDMETHODIMP_(ULONG) CCmdTarget::XInnerUnknown::Release() { return owner->InternalRelease(); }

// ---- IDispatch ----

STDMETHODIMP CCmdTarget::XDispatch::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    ITypeInfo* info = nullptr;
    *count = SUCCEEDED(GetTypeInfo(0, 0, &info)) ? 1 : 0;
    if (info) info->Release();
    return S_OK;
}

STDMETHODIMP CCmdTarget::XDispatch::GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    const automation::AutomationClass* description = Owner()->GetAutomationClass();
    return description ? automation::GetTypeInfoOfGuid(description->Iid(), info) : TYPE_E_ELEMENTNOTFOUND;
}

STDMETHODIMP CCmdTarget::XDispatch::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    return CatchAtComBoundary([&]() -> HRESULT {
        const automation::AutomationClass* description = Owner()->GetAutomationClass();
        const automation::Member* member =
            description ? description->FindMember(Utf8FromWide(names[0] ? names[0] : L"")) : nullptr;
        HRESULT hr = S_OK;
        ids[0] = member ? member->dispid : DISPID_UNKNOWN;
        if (!member) hr = DISP_E_UNKNOWNNAME;
        // Parameter names give their positions, for named arguments.
        const automation::Invoker* invoker = member ? (member->isProperty ? &member->get : &member->method) : nullptr;
        for (UINT i = 1; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
            if (!invoker || !*invoker) {
                hr = DISP_E_UNKNOWNNAME;
                continue;
            }
            const std::string name = Utf8FromWide(names[i] ? names[i] : L"");
            for (size_t p = 0; p < invoker->params.size(); ++p)
                if (EqualsNoCase(invoker->params[p].name, name)) ids[i] = static_cast<DISPID>(p);
            if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    });
}

STDMETHODIMP CCmdTarget::XDispatch::Invoke(DISPID dispid, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                           VARIANT* result, EXCEPINFO* exception, UINT* argumentError) {
    if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    return CatchAtComBoundary([&]() -> HRESULT {
        const automation::AutomationClass* description = Owner()->GetAutomationClass();
        const automation::Member* member = description ? description->FindMember(dispid) : nullptr;
        if (!member) return DISP_E_MEMBERNOTFOUND;
        Owner()->OnAutomationEntry();
        return automation::InvokeMember(*Owner(), *member, flags, params, result, exception, argumentError);
    });
}

// ---- IProvideClassInfo2 ----

STDMETHODIMP CCmdTarget::XProvideClassInfo::GetClassInfo(ITypeInfo** info) {
    if (!info) return E_POINTER;
    const automation::AutomationClass* description = Owner()->GetAutomationClass();
    return automation::GetTypeInfoOfGuid(description->Options().clsid, info);
}

STDMETHODIMP CCmdTarget::XProvideClassInfo::GetGUID(DWORD kind, GUID* guid) {
    if (!guid) return E_POINTER;
    *guid = GUID_NULL;
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
    const automation::AutomationClass* description = Owner()->GetAutomationClass();
    if (description->Options().eventsIid == GUID_NULL) return E_FAIL;
    *guid = description->Options().eventsIid;
    return S_OK;
}
