// The viewer's property pages, shown as a property frame shows them: edits go to the run-time copy
// until Apply, then to every selected viewer; Cancel leaves no trace.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <functional>

#include "tests/support/container.h"
#include "tests/support/pictures.h"
#include "tests/support/properties.h"
#include "tests/vision/core/vision_fixture.h"

using namespace test;

namespace {

const CLSID kGeneralPage = {0x9EBAA9D0, 0x860B, 0x11D1, {0xB6, 0x3A, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const CLSID kMenuPage = {0x0C9D7A60, 0x86B3, 0x11D1, {0xB6, 0x3A, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const CLSID kMappingPage = {0x2B75DF67, 0x58D5, 0x47C1, {0xBB, 0xC2, 0xC3, 0x16, 0xF3, 0xDC, 0x12, 0x5E}};
const CLSID kStatusPage = {0x2566E7B0, 0x785C, 0x11D3, {0xB0, 0x38, 0x00, 0xA0, 0x24, 0xD8, 0x32, 0x4D}};
enum : int { kFrameWidth = 249, kZoomScale = 250, kImmediate = 251, kFrame3D = 253, kScrollbars = 328 };
enum : int { kToolInfo = 285, kImageInfo = 286 };
enum : int { kMin = 339, kMax = 341, kPolicy = 342, kShifts = 343, kRangeGroup = 344 };

class ViewerPages : public vision_test::VisionTest {
  protected:
    ViewerPages() {
        container.position = {0, 0, 220, 180};
        container.Embed("RkTavoControlsLib.RkTavoViewer.1");
        // A form designer gives the control its extent as well as its place.
        HDC screen = GetDC(nullptr);
        SIZEL extent{MulDiv(220, 2540, GetDeviceCaps(screen, LOGPIXELSX)),
                     MulDiv(180, 2540, GetDeviceCaps(screen, LOGPIXELSY))};
        ReleaseDC(nullptr, screen);
        container.Object()->SetExtent(DVASPECT_CONTENT, &extent);
        container.Activate();
        PumpMessages();
    }
    ~ViewerPages() override { container.Close(); }
    IDispatch* View() const { return container.Dispatch(); }
    IUnknown* Object() const { return container.Object(); }
    // A light 60 x 40 image with a dark 10 x 10 square at (20, 10), shown inside a frame of 10.
    ComPtr<IDispatch> AttachImageWithADarkSquare() {
        std::vector<double> values(60 * 40, 200);
        for (int y = 10; y < 20; ++y)
            for (int x = 20; x < 30; ++x) values[static_cast<size_t>(y * 60 + x)] = 30;
        ComPtr<IDispatch> image = MakeImage(0, 60, 40, values);
        Call(View(), "Attach", {Variant(image.Get())});
        Put(View(), "FrameWidth", 10L);
        return image;
    }
    Container container;
};

TEST_F(ViewerPages, AnEditChangesTheRunTimeCopyUntilApply) {
    Put(View(), "FrameWidth", 10L);
    {
        PageHost page(kGeneralPage, {Object()});
        EXPECT_EQ(page.Text(kFrameWidth), "10");
        EXPECT_FALSE(page.IsDirty());
        // The frame follows each keystroke, in the copy only.
        page.SetText(kFrameWidth, "2");
        page.SetText(kFrameWidth, "25");
        EXPECT_TRUE(page.IsDirty());
        EXPECT_FALSE(page.Site().statusChanges.empty());
        EXPECT_EQ(Get(View(), "FrameWidth").Long(), 10);
        page.Click(kFrame3D);  // checked at first: unchecked now
        EXPECT_EQ(Get(View(), "ViewerFrameStyle").Long(), 1);
        EXPECT_EQ(page.Apply(), S_OK);
        EXPECT_FALSE(page.IsDirty());
        EXPECT_EQ(Get(View(), "FrameWidth").Long(), 25);
        EXPECT_EQ(Get(View(), "ViewerFrameStyle").Long(), 0);
    }
    // A page closed without Apply leaves no trace.
    const bool immediate = Get(View(), "ImmediateUpdates").Bool();
    {
        PageHost page(kGeneralPage, {Object()});
        EXPECT_EQ(page.Text(kFrameWidth), "25");
        page.SetText(kFrameWidth, "3");
        page.Click(kImmediate);
    }
    EXPECT_EQ(Get(View(), "FrameWidth").Long(), 25);
    EXPECT_EQ(Get(View(), "ImmediateUpdates").Bool(), immediate);
}

// How a page stops being shown for a while: the frame shows another page, or the window that holds the
// page is hidden long enough for the page's visibility check to notice.
enum class Away { kNone, kFrame, kOtherPage, kContainer };

void GoAwayAndBack(PageHost& page, Away away, IUnknown* object) {
    switch (away) {
        case Away::kNone:
            break;
        case Away::kFrame:
            page.Show(false);
            page.Show(true);
            break;
        case Away::kOtherPage: {
            page.Show(false);
            { PageHost other(kStatusPage, {object}); }
            page.Show(true);
            break;
        }
        case Away::kContainer: {
            HWND holder = GetParent(page.Window());
            ShowWindow(holder, SW_HIDE);
            const DWORD until = GetTickCount() + 450;
            while (GetTickCount() < until) PumpMessages(), Sleep(20);
            ShowWindow(holder, SW_SHOWNA);
            PumpMessages();
            break;
        }
    }
}

const char* Named(Away away) {
    return away == Away::kNone        ? "shown throughout"
           : away == Away::kFrame     ? "hidden by the frame"
           : away == Away::kOtherPage ? "another page shown meanwhile"
                                      : "hidden by the container";
}

// What the user typed survives the page being hidden and shown again, and Apply gives exactly that;
// Cancel after the same round trip leaves the control as it was.
TEST_F(ViewerPages, EditsSurviveHidingUntilApplyOrCancel) {
    Put(View(), "FrameWidth", 10L);
    for (const Away away : {Away::kFrame, Away::kOtherPage, Away::kContainer}) {
        for (const bool apply : {true, false}) {
            if (!apply && away != Away::kOtherPage) continue;
            SCOPED_TRACE(std::string(Named(away)) + (apply ? ", applied" : ", cancelled"));
            const PropertyValues before = ReadProperties(View(), {"CenterX", "CenterY"});
            {
                PageHost page(kGeneralPage, {Object()});
                page.SetText(kFrameWidth, "25");
                page.Click(kFrame3D);
                GoAwayAndBack(page, away, Object());
                EXPECT_EQ(page.Text(kFrameWidth), "25");
                EXPECT_FALSE(page.IsChecked(kFrame3D));
                EXPECT_TRUE(page.IsDirty());
                EXPECT_EQ(Get(View(), "FrameWidth").Long(), 10) << "nothing reaches the control before Apply";
                if (apply) {
                    EXPECT_EQ(page.Apply(), S_OK);
                }
            }
            // The centre is where the middle of the image area falls: a wider frame moves it.
            const std::vector<std::string> wanted =
                apply ? std::vector<std::string>{"FrameWidth: 10 -> 25", "ViewerFrameStyle: 1 -> 0"}
                      : std::vector<std::string>{};
            EXPECT_EQ(Changes(before, ReadProperties(View(), {"CenterX", "CenterY"})), wanted);
            Put(View(), "FrameWidth", 10L);
            Put(View(), "ViewerFrameStyle", 1L);
        }
    }
}

// A page that holds no edit shows the control as it is now when it is shown again, a program's change
// made meanwhile among them.
TEST_F(ViewerPages, AnUneditedPageShownAgainShowsTheControl) {
    Put(View(), "FrameWidth", 10L);
    PageHost page(kGeneralPage, {Object()});
    page.Show(false);
    Put(View(), "FrameWidth", 9L);
    page.Show(true);
    EXPECT_EQ(page.Text(kFrameWidth), "9");
    EXPECT_FALSE(page.IsDirty());
    page.SetText(kFrameWidth, "55");
    EXPECT_EQ(page.Apply(), S_OK);
    EXPECT_EQ(Get(View(), "FrameWidth").Long(), 55);
}

// The controls of each page, typed, taken away while another page is shown and back, applied: the
// viewer's properties are what they were but for what the controls edit; the same edits cancelled
// change nothing.
TEST_F(ViewerPages, EveryPageControlChangesItsPropertyAndNothingElse) {
    ComPtr<IDispatch> image = AttachImageWithADarkSquare();
    Put(View(), "ZoomScale", 1L);
    Put(View(), "OriginX", 5L);
    using Case = test::PageEdit;
    // The centre is where the middle of the image area falls in the image: it moves with the zoom, the
    // frame, the scroll bars and the status panel. A policy other than the down shift has no shifts.
    const std::vector<Case> cases = {
        {kGeneralPage,
         "general",
         [](PageHost& p) {
             p.SetText(kFrameWidth, "3");
             p.SetText(kZoomScale, "2"), p.LeaveEdit(kZoomScale);
             for (const int box : {int{kScrollbars}, int{kImmediate}, 252, int{kFrame3D}}) p.Click(box);
         },
         {"FrameWidth", "ZoomScale", "ShowScrollbars", "ImmediateUpdates", "ContextSensitiveTools", "ViewerFrameStyle",
          "CenterX", "CenterY"}},
        {kMenuPage, "menu", [](PageHost& p) { p.Click(270); }, {"ShowToolbar", "CenterX", "CenterY"}},
        {kStatusPage,
         "status bar",
         [](PageHost& p) { p.Click(kToolInfo), p.Click(kImageInfo); },
         {"ShowToolInfo", "ShowImageInfo", "CenterX", "CenterY"}},
        {kMappingPage,
         "down shift",
         [](PageHost& p) { p.SelectByText(kPolicy, "DownShift"), p.SelectByText(kShifts, "3"); },
         {"DisplayMapping.Policy", "DisplayMapping.NumberOfShifts"}},
        {kMappingPage,
         "given range",
         [](PageHost& p) {
             p.SelectByText(kPolicy, "Map Given Range");
             p.SetText(kMin, "10"), p.SetText(kMax, "300");
         },
         {"DisplayMapping.Policy", "DisplayMapping.Range", "DisplayMapping.NumberOfShifts"}},
    };
    ShownErrors shown;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PropertyValues before = ReadProperties(View());
        PropertyValues typed;
        {
            PageHost page(c.page, {Object()});
            c.edit(page);
            GoAwayAndBack(page, Away::kOtherPage, Object());
            EXPECT_EQ(page.Apply(), S_OK);
            typed = ReadProperties(View());
        }
        std::vector<std::string> unexpected;
        for (const std::string& change : Changes(before, typed)) {
            const auto wanted = std::find_if(c.changed.begin(), c.changed.end(),
                                             [&](const char* name) { return change.rfind(name, 0) == 0; });
            if (wanted == c.changed.end()) unexpected.push_back(change);
        }
        EXPECT_EQ(unexpected, std::vector<std::string>{});
        for (const char* name : c.changed)
            if (before.count(name) && std::string(name).rfind("Center", 0) != 0) {
                EXPECT_NE(before.at(name), typed.at(name)) << name << " did not reach the viewer";
            }
        {
            PageHost page(c.page, {Object()});
            c.edit(page);
        }
        EXPECT_EQ(Changes(typed, ReadProperties(View())), std::vector<std::string>{}) << "cancelled";
        EXPECT_EQ(shown.Take(), std::vector<std::string>{});
    }
}

TEST_F(ViewerPages, TextThatIsNoNumberCountsAsZeroAndZoomShowsWhatTheWindowKept) {
    PageHost page(kGeneralPage, {Object()});
    page.SetText(kFrameWidth, "abc");
    page.SetText(kZoomScale, "x");
    page.LeaveEdit(kZoomScale);
    EXPECT_EQ(page.Text(kZoomScale), "0");
    EXPECT_EQ(page.Apply(), S_OK);
    EXPECT_EQ(Get(View(), "FrameWidth").Long(), 0);
    EXPECT_EQ(Get(View(), "ZoomScale").Long(), 0);
}

TEST_F(ViewerPages, AnAttachedImageAndItsRegionsSurviveApply) {
    ComPtr<IDispatch> image = MakeImage(0, 40, 30, std::vector<double>(1200, 7));
    Call(View(), "Attach", {Variant(image.Get())});
    ComPtr<IDispatch> regions = AsObject(Get(View(), "Regions"));
    ASSERT_EQ(Get(AsObject(Get(View(), "Image")).Get(), "Width").Long(), 40);
    ComPtr<IDispatch> rectangle = AsObject(Call(vision.Get(), "CreateRkTavoRectangle"));
    Put(rectangle.Get(), "Width", 10L);
    Put(rectangle.Get(), "Height", 8L);
    Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())});
    ASSERT_EQ(Get(regions.Get(), "Count").Long(), 1);
    {
        PageHost page(kGeneralPage, {Object()});
        page.SetText(kFrameWidth, "4");
        EXPECT_EQ(page.Apply(), S_OK);
    }
    EXPECT_EQ(Get(View(), "FrameWidth").Long(), 4);
    ComPtr<IDispatch> shown = AsObject(Get(View(), "Image"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(Get(shown.Get(), "Width").Long(), 40);
    EXPECT_EQ(Get(AsObject(Get(View(), "Regions")).Get(), "Count").Long(), 1);
    EXPECT_EQ(Get(regions.Get(), "Count").Long(), 1) << "the client's collection is the viewer's still";
}

// The preview beside a shown page: a pop-up of this thread without items.
HWND FindPreview() {
    return FindThreadDialog([](HWND window) { return !GetWindow(window, GW_CHILD); });
}

TEST_F(ViewerPages, ThePreviewHasTheControlsSizeAndGoesWithThePage) {
    PageHost page(kStatusPage, {Object()});
    HWND preview = FindPreview();
    ASSERT_NE(preview, nullptr);
    RECT client;
    GetClientRect(preview, &client);
    EXPECT_EQ(client.right, 224);
    EXPECT_EQ(client.bottom, 184);
    // Clicks into the preview leave the focus where it is.
    EXPECT_EQ(SendMessageA(preview, WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)), MA_NOACTIVATE);
    page.Show(false);
    EXPECT_FALSE(IsWindowVisible(preview));
}

// The pixels of a window as the screen shows it now, row by row.
std::vector<COLORREF> WindowPixels(HWND window, RECT* client) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    GetClientRect(window, client);
    HDC dc = GetDC(window);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < client->bottom; ++y)
        for (int x = 0; x < client->right; ++x) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(window, dc);
    return pixels;
}

