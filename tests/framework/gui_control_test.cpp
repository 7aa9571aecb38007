// The test module's GUI control in a container: its root object paints a bevelled frame, the same on
// a bitmap and through a metafile, and gets the window's mouse and keys; repaints defer and bound
// the GDI objects they use.
#include <functional>
#include <vector>

#include "tests/support/container.h"
#include "tests/support/pictures.h"

using namespace test;

namespace {

constexpr const char* kProgId = "RkTest.GuiControl";
constexpr int kWidth = 100, kHeight = 50;  // the container's place for the control
constexpr COLORREF kBlue = 0xFF0000, kRedFrame = 0x0000FF;
// The 3D shades of pure red on a true-colour device: half way to white and half way to black.
constexpr COLORREF kRedLight = 0x8080FF, kRedDark = 0x000080;

// What `paint` leaves on a black 32-bit bitmap of the control's size; empty when it fails.
std::vector<COLORREF> Painted(const std::function<bool(HDC)>& paint) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    RECT all{0, 0, kWidth, kHeight};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    std::vector<COLORREF> pixels;
    if (paint(memory)) {
        GdiFlush();
        const auto* words = static_cast<const uint32_t*>(bits);
        for (int i = 0; i < kWidth * kHeight; ++i)
            pixels.push_back(RGB((words[i] >> 16) & 0xFF, (words[i] >> 8) & 0xFF, words[i] & 0xFF));
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// What the control draws through IViewObject::Draw into a 32-bit bitmap, or through a metafile of the
// same size played into one.
std::vector<COLORREF> Drawn(IOleObject* control, bool throughMetafile) {
    ComPtr<IViewObject> view;
    control->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(view.Put()));
    if (!view) return {};
    const RECTL bounds{0, 0, kWidth, kHeight};
    return Painted([&](HDC memory) {
        if (!throughMetafile)
            return SUCCEEDED(
                view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, memory, &bounds, nullptr, nullptr, 0));
        HDC recorder = CreateEnhMetaFileA(memory, nullptr, nullptr, nullptr);
        const HRESULT hr =
            view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, recorder, &bounds, nullptr, nullptr, 0);
        HENHMETAFILE metafile = CloseEnhMetaFile(recorder);
        ENHMETAHEADER header{};
        GetEnhMetaFileHeader(metafile, sizeof header, &header);
        const RECT place{header.rclBounds.left, header.rclBounds.top, header.rclBounds.right, header.rclBounds.bottom};
        PlayEnhMetaFile(memory, metafile, &place);
        DeleteEnhMetaFile(metafile);
        return SUCCEEDED(hr);
    });
}

// The enhanced metafile of the control's Picture (owned by `picture`).
HENHMETAFILE PictureMetafile(IDispatch* control, ComPtr<IPicture>& picture) {
    ComPtr<IDispatch> result = AsObject(Call(control, "Picture"));
    if (!result || FAILED(result->QueryInterface(IID_IPicture, reinterpret_cast<void**>(picture.Put()))))
        return nullptr;
    OLE_HANDLE handle = 0;
    picture->get_Handle(&handle);
    return reinterpret_cast<HENHMETAFILE>(static_cast<uintptr_t>(handle));
}

// The metafile played at the control's size.
std::vector<COLORREF> Played(HENHMETAFILE metafile) {
    return Painted([&](HDC memory) {
        const RECT all{0, 0, kWidth, kHeight};
        return PlayEnhMetaFile(memory, metafile, &all) != FALSE;
    });
}

// The frame as it must be: light left column and top row, dark right column and bottom row, fill inside.
COLORREF Expected(int x, int y, COLORREF fill) {
    if (x == 0 || y == 0) return kRedLight;
    if (x == kWidth - 1 || y == kHeight - 1) return kRedDark;
    return fill;
}

class GuiControls : public ModuleTest {
  protected:
    void SetUp() override {
        container.Embed(kProgId);
        Put(control(), "FrameColor", static_cast<long>(kRedFrame));
        Put(control(), "FillColor", static_cast<long>(kBlue));
    }
    void TearDown() override { container.Close(); }
    IDispatch* control() { return container.Dispatch(); }
    Container container;
};

}  // namespace

