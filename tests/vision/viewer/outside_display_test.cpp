// The display window along the paths a user takes through it: zoomed, panned and drawn on by the
// mouse, its pop-up menu opened and chosen from, its palette, display mapping and background
// changed, and the control drawn into bitmaps at scales that are not whole.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/container.h"
#include "tests/vision/core/vision_fixture.h"
#include "tests/vision/viewer/viewer_events.h"

using namespace test;
using namespace vision_test;
using namespace viewer_test;

namespace {

constexpr COLORREF kAreaColor = RGB(0x66, 0x66, 0x66);  // a new viewer's image area colour
constexpr long kWidth = 64, kHeight = 48;

// The grey of image pixel (x, y) in the test picture: blocks of 2 x 2 pixels of one value, so that a
// reduction to one half shows the same grey whichever pixel of a block it samples.
int Grey(long x, long y, long side = 2) { return int(((x / side) * 5 + (y / side) * 11) % 256); }

std::vector<double> Blocks(long side = 2) {
    std::vector<double> values(size_t(kWidth * kHeight));
    for (long y = 0; y < kHeight; ++y)
        for (long x = 0; x < kWidth; ++x) values[size_t(y * kWidth + x)] = Grey(x, y, side);
    return values;
}

std::vector<double> Box(long width, long height, long x0, long y0, long x1, long y1) {
    std::vector<double> values(size_t(width * height), 0);
    for (long y = y0; y <= y1; ++y)
        for (long x = x0; x <= x1; ++x) values[size_t(y * width + x)] = 1;
    return values;
}

// The first and last column and row of a mask that are set.
std::vector<long> Bounds(const std::vector<double>& mask) {
    std::vector<long> box{kWidth, kHeight, -1, -1};
    for (long y = 0; y < kHeight; ++y)
        for (long x = 0; x < kWidth; ++x)
            if (mask[size_t(y * kWidth + x)] != 0)
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    return box;
}

// One custom event as a client hears it: its id and its arguments in declaration order, as longs.
struct Heard {
    DISPID id;
    std::vector<long> values;
    bool operator==(const Heard& other) const { return id == other.id && values == other.values; }
};

long ArgumentValue(const VARIANT& argument) {
    if (argument.vt == (VT_BYREF | VT_I2)) return *argument.piVal;
    if (argument.vt == (VT_BYREF | VT_VARIANT)) return Variant(*argument.pvarVal).Long();
    return Variant(argument).Long();
}

class Display : public VisionTest {
  protected:
    Display() {
        container.position = {0, 0, 220, 180};
        container.Embed("RkTavoControlsLib.RkTavoViewer.1");
        container.Activate();
        sink.Connect(View());
        sink.answer = [this](DISPID id, DISPPARAMS* params) {
            if (id < kMouseMove || id > kZoomed) return;
            Heard heard{id, {}};
            for (UINT i = params->cArgs; i-- > 0;) heard.values.push_back(ArgumentValue(params->rgvarg[i]));
            heard_.push_back(heard);
        };
        PumpMessages();
    }
    ~Display() override {
        sink.answer = nullptr;
        sink.Disconnect();
        container.Close();
    }
    IDispatch* View() const { return container.Dispatch(); }
    HWND Window() { return FindWindowExA(container.ControlWindow(), nullptr, "RkTavoDisplayWindow", nullptr); }
    void Mouse(UINT message, int x, int y, WPARAM keys = 0) { SendMessageA(Window(), message, keys, MAKELPARAM(x, y)); }
    void Drag(int x0, int y0, int x1, int y1, int xm, int ym) {
        Mouse(WM_LBUTTONDOWN, x0, y0, MK_LBUTTON);
        Mouse(WM_MOUSEMOVE, xm, ym, MK_LBUTTON);
        Mouse(WM_MOUSEMOVE, x1, y1, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, x1, y1);
    }
    // The display window's client area as it is on screen, row after row.
    std::vector<COLORREF> Screen(int* width, int* height) {
        RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        RECT client;
        GetClientRect(Window(), &client);
        *width = client.right, *height = client.bottom;
        std::vector<COLORREF> pixels(size_t(*width * *height));
        HDC dc = GetDC(Window());
        for (int y = 0; y < *height; ++y)
            for (int x = 0; x < *width; ++x) pixels[size_t(y * *width + x)] = GetPixel(dc, x, y) & 0xFFFFFF;
        ReleaseDC(Window(), dc);
        return pixels;
    }
    // How many device pixels of the display window do not show what a zoom of 2^scale from the
    // origin puts there: the image pixel (origin + device / factor), or `around` beyond the image.
    long Misplaced(long scale, long originX, long originY, COLORREF around, std::string* first) {
        int width = 0, height = 0;
        const std::vector<COLORREF> shown = Screen(&width, &height);
        const double factor = std::ldexp(1.0, int(scale));
        long wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const long ix = originX + long(std::floor((x + 0.5) / factor)),
                           iy = originY + long(std::floor((y + 0.5) / factor));
                const bool inside = ix >= 0 && iy >= 0 && ix < kWidth && iy < kHeight;
                const COLORREF due = inside ? RGB(Grey(ix, iy), Grey(ix, iy), Grey(ix, iy)) : around;
                if (shown[size_t(y * width + x)] != due && wrong++ == 0)
                    *first = std::to_string(x) + "," + std::to_string(y) + " shows " +
                             std::to_string(shown[size_t(y * width + x)]) + ", due " + std::to_string(due);
            }
        return wrong;
    }
    std::vector<double> Mask() {
        ComPtr<IDispatch> model = MakeImage(0, kWidth, kHeight, std::vector<double>(size_t(kWidth * kHeight), 0));
        ComPtr<IDispatch> mask = NewImage();
        EXPECT_EQ(Call(vision.Get(), "RegionsToMask",
                       {Variant(mask.Get()), Variant(AsObject(Get(View(), "Regions")).Get()), Variant(model.Get()), 1})
                      .Long(),
                  0);
        return Elements(Call(mask.Get(), "ImageToArray"));
    }
    std::vector<Heard> Events(DISPID id) const {
        std::vector<Heard> found;
        for (const Heard& h : heard_)
            if (h.id == id) found.push_back(h);
        return found;
    }
    Container container;
    EventSink sink{kViewerEventsIid};
    std::vector<Heard> heard_;
};

}  // namespace

