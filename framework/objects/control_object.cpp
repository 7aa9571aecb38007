#include "framework/objects/control_object.h"

#include <cmath>

#include "framework/binding/binding.h"
#include "framework/errors/errors.h"
#include "framework/persistence/persist_context.h"
#include "platform/automation/dispatch_driver.h"
#include "platform/automation/thread_slot.h"

RK_IMPLEMENT_ABSTRACT_MODEL(CRkControlObject, CRkObject, "CRkControlObject")

namespace {
struct CreationState {
    CRkModelHost* control = nullptr;
    BOOL runTime = FALSE;
};
const ThreadSlot<CreationState> g_creation;
}  // namespace

CRkModelHost* CRkControlObject::GetCreatingControl() { return g_creation.Get().control; }
void CRkControlObject::SetCreatingControl(CRkModelHost* control) { g_creation.Get().control = control; }
BOOL CRkControlObject::GetCreatingRunTime() { return g_creation.Get().runTime; }
void CRkControlObject::SetCreatingRunTime(BOOL runTime) { g_creation.Get().runTime = runTime; }

CCreatingControlScope::CCreatingControlScope(CRkModelHost* control, BOOL runTime)
    : m_control(CRkControlObject::GetCreatingControl()), m_runTime(CRkControlObject::GetCreatingRunTime()) {
    CRkControlObject::SetCreatingControl(control);
    CRkControlObject::SetCreatingRunTime(runTime);
}

CCreatingControlScope::~CCreatingControlScope() {
    CRkControlObject::SetCreatingControl(m_control);
    CRkControlObject::SetCreatingRunTime(m_runTime);
}

CRkObject* CRkControlObject::CreateObjectForControl(const CRuntimeClass* runtimeClass, CRkModelHost* control) {
    CRkModelHost* previous = GetCreatingControl();
    if (previous != control) SetCreatingControl(control);
    CObject* object = nullptr;
    try {
        object = runtimeClass->CreateObject();
    } catch (...) {
        SetCreatingControl(previous);
        throw;
    }
    SetCreatingControl(previous);
    if (!object) ThrowMemoryException();
    return static_cast<CRkObject*>(object);
}

CRkObject* CRkControlObject::CreateChildObject(const CRuntimeClass* runtimeClass, CRkControlObject* owner) {
    const BOOL previous = GetCreatingRunTime();
    SetCreatingRunTime(owner->IsRunTime());
    try {
        CRkObject* object = CreateObjectForControl(runtimeClass, owner->GetControl());
        SetCreatingRunTime(previous);
        return object;
    } catch (...) {
        SetCreatingRunTime(previous);
        throw;
    }
}

CRkControlObject::CRkControlObject() : m_control(GetCreatingControl()), m_runTime(GetCreatingRunTime()) {}

CRkControlObject::~CRkControlObject() {
    m_owner = nullptr;
    if (m_attached) {
        if (m_attached->m_owner == this) m_attached->m_owner = nullptr;
        m_attached->Release();
    }
    for (WeakReference* record = m_weakReferences; record; record = record->next) record->target = nullptr;
    if (m_bindings) {
        m_bindings->SetEditor(nullptr);
        std::exchange(m_bindings, nullptr)->Release();
    }
}

void CRkControlObject::Release() {
    if (!m_releaseGuard) {
        m_releaseGuard = TRUE;
        if (m_control) m_control->OnObjectReleased(this);
        if (GetRefCount() == 1) SetControl(nullptr);
        m_releaseGuard = FALSE;
    }
    CRkObject::Release();
}

void CRkControlObject::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkObject::CopyFrom(source, reference, context);
    auto* from = static_cast<CRkControlObject*>(source);
    m_name = from->m_name;
    m_options = from->m_options;
    m_auxValue = from->m_auxValue;
    if (from->m_attached) SetAttachedObject(from->m_attached);
    auto* like = static_cast<CRkControlObject*>(reference);
    CopyObjectRef(from->m_bindings, &m_bindings, like ? like->m_bindings : nullptr, context);
    if (m_bindings) m_bindings->AdoptBindings();
}

void CRkControlObject::AdoptLoadedBindings() {
    if (!m_bindings) return;
    m_bindings->AdoptBindings();
    // Stored data may lack the editor or its owner; bindings are added through this object.
    if (!m_bindings->GetEditor()) {
        CRkRef<CRkArrayEditor> editor = CRkRef<CRkArrayEditor>::Adopt(CreateObject<CRkBindingHolderArrayEditor>());
        m_bindings->SetEditor(editor.Get());
    }
    if (!m_bindings->GetEditor()->GetOwner()) m_bindings->GetEditor()->SetOwner(this);
}

