#include "framework/binding/binding.h"

#include "framework/binding/data_component.h"
#include "framework/controls/model_control.h"
#include "framework/errors/errors.h"
#include "framework/persistence/persist_context.h"
#include "platform/automation/exceptions.h"
#include "platform/automation/strings.h"
#include "rksrc/rkuicore/timers.h"

RK_IMPLEMENT_MODEL(CRkBindingHolder, CRkControlObject, "CRkBindingHolder")
RK_IMPLEMENT_MODEL(CRkBindingHolderArray, CRkObjectArray, "CRkBindingHolderArray")
RK_IMPLEMENT_MODEL(CRkBindingHolderArrayEditor, CRkArrayEditor, "CRkBindingHolderArrayEditor")
RK_IMPLEMENT_CLASS(CWvEventSink, CCmdTarget, "CWvEventSink")

using namespace data_component;

namespace {
constexpr long kSafetyMask = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;

VARIANT DispatchVariant(IDispatch* dispatch) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_DISPATCH;
    value.pdispVal = dispatch;  // not owned
    return value;
}

// Clears an owned VARIANT at the end of a scope.
struct OwnedVariant {
    VARIANT value;
    OwnedVariant() { VariantInit(&value); }
    explicit OwnedVariant(const VARIANT& taken) : value(taken) {}
    ~OwnedVariant() { VariantClear(&value); }
    OwnedVariant(const OwnedVariant&) = delete;
    OwnedVariant& operator=(const OwnedVariant&) = delete;
};
}  // namespace

// ---- CRkDataDriver ----

VARIANT CRkDataDriver::GetValue() { return GetProperty(kValue, VT_VARIANT); }

void CRkDataDriver::SetValue(const VARIANT& value) { SetProperty(kValue, value); }

void CRkDataDriver::InvokeWithDispatch(IDispatch* source) {
    VARIANT argument = DispatchVariant(source);
    InvokeMethod(kTakeValue, std::span<VARIANT>(&argument, 1));
}

// ---- CRkBindingHolder ----

namespace {
// The connection's own data object, for one call.
void PassToConnection(CWvEventSink& sink) {
    CRkDataDriver remote;
    OwnedVariant data(sink.Connection().GetProperty(kData, VT_DISPATCH));
    if (data.value.vt != VT_DISPATCH || !data.value.pdispVal) return;
    remote.AttachDispatch(data.value.pdispVal);
    data.value.pdispVal->AddRef();
    remote.InvokeWithDispatch(sink.Data().Get());
}
}  // namespace

CRkBindingHolder::CRkBindingHolder() : m_timer(CreateObject<CRkTimer>()) {}

CRkBindingHolder::~CRkBindingHolder() {
    if (m_boundObject) std::exchange(m_boundObject, nullptr)->Release();
    if (m_sink) {
        m_sink->ForgetBinding();
        m_sink->Unadvise();
        std::exchange(m_sink, nullptr)->InternalRelease();
    }
    m_timer->Stop();
    m_timer->Release();
}

void CRkBindingHolder::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkControlObject::CopyFrom(source, reference, context);
    auto* other = static_cast<CRkBindingHolder*>(source);
    auto* like = static_cast<CRkBindingHolder*>(reference);
    m_url = other->m_url;
    m_property = other->m_property;
    m_autoConnect = other->m_autoConnect;
    m_accessMode = other->m_accessMode;
    CopyObjectRef(other->m_boundObject, &m_boundObject, like ? like->m_boundObject : nullptr, context);
    m_boundToControlModel = other->m_boundToControlModel;
    m_timerInterval = other->m_timerInterval;
    m_fireDataUpdated = other->m_fireDataUpdated;
    m_selector = other->m_selector;
    m_list = nullptr;  // the owner's copy points the copy at its list
}

void CRkBindingHolder::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkControlObject::Exchange(exchange, context);
    context->PX_String("URL", m_url, "");
    context->PX_String("Property", m_property, "");
    context->PX_Bool("AutoConnect", m_autoConnect, TRUE);
    context->PX_Long("AccessMode", m_accessMode, kDefaultAccessMode);
    context->ExchangeObject("BoundObject", &m_boundObject, RuntimeClassOf<CRkControlObject>());
    context->PX_Bool("BoundToControlObject", m_boundToControlModel, FALSE);
    context->PX_Long("TimerInterval", m_timerInterval, 0);
    context->PX_Bool("FireDataUpdated", m_fireDataUpdated, FALSE);
    context->PX_Long("Personality", m_selector, 0);
    if (context->IsLoading() && m_boundObject && m_boundObject == context->GetTableObject(1)) {
        // The graph's root is the model the control takes: bound as SetBoundObject binds the model,
        // without the reference through which the model would hold itself alive by its own bindings.
        m_boundToControlModel = TRUE;
        SetObjectRef(&m_boundObject, static_cast<CRkControlObject*>(nullptr));
    }
}

