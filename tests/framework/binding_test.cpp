// Data binding through the test module's GUI control and the stand-in data component: bindings load
// only from data of version 0x30000, connect by themselves once the load is over, carry values both
// ways and on their timer, and fire their events; a linked picture downloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "framework/binding/data_component.h"
#include "framework/binding/binding_interfaces.h"
#include "rksrc/rkuicore/image_disp_interface.h"
#include "tests/framework/binding_bags.h"
#include "tests/support/container.h"

using namespace test;
using namespace binding_bags;

namespace {

constexpr const char* kProgId = "RkTest.GuiControl";
// Dispatch ids of the two control events the tests count and inspect; recorded events are told
// apart by comparing `event.dispid` with them.
constexpr DISPID kDataUpdated = 278, kStatusUpdated = 280;
// The binding face's vtable interfaces and the picture face's custom interface.
const IID kBindingInterface = {0xEDCE369B, 0x8402, 0x47F4, {0xA1, 0xDF, 0x4B, 0x07, 0x9D, 0xDC, 0x26, 0x63}};
const IID kSelectTextInterface = {0xCA4B7B9D, 0x9655, 0x4D5B, {0x8A, 0xE3, 0x88, 0xDA, 0x5D, 0x23, 0x8B, 0x9D}};
const IID kImageInterface = {0x36E7F165, 0x992A, 0x4711, {0x8E, 0x23, 0x4F, 0xCC, 0x40, 0x03, 0x8A, 0xC5}};

// A 24-bit bitmap file of `width` x `height` pixels of one colour, beside the test program.
std::wstring WriteBitmap(const wchar_t* name, int width, int height, COLORREF color) {
    const std::wstring path = ProgramFolder() + name;
    // Bitmap rows are padded to a multiple of four bytes. Thirty pixels take 90 bytes, and (90 +
    // 3) & ~3 gives 92; twelve pixels take 36, which stays 36.
    const int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    file.bfType = 0x4D42;
    // At 24 bits there is no colour table, so the pixels follow the two headers directly: 14 + 40
    // puts them at byte 54. A 12 x 7 picture then makes a file of 54 + 36 * 7 = 306 bytes.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + stride * height;
    // The vector starts zeroed, which also settles the padding bytes that the loop below doesn't
    // write.
    std::vector<BYTE> pixels(static_cast<size_t>(stride) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            BYTE* p = &pixels[y * stride + x * 3];
            // A pixel is stored as blue, green, red, so RGB(200, 30, 30) becomes the bytes 30, 30,
            // 200. With one colour throughout, it doesn't matter that a positive height stores the
            // rows bottom up.
            p[0] = GetBValue(color), p[1] = GetGValue(color), p[2] = GetRValue(color);
        }
    FILE* out = _wfopen(path.c_str(), L"wb");
    EXPECT_TRUE(out);
    // The path is returned even when the file can't be opened. The failed expectation above has
    // already marked the test, and ASSERT can't be used in a function that returns a value.
    if (!out) return path;
    fwrite(&file, sizeof file, 1, out);
    fwrite(&info, sizeof info, 1, out);
    fwrite(pixels.data(), pixels.size(), 1, out);
    fclose(out);
    return path;
}

// The description of the thread's error information, which is taken.
std::wstring ThreadErrorDescription() {
    ComPtr<IErrorInfo> info;
    // GetErrorInfo hands the error object over and clears it for the thread, so a second call
    // without a new error in between gives "(none)".
    if (GetErrorInfo(0, info.Put()) != S_OK || !info) return L"(none)";
    BSTR description = nullptr;
    info->GetDescription(&description);
    // The description may come back null, and a std::wstring can't be built from a null pointer;
    // SysFreeString accepts null.
    std::wstring text = description ? description : L"";
    SysFreeString(description);
    return text;
}

std::string FileUrl(const std::wstring& path) {
    std::string url = "file:///";
    for (wchar_t c : path) url += c == L'\\' ? '/' : static_cast<char>(c);
    return url;
}

// Fixture that pairs one embedded control with the data store and an event sink. A test loads a
// bag, pumps messages so that the posted connections happen, then changes either the control or
// the store and looks at the other side and at the recorded events.
class Bindings : public ModuleTest {
  protected:
    void SetUp() override {
        store = Create("RkWvLib.RkStore.1");
        Call(store.Get(), "Clear");
        container.Embed(kProgId, false);
        // Connected before any test calls Load, so events fired during the load, such as the ready
        // state changes, are recorded too.
        sink = new EventSink(EventsIid());
        sink->Connect(container.Object());
    }
    // The sink goes first because its connection holds the control. Messages are pumped after the
    // close so that work still queued for the control runs before the store is cleared. The last
    // test has by then disconnected the sink and closed the container itself, so both calls must
    // bear repeating.
    void TearDown() override {
        sink->Disconnect();
        sink->Release();
        container.Close();
        PumpMessages();
        Call(store.Get(), "Clear");
        store.Reset();
    }
    static IID EventsIid() {
        // {5A1B6C70-0E1D-4C2A-9B3E-7D40A1C2E322}
        return {0x5A1B6C70, 0x0E1D, 0x4C2A, {0x9B, 0x3E, 0x7D, 0x40, 0xA1, 0xC2, 0xE3, 0x22}};
    }
    // Uses up the caller's reference to the bag, so a test must not touch the bag after this call.
    // A failing ASSERT leaves just this helper, not the test that called it.
    void Load(PropertyBag* bag) {
        ComPtr<IPersistPropertyBag> persist = container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag);
        ASSERT_EQ(S_OK, persist->Load(bag, nullptr));
        bag->Release();
    }
    IDispatch* control() const { return container.Dispatch(); }
    // Fetches the binding afresh through the control's collection. Positions start at 1, matching
    // the position that the events pass as their first argument.
    ComPtr<IDispatch> Binding(long index) {
        ComPtr<IDispatch> bindings = AsObject(Get(control(), "RkBindings"));
        return AsObject(Call(bindings.Get(), "Item", {index}));
    }
    long StoreLong(const char* method, const char* url) { return Call(store.Get(), method, {url}).Long(); }
    Variant Stored(const char* url) { return Get(store.Get(), "Value", {url}); }
    void Store(const char* url, Variant value) { Put(store.Get(), "Value", value, {url}); }
    // Runs the message loop for about `ms` milliseconds.
    static void PumpFor(DWORD ms) {
        const DWORD start = GetTickCount();
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
        // gives 0x20, 32 ms. The short sleep means that the wait may overrun a little, so tests
        // put ranges around timings.
        while (GetTickCount() - start < ms) {
            PumpMessages();
            Sleep(10);
        }
    }

