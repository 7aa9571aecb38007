// The viewer: an attached image on screen, its properties, and mouse input sent as window messages
// that draw regions, zoom and pan, with the events a client hears.
#include <windows.h>

#include <cmath>
#include <functional>
#include <optional>
#include <thread>

#include "tests/support/container.h"
#include "tests/support/property_bag.h"
#include "tests/vision/core/vision_fixture.h"
#include "tests/vision/viewer/viewer_events.h"

using namespace test;
using namespace vision_test;
using namespace viewer_test;

namespace {

constexpr long kFrame = 10;  // the display window starts this far inside the control
// A program's change refused while the user edits: the collection's, and the held region's.
constexpr SCODE kRegionsBeingEdited = SCODE(0x800A7610), kRegionBeingEdited = SCODE(0x800A7611);

class Viewer : public VisionTest {
  protected:
    Viewer() {
        container.position = {0, 0, 220, 180};
        container.Embed("RkTavoControlsLib.RkTavoViewer.1");
        container.Activate();
        sink.Connect(View());
        PumpMessages();
    }
    ~Viewer() override {
        sink.Disconnect();
        container.Close();
    }
    HWND Display() { return FindWindowExA(container.ControlWindow(), nullptr, "RkTavoDisplayWindow", nullptr); }
    // Sends a mouse message at a point of the image (the view at 1:1 from the origin).
    void Mouse(UINT message, int x, int y, WPARAM keys = 0) {
        SendMessageA(Display(), message, keys, MAKELPARAM(x, y));
    }
    void Drag(int x0, int y0, int x1, int y1) {
        Mouse(WM_LBUTTONDOWN, x0, y0, MK_LBUTTON);
        Mouse(WM_MOUSEMOVE, (x0 + x1) / 2, (y0 + y1) / 2, MK_LBUTTON);
        Mouse(WM_MOUSEMOVE, x1, y1, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, x1, y1);
    }
    // The colour on screen at a point of the display window.
    COLORREF ScreenPixel(int x, int y) {
        RedrawWindow(Display(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        HDC dc = GetDC(Display());
        const COLORREF color = GetPixel(dc, x, y);
        ReleaseDC(Display(), dc);
        return color;
    }
    std::vector<double> Mask(long width, long height) {
        ComPtr<IDispatch> model = MakeImage(0, width, height, std::vector<double>(size_t(width * height), 0));
        ComPtr<IDispatch> mask = NewImage();
        ComPtr<IDispatch> regions = AsObject(Get(View(), "Regions"));
        EXPECT_EQ(
            Call(vision.Get(), "RegionsToMask", {Variant(mask.Get()), Variant(regions.Get()), Variant(model.Get()), 1})
                .Long(),
            0);
        return Elements(Call(mask.Get(), "ImageToArray"));
    }
    Container container;
    IDispatch* View() const { return container.Dispatch(); }
    EventSink sink{kViewerEventsIid};
};

std::vector<double> Box(long width, long height, long x0, long y0, long x1, long y1) {
    std::vector<double> values(size_t(width * height), 0);
    for (long y = y0; y <= y1; ++y)
        for (long x = x0; x <= x1; ++x) values[size_t(y * width + x)] = 1;
    return values;
}

}  // namespace

TEST_F(Viewer, NewViewerDefaultsAndRefusedValues) {
    EXPECT_EQ(Get(View(), "FrameWidth").Long(), 10);
    EXPECT_EQ(Get(View(), "MaxContours").Long(), -1);
    EXPECT_EQ(Get(View(), "MenuItems").Long(), 0x2FFFFFF);
    EXPECT_EQ(Get(View(), "ImageAreaColor").Long(), 0x666666);
    EXPECT_TRUE(Get(View(), "AutoDelete").Bool());
    EXPECT_EQ(Get(View(), "Tool").Long(), 2);
    for (long tool : {0L, 3L, 0x40000000L}) {
        EXPECT_EQ(TryPut(View(), "Tool", tool).description, "Invalid tool") << tool;
    }
    EXPECT_EQ(sink.Count(kToolChanged), 0u);
    // Read-only properties refuse a put as a property that cannot be set.
    ComPtr<IDispatch> mapping = AsObject(Get(View(), "DisplayMapping"));
    ComPtr<IDispatch> arc = Create("RkTavoArc");
    ComPtr<IDispatch> image = NewImage(), oval = Create("RkTavoOval");
    const struct {
        IDispatch* object;
        const char* name;
        Variant value;
    } readOnly[] = {{View(), "Image", Variant(image.Get())},
                    {mapping.Get(), "Policy", 1L},
                    {mapping.Get(), "NumberOfShifts", 1L},
                    {arc.Get(), "Oval", Variant(oval.Get())}};
    for (const auto& c : readOnly) EXPECT_EQ(TryPut(c.object, c.name, c.value).hr, CTL_E_SETNOTSUPPORTED) << c.name;
    Put(View(), "Tool", 4L);
    Put(View(), "Tool", 4L);  // the same tool again is told again
    EXPECT_EQ(sink.Count(kToolChanged), 2u);
    EXPECT_EQ(TryPut(View(), "ViewerFrameStyle", 2L).description, "Value not in enumeration.");
    // The settings objects are the same faces on every call.
    for (const char* name : {"Palette", "Regions", "DisplayMapping", "BackgroundOptions"}) {
        ComPtr<IDispatch> a = AsObject(Get(View(), name)), b = AsObject(Get(View(), name));
        EXPECT_EQ(a.Get(), b.Get()) << name;
    }
}

TEST_F(Viewer, AnAttachedImageIsOnScreenAndFollowsItsPixels) {
    ComPtr<IDispatch> image = MakeImage(0, 40, 30, std::vector<double>(1200, 200));
    Call(View(), "Attach", {Variant(image.Get())});
    PumpMessages();
    EXPECT_EQ(ScreenPixel(5, 5), RGB(200, 200, 200));
    EXPECT_EQ(ScreenPixel(45, 5), RGB(0x66, 0x66, 0x66));  // right of the image: the image area colour
    // A vision method writes the image: the image tells the viewer, which shows the new pixels.
    Put(View(), "ImmediateUpdates", true);
    Call(vision.Get(), "Threshold", {Variant(image.Get()), Variant(image.Get()), 100.0, 255.0, true, 50.0});
    EXPECT_EQ(ScreenPixel(5, 5), RGB(50, 50, 50));
    // A palette of the library.
    Put(AsObject(Get(View(), "Palette")).Get(), "Type", 4096L);
    EXPECT_EQ(sink.Count(kPaletteChanged), 1u);
    const COLORREF binary = ScreenPixel(5, 5);
    EXPECT_NE(binary, RGB(50, 50, 50));
    // Detach shows nothing more and hands the image back.
    ComPtr<IDispatch> detached = AsObject(Call(View(), "Detach"));
    EXPECT_EQ(Get(detached.Get(), "Width").Long(), 40);
    EXPECT_EQ(ScreenPixel(5, 5), RGB(0x66, 0x66, 0x66));
}

TEST_F(Viewer, DrawnShapesBecomeRegionsThatMaskTheirPixels) {
    ComPtr<IDispatch> image = MakeImage(0, 60, 40, std::vector<double>(2400, 0));
    Call(View(), "Attach", {Variant(image.Get())});
    ComPtr<IDispatch> regions = AsObject(Get(View(), "Regions"));
    struct Case {
        long tool;
        long shape;
    };
    // Every shape drawn by dragging: rectangle, oval, line, point, freehand line and region, annulus and
    // rotated rectangle.
    for (Case c : {Case{32, 32}, Case{64, 64}, Case{16, 16}, Case{8, 8}, Case{512, 512}, Case{1024, 1024},
                   Case{0x40000, 0x40000}, Case{0x80000, 0x80000}}) {
        Put(View(), "Tool", c.tool);
        Call(regions.Get(), "RemoveAll");
        const size_t before = sink.Count(kRegionsChanged);
        Drag(10, 5, 20, 12);
        EXPECT_EQ(sink.Count(kRegionsChanged), before + 1) << c.tool;
        ASSERT_EQ(Get(regions.Get(), "Count").Long(), 1) << c.tool;
        ComPtr<IDispatch> region = AsObject(Call(regions.Get(), "Item", {1L}));
        EXPECT_EQ(Get(region.Get(), "Shape").Long(), c.shape);
        // A drawn region takes the default colour.
        EXPECT_EQ(Get(region.Get(), "PenColor").Long(), Get(regions.Get(), "DefaultRegionColor").Long() & 0xFFFFFF);
    }
    Put(View(), "Tool", 32L);
    Call(regions.Get(), "RemoveAll");
    Drag(10, 5, 20, 12);
    EXPECT_EQ(Mask(60, 40), Box(60, 40, 10, 5, 20, 12));
    // The selection tool moves it; Delete removes it, each edit told once.
    Put(View(), "Tool", 0x20000L);
    const size_t before = sink.Count(kRegionsChanged);
    Drag(15, 8, 25, 18);
    EXPECT_EQ(sink.Count(kRegionsChanged), before + 1);
    EXPECT_EQ(Mask(60, 40), Box(60, 40, 20, 15, 30, 22));
    SendMessageA(Display(), WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(Get(regions.Get(), "Count").Long(), 0);
    EXPECT_EQ(sink.Count(kRegionsChanged), before + 2);
}

TEST_F(Viewer, PolygonAndBrokenLineTakeClicksAndEndOnADoubleClick) {
    ComPtr<IDispatch> image = MakeImage(0, 30, 30, std::vector<double>(900, 0));
    Call(View(), "Attach", {Variant(image.Get())});
    for (long tool : {256L, 128L}) {
        Call(AsObject(Get(View(), "Regions")).Get(), "RemoveAll");
        const size_t before = sink.Count(kRegionsChanged);
        Put(View(), "Tool", tool);
        Mouse(WM_LBUTTONDOWN, 2, 2);
        Mouse(WM_LBUTTONUP, 2, 2);
        Mouse(WM_LBUTTONDOWN, 12, 2);
        Mouse(WM_LBUTTONUP, 12, 2);
        Mouse(WM_LBUTTONDOWN, 12, 12);
        Mouse(WM_LBUTTONUP, 12, 12);
        EXPECT_EQ(sink.Count(kRegionsChanged), before);
        Mouse(WM_LBUTTONDBLCLK, 12, 12);
        ComPtr<IDispatch> regions = AsObject(Get(View(), "Regions"));
        ASSERT_EQ(Get(regions.Get(), "Count").Long(), 1);
        EXPECT_EQ(Get(AsObject(Call(regions.Get(), "Item", {1L})).Get(), "Shape").Long(), tool);
        EXPECT_EQ(sink.Count(kRegionsChanged), before + 1);
    }
}

TEST_F(Viewer, ZoomClicksAndPanDragsAreToldOnce) {
    ComPtr<IDispatch> image = MakeImage(0, 100, 100, std::vector<double>(10000, 0));
    Call(View(), "Attach", {Variant(image.Get())});
    Put(View(), "Tool", 4L);
    Mouse(WM_LBUTTONDOWN, 20, 20);
    Mouse(WM_LBUTTONUP, 20, 20);
    ASSERT_EQ(sink.Count(kZoomed), 1u);
    EXPECT_EQ(Get(View(), "ZoomScale").Long(), 1);
    Mouse(WM_LBUTTONDOWN, 20, 20, MK_SHIFT);
    Mouse(WM_LBUTTONUP, 20, 20);
    Mouse(WM_LBUTTONDOWN, 20, 20, MK_SHIFT);
    Mouse(WM_LBUTTONUP, 20, 20);
    EXPECT_EQ(Get(View(), "ZoomScale").Long(), -1);
    EXPECT_EQ(sink.Count(kZoomed), 3u);
    Put(View(), "ZoomScale", 0L);
    Put(View(), "OriginX", 0L);
    Put(View(), "OriginY", 0L);
    Put(View(), "Tool", 2L);
    const size_t pans = sink.Count(kPanned);
    Mouse(WM_LBUTTONDOWN, 50, 50, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 40, 45, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 40, 45);
    ASSERT_EQ(sink.Count(kPanned), pans + 1);
    EXPECT_EQ(Get(View(), "OriginX").Long(), 10);
    EXPECT_EQ(Get(View(), "OriginY").Long(), 5);
    // Mouse moves arrive in image coordinates, under any tool.
    Mouse(WM_MOUSEMOVE, 3, 4);
    ASSERT_GE(sink.Count(kMouseMove), 1u);
}

TEST_F(Viewer, TheRegionsTakeNoMoreThanMaxContours) {
    ComPtr<IDispatch> regions = AsObject(Get(View(), "Regions"));
    ComPtr<IDispatch> rectangle = AsObject(Call(vision.Get(), "MakeRectangle", {2.0, 2.0, 10.0, 10.0}));
    Put(View(), "MaxContours", 1L);
    EXPECT_TRUE(AsObject(Call(regions.Get(), "Add")));
    EXPECT_FALSE(AsObject(Call(regions.Get(), "Add")));
    EXPECT_FALSE(AsObject(Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())})));
    EXPECT_EQ(Get(regions.Get(), "Count").Long(), 1);
    // At the limit a shape the user drags out replaces the one there (AutoDelete) or, when shapes are
    // kept, is refused: then nothing changed, and the regions are not told that it did.
    ComPtr<IDispatch> image = MakeImage(0, 60, 40, std::vector<double>(2400, 0));
    Call(View(), "Attach", {Variant(image.Get())});
    Call(regions.Get(), "RemoveAll");
    Put(View(), "Tool", 32L);
    size_t before = sink.Count(kRegionsChanged);
    Drag(30, 20, 40, 30);
    Drag(5, 5, 15, 15);
    ASSERT_EQ(Get(regions.Get(), "Count").Long(), 1);
    EXPECT_EQ(Mask(60, 40), Box(60, 40, 5, 5, 15, 15));
    EXPECT_EQ(sink.Count(kRegionsChanged), before + 2);
    Put(View(), "AutoDelete", false);
    before = sink.Count(kRegionsChanged);
    Drag(30, 20, 40, 30);
    ASSERT_EQ(Get(regions.Get(), "Count").Long(), 1);
    EXPECT_EQ(Mask(60, 40), Box(60, 40, 5, 5, 15, 15));
    EXPECT_EQ(sink.Count(kRegionsChanged), before);
    Put(View(), "AutoDelete", true);
    Put(View(), "MaxContours", -1L);
    EXPECT_TRUE(AsObject(Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())})));
    EXPECT_EQ(Get(regions.Get(), "Count").Long(), 2);
}

