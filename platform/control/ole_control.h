// The base of the module's ActiveX controls: a COM object with the control's dispatch interface and,
// for containers, the OLE embedding, view, persistence and event interfaces.
//
// Embedding: IOleObject, IOleControl, IOleInPlaceObjectWindowless, IOleInPlaceActiveObject, IViewObjectEx
// (with IViewObject2), ISpecifyPropertyPages, IPerPropertyBrowsing. Persistence: IPersistStreamInit
// (and IPersistStream), IPersistPropertyBag, IPersistStorage, all through DoPropExchange. Events:
// IConnectionPointContainer with the control's event interface and IPropertyNotifySink, any number
// of sinks each. Everything works without a client site; user mode is then TRUE.
#pragma once

#include <functional>

#include "platform/automation/cmd_target.h"
#include "platform/automation/prop_exchange.h"
#include "platform/window/wnd.h"

class COleControl : public CCmdTarget, public CWnd {
    RK_DECLARE_CLASS(COleControl)
  public:
    COleControl();
    ~COleControl() override;

    // The dispatch and event interfaces of the control's class.
    void InitializeIIDs(const IID* dispatch, const IID* events);
    DWORD ControlThread() const { return m_thread; }

    // ---- Persistence ----
    // Saves or loads the control's properties. The base exchanges the version's extent and the stock
    // properties that the control's description marks.
    virtual void DoPropExchange(CPropExchange* exchange);
    // "_Version": on load the stored version becomes the exchange's version and the loaded version.
    BOOL ExchangeVersion(CPropExchange* exchange, DWORD defaultVersion, BOOL convert = TRUE);
    BOOL ExchangeExtent(CPropExchange* exchange);
    void ExchangeStockProps(CPropExchange* exchange);
    DWORD GetLoadedVersion() const { return m_versionLoaded; }
    // The stock properties that the exchange saves and loads, a bit each (see StockPropBit).
    DWORD GetStockPropMask() const;
    void SetStockPropMask(DWORD mask) { m_stockPropMask = mask; }
    static DWORD StockPropMaskOf(const automation::AutomationClass* description);
    // Marks the current exchange as failed: the save reports an error to the container.
    void SetExchangeFailed() { m_exchangeFailed = TRUE; }
    // Runs the exchange on an archive (a stream, a style file). FALSE when the exchange failed.
    BOOL SerializeState(CArchiveMedium* medium, bool loading);
    HRESULT LoadState(IStream* stream);
    HRESULT SaveState(IStream* stream);
    // The default state: every property takes its default.
    virtual void OnResetState();
    // Neither initialised nor loaded yet: do it now (a script's CreateObject never initialises).
    void EnsureInitialized();
    BOOL IsInitialized() const { return m_initialized; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_modified = modified; }
    BOOL IsModified() const { return m_modified; }

    // ---- Ambient properties ----
    BOOL GetAmbientProperty(DISPID dispid, VARTYPE vt, void* value);
    // TRUE without a container.
    virtual BOOL AmbientUserMode();
    OLE_COLOR AmbientBackColor();
    IFontDisp* AmbientFont();  // a reference for the caller, or null
    virtual void OnAmbientPropertyChange(DISPID dispid);
    COLORREF TranslateColor(OLE_COLOR color) const;

    // ---- Stock properties ----
    IDispatch* GetFontDispatch();  // a reference for the caller
    void SetFontDispatch(IDispatch* font);
    IFont* InternalGetFont();  // the control's font, made at first use; no reference added
    // Puts `font` in the place of the control's font without telling anyone (a drawing that must not
    // change the font in use takes a clone for its time); returns the previous one with its reference.
    IFont* SwapFont(IFont* font);
    virtual void OnFontChanged();
    int GetEnabled() { return m_enabled; }
    void SetEnabled(int enabled);
    virtual void OnEnabledChanged() {}