void CRkBindingHolder::SetTimerInterval(long interval) {
    if (interval < 0) RaiseError(kScodeInvalidArgument, kStrValueMustBeNonNegative, -1);
    SetLongProp(&m_timerInterval, interval);
}

void CRkBindingHolder::SetFlag(BOOL* member, BOOL on) {
    long value = *member;
    SetLongProp(&value, on ? TRUE : FALSE);
    *member = value;
}

void CRkBindingHolder::SetBoundObject(CRkControlObject* object, long selector) {
    if (object && object == GetControlModel()) {
        m_boundToControlModel = TRUE;
        CRkObject* none = nullptr;
        SetObjectProp(reinterpret_cast<CRkObject**>(&m_boundObject), none);
    } else {
        m_boundToControlModel = FALSE;
        SetObjectProp(reinterpret_cast<CRkObject**>(&m_boundObject), object);
    }
    m_selector = selector;
}

CRkControlObject* CRkBindingHolder::ObjectToBind() {
    if (!m_boundToControlModel) return m_boundObject;
    CRkObject* model = GetControlModel();
    return model && model->IsKindOf(RuntimeClassOf<CRkControlObject>()) ? static_cast<CRkControlObject*>(model)
                                                                        : nullptr;
}

CRkOleControl* CRkBindingHolder::OleControl() { return dynamic_cast<CRkOleControl*>(GetControl()); }

CWvEventSink& CRkBindingHolder::Sink() {
    if (!m_sink) m_sink = new CWvEventSink(this);
    return *m_sink;
}

void CRkBindingHolder::Connect() {
    m_dataUpdated = FALSE;
    CRkControlObject* object = ObjectToBind();
    if (!object) RaiseError(kScodeWrongObject, kStrNotBindable, -1);
    m_connectedSelector = m_selector;
    m_dispid = -1;
    const DISPID dispid = object->GetBoundPropertyId(m_property, m_connectedSelector);
    CWvEventSink& sink = Sink();
    sink.Connection().SetString(kUrl, m_url);
    const Record* record = nullptr;
    for (const Record& candidate : object->Records())
        if (candidate.a == dispid && candidate.c == m_connectedSelector) {
            record = &candidate;
            break;
        }
    if (!record) RaiseError(kScodeWrongObject, kStrPropertyNotBindable, -1);
    const long wanted = m_accessMode & kAccessBits;
    if ((record->b & wanted) != wanted) RaiseError(kScodeWrongObject, kStrBadAccessMode, -1);
    m_dispid = dispid;
    m_connectedObject = object;
    sink.m_accessMode = m_accessMode;
    sink.Connection().SetLong(kAccessMode, m_accessMode);
    sink.m_fireDataUpdated = m_fireDataUpdated;
    m_timer->Stop();
    m_timer->Set(reinterpret_cast<uintptr_t>(this), &CRkBindingHolder::OnTimer, m_timerInterval, 0, FALSE);
    if (wanted == kAccessSend) {
        SendValue(nullptr);
        PassToConnection(sink);
    }
}

void CRkBindingHolder::ConnectAndStart() {
    Connect();
    Sink().Connection().InvokeMethod(kConnect);
    if (m_timerInterval != 0) m_timer->Start();
}

void CRkBindingHolder::Disconnect() {
    m_timer->Stop();
    Sink().Connection().InvokeMethod(kDisconnect);
}

void CRkBindingHolder::SendValue(const VARIANT* value) {
    CWvEventSink& sink = Sink();
    OwnedVariant current;
    if (value) {
        VariantCopy(&current.value, const_cast<VARIANT*>(value));
    } else if (CRkControlObject* object = ObjectToBind()) {
        object->GetBoundProperty(m_dispid, &current.value, m_connectedSelector);
    }
    sink.Data().SetValue(current.value);
}

void CRkBindingHolder::Update() {
    CWvEventSink& sink = Sink();
    if (m_dispid != -1 && (sink.m_accessMode & kAccessSend)) {
        SendValue(nullptr);
        if (FireDataUpdatedEvent()) return;
        PassToConnection(sink);
    }
    sink.Connection().InvokeMethod(kUpdate);
}

void CRkBindingHolder::OnTimer(uintptr_t context, uintptr_t) {
    try {
        reinterpret_cast<CRkBindingHolder*>(context)->Update();
    } catch (...) {
        // A periodic update that fails is tried again at the next tick.
    }
}

void CRkBindingHolder::ConnectTo(const std::string& url, long mode) {
    SetURL(url);
    SetAccessMode(mode);
    ConnectAndStart();
}