// Where a colour lies in a window: its bounding rectangle and how many pixels have it.
struct Spot {
    RECT box{};
    long count = 0;
};
Spot FindColour(HWND window, COLORREF colour) {
    RECT client;
    const std::vector<COLORREF> pixels = WindowPixels(window, &client);
    Spot spot{{client.right, client.bottom, -1, -1}, 0};
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x) {
            if (pixels[static_cast<size_t>(y * client.right + x)] != colour) continue;
            ++spot.count;
            spot.box = {std::min<LONG>(spot.box.left, x), std::min<LONG>(spot.box.top, y),
                        std::max<LONG>(spot.box.right, x + 1), std::max<LONG>(spot.box.bottom, y + 1)};
        }
    return spot;
}

// The view stays where it was when a page applies: the origin and the centre a program set, at a zoom
// of two, are kept in what the window shows.
TEST_F(ViewerPages, ApplyKeepsTheViewWhereItWas) {
    std::vector<double> values(300 * 100, 220);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 104; ++x) values[static_cast<size_t>(y * 300 + x)] = 20;
    ComPtr<IDispatch> image = MakeImage(0, 300, 100, values);
    Call(View(), "Attach", {Variant(image.Get())});
    Put(View(), "FrameWidth", 0L);
    Put(View(), "ZoomScale", 1L);
    const COLORREF dark = RGB(20, 20, 20);
    struct Case {
        const char* what;
        std::function<void()> place;
    };
    for (const Case& c : {Case{"origin", [&] { Put(View(), "OriginX", 50L); }},
                          Case{"centre", [&] {
                                   Call(View(), "Center", {Variant(110L), Variant(50L)});
                               }}}) {
        SCOPED_TRACE(c.what);
        c.place();
        PumpMessages();
        const Spot bar = FindColour(container.ControlWindow(), dark);
        ASSERT_GT(bar.count, 0);
        const long originX = Get(View(), "OriginX").Long(), centerX = Get(View(), "CenterX").Long();
        {
            PageHost page(kGeneralPage, {Object()});
            page.SetText(kFrameWidth, "0");
            EXPECT_EQ(page.Apply(), S_OK);
        }
        PumpMessages();
        const Spot after = FindColour(container.ControlWindow(), dark);
        EXPECT_EQ(after.box.left, bar.box.left);
        EXPECT_EQ(after.count, bar.count);
        EXPECT_EQ(Get(View(), "OriginX").Long(), originX);
        EXPECT_EQ(Get(View(), "CenterX").Long(), centerX);
        Put(View(), "OriginX", 0L);
    }
}

