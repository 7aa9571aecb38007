// The test module's control embedded in a container, as ActiveX hosts use controls: registration,
// embedding, drawing, activation, events, persistence in every form, style files, and the faces and
// enumerators that outlive the control.
#include <xmmintrin.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/automation/strings.h"
#include "tests/support/container.h"
#include "tests/support/property_bag.h"

using namespace test;

namespace {

constexpr const char* kProgId = "RkTest.Control";
constexpr const char* kClassKey = "CLSID\\{5A1B6C70-0E1D-4C2A-9B3E-7D40A1C2E310}";
const IID kEventsIid = {0x5A1B6C70, 0x0E1D, 0x4C2A, {0x9B, 0x3E, 0x7D, 0x40, 0xA1, 0xC2, 0xE3, 0x12}};
constexpr DISPID kAsk = 1;
constexpr COLORREF kRed = 0x0000FF, kGreen = 0x00FF00;
constexpr long kLoadErrorScode = static_cast<long>(0x800A0141);
constexpr unsigned kMxcsrDefault = 0x1F80, kZeroDivideMask = 0x0200;

std::string ReadValue(const std::string& key, const char* name) {
    char buffer[512] = {};
    DWORD size = sizeof buffer;
    return RegGetValueA(HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) == ERROR_SUCCESS
               ? std::string(buffer)
               : std::string("(missing)");
}

std::string TempPath(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
}

std::vector<char> ReadFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), {});
}

void WriteFileBytes(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The error events a sink saw, as (scode, text).
std::vector<std::pair<long, std::string>> Errors(const EventSink& sink) {
    std::vector<std::pair<long, std::string>> errors;
    for (const auto& event : sink.events)
        if (event.dispid == DISPID_ERROREVENT)
            errors.emplace_back(event.arguments[2].Long(), event.arguments[1].Text());
    return errors;
}

}  // namespace

namespace control_test {

// A stream that takes a given number of bytes and then refuses to write.
class ShortStream : public IStream {
  public:
    explicit ShortStream(ULONG room) : m_room(room) {}
    virtual ~ShortStream() = default;
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        *object = iid == IID_IUnknown || iid == IID_IStream || iid == IID_ISequentialStream ? this : nullptr;
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG refs = --m_refs;
        if (!refs) delete this;
        return refs;
    }
    STDMETHODIMP Read(void*, ULONG, ULONG* read) override {
        if (read) *read = 0;
        return E_NOTIMPL;
    }
    STDMETHODIMP Write(const void*, ULONG size, ULONG* written) override {
        const ULONG taken = size <= m_room ? size : 0;
        m_room -= taken;
        if (written) *written = taken;
        return taken == size ? S_OK : STG_E_MEDIUMFULL;
    }
    STDMETHODIMP Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP Commit(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Revert() override { return E_NOTIMPL; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }

  private:
    ULONG m_refs = 1;
    ULONG m_room;
};

}  // namespace control_test

namespace {

class Controls : public ModuleTest {
  protected:
    void SetUp() override {
        sink = new EventSink(kEventsIid);
        container.Embed(kProgId);
        sink->Connect(container.Object());
    }
    void TearDown() override {
        sink->Disconnect();
        sink->Release();
        container.Close();
    }
    IDispatch* control() { return container.Dispatch(); }
    Container container;
    EventSink* sink = nullptr;
};

}  // namespace