// Each image pixel is a square of the zoom factor's side from the origin on, whether the zoom and
// origin came from a program, a zoom click or a pan drag; beyond the image the image area colour.
TEST_F(Display, EveryImagePixelIsWhereTheZoomAndOriginPutIt) {
    ComPtr<IDispatch> image = MakeImage(0, kWidth, kHeight, Blocks());
    Call(View(), "Attach", {Variant(image.Get())});
    std::string first;
    const struct { long scale, x, y; } views[] = {{0, 0, 0}, {1, 0, 0}, {1, 5, 3}, {2, 7, 9}, {-1, 0, 0}, {-1, 6, 4}};
    for (const auto& v : views) {
        Put(View(), "ZoomScale", v.scale);
        Put(View(), "OriginX", v.x);
        Put(View(), "OriginY", v.y);
        ASSERT_EQ(Get(View(), "OriginX").Long(), v.x);
        ASSERT_EQ(Get(View(), "OriginY").Long(), v.y);
        EXPECT_EQ(Misplaced(v.scale, v.x, v.y, kAreaColor, &first), 0)
            << "zoom " << v.scale << " from " << v.x << "," << v.y << ": " << first;
    }
    // A pan drag at a zoom of two moves the image with the mouse: ten device pixels are five.
    Put(View(), "ZoomScale", 1L);
    Put(View(), "OriginX", 4L);
    Put(View(), "OriginY", 2L);
    Put(View(), "Tool", 2L);
    heard_.clear();
    Drag(50, 50, 40, 44, 45, 47);
    // Told as it goes, by whole pixels that add up to the move.
    long movedX = 0, movedY = 0;
    for (const Heard& h : Events(kPanned)) movedX += h.values[0], movedY += h.values[1];
    EXPECT_EQ(movedX, 5);
    EXPECT_EQ(movedY, 3);
    EXPECT_EQ(Get(View(), "OriginX").Long(), 9);
    EXPECT_EQ(Get(View(), "OriginY").Long(), 5);
    EXPECT_EQ(Misplaced(1, 9, 5, kAreaColor, &first), 0) << "after the pan: " << first;
    // A zoom click doubles, a shifted one halves; each is told once with the new scale, and the
    // picture follows the origin the viewer reports.
    Put(View(), "Tool", 4L);
    heard_.clear();
    Mouse(WM_LBUTTONDOWN, 30, 30, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 30, 30);
    EXPECT_EQ(Events(kZoomed), (std::vector<Heard>{{kZoomed, {2}}}));
    EXPECT_EQ(Get(View(), "ZoomScale").Long(), 2);
    EXPECT_EQ(Misplaced(2, Get(View(), "OriginX").Long(), Get(View(), "OriginY").Long(), kAreaColor, &first), 0)
        << "after the zoom click: " << first;
    Mouse(WM_LBUTTONDOWN, 30, 30, MK_LBUTTON | MK_SHIFT);
    Mouse(WM_LBUTTONUP, 30, 30, MK_SHIFT);
    Mouse(WM_LBUTTONDOWN, 30, 30, MK_LBUTTON | MK_SHIFT);
    Mouse(WM_LBUTTONUP, 30, 30, MK_SHIFT);
    Mouse(WM_LBUTTONDOWN, 30, 30, MK_LBUTTON | MK_SHIFT);
    Mouse(WM_LBUTTONUP, 30, 30, MK_SHIFT);
    EXPECT_EQ(Events(kZoomed), (std::vector<Heard>{{kZoomed, {2}}, {kZoomed, {1}}, {kZoomed, {0}}, {kZoomed, {-1}}}));
    EXPECT_EQ(Misplaced(-1, Get(View(), "OriginX").Long(), Get(View(), "OriginY").Long(), kAreaColor, &first), 0)
        << "after the reductions: " << first;
}