TEST_F(Viewer, RegionsAddedByAProgramAreDrawnInTheirColour) {
    ComPtr<IDispatch> image = MakeImage(0, 60, 40, std::vector<double>(2400, 0));
    Call(View(), "Attach", {Variant(image.Get())});
    ComPtr<IDispatch> regions = AsObject(Get(View(), "Regions"));
    ComPtr<IDispatch> rectangle = AsObject(Call(vision.Get(), "MakeRectangle", {10.0, 10.0, 20.0, 10.0}));
    ComPtr<IDispatch> region = AsObject(Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())}));
    Put(region.Get(), "PenColor", 0x0000FFL);  // red
    EXPECT_EQ(ScreenPixel(15, 10), RGB(255, 0, 0));
    EXPECT_EQ(ScreenPixel(15, 15), RGB(0, 0, 0));  // inside the outline: the image
    Put(region.Get(), "Visible", false);
    EXPECT_EQ(ScreenPixel(15, 10), RGB(0, 0, 0));
    Put(region.Get(), "Visible", true);
    Call(region.Get(), "Move", {5L, 0L});
    EXPECT_EQ(ScreenPixel(12, 10), RGB(0, 0, 0));
    EXPECT_EQ(ScreenPixel(20, 10), RGB(255, 0, 0));
    Call(regions.Get(), "RemoveAll");
    EXPECT_EQ(ScreenPixel(20, 10), RGB(0, 0, 0));
    // The user's drawing on top of it shows in the collection's default colour, not white.
    Put(regions.Get(), "DefaultRegionColor", 0x00FF00L);
    Put(View(), "Tool", 32L);
    Drag(30, 20, 40, 30);
    EXPECT_EQ(ScreenPixel(35, 20), RGB(0, 255, 0));
}

