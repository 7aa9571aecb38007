// The automation face of one binding: the items of a control's RkBindings collection. Besides
// IDispatch it offers the same members through vtable interfaces, whose methods turn errors into
// error information and E_FAIL.
#pragma once

#include <memory>

#include "framework/automation/face.h"

class CRkBindingHolder;

class COleBindingHolder : public COleDisp {
    RK_DECLARE_CLASS(COleBindingHolder)
  public:
    COleBindingHolder();
    ~COleBindingHolder() override;
    static IDispatch* Wrap(CRkModelHost* control, CRkObject* binding, CRkObject* extra);

    void SetBindObject(IDispatch* object);
    std::string GetBindProperty();
    void SetBindProperty(const std::string& name);
    std::string GetURL();
    void SetURL(const std::string& url);
    void Connect();
    long GetAccessMode();
    void SetAccessMode(long mode);
    void Update();
    std::string GetActualURL();
    long GetStatus();
    BOOL GetDataUpdated();
    long GetLastError();
    BOOL GetStatusUpdated();
    BOOL GetAutoConnect();
    void SetAutoConnect(BOOL on);
    std::string GetLastMessage();
    void ConnectTo(const std::string& url, long mode);
    void Disconnect();
    BOOL SelectURL(const VARIANT* first, const VARIANT* second, const VARIANT* third, const VARIANT* fourth);
    long GetTimerInterval();
    void SetTimerInterval(long interval);
    BOOL GetDataUpdatedEnabled();
    void SetDataUpdatedEnabled(BOOL on);
    std::string GetName();
    void SetName(const std::string& name);

  protected:
    void* GetInterface(REFIID iid) override;

  private:
    // Every member: the floating-point guard, the check that the control lives, the model.
    template <class Body>
    auto Run(Body&& body);
    struct XMembers;
    struct XSelectText;
    struct XSelectVariant;
    std::unique_ptr<XMembers> m_xMembers;
    std::unique_ptr<XSelectText> m_xSelectText;
    std::unique_ptr<XSelectVariant> m_xSelectVariant;
};

// The ids of the vtable interfaces.
extern const IID IID_IRkBindingHolder;
extern const IID IID_IRkBindingSelectText;
extern const IID IID_IRkBindingSelectVariant;

struct IRkBindingHolder : IUnknown {
    STDMETHOD(get_BindProperty)(BSTR* name) = 0;
    STDMETHOD(put_BindProperty)(BSTR name) = 0;
    STDMETHOD(get_URL)(BSTR* url) = 0;
    STDMETHOD(put_URL)(BSTR url) = 0;
    STDMETHOD(get_AccessMode)(long* mode) = 0;
    STDMETHOD(put_AccessMode)(long mode) = 0;
    STDMETHOD(get_ActualURL)(BSTR* url) = 0;
    STDMETHOD(get_Status)(long* status) = 0;
    STDMETHOD(get_DataUpdated)(BOOL* updated) = 0;
    STDMETHOD(get_LastError)(long* error) = 0;
    STDMETHOD(get_StatusUpdated)(BOOL* updated) = 0;
    STDMETHOD(get_AutoConnect)(BOOL* on) = 0;
    STDMETHOD(put_AutoConnect)(BOOL on) = 0;
    STDMETHOD(get_LastMessage)(BSTR* message) = 0;
    STDMETHOD(get_TimerInterval)(long* interval) = 0;
    STDMETHOD(put_TimerInterval)(long interval) = 0;
    STDMETHOD(get_DataUpdatedEnabled)(BOOL* on) = 0;
    STDMETHOD(put_DataUpdatedEnabled)(BOOL on) = 0;
    STDMETHOD(get_Name)(BSTR* name) = 0;
    STDMETHOD(put_Name)(BSTR name) = 0;
    STDMETHOD(SetBindObject)(IDispatch* object) = 0;
    STDMETHOD(Connect)() = 0;
    STDMETHOD(Update)() = 0;
    STDMETHOD(ConnectTo)(BSTR url, long mode) = 0;
    STDMETHOD(Disconnect)() = 0;
    STDMETHOD(SelectURL)(VARIANT first, VARIANT second, VARIANT third, VARIANT fourth, BOOL* selected) = 0;
};

struct IRkBindingSelectText : IUnknown {
    STDMETHOD(SelectURL)(const char* first, const char* second, long third, const char* fourth, BYTE* selected) = 0;
};

struct IRkBindingSelectVariant : IUnknown {
    STDMETHOD(SelectURL)(VARIANT* first, VARIANT* second, long third, VARIANT* fourth, BYTE* selected) = 0;
};