// The preview draws the run-time copy as the viewer draws itself: the image at zoom 1 inside the frame,
// the region's outline over it, 2 pixels in from the preview's client edge; an edit moves it at once.
TEST_F(ViewerPages, ThePreviewShowsTheImageAndItsRegionsAndFollowsThePage) {
    // A light image with a dark square, and a red region around the square.
    ComPtr<IDispatch> image = AttachImageWithADarkSquare();
    ComPtr<IDispatch> rectangle = AsObject(Call(vision.Get(), "CreateRkTavoRectangle"));
    for (auto [name, value] : {std::pair{"Left", 16L}, {"Top", 6L}, {"Width", 18L}, {"Height", 18L}})
        Put(rectangle.Get(), name, value);
    ComPtr<IDispatch> regions = AsObject(Get(View(), "Regions"));
    Put(regions.Get(), "DefaultRegionColor", 0x0000FFL);
    Call(regions.Get(), "AddRectangle", {Variant(rectangle.Get())});
    const COLORREF light = RGB(200, 200, 200), dark = RGB(30, 30, 30), red = RGB(255, 0, 0);
    // The image's place in a window whose image area starts at `at`.
    auto expect = [&](HWND window, long at, const char* what) {
        SCOPED_TRACE(what);
        const Spot square = FindColour(window, dark), outline = FindColour(window, red);
        const RECT wantedSquare{at + 20, at + 10, at + 30, at + 20}, wantedOutline{at + 16, at + 6, at + 34, at + 24};
        EXPECT_TRUE(EqualRect(&square.box, &wantedSquare) && square.count == 100)
            << square.box.left << "," << square.box.top << " " << square.count;
        EXPECT_TRUE(EqualRect(&outline.box, &wantedOutline) && outline.count == 4 * 17)
            << outline.box.left << "," << outline.box.top << " " << outline.count;
        EXPECT_EQ(FindColour(window, light).count, 60 * 40 - 100 - 4 * 17);
    };
    expect(container.ControlWindow(), 10, "the control");
    {
        PageHost page(kGeneralPage, {Object()});
        HWND preview = FindPreview();
        ASSERT_NE(preview, nullptr);
        expect(preview, 2 + 10, "the preview");
        SaveScreenshot(preview, "preview");
        page.SetText(kFrameWidth, "30");
        expect(preview, 2 + 30, "the preview after an edit");
        EXPECT_EQ(page.Apply(), S_OK);
    }
    expect(container.ControlWindow(), 30, "the control after Apply");
}

