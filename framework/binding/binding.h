// Data binding: a property of a model object bound to a data location (a URL) that the outside
// data-transfer component serves. Data arriving from the location is written into the property, and
// in the sending access modes the property's value goes to the location, on a change, on request and
// on a timer. A model object's bindings are a list that only data of version 0x30000 carries.
#pragma once

#include "framework/objects/object_array.h"
#include "platform/automation/cmd_target.h"
#include "platform/automation/dispatch_driver.h"

class CRkBindingHolderArray;
class CRkOleControl;
class CRkTimer;
class CWvEventSink;

// A data object of the component: the value one binding carries.
class CRkDataDriver : public COleDispatchDriver {
  public:
    using COleDispatchDriver::COleDispatchDriver;
    VARIANT GetValue();  // the caller owns the result
    void SetValue(const VARIANT& value);
    // The data object takes the value of `source`.
    void InvokeWithDispatch(IDispatch* source);
};

class CRkBindingHolder : public CRkControlObject {
    RK_DECLARE_CLASS(CRkBindingHolder)
  public:
    static constexpr long kDefaultAccessMode = 3;

    CRkBindingHolder();
    ~CRkBindingHolder() override;
    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;

    virtual std::string GetURL() { return m_url; }
    virtual void SetURL(const std::string& url) { SetStringProp(&m_url, url); }
    virtual std::string GetProperty() { return m_property; }
    virtual void SetProperty(const std::string& name) { SetStringProp(&m_property, name); }
    virtual long GetAccessMode() { return m_accessMode; }
    virtual void SetAccessMode(long mode) { SetLongProp(&m_accessMode, mode); }
    virtual long GetTimerInterval() { return m_timerInterval; }
    // 0 (no periodic update) to 2,147,483,647 ms; raises "Value must be non-negative." otherwise.
    virtual void SetTimerInterval(long interval);
    virtual BOOL GetAutoConnect() { return m_autoConnect; }
    virtual void SetAutoConnect(BOOL on) { SetFlag(&m_autoConnect, on); }
    virtual BOOL GetFireDataUpdated() { return m_fireDataUpdated; }
    virtual void SetFireDataUpdated(BOOL on) { SetFlag(&m_fireDataUpdated, on); }

    // The object to bind; the control's current model object is kept as a flag, not a reference.
    void SetBoundObject(CRkControlObject* object, long selector);
    CRkControlObject* GetBoundObject() const { return m_boundObject; }
    BOOL IsBoundToControlModel() const { return m_boundToControlModel; }
    long GetSelector() const { return m_selector; }

    void Connect();
    void ConnectAndStart();
    void Disconnect();
    // Sends the property's value (sending modes) and asks the component to update.
    void Update();
    void ConnectTo(const std::string& url, long mode);
    BOOL SelectURL(const VARIANT* first, const VARIANT* second, const VARIANT* third, const VARIANT* fourth);
    BOOL TakeDataUpdated();
    std::string GetActualURL();
    long GetStatus();
    long GetLastError();
    BOOL GetStatusUpdated();
    std::string GetLastMessage();
    // Zero-based position in the list, or -1.
    long GetPosition();
    DISPID GetBoundDispid() const { return m_dispid; }

    void SetList(CRkBindingHolderArray* list) { m_list = list; }
    BOOL IsUpdatePending() const { return m_updatePending; }

    // From the connection's events.
    void OnDataUpdated(IDispatch* data);
    void OnStatusUpdated(long status, long error, const std::string& message);
    // Writes the data object's value into the property, or defers it while the list forwards a change.
    void ApplyIncoming();
    // A change of the bound property that the list forwards: sends it in the sending modes.
    void Forward(CRkControlObject* object, DISPID dispid, const VARIANT* value, long selector);

  private:
    void SetFlag(BOOL* member, BOOL on);  // notifying, as 0 or 1
    CWvEventSink& Sink();
    CRkControlObject* ObjectToBind();
    CRkOleControl* OleControl();
    // Fires RkBindingDataUpdated when asked for and allowed; returns whether a handler cancelled.
    BOOL FireDataUpdatedEvent();
    // Reads the bound property into the data object and passes it to the connection's data object.
    void SendValue(const VARIANT* value);
    static void OnTimer(uintptr_t context, uintptr_t userValue);

    std::string m_url;
    std::string m_property;
    CRkControlObject* m_boundObject = nullptr;  // counted
    BOOL m_boundToControlModel = FALSE;
    BOOL m_autoConnect = TRUE;
    long m_accessMode = kDefaultAccessMode;
    long m_timerInterval = 0;
    BOOL m_fireDataUpdated = FALSE;
    BOOL m_dataUpdated = FALSE;
    CWvEventSink* m_sink = nullptr;           // owned
    CRkBindingHolderArray* m_list = nullptr;  // not counted
    long m_position = -1;
    BOOL m_updatePending = FALSE;
    CRkTimer* m_timer;  // owned
    DISPID m_dispid = -1;
    CRkControlObject* m_connectedObject = nullptr;  // not counted
    long m_selector = 0;
    long m_connectedSelector = 0;
};

class CRkBindingHolderArray : public CRkTypedArray<CRkBindingHolder> {
    RK_DECLARE_CLASS(CRkBindingHolderArray)
  public:
    CRkBindingHolderArray();
    void OnDefaultModelCreated() override { m_forwarding = FALSE; }
    void CopyFrom(CRkObject* source, CRkObject* reference, CCopyContext* context) override;
    void Exchange(CPropExchange* exchange, CPersistContext* context) override;
    void ForwardToBindings(CRkControlObject* object, DISPID dispid, const VARIANT* value, long selector) override;

    // Connects and starts every binding that connects by itself.
    void ConnectAll();
    // Handles the data that waited while a change was being forwarded.
    void UpdatePending();
    BOOL IsForwarding() const { return m_forwarding; }
    // Points every binding at this list.
    void AdoptBindings();

  private:
    BOOL m_forwarding = FALSE;
};

class CRkBindingHolderArrayEditor : public CRkArrayEditor {
    RK_DECLARE_CLASS(CRkBindingHolderArrayEditor)
  public:
    CRkObject* Add(CRkObjectArray* array, long index) override;
    const CRuntimeClass* GetArrayClass() const override { return RuntimeClassOf<CRkBindingHolderArray>(); }
};

// The binding's side of its connection: it makes the component's objects, receives the connection's
// events and holds the binding's current value in its own data object.
class CWvEventSink : public CCmdTarget {
    RK_DECLARE_CLASS(CWvEventSink)
  public:
    explicit CWvEventSink(CRkBindingHolder* binding = nullptr);
    ~CWvEventSink() override;

    // The connection, made and advised on first use. Raises string 40502 when the control asks for
    // safe objects and the connection is not safe, string 8085 when the component is missing.
    CRkDataDriver& Connection();
    CRkDataDriver& Data();
    void Unadvise();
    // The binding goes: events that still arrive are dropped.
    void ForgetBinding() { m_binding = nullptr; }
    long m_accessMode = CRkBindingHolder::kDefaultAccessMode;
    BOOL m_fireDataUpdated = FALSE;

    // The connection's events.
    void OnDataUpdated(IDispatch* data);
    void OnStatusUpdated(long status, long error, const std::string& message);

  private:
    CRkDataDriver m_connection;
    DWORD m_cookie = 0;
    IConnectionPoint* m_point = nullptr;
    CRkBindingHolder* m_binding;  // not counted
    CRkDataDriver m_data;
    HRESULT m_dataResult = E_FAIL;
};
