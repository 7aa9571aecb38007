/*
 * Implements the base of an embeddable control. The host calls it through nested interface objects
 * held in Interfaces, which forward to the owning COleControl; the control calls back through the
 * site pointers taken in SetClientSite. Loading, saving and resetting meet in Exchange, which runs
 * DoPropExchange over whichever exchange object the caller made. InPlaceActivate ties the control
 * to its container with a child window or without one, after which WindowProc turns messages into
 * drawing and events. Events and property notices go to the sinks that the two connection points
 * hold.
 */
#include "platform/control/ole_control.h"

#include <algorithm>

#include "platform/automation/com_object.h"
#include "platform/automation/fpu_guard.h"
#include "platform/automation/module_state.h"
#include "platform/automation/type_library.h"

RK_IMPLEMENT_ABSTRACT(COleControl, CCmdTarget, "COleControl")

namespace {

constexpr DWORD kDefaultExtentPixels = 100;
constexpr LONG kFirstOwnVerb = 1;
constexpr const wchar_t* kContentsStream = L"Contents";
// The stock properties in the order of their bits in the stock-property mask.
constexpr DISPID kStockPropOrder[] = {DISPID_BACKCOLOR, DISPID_CAPTION,     DISPID_FONT,    DISPID_FORECOLOR,
                                      DISPID_TEXT,      DISPID_BORDERSTYLE, DISPID_ENABLED, DISPID_APPEARANCE};
constexpr const char* kPropertiesVerbText = "&Properties...";
constexpr short kButtonLeft = 1, kButtonRight = 2, kButtonMiddle = 4;
constexpr short kShiftMask = 1, kCtrlMask = 2, kAltMask = 4;

// Empties the pointer before calling Release, so code that runs during the release and comes back
// to this control finds null, not a pointer whose reference is already gone. A null pointer is
// left alone, which lets several teardown paths release the same member.
template <class I>
void ReleaseInterface(I*& pointer) {
    if (pointer) std::exchange(pointer, nullptr)->Release();
}

// A stream medium that remembers whether anything failed, so that a save with cut data fails.
class CCheckedStream : public CArchiveMedium {
  public:
    explicit CCheckedStream(IStream* stream) : m_stream(stream) {}
    bool Read(void* data, size_t size) override { return Check(m_stream.Read(data, size)); }
    bool Write(const void* data, size_t size) override { return Check(m_stream.Write(data, size)); }
    bool Failed() const { return m_failed; }

  private:
    // The failure sticks: a later successful call does not clear it. SaveState can therefore ask
    // once at the end, even when the property code ignored the result of a write in the middle.
    bool Check(bool ok) {
        if (!ok) m_failed = true;
        return ok;
    }
    CStreamArchive m_stream;
    bool m_failed = false;
};

// GetKeyState sets the high bit of its short result while a key is down, which makes the value
// negative. Shift and Alt held together give 1 | 4 = 5.
short ShiftState() {
    short shift = 0;
    if (GetKeyState(VK_SHIFT) < 0) shift |= kShiftMask;
    if (GetKeyState(VK_CONTROL) < 0) shift |= kCtrlMask;
    if (GetKeyState(VK_MENU) < 0) shift |= kAltMask;
    return shift;
}

// The verbs of one control, for IOleObject::EnumVerbs.
class CVerbEnumerator : public CComObjectOf<IEnumOLEVERB, &IID_IEnumOLEVERB> {
  public:
    explicit CVerbEnumerator(std::vector<std::pair<LONG, std::wstring>> verbs) : m_verbs(std::move(verbs)) {}
    // Fills up to count entries and moves the position past them. With two verbs and a count of
    // five it writes two, reports 2 and returns S_FALSE. Each name is a separate task allocation
    // that the caller frees.
    STDMETHODIMP Next(ULONG count, OLEVERB* verbs, ULONG* fetched) override {
        if (!verbs) return E_POINTER;
        ULONG done = 0;
        for (; done < count && m_position < m_verbs.size(); ++done, ++m_position) {
            const auto& [number, text] = m_verbs[m_position];
            OLEVERB& verb = verbs[done];
            verb.lVerb = number;
            verb.fuFlags = MF_STRING;
            verb.grfAttribs = OLEVERBATTRIB_ONCONTAINERMENU;
            verb.lpszVerbName = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
            if (verb.lpszVerbName) std::copy(text.c_str(), text.c_str() + text.size() + 1, verb.lpszVerbName);
        }
        if (fetched) *fetched = done;
        return done == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override {
        m_position = std::min<size_t>(m_verbs.size(), m_position + count);
        return m_position < m_verbs.size() ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override {
        m_position = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumOLEVERB** copy) override {
        if (!copy) return E_POINTER;
        auto* made = new (std::nothrow) CVerbEnumerator(m_verbs);
        if (!made) return E_OUTOFMEMORY;
        made->m_position = m_position;
        *copy = made;
        return S_OK;
    }

  private:
    std::vector<std::pair<LONG, std::wstring>> m_verbs;
    size_t m_position = 0;
};

}  // namespace

// ---- Connection points ----

// One outgoing interface and its sinks. Its reference count is the control's.
class COleControl::ConnectionPoint : public IConnectionPoint {
  public:
    ConnectionPoint(COleControl* owner, const IID* iid) : m_owner(owner), m_iid(iid) {}
    ~ConnectionPoint() { Clear(); }
    void Clear() {
        for (auto& sink : m_sinks) ReleaseInterface(sink.second);
        m_sinks.clear();
    }
    const IID& Iid() const { return *m_iid; }
    void SetIid(const IID* iid) { m_iid = iid; }
    size_t Count() const { return m_sinks.size(); }
    // The sinks, each with a reference for the caller.
    std::vector<IUnknown*> Snapshot() const {
        std::vector<IUnknown*> sinks;
        // AddRef runs first in the comma expression, whose value is the pointer. Callers walk this
        // copy because a sink may call Advise or Unadvise while it is being notified, which would
        // change m_sinks under a loop. Whoever takes the snapshot must release its entries.
        for (const auto& sink : m_sinks) sinks.push_back((sink.second->AddRef(), sink.second));
        return sinks;
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IConnectionPoint) return E_NOINTERFACE;
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    // The point lives inside the control's Interfaces, so a client that holds only the connection
    // point must keep the whole control alive. Counting on the owner does that.
    STDMETHODIMP_(ULONG) AddRef() override { return m_owner->ExternalAddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_owner->ExternalRelease(); }
    STDMETHODIMP GetConnectionInterface(IID* iid) override {
        if (!iid) return E_POINTER;
        *iid = *m_iid;
        return S_OK;
    }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override {
        if (!container) return E_POINTER;
        return m_owner->ExternalQueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container));
    }
    // Stores the typed pointer together with the reference QueryInterface gave it, so FireEvent
    // can cast an event sink to IDispatch, and BoundPropertyChanged a property sink to its
    // interface, without asking again. Cookies count up from 1, and a failed call leaves 0. Only
    // event sinks are reported through OnEventAdvise.
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override {
        if (!sink || !cookie) return E_POINTER;
        *cookie = 0;
        IUnknown* typed = nullptr;
        // An event sink answers the event interface or IDispatch; a property sink IPropertyNotifySink.
        HRESULT hr = sink->QueryInterface(*m_iid, reinterpret_cast<void**>(&typed));
        if (FAILED(hr) && *m_iid != IID_IPropertyNotifySink)
            hr = sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&typed));
        if (FAILED(hr) || !typed) return CONNECT_E_CANNOTCONNECT;
        *cookie = ++m_lastCookie;
        m_sinks.emplace_back(*cookie, typed);
        if (*m_iid != IID_IPropertyNotifySink) m_owner->OnEventAdvise(TRUE);
        return S_OK;
    }
    // Takes the entry out of the list before releasing the sink, since the release can run the
    // client's code and lead back here. An unknown cookie, or one used a second time, gives
    // CONNECT_E_NOCONNECTION.
    STDMETHODIMP Unadvise(DWORD cookie) override {
        auto found = std::find_if(m_sinks.begin(), m_sinks.end(), [&](const auto& s) { return s.first == cookie; });
        if (found == m_sinks.end()) return CONNECT_E_NOCONNECTION;
        IUnknown* sink = found->second;
        m_sinks.erase(found);
        sink->Release();
        // Events stay advised while any sink is left.
        if (*m_iid != IID_IPropertyNotifySink) m_owner->OnEventAdvise(!m_sinks.empty());
        return S_OK;
    }
    STDMETHODIMP EnumConnections(IEnumConnections** connections) override;

  private:
    COleControl* m_owner;
    const IID* m_iid;
    std::vector<std::pair<DWORD, IUnknown*>> m_sinks;
    DWORD m_lastCookie = 0;
};

