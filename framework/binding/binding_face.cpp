#include "framework/binding/binding_face.h"

#include "framework/automation/control_state_lock.h"
#include "framework/binding/binding.h"
#include "framework/controls/model_control.h"
#include "framework/errors/errors.h"
#include "platform/automation/exceptions.h"
#include "platform/automation/fpu_guard.h"
#include "platform/automation/strings.h"

RK_IMPLEMENT_MODEL(COleBindingHolder, COleDisp, "COleBindingHolder")

using automation::Method;
using automation::Property;
using automation::ReadOnly;

// {192E10BD-C788-40E8-A001-01A3DAA8E14F}
constexpr IID kBindingHolderDispatchIid = automation::Guid(0x192E10BD, 0xC788, 0x40E8, 0xA00101A3DAA8E14Full);
// {EDCE369B-8402-47F4-A1DF-4B079DDC2663}
const IID IID_IRkBindingHolder = automation::Guid(0xEDCE369B, 0x8402, 0x47F4, 0xA1DF4B079DDC2663ull);
// {CA4B7B9D-9655-4D5B-8AE3-88DA5D238B9D}
const IID IID_IRkBindingSelectText = automation::Guid(0xCA4B7B9D, 0x9655, 0x4D5B, 0x8AE388DA5D238B9Dull);
// {A57F57E5-FCEC-44F1-97A7-F6AFA51423A9}
const IID IID_IRkBindingSelectVariant = automation::Guid(0xA57F57E5, 0xFCEC, 0x44F1, 0x97A7F6AFA51423A9ull);

namespace {
std::string TextOf(BSTR text) { return text ? Utf8FromWide(text) : std::string(); }

VARIANT TextVariant(const char* text) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = AllocBstr(text ? text : "");
    return value;
}

VARIANT LongVariant(long number) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = number;
    return value;
}
}  // namespace

template <class Body>
auto COleBindingHolder::Run(Body&& body) {
    CFpuGuard guard;
    CRedrawNowLock lock(this);
    return body(*static_cast<CRkBindingHolder*>(GetObject(TRUE)));
}

// ---- The vtable interfaces ----

