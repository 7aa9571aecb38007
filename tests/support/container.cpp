/*
 * Hosts ActiveX controls and property pages on one shared window, so that tests can drive them and
 * read back what they did. A Container gives its object a Site, whose callbacks write straight
 * into the Container's fields, while an EventSink connected to the same object records events and
 * property changes. PageHost does the like for a property page, with a PageSite in the place of
 * the frame. Activation, closing and simulated input end in PumpMessages, so posted work is done
 * before a test looks at results. All of it counts on one thread, since windows and thread timers
 * belong to the thread that made them.
 */
#include "tests/support/container.h"

#include <xmmintrin.h>

#include <map>

#include "platform/automation/strings.h"

namespace test {

namespace {
constexpr const char* kHostClass = "RkTestHost";
HWND MakeHost();
// Keeps bits 6 to 15 of MXCSR (exception masks, rounding and denormal modes) and drops the six
// sticky exception flags, which ordinary arithmetic sets. For example, 0x1FA0 & 0xFFC0 gives
// 0x1F80, so an earlier inexact result does not make two equal control states differ.
constexpr DWORD kMxcsrControlMask = 0xFFC0;

// One host window for the whole program: under Wine, destroying a shown top-level window waits for
// the display for seconds.
HWND SharedHost() {
    // Made at the first call and kept until the program ends. A failed creation is kept too: later
    // calls return the same null and do not try again.
    static HWND host = MakeHost();
    return host;
}

HWND MakeHost() {
    // A class name can be registered only once per module, so the result of the first attempt is
    // kept in a static.
    static bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kHostClass;
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        return RegisterClassA(&windowClass) != 0;
    }();
    if (!registered) return nullptr;
    // WS_CLIPCHILDREN keeps the white background of the host from being painted over the child
    // windows of controls and pages.
    HWND host = CreateWindowExA(0, kHostClass, "Host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 300, 200, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    if (host) ShowWindow(host, SW_SHOW);
    return host;
}
}  // namespace

void PumpMessages() {
    MSG message;
    // Handling a message may post another or start work that answers a little later. Three rounds
    // with a short sleep between them give such follow-ups a chance to arrive; one drain would
    // stop at the first empty queue.
    for (int round = 0; round < 3; ++round) {
        // The null window takes messages for every window of this thread and also thread messages,
        // which is how timers from SetThreadTimer get to run here.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(1);
    }
}

// ---- EventSink ----

STDMETHODIMP EventSink::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The class inherits IUnknown twice, so IUnknown is answered through the IDispatch base each
    // time: COM compares these pointers to tell whether two interfaces belong to one object. The
    // event interface is a dispatch interface and needs no vtable of its own.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == m_events)
        *object = static_cast<IDispatch*>(this);
    else if (iid == IID_IPropertyNotifySink)
        *object = static_cast<IPropertyNotifySink*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) EventSink::Release() {
    // The count starts at 1 for the creator, so a sink has to be made with new and given up with
    // Release, not deleted.
    const ULONG refs = --m_refs;
    if (!refs) delete this;
    return refs;
}

STDMETHODIMP EventSink::GetTypeInfoCount(UINT* count) {
    if (count) *count = 0;
    return S_OK;
}

STDMETHODIMP EventSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP EventSink::Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
    // The control state is read first, before the copying below or the answer can run code that
    // changes it.
    Event event{dispid, {}, _mm_getcsr() & kMxcsrControlMask};
    // Automation passes arguments last first, so the loop walks backwards to record declared
    // order: for f(a, b), rgvarg[1] is a and is stored first, then rgvarg[0], which is b. Counting
    // from cArgs down to 1 keeps the unsigned index from wrapping when there are no arguments.
    for (UINT i = params ? params->cArgs : 0; i > 0; --i) {
        const VARIANT& argument = params->rgvarg[i - 1];
        VARIANT value;
        VariantInit(&value);
        // A by-reference argument is recorded as the value it points to at this moment. Storing
        // the reference itself would leave a pointer into the caller's variable, which may be gone
        // when the test looks.
        if (argument.vt & VT_BYREF) {
            VARIANT reference = argument;
            VariantCopyInd(&value, &reference);
        } else {
            VARIANT copy = argument;
            VariantCopy(&value, &copy);
        }
        event.arguments.emplace_back(value);
        VariantClear(&value);
    }
    // Recorded before the answer runs, so the event holds the arguments as they came in, not as
    // the answer rewrites them. The answer gets the raw parameters, still in last-first order.
    events.push_back(std::move(event));
    if (answer) answer(dispid, params);
    return S_OK;
}