TEST_F(Viewer, SettingsSurviveAStream) {
    Put(View(), "FrameWidth", 4L);
    Put(View(), "MenuItems", 6L);
    Put(View(), "ZoomScale", 2L);
    Put(View(), "Tool", 64L);
    Put(View(), "ViewerFrameStyle", 0L);
    Put(View(), "MaxContours", 3L);
    Put(View(), "ShowImageInfo", true);
    Put(AsObject(Get(View(), "Palette")).Get(), "Type", 16384L);
    Call(AsObject(Get(View(), "DisplayMapping")).Get(), "Downshift", {4L});
    Call(AsObject(Get(View(), "BackgroundOptions")).Get(), "HatchBackground", {0xFFL, 0xFF00L, 3L});
    ComPtr<IDispatch> regions = AsObject(Get(View(), "Regions"));
    Put(regions.Get(), "DefaultRegionColor", 0x00FF00L);
    Call(regions.Get(), "Add");
    ComPtr<IPersistStreamInit> persist = container.Query<IPersistStreamInit>(IID_IPersistStreamInit);
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()), S_OK);
    ASSERT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);

    ComPtr<IDispatch> copy = Create("RkTavoControlsLib.RkTavoViewer.1");
    ComPtr<IPersistStreamInit> loader;
    copy->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(loader.Put()));
    ASSERT_EQ(loader->Load(stream.Get()), S_OK);
    EXPECT_EQ(Get(copy.Get(), "FrameWidth").Long(), 4);
    EXPECT_EQ(Get(copy.Get(), "MenuItems").Long(), 6);
    EXPECT_EQ(Get(copy.Get(), "ZoomScale").Long(), 2);
    EXPECT_EQ(Get(copy.Get(), "Tool").Long(), 64);
    EXPECT_EQ(Get(copy.Get(), "ViewerFrameStyle").Long(), 0);
    EXPECT_EQ(Get(copy.Get(), "MaxContours").Long(), 3);
    // The regions' default colour is kept; the regions, whose shapes are not stored, are not.
    ComPtr<IDispatch> loadedRegions = AsObject(Get(copy.Get(), "Regions"));
    EXPECT_EQ(Get(loadedRegions.Get(), "DefaultRegionColor").Long(), 0x00FF00);
    EXPECT_EQ(Get(loadedRegions.Get(), "Count").Long(), 0);
    EXPECT_TRUE(Get(copy.Get(), "ShowImageInfo").Bool());
    EXPECT_EQ(Get(AsObject(Get(copy.Get(), "Palette")).Get(), "Type").Long(), 16384);
    ComPtr<IDispatch> mapping = AsObject(Get(copy.Get(), "DisplayMapping"));
    EXPECT_EQ(Get(mapping.Get(), "Policy").Long(), 1);
    EXPECT_EQ(Get(mapping.Get(), "NumberOfShifts").Long(), 4);
    ComPtr<IDispatch> background = AsObject(Get(copy.Get(), "BackgroundOptions"));
    EXPECT_EQ(Get(background.Get(), "FillStyle").Long(), 2);
    EXPECT_EQ(Get(background.Get(), "HatchStyle").Long(), 3);
    EXPECT_EQ(Get(background.Get(), "BackgroundColor").Long(), 0xFF00);
}

TEST_F(Viewer, DisplayMappingAndBackgroundRefuseBadValues) {
    ComPtr<IDispatch> mapping = AsObject(Get(View(), "DisplayMapping"));
    Call(mapping.Get(), "MapGivenRange", {100L, 4000L});
    EXPECT_EQ(Get(mapping.Get(), "Policy").Long(), 2);
    EXPECT_EQ(Get(mapping.Get(), "RangeMax").Double(), 4000.0);
    ComPtr<IDispatch> range = AsObject(Get(mapping.Get(), "Range"));
    EXPECT_EQ(Get(range.Get(), "Min").Double(), 100.0);
    EXPECT_NE(TryPut(range.Get(), "Min", 5.0).description.find("You cannot set the display mapping range directly."),
              std::string::npos);
    // Refused by the library: the previous mapping stays.
    EXPECT_NE(Try(mapping.Get(), "MapGivenPercentRange", {50L, 20L}).scode, 0);
    EXPECT_EQ(Get(mapping.Get(), "Policy").Long(), 2);
    ComPtr<IDispatch> background = AsObject(Get(View(), "BackgroundOptions"));
    EXPECT_EQ(TryPut(background.Get(), "FillStyle", 4L).description, "Value not in enumeration.");
    EXPECT_EQ(TryPut(background.Get(), "HatchStyle", 6L).description, "Value not in enumeration.");
    // A 16-bit image is shown through the mapping: 100..4000 onto 0..255.
    ComPtr<IDispatch> image = MakeImage(1, 20, 20, std::vector<double>(400, 4000));
    Call(View(), "Attach", {Variant(image.Get())});
    EXPECT_EQ(ScreenPixel(5, 5), RGB(255, 255, 255));
    Call(mapping.Get(), "MapGivenRange", {0L, 8000L});
    EXPECT_EQ(GetRValue(ScreenPixel(5, 5)), 128);
}

TEST_F(Viewer, TheViewersRegionsMakeMasksThemselvesAndRaiseFailures) {
    ComPtr<IDispatch> image = MakeImage(0, 30, 20, std::vector<double>(600, 0));
    Call(View(), "Attach", {Variant(image.Get())});
    Put(View(), "Tool", 32L);
    Drag(3, 4, 8, 9);
    ComPtr<IDispatch> regions = AsObject(Get(View(), "Regions"));
    ComPtr<IDispatch> mask = NewImage();
    Call(regions.Get(), "RegionsToMask", {Variant(mask.Get()), true, 1L});
    EXPECT_EQ(Elements(Call(mask.Get(), "ImageToArray")), Box(30, 20, 3, 4, 8, 9));
    // The mask back into regions: one rectangle's worth of pixels again.
    Call(regions.Get(), "RemoveAll");
    VARIANT_BOOL exceeded = VARIANT_FALSE;
    Variant flag;
    flag.Get()->vt = VT_BOOL | VT_BYREF;
    flag.Get()->pboolVal = &exceeded;
    Call(regions.Get(), "MaskToRegions", {Variant(mask.Get()), flag});
    EXPECT_GE(Get(regions.Get(), "Count").Long(), 1);
    // A library failure is raised, not swallowed: a colour image is no mask.
    ComPtr<IDispatch> colour = NewImage(4);
    EXPECT_NE(Try(regions.Get(), "MaskToRegions", {Variant(colour.Get()), flag}).scode, 0);
}