TEST_F(Controls, AControlClassRegistersTheKeysOfAControl) {
    const std::string key = kClassKey;
    EXPECT_EQ(ReadValue(key, nullptr), "RkTest Control");
    EXPECT_EQ(ReadValue(key + "\\Control", nullptr), "");
    EXPECT_EQ(ReadValue(key + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(ReadValue(key + "\\MiscStatus\\1", nullptr),
              std::to_string(OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                             OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST));
    EXPECT_EQ(ReadValue(key + "\\TypeLib", nullptr), "{5A1B6C70-0E1D-4C2A-9B3E-7D40A1C2E300}");
    EXPECT_EQ(ReadValue(key + "\\Version", nullptr), "1.0");
    EXPECT_NE(ReadValue(key + "\\ToolboxBitmap32", nullptr).find("rktavotest.ocx, 1"), std::string::npos);
    EXPECT_EQ(ReadValue(std::string(kProgId) + "\\CLSID", nullptr), "{5A1B6C70-0E1D-4C2A-9B3E-7D40A1C2E310}");
}

TEST_F(Controls, TheTypeLibraryDescribesTheEventInterfaceAsTheSourceOfTheControl) {
    ComPtr<IProvideClassInfo2> info = container.Query<IProvideClassInfo2>(IID_IProvideClassInfo2);
    ASSERT_TRUE(info);
    GUID events{};
    ASSERT_EQ(S_OK, info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events));
    EXPECT_TRUE(events == kEventsIid);
    ComPtr<ITypeInfo> coclass;
    ASSERT_EQ(S_OK, info->GetClassInfo(coclass.Put()));
    INT flags = 0;
    ASSERT_EQ(S_OK, coclass->GetImplTypeFlags(1, &flags));
    EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
    HREFTYPE reference = 0;
    ComPtr<ITypeInfo> source;
    ASSERT_EQ(S_OK, coclass->GetRefTypeOfImplType(1, &reference));
    ASSERT_EQ(S_OK, coclass->GetRefTypeInfo(reference, source.Put()));
    MEMBERID ask = 0;
    OLECHAR name[] = L"Ask";
    LPOLESTR names[] = {name};
    ASSERT_EQ(S_OK, source->GetIDsOfNames(names, 1, &ask));
    EXPECT_EQ(ask, kAsk);
    // Answer is by reference, in and out.
    for (UINT index = 0;; ++index) {
        FUNCDESC* function = nullptr;
        ASSERT_EQ(S_OK, source->GetFuncDesc(index, &function));
        const bool isAsk = function->memid == kAsk;
        if (isAsk) {
            ASSERT_EQ(function->cParams, 2);
            EXPECT_EQ(function->lprgelemdescParam[1].tdesc.vt, VT_PTR);
            EXPECT_EQ(function->lprgelemdescParam[1].paramdesc.wParamFlags, PARAMFLAG_FIN | PARAMFLAG_FOUT);
        }
        source->ReleaseFuncDesc(function);
        if (isAsk) break;
    }
}

TEST_F(Controls, IsDrawnActivatedAndUiActivatedInOurContainer) {
    EXPECT_EQ(DrawnPixel(container.Object(), 40, 20, 5, 5), kRed);  // drawn while inactive
    Put(control(), "Color", static_cast<long>(kGreen));
    EXPECT_EQ(DrawnPixel(container.Object(), 40, 20, 39, 19), kGreen);
    EXPECT_GT(container.viewChanges, 0);

    // Into a metafile, played back: the same picture.
    {
        ComPtr<IViewObject> view = container.Query<IViewObject>(IID_IViewObject);
        HDC recorder = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
        RECTL bounds{0, 0, 40, 20};
        ASSERT_EQ(S_OK,
                  view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, recorder, &bounds, nullptr, nullptr, 0));
        HENHMETAFILE metafile = CloseEnhMetaFile(recorder);
        ASSERT_TRUE(metafile);
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 20);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        RECT all{0, 0, 40, 20};
        FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        PlayEnhMetaFile(memory, metafile, &all);
        EXPECT_EQ(GetPixel(memory, 20, 10), kGreen);
        SelectObject(memory, previous);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        DeleteEnhMetaFile(metafile);
    }

    container.Activate(OLEIVERB_INPLACEACTIVATE);
    EXPECT_TRUE(container.inPlaceActive);
    EXPECT_FALSE(container.uiActive);
    HWND window = container.ControlWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(GetParent(window), container.Host());
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.right - rect.left, 100);
    EXPECT_EQ(rect.bottom - rect.top, 50);
    // The window shows the model's colour.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetDC(window);
    EXPECT_EQ(GetPixel(dc, 50, 25), kGreen);
    ReleaseDC(window, dc);

    container.Activate(OLEIVERB_UIACTIVATE);
    EXPECT_TRUE(container.uiActive);
    EXPECT_EQ(GetFocus(), window);
    // The stock mouse events, and a click when the button goes up inside.
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 9));
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(7, 9));
    PumpMessages();
    ASSERT_EQ(sink->Count(DISPID_MOUSEDOWN), 1u);
    EXPECT_EQ(sink->Count(DISPID_MOUSEUP), 1u);
    EXPECT_EQ(sink->Count(DISPID_CLICK), 1u);
    for (const auto& event : sink->events)
        if (event.dispid == DISPID_MOUSEDOWN) {
            EXPECT_EQ(event.arguments[0].Long(), 1);
            EXPECT_EQ(event.arguments[2].Long(), 7);
            EXPECT_EQ(event.arguments[3].Long(), 9);
        }

    ComPtr<IOleInPlaceObject> inPlace = container.Query<IOleInPlaceObject>(IID_IOleInPlaceObject);
    ASSERT_EQ(S_OK, inPlace->InPlaceDeactivate());
    EXPECT_FALSE(container.inPlaceActive);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(Controls, EventsReachEverySinkWithByReferenceArgumentsAndStopWhileFrozen) {
    EventSink* second = new EventSink(kEventsIid);
    second->Connect(container.Object());
    sink->answer = [](DISPID dispid, DISPPARAMS* params) {
        if (dispid == kAsk) *params->rgvarg[0].plVal += 40;
    };
    second->answer = [](DISPID dispid, DISPPARAMS* params) {
        if (dispid == kAsk) *params->rgvarg[0].plVal += 2;
    };
    EXPECT_EQ(Call(control(), "Ask", {"question"}).Long(), 42);
    ASSERT_EQ(second->Count(kAsk), 1u);
    EXPECT_EQ(second->events[0].arguments[0].Text(), "question");

    ComPtr<IOleControl> ole = container.Query<IOleControl>(IID_IOleControl);
    ole->FreezeEvents(TRUE);
    ole->FreezeEvents(TRUE);
    ole->FreezeEvents(FALSE);
    EXPECT_EQ(Call(control(), "Ask", {"frozen"}).Long(), 0);
    EXPECT_FALSE(Get(control(), "CanFire").Bool());
    ole->FreezeEvents(FALSE);
    ole->FreezeEvents(FALSE);  // never below zero
    EXPECT_TRUE(Get(control(), "CanFire").Bool());
    EXPECT_EQ(Call(control(), "Ask", {"thawed"}).Long(), 42);

    // One sink leaving keeps events advised for the other.
    second->Disconnect();
    second->Release();
    EXPECT_TRUE(Get(control(), "CanFire").Bool());
    EXPECT_EQ(Call(control(), "Ask", {"alone"}).Long(), 40);

    // The stock Error event: its description and display flag are by reference; no message box.
    sink->answer = [](DISPID dispid, DISPPARAMS* params) {
        if (dispid == DISPID_ERROREVENT) *params->rgvarg[0].pboolVal = VARIANT_TRUE;
    };
    Call(control(), "FireErrorEvent", {"something failed"});
    ASSERT_EQ(Errors(*sink).size(), 1u);
    EXPECT_EQ(Errors(*sink)[0], std::make_pair(kLoadErrorScode, std::string("something failed")));
    EXPECT_EQ(sink->events.back().arguments[0].Long(), 0x141);
}