STDMETHODIMP EventSink::OnChanged(DISPID dispid) {
    changes.push_back(dispid);
    return S_OK;
}

// Needs an object that offers both connection points. An ASSERT that fails only leaves this
// function, so the calling test goes on, perhaps with just the first connection made; Disconnect
// copes with that, as it checks each point.
void EventSink::Connect(IUnknown* object) {
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(S_OK, object->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container.Put())));
    ASSERT_EQ(S_OK, container->FindConnectionPoint(m_events, m_eventPoint.Put()));
    // The cookie is the only handle for ending this connection, so it is kept together with its
    // point. A connected object normally holds a reference on the sink until Unadvise.
    ASSERT_EQ(S_OK, m_eventPoint->Advise(static_cast<IDispatch*>(this), &m_eventCookie));
    ASSERT_EQ(S_OK, container->FindConnectionPoint(IID_IPropertyNotifySink, m_notifyPoint.Put()));
    ASSERT_EQ(S_OK, m_notifyPoint->Advise(static_cast<IDispatch*>(this), &m_notifyCookie));
}

void EventSink::Disconnect() {
    if (m_eventPoint) m_eventPoint->Unadvise(m_eventCookie);
    if (m_notifyPoint) m_notifyPoint->Unadvise(m_notifyCookie);
    // Dropping the points makes a second Disconnect do nothing, and leaves the members empty for
    // another Connect.
    m_eventPoint.Reset();
    m_notifyPoint.Reset();
}

size_t EventSink::Count(DISPID dispid) const {
    size_t count = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const Event& event : events) count += event.dispid == dispid;
    return count;
}

// ---- Site ----

