/*
 * Imitates a data-binding service inside the process, with no network behind it. Connections join
 * named locations in one shared table, and each location holds a value and the connections joined
 * to it. A connection that sends copies its data object's value into the location, which delivers
 * it to the other receiving connections and fires their events; the store does the same from
 * outside and lets tests read the counters. Event handlers may call back into these objects, so
 * lists are copied before anything is fired.
 */
#include "tests/support/data_component/data_component.h"

#include <map>

#include "framework/binding/data_component.h"
#include "platform/automation/exceptions.h"
#include "platform/automation/strings.h"

RK_IMPLEMENT_CLASS(CWvTestData, CCmdTargetRk, "CWvTestData")
RK_IMPLEMENT_CLASS(CWvTestConnection, CCmdTargetRk, "CWvTestConnection")
RK_IMPLEMENT_CLASS(CWvTestStore, CCmdTargetRk, "CWvTestStore")

using automation::Method;
using automation::Property;
using automation::ReadOnly;
using namespace data_component;

namespace {
// {8F808D8B-988E-4C80-8391-18903D3B41E8}
constexpr CLSID kDataClsid = automation::Guid(0x8F808D8B, 0x988E, 0x4C80, 0x839118903D3B41E8ull);
// {85B42E7F-F1F8-4F83-8794-41C69FA63F02}
constexpr CLSID kStoreClsid = automation::Guid(0x85B42E7F, 0xF1F8, 0x4F83, 0x879441C69FA63F02ull);

// The value is a raw VARIANT without a destructor, so it has to be cleared before it is
// overwritten. The connection pointers hold no reference, so each connection must take itself out
// before it dies. The counters rise with each delivery and each Update until the store clears
// them.
struct Location {
    VARIANT value{};
    std::vector<CWvTestConnection*> connections;  // not counted
    long deliveries = 0;
    long updates = 0;
};
std::map<std::string, Location>& Locations() {
    // Asking for an unknown name adds an empty location, so lookups do not fail. Entries are never
    // erased, and a map does not move its elements, so a reference to a location stays valid while
    // handlers add others.
    static std::map<std::string, Location> locations;
    return locations;
}

VARIANT Copy(const VARIANT& value) {
    VARIANT copy;
    VariantInit(&copy);
    // References are followed, so the copy does not depend on the caller's variable. The receiver
    // owns the result and has to clear it.
    VariantCopyInd(&copy, const_cast<VARIANT*>(&value));
    return copy;
}

bool Same(const VARIANT& a, const VARIANT& b) {
    // The types must match first: a VT_I4 of 5 and a VT_R8 of 5.0 count as different, although
    // VarCmp calls them equal. Values that VarCmp cannot compare, and VT_NULL, count as different
    // too.
    if (a.vt != b.vt) return false;
    return VarCmp(const_cast<VARIANT*>(&a), const_cast<VARIANT*>(&b), 0, 0) == static_cast<HRESULT>(VARCMP_EQ);
}
}  // namespace

// ---- The data object ----

CWvTestData::CWvTestData() { VariantInit(&m_value); }
CWvTestData::~CWvTestData() { VariantClear(&m_value); }

VARIANT CWvTestData::GetValue() { return Copy(m_value); }

void CWvTestData::SetValue(const VARIANT* value) {
    // The old value goes first, so the argument must not point into m_value. Null leaves the
    // object empty. Nothing is published from here, which lets Deliver use this method without
    // sending the value back.
    VariantClear(&m_value);
    if (value) m_value = Copy(*value);
}

