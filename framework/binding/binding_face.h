// The automation face of one binding: the items of a control's RkBindings collection. Besides
// IDispatch it offers the same members through vtable interfaces, whose methods turn errors into
// error information and E_FAIL.
#pragma once

#include <memory>

#include "framework/automation/face.h"
#include "framework/binding/binding_interfaces.h"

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