class Container::Site : public IOleClientSite,
                        public IOleInPlaceSiteWindowless,
                        public IOleControlSite,
                        public IDispatch,
                        public IOleInPlaceFrame,
                        public IAdviseSink {
  public:
    explicit Site(Container* container) : m_container(container) {}
    virtual ~Site() = default;
    // The control may keep its reference to the site longer than the Container lives. After this
    // call the callbacks find a null container and skip it, so none of them writes into a
    // destroyed object.
    void Orphan() { m_container = nullptr; }

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // The in-place site is offered in any case, but its windowless extensions only while the
        // container has offerWindowless set. A control that is refused them has to activate with a
        // window of its own, so the flag must be set before activation. IOleWindow is a base of
        // both the site and the frame and is answered with the site.
        if (iid == IID_IUnknown || iid == IID_IOleClientSite)
            *object = static_cast<IOleClientSite*>(this);
        else if (iid == IID_IOleInPlaceSite || iid == IID_IOleWindow)
            *object = static_cast<IOleInPlaceSite*>(this);
        else if ((iid == IID_IOleInPlaceSiteEx || iid == IID_IOleInPlaceSiteWindowless) && m_container &&
                 m_container->offerWindowless)
            *object = static_cast<IOleInPlaceSiteWindowless*>(this);
        else if (iid == IID_IOleControlSite)
            *object = static_cast<IOleControlSite*>(this);
        else if (iid == IID_IDispatch)
            *object = static_cast<IDispatch*>(this);
        else if (iid == IID_IOleInPlaceFrame || iid == IID_IOleInPlaceUIWindow)
            *object = static_cast<IOleInPlaceFrame*>(this);
        else if (iid == IID_IAdviseSink)
            *object = static_cast<IAdviseSink*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG refs = --m_refs;
        if (!refs) delete this;
        return refs;
    }
    // IOleClientSite
    STDMETHODIMP SaveObject() override { return S_OK; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
        if (moniker) *moniker = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer** container) override {
        // With no container object to offer, a control cannot list its siblings or lock the
        // container as running.
        if (container) *container = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
    // IOleWindow (site and frame)
    STDMETHODIMP GetWindow(HWND* hwnd) override {
        // This one method serves both the site and the frame, since the host window plays both
        // parts.
        if (!hwnd) return E_POINTER;
        *hwnd = m_container ? m_container->m_host : nullptr;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override {
        if (m_container) m_container->inPlaceActive = true;
        return S_OK;
    }
    STDMETHODIMP OnUIActivate() override {
        if (m_container) m_container->uiActive = true;
        return S_OK;
    }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
        *frame = static_cast<IOleInPlaceFrame*>(this);
        // The caller releases the frame it receives. The frame is this same object, so without the
        // added reference that release would take one that belongs to somebody else.
        AddRef();
        *document = nullptr;
        // The clip rectangle equals the position, so the control is never cut: with the default
        // {10, 10, 110, 60} it may use all of its 100 by 50 pixels. The null document above says
        // that the frame window is also the document window.
        if (m_container) *position = *clip = m_container->position;
        info->fMDIApp = FALSE;
        info->hwndFrame = m_container ? m_container->m_host : nullptr;
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override {
        if (m_container) m_container->uiActive = false;
        return S_OK;
    }
    STDMETHODIMP OnInPlaceDeactivate() override {
        if (m_container) m_container->inPlaceActive = false;
        return S_OK;
    }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }
    // IOleInPlaceSiteEx
    STDMETHODIMP OnInPlaceActivateEx(BOOL* noRedraw, DWORD flags) override {
        // FALSE tells the control that its picture is not yet on the screen, so it has to draw
        // itself.
        if (noRedraw) *noRedraw = FALSE;
        if (m_container) {
            m_container->inPlaceActive = true;
            // The flags tell which kind of activation the control chose. Offering windowless
            // activation does not force it, so tests check this field and not offerWindowless.
            m_container->windowlessActive = (flags & ACTIVATE_WINDOWLESS) != 0;
        }
        return S_OK;
    }
    STDMETHODIMP OnInPlaceDeactivateEx(BOOL) override {
        if (m_container) m_container->inPlaceActive = m_container->windowlessActive = false;
        return S_OK;
    }
    STDMETHODIMP RequestUIActivate() override { return S_OK; }
    // IOleInPlaceSiteWindowless: the host window's context and area
    STDMETHODIMP CanWindowlessActivate() override { return S_OK; }
    // Capture is only a flag here. The mouse is not really captured, which lets a test see what
    // the control asked for without disturbing the desktop.
    STDMETHODIMP GetCapture() override { return m_container && m_container->captured ? S_OK : S_FALSE; }
    STDMETHODIMP SetCapture(BOOL capture) override {
        if (m_container) m_container->captured = capture != FALSE;
        return S_OK;
    }
    STDMETHODIMP GetFocus() override { return S_FALSE; }
    STDMETHODIMP SetFocus(BOOL) override { return S_OK; }
    STDMETHODIMP GetDC(LPCRECT, DWORD, HDC* dc) override {
        if (!dc) return E_POINTER;
        *dc = m_container ? ::GetDC(m_container->m_host) : nullptr;
        return *dc ? S_OK : E_FAIL;
    }
    STDMETHODIMP ReleaseDC(HDC dc) override {
        if (m_container) ::ReleaseDC(m_container->m_host, dc);
        return S_OK;
    }
    STDMETHODIMP InvalidateRect(LPCRECT rect, BOOL) override {
        // Requests are only recorded; nothing is invalidated in the host window. A null rectangle
        // means the whole control and is stored as its position, {10, 10, 110, 60} by default.
        if (m_container) m_container->invalidated.push_back(rect ? *rect : m_container->position);
        return S_OK;
    }
    STDMETHODIMP InvalidateRgn(HRGN, BOOL) override {
        // The region's shape is not kept: whatever it covers, the whole position is recorded.
        if (m_container) m_container->invalidated.push_back(m_container->position);
        return S_OK;
    }
    STDMETHODIMP ScrollRect(INT, INT, LPCRECT, LPCRECT) override { return E_NOTIMPL; }
    STDMETHODIMP AdjustRect(LPRECT) override { return S_OK; }
    STDMETHODIMP OnDefWindowMessage(UINT, WPARAM, LPARAM, LRESULT* result) override {
        // S_OK with a zero result says that the message has been dealt with; no default window
        // procedure is called.
        if (result) *result = 0;
        return S_OK;
    }
    // IOleControlSite
    STDMETHODIMP OnControlInfoChanged() override { return S_OK; }
    STDMETHODIMP LockInPlaceActive(BOOL) override { return S_OK; }
    STDMETHODIMP GetExtendedControl(IDispatch** control) override {
        if (control) *control = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP TransformCoords(POINTL*, POINTF*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
    STDMETHODIMP OnFocus(BOOL) override {
        // Both gaining and losing the focus count, so one visit to the control adds 2.
        if (m_container) ++m_container->focusChanges;
        return S_OK;
    }
    STDMETHODIMP ShowPropertyFrame() override { return S_OK; }
    // IDispatch: the ambient properties
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override {
        // Other ambient properties are answered with DISP_E_MEMBERNOTFOUND, which tells a control
        // to fall back on its own default. An orphaned site answers so for all of them.
        if (!result || !m_container) return DISP_E_MEMBERNOTFOUND;
        VariantInit(result);
        switch (dispid) {
            case DISPID_AMBIENT_USERMODE:
                result->vt = VT_BOOL;
                result->boolVal = m_container->m_userMode ? VARIANT_TRUE : VARIANT_FALSE;
                return S_OK;
            case DISPID_AMBIENT_BACKCOLOR:
                result->vt = VT_I4;
                // The colour travels as a signed 32-bit number with its bits unchanged, so a
                // system colour such as 0x80000005 arrives negative and the control casts it back.
                result->lVal = static_cast<LONG>(m_container->m_backColor);
                return S_OK;
            default:
                return DISP_E_MEMBERNOTFOUND;
        }
    }
    // IOleInPlaceUIWindow and IOleInPlaceFrame
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // This overload belongs to the frame, and the one taking a DWORD to the control site. Only the
    // parameter types keep them apart. Both leave the key to the control.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }
    // IAdviseSink
    STDMETHODIMP_(void) OnDataChange(FORMATETC*, STGMEDIUM*) override {}
    STDMETHODIMP_(void) OnViewChange(DWORD, LONG) override {
        // Counts only while the advise connection from Container::Embed stands; Close ends it.
        if (m_container) ++m_container->viewChanges;
    }
    STDMETHODIMP_(void) OnRename(IMoniker*) override {}
    STDMETHODIMP_(void) OnSave() override {}
    STDMETHODIMP_(void) OnClose() override {}

  private:
    // The first reference is the Container's own, given back in its destructor.
    ULONG m_refs = 1;
    Container* m_container;
};

// ---- Container ----

Container::Container() : m_host(SharedHost()), m_site(new Site(this)) {}

Container::~Container() {
    // Closing comes first, while the site still points here, so that the control's deactivation
    // callbacks reach live fields. Only then is the site cut off and released. The host window
    // stays for the next test.
    Close();
    m_site->Orphan();
    static_cast<IOleClientSite*>(m_site)->Release();
    PumpMessages();
}

void Container::Embed(const char* progId, bool initialise) {
    CLSID clsid;
    ASSERT_EQ(S_OK, CLSIDFromProgID(WideFromUtf8(progId).c_str(), &clsid));
    ComPtr<IOleObject> object;
    // Only in-process servers are accepted, so the control runs in the test's own process. The
    // local pointer gives up its reference on return; the overload called below takes one of its
    // own.
    ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                     reinterpret_cast<void**>(object.Put())));
    Embed(object.Get(), initialise);
}