namespace {

// A snapshot of connections or connection points, with its own count.
template <class Enum, class Item, const IID* Iid>
class CSnapshotEnumerator : public CComObjectOf<Enum, Iid> {
  public:
    using Copy = void (*)(Item& to, const Item& from);
    // Takes over the references already held by items. The copy function must add a reference for
    // the item it hands out and the free function must drop one, because Next gives the caller
    // references of its own and the destructor releases those of the snapshot.
    CSnapshotEnumerator(std::vector<Item> items, Copy copy, void (*free)(Item&))
        : m_items(std::move(items)), m_copy(copy), m_free(free) {}
    ~CSnapshotEnumerator() override {
        for (Item& item : m_items) m_free(item);
    }
    STDMETHODIMP Next(ULONG count, Item* items, ULONG* fetched) override {
        if (!items) return E_POINTER;
        if (!fetched && count > 1) return E_INVALIDARG;
        ULONG done = 0;
        for (; done < count && m_position < m_items.size(); ++done) m_copy(items[done], m_items[m_position++]);
        if (fetched) *fetched = done;
        return done == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override {
        m_position = std::min<size_t>(m_items.size(), m_position + count);
        return m_position < m_items.size() ? S_OK : S_FALSE;
    }
    STDMETHODIMP Reset() override {
        m_position = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(Enum** copy) override {
        if (!copy) return E_POINTER;
        std::vector<Item> items(m_items.size());
        for (size_t i = 0; i < items.size(); ++i) m_copy(items[i], m_items[i]);
        auto* made = new (std::nothrow) CSnapshotEnumerator(std::move(items), m_copy, m_free);
        if (!made) return E_OUTOFMEMORY;
        made->m_position = m_position;
        *copy = made;
        return S_OK;
    }

  private:
    std::vector<Item> m_items;
    Copy m_copy;
    void (*m_free)(Item&);
    size_t m_position = 0;
};

void CopyConnection(CONNECTDATA& to, const CONNECTDATA& from) {
    to = from;
    if (to.pUnk) to.pUnk->AddRef();
}
void FreeConnection(CONNECTDATA& item) { ReleaseInterface(item.pUnk); }
void CopyPoint(IConnectionPoint*& to, IConnectionPoint* const& from) {
    to = from;
    if (to) to->AddRef();
}
void FreePoint(IConnectionPoint*& item) { ReleaseInterface(item); }

using CConnectionEnumerator = CSnapshotEnumerator<IEnumConnections, CONNECTDATA, &IID_IEnumConnections>;
using CPointEnumerator = CSnapshotEnumerator<IEnumConnectionPoints, IConnectionPoint*, &IID_IEnumConnectionPoints>;

}  // namespace

STDMETHODIMP COleControl::ConnectionPoint::EnumConnections(IEnumConnections** connections) {
    if (!connections) return E_POINTER;
    *connections = nullptr;
    return CatchAtComBoundary([&]() -> HRESULT {
        std::vector<CONNECTDATA> items;
        // Reads the live list once; the enumerator then keeps these references, so sinks advised
        // or removed later do not affect an enumeration under way.
        for (const auto& [cookie, sink] : m_sinks) items.push_back({(sink->AddRef(), sink), cookie});
        *connections = new CConnectionEnumerator(std::move(items), &CopyConnection, &FreeConnection);
        return S_OK;
    });
}

// ---- The nested interfaces ----

template <class I>
struct ControlInterface : CNestedInterface<I> {
    using CNestedInterface<I>::CNestedInterface;
    COleControl* Control() const { return static_cast<COleControl*>(this->Owner()); }
};

// What the persistence interfaces share: the class id, and (where the interface has it) the dirty state.
template <class I>
struct PersistInterface : ControlInterface<I> {
    using ControlInterface<I>::ControlInterface;
    STDMETHODIMP GetClassID(CLSID* clsid) override {
        if (!clsid) return E_POINTER;
        return CatchAtComBoundary([&] {
            this->Control()->GetClassID(clsid);
            return S_OK;
        });
    }
    // Written without override because IPersistPropertyBag has no IsDirty. For IPersistStreamInit
    // and IPersistStorage this signature fills their virtual method; for the bag it is an ordinary
    // member that a host cannot reach through the interface.
    STDMETHODIMP IsDirty() { return this->Control()->IsModified() ? S_OK : S_FALSE; }
};

struct COleControl::XOleObject : ControlInterface<IOleObject> {
    using ControlInterface::ControlInterface;
    STDMETHODIMP SetClientSite(IOleClientSite* site) override {
        return CatchAtComBoundary([&] { return Control()->SetClientSite(site); });
    }
    STDMETHODIMP GetClientSite(IOleClientSite** site) override {
        if (!site) return E_POINTER;
        *site = Control()->m_clientSite;
        if (*site) (*site)->AddRef();
        return S_OK;
    }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD saveOption) override {
        return CatchAtComBoundary([&] { return Control()->Close(saveOption); });
    }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
        if (moniker) *moniker = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject** data) override {
        if (data) *data = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP DoVerb(LONG verb, LPMSG message, IOleClientSite* site, LONG, HWND parent, LPCRECT rect) override {
        return CatchAtComBoundary([&] { return Control()->DoVerb(verb, message, site, parent, rect); });
    }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB** verbs) override {
        if (!verbs) return E_POINTER;
        *verbs = nullptr;
        return CatchAtComBoundary([&]() -> HRESULT {
            std::vector<std::pair<LONG, std::wstring>> list;
            for (const Verb& verb : Control()->m_verbs) list.emplace_back(verb.number, WideFromUtf8(verb.text));
            *verbs = new CVerbEnumerator(std::move(list));
            return S_OK;
        });
    }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* clsid) override {
        if (!clsid) return E_POINTER;
        return CatchAtComBoundary([&] {
            Control()->GetClassID(clsid);
            return S_OK;
        });
    }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR* name) override {
        if (!name) return E_POINTER;
        *name = nullptr;
        return CatchAtComBoundary([&]() -> HRESULT {
            const std::wstring text = WideFromUtf8(Control()->GetUserTypeName());
            *name = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
            if (!*name) return E_OUTOFMEMORY;
            std::copy(text.c_str(), text.c_str() + text.size() + 1, *name);
            return S_OK;
        });
    }
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override {
        if (!size) return E_POINTER;
        if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        return CatchAtComBoundary([&] { return Control()->OnSetExtent(size) ? S_OK : E_FAIL; });
    }
    STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override {
        if (!size) return E_POINTER;
        if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        *size = Control()->m_extent;
        return S_OK;
    }
    STDMETHODIMP Advise(IAdviseSink* sink, DWORD* connection) override {
        COleControl* control = Control();
        if (!control->m_adviseHolder && FAILED(CreateOleAdviseHolder(&control->m_adviseHolder))) return E_OUTOFMEMORY;
        return control->m_adviseHolder->Advise(sink, connection);
    }
    STDMETHODIMP Unadvise(DWORD connection) override {
        COleControl* control = Control();
        return control->m_adviseHolder ? control->m_adviseHolder->Unadvise(connection) : OLE_E_NOCONNECTION;
    }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA** advise) override {
        if (!advise) return E_POINTER;
        *advise = nullptr;
        COleControl* control = Control();
        return control->m_adviseHolder ? control->m_adviseHolder->EnumAdvise(advise) : E_FAIL;
    }
    STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override {
        if (!status) return E_POINTER;
        *status = aspect == DVASPECT_CONTENT ? Control()->GetMiscStatus() : 0;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }
};

struct COleControl::XOleControl : ControlInterface<IOleControl> {
    using ControlInterface::ControlInterface;
    STDMETHODIMP GetControlInfo(CONTROLINFO* info) override {
        if (!info) return E_POINTER;
        return CatchAtComBoundary([&] {
            Control()->OnGetControlInfo(info);
            return S_OK;
        });
    }
    STDMETHODIMP OnMnemonic(MSG*) override { return S_OK; }
    STDMETHODIMP OnAmbientPropertyChange(DISPID dispid) override {
        return CatchAtComBoundary([&] {
            CFpuGuard guard;
            Control()->OnAmbientPropertyChange(dispid);
            return S_OK;
        });
    }
    STDMETHODIMP FreezeEvents(BOOL freeze) override {
        return CatchAtComBoundary([&] {
            COleControl* control = Control();
            // Nested freezes are counted. Without the cut at zero, a stray unfreeze would leave -1
            // and the next freeze would bring the count only to 0.
            control->m_freezeCount = std::max(0L, control->m_freezeCount + (freeze ? 1 : -1));
            control->OnFreezeEvents(freeze);
            return S_OK;
        });
    }
};

struct COleControl::XOleInPlaceObject : ControlInterface<IOleInPlaceObjectWindowless> {
    using ControlInterface::ControlInterface;
    STDMETHODIMP GetWindow(HWND* hwnd) override {
        if (!hwnd) return E_POINTER;
        *hwnd = Control()->m_hWnd;
        return *hwnd ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override {
        return CatchAtComBoundary([&] {
            Control()->InPlaceDeactivate();
            return S_OK;
        });
    }
    STDMETHODIMP UIDeactivate() override {
        return CatchAtComBoundary([&] {
            Control()->UIDeactivate();
            return S_OK;
        });
    }
    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override {
        if (!position) return E_POINTER;
        return CatchAtComBoundary([&] {
            Control()->SetObjectRects(*position);
            return S_OK;
        });
    }
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }
    // The container's window messages for a windowless control, in the container's coordinates.
    STDMETHODIMP OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        COleControl* control = Control();
        // Only a control active without a window takes messages this way; one with a window gets
        // them through its window procedure. The answer is S_OK even for messages the control has
        // no use for, because WindowProc has by then passed them to the site's OnDefWindowMessage.
        if (!control->IsWindowlessActive()) return E_UNEXPECTED;
        return CatchAtComBoundary([&] {
            const LRESULT answer = control->WindowProc(message, wParam, lParam);
            if (result) *result = answer;
            return S_OK;
        });
    }
    STDMETHODIMP GetDropTarget(IDropTarget** target) override {
        if (target) *target = nullptr;
        return E_NOTIMPL;
    }
};