TEST_F(Controls, TheHostKeepsItsFloatingPointModeInHandlersAndAfterARaisingCall) {
    const unsigned hostMode = kMxcsrDefault & ~kZeroDivideMask;  // the host traps division by zero
    const unsigned previous = _mm_getcsr();
    _mm_setcsr(hostMode);
    Variant answer = Call(control(), "Ask", {"mode"});
    const CallResult failed = Try(control(), "Fail");
    const unsigned after = _mm_getcsr() & 0xFFC0;
    _mm_setcsr(previous);
    ASSERT_EQ(sink->Count(kAsk), 1u);
    EXPECT_EQ(sink->events[0].mxcsr, hostMode);
    EXPECT_EQ(failed.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(after, hostMode);
}

TEST_F(Controls, PropertyChangesMarkTheControlModifiedAndNotifyTheContainer) {
    ComPtr<IPersistStreamInit> persist = container.Query<IPersistStreamInit>(IID_IPersistStreamInit);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    Put(control(), "Value", 5L);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    Put(control(), "Enabled", false);
    EXPECT_NE(std::find(sink->changes.begin(), sink->changes.end(), DISPID_ENABLED), sink->changes.end());
    EXPECT_NE(DrawnPixel(container.Object(), 10, 10, 5, 5), kRed);  // drawn dimmed
}

namespace {

// Puts the model in a known state, saves it one way, loads it into a fresh control the same way.
struct Form {
    const char* name;
    std::function<void(IUnknown* from, IUnknown* to)> transfer;
};

void ThroughStream(IUnknown* from, IUnknown* to) {
    ComPtr<IStream> stream;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()));
    ComPtr<IPersistStreamInit> save, load;
    from->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(save.Put()));
    to->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(load.Put()));
    ASSERT_EQ(S_OK, save->Save(stream.Get(), TRUE));
    EXPECT_EQ(save->IsDirty(), S_FALSE);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(S_OK, load->Load(stream.Get()));
}

void ThroughStorage(IUnknown* from, IUnknown* to) {
    ComPtr<ILockBytes> bytes;
    ComPtr<IStorage> storage;
    ASSERT_EQ(S_OK, CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.Put()));
    ASSERT_EQ(S_OK, StgCreateDocfileOnILockBytes(bytes.Get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                                 storage.Put()));
    ComPtr<IPersistStorage> save, load;
    from->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(save.Put()));
    to->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(load.Put()));
    ASSERT_EQ(S_OK, save->Save(storage.Get(), FALSE));
    ASSERT_EQ(S_OK, load->Load(storage.Get()));
}

void ThroughBag(IUnknown* from, IUnknown* to, bool textOnly) {
    PropertyBag* bag = new PropertyBag(textOnly);
    ComPtr<IPersistPropertyBag> save, load;
    from->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(save.Put()));
    to->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(load.Put()));
    EXPECT_EQ(S_OK, save->Save(bag, TRUE, FALSE));
    EXPECT_TRUE(bag->Has(L"Reset_0"));
    EXPECT_TRUE(bag->Has(L"CompatibleVers_0"));
    EXPECT_EQ(bag->Values()[L"Opts_0"].Long(), 0);
    EXPECT_EQ(S_OK, load->Load(bag, nullptr));
    bag->Release();
}

}  // namespace