// Around the image the background options show: a solid fill, a hatch of two colours, then the
// default image area colour again with the colours and hatch kept.
TEST_F(Display, TheBackgroundAroundTheImageIsWhatItsOptionsSay) {
    ComPtr<IDispatch> image = MakeImage(0, kWidth, kHeight, Blocks());
    Call(View(), "Attach", {Variant(image.Get())});
    ComPtr<IDispatch> background = AsObject(Get(View(), "BackgroundOptions"));
    std::string first;
    for (long scale : {0L, 1L, -1L}) {
        Put(View(), "ZoomScale", scale);
        Call(background.Get(), "SolidBackground", {0xFFL});
        EXPECT_EQ(Get(background.Get(), "FillStyle").Long(), 0);
        EXPECT_EQ(Misplaced(scale, 0, 0, RGB(255, 0, 0), &first), 0) << "solid at " << scale << ": " << first;
        Call(background.Get(), "DefaultBackground");
        EXPECT_EQ(Misplaced(scale, 0, 0, kAreaColor, &first), 0) << "default at " << scale << ": " << first;
    }
    Put(View(), "ZoomScale", 0L);
    // A hatch of green lines on blue: beyond the image only those two colours, both of them.
    Call(background.Get(), "HatchBackground", {0x00FF00L, 0xFF0000L, 4L});
    int width = 0, height = 0;
    const std::vector<COLORREF> shown = Screen(&width, &height);
    long green = 0, blue = 0, other = 0;
    for (int y = 0; y < height; ++y)
        for (int x = kWidth; x < width; ++x) {
            const COLORREF c = shown[size_t(y * width + x)];
            (c == RGB(0, 255, 0) ? green : c == RGB(0, 0, 255) ? blue : other)++;
        }
    EXPECT_GT(green, 0);
    EXPECT_GT(blue, 0);
    EXPECT_EQ(other, 0);
    Call(background.Get(), "DefaultBackground");
    EXPECT_EQ(Get(background.Get(), "FillStyle").Long(), 3);
    EXPECT_EQ(Get(background.Get(), "FillColor").Long(), 0x00FF00);
    EXPECT_EQ(Get(background.Get(), "BackgroundColor").Long(), 0xFF0000);
    EXPECT_EQ(Get(background.Get(), "HatchStyle").Long(), 4);
    // The hatch method takes a style the enumeration lacks; the properties refuse one.
    Call(background.Get(), "HatchBackground", {0L, 0xFFFFFFL, 7L});
    EXPECT_EQ(Get(background.Get(), "HatchStyle").Long(), 7);
    const struct {
        const char* name;
        long value;
    } refused[] = {{"FillStyle", 4}, {"FillStyle", -1}, {"HatchStyle", 6}, {"HatchStyle", -1}};
    for (const auto& c : refused) {
        const long before = Get(background.Get(), c.name).Long();
        CallResult result = TryPut(background.Get(), c.name, c.value);
        EXPECT_EQ(result.scode, SCODE(0x800A017C)) << c.name << c.value;
        EXPECT_EQ(result.description, "Value not in enumeration.") << c.name << c.value;
        EXPECT_EQ(Get(background.Get(), c.name).Long(), before) << c.name << c.value;
    }
    Put(background.Get(), "FillStyle", 1L);  // no constant, but accepted
    EXPECT_EQ(Get(background.Get(), "FillStyle").Long(), 1);
}