void CWvTestData::TakeValue(IDispatch* source) {
    if (!source) ThrowOleException(E_POINTER);
    VARIANT value;
    VariantInit(&value);
    DISPPARAMS none{};
    // The value is read by its dispatch id and not by name, so the source has to use kValue for
    // its value as this class does. A failure is thrown before the present value is touched.
    const HRESULT hr = source->Invoke(kValue, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
    if (FAILED(hr)) ThrowOleException(hr);
    SetValue(&value);
    VariantClear(&value);
    // A data object made on its own has no connection, and then the value stays local.
    if (m_connection && m_connection->Sends()) m_connection->Publish();
}

const automation::AutomationClass kWvTestDataClass = automation::Creatable<CWvTestData>(
    "WvTestData", {.clsid = kDataClsid, .progId = kDataProgId, .help = "A value (stand-in for tests)."},
    {
        Property(kValue, "Value", &CWvTestData::GetValue, &CWvTestData::SetValue),
        Method(kTakeValue, "TakeValue", &CWvTestData::TakeValue, "Source"),
    });

// ---- The connection ----

struct CWvTestConnection::XPoint : CNestedInterface<IConnectionPoint> {
    using CNestedInterface::CNestedInterface;
    // The connection owns this nested object, so the owner is there whenever a method runs.
    CWvTestConnection& Connection() const { return *static_cast<CWvTestConnection*>(Owner()); }
    STDMETHODIMP GetConnectionInterface(IID* iid) override {
        if (!iid) return E_POINTER;
        *iid = kConnectionEventsIid;
        return S_OK;
    }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override {
        if (!container) return E_POINTER;
        return Connection().ExternalQueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container));
    }
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override {
        if (!sink || !cookie) return E_POINTER;
        IDispatch* dispatch = nullptr;
        // The reference gained here is the one kept in m_sinks, until Unadvise or the destructor
        // releases it.
        if (FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
            return CONNECT_E_CANNOTCONNECT;
        *cookie = Connection().m_nextCookie++;
        Connection().m_sinks.emplace_back(*cookie, dispatch);
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD cookie) override {
        auto& sinks = Connection().m_sinks;
        for (auto it = sinks.begin(); it != sinks.end(); ++it)
            if (it->first == cookie) {
                IDispatch* sink = it->second;
                // Removed before it is released, because the release may run code that comes back
                // here and changes the list.
                sinks.erase(it);
                sink->Release();
                return S_OK;
            }
        return CONNECT_E_NOCONNECTION;
    }
    STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }
};

struct CWvTestConnection::XContainer : CNestedInterface<IConnectionPointContainer> {
    using CNestedInterface::CNestedInterface;
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
        if (!point) return E_POINTER;
        *point = nullptr;
        // The event interface is the only one offered; asking for IPropertyNotifySink, for
        // instance, gives CONNECT_E_NOCONNECTION.
        if (iid != kConnectionEventsIid) return CONNECT_E_NOCONNECTION;
        *point = static_cast<CWvTestConnection*>(Owner())->m_xPoint.get();
        (*point)->AddRef();
        return S_OK;
    }
};

CWvTestConnection::CWvTestConnection()
    : m_xContainer(std::make_unique<XContainer>(this)),
      m_xPoint(std::make_unique<XPoint>(this)),
      m_data(new CWvTestData) {
    // A plain pointer back, not a reference: counting it would tie the two objects in a cycle and
    // neither would be freed.
    m_data->m_connection = this;
}

CWvTestConnection::~CWvTestConnection() {
    // Leaving the location is essential, as its list holds a bare pointer to this object. The
    // sinks are taken out of the member before they are released, so a call back to Unadvise finds
    // an empty list. The data object may outlive the connection, so its pointer back is cleared.
    if (m_connected) Disconnect();
    for (auto& [cookie, sink] : std::exchange(m_sinks, {})) sink->Release();
    m_data->m_connection = nullptr;
    m_data->InternalRelease();
}

void* CWvTestConnection::GetInterface(REFIID iid) {
    if (iid == IID_IConnectionPointContainer) return m_xContainer.get();
    return CCmdTargetRk::GetInterface(iid);
}

BOOL CWvTestConnection::s_refuseSafety = FALSE;

HRESULT CWvTestConnection::SetInterfaceSafetyOptions(REFIID iid, DWORD optionSetMask, DWORD enabledOptions) {
    // The flag is static and so applies to every connection at once. It lets a test see how a
    // caller behaves when an object rejects the safety options.
    return s_refuseSafety ? E_FAIL : CCmdTargetRk::SetInterfaceSafetyOptions(iid, optionSetMask, enabledOptions);
}

IDispatch* CWvTestConnection::GetData() { return m_data->GetIDispatch(true); }