TEST_F(Viewer, AnEditEndsOnEscapeOrALostCaptureAndUnlocksTheRegions) {
    ComPtr<IDispatch> image = MakeImage(0, 40, 40, std::vector<double>(1600, 0));
    Call(View(), "Attach", {Variant(image.Get())});
    ComPtr<IDispatch> regions = AsObject(Get(View(), "Regions"));
    Put(View(), "Tool", 32L);
    Drag(5, 5, 15, 15);
    Put(View(), "Tool", 0x20000L);
    for (int way = 0; way < 2; ++way) {
        const size_t before = sink.Count(kRegionsChanged);
        Mouse(WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
        // While the user holds the shape, programs may not change the regions.
        EXPECT_EQ(Try(regions.Get(), "RemoveAll").scode, kRegionsBeingEdited);
        if (way == 0)
            SendMessageA(Display(), WM_KEYDOWN, VK_ESCAPE, 0);
        else
            ReleaseCapture();
        // The edit moved nothing: nothing is told.
        EXPECT_EQ(sink.Count(kRegionsChanged), before) << way;
    }
    // Held and moved, then let go by Esc: told once.
    const size_t before = sink.Count(kRegionsChanged);
    Mouse(WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 12, 10, MK_LBUTTON);
    SendMessageA(Display(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(sink.Count(kRegionsChanged), before + 1);
    Call(regions.Get(), "RemoveAll");
    EXPECT_EQ(Get(regions.Get(), "Count").Long(), 0);
}

TEST_F(Viewer, SettingsSurviveAPropertyBagOfText) {
    Put(View(), "FrameWidth", 2L);
    Put(View(), "Tool", 0x80000L);
    Put(View(), "ContextSensitiveTools", false);
    Call(AsObject(Get(View(), "BackgroundOptions")).Get(), "SolidBackground", {0x00FF00L});
    ComPtr<IPersistPropertyBag> persist = container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag);
    auto* bag = new PropertyBag(true);
    ASSERT_EQ(persist->Save(bag, TRUE, TRUE), S_OK);
    ComPtr<IDispatch> copy = Create("RkTavoControlsLib.RkTavoViewer.1");
    ComPtr<IPersistPropertyBag> loader;
    copy->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(loader.Put()));
    ASSERT_EQ(loader->Load(bag, nullptr), S_OK);
    bag->Release();
    EXPECT_EQ(Get(copy.Get(), "FrameWidth").Long(), 2);
    EXPECT_EQ(Get(copy.Get(), "Tool").Long(), 0x80000);
    EXPECT_FALSE(Get(copy.Get(), "ContextSensitiveTools").Bool());
    ComPtr<IDispatch> background = AsObject(Get(copy.Get(), "BackgroundOptions"));
    EXPECT_EQ(Get(background.Get(), "FillStyle").Long(), 0);
    EXPECT_EQ(Get(background.Get(), "FillColor").Long(), 0x00FF00);
}

namespace {
BOOL CALLBACK CountWindow(HWND window, LPARAM count) {
    ++*reinterpret_cast<size_t*>(count);
    return TRUE;
}

BOOL CALLBACK CountWindowAndChildren(HWND window, LPARAM count) {
    CountWindow(window, count);
    EnumChildWindows(window, &CountWindow, count);
    return TRUE;
}

// The windows of this thread, top-level ones and their descendants.
size_t ThreadWindowCount() {
    size_t count = 0;
    EnumThreadWindows(GetCurrentThreadId(), &CountWindowAndChildren, reinterpret_cast<LPARAM>(&count));
    return count;
}

bool HeapsAreSound() {
    HANDLE heaps[64];
    const DWORD count = GetProcessHeaps(64, heaps);
    for (DWORD i = 0; i < count && i < 64; ++i)
        if (!HeapValidate(heaps[i], 0, nullptr)) return false;
    return true;
}
}  // namespace

// Viewers made and let go one after the other, each with an image, regions drawn and added, faces
// taken and a paint, leave no window, GDI or USER object behind and the heaps sound.
TEST_F(Viewer, ManyViewersOneAfterTheOtherLeaveNothingBehind) {
    Call(View(), "Attach", {Variant(MakeImage(0, 40, 30, std::vector<double>(1200, 90)).Get())});
    ScreenPixel(5, 5);
    size_t windows = 0;
    DWORD gdi = 0, user = 0;
    for (int round = 0; round < 25; ++round) {
        {
            Container other;
            other.position = {0, 0, 200, 160};
            other.Embed("RkTavoControlsLib.RkTavoViewer.1");
            other.Activate();
            PumpMessages();
            IDispatch* view = other.Dispatch();
            ComPtr<IDispatch> image = MakeImage(0, 40, 30, std::vector<double>(1200, 100 + round));
            Call(view, "Attach", {Variant(image.Get())});
            ComPtr<IDispatch> palette = AsObject(Get(view, "Palette"));
            Put(palette.Get(), "Type", 16384L);
            ComPtr<IDispatch> regions = AsObject(Get(view, "Regions"));
            ComPtr<IDispatch> rectangle = AsObject(Call(vision.Get(), "MakeRectangle", {2.0, 2.0, 10.0, 10.0}));
            Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())});
            Put(view, "AutoDelete", false);  // the drawn shape joins the program's
            Put(view, "Tool", 32L);
            HWND display = FindWindowExA(other.ControlWindow(), nullptr, "RkTavoDisplayWindow", nullptr);
            ASSERT_TRUE(display);
            SendMessageA(display, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 12));
            SendMessageA(display, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 20));
            SendMessageA(display, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
            EXPECT_EQ(Get(regions.Get(), "Count").Long(), 2);
            RedrawWindow(other.ControlWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            PumpMessages();
            // A region and the collection outlive their viewer.
            ComPtr<IDispatch> kept = AsObject(Call(regions.Get(), "Item", {1L}));
            other.Close();
            Try(kept.Get(), "Move", {1L, 1L});
            Try(regions.Get(), "RemoveAll");
        }
        PumpMessages();
        ASSERT_TRUE(HeapsAreSound()) << round;
        if (round == 4) {
            windows = ThreadWindowCount();
            gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
            user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
        }
    }
    EXPECT_EQ(ThreadWindowCount(), windows);
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdi + 4);
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user);
}

// The viewer's custom interfaces as another program declares them. Not in an unnamed namespace: an
// interface that no class of its unit implements would let the compiler take every call through it
// for unreachable, and emit a jump to nowhere.
namespace viewer_client {
struct IViewerOfImages : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE ImageChanged() = 0;
};
struct IViewerDisplay : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE DisplayImage(void* libraryImage) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPaletteEntries(long count, const unsigned char* rgb) = 0;
};
}  // namespace viewer_client
using viewer_client::IViewerDisplay;
using viewer_client::IViewerOfImages;

