// A small ActiveX container for tests: a host window, a site with settable ambient properties, an
// in-place frame, a sink that records events and property changes, and a message pump.
#pragma once

#include <functional>
#include <vector>

#include "tests/support/com.h"

namespace test {

// Runs the thread's message loop until nothing is waiting.
void PumpMessages();

// Records every event it receives, with its arguments followed through references, and the
// floating-point control state in which the handler ran. `answer` may write by-reference arguments.
class EventSink : public IDispatch, public IPropertyNotifySink {
  public:
    struct Event {
        DISPID dispid;
        std::vector<Variant> arguments;  // in declared order
        unsigned mxcsr;
    };
    explicit EventSink(IID events) : m_events(events) {}
    virtual ~EventSink() = default;
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;
    STDMETHODIMP OnChanged(DISPID dispid) override;
    STDMETHODIMP OnRequestEdit(DISPID) override { return S_OK; }

    // Connects to the object's event interface (and its property notifications); Disconnect undoes it.
    void Connect(IUnknown* object);
    void Disconnect();
    std::vector<Event> events;
    std::vector<DISPID> changes;
    std::function<void(DISPID, DISPPARAMS*)> answer;
    size_t Count(DISPID dispid) const;

  private:
    ULONG m_refs = 1;
    IID m_events;
    ComPtr<IConnectionPoint> m_eventPoint, m_notifyPoint;
    DWORD m_eventCookie = 0, m_notifyCookie = 0;
};

// One control embedded in a host window.
class Container {
  public:
    Container();
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // Creates the control, gives it the site and initialises it (InitNew) unless `initialise` is false.
    void Embed(const char* progId, bool initialise = true);
    // The same with an object made elsewhere (by a module's own class factory, say).
    void Embed(IOleObject* object, bool initialise = true);
    void Activate(LONG verb = OLEIVERB_INPLACEACTIVATE);
    // Deactivates and closes the control, and lets it go.
    void Close();
    HWND Host() const { return m_host; }
    HWND ControlWindow() const;
    IDispatch* Dispatch() const { return m_dispatch.Get(); }
    IOleObject* Object() const { return m_object.Get(); }
    template <class I>
    ComPtr<I> Query(REFIID iid) const {
        ComPtr<I> result;
        if (m_object) m_object->QueryInterface(iid, reinterpret_cast<void**>(result.Put()));
        return result;
    }

    // Ambient properties; a change is told to the control.
    void SetUserMode(bool userMode);
    void SetBackColor(OLE_COLOR color);
    bool inPlaceActive = false, uiActive = false;
    // Offers windowless activation; the control then draws into the host window at `position`.
    bool offerWindowless = false;
    bool windowlessActive = false, captured = false;
    std::vector<RECT> invalidated;  // what a windowless control asked to be redrawn
    long focusChanges = 0, viewChanges = 0;
    RECT position{10, 10, 110, 60};

  private:
    class Site;
    friend class Site;
    HWND m_host = nullptr;
    Site* m_site = nullptr;
    ComPtr<IOleObject> m_object;
    ComPtr<IDispatch> m_dispatch;
    bool m_userMode = true;
    OLE_COLOR m_backColor = 0x00FFFFFF;
};

// The first visible dialog window of this thread that `match` accepts, or null: a property frame, a
// preview or a picker, found while it runs modally.
HWND FindThreadDialog(const std::function<bool(HWND)>& match);
// A thread timer whose tick may be a lambda: the system calls timer procedures in its own calling
// convention, which a lambda does not have in 32 bits. End it with KillTimer(nullptr, id).
using TimerTick = void (*)(UINT_PTR id);
UINT_PTR SetThreadTimer(UINT milliseconds, TimerTick tick);

// The site that a property frame gives a page: it records the page's status changes.
class PageSite : public IPropertyPageSite {
  public:
    virtual ~PageSite() = default;
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP OnStatusChange(DWORD flags) override {
        statusChanges.push_back(flags);
        return S_OK;
    }
    STDMETHODIMP GetLocaleID(LCID* locale) override;
    STDMETHODIMP GetPageContainer(IUnknown** container) override;
    STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }
    std::vector<DWORD> statusChanges;

  private:
    ULONG m_refs = 1;
};

// One property page made by its class id, given its objects and shown in a window of the test, as a
// property frame shows it. The page is deactivated and let go at the end.
class PageHost {
  public:
    PageHost(REFCLSID page, std::vector<IUnknown*> objects);
    ~PageHost();
    PageHost(const PageHost&) = delete;
    PageHost& operator=(const PageHost&) = delete;

    IPropertyPage2* Page() const { return m_page.Get(); }
    PageSite& Site() { return *m_site; }
    HWND Window() const;  // the page's dialog
    HWND Item(int id) const { return GetDlgItem(Window(), id); }
    bool IsDirty() const { return m_page->IsPageDirty() == S_OK; }
    HRESULT Apply() { return m_page->Apply(); }
    // Hides the page as a frame does when another page is chosen, and shows it again.
    void Show(bool show);
    void Deactivate();
    // Commands and notifications as the user's changes send them to the page.
    void Click(int id);
    void SetText(int id, const char* text);       // sends EN_CHANGE as typing does
    void LeaveEdit(int id);                       // EN_KILLFOCUS
    void SelectByText(int id, const char* text);  // CBN_SELCHANGE
    bool IsChecked(int id) const { return SendMessageA(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    std::string Text(int id) const;

  private:
    ComPtr<IPropertyPage2> m_page;
    PageSite* m_site;
    HWND m_parent = nullptr;
    bool m_active = false;
};

// The colour of a pixel of a picture that the control draws through IViewObject::Draw into a
// 32-bit bitmap of the given size.
COLORREF DrawnPixel(IUnknown* control, int width, int height, int x, int y);

}  // namespace test