    Container container;
    EventSink* sink = nullptr;
    ComPtr<IDispatch> store;
};

// Follows one binding through a whole round. Access mode 6 combines the receiving mode 2 and the
// sending mode 4 that other tests use alone, which is why one arrival from the store leads to two
// data events here.
TEST_F(Bindings, ALoadedBindingConnectsByItselfAndCarriesValuesBothWays) {
    Load(OldBag({{"mem:color", "Color", 6}}));
    EXPECT_EQ(StoreLong("Connections", "mem:color"), 0) << "connects once the load is over";
    PumpMessages();
    // The load merely queued the connection; pumping the messages made it. An ASSERT, because
    // nothing below makes sense without a connection.
    ASSERT_EQ(StoreLong("Connections", "mem:color"), 1);
    ASSERT_EQ(sink->Count(kStatusUpdated), 1u);
    for (const EventSink::Event& event : sink->events)
        if (event.dispid == kStatusUpdated) {
            EXPECT_EQ(event.arguments[0].Long(), 1) << "position";
            EXPECT_EQ(event.arguments[1].Long(), 1) << "connected";
            EXPECT_EQ(event.arguments[3].Text(), "Connected");
        }

    // From the location into the picture object's colour, with the event.
    Store("mem:color", 0x123456L);
    EXPECT_EQ(Get(control(), "PictureColor").Long(), 0x123456);
    // The arrival, then the new colour going out again as the binding also sends.
    ASSERT_EQ(sink->Count(kDataUpdated), 2u);
    // Dereferencing the result directly relies on the assertion above: without a matching event,
    // find_if would return the end iterator.
    const EventSink::Event& arrived = *std::find_if(sink->events.begin(), sink->events.end(),
                                                    [](const EventSink::Event& e) { return e.dispid == kDataUpdated; });
    EXPECT_EQ(arrived.arguments[0].Long(), 1);
    EXPECT_EQ(Get(arrived.arguments[1].Object(), "Value").Long(), 0x123456);
    const ComPtr<IDispatch> binding = Binding(1);
    // Reading the flag clears it. The second read leaves it false, so the true value checked at
    // the end of the test must come from something later than this point.
    EXPECT_TRUE(Get(binding.Get(), "DataUpdated").Bool());
    EXPECT_FALSE(Get(binding.Get(), "DataUpdated").Bool()) << "read once";

    // From the property to the location.
    Put(control(), "PictureColor", 0x00FF00L);
    EXPECT_EQ(Stored("mem:color").Long(), 0x00FF00);

    // A handler that cancels keeps the property as it is, but the data counts as arrived.
    sink->answer = [](DISPID dispid, DISPPARAMS* params) {
        // Automation passes arguments in reverse, so rgvarg[0] is the event's last argument, the
        // by-reference cancel flag, while `arguments[0]` of a recorded event is the first one, the
        // position.
        if (dispid == kDataUpdated) *params->rgvarg[0].pboolVal = VARIANT_TRUE;
    };
    Store("mem:color", 0x0000FFL);
    // The store now holds 0x0000FF while the property keeps the 0x00FF00 written before:
    // cancelling leaves the two sides different.
    EXPECT_EQ(Get(control(), "PictureColor").Long(), 0x00FF00);
    EXPECT_TRUE(Get(binding.Get(), "DataUpdated").Bool());
}