BOOL CRkBindingHolder::SelectURL(const VARIANT* first, const VARIANT* second, const VARIANT* third,
                                 const VARIANT* fourth) {
    VARIANT arguments[4];
    const VARIANT* given[4] = {first, second, third, fourth};
    for (int i = 0; i < 4; ++i) {
        VariantInit(&arguments[i]);
        if (given[i]) arguments[i] = *given[i];  // bitwise: the caller keeps them
    }
    OwnedVariant chosen(Sink().Connection().InvokeMethod(kSelectUrl, arguments, VT_BOOL));
    const BOOL selected = chosen.value.boolVal != VARIANT_FALSE;
    if (selected) SetURL(Sink().Connection().GetString(kUrl));
    return selected;
}

BOOL CRkBindingHolder::TakeDataUpdated() { return std::exchange(m_dataUpdated, FALSE); }

std::string CRkBindingHolder::GetActualURL() { return Sink().Connection().GetString(kActualUrl); }
long CRkBindingHolder::GetStatus() { return Sink().Connection().GetLong(kStatus); }
long CRkBindingHolder::GetLastError() { return Sink().Connection().GetLong(kLastError); }
BOOL CRkBindingHolder::GetStatusUpdated() { return Sink().Connection().GetBool(kStatusUpdated); }
std::string CRkBindingHolder::GetLastMessage() { return Sink().Connection().GetString(kLastMessage); }

long CRkBindingHolder::GetPosition() {
    if (!m_list) return -1;
    if (m_position >= 0 && m_position < m_list->GetCount() && m_list->GetAt(m_position) == this) return m_position;
    m_position = m_list->IndexOf(this);
    return m_position;
}

BOOL CRkBindingHolder::FireDataUpdatedEvent() {
    BOOL cancel = FALSE;
    CRkOleControl* control = OleControl();
    if (m_sink && m_sink->m_fireDataUpdated && control && CanFireControlEvents())
        control->FireBindingDataUpdated(static_cast<short>(GetPosition() + 1), m_sink->Data().Get(), &cancel);
    return cancel;
}

void CRkBindingHolder::OnDataUpdated(IDispatch* data) {
    CWvEventSink& sink = Sink();
    if (sink.m_accessMode == 4 || sink.m_accessMode == 5) return;
    sink.Data().InvokeWithDispatch(data);
    ApplyIncoming();
}

void CRkBindingHolder::ApplyIncoming() {
    if (m_list && m_list->IsForwarding()) {
        m_updatePending = TRUE;
        if (CRkOleControl* control = OleControl())
            control->MessageWindow().PostOnce(CRkMsgWindow::kBindingUpdate, IsRunTime() ? 1 : 0,
                                              static_cast<WPARAM>(GetPosition()));
        return;
    }
    m_dataUpdated = TRUE;
    m_updatePending = FALSE;
    if (FireDataUpdatedEvent()) return;
    CRkControlObject* object = ObjectToBind();
    if (!object || m_dispid == -1 || object != m_connectedObject) return;
    OwnedVariant value(Sink().Data().GetValue());
    object->SetBoundProperty(m_dispid, &value.value, GetPosition(), m_connectedSelector);
}

void CRkBindingHolder::OnStatusUpdated(long status, long error, const std::string& message) {
    CRkOleControl* control = OleControl();
    if (control && CanFireControlEvents())
        control->FireBindingStatusUpdated(static_cast<short>(GetPosition() + 1), status, error, message);
}

void CRkBindingHolder::Forward(CRkControlObject* object, DISPID dispid, const VARIANT* value, long selector) {
    if (m_dispid == -1 || m_dispid != dispid || m_connectedSelector != selector || m_connectedObject != object ||
        !m_sink || !(m_sink->m_accessMode & kAccessSend))
        return;
    SendValue(value);
    if (FireDataUpdatedEvent()) return;
    PassToConnection(*m_sink);
}

// ---- CRkBindingHolderArray ----

CRkBindingHolderArray::CRkBindingHolderArray() = default;

void CRkBindingHolderArray::CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) {
    CRkObjectArray::CopyFrom(source, reference, context);
    AdoptBindings();
}

void CRkBindingHolderArray::Exchange(CPropExchange* exchange, CPersistContext* context) {
    CRkObjectArray::Exchange(exchange, context);
    if (context->IsLoading()) AdoptBindings();
}

void CRkBindingHolderArray::AdoptBindings() {
    for (long i = 0; i < GetCount(); ++i)
        if (CRkBindingHolder* binding = GetAt(i)) binding->SetList(this);
}

