// A stand-in, for tests only, for the outside data-transfer component that bindings connect through:
// a data object ("RkWvLib.RkData.1") that holds one value, a connection object that connects to a
// named location held in memory and fires the connection's events, and a store through which a test
// reads and writes the locations as another party would. The product never ships it.
#pragma once

#include <vector>

#include "framework/automation/face.h"

class CWvTestConnection;

class CWvTestData : public CCmdTargetRk {
    RK_DECLARE_CLASS(CWvTestData)
  public:
    CWvTestData();
    ~CWvTestData() override;
    VARIANT GetValue();
    void SetValue(const VARIANT* value);
    // Takes the value of another data object; the connection's own data object sends it on.
    void TakeValue(IDispatch* source);
    const VARIANT& Value() const { return m_value; }
    CWvTestConnection* m_connection = nullptr;  // not counted: the connection that owns this one

  private:
    VARIANT m_value;
};

class CWvTestConnection : public CCmdTargetRk {
    RK_DECLARE_CLASS(CWvTestConnection)
  public:
    CWvTestConnection();
    ~CWvTestConnection() override;

    std::string GetURL() { return m_url; }
    void SetURL(const std::string& url) { m_url = url; }
    std::string GetActualURL() { return m_connected ? "memory:" + m_url : std::string(); }
    long GetStatus() { return m_connected ? 1 : 0; }
    IDispatch* GetData();
    long GetLastError() { return m_lastError; }
    BOOL GetStatusUpdated() { return std::exchange(m_statusUpdated, FALSE); }
    long GetAccessMode() { return m_accessMode; }
    void SetAccessMode(long mode) { m_accessMode = mode; }
    std::string GetLastMessage() { return m_lastMessage; }
    void Connect();
    void Disconnect();
    void Update();
    BOOL SelectURL(const VARIANT* first, const VARIANT* second, const VARIANT* third, const VARIANT* fourth);

    // Refuses to be made safe while the store says so, as a component without that promise would.
    HRESULT SetInterfaceSafetyOptions(REFIID iid, DWORD optionSetMask, DWORD enabledOptions) override;
    static BOOL s_refuseSafety;

    BOOL Receives() const { return m_connected && (m_accessMode & 2) && m_accessMode != 4 && m_accessMode != 5; }
    BOOL Sends() const { return m_connected && (m_accessMode & 4); }
    // The location's value reaches this connection's data object and its sinks.
    void Deliver(const VARIANT& value);
    // This connection's value becomes the location's.
    void Publish();

  protected:
    void* GetInterface(REFIID iid) override;

  private:
    void SetStatus(BOOL connected, long error, const char* message);
    void Fire(DISPID dispid, std::span<VARIANT> arguments);
    struct XContainer;
    struct XPoint;
    std::unique_ptr<XContainer> m_xContainer;
    std::unique_ptr<XPoint> m_xPoint;
    std::vector<std::pair<DWORD, IDispatch*>> m_sinks;
    DWORD m_nextCookie = 1;
    std::string m_url;
    std::string m_location;  // the URL connected to
    long m_accessMode = 3;
    BOOL m_connected = FALSE;
    long m_lastError = 0;
    BOOL m_statusUpdated = FALSE;
    std::string m_lastMessage;
    CWvTestData* m_data;  // owned
};

// The locations as another party sees them.
class CWvTestStore : public CCmdTargetRk {
    RK_DECLARE_CLASS(CWvTestStore)
  public:
    VARIANT GetValue(const std::string& url);
    // Stores the value and delivers it to every connection that receives from the location.
    void SetValue(const std::string& url, const VARIANT* value);
    long Connections(const std::string& url);
    long Deliveries(const std::string& url);
    long Updates(const std::string& url);  // update requests of the connections of the location
    void Clear();
    BOOL GetRefuseSafety() { return CWvTestConnection::s_refuseSafety; }
    void SetRefuseSafety(BOOL refuse) { CWvTestConnection::s_refuseSafety = refuse; }
};