// Uses a purely sending binding with a 150 ms timer, so updates are due although the property
// doesn't change.
TEST_F(Bindings, TheTimerUpdatesTheLocationUnlessAHandlerCancels) {
    Load(OldBag({{"mem:sent", "Color", 4, 150}}));
    PumpMessages();
    EXPECT_EQ(Stored("mem:sent").Long(), static_cast<long>(Get(control(), "PictureColor").Long()))
        << "a sending binding sends the value when it connects";
    PumpFor(700);
    const long updates = StoreLong("Updates", "mem:sent");
    // Four full intervals of 150 ms fit into 700 ms. The range of 2 to 6 leaves room for late
    // timer messages and for the value sent on connecting.
    EXPECT_GE(updates, 2);
    EXPECT_LE(updates, 6);

    sink->answer = [](DISPID dispid, DISPPARAMS* params) {
        if (dispid == kDataUpdated) *params->rgvarg[0].pboolVal = VARIANT_TRUE;
    };
    // Counted again after the handler is in place, so an update from before it can't spoil the
    // comparison. The 500 ms that follow hold three full intervals, and the count must not move in
    // any of them.
    const long before = StoreLong("Updates", "mem:sent");
    PumpFor(500);
    EXPECT_EQ(StoreLong("Updates", "mem:sent"), before);
    Call(Binding(1).Get(), "Disconnect");
    EXPECT_EQ(StoreLong("Connections", "mem:sent"), 0);
}

TEST_F(Bindings, DataArrivingWhileAChangeIsForwardedIsAppliedOnceAfterwards) {
    // Both bindings share one location: the first sends the colour, the second receives into the
    // blink interval. In the bag the first binding is object 4, the picture 5, its image 6 and the
    // second binding 7.
    Load(OldBag({{"mem:shared", "Color", 4}, {"mem:shared", "BlinkInterval", 2}}));
    PumpMessages();
    // Drops the events of loading and connecting, so that the count below covers what this one
    // change causes.
    sink->events.clear();
    // Setting the colour writes the location, which at once notifies the second binding while the
    // first is still forwarding. The value 300 is a multiple of the 150 ms blink step, so it
    // arrives unrounded.
    Put(control(), "PictureColor", 300L);
    EXPECT_EQ(Get(control(), "PictureBlink").Long(), 0) << "deferred while the colour is being forwarded";
    PumpMessages();
    EXPECT_EQ(Get(control(), "PictureBlink").Long(), 300);
    long arrivals = 0;
    for (const EventSink::Event& event : sink->events)
        if (event.dispid == kDataUpdated && event.arguments[0].Long() == 2) ++arrivals;
    // Counts events of position 2, the receiving binding. More than one would mean that the value
    // was applied both during the forwarding and again from the queue.
    EXPECT_EQ(arrivals, 1);
}