// The preview takes the mouse as the control would: a rectangle dragged in it is drawn into the
// run-time copy's regions, and a zoom click zooms the copy, each shown in the preview at once while the
// control stays as it was.
TEST_F(ViewerPages, ThePreviewTakesTheMouseAsTheControlWould) {
    ComPtr<IDispatch> image = AttachImageWithADarkSquare();
    ComPtr<IDispatch> regions = AsObject(Get(View(), "Regions"));
    Put(regions.Get(), "DefaultRegionColor", 0x0000FFL);
    const COLORREF dark = RGB(30, 30, 30), red = RGB(255, 0, 0);
    constexpr int kImage = 2 + 10;  // the image's first pixel in the preview's client area
    auto press = [](HWND window, UINT message, int x, int y, WPARAM keys) {
        SendMessageA(window, message, keys, MAKELPARAM(x, y));
    };
    Put(View(), "Tool", 32L);
    {
        PageHost page(kGeneralPage, {Object()});
        HWND preview = FindPreview();
        ASSERT_NE(preview, nullptr);
        HWND focus = GetFocus();
        // From image pixel (5, 5) to (15, 12). While the button is held the mouse goes where the
        // capture is, in that window's coordinates, as the system sends it.
        auto captured = [&](UINT message, int x, int y, WPARAM keys) {
            HWND to = GetCapture() ? GetCapture() : preview;
            POINT at{x, y};
            MapWindowPoints(preview, to, &at, 1);
            press(to, message, at.x, at.y, keys);
        };
        press(preview, WM_LBUTTONDOWN, kImage + 5, kImage + 5, MK_LBUTTON);
        captured(WM_MOUSEMOVE, kImage + 10, kImage + 8, MK_LBUTTON);
        captured(WM_MOUSEMOVE, kImage + 15, kImage + 12, MK_LBUTTON);
        captured(WM_LBUTTONUP, kImage + 15, kImage + 12, 0);
        EXPECT_EQ(GetFocus(), focus) << "the sheet keeps the keyboard";
        const Spot outline = FindColour(preview, red);
        const RECT wanted{kImage + 5, kImage + 5, kImage + 16, kImage + 13};
        EXPECT_TRUE(EqualRect(&outline.box, &wanted))
            << outline.box.left << "," << outline.box.top << "," << outline.box.right << "," << outline.box.bottom;
        EXPECT_EQ(Get(regions.Get(), "Count").Long(), 0) << "the control's own regions wait for Apply";
        EXPECT_EQ(FindColour(container.ControlWindow(), red).count, 0);
        // A press beside the image area draws nothing.
        press(preview, WM_LBUTTONDOWN, 1, 1, MK_LBUTTON);
        press(preview, WM_LBUTTONUP, 1, 1, 0);
        const Spot after = FindColour(preview, red);
        EXPECT_TRUE(EqualRect(&after.box, &wanted));
    }
    Put(View(), "Tool", 4L);
    {
        PageHost page(kGeneralPage, {Object()});
        HWND preview = FindPreview();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(FindColour(preview, dark).count, 100);
        press(preview, WM_LBUTTONDOWN, kImage + 25, kImage + 15, MK_LBUTTON);
        press(preview, WM_LBUTTONUP, kImage + 25, kImage + 15, 0);
        EXPECT_EQ(FindColour(preview, dark).count, 400) << "the square at twice its size";
        EXPECT_EQ(Get(View(), "ZoomScale").Long(), 0);
        SaveScreenshot(preview, "preview_zoomed");
    }
}