void Container::Embed(IOleObject* object, bool initialise) {
    // The reference is taken before the old object is let go: if the same object is embedded
    // again, Reset could otherwise drop its last one. The pointer is then stored raw, so this is
    // the reference that m_object later releases.
    object->AddRef();
    m_object.Reset();
    *m_object.Put() = object;
    ASSERT_EQ(S_OK, m_object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(m_dispatch.Put())));
    // The site is set before InitNew, so the control can already read the ambient properties while
    // it initialises.
    ASSERT_EQ(S_OK, m_object->SetClientSite(static_cast<IOleClientSite*>(m_site)));
    ComPtr<IViewObject> view = Query<IViewObject>(IID_IViewObject);
    if (view) view->SetAdvise(DVASPECT_CONTENT, 0, static_cast<IAdviseSink*>(m_site));
    // Passing false is for a caller that initialises the object itself, for example by loading
    // saved state instead of calling InitNew.
    if (initialise) {
        ComPtr<IPersistStreamInit> persist = Query<IPersistStreamInit>(IID_IPersistStreamInit);
        ASSERT_TRUE(persist);
        ASSERT_EQ(S_OK, persist->InitNew());
    }
}

void Container::Activate(LONG verb) {
    ASSERT_TRUE(m_object);
    // The position is in host client coordinates. Which activation fields change depends on what
    // the control calls back during the verb.
    ASSERT_EQ(S_OK, m_object->DoVerb(verb, nullptr, static_cast<IOleClientSite*>(m_site), 0, m_host, &position));
    PumpMessages();
}

void Container::Close() {
    if (!m_object) return;
    // The view connection ends before the object closes, so changes drawn while closing are not
    // counted. The site is taken away after Close, because the control still reports its
    // deactivation through it. The last references go at the end.
    if (ComPtr<IViewObject> view = Query<IViewObject>(IID_IViewObject)) view->SetAdvise(DVASPECT_CONTENT, 0, nullptr);
    m_object->Close(OLECLOSE_NOSAVE);
    m_object->SetClientSite(nullptr);
    m_dispatch.Reset();
    m_object.Reset();
    PumpMessages();
}