TEST_F(Bindings, TheFaceReadsAndWritesEverySetting) {
    Load(OldBag({{"mem:a", "Color", 2}}));
    PumpMessages();
    const ComPtr<IDispatch> binding = Binding(1);
    EXPECT_EQ(Get(binding.Get(), "Name").Text(), "Binding-1");
    EXPECT_EQ(Get(binding.Get(), "Status").Long(), 1);
    EXPECT_EQ(Get(binding.Get(), "ActualURL").Text(), "memory:mem:a");
    EXPECT_EQ(Get(binding.Get(), "LastMessage").Text(), "Connected");
    EXPECT_EQ(Get(binding.Get(), "LastError").Long(), 0);
    EXPECT_TRUE(Get(binding.Get(), "StatusUpdated").Bool());
    // Values are compared as text, so strings, numbers and booleans can share one loop. The loop
    // also prepares later steps: `Visible` becomes the bound property and the binding is renamed
    // to `Level`.
    struct Setting {
        const char* name;
        Variant value;
    } settings[] = {{"BindProperty", "Visible"},
                    {"URL", "mem:b"},
                    {"AccessMode", 6L},
                    {"AutoConnect", false},
                    {"TimerInterval", 300L},
                    {"DataUpdatedEnabled", true},
                    {"Name", "Level"}};
    for (const Setting& setting : settings) {
        Put(binding.Get(), setting.name, setting.value);
        EXPECT_EQ(Get(binding.Get(), setting.name).Text(), setting.value.Text()) << setting.name;
    }
    const CallResult negative = TryPut(binding.Get(), "TimerInterval", -1L);
    // A failure code of the control facility 0x800A carries the error number in its low word: 5
    // here, and 380 (0x17C) for the binding errors in the other tests.
    EXPECT_EQ(negative.scode, static_cast<SCODE>(0x800A0005));
    EXPECT_EQ(negative.description, "Value must be non-negative.");
    // The refused -1 leaves the 300 written by the loop in place.
    EXPECT_EQ(Get(binding.Get(), "TimerInterval").Long(), 300);
    EXPECT_NE(TryPut(binding.Get(), "Status", 2L).hr, S_OK);

    EXPECT_TRUE(Call(binding.Get(), "SelectURL", {"mem:chosen", Variant(), Variant(), Variant()}).Bool());
    EXPECT_EQ(Get(binding.Get(), "URL").Text(), "mem:chosen");
    EXPECT_FALSE(Call(binding.Get(), "SelectURL", {"", Variant(), Variant(), Variant()}).Bool());
    // Takes location and access mode in one call, replacing the mode 6 set by the loop, and
    // connects before it returns: the count is 1 without pumping, unlike the connection queued by
    // a load.
    Call(binding.Get(), "ConnectTo", {"mem:c", 2L});
    EXPECT_EQ(StoreLong("Connections", "mem:c"), 1);
    Store("mem:c", false);
    // `Visible` has been the bound property since the loop above, so storing false at the location
    // hides the picture.
    EXPECT_FALSE(Get(Get(control(), "PictureFace").Object(), "Visible").Bool());

    // Another binding, named after the first free number.
    const ComPtr<IDispatch> bindings = AsObject(Get(control(), "RkBindings"));
    const ComPtr<IDispatch> added = AsObject(Call(bindings.Get(), "Add"));
    EXPECT_EQ(Get(added.Get(), "Name").Text(), "Binding-1") << "the first binding was renamed";
    EXPECT_EQ(Get(bindings.Get(), "Count").Long(), 2);
}