struct COleBindingHolder::XMembers : CNestedInterface<IRkBindingHolder> {
    using CNestedInterface::CNestedInterface;
    COleBindingHolder& Face() const { return *static_cast<COleBindingHolder*>(Owner()); }
    template <class Body>
    HRESULT Call(Body&& body) {
        return CallReportingErrorInfo([&] { body(Face()); });
    }
    STDMETHODIMP get_BindProperty(BSTR* name) override {
        if (!name) return E_POINTER;
        return Call([&](COleBindingHolder& f) { *name = AllocBstr(f.GetBindProperty()); });
    }
    STDMETHODIMP put_BindProperty(BSTR name) override {
        return Call([&](COleBindingHolder& f) { f.SetBindProperty(TextOf(name)); });
    }
    STDMETHODIMP get_URL(BSTR* url) override {
        if (!url) return E_POINTER;
        return Call([&](COleBindingHolder& f) { *url = AllocBstr(f.GetURL()); });
    }
    STDMETHODIMP put_URL(BSTR url) override {
        return Call([&](COleBindingHolder& f) { f.SetURL(TextOf(url)); });
    }
    STDMETHODIMP get_AccessMode(long* mode) override {
        if (!mode) return E_POINTER;
        return Call([&](COleBindingHolder& f) { *mode = f.GetAccessMode(); });
    }
    STDMETHODIMP put_AccessMode(long mode) override {
        return Call([&](COleBindingHolder& f) { f.SetAccessMode(mode); });
    }
    STDMETHODIMP get_ActualURL(BSTR* url) override {
        if (!url) return E_POINTER;
        return Call([&](COleBindingHolder& f) { *url = AllocBstr(f.GetActualURL()); });
    }
    STDMETHODIMP get_Status(long* status) override {
        if (!status) return E_POINTER;
        return Call([&](COleBindingHolder& f) { *status = f.GetStatus(); });
    }
    STDMETHODIMP get_DataUpdated(BOOL* updated) override {
        if (!updated) return E_POINTER;
        return Call([&](COleBindingHolder& f) { *updated = f.GetDataUpdated(); });
    }
    STDMETHODIMP get_LastError(long* error) override {
        if (!error) return E_POINTER;
        return Call([&](COleBindingHolder& f) { *error = f.GetLastError(); });
    }
    STDMETHODIMP get_StatusUpdated(BOOL* updated) override {
        if (!updated) return E_POINTER;
        return Call([&](COleBindingHolder& f) { *updated = f.GetStatusUpdated(); });
    }
    STDMETHODIMP get_AutoConnect(BOOL* on) override {
        if (!on) return E_POINTER;
        return Call([&](COleBindingHolder& f) { *on = f.GetAutoConnect(); });
    }
    STDMETHODIMP put_AutoConnect(BOOL on) override {
        return Call([&](COleBindingHolder& f) { f.SetAutoConnect(on); });
    }
    STDMETHODIMP get_LastMessage(BSTR* message) override {
        if (!message) return E_POINTER;
        return Call([&](COleBindingHolder& f) { *message = AllocBstr(f.GetLastMessage()); });
    }
    STDMETHODIMP get_TimerInterval(long* interval) override {
        if (!interval) return E_POINTER;
        return Call([&](COleBindingHolder& f) { *interval = f.GetTimerInterval(); });
    }
    STDMETHODIMP put_TimerInterval(long interval) override {
        return Call([&](COleBindingHolder& f) { f.SetTimerInterval(interval); });
    }
    STDMETHODIMP get_DataUpdatedEnabled(BOOL* on) override {
        if (!on) return E_POINTER;
        return Call([&](COleBindingHolder& f) { *on = f.GetDataUpdatedEnabled(); });
    }
    STDMETHODIMP put_DataUpdatedEnabled(BOOL on) override {
        return Call([&](COleBindingHolder& f) { f.SetDataUpdatedEnabled(on); });
    }
    STDMETHODIMP get_Name(BSTR* name) override {
        if (!name) return E_POINTER;
        return Call([&](COleBindingHolder& f) { *name = AllocBstr(f.GetName()); });
    }
    STDMETHODIMP put_Name(BSTR name) override {
        return Call([&](COleBindingHolder& f) { f.SetName(TextOf(name)); });
    }
    STDMETHODIMP SetBindObject(IDispatch* object) override {
        return Call([&](COleBindingHolder& f) { f.SetBindObject(object); });
    }
    STDMETHODIMP Connect() override {
        return Call([&](COleBindingHolder& f) { f.Connect(); });
    }
    STDMETHODIMP Update() override {
        return Call([&](COleBindingHolder& f) { f.Update(); });
    }
    STDMETHODIMP ConnectTo(BSTR url, long mode) override {
        return Call([&](COleBindingHolder& f) { f.ConnectTo(TextOf(url), mode); });
    }
    STDMETHODIMP Disconnect() override {
        return Call([&](COleBindingHolder& f) { f.Disconnect(); });
    }
    STDMETHODIMP SelectURL(VARIANT first, VARIANT second, VARIANT third, VARIANT fourth, BOOL* selected) override {
        if (!selected) return E_POINTER;
        return Call([&](COleBindingHolder& f) { *selected = f.SelectURL(&first, &second, &third, &fourth); });
    }
};

namespace {
// Both one-method interfaces pass their four values as VARIANTs and answer in a one-byte flag.
HRESULT SelectThrough(COleBindingHolder& face, VARIANT (&values)[4], BYTE* selected) {
    const HRESULT hr = CallReportingErrorInfo([&] {
        const BOOL chosen = face.SelectURL(&values[0], &values[1], &values[2], &values[3]);
        if (selected) *selected = chosen ? 1 : 0;
    });
    for (VARIANT& value : values) VariantClear(&value);
    return hr;
}
}  // namespace

struct COleBindingHolder::XSelectText : CNestedInterface<IRkBindingSelectText> {
    using CNestedInterface::CNestedInterface;
    STDMETHODIMP SelectURL(const char* first, const char* second, long third, const char* fourth,
                           BYTE* selected) override {
        VARIANT values[4] = {};
        const HRESULT made = CallReportingErrorInfo([&] {
            values[0] = TextVariant(first);
            values[1] = TextVariant(second);
            values[2] = LongVariant(third);
            values[3] = TextVariant(fourth);
        });
        if (FAILED(made)) {
            for (VARIANT& value : values) VariantClear(&value);
            return made;
        }
        return SelectThrough(*static_cast<COleBindingHolder*>(Owner()), values, selected);
    }
};

