// The base of every control of the module: the thread that made the control, a design-time picture
// for controls that are invisible at run time, gating of event firing (frozen, advised, enabled),
// the Help and Properties verbs, error events fired under one lock, IObjectSafety, and a private
// interface through which the module's own code reaches the control object behind an interface.
#pragma once

#include "platform/control/ole_control.h"

class COlePropertyPage;
class CRkSimpleOleControl;

// {E4EDFB60-7343-11CE-80BF-0020AF31CEF9}
struct IGetCRkSimpleOleControl : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetObject(CRkSimpleOleControl** control) = 0;
};
extern const IID IID_IGetCRkSimpleOleControl;

// The description that every control names as its base: GetRkDispatch, reached by name and number.
extern const automation::AutomationClass kSimpleControlClass;

class CRkSimpleOleControl : public COleControl {
    RK_DECLARE_CLASS(CRkSimpleOleControl)
  public:
    CRkSimpleOleControl();
    ~CRkSimpleOleControl() override;

    // Raises "Call from illegal thread..." when called from another thread than the control's.
    void CheckThread() { CheckCreatorThread(ControlThread()); }
    static void CheckCreatorThread(DWORD creatorThreadId);
    // A picture drawn in place of the control, which then keeps 32 x 32 pixels.
    void SetDesignTimeImage(UINT resourceId, BOOL isBitmap = TRUE);

    virtual std::string GetHelpKeyword() { return {}; }
    // Returns whether events were enabled before.
    virtual BOOL EnableEvents(BOOL enable);
    virtual BOOL CanFireEvents();
    virtual BOOL OwnsPropertyPage(COlePropertyPage* page) { return FALSE; }
    virtual HRESULT GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled);
    virtual HRESULT SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled);
    DWORD GetEnabledSafetyOptions() const { return m_safetyOptions; }

    void OnDraw(CDC* dc, const CRect& bounds, const CRect& invalid) override;
    BOOL OnSetExtent(SIZEL* size) override;
    void OnEventAdvise(BOOL advise) override { m_eventsAdvised = advise; }
    void OnFreezeEvents(BOOL freeze) override;
    void OnAmbientPropertyChange(DISPID dispid) override;
    BOOL OnProperties(LPMSG message, HWND parent, LPCRECT rect) override;
    BOOL OnGetDisplayString(DISPID dispid, std::string& text) override;
    BOOL OnMapPropertyToPage(DISPID, CLSID*, BOOL*) override { return FALSE; }

    // The control's own IDispatch, with a reference: reached by number through a container's wrapper.
    IDispatch* GetRkDispatch() { return GetIDispatch(true); }
    // The modal About box of the control.
    void AboutBox();
    BOOL OnHelpVerb(LPMSG message, HWND parent, LPCRECT rect);
    BOOL OnPropertiesVerb(LPMSG message, HWND parent, LPCRECT rect) { return OnProperties(message, parent, rect); }
    // Error events of all controls go out one at a time.
    void FireErrorLocked(SCODE scode, const char* text, UINT helpContext);
    void FireErrorById(SCODE scode, UINT stringId, UINT helpContext);

    // The folder of the newest installed product version, or empty.
    static std::string GetInstallFolder();
    // The help tool and its command line for a keyword; an empty tool when no folder is known.
    static void HelpCommand(const std::string& folder, const std::string& keyword, std::string* tool,
                            std::string* commandLine);

  protected:
    void* GetInterface(REFIID iid) override;

  private:
    struct XRkObjectSafety : CNestedInterface<IObjectSafety> {
        using CNestedInterface::CNestedInterface;
        STDMETHODIMP GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) override;
        STDMETHODIMP SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) override;
    };
    struct XGetCRkSimpleOleControl : CNestedInterface<IGetCRkSimpleOleControl> {
        using CNestedInterface::CNestedInterface;
        HRESULT STDMETHODCALLTYPE GetObject(CRkSimpleOleControl** control) override;
    };
    XRkObjectSafety m_xRkObjectSafety{this};
    XGetCRkSimpleOleControl m_xGetControl{this};
    BOOL m_eventsFrozen = FALSE;
    BOOL m_eventsAdvised = FALSE;
    BOOL m_eventsEnabled = TRUE;
    UINT m_designTimeImage = 0;
    BOOL m_designTimeIsBitmap = FALSE;
    long m_freezeCount = 0;
    DWORD m_creatorThread;
    DWORD m_safetyOptions = 0;
};