void CRkControlObject::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkObject::Exchange(exchange, context);
    if (m_oldStreamOptions && context->IsVersionBelow(0x10001)) {
        if (context->IsLoading()) m_options = 0;
    } else {
        long options = static_cast<long>(m_options);
        context->PX_Long("opts", options, 0);
        m_options = static_cast<unsigned long>(options);
    }
    if (m_options & kOptionPersistName) context->PX_String("Name", m_name, "");
    if (context->GetVersion() == kBindingsVersion) {
        context->ExchangeObject("Bindings", &m_bindings, RuntimeClassOf<CRkBindingHolderArray>());
        if (context->IsLoading()) AdoptLoadedBindings();
    }
}

void CRkControlObject::AttachSubObjects() {
    if (m_attached) m_attached->m_owner = this;
}

void CRkControlObject::DetachSubObjects() {
    if (m_attached) m_attached->m_owner = m_control ? m_control->GetRootObject() : nullptr;
}

void CRkControlObject::BeginAccess() {
    if (m_attached && m_attached->GetRefCount() == 1) {
        AttachSubObjects();
        BeginModify();
    }
}

void CRkControlObject::EndAccess() {
    CRkControlObject* fresh = CreateAttachedObject();
    SetAttachedObject(fresh);
    if (fresh) fresh->Release();
}

void CRkControlObject::SetAttachedObject(CRkControlObject* attached) {
    if (attached) attached->AddRef();
    CRkControlObject* previous = m_attached;
    m_attached = attached;
    if (previous) previous->Release();
    if (attached && !attached->m_owner) attached->m_owner = this;
}

CRkObject* CRkControlObject::GetOwner() {
    if (m_owner) return m_owner;
    return m_control ? m_control->GetRootObject() : nullptr;
}

CRkObject* CRkControlObject::GetControlModel() {
    if (!m_control) return nullptr;
    return m_runTime ? m_control->GetRuntimeRootObject() : m_control->GetRootObject();
}

void CRkControlObject::SetName(const std::string& name) {
    if (name != m_name) NotifyChanged(TRUE);
    m_name = name;
    SetOption(kOptionPersistName, !m_name.empty());
}

void CRkControlObject::SetRunTime(BOOL runTime) {
    long value = m_runTime;
    SetLongProp(&value, runTime);
    m_runTime = value;
}

void CRkControlObject::BoundPropertyChanged(DISPID dispid) {
    if (!m_runTime && m_control) m_control->BoundPropertyChanged(dispid);
}

void CRkControlObject::NotifyChanged(BOOL changed) {
    if (!m_control) return;
    if (m_runTime)
        m_control->OnRuntimeModelChange(changed);
    else
        m_control->OnPersistentModelChange(changed);
}

BOOL CRkControlObject::EnableControlEvents(BOOL enable) { return m_control ? m_control->EnableEvents(enable) : FALSE; }

BOOL CRkControlObject::CanFireControlEvents() { return m_control ? m_control->CanFireEvents() : FALSE; }

BOOL CRkControlObject::SetLongProp(long* member, long value) {
    if (*member == value) return FALSE;
    *member = value;
    NotifyChanged(TRUE);
    return TRUE;
}

BOOL CRkControlObject::SetShortProp(short* member, short value) {
    if (*member == value) return FALSE;
    *member = value;
    NotifyChanged(TRUE);
    return TRUE;
}

BOOL CRkControlObject::SetDoubleProp(double* member, double value) {
    if (*member == value || std::isnan(*member) || std::isnan(value)) return FALSE;
    *member = value;
    NotifyChanged(TRUE);
    return TRUE;
}

BOOL CRkControlObject::SetStringProp(std::string* member, const std::string& value) {
    if (*member == value) return FALSE;
    *member = value;
    NotifyChanged(TRUE);
    return TRUE;
}

BOOL CRkControlObject::SetObjectProp(CRkObject** member, CRkObject* value) {
    if (*member == value) return FALSE;
    SetObjectRef(member, value);
    NotifyChanged(TRUE);
    return TRUE;
}