struct COleBindingHolder::XSelectVariant : CNestedInterface<IRkBindingSelectVariant> {
    using CNestedInterface::CNestedInterface;
    STDMETHODIMP SelectURL(VARIANT* first, VARIANT* second, long third, VARIANT* fourth, BYTE* selected) override {
        VARIANT values[4];
        VARIANT* given[3] = {first, second, fourth};
        for (VARIANT& value : values) VariantInit(&value);
        for (int i = 0, slot = 0; i < 3; ++i, ++slot) {
            if (slot == 2) ++slot;
            if (given[i]) VariantCopy(&values[slot], given[i]);
        }
        values[2] = LongVariant(third);
        return SelectThrough(*static_cast<COleBindingHolder*>(Owner()), values, selected);
    }
};

// ---- The face ----

COleBindingHolder::COleBindingHolder()
    : m_xMembers(std::make_unique<XMembers>(this)),
      m_xSelectText(std::make_unique<XSelectText>(this)),
      m_xSelectVariant(std::make_unique<XSelectVariant>(this)) {}

COleBindingHolder::~COleBindingHolder() = default;

void* COleBindingHolder::GetInterface(REFIID iid) {
    if (iid == IID_IRkBindingHolder) return m_xMembers.get();
    if (iid == IID_IRkBindingSelectText) return m_xSelectText.get();
    if (iid == IID_IRkBindingSelectVariant) return m_xSelectVariant.get();
    return COleDisp::GetInterface(iid);
}

IDispatch* COleBindingHolder::Wrap(CRkModelHost* control, CRkObject* binding, CRkObject* extra) {
    return COleDisp::FindOrCreate(control, binding, RuntimeClassOf<COleBindingHolder>(),
                                  RuntimeClassOf<CRkBindingHolder>(), extra);
}

void COleBindingHolder::SetBindObject(IDispatch* object) {
    Run([&](CRkBindingHolder& binding) {
        auto* control = dynamic_cast<CRkOleControl*>(GetControl());
        CRkObject* found =
            control ? control->GetModelFromDispatch(object, RuntimeClassOf<CRkControlObject>(), FALSE) : nullptr;
        long selector = 0;
        if (found) {
            selector = COleDisp::GetTagOfDispatch(object);
        } else if (control && object && CRkOleControl::ControlFromDispatch(object, nullptr, FALSE) == control) {
            found = control->GetRootObject(FALSE);
        }
        auto* bound = found && found->IsKindOf(RuntimeClassOf<CRkControlObject>())
                          ? static_cast<CRkControlObject*>(found)
                          : nullptr;
        if (!bound || !bound->IsBindable(selector)) RaiseError(kScodeWrongObject, kStrNotBindable, -1);
        binding.SetBoundObject(bound, selector);
    });
}