namespace {
const IID kViewerOfImagesIid = {0xA9A3E821, 0xF885, 0x11D0, {0xB5, 0x66, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const IID kViewerDisplayIid = {0x1D4DC117, 0x60CB, 0x4CC6, {0xA5, 0x94, 0x2C, 0x54, 0x35, 0x8E, 0x62, 0x32}};

// A library image of the vision library, made and freed through its exports.
class LibraryImage {
  public:
    LibraryImage(long width, long height, float grey) {
        HMODULE library = GetModuleHandleW(L"hvvision.dll");
        auto create = reinterpret_cast<void*(__cdecl*)(int32_t, int32_t)>(GetProcAddress(library, "tavoCreateImage"));
        auto size =
            reinterpret_cast<int32_t(__cdecl*)(void*, int32_t, int32_t)>(GetProcAddress(library, "tavoSetImageSize"));
        struct PixelValue {  // the library's pixel value, of eight bytes, with a grey value first
            float grey;
            uint32_t rest;
        };
        auto fill = reinterpret_cast<int32_t(__cdecl*)(void*, PixelValue, const void*)>(
            GetProcAddress(library, "tavoFillImage"));
        m_dispose = reinterpret_cast<int32_t(__cdecl*)(void*)>(GetProcAddress(library, "tavoDispose"));
        m_image = create(0, 0);
        size(m_image, width, height);
        fill(m_image, PixelValue{grey, 0}, nullptr);
    }
    ~LibraryImage() { m_dispose(m_image); }
    void* Get() const { return m_image; }

  private:
    void* m_image;
    int32_t(__cdecl* m_dispose)(void*);
};
}  // namespace

TEST_F(Viewer, BothCustomInterfacesAnswerThroughTheirVtables) {
    ComPtr<IViewerOfImages> viewer = container.Query<IViewerOfImages>(kViewerOfImagesIid);
    ComPtr<IViewerDisplay> display = container.Query<IViewerDisplay>(kViewerDisplayIid);
    ASSERT_TRUE(viewer && display);
    Put(View(), "ImmediateUpdates", true);
    ComPtr<IDispatch> image = MakeImage(0, 20, 20, std::vector<double>(400, 10));
    Call(View(), "Attach", {Variant(image.Get())});
    // Many calls in a row: a stack that a wrong convention unbalances would not survive them.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(viewer->ImageChanged(), S_OK);
    EXPECT_EQ(ScreenPixel(5, 5), RGB(10, 10, 10));

    {
        LibraryImage shown(40, 30, 77);
        for (int i = 0; i < 100; ++i) ASSERT_EQ(display->DisplayImage(shown.Get()), S_OK);
    }
    EXPECT_EQ(Get(image.Get(), "Width").Long(), 40);
    EXPECT_EQ(ScreenPixel(35, 25), RGB(77, 77, 77));
    // A copy that fails is a failure, not an exception and not success.
    EXPECT_TRUE(FAILED(display->DisplayImage(nullptr)));
    EXPECT_EQ(Get(image.Get(), "Width").Long(), 40);

    const unsigned char rgb[] = {255, 0, 0, 0, 255, 0};
    ASSERT_EQ(display->SetPaletteEntries(2, rgb), S_OK);
    ComPtr<IDispatch> palette = AsObject(Get(View(), "Palette"));
    EXPECT_EQ(Get(palette.Get(), "Type").Long(), 65536);
    std::vector<double> entries = Elements(Get(palette.Get(), "Entries"));
    ASSERT_EQ(entries.size(), 256u);
    EXPECT_EQ(entries[0], 0xFF);
    EXPECT_EQ(entries[1], 0xFF00);
    EXPECT_EQ(entries[2], 0x020202);
    // A count below 1 names no entries: nothing is written, nothing fails.
    const unsigned char blue[] = {0, 0, 255};
    for (long count : {0L, -1L, -100000L}) EXPECT_EQ(display->SetPaletteEntries(count, blue), S_OK);
    EXPECT_EQ(Elements(Get(palette.Get(), "Entries")), entries);

    // From another thread: refused with the control's own error.
    HRESULT other = S_OK;
    std::thread([&] { other = display->SetPaletteEntries(1, blue); }).join();
    EXPECT_EQ(other, static_cast<HRESULT>(0x800A0005));
    EXPECT_EQ(Elements(Get(palette.Get(), "Entries")), entries);
}

TEST_F(Viewer, TheToolbarAndStatusPanelLieBelowTheImageAndTheirButtonsChooseTools) {
    // Wide enough for the thirteen tools' buttons.
    const RECT wide{0, 0, 400, 260};
    container.Query<IOleInPlaceObject>(IID_IOleInPlaceObject)->SetObjectRects(&wide, &wide);
    ComPtr<IDispatch> image = MakeImage(0, 60, 40, std::vector<double>(2400, 50));
    Call(View(), "Attach", {Variant(image.Get())});
    auto rectOf = [&](HWND window) {
        RECT r;
        GetWindowRect(window, &r);
        MapWindowPoints(nullptr, container.ControlWindow(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    HWND panel = FindWindowExA(container.ControlWindow(), nullptr, "RkTavoDisplayPanel", nullptr);
    ASSERT_TRUE(panel);
    const RECT alone = rectOf(Display());
    EXPECT_FALSE(IsWindowVisible(panel));
    struct Case {
        const char* flag;
        LONG height;
    };
    for (Case c : {Case{"ShowToolbar", 26}, Case{"ShowImageInfo", 44}, Case{"ShowToolInfo", 44}}) {
        Put(View(), c.flag, true);
        PumpMessages();
        ASSERT_TRUE(IsWindowVisible(panel)) << c.flag;
        const RECT display = rectOf(Display()), below = rectOf(panel);
        EXPECT_EQ(below.bottom - below.top, c.height) << c.flag;
        EXPECT_GT(below.top, display.bottom) << c.flag;
        EXPECT_LE(below.bottom, 260) << c.flag;  // inside the control
        EXPECT_EQ(below.left, display.left) << c.flag;
        EXPECT_LT(display.bottom, alone.bottom) << c.flag;  // the image area made room
    }
    // The third button is the point tool's: it sends the menu command, which picks the tool.
    const size_t changes = sink.Count(kToolChanged);
    SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2 + 2 * 24 + 10, 12));
    EXPECT_EQ(Get(View(), "Tool").Long(), 8);
    EXPECT_EQ(sink.Count(kToolChanged), changes + 1);
    // Without the tool bits in the menu items, the toolbar offers none.
    Put(View(), "MenuItems", 0x1F800L);
    SendMessageA(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 12));
    EXPECT_EQ(Get(View(), "Tool").Long(), 8);
    for (const char* flag : {"ShowToolbar", "ShowImageInfo", "ShowToolInfo"}) Put(View(), flag, false);
    PumpMessages();
    EXPECT_FALSE(IsWindowVisible(panel));
    EXPECT_EQ(rectOf(Display()).bottom, alone.bottom);
}

TEST_F(Viewer, ScrollBarsShowTheViewAndPanIt) {
    ComPtr<IDispatch> image = MakeImage(0, 400, 300, std::vector<double>(120000, 0));
    Call(View(), "Attach", {Variant(image.Get())});
    Put(View(), "ShowScrollbars", true);
    PumpMessages();
    const LONG_PTR style = GetWindowLongPtrA(Display(), GWL_STYLE);
    EXPECT_TRUE((style & WS_HSCROLL) && (style & WS_VSCROLL));
    SCROLLINFO info{sizeof info, SIF_ALL};
    ASSERT_TRUE(GetScrollInfo(Display(), SB_HORZ, &info));
    EXPECT_EQ(info.nMax, 399);
    EXPECT_GT(info.nPage, 100u);
    const size_t pans = sink.Count(kPanned);
    SendMessageA(Display(), WM_HSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(sink.Count(kPanned), pans + 1);
    EXPECT_EQ(Get(View(), "OriginX").Long(), static_cast<long>(info.nPage));
    SendMessageA(Display(), WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(Get(View(), "OriginY").Long(), 8);
    Put(View(), "ShowScrollbars", false);
    EXPECT_FALSE(GetWindowLongPtrA(Display(), GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL));
}

// The default frame: the shaded plate in the frame colour, lighter at the top left than at the bottom
// right and without a seam on screen at the control's own size; the control's metafile picture holds
// the frame and the rendered image area.
TEST_F(Viewer, TheDefaultFrameIsShadedInItsColour) {
    const RECT large{0, 0, 1000, 600};
    SetWindowPos(container.Host(), nullptr, 0, 0, 1100, 700, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    SIZEL extent{26458, 15875};  // 1000 x 600 pixels at 96 dots per inch, in HIMETRIC
    container.Object()->SetExtent(DVASPECT_CONTENT, &extent);
    container.Query<IOleInPlaceObject>(IID_IOleInPlaceObject)->SetObjectRects(&large, &large);
    EXPECT_EQ(Get(View(), "ViewerFrameStyle").Long(), 1);
    Put(View(), "FrameColor", 0xC08040L);  // blue above all
    HWND window = container.ControlWindow();
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
    HDC dc = GetDC(window);
    auto brightness = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); };
    auto blueish = [](COLORREF c) { return GetBValue(c) > GetGValue(c) && GetGValue(c) > GetRValue(c); };
    for (int y : {100, 300, 500}) {
        const COLORREF left = GetPixel(dc, 3, y), right = GetPixel(dc, 996, y);
        EXPECT_TRUE(blueish(left) && blueish(right)) << std::hex << left << " " << right;
        EXPECT_GT(brightness(left), brightness(right)) << y;
    }
    EXPECT_GT(brightness(GetPixel(dc, 500, 0)), brightness(GetPixel(dc, 500, 599)));
    // No seam: along the middle of each band the shading changes smoothly, tile joints included.
    for (int x = 31; x < 970; ++x)
        ASSERT_LE(std::abs(brightness(GetPixel(dc, x, 4)) - brightness(GetPixel(dc, x - 1, 4))), 6) << x;
    for (int y = 31; y < 570; ++y)
        ASSERT_LE(std::abs(brightness(GetPixel(dc, 4, y)) - brightness(GetPixel(dc, 4, y - 1))), 6) << y;
    ReleaseDC(window, dc);
    // The picture of the control shows the frame too.
    ComPtr<IPicture> picture;
    ComPtr<IDispatch> made = AsObject(Call(View(), "ControlImage"));
    ASSERT_TRUE(made);
    made->QueryInterface(IID_IPicture, reinterpret_cast<void**>(picture.Put()));
    OLE_HANDLE handle = 0;
    ASSERT_EQ(picture->get_Handle(&handle), S_OK);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 1000, 600);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const RECT all{0, 0, 1000, 600};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    PlayEnhMetaFile(memory, reinterpret_cast<HENHMETAFILE>(static_cast<UINT_PTR>(handle)), &all);
    EXPECT_TRUE(blueish(GetPixel(memory, 3, 300))) << std::hex << GetPixel(memory, 3, 300);
    EXPECT_EQ(GetPixel(memory, 500, 300), RGB(0x66, 0x66, 0x66));  // the image area, rendered into it
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

namespace {
// The viewer's state in a bag of texts, as a layout of `version` holds it: what that layout does not
// know is left out, what it knows otherwise is in `changes` (a value, or no value to leave it out).
PropertyBag* OlderLayout(Container& container, long version,
                         std::vector<std::pair<std::wstring, std::optional<std::wstring>>> changes) {
    ComPtr<IPersistPropertyBag> persist = container.Query<IPersistPropertyBag>(IID_IPersistPropertyBag);
    auto* bag = new PropertyBag(true);
    EXPECT_EQ(persist->Save(bag, TRUE, TRUE), S_OK);
    changes.push_back({L"_Version", std::to_wstring(version)});
    // The frames' built-in images as these layouts keep them: flags of their own.
    for (const wchar_t* image : {L"3", L"5"}) {
        changes.push_back({std::wstring(L"Bltin_") + image, L"-1"});
        changes.push_back({std::wstring(L"Stretch_") + image, L"0"});
    }
    for (auto& [name, value] : changes) {
        if (value)
            bag->Values()[name] = Variant(*value);
        else
            bag->Values().erase(name);
    }
    return bag;
}

HRESULT LoadInto(IDispatch* viewer, PropertyBag* bag) {
    ComPtr<IPersistPropertyBag> loader;
    viewer->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(loader.Put()));
    const HRESULT result = loader->Load(bag, nullptr);
    bag->Release();
    return result;
}
}  // namespace

TEST_F(Viewer, OlderLayoutsLoad) {
    Put(View(), "MaxContours", 4L);
    Put(View(), "ShowToolbar", false);
    Call(AsObject(Get(View(), "BackgroundOptions")).Get(), "SolidBackground", {0xFFL});
    // 0x60000: no frame style, no contour limit, no background options, no toolbar flag yet.
    {
        ComPtr<IDispatch> copy = Create("RkTavoControlsLib.RkTavoViewer.1");
        ASSERT_EQ(LoadInto(copy.Get(), OlderLayout(container, 0x60000, {{L"ShowToolbar_1", L"-1"}})), S_OK);
        EXPECT_EQ(Get(copy.Get(), "ViewerFrameStyle").Long(), 0);
        EXPECT_EQ(Get(copy.Get(), "MaxContours").Long(), -1);
        EXPECT_FALSE(Get(copy.Get(), "ShowToolbar").Bool());
        EXPECT_EQ(Get(AsObject(Get(copy.Get(), "BackgroundOptions")).Get(), "FillStyle").Long(), 3);
    }
    // 0x70010 knows the contour limit, 0x60010 the frame style and the toolbar.
    {
        ComPtr<IDispatch> copy = Create("RkTavoControlsLib.RkTavoViewer.1");
        ASSERT_EQ(LoadInto(copy.Get(), OlderLayout(container, 0x70010, {{L"ShowToolbar_1", L"-1"}})), S_OK);
        EXPECT_EQ(Get(copy.Get(), "MaxContours").Long(), 4);
        EXPECT_EQ(Get(copy.Get(), "ViewerFrameStyle").Long(), 1);
        EXPECT_TRUE(Get(copy.Get(), "ShowToolbar").Bool());
        EXPECT_EQ(Get(AsObject(Get(copy.Get(), "BackgroundOptions")).Get(), "FillStyle").Long(), 3);
    }
    // Below 0x50000 the tool and the zoom are the viewer's own "TOOL" and "ZoomScale", and the regions
    // are stored as plain regions.
    const std::vector<std::pair<std::wstring, std::optional<std::wstring>>> old = {
        {L"ClassName_7", L"CRkTavoRegions"}, {L"ZoomScale_1", L"2"}, {L"VisionTool_1", L"8"}};
    {
        auto changes = old;
        changes.push_back({L"TOOL_1", L"4"});
        ComPtr<IDispatch> copy = Create("RkTavoControlsLib.RkTavoViewer.1");
        ASSERT_EQ(LoadInto(copy.Get(), OlderLayout(container, 0x40000, changes)), S_OK);
        EXPECT_EQ(Get(copy.Get(), "Tool").Long(), 4);
        EXPECT_EQ(Get(copy.Get(), "ZoomScale").Long(), 2);
        EXPECT_EQ(Get(AsObject(Get(copy.Get(), "Regions")).Get(), "Count").Long(), 0);
    }
    {
        auto changes = old;
        changes.push_back({L"TOOL_1", L"6"});  // two tools at once: the load fails, the viewer starts anew
        ComPtr<IDispatch> copy = Create("RkTavoControlsLib.RkTavoViewer.1");
        EXPECT_NE(LoadInto(copy.Get(), OlderLayout(container, 0x40000, changes)), S_OK);
        EXPECT_EQ(Get(copy.Get(), "Tool").Long(), 2);
        EXPECT_EQ(Get(copy.Get(), "ZoomScale").Long(), 0);
    }
}

TEST_F(Viewer, TheViewersRegionsTakeTheProfileOfTheViewersImage) {
    std::vector<double> values(40 * 30);
    for (long y = 0; y < 30; ++y)
        for (long x = 0; x < 40; ++x) values[size_t(y * 40 + x)] = x + 3 * y;
    ComPtr<IDispatch> image = MakeImage(0, 40, 30, values);
    Call(View(), "Attach", {Variant(image.Get())});
    ComPtr<IDispatch> regions = AsObject(Get(View(), "Regions"));
    ComPtr<IDispatch> rectangle = AsObject(Call(vision.Get(), "MakeRectangle", {5.0, 4.0, 10.0, 6.0}));
    Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())});
    ComPtr<IDispatch> report = Create("RkTavoProfileReport");
    VARIANT outputs[3];
    Variant references[3];
    for (int i = 0; i < 3; ++i) {
        VariantInit(&outputs[i]);
        references[i].Get()->vt = VT_VARIANT | VT_BYREF;
        references[i].Get()->pvarVal = &outputs[i];
    }
    Call(regions.Get(), "RegionsProfile", {references[0], Variant(report.Get()), references[1], references[2]});
    const std::vector<double> profile = Elements(Variant(outputs[0])), xs = Elements(Variant(outputs[1])),
                              ys = Elements(Variant(outputs[2]));
    ASSERT_FALSE(profile.empty());
    ASSERT_EQ(xs.size(), profile.size());
    ASSERT_EQ(ys.size(), profile.size());
    for (size_t i = 0; i < profile.size(); ++i) {
        // Every point lies on the rectangle's outline, and the profile holds the pixel there.
        EXPECT_TRUE(xs[i] == 5 || xs[i] == 14 || ys[i] == 4 || ys[i] == 9) << xs[i] << ", " << ys[i];
        EXPECT_EQ(profile[i], xs[i] + 3 * ys[i]) << i;
    }
    EXPECT_EQ(Get(report.Get(), "Count").Long(), 1);
    for (VARIANT& v : outputs) VariantClear(&v);
    // A library failure is raised: a colour image has no profile of grey values.
    ComPtr<IDispatch> colour = MakeImage(4, 40, 30, std::vector<double>(1200, 0x102030));
    Call(View(), "Attach", {Variant(colour.Get())});
    EXPECT_NE(Try(regions.Get(), "RegionsProfile", {references[0], Variant(report.Get()), references[1], references[2]})
                  .scode,
              0);
    for (VARIANT& v : outputs) VariantClear(&v);
    // The profile of regions that no viewer shows is refused.
    ComPtr<IDispatch> own = Create("RkTavoRegions");
    EXPECT_NE(
        Try(own.Get(), "RegionsProfile", {references[0], Variant(report.Get()), references[1], references[2]}).scode,
        0);
}

