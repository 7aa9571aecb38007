// The acquisition control's property pages on the simulated boards: edits reach the run-time task
// and, at Apply, the control; the device page describes each board and says when there is none.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>

#include <commctrl.h>
#include <prsht.h>

#include "tests/acquisition/acquisition_fixture.h"
#include "tests/support/pictures.h"
#include "tests/support/properties.h"
#include "tests/support/property_bag.h"

using namespace test;
using namespace acquisition_test;

namespace {

enum : int { kInterface = 209, kChannel = 210 };
enum : int { kTop = 215, kLeft = 216, kHeight = 217, kWidth = 218, kFrameMode = 221, kFieldMode = 222 };
enum : int { kEvent = 211, kInterval = 212, kImageCount = 242, kTimeout = 281, kUnit = 241 };
enum : int { kNoDevice = 338 };
const CLSID kTavoGeneralPageClsid = {0x8655EE94, 0xD864, 0x11D0, {0xB5, 0x21, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const CLSID kTavoSizePageClsid = {0xAD7CB3F0, 0x4A20, 0x11D1, {0xB6, 0x06, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const CLSID kTavoAcquisitionPageClsid = {0x549E2950, 0x7721, 0x11D1, {0xB6, 0x2F, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const CLSID kTavoAttributesPageClsid = {0x1116E510, 0x4B16, 0x11D1, {0xB6, 0x06, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
enum : int { kSnapNone = 280, kSnapComposite = 282, kBrightness = 227, kAverageCount = 226, kAdvanced = 294 };
enum : int { kContrast = 228 };
const CLSID kTavoDevicePageClsid = {0x8D9F2887, 0x42D9, 0x44AB, {0xBB, 0xB8, 0xA6, 0xB1, 0xB6, 0xC8, 0x5F, 0x6C}};

const CLSID kTavoSignalIoPageClsid = {0x70BFA217, 0xA772, 0x11D3, {0x82, 0x1A, 0x00, 0xC0, 0x4F, 0x6B, 0x8C, 0xEB}};
enum : int { kSignalAdd = 368, kSignalLine = 310, kSignalAction = 304, kPulseAdd = 366, kPulseName = 302 };
enum : int { kPulseSource = 307, kPulseLineNumber = 309, kSignalList = 406, kSignalPolarity = 301, kSignalDest = 324 };
enum : int { kPulseList = 403, kPulseDel = 367, kPulseUp = 297, kPulseDown = 298 };
enum : int { kSignalDel = 369, kSignalUp = 299, kSignalDown = 300, kPulseDelay = 303, kPulseWidth = 305 };
// The simulated boards, then an interface with no board behind it.
constexpr const char* kInterfaces[] = {"img0", "img1", "img2", "img3", "img4", "img9"};
enum : long { kExternal = 0, kSyncBus = 1, kIsoIn = 2, kIsoOut = 3 };
enum : long { kNoAction = 0, kAsserted = 5, kRoute = 15 };

// Selects a line of a page's list box as a click does.
void SelectListLine(PageHost& page, int id, int line) {
    SendMessageA(page.Item(id), LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    SendMessageA(page.Window(), WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(page.Item(id)));
}

ComPtr<IDispatch> AddSignal(IDispatch* signals, long line, long number, long action) {
    ComPtr<IDispatch> signal = AsObject(Call(signals, "Add"));
    Put(signal.Get(), "Line", line);
    Put(signal.Get(), "LineNumber", number);
    Put(signal.Get(), "Action", action);
    return signal;
}

// Properties that move by themselves, or that a page never edits but reading them opens the board.
const std::vector<std::string> kMoving = {
    "FrameCount", "LostFrames", "LastValidFrame", "LastValidImage", "AcquisitionInProgress", "SessionID"};

class AcquisitionPages : public AcquisitionTest {
  protected:
    // The control on an interface, with no signals: its signal collection.
    ComPtr<IDispatch> NoSignalsOn(const char* name) {
        Put(control(), "Interface", name);
        ComPtr<IDispatch> signals = AsObject(Get(control(), "Signals"));
        Call(signals.Get(), "RemoveAll");
        return signals;
    }
};

TEST_F(AcquisitionPages, TheTimeoutShowsInTheLargestWholeUnit) {
    struct Case {
        long milliseconds;
        const char *value, *unit;
    };
    for (const Case c :
         {Case{120000, "2", "min"}, Case{1500, "1500", "msec"}, Case{60000, "1", "min"}, Case{59000, "59", "sec"}}) {
        Put(control(), "FrameTimeout", c.milliseconds);
        PageHost page(kTavoAcquisitionPageClsid, {container.Object()});
        EXPECT_EQ(page.Text(kTimeout), c.value) << c.milliseconds;
        EXPECT_EQ(page.Text(kUnit), c.unit) << c.milliseconds;
    }
}

TEST_F(AcquisitionPages, SizePageAppliesTheRegionAndTheCaptureMode) {
    PageHost page(kTavoSizePageClsid, {container.Object()});
    page.SetText(kTop, "12");
    page.SetText(kLeft, "x");  // no number: 0
    page.Click(kFieldMode);
    EXPECT_TRUE(page.IsDirty());
    EXPECT_EQ(Get(control(), "ROITop").Long(), 0);
    EXPECT_EQ(page.Apply(), S_OK);
    EXPECT_EQ(Get(control(), "ROITop").Long(), 12);
    EXPECT_EQ(Get(control(), "ROILeft").Long(), 0);
    EXPECT_EQ(Get(control(), "FrameFieldMode").Long(), 0);
}

// A page field takes what its property takes: a value the property refuses fails the Apply, is shown to
// the user in a message box, and leaves the control as it was.
TEST_F(AcquisitionPages, PageFieldsRefuseWhatTheirPropertiesRefuse) {
    static std::vector<std::string> shown;
    shown.clear();
    const UINT_PTR timer = SetThreadTimer(50, [](UINT_PTR) {
        HWND box = FindThreadDialog([](HWND window) {
            char caption[32] = {};
            GetWindowTextA(window, caption, sizeof caption);
            return std::string(caption) == "Error";
        });
        if (!box) return;
        char text[256] = {};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the message box's text
        shown.push_back(text);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
    struct Case {
        CLSID page;
        int field;
        const char* text;
        const char* property;
    };
    int tried = 0;
    for (const Case& c :
         {Case{kTavoSizePageClsid, kHeight, "0", "ROIHeight"}, Case{kTavoSizePageClsid, kWidth, "0", "ROIWidth"},
          Case{kTavoSizePageClsid, kTop, "-1", "ROITop"}, Case{kTavoGeneralPageClsid, kChannel, "-1", "Channel"},
          Case{kTavoAcquisitionPageClsid, kInterval, "0", "ImagesPerEvent"},
          Case{kTavoAcquisitionPageClsid, kTimeout, "0", "FrameTimeout"}}) {
        // Whether the control raises its errors or returns them, a refusal is the user's to see.
        Put(control(), "ExceptionOnError", ++tried % 2 == 0);
        const PropertyValues before = ReadProperties(control(), kMoving);
        {
            PageHost page(c.page, {container.Object()});
            page.SetText(c.field, c.text);
            const size_t boxes = shown.size();
            EXPECT_NE(page.Apply(), S_OK) << c.property;
            EXPECT_FALSE(LastErrorDescription().empty()) << c.property;
            ASSERT_EQ(shown.size(), boxes + 1) << c.property;
            EXPECT_FALSE(shown.back().empty()) << c.property;
        }
        EXPECT_EQ(Changes(before, ReadProperties(control(), kMoving)), std::vector<std::string>{}) << c.property;
    }
    KillTimer(nullptr, timer);
    ASSERT_EQ(hvtavouSimSetTiming(kBoard, kTavoTimingFreeRunning, 200), 0);
    EXPECT_EQ(Call(control(), "AcquireImage").Long(), 0);
    ComPtr<IDispatch> image = AsObject(Call(AsObject(Get(control(), "Images")).Get(), "Item", {1L}));
    EXPECT_EQ(Get(image.Get(), "Width").Long(), 640);
    EXPECT_EQ(Get(image.Get(), "Height").Long(), 480);
}

// Types a name into the interface combo box, which tells its page as typing does.
void TypeInterface(PageHost& page, const char* name) {
    page.SetText(kInterface, name);
    SendMessageA(page.Window(), WM_COMMAND, MAKEWPARAM(kInterface, CBN_EDITCHANGE),
                 reinterpret_cast<LPARAM>(page.Item(kInterface)));
    PumpMessages();
}

// What the control read from its board stays when a page applies: an edit on the size page and a trip
// of the interface to another board and back change only what the user chose.
TEST_F(AcquisitionPages, ApplyKeepsWhatTheControlReadFromItsBoard) {
    ASSERT_TRUE(Get(control(), "IsCalibrated").Bool());
    ASSERT_EQ(Get(control(), "OnboardRAMSize").Long(), 16777216);
    const PropertyValues before = ReadProperties(control(), kMoving);
    {
        PageHost page(kTavoSizePageClsid, {container.Object()});
        page.SetText(kWidth, "320");
        EXPECT_EQ(page.Apply(), S_OK);
    }
    EXPECT_EQ(Changes(before, ReadProperties(control(), kMoving)), std::vector<std::string>{"ROIWidth: 640 -> 320"});
    Put(control(), "ROIWidth", 640L);
    {
        PageHost page(kTavoGeneralPageClsid, {container.Object()});
        TypeInterface(page, "img4");
        EXPECT_EQ(page.Apply(), S_OK);
        EXPECT_EQ(Get(control(), "Interface").Text(), "img4");
        TypeInterface(page, "img0");
        EXPECT_EQ(page.Apply(), S_OK);
    }
    EXPECT_EQ(Changes(before, ReadProperties(control(), kMoving)), std::vector<std::string>{});
}

// How a page stops being shown for a while: the frame shows another page, or the window that holds the
// page is hidden long enough for the page's visibility check to notice.
enum class Away { kNone, kFrame, kContainer };

void GoAwayAndBack(PageHost& page, Away away) {
    if (away == Away::kFrame) {
        page.Show(false);
        page.Show(true);
    } else if (away == Away::kContainer) {
        HWND holder = GetParent(page.Window());
        ShowWindow(holder, SW_HIDE);
        const DWORD until = GetTickCount() + 450;
        while (GetTickCount() < until) PumpMessages(), Sleep(20);
        ShowWindow(holder, SW_SHOWNA);
        PumpMessages();
    }
}

// Each control of each page, typed, taken away and back, applied: the control's properties are what they
// were but for what was typed; the same edit cancelled changes nothing.
TEST_F(AcquisitionPages, EveryPageControlChangesItsPropertyAndNothingElse) {
    Put(control(), "Interface", "img2");  // a board with snap colour: the attributes page is enabled
    using Case = test::PageEdit;
    const std::vector<Case> cases = {
        {kTavoGeneralPageClsid, "channel", [](PageHost& p) { p.SetText(kChannel, "1"); }, {"Channel"}},
        {kTavoSizePageClsid, "top", [](PageHost& p) { p.SetText(kTop, "4"); }, {"ROITop"}},
        {kTavoSizePageClsid, "left", [](PageHost& p) { p.SetText(kLeft, "6"); }, {"ROILeft"}},
        {kTavoSizePageClsid, "height", [](PageHost& p) { p.SetText(kHeight, "100"); }, {"ROIHeight"}},
        {kTavoSizePageClsid, "width", [](PageHost& p) { p.SetText(kWidth, "200"); }, {"ROIWidth"}},
        {kTavoSizePageClsid,
         "horizontal scale",
         [](PageHost& p) { p.SelectByText(219, "Divide by 2"); },
         {"HScaleMode"}},
        {kTavoSizePageClsid, "vertical scale", [](PageHost& p) { p.SelectByText(220, "Divide by 4"); }, {"VScaleMode"}},
        {kTavoSizePageClsid, "field mode", [](PageHost& p) { p.Click(kFieldMode); }, {"FrameFieldMode"}},
        {kTavoAcquisitionPageClsid,
         "acquisition type",
         [](PageHost& p) { p.SelectByText(292, "Continuous"); },
         {"AcquisitionType", "StopCondition"}},
        {kTavoAcquisitionPageClsid, "event", [](PageHost& p) { p.Click(kEvent); }, {"AcquiredImageEnabled"}},
        {kTavoAcquisitionPageClsid, "interval", [](PageHost& p) { p.SetText(kInterval, "3"); }, {"ImagesPerEvent"}},
        {kTavoAcquisitionPageClsid,
         "timeout",
         [](PageHost& p) { p.SetText(kTimeout, "7"), p.SelectByText(kUnit, "sec"); },
         {"FrameTimeout"}},
        {kTavoAttributesPageClsid,
         "snap colour",
         [](PageHost& p) { p.Click(kSnapComposite); },
         {"SnapColorMode", "ColorMode", "Color.SnapColorMode"}},
        {kTavoAttributesPageClsid,
         "average count",
         [](PageHost& p) { p.SetText(kAverageCount, "3"); },
         {"ColorAverageCount", "Color.AverageCount"}},
        {kTavoAttributesPageClsid,
         "image representation",
         [](PageHost& p) { p.SelectByText(230, "Lum 8"); },
         {"ImageRep", "ColorImageRep"}},
    };
    for (const Case& c : cases) {
        // The first case of each page is hidden by its container as well.
        const bool first = &c == &cases.front() || std::memcmp(&c.page, &(&c)[-1].page, sizeof c.page) != 0;
        for (const Away away : {Away::kFrame, first ? Away::kContainer : Away::kNone}) {
            if (away == Away::kNone) continue;
            SCOPED_TRACE(std::string(c.what) +
                         (away == Away::kFrame ? ", hidden by the frame" : ", hidden by the container"));
            const PropertyValues before = ReadProperties(control(), kMoving);
            PropertyValues typed;
            {
                PageHost page(c.page, {container.Object()});
                c.edit(page);
                GoAwayAndBack(page, away);
                EXPECT_TRUE(page.IsDirty());
                EXPECT_EQ(page.Apply(), S_OK);
                typed = ReadProperties(control(), kMoving);
            }
            std::vector<std::string> unexpected;
            bool changed = false;
            for (const std::string& change : Changes(before, typed)) {
                const bool wanted = std::any_of(c.changed.begin(), c.changed.end(),
                                                [&](const char* name) { return change.rfind(name, 0) == 0; });
                changed = changed || wanted;
                if (!wanted) unexpected.push_back(change);
            }
            EXPECT_EQ(unexpected, std::vector<std::string>{});
            EXPECT_TRUE(changed) << "the edit did not arrive";
            {
                PageHost page(c.page, {container.Object()});
                c.edit(page);
                GoAwayAndBack(page, away);
            }
            EXPECT_EQ(Changes(typed, ReadProperties(control(), kMoving)), std::vector<std::string>{});
            Recreate();
            Put(control(), "Interface", "img2");
        }
    }
}

// Pages that edit nothing change nothing: the device page and the About pages of the acquisition and
// the vision control, shown, hidden and shown again, and closed.
TEST_F(AcquisitionPages, PagesThatEditNothingChangeNothing) {
    const CLSID about = {0x08A7C3C2, 0xD860, 0x11D0, {0xB5, 0x21, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
    const CLSID simpleAbout = {0x08A7C3C3, 0xD860, 0x11D0, {0xB5, 0x21, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
    test::Container vision;
    vision.Embed("RkTavoControlsLib.RkTavoVision.1");
    struct Case {
        CLSID page;
        test::Container* control;
    };
    for (const Case& c :
         {Case{kTavoDevicePageClsid, &container}, Case{about, &container}, Case{simpleAbout, &vision}}) {
        const PropertyValues before = ReadProperties(c.control->Dispatch(), kMoving);
        {
            PageHost page(c.page, {c.control->Object()});
            GoAwayAndBack(page, Away::kFrame);
            EXPECT_FALSE(page.IsDirty());
            EXPECT_EQ(page.Apply(), S_OK);
        }
        EXPECT_EQ(Changes(before, ReadProperties(c.control->Dispatch(), kMoving)), std::vector<std::string>{});
    }
    vision.Close();
}

// The signal page writes each edit at once: a value that a setter refuses is shown when it is typed,
// and the pulse keeps the value in force.
TEST_F(AcquisitionPages, SignalPageShowsARefusedValueWhenItIsTyped) {
    ShownErrors shown;
    ComPtr<IDispatch> pulses = AsObject(Get(control(), "Pulses"));
    Call(pulses.Get(), "RemoveAll");
    Call(pulses.Get(), "Add");
    pulses.Reset();
    // A setter's refusal is the user's to see whether the control raises its errors or returns them.
    for (const bool raises : {true, false}) {
        SCOPED_TRACE(raises ? "ExceptionOnError" : "errors returned");
        Put(control(), "ExceptionOnError", raises);
        const PropertyValues before = ReadProperties(control(), kMoving);
        {
            PageHost page(kTavoSignalIoPageClsid, {container.Object()});
            SelectListLine(page, kPulseList, 0);
            shown.Take();
            for (const int field : {kPulseDelay, kPulseWidth}) {
                page.SetText(field, "-1");
                const std::vector<std::string> boxes = shown.Take();
                ASSERT_EQ(boxes.size(), 1u) << field;
                EXPECT_EQ(boxes[0], "Value must be non-negative.");
            }
            EXPECT_EQ(page.Apply(), S_OK);
        }
        EXPECT_EQ(Changes(before, ReadProperties(control(), kMoving)), std::vector<std::string>{});
    }
}

// A stream cut short does not load as a control with every value at its default: the load fails.
TEST_F(AcquisitionPages, AStreamCutShortFailsTheLoad) {
    Put(control(), "ROIWidth", 320L);
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()), S_OK);
    ASSERT_EQ(container.Query<IPersistStreamInit>(IID_IPersistStreamInit)->Save(stream.Get(), TRUE), S_OK);
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    const ULONG half = static_cast<ULONG>(stat.cbSize.QuadPart / 2);
    std::vector<char> bytes(half);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    stream->Read(bytes.data(), half, &read);
    ComPtr<IStream> cut;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, cut.Put()), S_OK);
    cut->Write(bytes.data(), read, nullptr);
    cut->Seek(start, STREAM_SEEK_SET, nullptr);
    // A control made for the load: it has no model to fire events with until the default one is in.
    test::Container other;
    other.Embed(kProgId, false);
    auto* events = new test::EventSink(kEventsIid);
    events->Connect(other.Object());
    EXPECT_EQ(other.Query<IPersistStreamInit>(IID_IPersistStreamInit)->Load(cut.Get()), STG_E_READFAULT);
    EXPECT_EQ(events->Count(DISPID_ERROREVENT), 1u);
    EXPECT_EQ(Get(other.Dispatch(), "ROIWidth").Long(), 640);
    events->Disconnect();
    events->Release();
    other.Close();
}

TEST_F(AcquisitionPages, AcquisitionPageKeepsTheImagesWhenTheirCountStays) {
    ComPtr<IDispatch> images = AsObject(Get(control(), "Images"));
    Put(AsObject(Get(images.Get(), "Item", {1})).Get(), "SkipCount", 3L);
    const long count = Get(images.Get(), "Count").Long();
    images.Reset();
    {
        PageHost page(kTavoAcquisitionPageClsid, {container.Object()});
        EXPECT_EQ(page.Text(kImageCount), std::to_string(count));
        page.Click(kEvent);  // unchecked now: the interval greys at once
        EXPECT_FALSE(IsWindowEnabled(page.Item(kInterval)));
        page.SetText(kTimeout, "3");
        page.SelectByText(kUnit, "sec");
        EXPECT_EQ(page.Apply(), S_OK);
    }
    EXPECT_EQ(Get(control(), "FrameTimeout").Long(), 3000);
    EXPECT_FALSE(Get(control(), "AcquiredImageEnabled").Bool());
    images = AsObject(Get(control(), "Images"));
    ASSERT_EQ(Get(images.Get(), "Count").Long(), count);
    EXPECT_EQ(Get(AsObject(Get(images.Get(), "Item", {1})).Get(), "SkipCount").Long(), 3) << "the image was kept";
    {
        PageHost page(kTavoAcquisitionPageClsid, {container.Object()});
        page.SetText(kImageCount, std::to_string(count + 2).c_str());
        EXPECT_EQ(page.Apply(), S_OK);
    }
    EXPECT_EQ(Get(AsObject(Get(control(), "Images")).Get(), "Count").Long(), count + 2);
}

TEST_F(AcquisitionPages, GeneralPageListsTheBoardsAndSetsTheInterface) {
    PageHost page(kTavoGeneralPageClsid, {container.Object()});
    EXPECT_EQ(page.Text(kInterface), kBoard);
    EXPECT_GE(SendMessageA(page.Item(kInterface), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>("img3::1")),
              0);
    page.SetText(kInterface, "img1");
    page.SetText(kChannel, "0");
    EXPECT_EQ(page.Apply(), S_OK);
    EXPECT_EQ(Get(control(), "Interface").Text(), "img1");
}

TEST_F(AcquisitionPages, DevicePageDescribesEachBoardAndSaysWhenThereIsNone) {
    struct Case {
        const char* board;
        bool device;
    };
    for (const Case c : {Case{"img0", true}, Case{"img1", true}, Case{"img4", true}, Case{"img9", false}}) {
        Put(control(), "Interface", c.board);
        PageHost page(kTavoDevicePageClsid, {container.Object()});
        EXPECT_EQ(IsWindowVisible(page.Item(kNoDevice)) != 0, !c.device) << c.board;
        if (!c.device) {
            EXPECT_NE(page.Text(kNoDevice).find(c.board), std::string::npos);
        } else {
            EXPECT_EQ(page.Text(333), "Type :") << c.board;
        }
        if (std::string(c.board) == "img0") {
            EXPECT_EQ(page.Text(345), "12 MHz") << "the pixel clock of 12272727 Hz";
            EXPECT_EQ(page.Text(348), "16 MBytes");
        }
        EXPECT_FALSE(page.IsDirty());
    }
}

TEST_F(AcquisitionPages, AttributesFollowWhatTheBoardCanDo) {
    {
        // A monochrome board without snap colour.
        PageHost page(kTavoAttributesPageClsid, {container.Object()});
        EXPECT_TRUE(page.IsChecked(kSnapNone));
        EXPECT_FALSE(IsWindowEnabled(page.Item(kAverageCount)));
        EXPECT_FALSE(IsWindowEnabled(page.Item(kBrightness)));
        EXPECT_FALSE(IsWindowEnabled(page.Item(kAdvanced)));
    }
    Put(control(), "Interface", "img2");
    PageHost page(kTavoAttributesPageClsid, {container.Object()});
    EXPECT_TRUE(IsWindowEnabled(page.Item(kAverageCount)));
    EXPECT_FALSE(IsWindowEnabled(page.Item(kBrightness)));
    page.Click(kSnapComposite);
    EXPECT_TRUE(IsWindowEnabled(page.Item(kBrightness)));
    EXPECT_EQ(page.Apply(), S_OK);
    EXPECT_EQ(Get(control(), "SnapColorMode").Long(), 2);
}

TEST_F(AcquisitionPages, AdvancedColourDialogClampsTheHueAndKeepsHalfDegrees) {
    Put(control(), "Interface", "img1");
    PageHost page(kTavoAttributesPageClsid, {container.Object()});
    static long slider;
    static std::string shown;
    slider = 0;
    shown.clear();
    const UINT_PTR timer = SetThreadTimer(200, [](UINT_PTR id) {
        HWND dialog = FindWindowA("#32770", "Advanced Color ");
        if (!dialog) return;
        KillTimer(nullptr, id);
        SetDlgItemTextA(dialog, 1304, "200");
        slider = static_cast<long>(SendDlgItemMessageA(dialog, 1303, TBM_GETPOS, 0, 0));
        char text[32] = {};
        GetDlgItemTextA(dialog, 1304, text, sizeof text);
        shown = text;
        SaveScreenshot(dialog, "advanced_color");
        SetDlgItemTextA(dialog, 1304, "12.5");
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    SendMessageA(page.Item(kAdvanced), BM_CLICK, 0, 0);
    KillTimer(nullptr, timer);
    EXPECT_EQ(slider, 360);
    EXPECT_EQ(shown, "180.0");
    // The dialog's OK changes the page's colour object: it is the page's apply that hands it on.
    EXPECT_TRUE(page.IsDirty());
    EXPECT_EQ(page.Apply(), S_OK);
    EXPECT_DOUBLE_EQ(Get(AsObject(Get(control(), "Color")).Get(), "HueOffsetAngle").Double(), 12.5);
}

TEST_F(AcquisitionPages, SignalPageEditsTheRunTimeSignalsAndPulsesUntilApply) {
    ComPtr<IDispatch> signals = AsObject(Get(control(), "Signals"));
    const long external = Get(signals.Get(), "NumExternalLines").Long();
    const long syncBus = Get(signals.Get(), "NumSyncBusLines").Long();
    ASSERT_GT(external, 0);
    ASSERT_GT(syncBus, 2);
    {
        PageHost page(kTavoSignalIoPageClsid, {container.Object()});
        page.Click(kPulseAdd);
        page.SetText(kPulseName, "Strobe");
        page.SelectByText(kPulseSource, "External Line");
        page.SetText(kPulseLineNumber, "99");  // beyond the last external line: the last one
        EXPECT_EQ(page.Text(kPulseLineNumber), std::to_string(external - 1));
        // The fields beside the lists are those of the list worked in last.
        EXPECT_TRUE(IsWindowVisible(page.Item(kPulseName)));
        EXPECT_FALSE(IsWindowVisible(page.Item(kSignalLine)));
        SaveScreenshot(page.Window(), "signal_page_pulse");
        page.Click(kSignalAdd);
        EXPECT_FALSE(IsWindowVisible(page.Item(kPulseName)));
        EXPECT_TRUE(IsWindowVisible(page.Item(kSignalLine)));
        // The lines of the interface in order, then the scaled encoder.
        HWND lines = page.Item(kSignalLine);
        EXPECT_EQ(SendMessageA(lines, CB_GETCOUNT, 0, 0), external + syncBus +
                                                              Get(signals.Get(), "NumIsoInLines").Long() +
                                                              Get(signals.Get(), "NumIsoOutLines").Long() + 1);
        page.SelectByText(kSignalLine, "SyncBus 2");
        // The renamed pulse is offered as an action, and choosing it makes the signal generate it.
        page.SelectByText(kSignalAction, "Strobe");
        SaveScreenshot(page.Window(), "signal_page_signal");
        EXPECT_TRUE(page.IsDirty());
        EXPECT_EQ(Get(signals.Get(), "Count").Long(), 0) << "the control is untouched before Apply";
        EXPECT_EQ(page.Apply(), S_OK);
    }
    signals = AsObject(Get(control(), "Signals"));
    ASSERT_EQ(Get(signals.Get(), "Count").Long(), 1);
    ComPtr<IDispatch> signal = AsObject(Get(signals.Get(), "Item", {1}));
    EXPECT_EQ(Get(signal.Get(), "Line").Long(), 1);
    EXPECT_EQ(Get(signal.Get(), "LineNumber").Long(), 2);
    EXPECT_EQ(Get(signal.Get(), "Action").Long(), 14);
    ComPtr<IDispatch> pulse = AsObject(Get(AsObject(Get(control(), "Pulses")).Get(), "Item", {1}));
    EXPECT_EQ(Get(pulse.Get(), "Name").Text(), "Strobe");
    EXPECT_EQ(Get(pulse.Get(), "SignalSource").Long(), 6);
    EXPECT_EQ(Get(pulse.Get(), "SignalLineNumber").Long(), external - 1);
}

// Four active SyncBus signals use up the bus: a fifth SyncBus signal cannot leave "None" until one of
// them does, while a signal on another kind of line still can.
TEST_F(AcquisitionPages, SignalPageKeepsAtMostFourSyncBusLinesInUse) {
    for (const char* name : kInterfaces) {
        SCOPED_TRACE(name);
        ComPtr<IDispatch> signals = NoSignalsOn(name);
        if (Get(signals.Get(), "NumSyncBusLines").Long() < 5) continue;
        for (long n = 0; n < 4; ++n) AddSignal(signals.Get(), kSyncBus, n, kAsserted);
        AddSignal(signals.Get(), kSyncBus, 4, kNoAction);
        AddSignal(signals.Get(), kExternal, 0, kNoAction);
        PageHost page(kTavoSignalIoPageClsid, {container.Object()});
        SelectListLine(page, kSignalList, 4);
        EXPECT_FALSE(IsWindowEnabled(page.Item(kSignalAction)));
        EXPECT_FALSE(IsWindowEnabled(page.Item(kSignalPolarity)));
        SelectListLine(page, kSignalList, 5);
        EXPECT_TRUE(IsWindowEnabled(page.Item(kSignalAction))) << "an external line is not on the bus";
        // One bus signal goes quiet: the fifth may take its place, and then the first may not come back.
        SelectListLine(page, kSignalList, 0);
        page.SelectByText(kSignalAction, "None");
        SelectListLine(page, kSignalList, 4);
        ASSERT_TRUE(IsWindowEnabled(page.Item(kSignalAction)));
        page.SelectByText(kSignalAction, "Asserted");
        EXPECT_TRUE(IsWindowEnabled(page.Item(kSignalPolarity)));
        SelectListLine(page, kSignalList, 0);
        EXPECT_FALSE(IsWindowEnabled(page.Item(kSignalAction)));
        // An active bus signal that moves to an external line frees its bus line as well.
        SelectListLine(page, kSignalList, 1);
        page.SelectByText(kSignalLine, "External 1");
        SelectListLine(page, kSignalList, 0);
        EXPECT_TRUE(IsWindowEnabled(page.Item(kSignalAction)));
        EXPECT_EQ(page.Apply(), S_OK);
        signals = AsObject(Get(control(), "Signals"));
        EXPECT_EQ(Get(AsObject(Get(signals.Get(), "Item", {1})).Get(), "Action").Long(), kNoAction);
        EXPECT_EQ(Get(AsObject(Get(signals.Get(), "Item", {2})).Get(), "Line").Long(), kExternal);
        EXPECT_EQ(Get(AsObject(Get(signals.Get(), "Item", {5})).Get(), "Action").Long(), kAsserted);
    }
}

// A line that an active signal drives or waits on is locked for the others until they move off it.
TEST_F(AcquisitionPages, SignalPageLocksALineThatAnActiveSignalUses) {
    for (const char* name : kInterfaces) {
        SCOPED_TRACE(name);
        ComPtr<IDispatch> signals = NoSignalsOn(name);
        if (Get(signals.Get(), "NumExternalLines").Long() < 2) continue;
        AddSignal(signals.Get(), kExternal, 0, kAsserted);
        AddSignal(signals.Get(), kExternal, 0, kNoAction);
        PageHost page(kTavoSignalIoPageClsid, {container.Object()});
        SelectListLine(page, kSignalList, 1);
        EXPECT_TRUE(IsWindowEnabled(page.Item(kSignalLine)));
        EXPECT_FALSE(IsWindowEnabled(page.Item(kSignalAction)));
        page.SelectByText(kSignalLine, "External 1");
        EXPECT_TRUE(IsWindowEnabled(page.Item(kSignalAction)));
        SelectListLine(page, kSignalList, 0);
        EXPECT_TRUE(IsWindowEnabled(page.Item(kSignalAction))) << "the active signal itself stays free";
    }
}

// A signal stored on a line that the interface does not have is reset when the page shows it: to the
// first external line with no action, and a route to an output that is not there likewise.
TEST_F(AcquisitionPages, SignalPageResetsALineThatTheBoardLacks) {
    for (const char* name : kInterfaces) {
        SCOPED_TRACE(name);
        ComPtr<IDispatch> signals = NoSignalsOn(name);
        const bool isoIn = Get(signals.Get(), "NumIsoInLines").Long() > 1;
        const bool isoOut = Get(signals.Get(), "NumIsoOutLines").Long() > 1;
        AddSignal(signals.Get(), kIsoIn, 1, kAsserted);
        ComPtr<IDispatch> route = AddSignal(signals.Get(), kExternal, 0, kRoute);
        Put(route.Get(), "DestinationLine", kIsoOut);
        Put(route.Get(), "DestinationLineNumber", 1L);
        {
            PageHost page(kTavoSignalIoPageClsid, {container.Object()});
            SelectListLine(page, kSignalList, 0);
            EXPECT_EQ(page.Text(kSignalLine), isoIn ? "Iso In 1" : "External 0");
            SelectListLine(page, kSignalList, 1);
            EXPECT_EQ(page.Text(kSignalDest), isoOut ? "Iso Out 1" : "External 1")
                << "what a signal that routes nothing shows";
            EXPECT_EQ(IsWindowEnabled(page.Item(kSignalDest)) != 0, isoOut);
            EXPECT_EQ(page.Apply(), S_OK);
        }
        signals = AsObject(Get(control(), "Signals"));
        ComPtr<IDispatch> first = AsObject(Get(signals.Get(), "Item", {1}));
        EXPECT_EQ(Get(first.Get(), "Line").Long(), isoIn ? kIsoIn : kExternal);
        EXPECT_EQ(Get(first.Get(), "LineNumber").Long(), isoIn ? 1 : 0);
        EXPECT_EQ(Get(first.Get(), "Action").Long(), isoIn ? kAsserted : kNoAction);
        route = AsObject(Get(signals.Get(), "Item", {2}));
        EXPECT_EQ(Get(route.Get(), "Action").Long(), isoOut ? kRoute : kNoAction);
        EXPECT_EQ(Get(route.Get(), "DestinationLine").Long(), isoOut ? kIsoOut : kExternal);
        EXPECT_EQ(Get(route.Get(), "DestinationLineNumber").Long(), 1);
    }
}

// The lines of a page's list box, in order.
std::vector<std::string> ListLines(PageHost& page, int id) {
    std::vector<std::string> lines;
    const int count = static_cast<int>(SendMessageA(page.Item(id), LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        SendMessageA(page.Item(id), LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        lines.push_back(text);
    }
    return lines;
}

std::vector<std::string> ItemNames(IDispatch* collection) {
    std::vector<std::string> names;
    const long count = Get(collection, "Count").Long();
    for (long i = 1; i <= count; ++i) names.push_back(Get(AsObject(Get(collection, "Item", {i})).Get(), "Name").Text());
    return names;
}

// The pulse list edited step by step (a digit selects that line, a adds, d deletes, u and n move up and
// down, p applies, h hides and shows the page again, r reads every item through automation and keeps
// its face), with the signal list alike. After each Apply the control holds what the page shows; a
// face kept by the client follows its item through every Apply and refuses use once its item is gone.
TEST_F(AcquisitionPages, SignalPageListsOutliveNoItemThroughAddDeleteMoveAndApply) {
    struct List {
        const char* collection;
        int list, add, del, up, down;
    };
    for (const List& l : {List{"Pulses", kPulseList, kPulseAdd, kPulseDel, kPulseUp, kPulseDown},
                          List{"Signals", kSignalList, kSignalAdd, kSignalDel, kSignalUp, kSignalDown}}) {
        for (const char* steps : {"s0aprdp", "s0aprp", "s0apdp", "s0prdp", "s1arpnpdp", "s0arpupr2dp", "s0aprhdp",
                                  "s2aprhap0dp", "s0arpdddp", "s1aapr0dhnp"}) {
            SCOPED_TRACE(std::string(l.collection) + " " + steps);
            ComPtr<IDispatch> collection = NoSignalsOn(kBoard);
            collection = AsObject(Get(control(), l.collection));
            Call(collection.Get(), "RemoveAll");
            for (const char* name : {"A", "B", "C"}) Put(AsObject(Call(collection.Get(), "Add")).Get(), "Name", name);
            std::vector<std::pair<std::string, ComPtr<IDispatch>>> held;
            {
                PageHost page(kTavoSignalIoPageClsid, {container.Object()});
                for (const char* step = steps + 1; *step; ++step) {
                    if (std::isdigit(static_cast<unsigned char>(*step))) SelectListLine(page, l.list, *step - '0');
                    if (*step == 'a') page.Click(l.add);
                    if (*step == 'd') page.Click(l.del);
                    if (*step == 'u') page.Click(l.up);
                    if (*step == 'n') page.Click(l.down);
                    if (*step == 'h') page.Show(false), page.Show(true);
                    if (*step == 'p') {
                        ASSERT_EQ(page.Apply(), S_OK) << step - steps;
                        EXPECT_EQ(ItemNames(AsObject(Get(control(), l.collection)).Get()), ListLines(page, l.list));
                    }
                    if (*step == 'r') {
                        collection = AsObject(Get(control(), l.collection));
                        for (long i = 1; i <= Get(collection.Get(), "Count").Long(); ++i) {
                            ComPtr<IDispatch> item = AsObject(Get(collection.Get(), "Item", {i}));
                            held.emplace_back(Get(item.Get(), "Name").Text(), std::move(item));
                        }
                    }
                }
                ASSERT_EQ(page.Apply(), S_OK);
                EXPECT_EQ(ItemNames(AsObject(Get(control(), l.collection)).Get()), ListLines(page, l.list));
            }
            collection = AsObject(Get(control(), l.collection));
            const std::vector<std::string> names = ItemNames(collection.Get());
            for (const auto& [name, face] : held) {
                const auto at = std::find(names.begin(), names.end(), name);
                if (at == names.end()) {
                    EXPECT_NE(Try(face.Get(), "Name").hr, S_OK) << name << " is gone";
                    continue;
                }
                EXPECT_EQ(Get(face.Get(), "Name").Text(), name);
                ComPtr<IDispatch> now =
                    AsObject(Get(collection.Get(), "Item", {static_cast<long>(at - names.begin() + 1)}));
                EXPECT_EQ(now.Get(), face.Get()) << name << " keeps its face";
            }
        }
    }
}

// The user's decimal separator and digit grouping while it stands; the old ones are set back.
class UserSeparators {
  public:
    UserSeparators(const char* decimal, const char* grouping) {
        GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, m_decimal, sizeof m_decimal);
        GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, m_grouping, sizeof m_grouping);
        SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal);
        SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, grouping);
    }
    ~UserSeparators() {
        SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, m_decimal);
        SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, m_grouping);
    }

  private:
    char m_decimal[8] = ".", m_grouping[8] = ",";
};

// Runs `work` on a thread of its own, as a program's second window does: the module reads the user's
// separator once for each thread, so this one sees the separator set now. This thread serves its
// windows meanwhile (a page's parent is one of them).
DWORD WINAPI RunWork(void* given) {
    OleInitialize(nullptr);
    (*static_cast<const std::function<void()>*>(given))();
    OleUninitialize();
    return 0;
}

void OnOwnThread(const std::function<void()>& work) {
    HANDLE thread = CreateThread(nullptr, 0, &RunWork, const_cast<std::function<void()>*>(&work), 0, nullptr);
    ASSERT_NE(thread, nullptr);
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) PumpMessages();
    CloseHandle(thread);
}

// A bag that keeps text and gives it back as it is, as a file written on another machine does.
class TextBag : public PropertyBag {
  public:
    STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
        auto found = Values().find(name);
        if (found == Values().end()) return E_INVALIDARG;
        VariantInit(value);
        return VariantCopy(value, const_cast<VARIANT*>(found->second.Get()));
    }
};

// The pages show numbers with the user's decimal separator and read what the user types in that form,
// and a '.' as well; the advanced colour dialog alike.
TEST_F(AcquisitionPages, PagesReadNumbersInTheFormTheyShowWithEitherSeparator) {
    for (const std::string separator : {",", "."}) {
        SCOPED_TRACE(separator);
        const UserSeparators user(separator.c_str(), separator == "," ? "." : ",");
        OnOwnThread([&] {
            const auto local = [&](const char* text) {
                std::string localized = text;
                if (const size_t point = localized.find('.'); point != std::string::npos)
                    localized.replace(point, 1, separator);
                return localized;
            };
            test::Container own;
            own.Embed(kProgId);
            Put(own.Dispatch(), "Interface", "img1");
            ComPtr<IDispatch> color = AsObject(Get(own.Dispatch(), "Color"));
            Put(color.Get(), "Brightness", 0.5);
            Put(color.Get(), "Contrast", 1.25);
            {
                PageHost page(kTavoAttributesPageClsid, {own.Object()});
                EXPECT_EQ(page.Text(kBrightness), local(" 0.5000"));
                EXPECT_EQ(page.Text(kContrast), local(" 1.250"));
                EXPECT_EQ(page.Apply(), S_OK);
                EXPECT_DOUBLE_EQ(Get(color.Get(), "Contrast").Double(), 1.25) << "kept without an edit";
            }
            struct Typed {
                std::string text;
                double value;
            };
            for (const Typed& typed : {Typed{local("0.25"), 0.25}, Typed{"0.75", 0.75}, Typed{local(" 0.5000"), 0.5},
                                       Typed{local("2.5E-1"), 0.25}}) {
                PageHost page(kTavoAttributesPageClsid, {own.Object()});
                page.SetText(kBrightness, typed.text.c_str());
                EXPECT_EQ(page.Apply(), S_OK) << typed.text;
                EXPECT_DOUBLE_EQ(Get(color.Get(), "Brightness").Double(), typed.value) << typed.text;
            }
            ComPtr<IDispatch> pulse = AsObject(Call(AsObject(Get(own.Dispatch(), "Pulses")).Get(), "Add"));
            Put(pulse.Get(), "Delay", 0.25);
            {
                PageHost page(kTavoSignalIoPageClsid, {own.Object()});
                SelectListLine(page, kPulseList, 0);
                EXPECT_EQ(page.Text(kPulseDelay), local("0.250000"));
                page.SetText(kPulseDelay, local("0.5").c_str());
                page.SetText(kPulseWidth, "0.75");
                EXPECT_EQ(page.Apply(), S_OK);
            }
            pulse = AsObject(Get(AsObject(Get(own.Dispatch(), "Pulses")).Get(), "Item", {1}));
            EXPECT_DOUBLE_EQ(Get(pulse.Get(), "Delay").Double(), 0.5);
            EXPECT_DOUBLE_EQ(Get(pulse.Get(), "Width").Double(), 0.75);
            {
                PageHost page(kTavoAttributesPageClsid, {own.Object()});
                static std::string clamped, typed;
                clamped.clear();
                typed = local("12.5");
                const UINT_PTR timer = SetThreadTimer(200, [](UINT_PTR id) {
                    HWND dialog = FindWindowA("#32770", "Advanced Color ");
                    if (!dialog) return;
                    KillTimer(nullptr, id);
                    SetDlgItemTextA(dialog, 1304, "200");
                    char text[32] = {};
                    GetDlgItemTextA(dialog, 1304, text, sizeof text);
                    clamped = text;
                    SetDlgItemTextA(dialog, 1304, typed.c_str());
                    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                });
                SendMessageA(page.Item(kAdvanced), BM_CLICK, 0, 0);
                KillTimer(nullptr, timer);
                EXPECT_EQ(clamped, local("180.0"));
                EXPECT_EQ(page.Apply(), S_OK);
            }
            EXPECT_DOUBLE_EQ(Get(color.Get(), "HueOffsetAngle").Double(), 12.5);
            color.Reset();
            pulse.Reset();
            own.Close();
        });
    }
}

// Stored text is read alike on every machine: a bag that keeps text, written where '.' is the
// separator, loads the same numbers where ',' is and '.' groups digits.
TEST_F(AcquisitionPages, StoredTextReadsAlikeWhateverTheUsersSeparator) {
    ComPtr<IDispatch> pulse = AsObject(Call(AsObject(Get(control(), "Pulses")).Get(), "Add"));
    Put(pulse.Get(), "Delay", 0.25);
    Put(pulse.Get(), "Width", 1250.5);
    pulse.Reset();
    auto* typed = new PropertyBag();
    ASSERT_EQ(container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Save(typed, TRUE, TRUE), S_OK);
    auto* text = new TextBag();
    for (const auto& [name, value] : typed->Values()) {
        VARIANT written;
        VariantInit(&written);
        ASSERT_EQ(VariantChangeTypeEx(&written, const_cast<VARIANT*>(value.Get()), LOCALE_INVARIANT, 0, VT_BSTR), S_OK);
        text->Values()[name] = Variant(written);
        VariantClear(&written);
    }
    typed->Release();
    const UserSeparators user(",", ".");
    OnOwnThread([&] {
        test::Container own;
        own.Embed(kProgId, false);
        EXPECT_EQ(own.Query<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(text, nullptr), S_OK);
        ComPtr<IDispatch> loaded = AsObject(Get(AsObject(Get(own.Dispatch(), "Pulses")).Get(), "Item", {1}));
        EXPECT_DOUBLE_EQ(Get(loaded.Get(), "Delay").Double(), 0.25);
        EXPECT_DOUBLE_EQ(Get(loaded.Get(), "Width").Double(), 1250.5);
        loaded.Reset();
        own.Close();
    });
    text->Release();
}

// The frame of the Properties verb: each page is shown in turn and its picture taken, then the frame is
// cancelled.
TEST_F(AcquisitionPages, ThePropertiesVerbShowsEveryPageInTheSystemFrame) {
    static int step;
    static std::vector<std::string> titles;
    step = 0;
    titles.clear();
    const UINT_PTR timer = SetThreadTimer(400, [](UINT_PTR) {
        HWND frame = FindThreadDialog([](HWND window) { return SendMessageA(window, PSM_GETTABCONTROL, 0, 0) != 0; });
        if (!frame) return;
        HWND tabs = reinterpret_cast<HWND>(SendMessageA(frame, PSM_GETTABCONTROL, 0, 0));
        const int pages = static_cast<int>(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
        if (step / 2 >= pages) {
            PostMessageA(frame, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        const int page = step / 2;
        if (step % 2 == 0) {
            SendMessageA(frame, PSM_SETCURSEL, static_cast<WPARAM>(page), 0);
        } else {
            char title[64] = {};
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            item.pszText = title;
            item.cchTextMax = sizeof title;
            SendMessageA(tabs, TCM_GETITEMA, static_cast<WPARAM>(page), reinterpret_cast<LPARAM>(&item));
            titles.push_back(title);
            SaveScreenshot(frame, ("acquisition_" + std::to_string(page)).c_str());
        }
        ++step;
    });
    // Something to show on the signal page.
    AddSignal(AsObject(Get(control(), "Signals")).Get(), kSyncBus, 2, kAsserted);
    Call(AsObject(Get(control(), "Pulses")).Get(), "Add");
    RECT rect{0, 0, 32, 32};
    EXPECT_EQ(container.Object()->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, container.Host(), &rect), S_OK);
    KillTimer(nullptr, timer);
    EXPECT_EQ(titles, (std::vector<std::string>{"General", "Acquisition", "Signal I/O", "Size", "Attributes", "Device",
                                                "About"}));
}

}  // namespace