// A 16-bit ramp through each policy: the grey a value shows, and what the mapping reports.
TEST_F(Display, EveryMappingPolicyShowsTheRampAsItsRuleSays) {
    // Column c of the ramp holds c * 64: 0 to 4032.
    std::vector<double> ramp(size_t(kWidth * 4));
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = double(i % kWidth) * 64;
    ComPtr<IDispatch> image = MakeImage(7, kWidth, 4, ramp);
    Call(View(), "Attach", {Variant(image.Get())});
    ComPtr<IDispatch> mapping = AsObject(Get(View(), "DisplayMapping"));
    ComPtr<IDispatch> range = AsObject(Get(mapping.Get(), "Range"));
    auto shown = [&](long column) {
        int width = 0, height = 0;
        return Screen(&width, &height)[size_t(width + column)];
    };
    auto grey = [](int v) { return RGB(v, v, v); };
    auto fields = [&] {
        return std::vector<double>{Get(mapping.Get(), "Policy").Double(), Get(range.Get(), "Min").Double(),
                                   Get(range.Get(), "Max").Double(), Get(mapping.Get(), "NumberOfShifts").Double()};
    };
    for (long shifts : {4L, 5L, 6L}) {
        Call(mapping.Get(), "Downshift", {shifts});
        EXPECT_EQ(fields(), (std::vector<double>{1, 0, 0, double(shifts)}));
        for (long column : {0L, 1L, 17L, 40L, 63L})
            EXPECT_EQ(shown(column), grey(int((column * 64) >> shifts))) << shifts << " shifts, column " << column;
    }
    Call(mapping.Get(), "MapGivenRange", {640L, 3200L});
    EXPECT_EQ(fields(), (std::vector<double>{2, 640, 3200, 0}));
    for (long column : {0L, 5L, 10L}) EXPECT_EQ(shown(column), grey(0)) << column;
    for (long column : {50L, 55L, 63L}) EXPECT_EQ(shown(column), grey(255)) << column;
    for (long column = 11; column < 50; ++column) {
        EXPECT_GT(GetRValue(shown(column)), GetRValue(shown(column - 1))) << column;
    }
    Call(mapping.Get(), "MapFullDynamicRange");
    EXPECT_EQ(fields(), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(shown(0), grey(0));
    EXPECT_EQ(shown(63), grey(255));
    // The range is chosen only through the methods.
    for (const char* bound : {"Min", "Max"}) {
        CallResult refused = TryPut(range.Get(), bound, 10.0);
        EXPECT_EQ(refused.scode, SCODE(0x800A761D)) << bound;
        EXPECT_NE(refused.description.find("You cannot set the display mapping range directly. Use MapGivenRange or "
                                           "MapGivenPercentRange instead."),
                  std::string::npos)
            << bound;
    }
    EXPECT_EQ(fields(), (std::vector<double>{0, 0, 0, 0}));
}

// A user-defined palette on screen, its planes and entries, and which changes are told.
TEST_F(Display, AUserPaletteColoursTheImageAndOnlyTypeChangesAreTold) {
    std::vector<double> values(256);
    for (size_t i = 0; i < values.size(); ++i) values[i] = double(i);
    ComPtr<IDispatch> image = MakeImage(0, 16, 16, values);
    Call(View(), "Attach", {Variant(image.Get())});
    ComPtr<IDispatch> palette = AsObject(Get(View(), "Palette"));
    // Only the red plane, ten long, on the grey palette: type user-defined, told by nobody.
    heard_.clear();
    Call(palette.Get(), "SetPalette", {Array1D(VT_UI1, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0})});
    EXPECT_EQ(Get(palette.Get(), "Type").Long(), 65536);
    EXPECT_TRUE(Events(kPaletteChanged).empty());
    Variant red, green, blue;
    Call(palette.Get(), "GetPalette", {Variant::ByRef(&red), Variant::ByRef(&green), Variant::ByRef(&blue)});
    const std::vector<double> r = Elements(red), g = Elements(green), b = Elements(blue);
    ASSERT_EQ(r.size(), 256u);
    for (size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(r[i], i < 10 ? 9.0 - double(i) : double(i)) << i;
        EXPECT_EQ(g[i], double(i)) << i;
        EXPECT_EQ(b[i], double(i)) << i;
    }
    // Entries of the viewer's palette: what each grey value shows on screen.
    std::vector<double> entries(256);
    for (size_t i = 0; i < 256; ++i) entries[i] = double(RGB(i, 255 - i, i / 2));
    entries[7] = double(0x1000000);         // transparent gives black
    entries[8] = double(long(0x8000000F));  // the button face colour
    Put(palette.Get(), "Entries", Array1D(VT_I4, entries));
    std::vector<double> due = entries;
    due[7] = 0;
    due[8] = double(GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(Elements(Get(palette.Get(), "Entries")), due);
    int width = 0, height = 0;
    const std::vector<COLORREF> shown = Screen(&width, &height);
    for (long v = 0; v < 256; ++v)
        EXPECT_EQ(shown[size_t((v / 16) * width + v % 16)], COLORREF(due[size_t(v)])) << "value " << v;
    // One entry set; the rest grey.
    Put(palette.Get(), "Entries", Array1D(VT_I4, {255}));
    const std::vector<double> one = Elements(Get(palette.Get(), "Entries"));
    EXPECT_EQ(one[0], 255);
    for (size_t i = 1; i < 256; ++i) EXPECT_EQ(one[i], double(i * 0x10101)) << i;
    EXPECT_TRUE(Events(kPaletteChanged).empty());
    // Type changes are told, once each; the same type again is not; a bad type changes nothing.
    Put(palette.Get(), "Type", 4096L);
    Put(palette.Get(), "Type", 4096L);
    Put(palette.Get(), "Type", 2048L);
    EXPECT_EQ(Events(kPaletteChanged), (std::vector<Heard>{{kPaletteChanged, {4096}}, {kPaletteChanged, {2048}}}));
    for (long bad : {0L, 2048L | 4096L, 1024L, 131072L, -1L}) {
        CallResult refused = TryPut(palette.Get(), "Type", bad);
        EXPECT_EQ(refused.scode, SCODE(0x800A017C)) << bad;
        EXPECT_EQ(refused.description, "Invalid palette") << bad;
    }
    EXPECT_EQ(Get(palette.Get(), "Type").Long(), 2048);
    // A copy into a free palette carries the table and the type.
    Put(palette.Get(), "Entries", Array1D(VT_I4, {0x123456, 0x654321}));
    ComPtr<IDispatch> free = Create("RkTavoPalette");
    Call(palette.Get(), "CopyTo", {Variant(free.Get())});
    EXPECT_EQ(Get(free.Get(), "Type").Long(), 65536);
    EXPECT_EQ(Elements(Get(free.Get(), "Entries")), Elements(Get(palette.Get(), "Entries")));
}

// What the menu holds for each mask and state, read from the open menu, and what its commands do.
namespace {
struct MenuEntry {
    std::string text;
    UINT id;
    bool checked;
};
std::vector<std::vector<MenuEntry>> g_menu;  // submenus: the title first, then the entries
bool g_opened;
void ReadOpenMenu(UINT_PTR timer) {
    HWND popup = FindWindowA("#32768", nullptr);
    if (!popup || !IsWindowVisible(popup)) return;
    KillTimer(nullptr, timer);
    g_opened = true;
    HMENU menu = reinterpret_cast<HMENU>(SendMessageA(popup, 0x01E1 /* MN_GETHMENU */, 0, 0));
    g_menu.clear();
    auto text = [](HMENU m, int i) {
        char buffer[128] = {};
        GetMenuStringA(m, UINT(i), buffer, sizeof buffer, MF_BYPOSITION);
        return std::string(buffer);
    };
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
        HMENU sub = GetSubMenu(menu, i);
        std::vector<MenuEntry> entries{{text(menu, i), 0, false}};
        for (int j = 0; sub && j < GetMenuItemCount(sub); ++j) {
            const UINT state = GetMenuState(sub, UINT(j), MF_BYPOSITION);
            entries.push_back(
                {(state & MF_SEPARATOR) ? "-" : text(sub, j), GetMenuItemID(sub, j), (state & MF_CHECKED) != 0});
        }
        g_menu.push_back(entries);
    }
    EndMenu();
}
}  // namespace