    // ---- Events ----
    // Calls every sink of the event interface with the arguments in their declared order. By-reference
    // arguments come back as the sinks left them. Nothing fires while the container froze events.
    void FireEvent(DISPID dispid, std::span<VARIANT> arguments);
    // The stock Error event; no message box is shown whatever the sinks answer.
    void FireError(SCODE scode, const char* description, UINT helpContext = 0);
    void FireClick();
    void FireDblClick();
    void FireKeyDown(short* keyCode, short shift);
    void FireKeyUp(short* keyCode, short shift);
    void FireKeyPress(short* keyAscii);
    void FireMouseDown(short button, short shift, long x, long y);
    void FireMouseUp(short button, short shift, long x, long y);
    void FireMouseMove(short button, short shift, long x, long y);
    void FireReadyStateChange();
    BOOL AreEventsFrozen() const { return m_freezeCount > 0; }
    size_t EventSinkCount() const;
    virtual void OnEventAdvise(BOOL advise) {}
    virtual void OnFreezeEvents(BOOL freeze) {}
    long GetReadyState() const { return m_readyState; }
    void InternalSetReadyState(long state);
    // Property change notifications to the container's IPropertyNotifySink.
    void BoundPropertyChanged(DISPID dispid);
    BOOL BoundPropertyRequestEdit(DISPID dispid);

    // ---- Embedding ----
    virtual void OnDraw(CDC* dc, const CRect& bounds, const CRect& invalid) {}
    virtual void OnDrawMetafile(CDC* dc, const CRect& bounds) { OnDraw(dc, bounds, bounds); }
    virtual BOOL OnSetExtent(SIZEL* size);
    SIZEL GetExtent() const { return m_extent; }
    void SetInitialSize(int cx, int cy);  // pixels
    void GetControlSize(int* cx, int* cy);
    BOOL SetControlSize(int cx, int cy);
    virtual void GetClassID(CLSID* clsid);
    virtual DWORD GetMiscStatus();
    virtual UINT GetUserTypeNameID() { return 0; }
    std::string GetUserTypeName();
    virtual std::vector<CLSID> GetPropPageIDs() { return {}; }
    virtual BOOL OnProperties(LPMSG message, HWND parent, LPCRECT rect);
    // The primary verb: in-place and UI activation.
    virtual BOOL OnEdit(LPMSG message, HWND parent, LPCRECT rect);
    virtual BOOL OnGetDisplayString(DISPID dispid, std::string& text) { return FALSE; }
    virtual BOOL OnMapPropertyToPage(DISPID dispid, CLSID* page, BOOL* pageOnly) { return FALSE; }
    // Bits of GetControlFlags.
    static constexpr DWORD kWindowlessActivate = 0x10;
    virtual DWORD GetControlFlags();
    virtual void OnGetControlInfo(CONTROLINFO* info);
    // Tells the container that the control's keyboard information changed.
    void ControlInfoChanged();
    virtual DWORD OnGetViewStatus() { return VIEWSTATUS_OPAQUE; }
    virtual BOOL OnQueryHitPoint(DWORD aspect, const RECT& bounds, POINT point, LONG closeHint, DWORD* hitResult);
    virtual BOOL OnQueryHitRect(DWORD aspect, const RECT& bounds, const RECT& rect, LONG closeHint, DWORD* hitResult);
    virtual void OnSetClientSite() {}
    IOleClientSite* GetClientSite() const { return m_clientSite; }
    BOOL IsInPlaceActive() const { return m_inPlaceActive; }
    BOOL IsUIActive() const { return m_uiActive; }
    // The window's client area; without a window, the place in the container (windowless) or the extent.
    void GetClientRect(RECT* rect) const;
    // Redraws the control: its window, its area of the container's window (windowless), or the
    // container's view of it.
    void InvalidateControl(const RECT* rect = nullptr);
    // Active in place without a window of its own (the container draws it and passes its messages).
    BOOL IsWindowlessActive() const { return m_windowlessSite != nullptr; }
    // A device context on which the control draws outside a paint: its window's, or the container's
    // (OLEDC_ flags) while windowless; null when there is neither. Give it back with ReleaseControlDC.
    HDC GetControlDC(const RECT* rect = nullptr, DWORD flags = 0);
    void ReleaseControlDC(HDC dc);
    HRESULT InPlaceActivate(BOOL uiActivate);
    void InPlaceDeactivate();
    void UIDeactivate();