TEST_F(GuiControls, PaintsTheFramesEdgesOnABitmapAndThroughAMetafile) {
    for (const bool throughMetafile : {false, true}) {
        const std::vector<COLORREF> pixels = Drawn(container.Object(), throughMetafile);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(pixels[y * kWidth + x], Expected(x, y, kBlue))
                    << x << "," << y << (throughMetafile ? " through the metafile" : " on the bitmap");
    }
    Put(control(), "FillColor", 0x00FFFF);
    EXPECT_EQ(Drawn(container.Object(), false)[20 * kWidth + 50], 0x00FFFFu);
}

TEST_F(GuiControls, WhileAPageEditsTheRunTimeCopyTheControlShowsItsDesignModel) {
    constexpr COLORREF kYellow = 0x00FFFF;
    Call(control(), "EditRuntimeFill", {static_cast<long>(kYellow)});
    const std::vector<COLORREF> pixels = Drawn(container.Object(), false);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));
    EXPECT_EQ(pixels[20 * kWidth + 50], kBlue);  // not the edit, before it is applied
    EXPECT_EQ(Get(control(), "FillColor").Long(), static_cast<long>(kBlue));
    Call(control(), "DropRuntimeFill");
}

TEST_F(GuiControls, TheWindowShowsTheFrameAndPassesMouseAndKeysToTheRootObject) {
    container.Activate(OLEIVERB_UIACTIVATE);
    HWND window = container.ControlWindow();
    ASSERT_TRUE(window);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetDC(window);
    EXPECT_EQ(GetPixel(dc, 0, 10), kRedLight);
    EXPECT_EQ(GetPixel(dc, kWidth - 1, 10), kRedDark);
    EXPECT_EQ(GetPixel(dc, 50, 25), kBlue);
    ReleaseDC(window, dc);

    // Drawn outside a paint, through the window's own drawable.
    EXPECT_TRUE(Call(control(), "DrawTextNow", {Variant("HHHH")}).Bool());
    dc = GetDC(window);
    int inked = 0;
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 90; ++x) inked += GetPixel(dc, x, y) == kRedFrame;
    ReleaseDC(window, dc);
    EXPECT_GT(inked, 10);

    // The pointer stands where the move goes: a move that the system makes of its own (the window
    // appearing under the pointer) then tells the same place.
    POINT pointer{8, 12};
    ClientToScreen(window, &pointer);
    SetCursorPos(pointer.x, pointer.y);
    PumpMessages();
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 9));
    PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(8, 12));
    PumpMessages();
    EXPECT_EQ(Get(control(), "LastMouse").Long(), WM_MOUSEMOVE * 1000000L + 8 * 1000 + 12);
    PostMessageA(window, WM_KEYDOWN, 'Q', 1);
    PumpMessages();
    EXPECT_EQ(Get(control(), "LastKey").Long(), 'Q');
}

TEST_F(GuiControls, DeferredInvalidationsRepaintOnceWhenDeferralEnds) {
    container.Activate(OLEIVERB_INPLACEACTIVATE);
    HWND window = container.ControlWindow();
    ASSERT_TRUE(window);
    UpdateWindow(window);
    PumpMessages();
    const long paints = Get(control(), "Paints").Long();
    Put(control(), "Deferred", 1);
    Put(control(), "FillColor", 0x00FFFF);
    Put(control(), "FillColor", 0xFF00FF);
    UpdateWindow(window);
    PumpMessages();
    EXPECT_EQ(Get(control(), "Paints").Long(), paints) << "nothing is drawn while deferred";
    Put(control(), "Deferred", 0);
    UpdateWindow(window);
    PumpMessages();
    EXPECT_EQ(Get(control(), "Paints").Long(), paints + 1);
    HDC dc = GetDC(window);
    EXPECT_EQ(GetPixel(dc, 50, 25), 0xFF00FFu);
    ReleaseDC(window, dc);
}