HWND Container::ControlWindow() const {
    ComPtr<IOleInPlaceObject> inPlace = Query<IOleInPlaceObject>(IID_IOleInPlaceObject);
    HWND hwnd = nullptr;
    // The result stays null when nothing is embedded, when the object has no in-place interface,
    // or when it reports no window.
    if (inPlace) inPlace->GetWindow(&hwnd);
    return hwnd;
}

void Container::SetUserMode(bool userMode) {
    // Stored before the notification, because the control normally answers it by asking the site
    // for the property and must get the new value. With nothing embedded the value just waits for
    // the next control.
    m_userMode = userMode;
    if (ComPtr<IOleControl> control = Query<IOleControl>(IID_IOleControl))
        control->OnAmbientPropertyChange(DISPID_AMBIENT_USERMODE);
}

void Container::SetBackColor(OLE_COLOR color) {
    m_backColor = color;
    if (ComPtr<IOleControl> control = Query<IOleControl>(IID_IOleControl))
        control->OnAmbientPropertyChange(DISPID_AMBIENT_BACKCOLOR);
}

COLORREF DrawnPixel(IUnknown* control, int width, int height, int x, int y) {
    ComPtr<IViewObject> view;
    if (FAILED(control->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(view.Put())))) return CLR_INVALID;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, so y = 0 is the top row, as in the device
    // context.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    RECT fill{0, 0, width, height};
    // Black is the known starting colour: a pixel that the control leaves alone reads as RGB(0, 0,
    // 0).
    FillRect(memory, &fill, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECTL bounds{0, 0, width, height};
    const HRESULT hr =
        view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, memory, &bounds, nullptr, nullptr, 0);
    // CLR_INVALID is no real colour, so a failed drawing cannot be taken for a pixel. GetPixel
    // returns it as well for a point outside the bitmap.
    const COLORREF pixel = SUCCEEDED(hr) ? GetPixel(memory, x, y) : CLR_INVALID;
    // A bitmap cannot be deleted while it is selected into a context, so the previous one goes
    // back first.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixel;
}

// ---- Property pages ----

HWND FindThreadDialog(const std::function<bool(HWND)>& match) {
    // The window callback is a plain function and can capture nothing, so the matcher and the
    // result travel through its LPARAM in this structure.
    struct Search {
        const std::function<bool(HWND)>* match;
        HWND found;
    } search{&match, nullptr};
    struct Visit {
        static BOOL CALLBACK Window(HWND window, LPARAM value) {
            auto* s = reinterpret_cast<Search*>(value);
            char name[64] = {};
            GetClassNameA(window, name, sizeof name);
            // Class and visibility are tested first, so the matcher sees only visible dialogs.
            // TRUE goes on to the next window and FALSE ends the search, which makes the first
            // match win.
            if (!IsWindowVisible(window) || std::string(name) != "#32770" || !(*s->match)(window)) return TRUE;
            s->found = window;
            return FALSE;
        }
    };
    // Only top-level windows are listed, so a page's dialog inside the host is not found this way.
    // While a modal dialog blocks the test, this can be called from a timer tick on the same
    // thread.
    EnumThreadWindows(GetCurrentThreadId(), &Visit::Window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

STDMETHODIMP PageSite::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IPropertyPageSite) return E_NOINTERFACE;
    *object = static_cast<IPropertyPageSite*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) PageSite::Release() {
    const ULONG refs = --m_refs;
    if (!refs) delete this;
    return refs;
}

STDMETHODIMP PageSite::GetLocaleID(LCID* locale) {
    if (!locale) return E_POINTER;
    *locale = GetUserDefaultLCID();
    return S_OK;
}

STDMETHODIMP PageSite::GetPageContainer(IUnknown** container) {
    if (container) *container = nullptr;
    return E_NOTIMPL;
}