// The windows inside a window, by class name.
std::vector<std::string> ChildClasses(HWND window) {
    struct Visit {
        static BOOL CALLBACK Child(HWND child, LPARAM value) {
            char name[64] = {};
            GetClassNameA(child, name, sizeof name);
            reinterpret_cast<std::vector<std::string>*>(value)->push_back(name);
            return TRUE;
        }
    };
    std::vector<std::string> classes;
    EnumChildWindows(window, &Visit::Child, reinterpret_cast<LPARAM>(&classes));
    std::sort(classes.begin(), classes.end());
    return classes;
}

// The status line that the status-bar page turns on shows below the image in the preview at once; the
// control, whose own windows the copy leaves alone, shows it from Apply on.
TEST_F(ViewerPages, ThePreviewShowsTheStatusLineThePageTurnsOn) {
    ComPtr<IDispatch> image = MakeImage(0, 60, 40, std::vector<double>(2400, 200));
    Call(View(), "Attach", {Variant(image.Get())});
    const std::vector<std::string> windows = ChildClasses(container.ControlWindow());
    PageHost page(kStatusPage, {Object()});
    HWND preview = FindPreview();
    ASSERT_NE(preview, nullptr);
    // Text pixels: the status text colour (black) in the bottom rows of the preview's content.
    auto text = [&] {
        RECT client;
        const std::vector<COLORREF> pixels = WindowPixels(preview, &client);
        long count = 0;
        for (int y = client.bottom - 30; y < client.bottom - 2; ++y)
            for (int x = 2; x < client.right - 2; ++x) count += pixels[static_cast<size_t>(y * client.right + x)] == 0;
        return count;
    };
    EXPECT_EQ(text(), 0);
    page.Click(kImageInfo);
    SaveScreenshot(preview, "preview_status");
    EXPECT_GT(text(), 50) << "the image's size and the pixel under the mouse";
    EXPECT_EQ(ChildClasses(container.ControlWindow()), windows) << "the copy's windows stay out of the control";
    EXPECT_FALSE(Get(View(), "ShowImageInfo").Bool());
    EXPECT_EQ(page.Apply(), S_OK);
    EXPECT_TRUE(Get(View(), "ShowImageInfo").Bool());
}

TEST_F(ViewerPages, ApplyGoesToEverySelectedViewerAndLeavesOtherControlsAlone) {
    Container second;
    second.position = {230, 0, 330, 60};
    second.Embed("RkTavoControlsLib.RkTavoViewer.1");
    second.Activate();
    ComPtr<IDispatch> other = Create("RkTavoControlsLib.RkTavoVision.1");
    {
        PageHost page(kGeneralPage, {Object(), second.Object(), other.Get()});
        page.SetText(kFrameWidth, "6");
        EXPECT_EQ(page.Apply(), S_OK);
    }
    EXPECT_EQ(Get(View(), "FrameWidth").Long(), 6);
    EXPECT_EQ(Get(second.Dispatch(), "FrameWidth").Long(), 6);
    second.Close();
}