TEST_F(GuiControls, AThousandRepaintsInFiveHundredColoursKeepGdiObjectsBounded) {
    Drawn(container.Object(), false);
    const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    DWORD peak = before;
    for (int paint = 0; paint < 1000; ++paint) {
        const long color = RGB(paint % 500 / 2, 255 - paint % 500 / 2, paint % 2 * 255);
        Put(control(), "FrameColor", color);
        Put(control(), "FillColor", color ^ 0xFFFFFF);
        ComPtr<IViewObject> view;
        container.Object()->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(view.Put()));
        HDC memory = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        RECTL bounds{0, 0, kWidth, kHeight};
        EXPECT_EQ(S_OK,
                  view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, memory, &bounds, nullptr, nullptr, 0));
        SelectObject(memory, previous);
        DeleteObject(bitmap);
        DeleteDC(memory);
        peak = std::max(peak, static_cast<DWORD>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)));
    }
    // The thread's caches hold about 100 pens and 100 brushes at most.
    EXPECT_LT(peak - before, 220u);
}

TEST_F(GuiControls, ThePictureOfTheControlIsAMetafileAtSixHundredDotsPerInch) {
    ComPtr<IPicture> picture;
    HENHMETAFILE metafile = PictureMetafile(control(), picture);
    ASSERT_TRUE(metafile);
    SHORT type = 0;
    picture->get_Type(&type);
    EXPECT_EQ(type, PICTYPE_ENHMETAFILE);
    ENHMETAHEADER header{};
    ASSERT_TRUE(GetEnhMetaFileHeader(metafile, sizeof header, &header));
    HDC screen = GetDC(nullptr);
    const LONG width = (kWidth - 1) * 600 / GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(header.rclBounds.right, width);
    EXPECT_EQ(header.rclFrame.right, width * 2540 / 600);
    // Played at the control's size, it shows the fill inside the frame.
    EXPECT_EQ(Played(metafile)[kHeight / 2 * kWidth + kWidth / 2], kBlue);
}

TEST_F(GuiControls, WithoutAWindowTheControlDrawsAndHearsThroughTheContainer) {
    container.offerWindowless = true;
    Put(control(), "Windowless", 1);
    container.Activate(OLEIVERB_INPLACEACTIVATE);
    ASSERT_TRUE(container.windowlessActive);
    EXPECT_EQ(container.ControlWindow(), nullptr);
    EXPECT_TRUE(Get(control(), "WindowlessActive").Bool());
    const RECT place = container.position;

    // The container paints the control at its place in the container's window.
    ComPtr<IViewObject> view = container.Query<IViewObject>(IID_IViewObject);
    HDC dc = GetDC(container.Host());
    const RECTL bounds{place.left, place.top, place.right, place.bottom};
    EXPECT_EQ(S_OK, view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0));
    EXPECT_EQ(GetPixel(dc, place.left + 50, place.top + 25), kBlue);
    ReleaseDC(container.Host(), dc);

    // A change asks the container to redraw the control's place in its window.
    container.invalidated.clear();
    Put(control(), "FillColor", 0x00FFFF);
    ASSERT_FALSE(container.invalidated.empty());
    EXPECT_TRUE(EqualRect(&container.invalidated.back(), &place));

    // An immediate repaint draws on the container's context at the control's place.
    Sleep(50);  // immediate repaints come at most 30 times a second
    Call(control(), "Refresh");
    dc = GetDC(container.Host());
    EXPECT_EQ(GetPixel(dc, place.left, place.top + 10), kRedLight);
    EXPECT_EQ(GetPixel(dc, place.right - 1, place.top + 10), kRedDark);
    EXPECT_EQ(GetPixel(dc, place.left + 50, place.top + 25), 0x00FFFFu);
    ReleaseDC(container.Host(), dc);

    // Drawn outside a paint on a context the container lends.
    EXPECT_TRUE(Call(control(), "DrawTextNow", {Variant("HHHH")}).Bool());
    dc = GetDC(container.Host());
    int inked = 0;
    for (int y = place.top + 10; y < place.top + 40; ++y)
        for (int x = place.left + 10; x < place.left + 90; ++x) inked += GetPixel(dc, x, y) == kRedFrame;
    ReleaseDC(container.Host(), dc);
    EXPECT_GT(inked, 10);

    // The container's messages, in its own coordinates, reach the root object in the control's; the
    // site holds the capture.
    ComPtr<IOleInPlaceObjectWindowless> windowless =
        container.Query<IOleInPlaceObjectWindowless>(IID_IOleInPlaceObjectWindowless);
    ASSERT_TRUE(windowless);
    LRESULT result = 0;
    EXPECT_EQ(S_OK, windowless->OnWindowMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 30), &result));
    EXPECT_EQ(Get(control(), "LastMouse").Long(),
              WM_LBUTTONDOWN * 1000000L + (20 - place.left) * 1000 + (30 - place.top));
    EXPECT_TRUE(container.captured);
    EXPECT_EQ(S_OK, windowless->OnWindowMessage(WM_LBUTTONUP, 0, MAKELPARAM(21, 31), &result));
    EXPECT_FALSE(container.captured);

    // The view says whether the container must paint behind the control.
    ComPtr<IViewObjectEx> viewEx = container.Query<IViewObjectEx>(IID_IViewObjectEx);
    DWORD status = 0;
    ASSERT_EQ(S_OK, viewEx->GetViewStatus(&status));
    EXPECT_EQ(status & VIEWSTATUS_OPAQUE, static_cast<DWORD>(VIEWSTATUS_OPAQUE)) << "the frame's background is its own";

    container.Close();
    EXPECT_FALSE(container.windowlessActive);
}