struct COleControl::XOleInPlaceActiveObject : ControlInterface<IOleInPlaceActiveObject> {
    using ControlInterface::ControlInterface;
    STDMETHODIMP GetWindow(HWND* hwnd) override {
        if (!hwnd) return E_POINTER;
        *hwnd = Control()->m_hWnd;
        return *hwnd ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
};

struct COleControl::XViewObject : ControlInterface<IViewObjectEx> {
    using ControlInterface::ControlInterface;
    STDMETHODIMP Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdc, LPCRECTL bounds, LPCRECTL,
                      BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
        return CatchAtComBoundary([&] { return Control()->Draw(aspect, hdc, bounds); });
    }
    STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colors) override {
        if (colors) *colors = nullptr;
        return S_FALSE;
    }
    STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD* freeze) override {
        if (freeze) *freeze = 0;
        return E_NOTIMPL;
    }
    STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override {
        COleControl* control = Control();
        // The new sink is referenced before the old one is released, so advising the same sink
        // again cannot destroy it in between. A null sink ends the advice. ADVF_PRIMEFIRST sends
        // one notice at once, and together with ADVF_ONLYONCE that notice already uses up the
        // sink.
        if (sink) sink->AddRef();
        ReleaseInterface(control->m_viewSink);
        control->m_viewSink = sink;
        control->m_viewAspects = aspects;
        control->m_viewAdviseFlags = flags;
        if (sink && (flags & ADVF_PRIMEFIRST)) control->SendViewChange();
        return S_OK;
    }
    STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override {
        COleControl* control = Control();
        if (aspects) *aspects = control->m_viewAspects;
        if (flags) *flags = control->m_viewAdviseFlags;
        if (sink) {
            *sink = control->m_viewSink;
            if (*sink) (*sink)->AddRef();
        }
        return S_OK;
    }
    STDMETHODIMP GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) override {
        if (!size) return E_POINTER;
        if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        *size = Control()->m_extent;
        return S_OK;
    }
    STDMETHODIMP GetRect(DWORD aspect, LPRECTL rect) override {
        if (!rect) return E_POINTER;
        if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        const SIZEL extent = Control()->m_extent;
        *rect = {0, 0, extent.cx, extent.cy};
        return S_OK;
    }
    STDMETHODIMP GetViewStatus(DWORD* status) override {
        if (!status) return E_POINTER;
        return CatchAtComBoundary([&] {
            *status = Control()->OnGetViewStatus();
            return S_OK;
        });
    }
    STDMETHODIMP QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT point, LONG closeHint, DWORD* hit) override {
        if (!bounds || !hit) return E_POINTER;
        return CatchAtComBoundary([&] {
            CFpuGuard guard;
            Control()->OnQueryHitPoint(aspect, *bounds, point, closeHint, hit);
            return S_OK;
        });
    }
    STDMETHODIMP QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT rect, LONG closeHint, DWORD* hit) override {
        if (!bounds || !rect || !hit) return E_POINTER;
        return CatchAtComBoundary([&] {
            CFpuGuard guard;
            Control()->OnQueryHitRect(aspect, *bounds, *rect, closeHint, hit);
            return S_OK;
        });
    }
    STDMETHODIMP GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, LPSIZEL) override {
        return E_NOTIMPL;
    }
};

struct COleControl::XPersistStreamInit : PersistInterface<IPersistStreamInit> {
    using PersistInterface::PersistInterface;
    STDMETHODIMP Load(LPSTREAM stream) override {
        if (!stream) return E_POINTER;
        return CatchAtComBoundary([&] { return Control()->LoadState(stream); });
    }
    STDMETHODIMP Save(LPSTREAM stream, BOOL clearDirty) override {
        if (!stream) return E_POINTER;
        return CatchAtComBoundary([&] {
            const HRESULT hr = Control()->SaveState(stream);
            // The dirty mark goes only after a successful save and only when the host asks, so a
            // failed save or the saving of a copy leaves the control marked as modified.
            if (SUCCEEDED(hr) && clearDirty) Control()->m_modified = FALSE;
            return hr;
        });
    }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override {
        if (!size) return E_POINTER;
        return CatchAtComBoundary([&]() -> HRESULT {
            // Measures by really saving into memory, so the size follows the current state of the
            // properties. The price is a complete save for each call; the dirty mark stays as it
            // was.
            CMemoryArchive archive;
            if (!Control()->SerializeState(&archive, false)) return E_FAIL;
            size->QuadPart = archive.Bytes().size();
            return S_OK;
        });
    }
    STDMETHODIMP InitNew() override {
        return CatchAtComBoundary([&] {
            Control()->OnResetState();
            return S_OK;
        });
    }
};

struct COleControl::XPersistPropertyBag : PersistInterface<IPersistPropertyBag> {
    using PersistInterface::PersistInterface;
    STDMETHODIMP InitNew() override {
        return CatchAtComBoundary([&] {
            Control()->OnResetState();
            return S_OK;
        });
    }
    STDMETHODIMP Load(IPropertyBag* bag, IErrorLog* log) override {
        if (!bag) return E_POINTER;
        return CatchAtComBoundary([&] {
            CPropbagPropExchange exchange(bag, log, true);
            return Control()->Exchange(exchange);
        });
    }
    STDMETHODIMP Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override {
        if (!bag) return E_POINTER;
        return CatchAtComBoundary([&] {
            CPropbagPropExchange exchange(bag, nullptr, false, saveAll != FALSE);
            const HRESULT hr = Control()->Exchange(exchange);
            if (SUCCEEDED(hr) && clearDirty) Control()->m_modified = FALSE;
            return hr;
        });
    }
};

struct COleControl::XPersistStorage : PersistInterface<IPersistStorage> {
    using PersistInterface::PersistInterface;
    STDMETHODIMP InitNew(IStorage*) override {
        return CatchAtComBoundary([&] {
            Control()->OnResetState();
            return S_OK;
        });
    }
    STDMETHODIMP Load(IStorage* storage) override {
        if (!storage) return E_POINTER;
        return CatchAtComBoundary([&]() -> HRESULT {
            IStream* stream = nullptr;
            HRESULT hr = storage->OpenStream(kContentsStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
            if (FAILED(hr)) return hr;
            hr = Control()->LoadState(stream);
            stream->Release();
            return hr;
        });
    }
    // Leaves the dirty mark alone; SaveCompleted clears it, which the host calls when the whole
    // save is over.
    STDMETHODIMP Save(IStorage* storage, BOOL) override {
        if (!storage) return E_POINTER;
        return CatchAtComBoundary([&]() -> HRESULT {
            IStream* stream = nullptr;
            // STGM_CREATE replaces a stream left from an earlier save, so old bytes beyond the new
            // end cannot remain.
            HRESULT hr =
                storage->CreateStream(kContentsStream, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream);
            if (FAILED(hr)) return hr;
            hr = Control()->SaveState(stream);
            stream->Release();
            return hr;
        });
    }
    STDMETHODIMP SaveCompleted(IStorage*) override {
        Control()->m_modified = FALSE;
        return S_OK;
    }
    STDMETHODIMP HandsOffStorage() override { return S_OK; }
};

struct COleControl::XConnectionPointContainer : ControlInterface<IConnectionPointContainer> {
    using ControlInterface::ControlInterface;
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** points) override;
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;
};

struct COleControl::XSpecifyPropertyPages : ControlInterface<ISpecifyPropertyPages> {
    using ControlInterface::ControlInterface;
    STDMETHODIMP GetPages(CAUUID* pages) override {
        if (!pages) return E_POINTER;
        // The array is emptied before anything can fail, and the count is set only once the block
        // exists, so after an error the host finds a valid empty list. On success the block is
        // task memory that the host frees.
        pages->cElems = 0;
        pages->pElems = nullptr;
        return CatchAtComBoundary([&]() -> HRESULT {
            const std::vector<CLSID> ids = Control()->GetPropPageIDs();
            if (ids.empty()) return S_OK;
            pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(ids.size() * sizeof(GUID)));
            if (!pages->pElems) return E_OUTOFMEMORY;
            std::copy(ids.begin(), ids.end(), pages->pElems);
            pages->cElems = static_cast<ULONG>(ids.size());
            return S_OK;
        });
    }
};

struct COleControl::XPerPropertyBrowsing : ControlInterface<IPerPropertyBrowsing> {
    using ControlInterface::ControlInterface;
    STDMETHODIMP GetDisplayString(DISPID dispid, BSTR* text) override {
        if (!text) return E_POINTER;
        *text = nullptr;
        return CatchAtComBoundary([&]() -> HRESULT {
            std::string value;
            // With S_FALSE the text stays null: the control has no wording of its own for this
            // property.
            if (!Control()->OnGetDisplayString(dispid, value)) return S_FALSE;
            *text = AllocBstr(value);
            return S_OK;
        });
    }
    STDMETHODIMP MapPropertyToPage(DISPID dispid, CLSID* page) override {
        if (!page) return E_POINTER;
        *page = GUID_NULL;
        return CatchAtComBoundary([&]() -> HRESULT {
            BOOL pageOnly = FALSE;
            return Control()->OnMapPropertyToPage(dispid, page, &pageOnly) ? S_OK : PERPROP_E_NOPAGEAVAILABLE;
        });
    }
    STDMETHODIMP GetPredefinedStrings(DISPID, CALPOLESTR* strings, CADWORD* cookies) override {
        if (strings) *strings = {};
        if (cookies) *cookies = {};
        return E_NOTIMPL;
    }
    STDMETHODIMP GetPredefinedValue(DISPID, DWORD, VARIANT*) override { return E_NOTIMPL; }
};

// Holds the nested interface objects and both connection points in one allocation owned by the
// control. GetInterface hands out the addresses of these members, so the structure must stay in
// place as long as the control lives.
struct COleControl::Interfaces {
    explicit Interfaces(COleControl* control)
        : oleObject(control),
          oleControl(control),
          inPlaceObject(control),
          inPlaceActiveObject(control),
          viewObject(control),
          persistStreamInit(control),
          persistPropertyBag(control),
          persistStorage(control),
          connectionPoints(control),
          specifyPropertyPages(control),
          perPropertyBrowsing(control),
          events(control, &GUID_NULL),
          propertyNotify(control, &IID_IPropertyNotifySink) {}
    XOleObject oleObject;
    XOleControl oleControl;
    XOleInPlaceObject inPlaceObject;
    XOleInPlaceActiveObject inPlaceActiveObject;
    XViewObject viewObject;
    XPersistStreamInit persistStreamInit;
    XPersistPropertyBag persistPropertyBag;
    XPersistStorage persistStorage;
    XConnectionPointContainer connectionPoints;
    XSpecifyPropertyPages specifyPropertyPages;
    XPerPropertyBrowsing perPropertyBrowsing;
    ConnectionPoint events;
    ConnectionPoint propertyNotify;
};