TEST_F(Bindings, BindObjectsPropertiesAndAccessModesAreChecked) {
    Load(OldBag({{"mem:a", "Color", 2}}));
    PumpMessages();
    const ComPtr<IDispatch> binding = Binding(1);
    // The first and third rows name properties that can't be bound at all. `FrameColor` fails
    // because of its mode alone, since it connects with mode 2 further down.
    struct Case {
        const char* property;
        long mode;
        const char* error;
    } cases[] = {
        {"NoSuchProperty", 2, "The specified property is not bindable or does not exist on the bound object."},
        {"FrameColor", 4, "The specified property can not be bound to using the selected access mode."},
        {"FillColor", 2, "The specified property is not bindable or does not exist on the bound object."},
    };
    // The control itself binds its current model, whose bindings reach the control's properties.
    Call(binding.Get(), "SetBindObject", {Variant(control())});
    for (const Case& c : cases) {
        Put(binding.Get(), "BindProperty", c.property);
        Put(binding.Get(), "AccessMode", c.mode);
        // Property and mode are set one after the other, and the pair is judged when the binding
        // connects, so the error is looked for here and not at the assignments.
        const CallResult result = Try(binding.Get(), "Connect");
        EXPECT_EQ(result.scode, static_cast<SCODE>(0x800A017C)) << c.property;
        EXPECT_EQ(result.description, c.error) << c.property;
    }
    Put(binding.Get(), "BindProperty", "FrameColor");
    Put(binding.Get(), "AccessMode", 2L);
    Call(binding.Get(), "ConnectTo", {"mem:frame", 2L});
    Store("mem:frame", 0x0A0B0CL);
    EXPECT_EQ(Get(control(), "FrameColor").Long(), 0x0A0B0C);

    // A second control of the same class offers an object of the right kind but with another
    // owner, which the binding must refuse.
    Container other;
    other.Embed(kProgId);
    const CallResult foreign = Try(binding.Get(), "SetBindObject", {Variant(other.Dispatch())});
    EXPECT_EQ(foreign.scode, static_cast<SCODE>(0x800A017C));
    EXPECT_EQ(foreign.description, "The object specified is not bindable or is not part of the control.");
    other.Close();
}

TEST_F(Bindings, DataOfAnotherVersionHasNoBindings) {
    PropertyBag* bag = OldBag({{"mem:a", "Color", 2}});
    // Overwrites the version that OldBag wrote and leaves the rest as it was, so the version
    // number is the sole difference from a bag that loads.
    Set(bag, L"_Version", static_cast<long>(0x30001));
    // Not a layout of that version: the load fails, and the control has the default model.
    EXPECT_EQ(container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(bag, nullptr), STG_E_READFAULT);
    // This load is expected to fail, so the test calls the interface itself instead of the Load
    // helper and has to give up the bag's reference on its own.
    bag->Release();
    PumpMessages();
    // Having no bindings shows as an object value that holds null, not as an empty value, so a
    // script can compare it with Nothing.
    EXPECT_EQ(Get(control(), "RkBindings").Type(), VT_DISPATCH);
    EXPECT_FALSE(Get(control(), "RkBindings").Object());
    EXPECT_EQ(StoreLong("Connections", "mem:a"), 0);

    // Saving never writes bindings.
    Load(OldBag({{"mem:a", "Color", 2}}));
    auto* saved = new PropertyBag();
    ComPtr<IPersistPropertyBag> persist = container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag);
    // The first TRUE clears the dirty state, the second asks for every property, including those
    // at their defaults, so a missing key can't be put down to a skipped default.
    ASSERT_EQ(S_OK, persist->Save(saved, TRUE, TRUE));
    // `Bindings_1` is the key under which OldBag lists the bindings of the frame, object 1.
    EXPECT_FALSE(saved->Has(L"Bindings_1"));
    saved->Release();
}