TEST_F(ViewerPages, WhatsThisMenuStandsWhereTheMouseIsLeftOfThePrimaryScreen) {
    PageHost page(kGeneralPage, {Object()});
    static RECT menu;
    SetRectEmpty(&menu);
    const UINT_PTR timer = SetThreadTimer(200, [](UINT_PTR id) {
        HWND popup = FindWindowA("#32768", nullptr);
        if (!popup || !IsWindowVisible(popup)) return;
        KillTimer(nullptr, id);
        GetWindowRect(popup, &menu);
        EndMenu();
    });
    // A point on a monitor to the left: x is negative. Read unsigned it would lie far to the right.
    SendMessageA(page.Window(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(page.Item(kFrameWidth)),
                 MAKELPARAM(static_cast<WORD>(-200), 100));
    KillTimer(nullptr, timer);
    ASSERT_FALSE(IsRectEmpty(&menu)) << "no menu";
    EXPECT_LT(menu.left, GetSystemMetrics(SM_CXSCREEN) / 2);
}

TEST_F(ViewerPages, StatusBarPageAppliesItsChecks) {
    PageHost page(kStatusPage, {Object()});
    EXPECT_FALSE(page.IsChecked(kToolInfo));
    page.Click(kToolInfo);
    page.Click(kImageInfo);
    EXPECT_TRUE(page.IsDirty());
    EXPECT_FALSE(Get(View(), "ShowToolInfo").Bool());
    EXPECT_EQ(page.Apply(), S_OK);
    EXPECT_TRUE(Get(View(), "ShowToolInfo").Bool());
    EXPECT_TRUE(Get(View(), "ShowImageInfo").Bool());
}

TEST_F(ViewerPages, DisplayMappingRemembersEachRangeAndAppliesAtOnce) {
    ComPtr<IDispatch> mapping = AsObject(Get(View(), "DisplayMapping"));
    PageHost page(kMappingPage, {Object()});
    EXPECT_FALSE(IsWindowEnabled(page.Item(kMin)));
    page.SelectByText(kPolicy, "Map Given Range");
    EXPECT_TRUE(IsWindowEnabled(page.Item(kMin)));
    EXPECT_FALSE(IsWindowEnabled(page.Item(kShifts)));
    EXPECT_EQ(page.Text(kMin), "0");
    page.SetText(kMin, "100");
    page.SetText(kMax, "4000");
    page.LeaveEdit(kMax);
    page.SelectByText(kPolicy, "Map Given Percent Range");
    EXPECT_EQ(page.Text(kRangeGroup), "Percent Range");
    EXPECT_EQ(page.Text(kMin), "0");
    EXPECT_EQ(page.Text(kMax), "0");
    page.SelectByText(kPolicy, "Map Given Range");
    EXPECT_EQ(page.Text(kMin), "100");
    EXPECT_EQ(page.Text(kMax), "4000");
    EXPECT_EQ(page.Apply(), S_OK);
    EXPECT_EQ(Get(AsObject(Get(View(), "DisplayMapping")).Get(), "Policy").Long(), 2);
    EXPECT_EQ(Get(mapping.Get(), "Policy").Long(), 2) << "a face held before the page follows the apply";
}

// A range the mapping refuses: Apply fails, the user is told why (a message and the error information),
// and the viewer keeps the mapping in force.
TEST_F(ViewerPages, ARefusedRangeFailsTheApplyAndIsShown) {
    ShownErrors shown;
    const PropertyValues before = ReadProperties(View());
    {
        PageHost page(kMappingPage, {Object()});
        page.SelectByText(kPolicy, "Map Given Range");
        shown.Take();
        const PropertyValues selected = ReadProperties(View());
        page.SetText(kMin, "5000");
        page.SetText(kMax, "10");
        EXPECT_NE(page.Apply(), S_OK);
        EXPECT_NE(LastErrorDescription().find("Invalid parameter"), std::string::npos) << LastErrorDescription();
        const std::vector<std::string> boxes = shown.Take();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("Invalid parameter"), std::string::npos) << boxes[0];
        EXPECT_EQ(Changes(selected, ReadProperties(View())), std::vector<std::string>{});
        // Leaving the edit with the refused range tells the user as well and shows the range in force.
        page.LeaveEdit(kMax);
        EXPECT_EQ(shown.Take().size(), 1u);
        EXPECT_EQ(page.Text(kMin), "0");
        EXPECT_EQ(page.Text(kMax), "0");
    }
    EXPECT_EQ(Changes(before, ReadProperties(View())), std::vector<std::string>{});
}