PageHost::PageHost(REFCLSID page, std::vector<IUnknown*> objects) : m_site(new PageSite) {
    HRESULT hr = CoCreateInstance(page, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage2,
                                  reinterpret_cast<void**>(m_page.Put()));
    // EXPECT is used because ASSERT returns from the function, which a constructor does not allow.
    // Without a page, m_parent stays null and Window returns null.
    EXPECT_EQ(hr, S_OK) << "the page is not registered";
    if (!m_page) return;
    PROPPAGEINFO info{sizeof info};
    EXPECT_EQ(m_page->GetPageInfo(&info), S_OK);
    // The page allocates these strings and the caller has to free them; CoTaskMemFree accepts null
    // for those left out.
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);
    EXPECT_EQ(m_page->SetPageSite(m_site), S_OK);
    // Objects are given before activation, so that the page can fill its controls from them when
    // its dialog is made.
    EXPECT_EQ(m_page->SetObjects(static_cast<ULONG>(objects.size()), objects.data()), S_OK);
    m_parent = SharedHost();
    RECT rect{0, 0, info.size.cx, info.size.cy};
    EXPECT_EQ(m_page->Activate(m_parent, &rect, FALSE), S_OK);
    m_active = true;
    m_page->Show(SW_SHOW);
    PumpMessages();
}

PageHost::~PageHost() {
    // Undoes the constructor in reverse: the dialog goes first, then the objects and the site,
    // then the page. The site exists even when the page could not be created, so it is released in
    // either case.
    Deactivate();
    if (m_page) {
        m_page->SetObjects(0, nullptr);
        m_page->SetPageSite(nullptr);
        m_page.Reset();
    }
    m_site->Release();
    PumpMessages();
}

HWND PageHost::Window() const {
    // The page's dialog is the host's child that the page made.
    return m_parent ? FindWindowExA(m_parent, nullptr, "#32770", nullptr) : nullptr;
}

void PageHost::Show(bool show) {
    m_page->Show(show ? SW_SHOW : SW_HIDE);
    PumpMessages();
}

void PageHost::Deactivate() {
    if (!m_active) return;
    // Cleared before the call, so a second Deactivate, such as the destructor's after a test has
    // called it, does nothing.
    m_active = false;
    m_page->Deactivate();
    PumpMessages();
}

namespace {
void Command(HWND item, UINT code) {
    // The low word carries the item's id and the high word the notification: for id 1001 and
    // CBN_SELCHANGE (1) the value is 0x000103E9. It goes to the item's parent, as a real control
    // sends it.
    SendMessageA(GetParent(item), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(item), code), reinterpret_cast<LPARAM>(item));
}
}  // namespace

void PageHost::Click(int id) {
    HWND item = Item(id);
    ASSERT_NE(item, nullptr) << "no item " << id;
    SendMessageA(item, BM_CLICK, 0, 0);  // checks an automatic box or radio button, as a click does
    PumpMessages();
}

void PageHost::SetText(int id, const char* text) {
    HWND item = Item(id);
    ASSERT_NE(item, nullptr) << "no item " << id;
    SetWindowTextA(item, text);  // an edit sends EN_CHANGE itself
    PumpMessages();
}

void PageHost::LeaveEdit(int id) {
    // The focus itself does not move; the page only gets the notice that usually makes it take
    // over the typed text.
    Command(Item(id), EN_KILLFOCUS);
    PumpMessages();
}

void PageHost::SelectByText(int id, const char* text) {
    HWND item = Item(id);
    ASSERT_NE(item, nullptr) << "no item " << id;
    const LRESULT index =
        SendMessageA(item, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    ASSERT_GE(index, 0) << "no entry " << text;
    SendMessageA(item, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // CB_SETCURSEL sends no notification, so the page would not notice the choice. The notice
    // follows the selection because the page reads the selected entry when it handles it.
    Command(item, CBN_SELCHANGE);
    PumpMessages();
}

std::string PageHost::Text(int id) const {
    char text[256] = {};
    // Texts of more than 255 characters are cut; the last byte holds the terminator.
    GetWindowTextA(Item(id), text, sizeof text);
    return text;
}

namespace {
std::map<UINT_PTR, TimerTick>& Ticks() {
    static std::map<UINT_PTR, TimerTick> ticks;
    return ticks;
}
void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    const auto found = Ticks().find(id);
    // The tick receives its id, so it can end its own timer. An id that is not in the table is
    // ignored.
    if (found != Ticks().end()) found->second(id);
}
}  // namespace

UINT_PTR SetThreadTimer(UINT milliseconds, TimerTick tick) {
    // Without a window the system picks a new id, so the 0 is not used. The entry can safely be
    // added after the timer starts, since ticks arrive only when this thread dispatches messages.
    // On failure nothing is stored and 0 is returned.
    const UINT_PTR id = SetTimer(nullptr, 0, milliseconds, &Tick);
    if (id) Ticks()[id] = tick;
    return id;
}

}  // namespace test