TEST_F(Controls, TheModelSurvivesStreamStorageAndBag) {
    const Form forms[] = {
        {"stream", ThroughStream},
        {"storage", ThroughStorage},
        {"bag", [](IUnknown* a, IUnknown* b) { ThroughBag(a, b, false); }},
        {"text bag", [](IUnknown* a, IUnknown* b) { ThroughBag(a, b, true); }},
    };
    Put(control(), "Value", 17L);
    Put(control(), "Text", "kept");
    Put(control(), "Color", static_cast<long>(kGreen));
    Put(control(), "Enabled", false);
    Variant font = Get(control(), "Font");
    Put(AsObject(font).Get(), "Name", "Tahoma");
    Put(AsObject(font).Get(), "Bold", true);
    Put(AsObject(font).Get(), "Size", 12.0);
    // The system may offer another face for a name it lacks: the name it reports is what is kept.
    const std::string faceName = Get(AsObject(font).Get(), "Name").Text();
    const double size = Get(AsObject(font).Get(), "Size").Double();
    EXPECT_GT(size, 10.0);  // not the default 8 points
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        Container other;
        other.Embed(kProgId);
        form.transfer(container.Object(), other.Object());
        EXPECT_EQ(Get(other.Dispatch(), "Value").Long(), 17);
        EXPECT_EQ(Get(other.Dispatch(), "Text").Text(), "kept");
        EXPECT_EQ(Get(other.Dispatch(), "Color").Long(), static_cast<long>(kGreen));
        EXPECT_FALSE(Get(other.Dispatch(), "Enabled").Bool());
        ComPtr<IDispatch> loadedFont = AsObject(Get(other.Dispatch(), "Font"));
        EXPECT_EQ(Get(loadedFont.Get(), "Name").Text(), faceName);
        EXPECT_EQ(Get(loadedFont.Get(), "Size").Double(), size);
        EXPECT_TRUE(Get(loadedFont.Get(), "Bold").Bool());
        EXPECT_FALSE(Get(other.Dispatch(), "Modified").Bool());
    }
}

TEST_F(Controls, DamagedOrTooNewDataFiresOneErrorAndGivesTheDefaultModel) {
    Put(control(), "Value", 17L);
    PropertyBag* bag = new PropertyBag();
    ComPtr<IPersistPropertyBag> persist = container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag);
    ASSERT_EQ(S_OK, persist->Save(bag, FALSE, TRUE));
    struct Case {
        const char* name;
        const wchar_t* property;
        Variant value;
        const char* text;
    } cases[] = {
        {"newer writer", L"CompatibleVers_0", Variant(static_cast<long>(0x80061)),
         "Error loading control.  A newer version needed.  The default settings for the control will be used."},
        {"damaged graph", L"TestControl_0", Variant(99L),
         "Errors loading control.  The default settings for the control will be used."},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        PropertyBag* changed = new PropertyBag();
        changed->Values() = bag->Values();
        changed->Values()[c.property] = c.value;
        sink->events.clear();
        Put(control(), "Value", 17L);
        EXPECT_EQ(STG_E_READFAULT, persist->Load(changed, nullptr)) << "the container can tell";
        changed->Release();
        ASSERT_EQ(Errors(*sink).size(), 1u);
        EXPECT_EQ(Errors(*sink)[0], std::make_pair(kLoadErrorScode, std::string(c.text)));
        EXPECT_EQ(Get(control(), "Value").Long(), 0);
        EXPECT_EQ(Get(control(), "Color").Long(), static_cast<long>(kRed));
    }
    // A bag without Reset is a new control: the default model, silently.
    sink->events.clear();
    PropertyBag* empty = new PropertyBag();
    EXPECT_EQ(S_OK, persist->Load(empty, nullptr));
    empty->Release();
    EXPECT_TRUE(Errors(*sink).empty());
    EXPECT_EQ(Get(control(), "Color").Long(), static_cast<long>(kRed));
    bag->Release();
}