TEST_F(Bindings, TheProductsControlsAnswerToTheBindingsByName) {
    for (const char* progId : {"RkTavoControlsLib.RkTavoViewer.1", "RkTavoControlsLib.RkTavo.1"}) {
        Container product;
        product.Embed(progId);
        // The number is part of the interface: callers that were bound to the id instead of the
        // name depend on it staying 277.
        EXPECT_EQ(DispidOf(product.Dispatch(), "RkBindings"), 277) << progId;
        const Variant bindings = Get(product.Dispatch(), "RkBindings");
        EXPECT_EQ(bindings.Type(), VT_DISPATCH) << progId;
        EXPECT_FALSE(bindings.Object()) << "new controls have no bindings";
        product.Close();
    }
}

TEST_F(Bindings, ALinkedPictureDownloadsOnLoadAndItsURLCanBeBound) {
    // The two files differ in width, 12 and 30, so `PictureWidth` alone tells which of them is
    // showing.
    const std::wstring first = WriteBitmap(L"binding_first.bmp", 12, 7, RGB(200, 30, 30));
    const std::wstring second = WriteBitmap(L"binding_second.bmp", 30, 5, RGB(30, 200, 30));
    Load(OldBag({{"mem:url", "URL", 2}}, FileUrl(first)));
    // The download finishes at a time of its own, so the test polls: at most 200 rounds of about
    // 20 ms, roughly four seconds, ending as soon as a width appears.
    for (int i = 0; i < 200 && Get(control(), "PictureWidth").Long() == 0; ++i) PumpFor(20);
    EXPECT_EQ(Get(control(), "PictureWidth").Long(), 12);
    PumpFor(100);
    EXPECT_EQ(Get(control(), "DataPaths").Long(), 0) << "a finished download is let go";
    // Complete once the picture is there (a file may arrive before the load is over).
    long state = -1;
    // Later events overwrite earlier ones, so `state` ends as the last one reported; -1 would mean
    // that no such event came.
    for (const EventSink::Event& event : sink->events)
        if (event.dispid == DISPID_READYSTATECHANGE) state = event.arguments[0].Long();
    EXPECT_EQ(state, READYSTATE_COMPLETE);

    Store("mem:url", FileUrl(second).c_str());
    EXPECT_EQ(Get(control(), "PictureURL").Text(), FileUrl(second));
    Call(Get(control(), "PictureFace").Object(), "Reload");
    // Waits for 30 itself, because the first picture's 12 may still be showing and a test for a
    // non-zero width could end at once.
    for (int i = 0; i < 200 && Get(control(), "PictureWidth").Long() != 30; ++i) PumpFor(20);
    EXPECT_EQ(Get(control(), "PictureWidth").Long(), 30);

    // A URL that no download can open is read as a file.
    Store("mem:url", std::string(first.begin(), first.end()).c_str());
    Call(Get(control(), "PictureFace").Object(), "Reload");
    PumpFor(100);
    // The width returns from 30 to 12, which proves that the plain path was read and the second
    // picture replaced.
    EXPECT_EQ(Get(control(), "PictureWidth").Long(), 12);
    DeleteFileW(first.c_str());
    DeleteFileW(second.c_str());
}