namespace {
// The bounding rectangle of a region: left, top, width, height.
std::vector<long> BoundsOf(IDispatch* region) {
    std::vector<long> values(4, -1);
    std::vector<Variant> references(4);
    for (int i = 0; i < 4; ++i) {
        references[i].Get()->vt = VT_I4 | VT_BYREF;
        references[i].Get()->plVal = &values[i];
    }
    Call(region, "GetBoundingRect", references);
    return values;
}
}  // namespace

TEST_F(Viewer, TheSelectionToolReshapesByHandlesTurnsAndSizesRings) {
    ComPtr<IDispatch> image = MakeImage(0, 100, 80, std::vector<double>(8000, 0));
    Call(View(), "Attach", {Variant(image.Get())});
    ComPtr<IDispatch> regions = AsObject(Get(View(), "Regions"));
    auto drawAndSelect = [&](long tool, int x0, int y0, int x1, int y1, int inside) {
        Call(regions.Get(), "RemoveAll");
        Put(View(), "Tool", tool);
        Drag(x0, y0, x1, y1);
        Put(View(), "Tool", 0x20000L);
        Mouse(WM_LBUTTONDOWN, inside, inside, MK_LBUTTON);  // selects it
        Mouse(WM_LBUTTONUP, inside, inside);
        return AsObject(Call(regions.Get(), "Item", {1L}));
    };
    // A rectangle's far corner, dragged: one edit, told once.
    ComPtr<IDispatch> box = drawAndSelect(32, 10, 5, 20, 12, 15);
    size_t before = sink.Count(kRegionsChanged);
    Drag(21, 13, 30, 20);
    EXPECT_EQ(sink.Count(kRegionsChanged), before + 1);
    EXPECT_EQ(BoundsOf(box.Get()), (std::vector<long>{10, 5, 20, 15}));
    EXPECT_EQ(Mask(100, 80), Box(100, 80, 10, 5, 29, 19));
    // A ring drawn from its centre (30, 30) out to radius 10: its outer radius handle lies left of the
    // centre, half-way round; dragged outwards the ring grows.
    ComPtr<IDispatch> ring = drawAndSelect(0x40000, 30, 30, 40, 30, 30);
    EXPECT_EQ(BoundsOf(ring.Get())[2], 21);  // the centre pixel and ten on either side
    Drag(20, 30, 14, 30);                    // 16.5 pixels from the centre's middle
    EXPECT_EQ(BoundsOf(ring.Get())[2], 35);
    // A rotated rectangle's turning handle stands above it: dragged to its right, the rectangle stands
    // upright.
    ComPtr<IDispatch> turned = drawAndSelect(0x80000, 40, 40, 60, 50, 50);
    EXPECT_EQ(BoundsOf(turned.Get())[2], 20);
    Drag(50, 24, 80, 45);
    const std::vector<long> upright = BoundsOf(turned.Get());
    EXPECT_EQ(upright[2], 10);
    EXPECT_EQ(upright[3], 20);
}