TEST_F(Controls, AStreamWrittenByteByByteInTheDocumentedFormLoads) {
    // Both widths write these bytes: little-endian 32-bit values, strings with a 32-bit length.
    std::vector<BYTE> bytes;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(v >> (8 * i)));
    };
    auto text = [&](const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    };
    u32(0x80060);                 // _Version
    u32(2646), u32(1323);         // _ExtentX, _ExtentY
    u32(0x40);                    // _StockProps: Enabled only
    u32(0);                       // Enabled
    u32(0);                       // Reset_0
    u32(0x80060);                 // CompatibleVers_0
    u32(0);                       // Opts_0
    u32(1), text("CRkTestItem");  // TestControl_0: object 1 and its class
    u32(0);                       // opts_1
    u32(23);                      // Value_1
    const double ratio = 2.5;
    const BYTE* r = reinterpret_cast<const BYTE*>(&ratio);
    bytes.insert(bytes.end(), r, r + 8);  // Ratio_1
    text("bytes");                        // Text_1
    u32(1);                               // Flag_1
    u32(kGreen);                          // Color_1
    u32(0), u32(0), u32(0), u32(0);       // Child_1, Second_1, Buffer_1, Items_1
    ComPtr<IStream> stream(SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
    ComPtr<IPersistStreamInit> persist = container.Query<IPersistStreamInit>(IID_IPersistStreamInit);
    ASSERT_EQ(S_OK, persist->Load(stream.Get()));
    EXPECT_TRUE(Errors(*sink).empty());
    EXPECT_EQ(Get(control(), "Value").Long(), 23);
    EXPECT_EQ(Get(control(), "Text").Text(), "bytes");
    EXPECT_EQ(Get(control(), "Color").Long(), static_cast<long>(kGreen));
    EXPECT_FALSE(Get(control(), "Enabled").Bool());
    // Saving gives the same bytes back, but for the font, which the control's description adds.
    ComPtr<IStream> saved;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, saved.Put()));
    ASSERT_EQ(S_OK, persist->Save(saved.Get(), FALSE));
    HGLOBAL memory = nullptr;
    GetHGlobalFromStream(saved.Get(), &memory);
    STATSTG stat{};
    saved->Stat(&stat, STATFLAG_NONAME);
    const BYTE* data = static_cast<const BYTE*>(GlobalLock(memory));
    const std::vector<BYTE> written(data, data + stat.cbSize.QuadPart);
    constexpr size_t kStockMaskAt = 12, kEnabledAt = 16;
    ASSERT_GT(written.size(), bytes.size());
    EXPECT_EQ(std::vector<BYTE>(written.begin(), written.begin() + kStockMaskAt),
              std::vector<BYTE>(bytes.begin(), bytes.begin() + kStockMaskAt));
    EXPECT_EQ(written[kStockMaskAt], 0x44);  // Font and Enabled
    EXPECT_EQ(std::vector<BYTE>(written.end() - static_cast<long>(bytes.size() - kEnabledAt), written.end()),
              std::vector<BYTE>(bytes.begin() + kEnabledAt, bytes.end()));
    GlobalUnlock(memory);
}

TEST_F(Controls, StyleFilesCarryTheStateAndRefuseWhatIsNotTheirs) {
    const std::string path = TempPath("rktest_style.rkx");
    Put(control(), "Value", 31L);
    Put(control(), "Text", "styled");
    Call(control(), "ExportStyle", {path.c_str()});
    const std::vector<char> file = ReadFileBytes(path);
    const std::string banner = "Ravenkit Saved Style\r\nThis file can be loaded from the property page";
    ASSERT_GT(file.size(), 140u);
    EXPECT_EQ(std::string(file.data(), banner.size()), banner);

    Container other;
    other.Embed(kProgId);
    Call(other.Dispatch(), "ImportStyle", {path.c_str()});
    EXPECT_EQ(Get(other.Dispatch(), "Value").Long(), 31);
    EXPECT_EQ(Get(other.Dispatch(), "Text").Text(), "styled");

    // Where the banner ends: the format GUID 00 83 6B B9 follows it.
    const std::string formatStart("\x00\x83\x6B\xB9", 4);
    const size_t format = std::string(file.begin(), file.end()).find(formatStart);
    ASSERT_NE(format, std::string::npos);
    struct Case {
        const char* name;
        std::function<void(std::vector<char>&)> damage;
        const char* text;
    } cases[] = {
        {"missing file", nullptr, "Unable to load control style - file not found."},
        {"shorter than the banner", [](std::vector<char>& b) { b.resize(20); },
         "Unable to load control style - unrecognized file type."},
        {"another format", [&](std::vector<char>& b) { b[format + 5] ^= 1; },
         "Unable to load control style - unrecognized file type."},
        {"another control", [&](std::vector<char>& b) { b[format + 16] ^= 1; },
         "Unable to load control style - wrong control type!"},
        // The control's state starts with its version and extent: a file cut before them is no style.
        {"nothing after the control's id", [&](std::vector<char>& b) { b.resize(format + 32); },
         "Unable to load control style!"},
        {"cut in the control's extent", [&](std::vector<char>& b) { b.resize(format + 32 + 6); },
         "Unable to load control style!"},
    };
    Put(other.Dispatch(), "Value", 5L);
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string damaged = TempPath("rktest_damaged.rkx");
        DeleteFileA(damaged.c_str());
        if (c.damage) {
            std::vector<char> bytes = file;
            c.damage(bytes);
            WriteFileBytes(damaged, bytes);
        }
        const CallResult result = Try(other.Dispatch(), "ImportStyle", {damaged.c_str()});
        EXPECT_EQ(result.scode, static_cast<SCODE>(0x800A0005));
        EXPECT_EQ(result.description, c.text);
        EXPECT_EQ(Get(other.Dispatch(), "Value").Long(), 5);
        DeleteFileA(damaged.c_str());
    }
    // A damaged graph keeps the present model, and the import fails.
    {
        std::vector<char> bytes = file;
        bytes.resize(bytes.size() - 6);
        const std::string cut = TempPath("rktest_cut.rkx");
        WriteFileBytes(cut, bytes);
        const CallResult result = Try(other.Dispatch(), "ImportStyle", {cut.c_str()});
        EXPECT_EQ(result.scode, static_cast<SCODE>(0x800A0005));
        EXPECT_EQ(result.description, "Unable to load control style!");
        EXPECT_EQ(Get(other.Dispatch(), "Value").Long(), 5);
        DeleteFileA(cut.c_str());
    }
    // An export that cannot be written raises and leaves nothing behind.
    const CallResult failed = Try(control(), "ExportStyle", {TempPath("no such folder\\style.rkx").c_str()});
    EXPECT_EQ(failed.description, "Unable to save control style.");
    DeleteFileA(path.c_str());
}