void CWvTestConnection::Fire(DISPID dispid, std::span<VARIANT> arguments) {
    // Callers pass declared order and automation wants the last first: (status, error, message)
    // becomes {message, error, status}. The copies are shallow, so the caller still owns the
    // contents and clears them if needed.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    std::vector<IDispatch*> sinks;
    // A handler may connect or disconnect sinks, so the calls run over a copy of the list, with a
    // reference on each entry.
    for (auto& [cookie, sink] : m_sinks) {
        sink->AddRef();
        sinks.push_back(sink);
    }
    // A handler may also drop the last outside reference to this connection; this one keeps it
    // alive until the loop is done.
    ExternalAddRef();
    for (IDispatch* sink : sinks) {
        // The result is ignored, so one failing sink does not keep the event from the others.
        sink->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
        sink->Release();
    }
    ExternalRelease();
}

void CWvTestConnection::SetStatus(BOOL connected, long error, const char* message) {
    // All fields are set before the event, so a handler that reads the properties sees the new
    // state.
    m_connected = connected;
    m_lastError = error;
    m_lastMessage = message;
    m_statusUpdated = TRUE;
    // Owns the string that the third argument only borrows, so it must live until Fire returns.
    OwnedBstr text(message);
    VARIANT arguments[3];
    for (VARIANT& argument : arguments) VariantInit(&argument);
    arguments[0].vt = VT_I4, arguments[0].lVal = GetStatus();
    arguments[1].vt = VT_I4, arguments[1].lVal = error;
    arguments[2].vt = VT_BSTR, arguments[2].bstrVal = text.Get();
    Fire(kOnStatusUpdated, arguments);
}

void CWvTestConnection::Connect() {
    if (m_connected) {
        // Connecting again, perhaps to another location.
        std::erase(Locations()[m_location].connections, this);
        m_connected = FALSE;
    }
    if (m_url.empty()) {
        SetStatus(FALSE, 1, "No location");
        return;
    }
    // The joined location is kept apart from the URL, which may change during the connection.
    // Leaving has to use the name that was joined, or the pointer would stay in the old list.
    m_location = m_url;
    Location& location = Locations()[m_location];
    location.connections.push_back(this);
    SetStatus(TRUE, 0, "Connected");
    // Sending goes before receiving. With 5 in the location and 7 in the data object, a connection
    // that does both stores 7, delivers it to the other receivers, and then gets 7 itself and not
    // 5.
    if (Sends()) Publish();
    if (Receives() && location.value.vt != VT_EMPTY) Deliver(location.value);
}

void CWvTestConnection::Disconnect() {
    if (!m_connected) return;
    // Leaves before the event fires, so a handler that asks the store already finds one connection
    // fewer.
    std::erase(Locations()[m_location].connections, this);
    SetStatus(FALSE, 0, "Disconnected");
}

void CWvTestConnection::Update() {
    if (!m_connected) return;
    ++Locations()[m_location].updates;
    // Sending wins: a connection that both sends and receives publishes here and does not fetch.
    if (Sends()) {
        Publish();
    } else if (Receives()) {
        // Delivered from a copy, because a handler may change the location's value during the
        // event.
        VARIANT value = Copy(Locations()[m_location].value);
        Deliver(value);
        VariantClear(&value);
    }
}

BOOL CWvTestConnection::SelectURL(const VARIANT* first, const VARIANT*, const VARIANT*, const VARIANT*) {
    VARIANT text;
    VariantInit(&text);
    // Only the first argument counts, and anything that converts to text will do: the number 42
    // selects "42". A missing, unconvertible or empty one returns FALSE and leaves the URL as it
    // was. Nothing is connected here.
    if (!first || FAILED(VariantChangeType(&text, const_cast<VARIANT*>(first), 0, VT_BSTR)) || !text.bstrVal ||
        !SysStringLen(text.bstrVal)) {
        VariantClear(&text);
        return FALSE;
    }
    m_url = Utf8FromWide(text.bstrVal);
    VariantClear(&text);
    return TRUE;
}

void CWvTestConnection::Deliver(const VARIANT& value) {
    // The data object is filled before the event, as the handler is given that object and reads
    // the value from it.
    m_data->SetValue(&value);
    ++Locations()[m_location].deliveries;
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_DISPATCH;
    argument.pdispVal = m_data->GetIDispatch(false);
    Fire(kOnDataUpdated, std::span<VARIANT>(&argument, 1));
}