BOOL CRkControlObject::SetLongInRange(long* member, long value, long low, long high, UINT stringId) {
    if (value < low || value > high)
        RaiseError(kScodeInvalidArgument, stringId ? stringId : kStrValueNotInEnumeration, -1);
    return SetLongProp(member, value);
}

BOOL CRkControlObject::SetShortInRange(short* member, long value, long low, long high, UINT stringId) {
    long wide = *member;
    if (!SetLongInRange(&wide, value, low, high, stringId)) return FALSE;
    *member = static_cast<short>(wide);
    return TRUE;
}

BOOL CRkControlObject::SetUShortInRange(unsigned short* member, long value, long low, long high, UINT stringId) {
    long wide = *member;
    if (!SetLongInRange(&wide, value, low, high, stringId)) return FALSE;
    *member = static_cast<unsigned short>(wide);
    return TRUE;
}

BOOL CRkControlObject::SetDoubleInRange(double* member, double value, double low, double high, UINT stringId) {
    if (!(value >= low && value <= high))
        RaiseError(kScodeInvalidArgument, stringId ? stringId : kStrValueOutOfRange, -1);
    return SetDoubleProp(member, value);
}

BOOL CRkControlObject::SetOptionBits(unsigned long* member, BOOL on, unsigned long mask) {
    const unsigned long old = *member;
    if (on ? (old & mask) == mask : (old & mask) == 0) return FALSE;
    *member = on ? old | mask : old & ~mask;
    OnOptionsChanged(old ^ *member);
    NotifyChanged(TRUE);
    return TRUE;
}

void CRkControlObject::SetRecords(long count, const long* words) {
    if (count <= 0) {
        std::vector<Record>().swap(m_records);
        return;
    }
    m_records.resize(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i) m_records[i] = {words[3 * i], words[3 * i + 1], words[3 * i + 2]};
}

void CRkControlObject::AddWeakReference(WeakReference* record) {
    record->target = this;
    record->next = m_weakReferences;
    m_weakReferences = record;
}

void CRkControlObject::RemoveWeakReference(WeakReference* record) {
    for (WeakReference** link = &m_weakReferences; *link; link = &(*link)->next)
        if (*link == record) {
            *link = record->next;
            record->target = nullptr;
            return;
        }
}

// ---- Data binding ----

CRkControlObject* CRkControlObject::AddBinding(long index) {
    if (!m_bindings) return nullptr;
    auto* binding = CreateChild<CRkBindingHolder>(this);
    binding->SetList(m_bindings);
    const long at = m_bindings->ClampInsertIndex(index);
    m_bindings->InsertAt(at, binding);
    binding->SetName(m_bindings->MakeUniqueName(LoadResString(kStrBindingPrefix), 1));
    return binding;
}

BOOL CRkControlObject::IsBindable(long selector) {
    IDispatch* dispatch = GetBindingDispatch(selector);
    if (!dispatch) return FALSE;
    dispatch->Release();
    return TRUE;
}

void CRkControlObject::ForwardToBindings(CRkControlObject* object, DISPID dispid, const VARIANT* value, long selector) {
    auto* model = static_cast<CRkControlObject*>(GetControlModel());
    if (model && model->IsKindOf(RuntimeClassOf<CRkControlObject>()) && model->m_bindings)
        model->m_bindings->ForwardToBindings(object, dispid, value, selector);
}

void CRkControlObject::SetBoundProperty(DISPID dispid, const VARIANT* value, long, long selector) {
    COleDispatchDriver driver(GetBindingDispatch(selector));
    if (driver) driver.SetProperty(dispid, *value);
}

void CRkControlObject::GetBoundProperty(DISPID dispid, VARIANT* out, long selector) {
    COleDispatchDriver driver(GetBindingDispatch(selector));
    if (!driver) return;
    VariantClear(out);
    *out = driver.GetProperty(dispid);
}

DISPID CRkControlObject::GetBoundPropertyId(const std::string& name, long selector) {
    constexpr LCID kLocale = 0x800;
    COleDispatchDriver driver(GetBindingDispatch(selector));
    DISPID dispid = DISPID_UNKNOWN;
    if (driver) {
        OwnedBstr text(name);
        LPOLESTR names[] = {text.Get()};
        if (SUCCEEDED(driver.Get()->GetIDsOfNames(IID_NULL, names, 1, kLocale, &dispid))) return dispid;
    }
    RaiseError(kScodeWrongObject, kStrPropertyNotBindable, -1);
    return DISPID_UNKNOWN;
}