TEST_F(Controls, AScriptUsesTheControlBareAndALaterLoadStillReplacesTheModel) {
    ComPtr<IDispatch> bare = Create(kProgId);
    EXPECT_EQ(Get(bare.Get(), "Color").Long(), static_cast<long>(kRed));  // initialised at first use
    EXPECT_TRUE(Get(bare.Get(), "UserMode").Bool());                      // no site: user mode
    Put(bare.Get(), "Value", 3L);
    Put(control(), "Value", 44L);
    ComPtr<IUnknown> unknown;
    bare->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(unknown.Put()));
    ThroughStream(container.Object(), unknown.Get());
    EXPECT_EQ(Get(bare.Get(), "Value").Long(), 44);
    // Object safety: whatever a host enables is kept.
    ComPtr<IObjectSafety> safety;
    bare->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(safety.Put()));
    ASSERT_TRUE(safety);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 3, 1), S_OK);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 8, 2), E_FAIL);
    EXPECT_EQ(Get(bare.Get(), "Safeties").Long(), 2);
}

TEST_F(Controls, FacesAndEnumeratorsKeptAfterTheControlIsGoneFailCleanly) {
    Variant model = Get(control(), "Model");
    Variant again = Get(control(), "Model");
    EXPECT_EQ(model.Object(), again.Object());
    ComPtr<IDispatch> items = AsObject(Get(model.Object(), "Items"));
    Call(items.Get(), "Add");
    Call(items.Get(), "Add");
    ComPtr<IEnumVARIANT> enumerator;
    {
        Variant unknown = Get(items.Get(), "_NewEnum");
        ASSERT_EQ(unknown.Type(), VT_UNKNOWN);
        unknown.Get()->punkVal->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(enumerator.Put()));
    }
    Variant first;
    ASSERT_EQ(S_OK, enumerator->Next(1, first.Get(), nullptr));
    sink->Disconnect();  // the connection points count on the control
    container.Close();
    const CallResult result = Try(model.Object(), "Value");
    EXPECT_EQ(result.description, "Can't access item");
    Variant next;
    EXPECT_TRUE(FAILED(enumerator->Next(1, next.Get(), nullptr)));
}

TEST_F(Controls, LoadsInUserModeConnectBindingsOnce) {
    ComPtr<IPersistStreamInit> persist = container.Query<IPersistStreamInit>(IID_IPersistStreamInit);
    PumpMessages();
    EXPECT_EQ(Get(control(), "PendingConnects").Long(), 0);
    persist->InitNew();
    persist->InitNew();
    EXPECT_EQ(Get(control(), "PendingConnects").Long(), 1);
    PumpMessages();
    EXPECT_EQ(Get(control(), "PendingConnects").Long(), 0);
    container.SetUserMode(false);
    persist->InitNew();
    EXPECT_EQ(Get(control(), "PendingConnects").Long(), 0);
    EXPECT_FALSE(Get(control(), "UserMode").Bool());
}