void CWvTestConnection::Publish() {
    Location& location = Locations()[m_location];
    // Stops echoes: if a receiver's handler publishes the same value again, it already equals the
    // location's and the round ends here.
    if (Same(location.value, m_data->Value())) return;
    VariantClear(&location.value);
    location.value = Copy(m_data->Value());
    // Handlers may connect or disconnect and so change the location's list, which would break a
    // loop over it.
    const std::vector<CWvTestConnection*> others = location.connections;
    for (CWvTestConnection* other : others)
        if (other != this && other->Receives()) other->Deliver(location.value);
}

const automation::AutomationClass kWvTestConnectionClass = automation::Creatable<CWvTestConnection>(
    "WvTestConnection",
    {.clsid = kConnectionClsid, .progId = "RkWvLib.RkConnection.1", .help = "A connection (stand-in for tests)."},
    {
        Property(kUrl, "URL", &CWvTestConnection::GetURL, &CWvTestConnection::SetURL),
        ReadOnly(kActualUrl, "ActualURL", &CWvTestConnection::GetActualURL),
        ReadOnly(kStatus, "Status", &CWvTestConnection::GetStatus),
        ReadOnly(kData, "Data", &CWvTestConnection::GetData),
        ReadOnly(kLastError, "LastError", &CWvTestConnection::GetLastError),
        ReadOnly(kStatusUpdated, "StatusUpdated", &CWvTestConnection::GetStatusUpdated),
        Property(kAccessMode, "AccessMode", &CWvTestConnection::GetAccessMode, &CWvTestConnection::SetAccessMode),
        ReadOnly(kLastMessage, "LastMessage", &CWvTestConnection::GetLastMessage),
        Method(kConnect, "Connect", &CWvTestConnection::Connect),
        Method(kDisconnect, "Disconnect", &CWvTestConnection::Disconnect),
        Method(kUpdate, "Update", &CWvTestConnection::Update),
        Method(kSelectUrl, "SelectURL", &CWvTestConnection::SelectURL, "First, Second, Third, Fourth"),
    });

// ---- The store ----

VARIANT CWvTestStore::GetValue(const std::string& url) { return Copy(Locations()[url].value); }

void CWvTestStore::SetValue(const std::string& url, const VARIANT* value) {
    Location& location = Locations()[url];
    VariantClear(&location.value);
    if (value) location.value = Copy(*value);
    // Unlike Publish, this delivers even when the value has not changed, and a null value empties
    // the location and delivers the empty value. Every receiver is served, since there is no
    // sender to leave out.
    const std::vector<CWvTestConnection*> connections = location.connections;
    for (CWvTestConnection* connection : connections)
        if (connection->Receives()) connection->Deliver(location.value);
}

long CWvTestStore::Connections(const std::string& url) {
    return static_cast<long>(Locations()[url].connections.size());
}

long CWvTestStore::Deliveries(const std::string& url) { return Locations()[url].deliveries; }

long CWvTestStore::Updates(const std::string& url) { return Locations()[url].updates; }

void CWvTestStore::Clear() {
    // The lists of connections are kept, since those objects are still joined and take themselves
    // out later. No event is fired for the lost values. The shared refusal flag is reset too, so
    // it does not leak into the next test.
    for (auto& [url, location] : Locations()) {
        VariantClear(&location.value);
        location.deliveries = location.updates = 0;
    }
    CWvTestConnection::s_refuseSafety = FALSE;
}

const automation::AutomationClass kWvTestStoreClass = automation::Creatable<CWvTestStore>(
    "WvTestStore", {.clsid = kStoreClsid, .progId = "RkWvLib.RkStore.1", .help = "The locations (for tests)."},
    {
        Property(1, "Value", &CWvTestStore::GetValue, &CWvTestStore::SetValue, "URL"),
        Method(2, "Connections", &CWvTestStore::Connections, "URL"),
        Method(3, "Deliveries", &CWvTestStore::Deliveries, "URL"),
        Method(4, "Clear", &CWvTestStore::Clear),
        Method(5, "Updates", &CWvTestStore::Updates, "URL"),
        Property(6, "RefuseSafety", &CWvTestStore::GetRefuseSafety, &CWvTestStore::SetRefuseSafety),
    });