STDMETHODIMP COleControl::XConnectionPointContainer::EnumConnectionPoints(IEnumConnectionPoints** points) {
    if (!points) return E_POINTER;
    *points = nullptr;
    return CatchAtComBoundary([&]() -> HRESULT {
        Interfaces& parts = *Control()->m_interfaces;
        std::vector<IConnectionPoint*> items;
        if (Control()->m_eventsIid) items.push_back((parts.events.AddRef(), &parts.events));
        items.push_back((parts.propertyNotify.AddRef(), &parts.propertyNotify));
        *points = new CPointEnumerator(std::move(items), &CopyPoint, &FreePoint);
        return S_OK;
    });
}

STDMETHODIMP COleControl::XConnectionPointContainer::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
    if (!point) return E_POINTER;
    *point = nullptr;
    Interfaces& parts = *Control()->m_interfaces;
    if (Control()->m_eventsIid && iid == *Control()->m_eventsIid)
        *point = &parts.events;
    else if (iid == IID_IPropertyNotifySink)
        *point = &parts.propertyNotify;
    else
        return CONNECT_E_NOCONNECTION;
    (*point)->AddRef();
    return S_OK;
}

// ---- COleControl ----

COleControl::COleControl() : m_interfaces(std::make_unique<Interfaces>(this)), m_thread(GetCurrentThreadId()) {
    AfxOleLockApp();
    SetInitialSize(kDefaultExtentPixels, kDefaultExtentPixels / 2);
}

// The window goes first, because messages sent during its destruction can still use the sites, for
// example OnFocus on WM_KILLFOCUS. Clearing the sinks here drops the clients' objects before the
// module lock is given back on the last line.
COleControl::~COleControl() {
    if (m_hWnd) DestroyWindow();
    ReleaseSites();
    m_interfaces->events.Clear();
    m_interfaces->propertyNotify.Clear();
    ReleaseInterface(m_viewSink);
    ReleaseInterface(m_adviseHolder);
    ReleaseInterface(m_font);
    AfxOleUnlockApp();
}

// The pointers are kept, not copies of the IIDs, so both IIDs must outlive the control. A null
// events pointer means a control without events: FireEvent then returns at once and the container
// does not offer the event point.
void COleControl::InitializeIIDs(const IID* dispatch, const IID* events) {
    m_dispatchIid = dispatch;
    m_eventsIid = events;
    m_interfaces->events.SetIid(events ? events : &GUID_NULL);
}

// Maps an IID to one of the nested parts and adds no reference itself; IIDs not listed go to
// CCmdTarget. Interfaces that extend one another share a part: the plain window, in-place and
// windowless IIDs return the same object, since a derived interface starts with the methods of its
// base.
void* COleControl::GetInterface(REFIID iid) {
    Interfaces& parts = *m_interfaces;
    if (iid == IID_IOleObject) return static_cast<IOleObject*>(&parts.oleObject);
    if (iid == IID_IOleControl) return static_cast<IOleControl*>(&parts.oleControl);
    if (iid == IID_IOleInPlaceObject || iid == IID_IOleWindow || iid == IID_IOleInPlaceObjectWindowless)
        return static_cast<IOleInPlaceObjectWindowless*>(&parts.inPlaceObject);
    if (iid == IID_IOleInPlaceActiveObject) return static_cast<IOleInPlaceActiveObject*>(&parts.inPlaceActiveObject);
    if (iid == IID_IViewObject || iid == IID_IViewObject2 || iid == IID_IViewObjectEx)
        return static_cast<IViewObjectEx*>(&parts.viewObject);
    // IPersistStream has IPersistStreamInit's first methods.
    if (iid == IID_IPersistStreamInit || iid == IID_IPersistStream || iid == IID_IPersist)
        return static_cast<IPersistStreamInit*>(&parts.persistStreamInit);
    if (iid == IID_IPersistPropertyBag) return static_cast<IPersistPropertyBag*>(&parts.persistPropertyBag);
    if (iid == IID_IPersistStorage) return static_cast<IPersistStorage*>(&parts.persistStorage);
    if (iid == IID_IConnectionPointContainer) return static_cast<IConnectionPointContainer*>(&parts.connectionPoints);
    if (iid == IID_ISpecifyPropertyPages) return static_cast<ISpecifyPropertyPages*>(&parts.specifyPropertyPages);
    if (iid == IID_IPerPropertyBrowsing) return static_cast<IPerPropertyBrowsing*>(&parts.perPropertyBrowsing);
    if (m_dispatchIid && iid == *m_dispatchIid) return CCmdTarget::GetInterface(IID_IDispatch);
    return CCmdTarget::GetInterface(iid);
}

void COleControl::OnFinalRelease() {
    // A container that forgot to close: the window and the sites go before the object.
    InPlaceDeactivate();
    ReleaseSites();
    CCmdTarget::OnFinalRelease();
}

void COleControl::OnAutomationEntry() { EnsureInitialized(); }

// ---- Persistence ----

DWORD COleControl::StockPropBit(DISPID dispid) {
    // The bit is the position in kStockPropOrder: DISPID_FONT at index 2 gives 4, DISPID_ENABLED
    // at index 6 gives 64, and a control with both has the mask 68. The mask is stored as
    // _StockProps, so reordering the table would change the meaning of saved controls. An id
    // outside the table gives 0, which adds nothing.
    for (size_t i = 0; i < std::size(kStockPropOrder); ++i)
        if (kStockPropOrder[i] == dispid) return 1u << i;
    return 0;
}

DWORD COleControl::StockPropMaskOf(const automation::AutomationClass* description) {
    DWORD mask = 0;
    if (!description) return mask;
    for (const automation::Member* member : description->AllMembers())
        if (member->flags & automation::kStock) mask |= StockPropBit(member->dispid);
    return mask;
}

DWORD COleControl::GetStockPropMask() const {
    // All bits set means not worked out yet. The table has eight entries and so fills only the low
    // eight bits, which keeps a real mask from ever looking like this value.
    if (m_stockPropMask == ~0u) m_stockPropMask = StockPropMaskOf(GetAutomationClass());
    return m_stockPropMask;
}

BOOL COleControl::ExchangeVersion(CPropExchange* exchange, DWORD defaultVersion, BOOL convert) {
    unsigned long version = defaultVersion;
    const bool ok = PX_ULong(exchange, "_Version", version, defaultVersion);
    if (exchange->IsLoading()) {
        m_versionLoaded = version;
        exchange->SetVersion(version);
    } else {
        exchange->SetVersion(convert ? defaultVersion : m_versionLoaded ? m_versionLoaded : defaultVersion);
    }
    return ok;
}

// The present extent is the default, so a reset or a load without stored values keeps the current
// size. Loaded numbers are taken only as a pair and only when both are above zero: 0 by 500 is
// ignored and m_extent stays. That case still returns true and does not count as a failed
// exchange.
BOOL COleControl::ExchangeExtent(CPropExchange* exchange) {
    long cx = m_extent.cx, cy = m_extent.cy;
    const bool ok = PX_Long(exchange, "_ExtentX", cx, m_extent.cx) && PX_Long(exchange, "_ExtentY", cy, m_extent.cy);
    if (exchange->IsLoading() && ok && cx > 0 && cy > 0) m_extent = {cx, cy};
    return ok;
}

// Exchanges the mask and then only the properties whose bits it holds. On a load the stored mask
// decides, not the control's own: an archive is positional, so what was written must be read even
// if this control no longer describes it.
void COleControl::ExchangeStockProps(CPropExchange* exchange) {
    long mask = static_cast<long>(GetStockPropMask());
    bool ok = PX_Long(exchange, "_StockProps", mask, static_cast<long>(GetStockPropMask()));
    if (mask & StockPropBit(DISPID_FONT)) {
        // The font keeps itself as its stream form, which every medium can hold as bytes.
        std::vector<BYTE> bytes;
        IPersistStream* persist = nullptr;
        IFont* font = InternalGetFont();
        if (font) font->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
        // A font that does not offer IPersistStream leaves bytes empty. The blob is exchanged all
        // the same, which keeps later values in their place in an archive.
        if (!exchange->IsLoading() && persist) {
            IStream* stream = nullptr;
            // TRUE makes the stream own its memory, so the bytes have to be copied out before the
            // stream is released.
            if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) {
                if (SUCCEEDED(persist->Save(stream, FALSE))) {
                    HGLOBAL memory = nullptr;
                    STATSTG stat{};
                    if (SUCCEEDED(GetHGlobalFromStream(stream, &memory)) &&
                        SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME))) {
                        const BYTE* data = static_cast<const BYTE*>(GlobalLock(memory));
                        // The length comes from the stream, as the memory block behind it can be
                        // larger than what was written.
                        if (data) bytes.assign(data, data + stat.cbSize.QuadPart);
                        GlobalUnlock(memory);
                    }
                }
                stream->Release();
            }
        }
        const bool fontOk = PX_Blob(exchange, "Font", bytes);
        // Empty bytes mean that nothing was stored, and the font is left as it is. Stored bytes
        // that the font does not accept are passed over too; neither case marks the load as
        // failed.
        if (exchange->IsLoading() && fontOk && persist && !bytes.empty()) {
            IStream* stream = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
            if (stream) {
                persist->Load(stream);
                stream->Release();
            }
        }
        if (!exchange->IsLoading()) ok = ok && fontOk;
        ReleaseInterface(persist);
    }
    // PX_Bool stands before ok so that it runs even after an earlier failure; the other way round,
    // short-circuiting would skip Enabled and shift whatever follows in an archive.
    if (mask & StockPropBit(DISPID_ENABLED)) ok = PX_Bool(exchange, "Enabled", m_enabled, TRUE) && ok;
    if (!ok && !exchange->IsLoading()) SetExchangeFailed();
}

// The order is fixed, extent first and then the stock properties, as an archive has no names to
// find values by. Failing to read the extent ends the load only where the header is required;
// elsewhere the current size stays and the stock properties are still tried. The throw leaves
// Exchange before it marks the control as initialized.
void COleControl::DoPropExchange(CPropExchange* exchange) {
    if (!ExchangeExtent(exchange)) {
        if (!exchange->IsLoading()) SetExchangeFailed();
        if (exchange->RequiresHeader()) ThrowOleException(STG_E_READFAULT);
    }
    ExchangeStockProps(exchange);
}