namespace {
// A shape of the given kind inside the box (10, 10) to (30, 30), made as a program makes it.
ComPtr<IDispatch> ShapeInTheBox(IDispatch* vision, long shape) {
    switch (shape) {
        case 8:
            return AsObject(Call(vision, "MakePoint", {20.0, 20.0}));
        case 16:
            return AsObject(Call(vision, "MakeLine", {10.0, 10.0, 30.0, 30.0}));
        case 32:
            return AsObject(Call(vision, "MakeRectangle", {10.0, 10.0, 21.0, 21.0}));
        case 64:
            return AsObject(Call(vision, "MakeOval", {10.0, 10.0, 21.0, 21.0}));
        case 0x40000:
            return AsObject(Call(vision, "MakeAnnulus", {20.0, 20.0, 4.0, 10.0, 0.0, 0.0}));
        case 0x80000:
            return AsObject(Call(vision, "MakeRotatedRectangle", {20.0, 20.0, 20.0, 10.0, 0.0}));
        default: {
            const char* names[] = {"CreateRkTavoBrokenline", "CreateRkTavoPolygon", "CreateRkTavoFreeline",
                                   "CreateRkTavoFreeregion"};
            const int index = shape == 128 ? 0 : shape == 256 ? 1 : shape == 512 ? 2 : 3;
            ComPtr<IDispatch> polyline = AsObject(Call(vision, names[index]));
            Call(AsObject(Get(polyline.Get(), "Points")).Get(), "Initialize",
                 {Array1D(VT_R4, {10, 30, 30}), Array1D(VT_R4, {10, 10, 30})});
            return polyline;
        }
    }
}
}  // namespace

TEST_F(Viewer, EveryShapeAProgramChangesIsRedrawnAndRefusedWhileTheUserHoldsIt) {
    ComPtr<IDispatch> image = MakeImage(0, 120, 120, std::vector<double>(14400, 0));
    Call(View(), "Attach", {Variant(image.Get())});
    ComPtr<IDispatch> regions = AsObject(Get(View(), "Regions"));
    const struct {
        long shape;
        const char* add;
    } cases[] = {{8, "AddPoint"},        {16, "AddLine"},         {32, "AddRectangle"},
                 {64, "AddOval"},        {0x40000, "AddAnnulus"}, {0x80000, "AddRotatedRectangle"},
                 {128, "AddBrokenline"}, {256, "AddPolygon"},     {512, "AddFreeline"},
                 {1024, "AddFreeregion"}};
    for (const auto& c : cases) {
        Call(regions.Get(), "RemoveAll");
        Put(View(), "Tool", 0x20000L);
        ComPtr<IDispatch> shape = ShapeInTheBox(vision.Get(), c.shape);
        ComPtr<IDispatch> region = AsObject(Call(regions.Get(), c.add, {Variant(shape.Get())}));
        ASSERT_TRUE(region) << c.add;
        const std::vector<long> start = BoundsOf(region.Get());
        // Moved by the program: the window shows it at its new place, where the user's drag picks it up.
        Call(region.Get(), "Move", {0L, 40L});
        EXPECT_EQ(BoundsOf(region.Get())[1], start[1] + 40) << c.add;
        const size_t told = sink.Count(kRegionsChanged);
        Drag(20, 60, 22, 62);
        EXPECT_EQ(sink.Count(kRegionsChanged), told + 1) << c.add;
        const std::vector<long> dragged = BoundsOf(region.Get());
        EXPECT_EQ(dragged[0], start[0] + 2) << c.add;
        EXPECT_EQ(dragged[1], start[1] + 42) << c.add;
        // Held by the user, it refuses the program's changes as the region being edited.
        Mouse(WM_LBUTTONDOWN, 20, 62, MK_LBUTTON);
        EXPECT_EQ(Try(region.Get(), "Move", {0L, 5L}).scode, kRegionBeingEdited) << c.add;
        EXPECT_EQ(TryPut(region.Get(), "Visible", false).scode, kRegionBeingEdited) << c.add;
        EXPECT_EQ(Try(regions.Get(), "Remove", {1L}).scode, kRegionBeingEdited) << c.add;
        Mouse(WM_LBUTTONUP, 20, 62);
        EXPECT_EQ(BoundsOf(region.Get()), dragged) << c.add;
        EXPECT_EQ(sink.Count(kRegionsChanged), told + 1) << c.add;  // held and let go: nothing changed
    }
    // On screen: a polygon moved by the program leaves its old place.
    Call(regions.Get(), "RemoveAll");
    ComPtr<IDispatch> polygon = ShapeInTheBox(vision.Get(), 256);
    ComPtr<IDispatch> region = AsObject(Call(regions.Get(), "AddPolygon", {Variant(polygon.Get())}));
    Put(region.Get(), "PenColor", 0x0000FFL);
    EXPECT_EQ(ScreenPixel(20, 10), RGB(255, 0, 0));
    Call(region.Get(), "Move", {0L, 40L});
    EXPECT_EQ(ScreenPixel(20, 10), RGB(0, 0, 0));
    EXPECT_EQ(ScreenPixel(20, 50), RGB(255, 0, 0));
}

TEST_F(Viewer, CentringMovesTheOriginThatLaterOriginPutsStartFrom) {
    ComPtr<IDispatch> image = MakeImage(0, 400, 400, std::vector<double>(160000, 0));
    Call(View(), "Attach", {Variant(image.Get())});
    RECT client;
    GetClientRect(Display(), &client);
    const long halfWidth = client.right / 2, halfHeight = client.bottom / 2;
    Call(View(), "Center", {200L, 200L});
    EXPECT_EQ(Get(View(), "OriginX").Long(), 200 - halfWidth);
    EXPECT_EQ(Get(View(), "OriginY").Long(), 200 - halfHeight);
    // A later origin put moves only its own axis.
    Put(View(), "OriginY", 60L);
    EXPECT_EQ(Get(View(), "CenterX").Long(), 200);
    EXPECT_EQ(Get(View(), "CenterY").Long(), 60 + halfHeight);
    Put(View(), "CenterX", 250L);
    EXPECT_EQ(Get(View(), "OriginX").Long(), 250 - halfWidth);
    Put(View(), "CenterY", 150L);
    EXPECT_EQ(Get(View(), "OriginY").Long(), 150 - halfHeight);
    Put(View(), "OriginX", 10L);
    EXPECT_EQ(Get(View(), "CenterY").Long(), 150);
    EXPECT_EQ(Get(View(), "CenterX").Long(), 10 + halfWidth);
}

TEST_F(Viewer, TheMenusSettingsChooseNoToolAndTheMenuKeyOpensTheMenu) {
    const long tool = Get(View(), "Tool").Long();
    const bool contextTools = Get(View(), "ContextSensitiveTools").Bool();
    SendMessageA(Display(), WM_COMMAND, MAKEWPARAM(33000, 0), 0);  // Context Sensitive Tools
    EXPECT_EQ(Get(View(), "ContextSensitiveTools").Bool(), !contextTools);
    SendMessageA(Display(), WM_COMMAND, MAKEWPARAM(33001, 0), 0);  // Zoom to Fit
    EXPECT_TRUE(Get(View(), "ZoomToFit").Bool());
    EXPECT_EQ(Get(View(), "Tool").Long(), tool);
    EXPECT_EQ(sink.Count(kToolChanged), 0u);
    // A tool's entry chooses its tool.
    SendMessageA(Display(), WM_COMMAND, MAKEWPARAM(32781, 0), 0);  // Rectangle
    EXPECT_EQ(Get(View(), "Tool").Long(), 32);
    EXPECT_EQ(sink.Count(kToolChanged), 1u);
    // The menu key (a context menu at -1, -1) opens the menu.
    static bool opened;
    opened = false;
    const UINT_PTR timer = SetThreadTimer(200, [](UINT_PTR id) {
        HWND popup = FindWindowA("#32768", nullptr);
        if (!popup || !IsWindowVisible(popup)) return;
        KillTimer(nullptr, id);
        opened = true;
        EndMenu();
    });
    SendMessageA(Display(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Display()), MAKELPARAM(0xFFFF, 0xFFFF));
    KillTimer(nullptr, timer);
    EXPECT_TRUE(opened);
}