TEST_F(Bindings, ThePictureFaceAppliesOnlyToPicturesAndReportsThroughItsInterface) {
    // Without bindings OldBag numbers the picture 4 and its image 5, not 5 and 6, and points
    // `Picture_1` at 4.
    Load(OldBag({}));
    const ComPtr<IDispatch> face = AsObject(Get(control(), "PictureFace"));
    const ComPtr<IDispatch> again = AsObject(Get(control(), "PictureFace"));
    EXPECT_EQ(face.Get(), again.Get());
    ComPtr<ITypeInfo> type;
    EXPECT_NE(S_OK, face->GetTypeInfo(0, 0, type.Put())) << "the type library does not describe the face";
    Put(face.Get(), "AnimateRows", 2L);
    Put(face.Get(), "AnimateColumns", 3L);
    EXPECT_EQ(Get(face.Get(), "AnimateRows").Long(), 2);
    EXPECT_EQ(Get(face.Get(), "BlinkInterval").Long(), 0);
    Put(face.Get(), "BlinkInterval", 200L);
    // The value is rounded up: 200 becomes 300, although 150 would be nearer.
    EXPECT_EQ(Get(face.Get(), "BlinkInterval").Long(), 300) << "in steps of 150 ms";

    ComPtr<IRkImageDisp> custom;
    ASSERT_EQ(S_OK, face->QueryInterface(kImageInterface, reinterpret_cast<void**>(custom.Put())));
    long rows = 0;
    EXPECT_EQ(S_OK, custom->get_AnimateRows(&rows));
    EXPECT_EQ(rows, 2);
    // Custom interface calls return a plain E_FAIL and leave the text in the thread's error
    // information. It has to be read before another failing call replaces it.
    EXPECT_EQ(E_FAIL, custom->put_AnimateRows(0));
    EXPECT_EQ(ThreadErrorDescription(), L"Value must be positive.");
    EXPECT_EQ(S_OK, custom->get_AnimateRows(&rows));
    EXPECT_EQ(rows, 2);
}

// Takes the connection class out of the registry and puts it back at the end. The store was
// created in SetUp, before the class goes, and isn't needed again until TearDown.
TEST_F(Bindings, WithoutTheComponentTheControlLoadsAndConnectRaises) {
    // The stand-in's connection class, as if the component were not installed.
    constexpr const char* kConnectionKey = "CLSID\\{7B44A8FB-56C2-47FA-8D9B-038F0D76839E}";
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteTreeA(HKEY_CLASSES_ROOT, kConnectionKey));
    Load(OldBag({{"mem:a", "Color", 2}}));
    PumpMessages();
    // The queued connection has failed by now without disturbing the control; the reason is
    // reported when `Connect` is called explicitly.
    EXPECT_EQ(Try(control(), "PictureColor").hr, S_OK) << "the control works";
    const CallResult result = Try(Binding(1).Get(), "Connect");
    EXPECT_EQ(result.scode, static_cast<SCODE>(0x800A017C));
    EXPECT_EQ(result.description,
              "Could not load Wirevane resource.  Check to make sure that the Wirevane ActiveX control (rkwv.ocx) "
              "is present and registered on your system.");
    // Registering the module again restores the deleted key for the tests that follow. The checks
    // above use EXPECT so that a failure there still reaches this step.
    auto registerServer =
        reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(GetProcAddress(TestModule(), "DllRegisterServer"));
    ASSERT_TRUE(registerServer);
    EXPECT_EQ(S_OK, registerServer());
}

TEST_F(Bindings, AControlAskedForSafeObjectsConnectsOnlyToASafeComponent) {
    Load(OldBag({{"mem:a", "Color", 2, 0, true, kPicture, -1}}));
    // Not connected yet: the load's connection waits in the message queue.
    ComPtr<IObjectSafety> safety = container.Query<IObjectSafety>(IID_IObjectSafety);
    // 3 joins the flags for untrusted callers (1) and untrusted data (2), given once as the mask
    // of options to change and once as their new values.
    ASSERT_EQ(S_OK, safety->SetInterfaceSafetyOptions(IID_IDispatch, 3, 3));
    Put(store.Get(), "RefuseSafety", true);
    PumpMessages();
    EXPECT_EQ(StoreLong("Connections", "mem:a"), 0);
    const CallResult refused = Try(Binding(1).Get(), "Connect");
    EXPECT_EQ(refused.scode, static_cast<SCODE>(0x800A017C));
    // Searching backwards from position 0 can match just at the start, so a result of 0 means that
    // the description begins with this text.
    EXPECT_EQ(refused.description.rfind("The RkBindings feature is not available directly within a web page", 0), 0u)
        << refused.description;
    Put(store.Get(), "RefuseSafety", false);
    // The control still demands safe objects; the component's answer is what changed. A refused
    // binding can thus connect later without a new load.
    Call(Binding(1).Get(), "Connect");
    EXPECT_EQ(StoreLong("Connections", "mem:a"), 1);
}