// Steps run by a thread timer while a modal frame stands: each finds the frame and acts on it.
struct FrameScript {
    static inline std::vector<std::function<bool(HWND)>> steps;  // true: the step is done
    static inline size_t next = 0;
    static inline std::vector<std::string> titles;
    static HWND FindDialog(bool withCaption) {
        return FindThreadDialog([withCaption](HWND window) {
            const bool caption = (GetWindowLongPtrA(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
            return caption == withCaption && GetWindow(window, GW_CHILD) && (caption || IsWindowEnabled(window));
        });
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (next >= steps.size()) return;
        HWND frame = FindDialog(true);
        if (frame && steps[next](frame)) ++next;
    }
};

// Each step shows one page of the sheet and takes its picture, then the colour picker opens on the
// general page, and the frame closes.
void ScriptPageTour(int pages, const char* prefix) {
    FrameScript::steps.clear();
    FrameScript::next = 0;
    FrameScript::titles.clear();
    for (int i = 0; i < pages; ++i) {
        FrameScript::steps.push_back([i](HWND frame) {
            SendMessageA(frame, PSM_SETCURSEL, static_cast<WPARAM>(i), 0);
            return true;
        });
        FrameScript::steps.push_back([i, prefix](HWND frame) {
            HWND page = reinterpret_cast<HWND>(SendMessageA(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
            char title[64] = {};
            HWND tabs = reinterpret_cast<HWND>(SendMessageA(frame, PSM_GETTABCONTROL, 0, 0));
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            item.pszText = title;
            item.cchTextMax = sizeof title;
            SendMessageA(tabs, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            FrameScript::titles.push_back(title);
            EXPECT_NE(page, nullptr);
            SaveScreenshot(frame, (std::string(prefix) + "_" + std::to_string(i)).c_str());
            return true;
        });
    }
    FrameScript::steps.push_back([](HWND frame) {
        SendMessageA(frame, PSM_SETCURSEL, 0, 0);
        // The frame's page holds the page's own dialog.
        HWND page = reinterpret_cast<HWND>(SendMessageA(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
        HWND dialog = FindWindowExA(page, nullptr, "#32770", nullptr);
        PostMessageA(GetDlgItem(dialog ? dialog : page, 244), BM_CLICK, 0, 0);
        return true;
    });
    FrameScript::steps.push_back([prefix, waited = 0](HWND frame) mutable {
        HWND picker = FrameScript::FindDialog(false);
        if (!picker) {
            EXPECT_LT(++waited, 10) << "the colour picker did not open";
            return waited >= 10;
        }
        SaveScreenshot(frame, (std::string(prefix) + "_picker").c_str());
        PostMessageA(picker, WM_COMMAND, MAKEWPARAM(7022, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(picker, 7022)));
        return true;
    });
    FrameScript::steps.push_back([](HWND frame) {
        PostMessageA(frame, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
}

// The picker's palette cell (row, column), as the picker lays out its 4 x 4 palette in its frame.
POINT PaletteCell(HWND picker, int row, int column) {
    RECT frame;
    HWND item = GetDlgItem(picker, 7027);
    GetClientRect(item, &frame);
    MapWindowPoints(item, picker, reinterpret_cast<POINT*>(&frame), 2);
    const int cell = std::min((frame.right - frame.left) / 4 - 4, (frame.bottom - frame.top) / 4 - 4), pitch = cell + 4;
    const int left = frame.left + ((frame.right - frame.left) - 4 * pitch) / 2;
    const int top = frame.top + ((frame.bottom - frame.top) - 4 * pitch) / 2;
    return {left + column * pitch + pitch / 2, top + row * pitch + pitch / 2};
}

// The colour in the middle of a colour button's swatch, as the button paints it now (into a bitmap:
// the page stands hidden).
COLORREF SwatchColour(HWND button) {
    RECT rect;
    GetClientRect(button, &rect);
    HDC screen = GetDC(nullptr), dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, rect.right, rect.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageA(button, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    const COLORREF colour = GetPixel(dc, (rect.right - 10) / 2, rect.bottom / 2);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return colour;
}

TEST_F(ViewerPages, ColourButtonFollowsThePickerLiveAndKeepsTheAcceptedColour) {
    // A new viewer's frame colour is its frame picture's: whatever it is, the page leaves it until Apply.
    const long before = Get(View(), "FrameColor").Long();
    ASSERT_NE(static_cast<unsigned long>(before), 0x00C0C0C0u);
    PageHost page(kGeneralPage, {Object()});
    static HWND picker, button;
    static std::vector<COLORREF> shown;
    picker = nullptr, button = page.Item(244), shown.clear();
    // While the picker runs: a drag over white, black and silver, released on silver; the button shows
    // each colour under the mouse at once.
    const UINT_PTR timer = SetThreadTimer(200, [](UINT_PTR id) {
        picker = FrameScript::FindDialog(false);
        if (!picker) return;
        KillTimer(nullptr, id);
        SaveScreenshot(picker, "picker");
        for (int column = 0; column < 3; ++column) {
            const POINT p = PaletteCell(picker, 0, column);
            SendMessageA(picker, column ? WM_MOUSEMOVE : WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
            shown.push_back(SwatchColour(button));
        }
        const POINT p = PaletteCell(picker, 0, 2);
        SendMessageA(picker, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    });
    SendMessageA(button, BM_CLICK, 0, 0);
    KillTimer(nullptr, timer);
    ASSERT_NE(picker, nullptr) << "the colour picker did not open";
    EXPECT_EQ(shown, (std::vector<COLORREF>{0x00FFFFFF, 0x00000000, 0x00C0C0C0}));
    EXPECT_EQ(SwatchColour(button), 0x00C0C0C0u) << "the accepted colour stays on the button";
    EXPECT_EQ(Get(View(), "FrameColor").Long(), before) << "the control keeps its colour until Apply";
    EXPECT_EQ(page.Apply(), S_OK);
    EXPECT_EQ(static_cast<unsigned long>(Get(View(), "FrameColor").Long()), 0x00C0C0C0u);
}

// The colours of a window's pixels that are neither white nor grey: what its text is drawn in.
std::vector<COLORREF> TextColours(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    RECT rect;
    GetClientRect(window, &rect);
    HDC dc = GetDC(window);
    std::vector<COLORREF> colours;
    for (int y = 0; y < rect.bottom; ++y)
        for (int x = 0; x < rect.right; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            if (GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c)) colours.push_back(c);
        }
    ReleaseDC(window, dc);
    return colours;
}

TEST_F(ViewerPages, AboutBoxShowsTheVersionAndALinkTurnsRedUnderTheMouse) {
    static std::string version;
    static std::vector<COLORREF> before, over;
    version.clear();
    before.clear();
    over.clear();
    const UINT_PTR timer = SetThreadTimer(300, [](UINT_PTR id) {
        HWND box = FrameScript::FindDialog(true);
        if (!box) return;
        KillTimer(nullptr, id);
        char text[64] = {};
        GetDlgItemTextA(box, 8025, text, sizeof text);
        version = text;
        HWND link = GetDlgItem(box, 8093);
        before = TextColours(link);
        RECT rect;
        GetWindowRect(link, &rect);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&rect), 2);
        SendMessageA(box, WM_MOUSEMOVE, 0, MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
        over = TextColours(link);
        SaveScreenshot(box, "about_box");
        SendMessageA(box, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
        PostMessageA(box, WM_CLOSE, 0, 0);
    });
    Call(View(), "AboutBox");
    KillTimer(nullptr, timer);
    EXPECT_EQ(version, "Version: 8.6.0 (1)");
    // Most of the text's pixels have its colour (the edges of the letters are blended).
    auto mostly = [](const std::vector<COLORREF>& colours, COLORREF wanted) {
        return std::count(colours.begin(), colours.end(), wanted) * 2 > static_cast<long>(colours.size());
    };
    EXPECT_TRUE(mostly(before, RGB(0, 0, 255))) << "a link is blue";
    EXPECT_TRUE(mostly(over, RGB(255, 0, 0))) << "and red under the mouse";
}

TEST_F(ViewerPages, AllPagesOpenInTheSystemPropertyFrameAndThroughTheVerb) {
    // Something for the preview to show: a gradient and a region.
    std::vector<double> values(120 * 80);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>((i % 120) * 2);
    ComPtr<IDispatch> image = MakeImage(0, 120, 80, values);
    Call(View(), "Attach", {Variant(image.Get())});
    ComPtr<IDispatch> oval = AsObject(Call(vision.Get(), "CreateRkTavoOval"));
    for (auto [name, value] : {std::pair{"Left", 30L}, {"Top", 20L}, {"Width", 50L}, {"Height", 30L}})
        Put(oval.Get(), name, value);
    Call(AsObject(Get(View(), "Regions")).Get(), "AddOval", {Variant(oval.Get())});
    const UINT_PTR timer = SetTimer(nullptr, 0, 400, &FrameScript::Tick);
    IUnknown* objects[] = {Object()};
    const CLSID pages[] = {kGeneralPage, kMenuPage, kMappingPage, kStatusPage};
    ScriptPageTour(4, "frame");
    EXPECT_EQ(OleCreatePropertyFrame(container.Host(), 0, 0, L"Viewer", 1, objects, 4, const_cast<CLSID*>(pages), 0, 0,
                                     nullptr),
              S_OK);
    EXPECT_EQ(FrameScript::next, FrameScript::steps.size());
    EXPECT_EQ(FrameScript::titles, (std::vector<std::string>{"General", "Menu", "Display Mapping", "Status Bar"}));
    // The Properties verb shows the control's own pages, the About page last.
    ScriptPageTour(5, "verb");
    RECT rect = container.position;
    EXPECT_EQ(container.Object()->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, container.Host(), &rect), S_OK);
    KillTimer(nullptr, timer);
    EXPECT_EQ(FrameScript::next, FrameScript::steps.size());
    ASSERT_EQ(FrameScript::titles.size(), 5u);
    EXPECT_EQ(FrameScript::titles[4], "About");
}

}  // namespace

// Escape in a multi-line edit of a page is not the page's keyboard navigation: the edit gets it, and
// the page a copy; in a one-line edit the dialog handles it.
TEST_F(ViewerPages, EscapeInAMultiLineEditGoesOnToTheEditAndACopyToThePage) {
    PageHost page(kGeneralPage, {Object()});
    MSG drained;
    while (PeekMessageA(&drained, page.Window(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
    }
    for (const bool multiLine : {true, false}) {
        HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | (multiLine ? ES_MULTILINE : 0), 0, 0, 40, 20,
                                    page.Window(), nullptr, nullptr, nullptr);
        ASSERT_NE(edit, nullptr);
        MSG escape{edit, WM_KEYDOWN, VK_ESCAPE, 0x00010001};
        const HRESULT hr = page.Page()->TranslateAccelerator(&escape);
        MSG posted;
        const bool copied = PeekMessageA(&posted, page.Window(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE) != FALSE;
        EXPECT_EQ(copied, multiLine);
        if (multiLine) {
            EXPECT_EQ(hr, S_FALSE) << "not translated: the edit gets it";
            EXPECT_EQ(posted.wParam, static_cast<WPARAM>(VK_ESCAPE));
        }
        DestroyWindow(edit);
    }
}