TEST_F(Controls, IsEmbeddedAndDrawnInTheAtlContainer) {
    HMODULE atl = LoadLibraryA("atl.dll");
    ASSERT_TRUE(atl);
    auto init = reinterpret_cast<BOOL(WINAPI*)()>(GetProcAddress(atl, "AtlAxWinInit"));
    auto create = reinterpret_cast<HRESULT(WINAPI*)(LPCOLESTR, HWND, IStream*, IUnknown**)>(
        GetProcAddress(atl, "AtlAxCreateControl"));
    ASSERT_TRUE(init && create);
    ASSERT_TRUE(init());
    HWND host = CreateWindowExA(0, "AtlAxWin", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 120, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(host);
    {
        ComPtr<IUnknown> atlContainer;
        ASSERT_EQ(S_OK, create(L"RkTest.Control", host, nullptr, atlContainer.Put()));
        PumpMessages();
        auto getControl = reinterpret_cast<HRESULT(WINAPI*)(HWND, IUnknown**)>(GetProcAddress(atl, "AtlAxGetControl"));
        ASSERT_TRUE(getControl);
        ComPtr<IUnknown> unknown;
        ASSERT_EQ(S_OK, getControl(host, unknown.Put()));
        ComPtr<IDispatch> dispatch;
        unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch.Put()));
        ASSERT_TRUE(dispatch);
        EXPECT_EQ(Get(dispatch.Get(), "Color").Long(), static_cast<long>(kRed));
        EXPECT_EQ(DrawnPixel(unknown.Get(), 20, 20, 10, 10), kRed);
        // Activated: the control's window is a child of the host window, painted in the model's colour.
        HWND child = GetWindow(host, GW_CHILD);
        ASSERT_TRUE(child);
        Put(dispatch.Get(), "Color", static_cast<long>(kGreen));
        RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        HDC dc = GetDC(child);
        EXPECT_EQ(GetPixel(dc, 5, 5), kGreen);
        ReleaseDC(child, dc);
    }
    DestroyWindow(host);
    PumpMessages();
}

TEST_F(Controls, OffersItsVerbsItsFontNameAndItsOwnIdentity) {
    ComPtr<IEnumOLEVERB> verbs;
    ASSERT_EQ(S_OK, container.Object()->EnumVerbs(verbs.Put()));
    std::vector<std::pair<LONG, std::string>> listed;
    OLEVERB verb;
    while (verbs->Next(1, &verb, nullptr) == S_OK) {
        listed.emplace_back(verb.lVerb, Utf8FromWide(verb.lpszVerbName));
        CoTaskMemFree(verb.lpszVerbName);
    }
    const std::vector<std::pair<LONG, std::string>> expected{
        {1, "Help"}, {OLEIVERB_PROPERTIES, "&Properties..."}, {2, "Import Style..."}, {3, "Export Style..."}};
    EXPECT_EQ(listed, expected);

    ComPtr<IPerPropertyBrowsing> browsing = container.Query<IPerPropertyBrowsing>(IID_IPerPropertyBrowsing);
    BSTR text = nullptr;
    ASSERT_EQ(S_OK, browsing->GetDisplayString(DISPID_FONT, &text));
    EXPECT_EQ(Utf8FromBstr(text), Get(AsObject(Get(control(), "Font")).Get(), "Name").Text());
    SysFreeString(text);
    CLSID page;
    EXPECT_EQ(browsing->MapPropertyToPage(DISPID_FONT, &page), PERPROP_E_NOPAGEAVAILABLE);

    // GetRkDispatch leads from any interface of the control to the control itself.
    Container other;
    other.Embed(kProgId);
    EXPECT_TRUE(Call(control(), "Owns", {Variant(control())}).Bool());
    EXPECT_FALSE(Call(control(), "Owns", {Variant(other.Dispatch())}).Bool());
    EXPECT_TRUE(Call(control(), "HoldsModelOf", {Get(control(), "Model")}).Bool());
    const CallResult foreign = Try(control(), "HoldsModelOf", {Get(other.Dispatch(), "Model")});
    EXPECT_EQ(foreign.scode, static_cast<SCODE>(0x800A017C));
    EXPECT_EQ(foreign.description, "The object specified is not part of the control or is not of the correct type.");
}

TEST_F(Controls, ADesignTimePictureKeepsThirtyTwoPixelsAndIsDrawnStretched) {
    Call(control(), "UseDesignTimeImage");
    HDC screen = GetDC(nullptr);
    SIZEL fixed{MulDiv(32, 2540, GetDeviceCaps(screen, LOGPIXELSX)),
                MulDiv(32, 2540, GetDeviceCaps(screen, LOGPIXELSY))};
    ReleaseDC(nullptr, screen);
    SIZEL other{fixed.cx * 2, fixed.cy};
    EXPECT_EQ(container.Object()->SetExtent(DVASPECT_CONTENT, &other), E_FAIL);
    SIZEL now{};
    container.Object()->GetExtent(DVASPECT_CONTENT, &now);
    EXPECT_EQ(now.cx, fixed.cx);
    EXPECT_EQ(container.Object()->SetExtent(DVASPECT_CONTENT, &fixed), S_OK);
    // The picture is a blue bitmap of 2 x 2 pixels.
    EXPECT_EQ(DrawnPixel(container.Object(), 64, 64, 60, 3), static_cast<COLORREF>(0xFF0000));
}