TEST_F(Display, ThePopUpMenuOffersWhatTheMaskAndStateSayAndItsCommandsAct) {
    container.SetUserMode(true);
    auto open = [&] {
        g_opened = false;
        g_menu.clear();
        const UINT_PTR timer = SetThreadTimer(100, ReadOpenMenu);
        Mouse(WM_RBUTTONDOWN, 20, 20, MK_RBUTTON);
        Mouse(WM_RBUTTONUP, 20, 20);
        KillTimer(nullptr, timer);
        PumpMessages();
        return g_opened;
    };
    auto texts = [](const std::vector<MenuEntry>& entries) {
        std::vector<std::string> all;
        for (const MenuEntry& e : entries) all.push_back(e.text);
        return all;
    };
    auto checkedIds = [](const std::vector<MenuEntry>& entries) {
        std::vector<UINT> ids;
        for (const MenuEntry& e : entries)
            if (e.checked) ids.push_back(e.id);
        return ids;
    };
    Put(View(), "Tool", 32L);
    Put(View(), "ShowScrollbars", true);
    ASSERT_TRUE(open());
    ASSERT_EQ(g_menu.size(), 3u);
    EXPECT_EQ(texts(g_menu[0]), (std::vector<std::string>{"Viewer Tools",
                                                          "None",
                                                          "-",
                                                          "Selection",
                                                          "Pan",
                                                          "Zoom",
                                                          "-",
                                                          "Point",
                                                          "Line",
                                                          "Rectangle",
                                                          "Oval",
                                                          "Broken Line",
                                                          "Polygon",
                                                          "Freehand Line",
                                                          "Freehand Region",
                                                          "Annulus",
                                                          "Rotated Rectangle",
                                                          "-",
                                                          "Context Sensitive Tools",
                                                          "Zoom to Fit"}));
    EXPECT_EQ(texts(g_menu[1]), (std::vector<std::string>{"Palettes", "Grayscale", "Binary", "Gradient", "Rainbow",
                                                          "Temperature", "User Defined"}));
    EXPECT_EQ(texts(g_menu[2]),
              (std::vector<std::string>{"Settings", "Show Scrollbars", "Show Image Info", "Show Tool Info"}));
    EXPECT_EQ(checkedIds(g_menu[0]), (std::vector<UINT>{32781, 33000}));  // Rectangle, context tools
    EXPECT_EQ(checkedIds(g_menu[1]), (std::vector<UINT>{32770}));
    EXPECT_EQ(checkedIds(g_menu[2]), (std::vector<UINT>{34000}));
    // The commands, chosen as the menu sends them.
    heard_.clear();
    SendMessageA(Window(), WM_COMMAND, MAKEWPARAM(32787, 0), 0);  // Selection
    SendMessageA(Window(), WM_COMMAND, MAKEWPARAM(32773, 0), 0);  // Rainbow
    SendMessageA(Window(), WM_COMMAND, MAKEWPARAM(34000, 0), 0);
    SendMessageA(Window(), WM_COMMAND, MAKEWPARAM(34001, 0), 0);
    SendMessageA(Window(), WM_COMMAND, MAKEWPARAM(34002, 0), 0);
    SendMessageA(Window(), WM_COMMAND, MAKEWPARAM(33000, 0), 0);
    EXPECT_EQ(Get(View(), "Tool").Long(), 0x20000);
    EXPECT_EQ(Get(AsObject(Get(View(), "Palette")).Get(), "Type").Long(), 16384);
    EXPECT_EQ(heard_, (std::vector<Heard>{{kToolChanged, {0x20000}}, {kPaletteChanged, {16384}}}));
    EXPECT_FALSE(Get(View(), "ShowScrollbars").Bool());
    EXPECT_TRUE(Get(View(), "ShowImageInfo").Bool());
    EXPECT_TRUE(Get(View(), "ShowToolInfo").Bool());
    EXPECT_FALSE(Get(View(), "ContextSensitiveTools").Bool());
    ASSERT_TRUE(open());
    ASSERT_EQ(g_menu.size(), 3u);
    EXPECT_EQ(checkedIds(g_menu[0]), (std::vector<UINT>{32787}));
    EXPECT_EQ(checkedIds(g_menu[1]), (std::vector<UINT>{32773}));
    EXPECT_EQ(checkedIds(g_menu[2]), (std::vector<UINT>{34001, 34002}));
    // A small mask: no separator leads or ends a submenu, and an empty type has no submenu.
    Put(View(), "MenuItems", 2L | 4L | 2048L);
    ASSERT_TRUE(open());
    ASSERT_EQ(g_menu.size(), 2u);
    EXPECT_EQ(texts(g_menu[0]), (std::vector<std::string>{"Viewer Tools", "Pan", "Zoom"}));
    EXPECT_EQ(texts(g_menu[1]), (std::vector<std::string>{"Palettes", "Grayscale"}));
    // With the toolbar shown the tools leave the menu, their options too.
    Put(View(), "MenuItems", 0x2FFFFFFL);
    Put(View(), "ShowToolbar", true);
    ASSERT_TRUE(open());
    ASSERT_EQ(g_menu.size(), 2u);
    EXPECT_EQ(g_menu[0][0].text, "Palettes");
    EXPECT_EQ(g_menu[1][0].text, "Settings");
    Put(View(), "ShowToolbar", false);
    // No items, no menu; in design mode no menu either.
    Put(View(), "MenuItems", 0L);
    EXPECT_FALSE(open());
    Put(View(), "MenuItems", 0x2FFFFFFL);
    container.SetUserMode(false);
    EXPECT_FALSE(open());
}