std::string COleBindingHolder::GetBindProperty() {
    return Run([](CRkBindingHolder& b) { return b.GetProperty(); });
}
void COleBindingHolder::SetBindProperty(const std::string& name) {
    Run([&](CRkBindingHolder& b) { b.SetProperty(name); });
}
std::string COleBindingHolder::GetURL() {
    return Run([](CRkBindingHolder& b) { return b.GetURL(); });
}
void COleBindingHolder::SetURL(const std::string& url) {
    Run([&](CRkBindingHolder& b) { b.SetURL(url); });
}
void COleBindingHolder::Connect() {
    Run([](CRkBindingHolder& b) { b.ConnectAndStart(); });
}
long COleBindingHolder::GetAccessMode() {
    return Run([](CRkBindingHolder& b) { return b.GetAccessMode(); });
}
void COleBindingHolder::SetAccessMode(long mode) {
    Run([&](CRkBindingHolder& b) { b.SetAccessMode(mode); });
}
void COleBindingHolder::Update() {
    Run([](CRkBindingHolder& b) { b.Update(); });
}
std::string COleBindingHolder::GetActualURL() {
    return Run([](CRkBindingHolder& b) { return b.GetActualURL(); });
}
long COleBindingHolder::GetStatus() {
    return Run([](CRkBindingHolder& b) { return b.GetStatus(); });
}
BOOL COleBindingHolder::GetDataUpdated() {
    return Run([](CRkBindingHolder& b) { return b.TakeDataUpdated(); });
}
long COleBindingHolder::GetLastError() {
    return Run([](CRkBindingHolder& b) { return b.GetLastError(); });
}
BOOL COleBindingHolder::GetStatusUpdated() {
    return Run([](CRkBindingHolder& b) { return b.GetStatusUpdated(); });
}
BOOL COleBindingHolder::GetAutoConnect() {
    return Run([](CRkBindingHolder& b) { return b.GetAutoConnect(); });
}
void COleBindingHolder::SetAutoConnect(BOOL on) {
    Run([&](CRkBindingHolder& b) { b.SetAutoConnect(on); });
}
std::string COleBindingHolder::GetLastMessage() {
    return Run([](CRkBindingHolder& b) { return b.GetLastMessage(); });
}
void COleBindingHolder::ConnectTo(const std::string& url, long mode) {
    Run([&](CRkBindingHolder& b) { b.ConnectTo(url, mode); });
}
void COleBindingHolder::Disconnect() {
    Run([](CRkBindingHolder& b) { b.Disconnect(); });
}
BOOL COleBindingHolder::SelectURL(const VARIANT* first, const VARIANT* second, const VARIANT* third,
                                  const VARIANT* fourth) {
    return Run([&](CRkBindingHolder& b) { return b.SelectURL(first, second, third, fourth); });
}
long COleBindingHolder::GetTimerInterval() {
    return Run([](CRkBindingHolder& b) { return b.GetTimerInterval(); });
}
void COleBindingHolder::SetTimerInterval(long interval) {
    Run([&](CRkBindingHolder& b) { b.SetTimerInterval(interval); });
}
BOOL COleBindingHolder::GetDataUpdatedEnabled() {
    return Run([](CRkBindingHolder& b) { return b.GetFireDataUpdated(); });
}
void COleBindingHolder::SetDataUpdatedEnabled(BOOL on) {
    Run([&](CRkBindingHolder& b) { b.SetFireDataUpdated(on); });
}
std::string COleBindingHolder::GetName() {
    return Run([](CRkBindingHolder& b) { return b.GetName(); });
}
void COleBindingHolder::SetName(const std::string& name) {
    Run([&](CRkBindingHolder& b) { b.SetName(name); });
}

const automation::AutomationClass kBindingHolderClass = automation::Interface<COleBindingHolder>(
    "RkBindingHolder", {.iid = kBindingHolderDispatchIid, .hidden = true, .inTypeLib = false},
    {
        Method(1, "SetBindObject", &COleBindingHolder::SetBindObject, "Object"),
        Property(2, "BindProperty", &COleBindingHolder::GetBindProperty, &COleBindingHolder::SetBindProperty),
        Property(3, "URL", &COleBindingHolder::GetURL, &COleBindingHolder::SetURL),
        Method(4, "Connect", &COleBindingHolder::Connect),
        Property(5, "AccessMode", &COleBindingHolder::GetAccessMode, &COleBindingHolder::SetAccessMode),
        Method(6, "Update", &COleBindingHolder::Update),
        ReadOnly(7, "ActualURL", &COleBindingHolder::GetActualURL),
        ReadOnly(8, "Status", &COleBindingHolder::GetStatus),
        ReadOnly(9, "DataUpdated", &COleBindingHolder::GetDataUpdated),
        ReadOnly(10, "LastError", &COleBindingHolder::GetLastError),
        ReadOnly(11, "StatusUpdated", &COleBindingHolder::GetStatusUpdated),
        Property(12, "AutoConnect", &COleBindingHolder::GetAutoConnect, &COleBindingHolder::SetAutoConnect),
        ReadOnly(13, "LastMessage", &COleBindingHolder::GetLastMessage),
        Method(14, "ConnectTo", &COleBindingHolder::ConnectTo, "URL, AccessMode"),
        Method(15, "Disconnect", &COleBindingHolder::Disconnect),
        Method(16, "SelectURL", &COleBindingHolder::SelectURL, "First, Second, Third, Fourth"),
        Property(17, "TimerInterval", &COleBindingHolder::GetTimerInterval, &COleBindingHolder::SetTimerInterval),
        Property(18, "DataUpdatedEnabled", &COleBindingHolder::GetDataUpdatedEnabled,
                 &COleBindingHolder::SetDataUpdatedEnabled),
        Property(19, "Name", &COleBindingHolder::GetName, &COleBindingHolder::SetName),
    });