TEST_F(Viewer, PercentMappingsShowImagesOfEveryGreyTypeWithTheirBorder) {
    // A ramp of 0 to 990 across 100 columns, in images with the default border.
    std::vector<double> ramp(100 * 4);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = double(i % 100) * 10;
    ComPtr<IDispatch> complex = NewImage(3);
    Call(complex.Get(), "ArrayToImage",
         {ComplexPlanes(Array2D(VT_R4, 100, 4, ramp), Array2D(VT_R4, 100, 4, std::vector<double>(400, 0)))});
    const struct {
        const char* name;
        ComPtr<IDispatch> image;
    } images[] = {{"I16", MakeImage(1, 100, 4, ramp)},
                  {"U16", MakeImage(7, 100, 4, ramp)},
                  {"SGL", MakeImage(2, 100, 4, ramp)},
                  {"complex", complex}};
    ComPtr<IDispatch> mapping = AsObject(Get(View(), "DisplayMapping"));
    for (const auto& c : images) {
        ASSERT_EQ(Get(c.image.Get(), "BorderWidth").Long(), 2) << c.name;
        Call(View(), "Attach", {Variant(c.image.Get())});
        for (int way = 0; way < 2; ++way) {
            if (way == 0)
                Call(mapping.Get(), "Map90PercentDynamicRange");
            else
                Call(mapping.Get(), "MapGivenPercentRange", {5L, 95L});
            // Below the 5th percentile black, above the 95th white, the middle grey.
            EXPECT_EQ(ScreenPixel(2, 1), RGB(0, 0, 0)) << c.name << way;
            EXPECT_EQ(ScreenPixel(98, 1), RGB(255, 255, 255)) << c.name << way;
            const int middle = GetRValue(ScreenPixel(50, 1));
            EXPECT_GT(middle, 100) << c.name << way;
            EXPECT_LT(middle, 160) << c.name << way;
            // Nothing is left pending for the next call.
            EXPECT_EQ(Get(c.image.Get(), "Width").Long(), 100) << c.name << way;
        }
    }
}

TEST_F(Viewer, AZoomScaleThatIsNoNumberIsATypeMismatchAndANewViewerHasItsToolsOffset) {
    const CallResult text = TryPut(View(), "ZoomScale", Variant("abc"));
    EXPECT_TRUE(text.hr == DISP_E_TYPEMISMATCH || text.scode == DISP_E_TYPEMISMATCH)
        << std::hex << text.hr << " " << text.scode;
    EXPECT_FALSE(text.hr == DISP_E_EXCEPTION && text.description.empty());
    EXPECT_EQ(Get(View(), "ZoomScale").Long(), 0);
    Put(View(), "ZoomScale", Variant("2"));  // a text of a number converts
    EXPECT_EQ(Get(View(), "ZoomScale").Long(), 2);
    // A new viewer that has not been laid out yet keeps its tools panel 5 pixels below the image.
    ComPtr<IDispatch> fresh = Create("RkTavoControlsLib.RkTavoViewer.1");
    ComPtr<IPersistPropertyBag> persist;
    fresh->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(persist.Put()));
    ASSERT_EQ(persist->InitNew(), S_OK);
    auto* bag = new PropertyBag(true);
    ASSERT_EQ(persist->Save(bag, TRUE, TRUE), S_OK);
    std::optional<std::wstring> offset;
    for (auto& [name, value] : bag->Values())
        if (name.rfind(L"ToolsDlgOffset_", 0) == 0) offset = value.Get()->vt == VT_BSTR ? value.Get()->bstrVal : L"?";
    bag->Release();
    EXPECT_EQ(offset, std::optional<std::wstring>(L"5"));
}

TEST_F(Viewer, ADisabledViewerDrawsItsFrameDimmed) {
    HWND window = container.ControlWindow();
    auto frame = [&] {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpMessages();
        HDC dc = GetDC(window);
        const COLORREF c = GetPixel(dc, 3, 90);
        ReleaseDC(window, dc);
        return c;
    };
    Put(View(), "FrameColor", 0x000080L);  // dark red
    const COLORREF enabled = frame();
    Put(View(), "Enabled", false);
    const COLORREF disabled = frame();
    // Blended towards the face, the control's back colour: lighter in every channel.
    EXPECT_GT(GetGValue(disabled), GetGValue(enabled) + 40) << std::hex << enabled << " " << disabled;
    EXPECT_GT(GetBValue(disabled), GetBValue(enabled) + 40) << std::hex << enabled << " " << disabled;
    Put(View(), "Enabled", true);
    EXPECT_EQ(frame(), enabled);
}

namespace {
// The pixels of a width x height bitmap prefilled with a colour that no frame uses, after `draw`,
// that still hold it, and the first of them.
constexpr COLORREF kUnpainted = RGB(0xFF, 0x00, 0xFF);
long Unpainted(int width, int height, const std::function<void(HDC)>& draw, POINT* first) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const RECT all{0, 0, width, height};
    HBRUSH fill = CreateSolidBrush(kUnpainted);
    FillRect(memory, &all, fill);
    DeleteObject(fill);
    draw(memory);
    GdiFlush();
    const auto* pixels = static_cast<const uint32_t*>(bits);
    long unpainted = 0;
    *first = {-1, -1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((pixels[y * width + x] & 0xFFFFFF) == 0xFF00FF && unpainted++ == 0) *first = {x, y};
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return unpainted;
}
}  // namespace

TEST_F(Viewer, EveryFrameStyleCoversItsRectangleAtEveryZoom) {
    // The control is 200 x 150 pixels; it is drawn, and its picture played, into bitmaps prefilled
    // with a colour it never uses, at scales whole and not: no pixel inside the bounds may keep it.
    SIZEL extent{5292, 3969};  // 200 x 150 pixels at 96 dots per inch, in HIMETRIC
    container.Object()->SetExtent(DVASPECT_CONTENT, &extent);
    Put(View(), "FrameWidth", 10L);
    ComPtr<IViewObject> view = container.Query<IViewObject>(IID_IViewObject);
    ASSERT_TRUE(view);
    ComPtr<IPicture> picture;
    for (const long style : {0L, 1L}) {
        Put(View(), "ViewerFrameStyle", style);
        ComPtr<IDispatch> made = AsObject(Call(View(), "ControlImage"));
        ASSERT_TRUE(made);
        made->QueryInterface(IID_IPicture, reinterpret_cast<void**>(picture.Put()));
        OLE_HANDLE handle = 0;
        ASSERT_EQ(picture->get_Handle(&handle), S_OK);
        const auto metafile = reinterpret_cast<HENHMETAFILE>(static_cast<UINT_PTR>(handle));
        for (const double zoom : {1.0, 1.25, 1.5, 2.0, 2.17}) {
            const int width = static_cast<int>(std::lround(200 * zoom)),
                      height = static_cast<int>(std::lround(150 * zoom));
            const RECTL bounds{0, 0, width, height};
            POINT first;
            const long drawn = Unpainted(
                width, height,
                [&](HDC dc) {
                    EXPECT_EQ(
                        view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0),
                        S_OK);
                },
                &first);
            EXPECT_EQ(drawn, 0) << "style " << style << " at " << zoom << ", first at " << first.x << "," << first.y;
            const long played = Unpainted(
                width, height,
                [&](HDC dc) {
                    const RECT all{0, 0, width, height};
                    PlayEnhMetaFile(dc, metafile, &all);
                },
                &first);
            EXPECT_EQ(played, 0) << "picture, style " << style << " at " << zoom << ", first at " << first.x << ","
                                 << first.y;
        }
    }
}