TEST_F(Bindings, TheVtableInterfacesReportErrorsAsErrorInformation) {
    Load(OldBag({{"mem:a", "Color", 2}}));
    // No messages have been pumped, so the binding isn't connected yet; its settings can be read
    // straight after the load.
    const ComPtr<IDispatch> binding = Binding(1);
    ComPtr<IRkBindingHolder> vtable;
    ASSERT_EQ(S_OK, binding->QueryInterface(kBindingInterface, reinterpret_cast<void**>(vtable.Put())));
    BSTR url = nullptr;
    long mode = 0;
    EXPECT_EQ(S_OK, vtable->get_AccessMode(&mode));
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(S_OK, vtable->get_URL(&url));
    EXPECT_STREQ(url, L"mem:a");
    SysFreeString(url);
    // The same refusal gave 0x800A0005 through IDispatch; a vtable caller gets E_FAIL and finds
    // the text in the error information.
    EXPECT_EQ(E_FAIL, vtable->put_TimerInterval(-5));
    EXPECT_EQ(ThreadErrorDescription(), L"Value must be non-negative.");

    ComPtr<IRkBindingSelectText> select;
    ASSERT_EQ(S_OK, binding->QueryInterface(kSelectTextInterface, reinterpret_cast<void**>(select.Put())));
    // Starts at 7, neither true nor false, so that the 1 checked below must have been written by
    // the call.
    BYTE chosen = 7;
    EXPECT_EQ(S_OK, select->SelectURL("mem:picked", "", 0, "", &chosen));
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(Get(binding.Get(), "URL").Text(), "mem:picked");
}

TEST_F(Bindings, ReleasingWithWorkPendingIsSafe) {
    const std::wstring picture = WriteBitmap(L"binding_pending.bmp", 8, 8, RGB(1, 2, 3));
    // The connection, a deferred update and the download are all waiting when the control goes.
    // A server that is not there keeps the download waiting for a moment.
    Load(OldBag({{"mem:shared", "Color", 4}, {"mem:shared", "BlinkInterval", 2}}, "http://127.0.0.1:9/picture.bmp"));
    // One download is under way: nothing has been pumped, and the address doesn't deliver a
    // picture.
    EXPECT_EQ(Get(control(), "DataPaths").Long(), 1);
    long state = -1;
    for (const EventSink::Event& event : sink->events)
        if (event.dispid == DISPID_READYSTATECHANGE) state = event.arguments[0].Long();
    EXPECT_EQ(state, READYSTATE_INTERACTIVE) << "while the picture downloads";
    sink->Disconnect();  // it holds the control
    container.Close();
    // Gives messages and timers left over from the closed control time to run; the count then
    // shows that none of them made a connection.
    PumpFor(200);
    EXPECT_EQ(StoreLong("Connections", "mem:shared"), 0);

    Container second;
    second.Embed(kProgId, false);
    ComPtr<IPersistPropertyBag> persist = second.Query<IPersistPropertyBag>(IID_IPersistPropertyBag);
    PropertyBag* bag = OldBag({{"mem:shared", "Color", 4}, {"mem:shared", "BlinkInterval", 2}}, FileUrl(picture));
    ASSERT_EQ(S_OK, persist->Load(bag, nullptr));
    bag->Release();
    // In this second round the connections are made first, so the close meets live connections and
    // a deferred update, whereas the first round closed before connecting.
    PumpMessages();
    Put(second.Dispatch(), "PictureColor", 450L);  // leaves an update waiting
    // This pointer holds a reference to the control, which would otherwise outlive the close.
    persist.Reset();
    second.Close();
    PumpFor(200);
    EXPECT_EQ(StoreLong("Connections", "mem:shared"), 0);
    DeleteFileW(picture.c_str());
    Call(store.Get(), "Clear");
    store.Reset();
    // A COM module reports S_OK once none of its objects are left, so the store is released first
    // and both controls must be completely gone.
    EXPECT_EQ(CanUnloadNow(TestModule()), S_OK);
    // TearDown clears the store through this member, so it needs an object again.
    store = Create("RkWvLib.RkStore.1");
}

}  // namespace