// The failure flag is cleared at the start, so the result speaks for this exchange alone. A load
// clears the dirty mark even when it failed, whereas a save leaves the mark to its caller, who
// knows whether the host wanted it cleared.
HRESULT COleControl::Exchange(CPropExchange& exchange) {
    CFpuGuard guard;
    m_exchangeFailed = FALSE;
    DoPropExchange(&exchange);
    if (exchange.IsLoading()) {
        // A load that fell back to defaults leaves a usable control, and says that it failed.
        m_initialized = TRUE;
        m_modified = FALSE;
        InvalidateControl();
        return m_exchangeFailed ? STG_E_READFAULT : S_OK;
    }
    return m_exchangeFailed ? STG_E_WRITEFAULT : S_OK;
}

BOOL COleControl::SerializeState(CArchiveMedium* medium, bool loading) {
    CArchivePropExchange exchange(medium, loading, true);
    return SUCCEEDED(Exchange(exchange));
}

// A short read does not fail the load by itself, since the medium is not asked afterwards; only a
// failure marked by the property code comes back as STG_E_READFAULT.
HRESULT COleControl::LoadState(IStream* stream) {
    CCheckedStream medium(stream);
    CArchivePropExchange exchange(&medium, true);
    return Exchange(exchange);
}

HRESULT COleControl::SaveState(IStream* stream) {
    CCheckedStream medium(stream);
    CArchivePropExchange exchange(&medium, false);
    const HRESULT hr = Exchange(exchange);
    // The medium is asked even when the exchange succeeded, which catches a write whose false
    // result was lost on the way.
    return FAILED(hr) ? hr : medium.Failed() ? STG_E_WRITEFAULT : S_OK;
}

// Going through Exchange makes a reset count as a load: the control ends up initialized and
// unmodified and is redrawn.
void COleControl::OnResetState() {
    CResetPropExchange exchange;
    Exchange(exchange);
}

void COleControl::EnsureInitialized() {
    if (!m_initialized) OnResetState();
}

// ---- Ambient properties ----

BOOL COleControl::GetAmbientProperty(DISPID dispid, VARTYPE vt, void* value) {
    // There is no ambient dispatch without a site, or with a site that has no IDispatch. Whenever
    // the result is FALSE, value is untouched, so a caller can keep a default in it.
    if (!m_ambient) return FALSE;
    VARIANT result;
    VariantInit(&result);
    DISPPARAMS none{};
    HRESULT hr = m_ambient->Invoke(dispid, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
    if (SUCCEEDED(hr) && result.vt != vt) hr = automation::ChangeVariantType(&result, &result, 0, vt);
    if (FAILED(hr)) {
        VariantClear(&result);
        return FALSE;
    }
    // value must point to the type that goes with vt: BOOL, LONG, IDispatch* or std::string. The
    // early return for VT_DISPATCH skips VariantClear, which would release the pointer just handed
    // over.
    switch (vt) {
        case VT_BOOL:
            *static_cast<BOOL*>(value) = result.boolVal != VARIANT_FALSE;
            break;
        case VT_I4:
        case VT_UI4:
            *static_cast<LONG*>(value) = result.lVal;
            break;
        case VT_DISPATCH:
            *static_cast<IDispatch**>(value) = result.pdispVal;  // the reference goes to the caller
            return TRUE;
        case VT_BSTR:
            *static_cast<std::string*>(value) = Utf8FromBstr(result.bstrVal);
            break;
        default:
            VariantClear(&result);
            return FALSE;
    }
    VariantClear(&result);
    return TRUE;
}

// A host that does not answer is taken to be running the control, not designing with it.
BOOL COleControl::AmbientUserMode() {
    BOOL userMode = TRUE;
    if (!GetAmbientProperty(DISPID_AMBIENT_USERMODE, VT_BOOL, &userMode)) userMode = TRUE;
    return userMode;
}

OLE_COLOR COleControl::AmbientBackColor() {
    LONG color = 0;
    // With 0x80 in the high byte an OLE_COLOR names a system colour by index, here the window
    // background; TranslateColor turns it into an RGB value.
    if (!GetAmbientProperty(DISPID_AMBIENT_BACKCOLOR, VT_I4, &color)) return 0x80000000 | COLOR_WINDOW;
    return static_cast<OLE_COLOR>(color);
}

IFontDisp* COleControl::AmbientFont() {
    IDispatch* dispatch = nullptr;
    if (!GetAmbientProperty(DISPID_AMBIENT_FONT, VT_DISPATCH, &dispatch) || !dispatch) return nullptr;
    IFontDisp* font = nullptr;
    dispatch->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(&font));
    dispatch->Release();
    return font;
}

void COleControl::OnAmbientPropertyChange(DISPID) {}

COLORREF COleControl::TranslateColor(OLE_COLOR color) const {
    COLORREF rgb = 0;
    if (FAILED(OleTranslateColor(color, nullptr, &rgb))) rgb = 0;
    return rgb;
}

// ---- Stock properties ----

IFont* COleControl::InternalGetFont() {
    // Made on first use and then kept; the pointer is borrowed, so a caller that holds on to it
    // must add a reference. The control's own font comes first, then a clone of the ambient one,
    // then the built-in default, which also serves when cloning fails.
    if (m_font) return m_font;
    if (IFontDisp* ambient = AmbientFont()) {
        IFont* font = nullptr;
        if (SUCCEEDED(ambient->QueryInterface(IID_IFont, reinterpret_cast<void**>(&font)))) {
            font->Clone(&m_font);
            font->Release();
        }
        ambient->Release();
    }
    if (!m_font) {
        static wchar_t kDefaultFace[] = L"MS Sans Serif";
        // The size is a CY, an integer scaled by 10000, so 80000 is 8 points.
        FONTDESC desc{sizeof(FONTDESC), kDefaultFace, {80000, 0}, FW_NORMAL, DEFAULT_CHARSET, FALSE, FALSE, FALSE};
        OleCreateFontIndirect(&desc, IID_IFont, reinterpret_cast<void**>(&m_font));
    }
    return m_font;
}

// No reference counts change: the control takes over the caller's reference to font, and the
// caller takes over the one to the previous font. No redraw, dirty mark or notice follows.
IFont* COleControl::SwapFont(IFont* font) {
    IFont* previous = m_font;
    m_font = font;
    return previous;
}

IDispatch* COleControl::GetFontDispatch() {
    IFont* font = InternalGetFont();
    IDispatch* dispatch = nullptr;
    if (font) font->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    return dispatch;
}

// Accepts an object with IFont and keeps a clone, so the client's object and the control's font
// change independently from then on. Both failures throw before m_font is released, which leaves
// the old font in place. The property sinks are told last, when the new font is already what they
// would read.
void COleControl::SetFontDispatch(IDispatch* font) {
    IFont* given = nullptr;
    if (!font || FAILED(font->QueryInterface(IID_IFont, reinterpret_cast<void**>(&given))))
        ThrowOleException(CTL_E_INVALIDPROPERTYVALUE);
    IFont* copy = nullptr;
    const HRESULT hr = given->Clone(&copy);
    given->Release();
    if (FAILED(hr)) ThrowOleException(hr);
    ReleaseInterface(m_font);
    m_font = copy;
    OnFontChanged();
    SetModifiedFlag();
    BoundPropertyChanged(DISPID_FONT);
}

void COleControl::OnFontChanged() { InvalidateControl(); }

// Compares truth values, not numbers, since automation may pass -1 for true: with m_enabled at 1,
// -1 is no change and raises no notice. Without a window only the flag changes; InPlaceActivate
// applies it to a window made later.
void COleControl::SetEnabled(int enabled) {
    if ((m_enabled != FALSE) == (enabled != 0)) return;
    m_enabled = enabled != 0;
    if (m_hWnd) EnableWindow(m_hWnd, m_enabled);
    SetModifiedFlag();
    OnEnabledChanged();
    BoundPropertyChanged(DISPID_ENABLED);
    InvalidateControl();
}

// ---- Events ----

size_t COleControl::EventSinkCount() const { return m_interfaces->events.Count(); }

// Calls the event sinks one after another. Their return codes and error details are dropped, so a
// failing handler does not keep the next sink from being called.
void COleControl::FireEvent(DISPID dispid, std::span<VARIANT> arguments) {
    if (AreEventsFrozen() || !m_eventsIid) return;
    // Invoke wants the last argument first: MouseDown's Button, Shift, x, y are sent as y, x,
    // Shift, Button.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());  // bitwise: the caller keeps ownership
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    const std::vector<IUnknown*> sinks = m_interfaces->events.Snapshot();
    ExternalAddRef();  // a handler may release the control
    for (IUnknown* sink : sinks) {
        {
            // The host's handlers run in the host's own floating-point mode.
            CFpuHostGuard host;
            EXCEPINFO exception{};
            static_cast<IDispatch*>(sink)->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, &exception,
                                                  nullptr);
            SysFreeString(exception.bstrSource);
            SysFreeString(exception.bstrDescription);
            SysFreeString(exception.bstrHelpFile);
        }
        sink->Release();
    }
    // By-reference arguments point at the caller's storage; by-value ones were not changed.
    ExternalRelease();
}

// A stock event goes out only if the control's event interface describes it; a control that never
// declared MouseMove sends nothing when the mouse moves over it.
void COleControl::FireStockEvent(DISPID dispid, std::span<VARIANT> arguments) {
    const automation::AutomationClass* events =
        m_eventsIid ? automation::AutomationClass::ForIid(*m_eventsIid) : nullptr;
    if (events && events->FindMember(dispid)) FireEvent(dispid, arguments);
}

namespace {
VARIANT Value(VARTYPE vt) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    return v;
}
VARIANT Short(short value) {
    VARIANT v = Value(VT_I2);
    v.iVal = value;
    return v;
}
VARIANT Long(long value) {
    VARIANT v = Value(VT_I4);
    v.lVal = value;
    return v;
}
// The BSTR is stored, not copied, and the variant is not cleared afterwards; the owner of the
// string must keep it alive until the event has been fired, and free it.
VARIANT Text(BSTR value) {
    VARIANT v = Value(VT_BSTR);
    v.bstrVal = value;
    return v;
}
}  // namespace