TEST_F(Controls, AnObjectHeldOnlyByTheControlsFacesIsFreedWithThem) {
    ComPtr<IDispatch> model = AsObject(Get(control(), "Model"));
    ComPtr<IDispatch> items = AsObject(Get(model.Get(), "Items"));
    struct Case {
        const char* name;
        bool alsoHeldByTheModel;
    } cases[] = {{"held only by faces", false}, {"held by the model too", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IDispatch> item = AsObject(Call(items.Get(), "Add"));
        Put(item.Get(), "Value", 9L);
        PutRef(model.Get(), "Child", Variant(item.Get()));
        if (c.alsoHeldByTheModel) PutRef(model.Get(), "Second", Variant(item.Get()));
        Call(items.Get(), "Remove", {1L});
        PutRef(model.Get(), "Child", Variant(static_cast<IDispatch*>(nullptr)));
        const CallResult result = Try(item.Get(), "Value");
        if (c.alsoHeldByTheModel) {
            EXPECT_EQ(result.value.Long(), 9);
        } else {
            EXPECT_EQ(result.description, "Can't access item");
        }
        PutRef(model.Get(), "Second", Variant(static_cast<IDispatch*>(nullptr)));
    }
}

TEST_F(Controls, ASaveThatCannotWriteEverythingFailsAndKeepsTheControlDirty) {
    Put(control(), "Text", "a text long enough to be cut somewhere in the model");
    ComPtr<IPersistStreamInit> persist = container.Query<IPersistStreamInit>(IID_IPersistStreamInit);
    ULARGE_INTEGER size{};
    ASSERT_EQ(S_OK, persist->GetSizeMax(&size));
    // Cut in the control's own part, in the model graph, and just before the end.
    for (ULONG room : {ULONG(8), ULONG(size.QuadPart / 2), ULONG(size.QuadPart - 1)}) {
        SCOPED_TRACE(room);
        auto* stream = new control_test::ShortStream(room);
        EXPECT_TRUE(FAILED(persist->Save(stream, TRUE)));
        stream->Release();
        EXPECT_EQ(persist->IsDirty(), S_OK);
    }
    auto* whole = new control_test::ShortStream(static_cast<ULONG>(size.QuadPart));
    EXPECT_EQ(S_OK, persist->Save(whole, TRUE));
    whole->Release();
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
}

TEST_F(Controls, AnExportThatFailsLeavesTheExistingFileAsItWas) {
    const std::string path = TempPath("rktest_kept.rkx");
    WriteFileBytes(path, {'o', 'l', 'd'});
    Put(control(), "FailSaves", true);
    const CallResult failed = Try(control(), "ExportStyle", {path.c_str()});
    EXPECT_EQ(failed.scode, static_cast<SCODE>(0x800A0005));
    EXPECT_EQ(failed.description, "Unable to save control style.");
    EXPECT_EQ(ReadFileBytes(path), (std::vector<char>{'o', 'l', 'd'}));
    // The same model saved to a container's stream fails too.
    ComPtr<IStream> stream;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()));
    ComPtr<IPersistStreamInit> persist = container.Query<IPersistStreamInit>(IID_IPersistStreamInit);
    EXPECT_TRUE(FAILED(persist->Save(stream.Get(), TRUE)));
    Put(control(), "FailSaves", false);
    Call(control(), "ExportStyle", {path.c_str()});
    EXPECT_GT(ReadFileBytes(path).size(), 100u);
    DeleteFileA(path.c_str());
    EXPECT_EQ(GetFileAttributesA((path + ".partial").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Controls, ARunTimeCopyIsEditedApartAndAppliedToTheDesignModelAndItsFaces) {
    Put(control(), "Value", 1L);
    ComPtr<IPersistStreamInit> persist = container.Query<IPersistStreamInit>(IID_IPersistStreamInit);
    ComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.Put());
    persist->Save(stream.Get(), TRUE);
    ComPtr<IDispatch> face = AsObject(Get(control(), "Model"));

    // Edits of the copy change neither the design model nor the modified flag.
    Call(control(), "EditRuntimeCopy", {5L});
    EXPECT_EQ(Get(control(), "RuntimeValue").Long(), 5);
    EXPECT_EQ(Get(control(), "Value").Long(), 1);
    EXPECT_EQ(Get(face.Get(), "Value").Long(), 1);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    // Dropped: nothing changed.
    Call(control(), "DropRuntime");
    EXPECT_EQ(Get(control(), "RuntimeValue").Long(), -1);
    EXPECT_EQ(Get(control(), "Value").Long(), 1);

    // Applied: the design model and the faces take the copy's state, and the control is modified.
    Call(control(), "EditRuntimeCopy", {7L});
    Call(control(), "ApplyRuntimeCopy");
    Call(control(), "DropRuntime");
    EXPECT_EQ(Get(control(), "Value").Long(), 7);
    EXPECT_EQ(Get(face.Get(), "Value").Long(), 7);
    Put(face.Get(), "Value", 8L);
    EXPECT_EQ(Get(control(), "Value").Long(), 8);  // the face wraps the design model again
    EXPECT_EQ(persist->IsDirty(), S_OK);
}