void CRkBindingHolderArray::ForwardToBindings(CRkControlObject* object, DISPID dispid, const VARIANT* value,
                                              long selector) {
    // A change forwarded while another is being forwarded leaves the flag set for the outer one.
    const BOOL outer = std::exchange(m_forwarding, TRUE);
    try {
        for (long i = 0; i < GetCount(); ++i)
            if (CRkBindingHolder* binding = GetAt(i)) binding->Forward(object, dispid, value, selector);
    } catch (...) {
        m_forwarding = outer;
        throw;
    }
    m_forwarding = outer;
}

void CRkBindingHolderArray::ConnectAll() {
    // One binding that cannot connect leaves the others to connect.
    for (long i = 0; i < GetCount(); ++i) {
        CRkBindingHolder* binding = GetAt(i);
        if (!binding || !binding->GetAutoConnect()) continue;
        try {
            binding->ConnectAndStart();
        } catch (const CException&) {
        }
    }
}

void CRkBindingHolderArray::UpdatePending() {
    for (long i = 0; i < GetCount(); ++i)
        if (CRkBindingHolder* binding = GetAt(i); binding && binding->IsUpdatePending()) binding->ApplyIncoming();
}

// ---- CRkBindingHolderArrayEditor ----

CRkObject* CRkBindingHolderArrayEditor::Add(CRkObjectArray*, long index) {
    CRkObject* owner = GetOwner();
    if (!owner || !owner->IsKindOf(RuntimeClassOf<CRkControlObject>())) return nullptr;
    return static_cast<CRkControlObject*>(owner)->AddBinding(index);
}

// ---- CWvEventSink ----

const automation::AutomationClass kWvEventSinkClass = automation::Interface<CWvEventSink>(
    "WvEventSink", {.iid = kConnectionEventsIid, .hidden = true, .inTypeLib = false},
    {
        automation::Method(kOnDataUpdated, "OnDataUpdated", &CWvEventSink::OnDataUpdated, "Data"),
        automation::Method(kOnStatusUpdated, "OnStatusUpdated", &CWvEventSink::OnStatusUpdated,
                           "Status, Error, Message"),
    });

CWvEventSink::CWvEventSink(CRkBindingHolder* binding) : m_binding(binding) {
    EnableAutomation();
    m_dataResult = m_data.CreateDispatch(kDataProgId);
}

CWvEventSink::~CWvEventSink() { Unadvise(); }

CRkDataDriver& CWvEventSink::Connection() {
    if (m_connection) return m_connection;
    CRkOleControl* control = m_binding ? dynamic_cast<CRkOleControl*>(m_binding->GetControl()) : nullptr;
    if (control) control->MessageWindow().Create();
    if (FAILED(m_dataResult) || FAILED(m_connection.CreateDispatch(kConnectionClsid)))
        RaiseError(kScodeWrongObject, kStrNoBindingResource, -1);
    const DWORD safety = control ? control->GetEnabledSafetyOptions() : 0;
    if (safety) {
        IObjectSafety* objectSafety = nullptr;
        const bool safe =
            SUCCEEDED(m_connection.Get()->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(&objectSafety))) &&
            SUCCEEDED(objectSafety->SetInterfaceSafetyOptions(IID_IDispatch, kSafetyMask, safety));
        if (objectSafety) objectSafety->Release();
        if (!safe) {
            m_connection.ReleaseDispatch();
            RaiseError(kScodeWrongObject, kStrBindingUnsafe, -1);
        }
    }
    IConnectionPointContainer* container = nullptr;
    HRESULT hr =
        m_connection.Get()->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
    if (SUCCEEDED(hr)) {
        hr = container->FindConnectionPoint(kConnectionEventsIid, &m_point);
        container->Release();
    }
    if (SUCCEEDED(hr)) hr = m_point->Advise(GetIDispatch(false), &m_cookie);
    if (FAILED(hr)) {
        if (m_point) std::exchange(m_point, nullptr)->Release();
        m_cookie = 0;
        m_connection.ReleaseDispatch();
        RaiseError(kScodeWrongObject, kStrNoBindingResource, -1);
    }
    return m_connection;
}

CRkDataDriver& CWvEventSink::Data() {
    if (FAILED(m_dataResult)) RaiseError(kScodeWrongObject, kStrNoBindingResource, -1);
    return m_data;
}

void CWvEventSink::Unadvise() {
    if (m_point) {
        m_point->Unadvise(m_cookie);
        std::exchange(m_point, nullptr)->Release();
    }
    m_cookie = 0;
    m_accessMode = CRkBindingHolder::kDefaultAccessMode;
}

void CWvEventSink::OnDataUpdated(IDispatch* data) {
    if (m_binding) m_binding->OnDataUpdated(data);
}

void CWvEventSink::OnStatusUpdated(long status, long error, const std::string& message) {
    if (m_binding) m_binding->OnStatusUpdated(status, error, message);
}