// Sends the stock error event with its seven arguments in the order that stock_events::Error
// declares. Number is the low 16 bits of the code: for STG_E_READFAULT, 0x8003001E, it is 30,
// while Scode carries the whole value. Description goes by reference, so a handler may free the
// string and put another in its place.
void COleControl::FireError(SCODE scode, const char* description, UINT helpContext) {
    BSTR text = AllocBstr(description ? description : "");
    OwnedBstr source(GetUserTypeName()), helpFile(automation::ThisTypeLibrary().helpFile);
    VARIANT_BOOL cancelDisplay = VARIANT_FALSE;
    VARIANT arguments[7] = {Short(static_cast<short>(SCODE_CODE(scode))),
                            Value(VT_BSTR | VT_BYREF),
                            Long(scode),
                            Text(source.Get()),
                            Text(helpFile.Get()),
                            Long(static_cast<long>(helpContext)),
                            Value(VT_BOOL | VT_BYREF)};
    arguments[1].pbstrVal = &text;
    arguments[6].pboolVal = &cancelDisplay;
    FireStockEvent(DISPID_ERROREVENT, arguments);
    SysFreeString(text);  // whatever the sinks left there
}

void COleControl::FireClick() { FireStockEvent(DISPID_CLICK, {}); }
void COleControl::FireDblClick() { FireStockEvent(DISPID_DBLCLICK, {}); }

// The key code goes by reference, so what a handler writes lands in the caller's variable, and the
// next sink sees the changed value.
void COleControl::FireKeyDown(short* keyCode, short shift) {
    VARIANT arguments[2] = {Value(VT_I2 | VT_BYREF), Short(shift)};
    arguments[0].piVal = keyCode;
    FireStockEvent(DISPID_KEYDOWN, arguments);
}

void COleControl::FireKeyUp(short* keyCode, short shift) {
    VARIANT arguments[2] = {Value(VT_I2 | VT_BYREF), Short(shift)};
    arguments[0].piVal = keyCode;
    FireStockEvent(DISPID_KEYUP, arguments);
}

void COleControl::FireKeyPress(short* keyAscii) {
    VARIANT arguments[1] = {Value(VT_I2 | VT_BYREF)};
    arguments[0].piVal = keyAscii;
    FireStockEvent(DISPID_KEYPRESS, arguments);
}

void COleControl::FireMouseDown(short button, short shift, long x, long y) {
    VARIANT arguments[4] = {Short(button), Short(shift), Long(x), Long(y)};
    FireStockEvent(DISPID_MOUSEDOWN, arguments);
}

void COleControl::FireMouseUp(short button, short shift, long x, long y) {
    VARIANT arguments[4] = {Short(button), Short(shift), Long(x), Long(y)};
    FireStockEvent(DISPID_MOUSEUP, arguments);
}

void COleControl::FireMouseMove(short button, short shift, long x, long y) {
    VARIANT arguments[4] = {Short(button), Short(shift), Long(x), Long(y)};
    FireStockEvent(DISPID_MOUSEMOVE, arguments);
}

void COleControl::FireReadyStateChange() {
    VARIANT arguments[1] = {Long(m_readyState)};
    FireStockEvent(DISPID_READYSTATECHANGE, arguments);
}

void COleControl::InternalSetReadyState(long state) {
    if (state == m_readyState) return;
    m_readyState = state;
    FireReadyStateChange();
}

void COleControl::BoundPropertyChanged(DISPID dispid) {
    for (IUnknown* sink : m_interfaces->propertyNotify.Snapshot()) {
        {
            CFpuHostGuard host;
            static_cast<IPropertyNotifySink*>(sink)->OnChanged(dispid);
        }
        sink->Release();
    }
}

// The remaining sinks are asked even after one has refused, and a single S_FALSE is enough for a
// FALSE answer. An error from a sink counts as consent, and with no sinks the answer is TRUE. The
// question has to come before the property changes.
BOOL COleControl::BoundPropertyRequestEdit(DISPID dispid) {
    BOOL allowed = TRUE;
    for (IUnknown* sink : m_interfaces->propertyNotify.Snapshot()) {
        {
            CFpuHostGuard host;
            if (static_cast<IPropertyNotifySink*>(sink)->OnRequestEdit(dispid) == S_FALSE) allowed = FALSE;
        }
        sink->Release();
    }
    return allowed;
}

// ---- Embedding ----

void COleControl::GetClassID(CLSID* clsid) {
    const automation::AutomationClass* description = GetAutomationClass();
    *clsid = description ? description->Options().clsid : GUID_NULL;
}

DWORD COleControl::GetMiscStatus() {
    const automation::AutomationClass* description = GetAutomationClass();
    return description ? description->Options().miscStatus : 0;
}

// A resource text that is missing or empty falls through to the description's user type name, then
// to the description's own name. A control without a description is called by its runtime class
// name.
std::string COleControl::GetUserTypeName() {
    if (const UINT id = GetUserTypeNameID()) {
        std::string text = module::LoadResString(id);
        if (!text.empty()) return text;
    }
    const automation::AutomationClass* description = GetAutomationClass();
    if (!description) return GetRuntimeClass()->className;
    return description->Options().userTypeName ? description->Options().userTypeName : description->Name();
}

void COleControl::SetInitialSize(int cx, int cy) { m_extent = PixelsToHimetric({cx, cy}); }

void COleControl::GetControlSize(int* cx, int* cy) {
    const SIZE pixels = HimetricToPixels(m_extent);
    *cx = pixels.cx;
    *cy = pixels.cy;
}

BOOL COleControl::SetControlSize(int cx, int cy) {
    SIZEL size = PixelsToHimetric({cx, cy});
    return OnSetExtent(&size);
}

// Both sides must be positive. An unchanged size succeeds without a dirty mark or a view notice,
// so a host that repeats its layout does not make the control look edited. A window is not resized
// here; that waits for SetObjectRects.
BOOL COleControl::OnSetExtent(SIZEL* size) {
    if (size->cx <= 0 || size->cy <= 0) return FALSE;
    if (size->cx != m_extent.cx || size->cy != m_extent.cy) {
        m_extent = *size;
        SetModifiedFlag();
        SendViewChange();
    }
    return TRUE;
}

// Without a window the rectangle is the control's place in the container's coordinates, so left
// and top need not be zero. An inactive control gets its extent in pixels from the origin. Callers
// must work with all four sides and not take right and bottom for width and height.
void COleControl::GetClientRect(RECT* rect) const {
    if (m_hWnd) {
        ::GetClientRect(m_hWnd, rect);
        return;
    }
    if (m_windowlessSite) {
        *rect = m_position;
        return;
    }
    const SIZE pixels = HimetricToPixels(m_extent);
    *rect = {0, 0, pixels.cx, pixels.cy};
}

BOOL COleControl::OnProperties(LPMSG, HWND parent, LPCRECT) {
    std::vector<CLSID> pages = GetPropPageIDs();
    if (pages.empty()) return FALSE;  // the control has no pages to show
    IUnknown* self = GetControllingUnknown();
    const std::wstring caption = WideFromUtf8(GetUserTypeName());
    if (m_controlSite) m_controlSite->ShowPropertyFrame();
    const HRESULT hr = OleCreatePropertyFrame(parent, 0, 0, caption.c_str(), 1, &self, static_cast<ULONG>(pages.size()),
                                              pages.data(), 0, 0, nullptr);
    return SUCCEEDED(hr);
}

BOOL COleControl::OnEdit(LPMSG, HWND, LPCRECT) { return SUCCEEDED(InPlaceActivate(TRUE)); }

DWORD COleControl::GetControlFlags() { return 0; }

void COleControl::ControlInfoChanged() {
    if (!m_controlSite) return;
    CFpuHostGuard host;
    m_controlSite->OnControlInfoChanged();
}

void COleControl::OnGetControlInfo(CONTROLINFO* info) {
    info->cb = sizeof(CONTROLINFO);
    info->hAccel = nullptr;
    info->cAccel = 0;
    info->dwFlags = 0;
}

// The point and bounds must be in the same coordinates. PtInRect leaves out the right and bottom
// edges: in bounds of 0, 0, 100, 50 the point 99, 49 is a hit and 100, 50 is outside.
BOOL COleControl::OnQueryHitPoint(DWORD aspect, const RECT& bounds, POINT point, LONG, DWORD* hitResult) {
    *hitResult = aspect == DVASPECT_CONTENT && PtInRect(&bounds, point) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return TRUE;
}

BOOL COleControl::OnQueryHitRect(DWORD aspect, const RECT& bounds, const RECT& rect, LONG, DWORD* hitResult) {
    RECT both;
    *hitResult = aspect == DVASPECT_CONTENT && IntersectRect(&both, &bounds, &rect) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return TRUE;
}

// Numbers follow the highest so far: the first verb gets 1, the next 2. The properties verb is
// negative and does not disturb the count. Hosts run verbs by these numbers, so the order of the
// AddVerb calls matters.
void COleControl::AddVerb(std::string text, VerbHandler handler) {
    LONG number = kFirstOwnVerb;
    for (const Verb& verb : m_verbs)
        if (verb.number >= number) number = verb.number + 1;
    m_verbs.push_back({number, std::move(text), std::move(handler)});
}

// DoVerb's switch has no case for OLEIVERB_PROPERTIES and finds it through this list, so a control
// that never calls this answers that verb with E_NOTIMPL. The list belongs to the control, which
// keeps the captured pointer valid.
void COleControl::AddPropertiesVerb() {
    m_verbs.push_back({OLEIVERB_PROPERTIES, kPropertiesVerbText, [this](LPMSG message, HWND parent, LPCRECT rect) {
                           return OnProperties(message, parent, rect);
                       }});
}

void COleControl::SendViewChange() {
    if (m_viewSink) {
        CFpuHostGuard host;
        m_viewSink->OnViewChange(DVASPECT_CONTENT, -1);
        if (m_viewAdviseFlags & ADVF_ONLYONCE) ReleaseInterface(m_viewSink);
    }
}