    // Verbs beyond the standard ones, numbered from 1 in the order they were added.
    using VerbHandler = std::function<BOOL(LPMSG message, HWND parent, LPCRECT rect)>;
    void AddVerb(std::string text, VerbHandler handler);
    // The standard Properties verb, listed in the container's menu.
    void AddPropertiesVerb();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The bit of a stock property in the stock-property mask, or 0.
    static DWORD StockPropBit(DISPID dispid);

  protected:
    void* GetInterface(REFIID iid) override;
    void OnFinalRelease() override;
    void OnAutomationEntry() override;
    // The container's view advise sink is told that the picture changed.
    void SendViewChange();

  private:
    struct Verb {
        LONG number;
        std::string text;
        VerbHandler handler;
    };
    class ConnectionPoint;
    struct XOleObject;
    struct XOleControl;
    struct XOleInPlaceObject;
    struct XOleInPlaceActiveObject;
    struct XViewObject;
    struct XPersistStreamInit;
    struct XPersistPropertyBag;
    struct XPersistStorage;
    struct XConnectionPointContainer;
    struct XSpecifyPropertyPages;
    struct XPerPropertyBrowsing;
    struct Interfaces;
    friend struct Interfaces;

    HRESULT ActivateWindowless();
    RECT TakeWindowContext(IOleInPlaceSite* site);
    void SetObjectRects(const RECT& position);
    HRESULT DoVerb(LONG verb, LPMSG message, IOleClientSite* site, HWND parent, LPCRECT rect);
    HRESULT SetClientSite(IOleClientSite* site);
    HRESULT Close(DWORD saveOption);
    HRESULT Draw(DWORD aspect, HDC hdc, LPCRECTL bounds);
    HRESULT Exchange(CPropExchange& exchange);
    void ReleaseSites();
    void FireStockEvent(DISPID dispid, std::span<VARIANT> arguments);
    void OnMouseMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnKeyMessage(UINT message, WPARAM wParam);

    std::unique_ptr<Interfaces> m_interfaces;
    DWORD m_thread;
    const IID* m_dispatchIid = nullptr;
    const IID* m_eventsIid = nullptr;
    BOOL m_modified = FALSE;
    BOOL m_initialized = FALSE;
    BOOL m_exchangeFailed = FALSE;
    DWORD m_versionLoaded = 0;
    mutable DWORD m_stockPropMask = ~0u;  // ~0: from the description
    SIZEL m_extent{};
    IOleClientSite* m_clientSite = nullptr;
    IOleInPlaceSite* m_inPlaceSite = nullptr;
    IOleInPlaceSiteWindowless* m_windowlessSite = nullptr;  // while active without a window
    IOleControlSite* m_controlSite = nullptr;
    IDispatch* m_ambient = nullptr;
    IOleInPlaceFrame* m_frame = nullptr;
    IOleInPlaceUIWindow* m_uiWindow = nullptr;
    IOleAdviseHolder* m_adviseHolder = nullptr;
    IAdviseSink* m_viewSink = nullptr;
    DWORD m_viewAspects = 0, m_viewAdviseFlags = 0;
    BOOL m_inPlaceActive = FALSE, m_uiActive = FALSE;
    RECT m_position{};
    long m_freezeCount = 0;
    long m_readyState = READYSTATE_COMPLETE;
    IFont* m_font = nullptr;
    BOOL m_enabled = TRUE;
    BOOL m_buttonDown = FALSE;
    std::vector<Verb> m_verbs;
};

// The stock events, for the event interfaces of controls.
namespace stock_events {
automation::Member Click();
automation::Member DblClick();
automation::Member KeyDown();
automation::Member KeyPress();
automation::Member KeyUp();
automation::Member MouseDown();
automation::Member MouseMove();
automation::Member MouseUp();
automation::Member Error();
automation::Member ReadyStateChange();
}  // namespace stock_events

// The stock properties, for the descriptions of controls.
namespace stock_properties {
automation::Member Font();
automation::Member Enabled();
}  // namespace stock_properties