TEST_F(GuiControls, APictureDrawsDimmedWholeAlsoIntoAHighResolutionMetafile) {
    constexpr COLORREF kRed = 0x0000FF, kGreen = 0x00FF00;
    ComPtr<IPictureDisp> halves;
    *halves.Put() = MakeBitmapPicture(4, 4, [](int x, int) { return x < 2 ? kRed : kGreen; });
    ASSERT_TRUE(halves);
    Call(control(), "ShowPicture", {Variant(static_cast<IDispatch*>(halves.Get()))});
    // Stretched over the frame's inside, 10 pixels in: (10, 10) to (90, 40).
    std::vector<COLORREF> pixels = Drawn(container.Object(), false);
    EXPECT_EQ(pixels[25 * kWidth + 20], kRed);
    EXPECT_EQ(pixels[25 * kWidth + 80], kGreen);
    EXPECT_EQ(pixels[25 * kWidth + 5], kBlue);

    // Disabled, the picture is shaded half way to the background (the container's white).
    Put(control(), "Enabled", false);
    constexpr COLORREF kShadedRed = 0x8080FF, kShadedGreen = 0x80FF80;
    pixels = Drawn(container.Object(), false);
    EXPECT_EQ(pixels[25 * kWidth + 20], kShadedRed);
    EXPECT_EQ(pixels[25 * kWidth + 80], kShadedGreen);

    // The 600 dpi picture of the control shades the whole picture in a bitmap of its own resolution.
    ComPtr<IPicture> picture;
    HENHMETAFILE metafile = PictureMetafile(control(), picture);
    ASSERT_TRUE(metafile);
    pixels = Played(metafile);
    EXPECT_EQ(pixels[25 * kWidth + 20], kShadedRed);
    EXPECT_EQ(pixels[25 * kWidth + 80], kShadedGreen) << "the whole picture, not a magnified corner of it";
}

TEST_F(GuiControls, ImmediateRepaintsComeAtMostThirtyTimesASecond) {
    container.offerWindowless = true;
    Put(control(), "Windowless", 1);
    container.Activate(OLEIVERB_INPLACEACTIVATE);
    ASSERT_TRUE(container.windowlessActive);
    Put(control(), "FillColor", 0x00FFFF);
    Sleep(50);
    const long paints = Get(control(), "Paints").Long();
    Call(control(), "Refresh");
    EXPECT_EQ(Get(control(), "Paints").Long(), paints + 1);
    Call(control(), "Refresh");  // at once after a paint: too soon
    EXPECT_EQ(Get(control(), "Paints").Long(), paints + 1);
    Sleep(50);
    Call(control(), "Refresh");
    EXPECT_EQ(Get(control(), "Paints").Long(), paints + 2);
}