// The request takes the way that the present state offers: the control's window, the windowless
// site, or a view notice when inactive. rect is in client coordinates with a window and in the
// container's without one; null means the whole control.
void COleControl::InvalidateControl(const RECT* rect) {
    if (m_hWnd) {
        InvalidateRect(m_hWnd, rect, TRUE);
        return;
    }
    if (m_windowlessSite) {
        CFpuHostGuard host;
        m_windowlessSite->InvalidateRect(rect ? rect : &m_position, TRUE);
        return;
    }
    SendViewChange();
}

// Must be paired with ReleaseControlDC while the control is in the same state, because that method
// chooses between the window and the site anew. An inactive control gets null, which the release
// accepts.
HDC COleControl::GetControlDC(const RECT* rect, DWORD flags) {
    if (m_hWnd) return ::GetDC(m_hWnd);
    if (!m_windowlessSite) return nullptr;
    HDC dc = nullptr;
    CFpuHostGuard host;
    if (FAILED(m_windowlessSite->GetDC(rect, flags, &dc))) return nullptr;
    return dc;
}

void COleControl::ReleaseControlDC(HDC dc) {
    if (!dc) return;
    if (m_hWnd) {
        ::ReleaseDC(m_hWnd, dc);
    } else if (m_windowlessSite) {
        CFpuHostGuard host;
        m_windowlessSite->ReleaseDC(dc);
    }
}

void COleControl::SetObjectRects(const RECT& position) {
    const RECT previous = m_position;
    // Stored before any message goes out, since GetClientRect and InvalidateControl read it for a
    // windowless control while the messages are handled. A move from 10, 20 to 30, 20 at the same
    // size then sends only WM_MOVE.
    m_position = position;
    const int width = position.right - position.left, height = position.bottom - position.top;
    if (m_hWnd) {
        MoveWindow(m_hWnd, position.left, position.top, width, height, TRUE);
        return;
    }
    if (!m_windowlessSite) return;
    // Without a window the control hears of its place as a window would.
    if (previous.left != position.left || previous.top != position.top)
        WindowProc(WM_MOVE, 0, MAKELPARAM(position.left, position.top));
    if (previous.right - previous.left != width || previous.bottom - previous.top != height)
        WindowProc(WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

// Takes the site's frame and document window; returns the control's place.
RECT COleControl::TakeWindowContext(IOleInPlaceSite* site) {
    RECT position{}, clip{};
    OLEINPLACEFRAMEINFO frameInfo{};
    frameInfo.cb = sizeof frameInfo;
    // GetWindowContext writes over both pointers, so the old references have to go first. The call
    // demands the clip rectangle and the frame data, which are not used further.
    ReleaseInterface(m_frame);
    ReleaseInterface(m_uiWindow);
    site->GetWindowContext(&m_frame, &m_uiWindow, &position, &clip, &frameInfo);
    return position;
}

// Activates without a window when the control asks for it and the site can: the container draws the
// control into its own window and passes it the messages of its area.
HRESULT COleControl::ActivateWindowless() {
    // A result other than S_OK makes InPlaceActivate go on to try an ordinary window, so the
    // control's own state is not changed before the site has agreed.
    if (!(GetControlFlags() & kWindowlessActivate) || !m_clientSite) return E_NOINTERFACE;
    IOleInPlaceSiteWindowless* site = nullptr;
    if (FAILED(m_clientSite->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&site))) || !site)
        return E_NOINTERFACE;
    CFpuHostGuard host;
    BOOL noRedraw = FALSE;
    if (site->CanWindowlessActivate() != S_OK || FAILED(site->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS))) {
        site->Release();
        return E_FAIL;
    }
    // The reference from QueryInterface moves into the member, which InPlaceDeactivate releases.
    // It must be set before SetObjectRects, which sends no messages without a windowless site.
    m_windowlessSite = site;
    m_inPlaceActive = TRUE;
    const RECT position = TakeWindowContext(site);
    // Emptied so that SetObjectRects sees a change and sends the first messages: for a place of
    // 10, 20 to 110, 70 these are WM_MOVE with 10, 20 and WM_SIZE with 100 by 50. At 0, 0 only
    // WM_SIZE is sent.
    m_position = RECT{};
    SetObjectRects(position);
    if (!noRedraw) InvalidateControl(nullptr);
    return S_OK;
}

// The new site is referenced before the old pointers go, so setting the same site again cannot
// free it. IOleControlSite and IDispatch are optional: a site without them leaves null pointers,
// which ControlInfoChanged and GetAmbientProperty check for. A null site detaches the control, and
// OnSetClientSite is called then too.
HRESULT COleControl::SetClientSite(IOleClientSite* site) {
    if (site) site->AddRef();
    ReleaseSites();
    m_clientSite = site;
    if (site) {
        site->QueryInterface(IID_IOleControlSite, reinterpret_cast<void**>(&m_controlSite));
        site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_ambient));
    }
    OnSetClientSite();
    return S_OK;
}

// Only drops references and tells the container nothing, which is why OnFinalRelease runs
// InPlaceDeactivate first.
void COleControl::ReleaseSites() {
    ReleaseInterface(m_frame);
    ReleaseInterface(m_uiWindow);
    ReleaseInterface(m_windowlessSite);
    ReleaseInterface(m_inPlaceSite);
    ReleaseInterface(m_controlSite);
    ReleaseInterface(m_ambient);
    ReleaseInterface(m_clientSite);
}

// Deactivates first, so the container hears that the control has left its place before it is asked
// to save. OLECLOSE_SAVEIFDIRTY and OLECLOSE_PROMPTSAVE both save a modified control without a
// question; another option closes without saving. The site pointers stay for a later activation.
HRESULT COleControl::Close(DWORD saveOption) {
    InPlaceDeactivate();
    if (m_modified && m_clientSite && (saveOption == OLECLOSE_SAVEIFDIRTY || saveOption == OLECLOSE_PROMPTSAVE)) {
        CFpuHostGuard host;
        m_clientSite->SaveObject();
    }
    if (m_adviseHolder) m_adviseHolder->SendOnClose();
    return S_OK;
}

HRESULT COleControl::DoVerb(LONG verb, LPMSG message, IOleClientSite* site, HWND parent, LPCRECT rect) {
    if (site && !m_clientSite) SetClientSite(site);
    switch (verb) {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_OPEN:
        case OLEIVERB_UIACTIVATE:
            return OnEdit(message, parent, rect) ? S_OK : E_FAIL;
        case OLEIVERB_INPLACEACTIVATE:
            return InPlaceActivate(FALSE);
        case OLEIVERB_HIDE:
            UIDeactivate();
            if (m_hWnd) ShowWindow(m_hWnd, SW_HIDE);
            return S_OK;
        case OLEIVERB_DISCARDUNDOSTATE:
            return S_OK;
        default:
            break;
    }
    for (const Verb& own : m_verbs)
        if (own.number == verb) {
            own.handler(message, parent, rect);
            return S_OK;
        }
    // OLE reserves the negative verbs, so an unknown one is refused and not replaced by another
    // action.
    if (verb < 0) return E_NOTIMPL;
    // An unknown positive verb runs the primary one.
    OnEdit(message, parent, rect);
    return OLEOBJ_S_INVALIDVERB;
}

// Brings the control as far as asked: in place, and with uiActivate also to holding the focus. The
// two stages check their own flags, so a second call only adds what is missing, for instance UI
// activation of a control already in place. Defaults are loaded first, so that the first paint
// finds the properties set.
HRESULT COleControl::InPlaceActivate(BOOL uiActivate) {
    EnsureInitialized();
    if (!m_clientSite) return E_UNEXPECTED;
    if (!m_inPlaceSite &&
        FAILED(m_clientSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&m_inPlaceSite))))
        return E_NOINTERFACE;
    if (!m_inPlaceActive && ActivateWindowless() == S_OK) {
        // active; the container's window shows the control
    } else if (!m_inPlaceActive) {
        CFpuHostGuard host;
        if (m_inPlaceSite->CanInPlaceActivate() != S_OK) return E_FAIL;
        m_inPlaceSite->OnInPlaceActivate();
        // Set before the window exists, because creating it sends messages whose handlers may look
        // at this state. The failure path below sets it back and tells the site.
        m_inPlaceActive = TRUE;
        HWND parent = nullptr;
        m_inPlaceSite->GetWindow(&parent);
        const RECT position = TakeWindowContext(m_inPlaceSite);
        m_position = position;
        const char* className = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
        if (!parent || !CreateEx(0, className, GetUserTypeName().c_str(),
                                 WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, position, parent, 0)) {
            m_inPlaceActive = FALSE;
            m_inPlaceSite->OnInPlaceDeactivate();
            return E_FAIL;
        }
        // SetEnabled only reaches an existing window, so a control disabled earlier passes that on
        // to its new window here.
        if (!m_enabled) EnableWindow(m_hWnd, FALSE);
    }
    if (uiActivate && !m_uiActive) {
        CFpuHostGuard host;
        // Raised before the calls out, so that a WM_MOUSEACTIVATE that arrives meanwhile does not
        // start a second UI activation.
        m_uiActive = TRUE;
        m_inPlaceSite->OnUIActivate();
        IOleInPlaceActiveObject* active = &m_interfaces->inPlaceActiveObject;
        if (m_frame) m_frame->SetActiveObject(active, nullptr);
        if (m_uiWindow) m_uiWindow->SetActiveObject(active, nullptr);
        // A null border space tells the frame that the control brings no toolbars of its own.
        if (m_frame) m_frame->SetBorderSpace(nullptr);
        // A windowless control cannot own the keyboard focus, so the site takes it on the
        // control's behalf.
        if (m_windowlessSite)
            m_windowlessSite->SetFocus(TRUE);
        else if (m_hWnd && GetFocus() != m_hWnd)
            SetFocus(m_hWnd);
    }
    return S_OK;
}