// A shape drawn by the mouse at a zoom lands on the image pixels under the mouse; the mouse events
// carry those image coordinates, in order, and the drawing is told once.
TEST_F(Display, ShapesDrawnAtAZoomHaveTheImageCoordinatesUnderTheMouse) {
    ComPtr<IDispatch> image = MakeImage(0, kWidth, kHeight, Blocks());
    Call(View(), "Attach", {Variant(image.Get())});
    ComPtr<IDispatch> regions = AsObject(Get(View(), "Regions"));
    const struct {
        long scale, x, y;
        int from[2], to[2], middle[2];
        long box[4];
    } cases[] = {{1, 4, 2, {10, 6}, {30, 20}, {20, 13}, {9, 5, 19, 12}},
                 {-1, 0, 0, {5, 4}, {15, 10}, {10, 7}, {11, 9, 31, 21}},
                 {2, 3, 1, {8, 4}, {40, 29}, {21, 10}, {5, 2, 13, 8}}};
    Put(View(), "Tool", 32L);
    for (const auto& c : cases) {
        Call(regions.Get(), "RemoveAll");
        Put(View(), "ZoomScale", c.scale);
        Put(View(), "OriginX", c.x);
        Put(View(), "OriginY", c.y);
        const double factor = std::ldexp(1.0, int(c.scale));
        // The image pixel under the middle of the device pixel.
        auto image = [&](int device, long origin) { return origin + long(std::floor((device + 0.5) / factor)); };
        heard_.clear();
        Drag(c.from[0], c.from[1], c.to[0], c.to[1], c.middle[0], c.middle[1]);
        std::vector<Heard> mouse;
        for (const Heard& h : heard_)
            if (h.id <= kMouseUp) mouse.push_back(h);
        EXPECT_EQ(mouse, (std::vector<Heard>{
                             {kMouseDown, {1, 0, image(c.from[0], c.x), image(c.from[1], c.y)}},
                             {kMouseMove, {1, 0, image(c.middle[0], c.x), image(c.middle[1], c.y)}},
                             {kMouseMove, {1, 0, image(c.to[0], c.x), image(c.to[1], c.y)}},
                             {kMouseUp, {1, 0, image(c.to[0], c.x), image(c.to[1], c.y)}},
                         }))
            << "zoom " << c.scale;
        EXPECT_EQ(Events(kRegionsChanged), (std::vector<Heard>{{kRegionsChanged, {1}}})) << "zoom " << c.scale;
        EXPECT_EQ(Bounds(Mask()), (std::vector<long>{c.box[0], c.box[1], c.box[2], c.box[3]})) << "zoom " << c.scale;
        EXPECT_EQ(Mask(), Box(kWidth, kHeight, c.box[0], c.box[1], c.box[2], c.box[3])) << "zoom " << c.scale;
    }
}

// Fitted into the window the zoom is not whole; wherever the mouse is, the image pixel the viewer
// tells is the one shown under it.
TEST_F(Display, AtAFittedZoomTheMouseTellsThePixelShownUnderIt) {
    const struct {
        const char* axis;
        bool columns;
    } axes[] = {{"x", true}, {"y", false}};
    for (const auto& a : axes) {
        // Each column (or row) of its own grey, four apart.
        std::vector<double> values(size_t(kWidth * kHeight));
        for (long y = 0; y < kHeight; ++y)
            for (long x = 0; x < kWidth; ++x) values[size_t(y * kWidth + x)] = 4.0 * (a.columns ? x : y);
        ComPtr<IDispatch> image = MakeImage(0, kWidth, kHeight, values);
        Call(View(), "Attach", {Variant(image.Get())});
        Put(View(), "ZoomToFit", true);
        int width = 0, height = 0;
        const std::vector<COLORREF> shown = Screen(&width, &height);
        long checked = 0, wrong = 0;
        std::string first;
        const int extent = a.columns ? width : height;
        for (int d = 0; d < extent; ++d) {
            const int x = a.columns ? d : 3, y = a.columns ? 3 : d;
            const COLORREF c = shown[size_t(y * width + x)];
            if (c == kAreaColor) continue;  // beyond the image
            const long due = long(GetRValue(c)) / 4;
            heard_.clear();
            Mouse(WM_MOUSEMOVE, x, y);
            const std::vector<Heard> moves = Events(kMouseMove);
            ASSERT_EQ(moves.size(), 1u);
            const long told = moves[0].values[a.columns ? 2 : 3];
            ++checked;
            if (told != due && wrong++ == 0)
                first = std::to_string(d) + " tells " + std::to_string(told) + ", shows " + std::to_string(due);
        }
        EXPECT_GT(checked, 100) << a.axis;
        EXPECT_EQ(wrong, 0) << a.axis << ": " << first;
        Put(View(), "ZoomToFit", false);
    }
}

// Drawn into bitmaps prefilled with a colour it never uses, at scales that are not whole, the
// control covers every pixel and shows each block of the image where its zoom and origin put it.
TEST_F(Display, DrawnIntoABitmapTheImageKeepsItsPlaceAtScalesNotWhole) {
    SIZEL extent{5821, 4763};  // the control's 220 x 180 pixels at 96 dots per inch, in HIMETRIC
    container.Object()->SetExtent(DVASPECT_CONTENT, &extent);
    ComPtr<IDispatch> image = MakeImage(0, kWidth, kHeight, Blocks(4));
    Call(View(), "Attach", {Variant(image.Get())});
    ComPtr<IViewObject> view = container.Query<IViewObject>(IID_IViewObject);
    ASSERT_TRUE(view);
    constexpr COLORREF kPrefill = RGB(0xFF, 0x00, 0xFF);
    constexpr double kFrame = 10;  // the image area starts this far inside the control
    for (const long scale : {0L, 1L, -1L}) {
        Put(View(), "ZoomScale", scale);
        Put(View(), "OriginX", 2L);
        Put(View(), "OriginY", 4L);
        const double factor = std::ldexp(1.0, int(scale));
        for (const double zoom : {1.0, 1.25, 1.5, 2.17}) {
            const int width = int(std::lround(220 * zoom)), height = int(std::lround(180 * zoom));
            BITMAPINFO info{};
            info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
            void* bits = nullptr;
            HDC memory = CreateCompatibleDC(nullptr);
            HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            HGDIOBJ old = SelectObject(memory, bitmap);
            const RECT all{0, 0, width, height};
            HBRUSH fill = CreateSolidBrush(kPrefill);
            FillRect(memory, &all, fill);
            DeleteObject(fill);
            const RECTL bounds{0, 0, width, height};
            EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, memory, &bounds, nullptr, nullptr, 0),
                      S_OK);
            GdiFlush();
            const auto* pixels = static_cast<const uint32_t*>(bits);
            long unpainted = 0, misplaced = 0;
            std::string first;
            std::string firstUnpainted;
            for (int i = 0; i < width * height; ++i)
                if ((pixels[i] & 0xFFFFFF) == 0xFF00FF && unpainted++ == 0)
                    firstUnpainted = std::to_string(i % width) + "," + std::to_string(i / width);
            // The middle of each block of 4 x 4 image pixels that lies whole in the first 64 x 48
            // device pixels of the image area, where a stretch cannot blur it.
            for (long by = 4; by + 4 <= kHeight; by += 4)
                for (long bx = 4; bx + 4 <= kWidth; bx += 4) {
                    const double dx = (bx + 2 - 2) * factor, dy = (by + 2 - 4) * factor;
                    if (dx + 2 * factor > 64 || dy + 2 * factor > 48 || dx < 2 || dy < 2) continue;
                    const int px = int(std::floor((kFrame + dx) * zoom)), py = int(std::floor((kFrame + dy) * zoom));
                    const int grey = Grey(bx, by, 4);
                    const uint32_t got = pixels[py * width + px] & 0xFFFFFF;
                    if (got != uint32_t(grey * 0x10101) && misplaced++ == 0)
                        first = std::to_string(px) + "," + std::to_string(py) + " is " + std::to_string(got) +
                                ", due grey " + std::to_string(grey);
                }
            EXPECT_EQ(unpainted, 0) << "zoom " << scale << " at " << zoom << ", first at " << firstUnpainted;
            EXPECT_EQ(misplaced, 0) << "zoom " << scale << " at " << zoom << ": " << first;
            SelectObject(memory, old);
            DeleteObject(bitmap);
            DeleteDC(memory);
        }
    }
}