// Undoes the UI stage only and leaves the control in place. The flag falls first, so a call back
// from the container finds nothing left to do. The active object is withdrawn before the site
// hears OnUIDeactivate.
void COleControl::UIDeactivate() {
    if (!m_uiActive) return;
    m_uiActive = FALSE;
    CFpuHostGuard host;
    if (m_uiWindow) m_uiWindow->SetActiveObject(nullptr, nullptr);
    if (m_frame) m_frame->SetActiveObject(nullptr, nullptr);
    if (m_inPlaceSite) m_inPlaceSite->OnUIDeactivate(FALSE);
}

// Runs the activation backwards: the UI stage, the window, the frame pointers and last the notice
// to the site. Returning at once when not active lets Close and OnFinalRelease both call it.
// m_inPlaceSite is kept for a later activation; m_windowlessSite is released, since a non-null
// value sends drawing, capture and default messages the windowless way.
void COleControl::InPlaceDeactivate() {
    if (!m_inPlaceActive) return;
    UIDeactivate();
    m_inPlaceActive = FALSE;
    if (m_hWnd) DestroyWindow();
    ReleaseInterface(m_frame);
    ReleaseInterface(m_uiWindow);
    if (m_windowlessSite) {
        CFpuHostGuard host;
        m_windowlessSite->OnInPlaceDeactivateEx(TRUE);
        ReleaseInterface(m_windowlessSite);
    } else if (m_inPlaceSite) {
        CFpuHostGuard host;
        m_inPlaceSite->OnInPlaceDeactivate();
    }
}

// Draws into a context that the host owns, whether or not the control is active. bounds need not
// match the control's extent, so drawing code has to fit the rectangle it is given.
HRESULT COleControl::Draw(DWORD aspect, HDC hdc, LPCRECTL bounds) {
    if (aspect != DVASPECT_CONTENT && aspect != DVASPECT_OPAQUE && aspect != DVASPECT_TRANSPARENT) return DV_E_DVASPECT;
    if (!hdc) return E_INVALIDARG;
    if (!bounds) return E_INVALIDARG;
    EnsureInitialized();
    CFpuGuard guard;
    const CRect rect(bounds->left, bounds->top, bounds->right, bounds->bottom);
    CDC dc(hdc);
    const int saved = SaveDC(hdc);
    // A metafile records calls instead of painting them, so it has a drawing path of its own,
    // which gets no invalid rectangle.
    if (dc.IsMetafile())
        OnDrawMetafile(&dc, rect);
    else
        OnDraw(&dc, rect, rect);
    RestoreDC(hdc, saved);
    return S_OK;
}

// ---- The control's window ----

void COleControl::OnMouseMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Taken as signed: while the mouse is captured it can be left of or above the window, and
    // 0xFFFB must read as -5, not 65531. Without a window these are the container's coordinates,
    // matching what GetClientRect returns below.
    const long x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    short buttons = 0;
    if (wParam & MK_LBUTTON) buttons |= kButtonLeft;
    if (wParam & MK_RBUTTON) buttons |= kButtonRight;
    if (wParam & MK_MBUTTON) buttons |= kButtonMiddle;
    short shift = ShiftState();
    switch (message) {
        case WM_MOUSEMOVE:
            FireMouseMove(buttons, shift, x, y);
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: {
            // The button comes from the message, because buttons holds all that are down at the
            // moment: a left press with the right button held would give 1 | 2 = 3.
            const short button = message == WM_LBUTTONDOWN   ? kButtonLeft
                                 : message == WM_RBUTTONDOWN ? kButtonRight
                                                             : kButtonMiddle;
            // Only the left button takes the capture, so that its release is seen even outside the
            // control and the click can be judged.
            if (message == WM_LBUTTONDOWN) {
                m_buttonDown = TRUE;
                if (m_windowlessSite)
                    m_windowlessSite->SetCapture(TRUE);
                else
                    SetCapture(m_hWnd);
            }
            FireMouseDown(button, shift, x, y);
            break;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: {
            const short button = message == WM_LBUTTONUP   ? kButtonLeft
                                 : message == WM_RBUTTONUP ? kButtonRight
                                                           : kButtonMiddle;
            FireMouseUp(button, shift, x, y);
            // A click needs a press that began here and a release inside the control, and it
            // follows the MouseUp event. After a double click the second release gives no Click,
            // because WM_LBUTTONDBLCLK does not set m_buttonDown.
            if (message == WM_LBUTTONUP && m_buttonDown) {
                m_buttonDown = FALSE;
                if (m_windowlessSite)
                    m_windowlessSite->SetCapture(FALSE);
                else if (GetCapture() == m_hWnd)
                    ReleaseCapture();
                RECT client;
                GetClientRect(&client);
                if (PtInRect(&client, POINT{x, y})) FireClick();
            }
            break;
        }
        case WM_LBUTTONDBLCLK:
            FireDblClick();
            break;
        default:
            break;
    }
}

void COleControl::OnKeyMessage(UINT message, WPARAM wParam) {
    // The events take a short by reference, so the key needs a variable of its own. WindowProc
    // passes three messages here, which makes the last branch WM_CHAR, whose value is a character
    // and not a key code.
    short key = static_cast<short>(wParam);
    if (message == WM_KEYDOWN)
        FireKeyDown(&key, ShiftState());
    else if (message == WM_KEYUP)
        FireKeyUp(&key, ShiftState());
    else
        FireKeyPress(&key);
}

// Serves both kinds of activation: a window's messages, and those that OnWindowMessage and
// SetObjectRects pass in for a windowless control. Cases that break go on to the default handling
// at the end; painting and mouse activation return an answer of their own.
LRESULT COleControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC hdc = BeginPaint(m_hWnd, &paint);
            if (hdc) {
                CRect client;
                ::GetClientRect(m_hWnd, &client);
                CDC dc(hdc);
                CFpuGuard guard;
                OnDraw(&dc, client, CRect(paint.rcPaint));
            }
            EndPaint(m_hWnd, &paint);
            return 0;
        }
        case WM_MOUSEACTIVATE:
            // InPlaceActivate sets the focus itself; MA_ACTIVATE then lets the click through as a
            // normal mouse message.
            if (!m_uiActive) InPlaceActivate(TRUE);
            return MA_ACTIVATE;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            if (m_controlSite) {
                CFpuHostGuard host;
                m_controlSite->OnFocus(message == WM_SETFOCUS);
            }
            break;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            OnMouseMessage(message, wParam, lParam);
            break;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
            OnKeyMessage(message, wParam);
            break;
        default:
            break;
    }
    // A windowless control has no window procedure to fall back on, so the site supplies the
    // default handling and its answer.
    if (m_windowlessSite) {
        LRESULT result = 0;
        m_windowlessSite->OnDefWindowMessage(message, wParam, lParam, &result);
        return result;
    }
    return DefWindowProc(message, wParam, lParam);
}

// ---- Stock members for descriptions ----

namespace stock_events {
using automation::BoolOutput;
using automation::Event;
// Listing one of these events in a control's event interface is what lets FireStockEvent send it.
// The signature must agree in number, order and types with the variants that the matching Fire
// method builds: short* goes with VT_I2 | VT_BYREF, for example, and long with VT_I4.
automation::Member Click() { return Event<void()>(DISPID_CLICK, "Click", "", "The user clicked the control."); }
automation::Member DblClick() {
    return Event<void()>(DISPID_DBLCLICK, "DblClick", "", "The user double-clicked the control.");
}
automation::Member KeyDown() {
    return Event<void(short*, short)>(DISPID_KEYDOWN, "KeyDown", "KeyCode, Shift",
                                      "A key was pressed while the control had the focus.");
}
automation::Member KeyPress() {
    return Event<void(short*)>(DISPID_KEYPRESS, "KeyPress", "KeyAscii",
                               "A character was typed while the control had the focus.");
}
automation::Member KeyUp() {
    return Event<void(short*, short)>(DISPID_KEYUP, "KeyUp", "KeyCode, Shift",
                                      "A key was released while the control had the focus.");
}
automation::Member MouseDown() {
    return Event<void(short, short, long, long)>(DISPID_MOUSEDOWN, "MouseDown", "Button, Shift, x, y",
                                                 "A mouse button was pressed over the control.");
}
automation::Member MouseMove() {
    return Event<void(short, short, long, long)>(DISPID_MOUSEMOVE, "MouseMove", "Button, Shift, x, y",
                                                 "The mouse moved over the control.");
}
automation::Member MouseUp() {
    return Event<void(short, short, long, long)>(DISPID_MOUSEUP, "MouseUp", "Button, Shift, x, y",
                                                 "A mouse button was released over the control.");
}
automation::Member Error() {
    return Event<void(short, BSTR*, long, const std::string&, const std::string&, long, BoolOutput)>(
        DISPID_ERROREVENT, "Error", "Number, Description, Scode, Source, HelpFile, HelpContext, CancelDisplay",
        "Fires when the control meets an error that no call can report, such as stored settings that do not load.");
}
automation::Member ReadyStateChange() {
    return Event<void(long)>(DISPID_READYSTATECHANGE, "ReadyStateChange", "ReadyState");
}
}  // namespace stock_events

namespace stock_properties {
automation::Member Font() {
    automation::Member member =
        automation::Property(DISPID_FONT, "Font", &COleControl::GetFontDispatch, &COleControl::SetFontDispatch, "",
                             "The font of the control's texts.");
    // An assignment of an object can arrive as a put by reference or as a plain put; both lead to
    // SetFontDispatch, which clones in either case.
    member.putRef = member.put;
    return std::move(member).Stock();
}
// The stock mark is what StockPropMaskOf looks for. Enabled then adds 64 to the mask, and
// ExchangeStockProps saves and loads it without code in the derived control.
automation::Member Enabled() {
    return automation::Property(
               DISPID_ENABLED, "Enabled", &COleControl::GetEnabled, &COleControl::SetEnabled, "",
               "Whether the control takes mouse and keyboard input; a disabled control is drawn dimmed.")
        .Stock();
}
}  // namespace stock_properties