// A viewer loaded from a stream shows what was stored as soon as it has an image: the zoom, the
// mapping and the background.
TEST_F(Display, ALoadedViewerShowsItsStoredZoomMappingAndBackground) {
    Put(View(), "ZoomScale", 1L);
    Call(AsObject(Get(View(), "DisplayMapping")).Get(), "MapGivenRange", {640L, 3200L});
    Call(AsObject(Get(View(), "BackgroundOptions")).Get(), "SolidBackground", {0xFFL});
    ComPtr<IPersistStreamInit> persist = container.Query<IPersistStreamInit>(IID_IPersistStreamInit);
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()), S_OK);
    ASSERT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    sink.Disconnect();
    container.Close();
    container.Embed("RkTavoControlsLib.RkTavoViewer.1", false);
    ComPtr<IPersistStreamInit> loader = container.Query<IPersistStreamInit>(IID_IPersistStreamInit);
    ASSERT_EQ(loader->Load(stream.Get()), S_OK);
    container.Activate();
    sink.Connect(View());
    std::vector<double> ramp(size_t(kWidth * 4));
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = double(i % kWidth) * 64;
    ComPtr<IDispatch> image = MakeImage(7, kWidth, 4, ramp);
    Call(View(), "Attach", {Variant(image.Get())});
    int width = 0, height = 0;
    const std::vector<COLORREF> shown = Screen(&width, &height);
    ASSERT_GT(width, 2 * kWidth);
    for (long column : {0L, 10L}) EXPECT_EQ(shown[size_t(2 * column + 1)], RGB(0, 0, 0)) << column;
    for (long column : {50L, 63L}) EXPECT_EQ(shown[size_t(2 * column + 1)], RGB(255, 255, 255)) << column;
    for (int y : {0, 7, 8, 20}) EXPECT_EQ(shown[size_t(y * width + 2 * kWidth)], RGB(255, 0, 0)) << y;
    EXPECT_EQ(shown[size_t(9 * width + 0)], RGB(255, 0, 0));  // below the image, four rows at two each
}

// Coordinates reach the library rounded half away from zero, and clamped to the 32-bit range.
TEST_F(Display, LegacyCoordinatesOfAShapeAreItsCoordinatesRounded) {
    ComPtr<IDispatch> regions = Create("RkTavoRegions");
    const struct {
        double x, y;
        long dueX, dueY;
    } cases[] = {{2.5, -2.5, 3, -3},
                 {0.5, -0.5, 1, -1},
                 {0.4, -0.4, 0, 0},
                 {0.0, 1.49, 0, 1},
                 {2147483648.0, -2147483648.0, 2147483647, -2147483647 - 1},
                 {3.0e9, -3.0e9, 2147483647, -2147483647 - 1}};
    for (const auto& c : cases) {
        ComPtr<IDispatch> point = AsObject(Call(vision.Get(), "MakePoint", {c.x, c.y}));
        ComPtr<IDispatch> region = AsObject(Call(regions.Get(), "AddPoint", {Variant(point.Get())}));
        EXPECT_EQ(Elements(Get(region.Get(), "XData")), (std::vector<double>{double(c.dueX)})) << c.x;
        EXPECT_EQ(Elements(Get(region.Get(), "YData")), (std::vector<double>{double(c.dueY)})) << c.y;
    }
    // A line's two ends, each rounded on its own.
    ComPtr<IDispatch> line = AsObject(Call(vision.Get(), "MakeLine", {-1.5, 1.5, 7.5, -7.5}));
    ComPtr<IDispatch> region = AsObject(Call(regions.Get(), "AddLine", {Variant(line.Get())}));
    EXPECT_EQ(Elements(Get(region.Get(), "XData")), (std::vector<double>{-2, 8}));
    EXPECT_EQ(Elements(Get(region.Get(), "YData")), (std::vector<double>{2, -8}));
}
