// The property pages' own controls, the About pages and box, and the preview beside a page, along the
// paths a user takes: pages of real controls driven through IPropertyPage and their windows' messages,
// the controls' wrappers and the bitmap and bevel drawing on bitmaps prefilled with one colour. Every
// expected value is worked out by hand.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/automation/variant.h"
#include "framework/pages/page_controls.h"
#include "framework/pages/preview.h"
#include "rksrc/rkuicore/transparent_bitmap.h"
#include "tests/rksrc/canvas.h"
#include "tests/support/container.h"
#include "tests/support/properties.h"

using namespace test;

namespace {

const CLSID kGeneralPage = {0x9EBAA9D0, 0x860B, 0x11D1, {0xB6, 0x3A, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const CLSID kStatusPage = {0x2566E7B0, 0x785C, 0x11D3, {0xB0, 0x38, 0x00, 0xA0, 0x24, 0xD8, 0x32, 0x4D}};
const CLSID kAboutPage = {0x08A7C3C2, 0xD860, 0x11D0, {0xB5, 0x21, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
const CLSID kSimpleAboutPage = {0x08A7C3C3, 0xD860, 0x11D0, {0xB5, 0x21, 0x00, 0xA0, 0x24, 0xD6, 0x38, 0x28}};
enum : int { kFrameWidth = 249 };
enum : int { kVersionLine = 8025, kSupportText = 8092, kProductLink = 8093, kPatentLink = 8094, kHomeText = 8095 };
constexpr COLORREF kMagenta = 0x00FF00FF;

// A viewer of the given size in a container, as a form designer places it.
class ViewerOnAForm {
  public:
    explicit ViewerOnAForm(int width = 220, int height = 180, int left = 0) {
        container.position = {left, 0, left + width, height};
        container.Embed("RkTavoControlsLib.RkTavoViewer.1");
        HDC screen = GetDC(nullptr);
        SIZEL extent{MulDiv(width, 2540, GetDeviceCaps(screen, LOGPIXELSX)),
                     MulDiv(height, 2540, GetDeviceCaps(screen, LOGPIXELSY))};
        ReleaseDC(nullptr, screen);
        container.Object()->SetExtent(DVASPECT_CONTENT, &extent);
        container.Activate();
        PumpMessages();
    }
    ~ViewerOnAForm() { container.Close(); }
    IDispatch* View() const { return container.Dispatch(); }
    IUnknown* Object() const { return container.Object(); }
    Container container;
};

class OutsidePages : public ModuleTest {};

// The preview beside a shown page: a pop-up of this thread without items.
HWND FindPreview() {
    return FindThreadDialog([](HWND window) { return !GetWindow(window, GW_CHILD); });
}

// A colour that a control's WM_CTLCOLOR answer leaves in a device context, with the brush it returns.
struct CtlColor {
    int mode = 0;
    COLORREF text = 0, back = 0;
    HBRUSH brush = nullptr;
    LOGFONTA font{};
};
CtlColor AskCtlColor(HWND dialog, UINT message, HWND control) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, 0x00123456);
    SetBkColor(dc, 0x00654321);
    HGDIOBJ original = GetCurrentObject(dc, OBJ_FONT);
    CtlColor c;
    c.brush = reinterpret_cast<HBRUSH>(
        SendMessageA(dialog, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    c.mode = GetBkMode(dc);
    c.text = GetTextColor(dc);
    c.back = GetBkColor(dc);
    GetObjectA(GetCurrentObject(dc, OBJ_FONT), sizeof c.font, &c.font);
    SelectObject(dc, original);
    DeleteDC(dc);
    return c;
}

// The colour a brush paints.
COLORREF BrushColour(HBRUSH brush) {
    LOGBRUSH b{};
    GetObjectA(brush, sizeof b, &b);
    return b.lbColor;
}

// The pixels of a window's client area as the screen shows it now, row by row.
std::vector<COLORREF> WindowPixels(HWND window, RECT* client) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    GetClientRect(window, client);
    HDC dc = GetDC(window);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < client->bottom; ++y)
        for (int x = 0; x < client->right; ++x) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(window, dc);
    return pixels;
}

long CountOf(const std::vector<COLORREF>& pixels, COLORREF colour) {
    return static_cast<long>(std::count(pixels.begin(), pixels.end(), colour));
}

// Item `id`'s rectangle in the dialog's client coordinates.
RECT ItemRect(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The share of a link's text pixels (neither white nor grey) that have `colour`, after a repaint of
// the whole link or of what is due.
double LinkShare(HWND link, COLORREF colour, bool repaint = true) {
    RECT client;
    std::vector<COLORREF> pixels;
    if (repaint) {
        pixels = WindowPixels(link, &client);
    } else {
        // As the screen shows it, after the repaints that are due.
        UpdateWindow(link);
        GetClientRect(link, &client);
        HDC dc = GetDC(link);
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x) pixels.push_back(GetPixel(dc, x, y));
        ReleaseDC(link, dc);
    }
    long text = 0, wanted = 0;
    for (const COLORREF c : pixels) {
        if (GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c)) continue;
        ++text;
        wanted += c == colour;
    }
    return text ? static_cast<double>(wanted) / text : 0.0;
}

std::string PageTitle(IPropertyPage2* page) {
    PROPPAGEINFO info{sizeof info};
    page->GetPageInfo(&info);
    char title[64] = {};
    if (info.pszTitle) WideCharToMultiByte(CP_UTF8, 0, info.pszTitle, -1, title, sizeof title, nullptr, nullptr);
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);
    return title;
}

}  // namespace

// ---- Value edits on a page of a real control ----

// Typed text is read as its leading number; each value applies after the edit was left and the page
// hidden and shown again.
TEST_F(OutsidePages, TypedNumbersApplyAfterTheEditIsLeftAndThePageShownAgain) {
    ViewerOnAForm form;
    const struct {
        const char* typed;
        long value;
    } cases[] = {
        {"1e1", 1},     // the viewer's page reads its numbers as the C library does: no exponents
        {"  7", 7},     // leading blanks
        {"3.9", 3},     // the whole part
        {"-2", -2},     //
        {"12abc", 12},  // the leading number
        {"-x", 0},      // no number
    };
    PageHost page(kGeneralPage, {form.Object()});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        page.SetText(kFrameWidth, c.typed);
        page.LeaveEdit(kFrameWidth);
        page.Show(false);
        page.Show(true);
        EXPECT_EQ(page.Text(kFrameWidth), c.typed);
        EXPECT_EQ(page.Apply(), S_OK);
        EXPECT_EQ(Get(form.View(), "FrameWidth").Long(), c.value);
    }
}

// A value edit paints on the window colour while enabled and on the button face while disabled, and
// on the window colour again once enabled; its text is the window text colour.
TEST_F(OutsidePages, AValueEditPaintsOnTheButtonFaceOnlyWhileDisabled) {
    ViewerOnAForm form;
    PageHost page(kGeneralPage, {form.Object()});
    HWND edit = page.Item(kFrameWidth);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_BTNFACE));
    const struct {
        bool enabled;
        UINT message;  // a disabled edit asks as a static does
        int colour;
    } steps[] = {{true, WM_CTLCOLOREDIT, COLOR_WINDOW},
                 {false, WM_CTLCOLORSTATIC, COLOR_BTNFACE},
                 {false, WM_CTLCOLOREDIT, COLOR_BTNFACE},
                 {true, WM_CTLCOLOREDIT, COLOR_WINDOW}};
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.enabled ? "enabled " : "disabled ") + std::to_string(s.message));
        EnableWindow(edit, s.enabled);
        const CtlColor c = AskCtlColor(page.Window(), s.message, edit);
        ASSERT_NE(c.brush, nullptr);
        EXPECT_EQ(BrushColour(c.brush), GetSysColor(s.colour));
        EXPECT_EQ(c.back, GetSysColor(s.colour));
        EXPECT_EQ(c.text, GetSysColor(COLOR_WINDOWTEXT));
    }
    EnableWindow(edit, TRUE);
}

// ---- The About pages and box ----

// Both About pages show the version line under the title "About", change nothing they are given,
// and never show the logo's transparent colour.
TEST_F(OutsidePages, AboutPagesShowTheVersionAndTheLogoWithoutItsTransparentColour) {
    ViewerOnAForm form;
    for (const CLSID& clsid : {kAboutPage, kSimpleAboutPage}) {
        SCOPED_TRACE(clsid == kAboutPage ? "about page" : "simple about page");
        const PropertyValues before = ReadProperties(form.View());
        {
            PageHost page(clsid, {form.Object()});
            EXPECT_EQ(PageTitle(page.Page()), "About");
            EXPECT_EQ(page.Text(kVersionLine), "Version: 8.6.0 (1)");
            page.Show(false);
            page.Show(true);
            EXPECT_EQ(page.Text(kVersionLine), "Version: 8.6.0 (1)");
            RECT client;
            const std::vector<COLORREF> pixels = WindowPixels(page.Window(), &client);
            ASSERT_GT(client.right, 0);
            EXPECT_EQ(CountOf(pixels, kMagenta), 0) << "the logo's see-through colour shows";
            EXPECT_FALSE(page.IsDirty());
            EXPECT_EQ(page.Apply(), S_OK);
        }
        EXPECT_EQ(Changes(before, ReadProperties(form.View())), std::vector<std::string>{});
    }
}

// The About page is a page of the control like the others: shown while an edit waits on another page,
// and hidden again, it leaves that edit to Apply or Cancel.
TEST_F(OutsidePages, AnEditWaitsThroughAVisitToTheAboutPage) {
    ViewerOnAForm form;
    Put(form.View(), "FrameWidth", 10L);
    for (const bool apply : {true, false}) {
        SCOPED_TRACE(apply ? "applied" : "cancelled");
        const PropertyValues before = ReadProperties(form.View(), {"CenterX", "CenterY"});
        {
            PageHost page(kGeneralPage, {form.Object()});
            page.SetText(kFrameWidth, "25");
            page.LeaveEdit(kFrameWidth);
            page.Show(false);
            for (const CLSID& about : {kAboutPage, kSimpleAboutPage}) {
                PageHost other(about, {form.Object()});
                other.Show(false);
            }
            page.Show(true);
            EXPECT_EQ(page.Text(kFrameWidth), "25");
            EXPECT_TRUE(page.IsDirty());
            EXPECT_EQ(Get(form.View(), "FrameWidth").Long(), 10);
            if (apply) {
                EXPECT_EQ(page.Apply(), S_OK);
            }
        }
        const std::vector<std::string> wanted =
            apply ? std::vector<std::string>{"FrameWidth: 10 -> 25"} : std::vector<std::string>{};
        EXPECT_EQ(Changes(before, ReadProperties(form.View(), {"CenterX", "CenterY"})), wanted);
        Put(form.View(), "FrameWidth", 10L);
    }
}

// The logo is the built-in bitmap stretched over the whole client area: where the bitmap is of one
// colour around a point, the page shows that colour at the point's place.
TEST_F(OutsidePages, TheAboutPageStretchesTheBuiltInLogoOverItsClientArea) {
    ViewerOnAForm form;
    HBITMAP logo = static_cast<HBITMAP>(
        LoadImageA(ProductModule(), MAKEINTRESOURCEA(8021), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(logo, nullptr);
    BITMAP info{};
    GetObjectA(logo, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 375);
    EXPECT_EQ(info.bmHeight, 185);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, logo);
    for (const CLSID& clsid : {kAboutPage, kSimpleAboutPage}) {
        SCOPED_TRACE(clsid == kAboutPage ? "about page" : "simple about page");
        PageHost page(clsid, {form.Object()});
        RECT client;
        const std::vector<COLORREF> pixels = WindowPixels(page.Window(), &client);
        ASSERT_GT(client.right, 0);
        // Only the part of the page that its holder shows can be read from the screen.
        RECT visible{};
        GetClientRect(GetParent(page.Window()), &visible);
        MapWindowPoints(GetParent(page.Window()), page.Window(), reinterpret_cast<POINT*>(&visible), 2);
        IntersectRect(&visible, &visible, &client);
        int checked = 0, wrong = 0;
        std::string first;
        for (int y = 3; y < 185 - 3; y += 7)
            for (int x = 3; x < 375 - 3; x += 7) {
                const COLORREF colour = GetPixel(memory, x, y);
                if (colour == kMagenta) continue;
                bool uniform = true;
                for (int dy = -3; dy <= 3 && uniform; ++dy)
                    for (int dx = -3; dx <= 3 && uniform; ++dx) uniform = GetPixel(memory, x + dx, y + dy) == colour;
                if (!uniform) continue;
                const int px = (2 * x + 1) * client.right / (2 * 375), py = (2 * y + 1) * client.bottom / (2 * 185);
                // Not where a static item paints over the logo.
                const POINT p{px, py};
                bool underItem = false;
                for (const int id : {kVersionLine, kSupportText, kProductLink, kPatentLink, kHomeText}) {
                    const RECT r = ItemRect(page.Window(), id);
                    underItem = underItem || PtInRect(&r, p);
                }
                if (underItem || !PtInRect(&visible, p)) continue;
                ++checked;
                const COLORREF shown = pixels[static_cast<size_t>(py * client.right + px)];
                if (shown != colour && wrong++ == 0)
                    first = std::to_string(px) + "," + std::to_string(py) + " shows " + std::to_string(shown) +
                            " for " + std::to_string(colour);
            }
        EXPECT_GT(checked, 20);
        EXPECT_EQ(wrong, 0) << first;
        // Shrunk or grown, the logo brings no colour of its own making: every pixel of the page outside
        // its items is a colour of the logo or the page's background under its see-through parts.
        std::set<COLORREF> colours{GetSysColor(COLOR_BTNFACE)};
        for (int y = 0; y < 185; ++y)
            for (int x = 0; x < 375; ++x) colours.insert(GetPixel(memory, x, y));
        colours.erase(kMagenta);
        int foreign = 0;
        std::string where;
        for (int y = visible.top; y < visible.bottom; ++y)
            for (int x = visible.left; x < visible.right; ++x) {
                const POINT p{x, y};
                bool underItem = false;
                for (const int id : {kVersionLine, kSupportText, kProductLink, kPatentLink, kHomeText}) {
                    const RECT r = ItemRect(page.Window(), id);
                    underItem = underItem || PtInRect(&r, p);
                }
                const COLORREF shown = pixels[static_cast<size_t>(y * client.right + x)];
                if (!underItem && !colours.count(shown) && foreign++ == 0)
                    where = std::to_string(x) + "," + std::to_string(y) + " shows " + std::to_string(shown);
            }
        EXPECT_EQ(foreign, 0) << where << " of " << colours.size() << " colours";
    }
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(logo);
}

// The texts of the About face draw as the page says: the version line on no background, the support
// sentence and the links on white, the links blue and underlined, red while the mouse is on them, and
// blue again once it is back on the background.
TEST_F(OutsidePages, AboutPageTextsAndALinkThatTurnsRedAndBlueAgain) {
    ViewerOnAForm form;
    for (const CLSID& clsid : {kAboutPage, kSimpleAboutPage}) {
        SCOPED_TRACE(clsid == kAboutPage ? "about page" : "simple about page");
        PageHost page(clsid, {form.Object()});
        HWND dialog = page.Window();
        const CtlColor version = AskCtlColor(dialog, WM_CTLCOLORSTATIC, page.Item(kVersionLine));
        EXPECT_EQ(version.mode, TRANSPARENT);
        EXPECT_EQ(version.brush, GetStockObject(NULL_BRUSH));
        const CtlColor support = AskCtlColor(dialog, WM_CTLCOLORSTATIC, page.Item(kSupportText));
        EXPECT_EQ(support.mode, OPAQUE);
        EXPECT_EQ(support.back, 0x00FFFFFFu);
        EXPECT_EQ(support.brush, GetStockObject(NULL_BRUSH));
        for (const int link : {kProductLink, kPatentLink}) {
            SCOPED_TRACE(link);
            const CtlColor c = AskCtlColor(dialog, WM_CTLCOLORSTATIC, page.Item(link));
            EXPECT_EQ(c.mode, OPAQUE);
            EXPECT_EQ(c.back, 0x00FFFFFFu);
            EXPECT_EQ(c.text, 0x00FF0000u) << "blue";
            EXPECT_EQ(c.brush, GetStockObject(NULL_BRUSH));
            EXPECT_EQ(c.font.lfHeight, -8);
            EXPECT_TRUE(c.font.lfUnderline);
        }
        const RECT product = ItemRect(dialog, kProductLink);
        const POINT onLink{(product.left + product.right) / 2, (product.top + product.bottom) / 2};
        // A point of the background that lies on no item and not in the fixed link area.
        const POINT background{2, 2};
        SendMessageA(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(onLink.x, onLink.y));
        EXPECT_EQ(AskCtlColor(dialog, WM_CTLCOLORSTATIC, page.Item(kProductLink)).text, 0x000000FFu) << "red";
        EXPECT_EQ(AskCtlColor(dialog, WM_CTLCOLORSTATIC, page.Item(kPatentLink)).text, 0x00FF0000u);
        EXPECT_GT(LinkShare(page.Item(kProductLink), RGB(255, 0, 0)), 0.5) << "painted red";
        SendMessageA(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(background.x, background.y));
        EXPECT_EQ(AskCtlColor(dialog, WM_CTLCOLORSTATIC, page.Item(kProductLink)).text, 0x00FF0000u) << "blue again";
        EXPECT_GT(LinkShare(page.Item(kProductLink), RGB(0, 0, 255)), 0.5) << "painted blue again";
        // From one link straight onto the other: only the one under the mouse is red.
        const RECT patent = ItemRect(dialog, kPatentLink);
        SendMessageA(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(onLink.x, onLink.y));
        EXPECT_GT(LinkShare(page.Item(kProductLink), RGB(255, 0, 0), false), 0.5);
        SendMessageA(dialog, WM_MOUSEMOVE, 0,
                     MAKELPARAM((patent.left + patent.right) / 2, (patent.top + patent.bottom) / 2));
        EXPECT_GT(LinkShare(page.Item(kPatentLink), RGB(255, 0, 0), false), 0.5) << "the link under the mouse";
        EXPECT_GT(LinkShare(page.Item(kProductLink), RGB(0, 0, 255), false), 0.5) << "the link the mouse left";
    }
}

// Over a link the cursor is the hand, and the one before it comes back when the mouse leaves; the
// fixed link area runs from (9, 129) to (112, 144), right and bottom outside.
TEST_F(OutsidePages, TheHandShowsOverTheLinksOnly) {
    ViewerOnAForm form;
    HCURSOR hand = LoadCursorA(ProductModule(), MAKEINTRESOURCEA(8088));
    ASSERT_NE(hand, nullptr);
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    for (const CLSID& clsid : {kAboutPage, kSimpleAboutPage}) {
        SCOPED_TRACE(clsid == kAboutPage ? "about page" : "simple about page");
        PageHost page(clsid, {form.Object()});
        HWND dialog = page.Window();
        const RECT patent = ItemRect(dialog, kPatentLink);
        auto onAnItem = [&](POINT p) {
            for (const int id : {kVersionLine, kSupportText, kProductLink, kPatentLink, kHomeText}) {
                const RECT r = ItemRect(dialog, id);
                if (PtInRect(&r, p)) return true;
            }
            return false;
        };
        const struct {
            POINT at;
            bool hand;
        } points[] = {{{9, 129}, true},    {{111, 143}, true},
                      {{112, 143}, false}, {{111, 144}, false},
                      {{8, 129}, false},   {{(patent.left + patent.right) / 2, (patent.top + patent.bottom) / 2}, true},
                      {{2, 2}, false}};
        for (const auto& p : points) {
            if (!p.hand && onAnItem(p.at)) continue;
            SCOPED_TRACE(std::to_string(p.at.x) + "," + std::to_string(p.at.y));
            SetCursor(arrow);
            SendMessageA(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(p.at.x, p.at.y));
            SendMessageA(dialog, WM_SETCURSOR, reinterpret_cast<WPARAM>(dialog), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            EXPECT_EQ(GetCursor() == hand, p.hand);
            // The system asks again at every move: the hand stays while the mouse is on the link.
            SendMessageA(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(p.at.x, p.at.y));
            SendMessageA(dialog, WM_SETCURSOR, reinterpret_cast<WPARAM>(dialog), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            EXPECT_EQ(GetCursor() == hand, p.hand) << "asked again";
            if (p.hand) {
                // Asked for a child window, or for another part than the client area, the page keeps the
                // default handling: no hand.
                SetCursor(arrow);
                SendMessageA(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
                SendMessageA(dialog, WM_SETCURSOR, reinterpret_cast<WPARAM>(dialog),
                             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
                SendMessageA(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(p.at.x, p.at.y));
                SendMessageA(dialog, WM_SETCURSOR, reinterpret_cast<WPARAM>(page.Item(kVersionLine)),
                             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
                EXPECT_NE(GetCursor(), hand) << "for a child";
                SendMessageA(dialog, WM_SETCURSOR, reinterpret_cast<WPARAM>(dialog),
                             MAKELPARAM(HTBORDER, WM_MOUSEMOVE));
                EXPECT_NE(GetCursor(), hand) << "for the border";
            }
            // And away onto the background: the cursor from before the hand.
            SendMessageA(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
            SendMessageA(dialog, WM_SETCURSOR, reinterpret_cast<WPARAM>(dialog), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            EXPECT_NE(GetCursor(), hand);
        }
    }
}

namespace {

// Steps run by a thread timer while the modal About box stands.
struct BoxLook {
    static inline std::string caption, version;
    static inline bool magenta = false;
    static inline CtlColor versionColor, linkColor;
    static HWND Find() {
        return FindThreadDialog([](HWND window) {
            return (GetWindowLongPtrA(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION && GetWindow(window, GW_CHILD);
        });
    }
};

}  // namespace

TEST_F(OutsidePages, TheAboutBoxHasItsCaptionVersionAndTexts) {
    for (const char* control : {"RkTavoControlsLib.RkTavoViewer.1", "RkTavoControlsLib.RkTavoVision.1"}) {
        SCOPED_TRACE(control);
        Container form;
        form.Embed(control);
        BoxLook::caption.clear();
        BoxLook::version.clear();
        const UINT_PTR timer = SetThreadTimer(300, [](UINT_PTR id) {
            HWND box = BoxLook::Find();
            if (!box) return;
            KillTimer(nullptr, id);
            char text[64] = {};
            GetWindowTextA(box, text, sizeof text);
            BoxLook::caption = text;
            GetDlgItemTextA(box, kVersionLine, text, sizeof text);
            BoxLook::version = text;
            RECT client;
            BoxLook::magenta = CountOf(WindowPixels(box, &client), kMagenta) > 0;
            BoxLook::versionColor = AskCtlColor(box, WM_CTLCOLORSTATIC, GetDlgItem(box, kVersionLine));
            BoxLook::linkColor = AskCtlColor(box, WM_CTLCOLORSTATIC, GetDlgItem(box, kPatentLink));
            PostMessageA(box, WM_CLOSE, 0, 0);
        });
        Call(form.Dispatch(), "AboutBox");
        KillTimer(nullptr, timer);
        EXPECT_EQ(BoxLook::caption, "About RO Voreza Controls");
        EXPECT_EQ(BoxLook::version, "Version: 8.6.0 (1)");
        EXPECT_FALSE(BoxLook::magenta);
        EXPECT_EQ(BoxLook::versionColor.mode, TRANSPARENT);
        EXPECT_EQ(BoxLook::linkColor.text, 0x00FF0000u);
        EXPECT_TRUE(BoxLook::linkColor.font.lfUnderline);
        form.Close();
    }
}

namespace {

// The registry value that names a library whose bitmap 101 replaces the logo, set for one scope.
class OemLibrary {
  public:
    explicit OemLibrary(const std::wstring& path) {
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Halvorn\\Ravenkit", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &m_key, nullptr);
        RegSetValueExW(m_key, L"OEMDLL", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
    }
    ~OemLibrary() {
        RegDeleteValueW(m_key, L"OEMDLL");
        RegCloseKey(m_key);
    }

  private:
    HKEY m_key = nullptr;
};

// A copy of a library of the program's folder that carries a 2 x 1 bitmap 101: green left, magenta
// right.
std::wstring LibraryWithBitmap101() {
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"oem_logo_library.dll";
    if (!CopyFileW((ProgramFolder() + L"\\hvvissvc.dll").c_str(), path.c_str(), FALSE)) return L"";
    struct {
        BITMAPINFOHEADER header;
        BYTE pixels[8];
    } dib{};
    dib.header.biSize = sizeof dib.header;
    dib.header.biWidth = 2;
    dib.header.biHeight = 1;
    dib.header.biPlanes = 1;
    dib.header.biBitCount = 24;
    dib.header.biCompression = BI_RGB;
    const BYTE pixels[8] = {0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0, 0};  // blue, green, red each
    std::copy(std::begin(pixels), std::end(pixels), dib.pixels);
    HANDLE update = BeginUpdateResourceW(path.c_str(), FALSE);
    if (!update) return L"";
    const BOOL added = UpdateResourceW(update, reinterpret_cast<LPCWSTR>(RT_BITMAP), MAKEINTRESOURCEW(101),
                                       MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), &dib, sizeof dib);
    return EndUpdateResourceW(update, !added) && added ? path : L"";
}

}  // namespace

// A library named by the registry with a bitmap 101 gives the logo, its magenta see-through; a library
// without one, or one that is not there, leaves the built-in logo.
TEST_F(OutsidePages, AnOemLibrarysBitmapReplacesTheLogoAndAnyOtherLeavesTheBuiltInOne) {
    ViewerOnAForm form;
    RECT visible{};  // the part of the page that its holder shows
    auto paint = [&] {
        PageHost page(kAboutPage, {form.Object()});
        RECT client;
        std::vector<COLORREF> pixels = WindowPixels(page.Window(), &client);
        GetClientRect(GetParent(page.Window()), &visible);
        MapWindowPoints(GetParent(page.Window()), page.Window(), reinterpret_cast<POINT*>(&visible), 2);
        IntersectRect(&visible, &visible, &client);
        pixels.push_back(static_cast<COLORREF>(client.right));  // the width, last
        return pixels;
    };
    const std::vector<COLORREF> builtIn = paint();
    for (const std::wstring& other : {std::wstring(L"no_such_library.dll"), ProgramFolder() + L"\\hvvissvc.dll"}) {
        OemLibrary oem(other);
        EXPECT_EQ(paint(), builtIn) << "the built-in logo with a library that has no bitmap 101";
    }
    const std::wstring path = LibraryWithBitmap101();
    ASSERT_FALSE(path.empty()) << "no library with a bitmap could be made";
    {
        OemLibrary oem(path);
        const std::vector<COLORREF> pixels = paint();
        const int width = static_cast<int>(pixels.back());
        ASSERT_GT(visible.right, width / 2 + 10);
        // Left of the middle green; right of it the page's own background, neither green, nor the
        // see-through colour, nor the black of a mask gone wrong. On a row below the texts.
        const int y = visible.bottom - 3;
        auto at = [&](int x) { return pixels[static_cast<size_t>(y * width + x)]; };
        EXPECT_EQ(at(2), 0x0000FF00u);
        EXPECT_EQ(at(width / 2 - 3), 0x0000FF00u);
        for (const int x : {width / 2 + 3, static_cast<int>(visible.right) - 3}) {
            EXPECT_NE(at(x), 0x0000FF00u) << x;
            EXPECT_NE(at(x), kMagenta) << x;
            EXPECT_NE(at(x), 0u) << x;
        }
        EXPECT_EQ(CountOf(pixels, kMagenta), 0);
    }
    DeleteFileW(path.c_str());
}

// ---- The preview beside a page ----

// The preview's client area is the control's design size and the inset of 2 on every side, which shows
// the window colour; it is a caption frame without title that the sheet keeps the focus from, and it
// takes the focus only through its caption.
TEST_F(OutsidePages, ThePreviewIsTheControlsSizeWithARingOfTheWindowColour) {
    const struct { int width, height; } sizes[] = {{300, 200}, {157, 93}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        ViewerOnAForm form(s.width, s.height);
        Put(form.View(), "FrameWidth", 0L);
        HWND active = GetActiveWindow();
        PageHost page(kStatusPage, {form.Object()});
        HWND preview = FindPreview();
        ASSERT_NE(preview, nullptr);
        RECT client;
        const std::vector<COLORREF> pixels = WindowPixels(preview, &client);
        EXPECT_EQ(client.right, s.width + 4);
        EXPECT_EQ(client.bottom, s.height + 4);
        const COLORREF window = GetSysColor(COLOR_WINDOW);
        int wrong = 0;
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x) {
                const bool ring = x < 2 || y < 2 || x >= client.right - 2 || y >= client.bottom - 2;
                if (ring && pixels[static_cast<size_t>(y * client.right + x)] != window) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "pixels of the ring that are not the window colour";
        const LONG_PTR style = GetWindowLongPtrA(preview, GWL_STYLE);
        EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_SYSMENU), WS_POPUP | WS_CAPTION | WS_SYSMENU);
        EXPECT_TRUE(IsWindowEnabled(preview));
        char title[32] = {};
        GetWindowTextA(preview, title, sizeof title);
        EXPECT_STREQ(title, "");
        EXPECT_EQ(GetActiveWindow(), active) << "showing the preview does not activate it";
        EXPECT_EQ(SendMessageA(preview, WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)), MA_NOACTIVATE);
        EXPECT_EQ(SendMessageA(preview, WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCAPTION, WM_LBUTTONDOWN)), MA_ACTIVATE);
    }
}

// Hiding the window that holds the page hides the preview within the page's visibility check, though
// nobody told the page.
TEST_F(OutsidePages, ThePreviewHidesWithAPageThatNobodyHid) {
    ViewerOnAForm form;
    PageHost page(kGeneralPage, {form.Object()});
    HWND preview = FindPreview();
    ASSERT_NE(preview, nullptr);
    HWND holder = GetParent(page.Window());
    ShowWindow(holder, SW_HIDE);
    const DWORD until = GetTickCount() + 450;
    while (GetTickCount() < until) PumpMessages(), Sleep(20);
    EXPECT_FALSE(IsWindowVisible(preview));
    ShowWindow(holder, SW_SHOWNA);
    PumpMessages();
}

// The preview goes with its source: it is destroyed with the page that anchors it and with the control
// it shows, also when the control's container closed it while the page was shown.
TEST_F(OutsidePages, ThePreviewGoesWithItsPageAndWithItsControl) {
    {
        ViewerOnAForm form;
        HWND preview = nullptr;
        {
            PageHost page(kGeneralPage, {form.Object()});
            preview = FindPreview();
            ASSERT_NE(preview, nullptr);
        }
        EXPECT_FALSE(IsWindow(preview) && IsWindowVisible(preview)) << "the page has gone";
    }
    {
        auto form = std::make_unique<ViewerOnAForm>();
        PageHost page(kGeneralPage, {form->Object()});
        HWND preview = FindPreview();
        ASSERT_NE(preview, nullptr);
        // The page holds the control: closed by its container, the control lives on until the page
        // lets it go, and its preview with it.
        page.SetText(kFrameWidth, "7");
        form.reset();
        PumpMessages();
        page.Show(false);
        page.Show(true);
        page.Apply();
        page.Page()->SetObjects(0, nullptr);
        PumpMessages();
        EXPECT_FALSE(IsWindow(preview)) << "the control has gone";
    }
}

// The preview stands beside the page, its top at the page's top: on the left where it fits there or
// where the page has more room on its left than on its right, else on the right.
TEST_F(OutsidePages, ThePreviewStandsBesideThePageWhereThereIsRoom) {
    ViewerOnAForm form;
    HWND host = form.container.Host();
    RECT home{};
    GetWindowRect(host, &home);
    const int screen = GetSystemMetrics(SM_CXSCREEN);
    for (const int left : {0, screen / 2, screen - 320}) {
        SCOPED_TRACE(left);
        MoveWindow(host, left, 0, 300, 200, TRUE);
        PageHost page(kStatusPage, {form.Object()});
        HWND preview = FindPreview();
        ASSERT_NE(preview, nullptr);
        RECT p{}, f{};
        GetWindowRect(page.Window(), &p);
        GetWindowRect(preview, &f);
        const bool onTheLeft = p.left - (f.right - f.left) > 0 || p.left > screen - p.right;
        EXPECT_EQ(f.top, p.top);
        if (onTheLeft) {
            EXPECT_EQ(f.right, p.left);
        } else {
            EXPECT_EQ(f.left, p.right);
        }
        EXPECT_EQ(onTheLeft, left != 0);
    }
    MoveWindow(host, home.left, home.top, home.right - home.left, home.bottom - home.top, TRUE);
}

// The control made smaller in its form while the page is shown: the preview takes the new design size
// when the page is shown again.
TEST_F(OutsidePages, ThePreviewTakesTheControlsNewSizeWhenThePageIsShownAgain) {
    ViewerOnAForm form(220, 180);
    PageHost page(kStatusPage, {form.Object()});
    HWND preview = FindPreview();
    ASSERT_NE(preview, nullptr);
    ComPtr<IOleInPlaceObject> inPlace = form.container.Query<IOleInPlaceObject>(IID_IOleInPlaceObject);
    ASSERT_TRUE(inPlace);
    // A form designer gives the control its new extent as well as its new place.
    const RECT smaller{0, 0, 150, 100};
    EXPECT_EQ(inPlace->SetObjectRects(&smaller, &smaller), S_OK);
    HDC screen = GetDC(nullptr);
    SIZEL extent{MulDiv(150, 2540, GetDeviceCaps(screen, LOGPIXELSX)),
                 MulDiv(100, 2540, GetDeviceCaps(screen, LOGPIXELSY))};
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(form.container.Object()->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
    PumpMessages();
    page.Show(false);
    page.Show(true);
    preview = FindPreview();
    ASSERT_NE(preview, nullptr);
    RECT client{};
    GetClientRect(preview, &client);
    EXPECT_EQ(client.right, 154);
    EXPECT_EQ(client.bottom, 104);
}

// Given another control, the page shows that control's preview, of its size, and the first control's
// preview is no longer shown.
TEST_F(OutsidePages, APageGivenAnotherControlShowsThatControlsPreview) {
    ViewerOnAForm first(220, 180), second(130, 70, 240);
    PageHost page(kGeneralPage, {first.Object()});
    HWND before = FindPreview();
    ASSERT_NE(before, nullptr);
    IUnknown* objects[] = {second.Object()};
    ASSERT_EQ(page.Page()->SetObjects(1, objects), S_OK);
    PumpMessages();
    EXPECT_FALSE(IsWindow(before) && IsWindowVisible(before)) << "the first control's preview";
    HWND after = FindPreview();
    ASSERT_NE(after, nullptr);
    RECT client;
    GetClientRect(after, &client);
    EXPECT_EQ(client.right, 134);
    EXPECT_EQ(client.bottom, 74);
    page.SetText(kFrameWidth, "5");
    EXPECT_EQ(page.Apply(), S_OK);
    EXPECT_EQ(Get(second.View(), "FrameWidth").Long(), 5);
    EXPECT_NE(Get(first.View(), "FrameWidth").Long(), 5);
}

// ---- The controls' wrappers ----

namespace {

// A popup window holding one child control of a class.
class ChildWindow {
  public:
    ChildWindow(const char* cls, DWORD style) {
        INITCOMMONCONTROLSEX init{sizeof init, ICC_TREEVIEW_CLASSES};
        InitCommonControlsEx(&init);
        m_parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
        m_child = CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 200, m_parent, nullptr, nullptr,
                                  nullptr);
    }
    ~ChildWindow() { DestroyWindow(m_parent); }
    HWND Get() const { return m_child; }

  private:
    HWND m_parent, m_child;
};

CVariantHolder* Holding(CVariantHolder& holder, long value) {
    holder.SetLong(value);
    return &holder;
}

}  // namespace

TEST(OutsidePageControls, ComboBoxesLoadFindAndSelectByTheirItemsData) {
    ChildWindow window("COMBOBOX", CBS_DROPDOWNLIST);
    CRkComboBox combo;
    ASSERT_TRUE(combo.Attach(window.Get()));
    EXPECT_EQ(combo.FindItemData(5), -1) << "an empty list";
    EXPECT_TRUE(combo.LoadItems(6034, 3, TRUE));
    EXPECT_EQ(combo.GetCount(), 3);
    EXPECT_FALSE(combo.LoadItems(9000, 3, TRUE)) << "string 9002 does not load";
    EXPECT_EQ(combo.GetCount(), 2) << "the list was reset, then two strings were added";
    combo.ResetContent();
    combo.AddItemsWithData({{6035, 20}, {6036, 30}, {6034, 10}, {0, 99}, {6037, 40}});
    ASSERT_EQ(combo.GetCount(), 3) << "the list ends at the first id below 1";
    EXPECT_EQ(combo.FindItemData(10), 2);
    EXPECT_EQ(combo.FindItemData(40), -1);
    combo.SelectByData(30);
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(combo.GetSelectedData(), 30u);
    std::string text;
    EXPECT_TRUE(combo.GetSelectedText(&text));
    EXPECT_EQ(text, "Highlighted Text");
    std::string of = "untouched";
    EXPECT_EQ(combo.GetTextOfData(10, &of), 2);
    EXPECT_EQ(of, "Application Workspace");
    of = "untouched";
    EXPECT_EQ(combo.GetTextOfData(77, &of), -1);
    EXPECT_EQ(of, "untouched");
    combo.SelectByData(77);
    EXPECT_EQ(combo.GetCurSel(), -1) << "a value no item carries clears the selection";
    combo.Detach();
}

TEST(OutsidePageControls, TreeItemsShowTheirValuesAndTheSelectionsGroupIsItsParent) {
    ChildWindow window(WC_TREEVIEWA, TVS_HASLINES);
    CRkTreeCtrl tree;
    ASSERT_TRUE(tree.Attach(window.Get()));
    TVITEMA item{};
    EXPECT_FALSE(tree.GetSelectionGroupItem(&item, TVIF_PARAM)) << "nothing selected";
    CVariantHolder value;
    HTREEITEM group = tree.InsertItem(*Holding(value, 42), 1, TVI_ROOT, TVI_LAST);
    value.SetDouble(2.5);
    HTREEITEM child = tree.InsertItem(value, 2, group, TVI_LAST);
    ASSERT_NE(group, nullptr);
    ASSERT_NE(child, nullptr);
    char text[32] = {};
    TVITEMA read{};
    read.mask = TVIF_TEXT | TVIF_PARAM;
    read.hItem = child;
    read.pszText = text;
    read.cchTextMax = sizeof text;
    SendMessageA(window.Get(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read));
    EXPECT_STREQ(text, "2.5");
    EXPECT_EQ(read.lParam, 2);
    read.hItem = group;
    SendMessageA(window.Get(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read));
    EXPECT_STREQ(text, "42");
    const struct {
        HTREEITEM selected;
        LPARAM group;
    } cases[] = {{child, 1}, {group, 1}};
    for (const auto& c : cases) {
        SendMessageA(window.Get(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(c.selected));
        item = {};
        EXPECT_TRUE(tree.GetSelectionGroupItem(&item, TVIF_PARAM));
        EXPECT_EQ(item.hItem, group);
        EXPECT_EQ(item.lParam, c.group);
    }
    tree.Detach();
}

// A value label shows its value's text and always paints on the button face.
TEST(OutsidePageControls, ValueLabelsShowTheirValueOnTheButtonFace) {
    ChildWindow window("STATIC", SS_LEFT);
    CRkValueLabel label;
    ASSERT_TRUE(label.Attach(window.Get()));
    CVariantHolder value;
    value.SetDouble(0.125);
    label.SetValue(value);
    char text[32] = {};
    GetWindowTextA(window.Get(), text, sizeof text);
    EXPECT_STREQ(text, "0.125");
    for (const bool enabled : {true, false}) {
        EnableWindow(window.Get(), enabled);
        HDC dc = CreateCompatibleDC(nullptr);
        LRESULT result = 0;
        EXPECT_TRUE(label.OnChildNotify(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                        reinterpret_cast<LPARAM>(window.Get()), &result));
        EXPECT_EQ(BrushColour(reinterpret_cast<HBRUSH>(result)), GetSysColor(COLOR_BTNFACE)) << enabled;
        EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_BTNFACE)) << enabled;
        EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT)) << enabled;
        DeleteDC(dc);
    }
    label.Detach();
}

TEST(OutsidePageControls, ValueEditsShowFormattedValuesAndReadEscapedBytes) {
    ChildWindow window("EDIT", ES_AUTOHSCROLL);
    CRkValueEdit edit;
    ASSERT_TRUE(edit.Attach(window.Get()));
    CVariantHolder value;
    value.SetDouble(2.5);
    edit.SetValue(value, "% #1.4g", 0);
    std::string text;
    edit.GetText(&text, 0);
    EXPECT_EQ(text, " 2.500");
    value.SetLong(-42);
    edit.SetValue(value, "%d", 0);
    edit.GetText(&text, 0);
    EXPECT_EQ(text, "-42");
    edit.Clear();
    edit.GetText(&text, 0);
    EXPECT_EQ(text, "");
    // Numbers as the automation layer converts them, else the leading number.
    const struct {
        const char* typed;
        long asLong;
        double asDouble;
    } numbers[] = {{"1e1", 10, 10.0}, {"3.5", 4, 3.5}, {" 2.5", 2, 2.5}, {"7kg", 7, 7.0}, {"-x", 0, 0.0}};
    for (const auto& n : numbers) {
        SetWindowTextA(window.Get(), n.typed);
        EXPECT_EQ(edit.GetLong(0), n.asLong) << n.typed;
        EXPECT_DOUBLE_EQ(edit.GetDouble(0), n.asDouble) << n.typed;
    }
    const struct {
        const char* typed;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"\\x4g", {4, 'g'}},         // one hex digit, then text
        {"\\x123", {0x12, '3'}},     // at most two
        {"\\2555", {255, '5'}},      // three decimal digits that stay at most 255
        {"\\0\\a\\v", {0, 7, 11}},   //
        {"A\\\\B", {'A', 92, 'B'}},  // a doubled backslash
    };
    for (const auto& c : cases) {
        SetWindowTextA(window.Get(), c.typed);
        const BYTE* bytes = edit.GetBytes(0);
        ASSERT_EQ(edit.GetByteCount(), static_cast<int>(c.bytes.size())) << c.typed;
        EXPECT_EQ(std::vector<BYTE>(bytes, bytes + c.bytes.size()), c.bytes) << c.typed;
    }
    edit.Detach();
}

// ---- Bevels and transparent bitmaps, on bitmaps prefilled with one colour ----

TEST(OutsideBevel, RaisedSunkenAndFramedBevelsPaintTheirLinesInTheButtonColours) {
    const COLORREF black = 0, shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT),
                   face = GetSysColor(COLOR_BTNFACE), prefill = 0x00FF00FF;
    struct Pixel {
        int x, y;
        COLORREF colour;
    };
    const struct {
        BOOL pressed, outer;
        std::vector<Pixel> pixels;
    } cases[] = {
        // Raised: right and bottom black, inside them shadow, top and left highlight, two face rings.
        {FALSE,
         FALSE,
         {{19, 5, black},
          {10, 11, black},
          {18, 5, shadow},
          {10, 10, shadow},
          {0, 5, light},
          {10, 0, light},
          {1, 5, face},
          {17, 5, face},
          {10, 1, face},
          {10, 9, face},
          {2, 5, face},
          {10, 8, face},
          {5, 5, prefill}}},
        // Sunken: a shadow frame around, face rings inside.
        {TRUE,
         FALSE,
         {{0, 5, shadow},
          {19, 5, shadow},
          {10, 0, shadow},
          {10, 11, shadow},
          {1, 5, face},
          {18, 5, face},
          {10, 1, face},
          {10, 10, face},
          {6, 6, prefill}}},
        // Raised in a black frame: one face ring.
        {FALSE,
         TRUE,
         {{0, 5, black},
          {19, 5, black},
          {10, 0, black},
          {10, 11, black},
          {18, 5, black},
          {10, 10, black},
          {17, 5, shadow},
          {10, 9, shadow},
          {1, 5, light},
          {10, 1, light},
          {2, 5, face},
          {10, 8, face},
          {3, 5, prefill}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pressed ? "pressed" : "raised") + (c.outer ? ", framed" : ""));
        Canvas canvas(24, 16);
        canvas.Clear(prefill);
        {
            Drawable drawable = On(canvas.dc());
            DrawBevel(c.pressed, c.outer, drawable.get(), RECT{0, 0, 20, 12});
        }
        for (const Pixel& p : c.pixels) EXPECT_EQ(canvas.At(p.x, p.y), p.colour) << p.x << "," << p.y;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
                if (x >= 20 || y >= 12) {
                    EXPECT_EQ(canvas.At(x, y), prefill) << "outside at " << x << "," << y;
                }
    }
    RECT swatch{};
    GetBevelSwatchRect(&swatch, FALSE, RECT{0, 0, 20, 12});
    const RECT raised{3, 3, 16, 8}, pressed{4, 4, 17, 9};
    EXPECT_TRUE(EqualRect(&swatch, &raised));
    GetBevelSwatchRect(&swatch, TRUE, RECT{0, 0, 20, 12});
    EXPECT_TRUE(EqualRect(&swatch, &pressed));
}

TEST(OutsideTransparentBitmap, OpaquePixelsCopyAndTheSeeThroughColourLeavesTheTarget) {
    // A 4 x 2 picture: red, green, magenta, blue / magenta, white, black, nearly magenta.
    constexpr COLORREF R = 0x0000FF, G = 0x00FF00, M = 0xFF00FF, B = 0xFF0000, W = 0xFFFFFF, K = 0, N = 0xFE00FF;
    const COLORREF picture[2][4] = {{R, G, M, B}, {M, W, K, N}};
    Canvas source(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) SetPixel(source.dc(), x, y, picture[y][x]);
    // The bitmap to draw, in no context.
    HDC screen = GetDC(nullptr);
    HBITMAP copy = CreateCompatibleBitmap(screen, 4, 2);
    ReleaseDC(nullptr, screen);
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, copy);
        BitBlt(dc, 0, 0, 4, 2, source.dc(), 0, 0, SRCCOPY);
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    constexpr COLORREF kPrefill = 0x808080;
    const struct {
        const char* what;
        RECT dest, src;
        BOOL offscreen, stretch;
        double scale;  // device pixels a source pixel
        int fromX;     // the source column at the destination's left
        bool centres;  // only the middle of each source pixel's area is sure
    } cases[] = {
        {"1:1", {3, 4, 7, 6}, {0, 0, 4, 2}, FALSE, FALSE, 1.0, 0, false},
        {"1:1 from its second half", {3, 4, 5, 6}, {2, 0, 4, 2}, FALSE, FALSE, 1.0, 2, false},
        {"offscreen from its second half", {10, 10, 12, 12}, {2, 0, 4, 2}, TRUE, FALSE, 1.0, 2, false},
        {"stretched three times", {1, 2, 13, 8}, {0, 0, 4, 2}, TRUE, TRUE, 3.0, 0, false},
        {"stretched two and a half times", {0, 0, 10, 5}, {0, 0, 4, 2}, FALSE, TRUE, 2.5, 0, true},
        {"stretched 1.5 times", {2, 1, 8, 4}, {0, 0, 4, 2}, TRUE, TRUE, 1.5, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas target(20, 20);
        target.Clear(kPrefill);
        SetTextColor(target.dc(), 0x123456);
        SetBkColor(target.dc(), 0x654321);
        CDC dc(target.dc());
        DrawTransparentBitmap(&dc, c.dest, copy, c.src, M, c.offscreen, c.stretch);
        EXPECT_EQ(GetTextColor(target.dc()), 0x123456u);
        EXPECT_EQ(GetBkColor(target.dc()), 0x654321u);
        int wrong = 0;
        std::string first;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const POINT p{x, y};
                COLORREF wanted = kPrefill;
                if (PtInRect(&c.dest, p)) {
                    const double sx = (x - c.dest.left + 0.5) / c.scale, sy = (y - c.dest.top + 0.5) / c.scale;
                    if (c.centres) {
                        const double fx = sx - static_cast<int>(sx), fy = sy - static_cast<int>(sy);
                        if (std::abs(fx - 0.5) > 0.25 || std::abs(fy - 0.5) > 0.25) continue;
                    }
                    const COLORREF from = picture[static_cast<int>(sy)][c.fromX + static_cast<int>(sx)];
                    wanted = from == M ? kPrefill : from;
                }
                if (target.At(x, y) != wanted && wrong++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(target.At(x, y)) +
                            " for " + std::to_string(wanted);
            }
        EXPECT_EQ(wrong, 0) << first;
    }
    // Shrunk to half: each pixel is one of the four it stands for, or the target where that one is
    // see-through; never a colour that mixing them makes.
    {
        Canvas target(4, 2);
        target.Clear(kPrefill);
        CDC dc(target.dc());
        DrawTransparentBitmap(&dc, RECT{0, 0, 2, 1}, copy, RECT{0, 0, 4, 2}, M, TRUE, TRUE);
        for (int x = 0; x < 2; ++x) {
            std::vector<COLORREF> allowed;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const COLORREF from = picture[dy][2 * x + dx];
                    allowed.push_back(from == M ? kPrefill : from);
                }
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), target.At(x, 0)), allowed.end())
                << "shrunk, " << x << ": " << std::hex << target.At(x, 0);
        }
        EXPECT_EQ(target.At(2, 0), kPrefill);
        EXPECT_EQ(target.At(0, 1), kPrefill);
    }
    // The caller's bitmap is as it was: its transparent pixels are still of the transparent colour.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, copy);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(dc, x, y), picture[y][x]) << x << "," << y;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(copy);
}

// The arrow buttons of the array editor: the glyph, 9 by 11 pixels with its tip up or down, in the
// button-text colour inside the bevel's swatch; disabled, once in the highlight colour one pixel right
// of and below the shadow-coloured one drawn over it, and never in the button-text colour.
TEST(OutsideArrowButton, TheGlyphPointsItsWayEnabledAndIsEngravedDisabled) {
    const COLORREF text = GetSysColor(COLOR_BTNTEXT), light = GetSysColor(COLOR_BTNHIGHLIGHT),
                   shadow = GetSysColor(COLOR_BTNSHADOW), face = GetSysColor(COLOR_BTNFACE);
    ASSERT_NE(text, face);
    const RECT item{0, 0, 22, 26};
    for (const BOOL up : {TRUE, FALSE})
        for (const UINT state : {0u, static_cast<UINT>(ODS_SELECTED), static_cast<UINT>(ODS_DISABLED)}) {
            SCOPED_TRACE(std::string(up ? "up" : "down") + ", state " + std::to_string(state));
            CRkArrowButton button(up);
            Canvas canvas(item.right, item.bottom);
            canvas.Clear(0x00FF00FF);
            DRAWITEMSTRUCT draw{};
            draw.CtlType = ODT_BUTTON;
            draw.itemAction = ODA_DRAWENTIRE;
            draw.itemState = state;
            draw.hDC = canvas.dc();
            draw.rcItem = item;
            button.DrawItem(&draw);
            RECT swatch{};
            GetBevelSwatchRect(&swatch, (state & ODS_SELECTED) != 0, item);
            // The bounding boxes of each colour's pixels inside the swatch, and how many there are.
            struct Box {
                RECT r{1000, 1000, -1, -1};
                int count = 0;
                void Add(int x, int y) {
                    r = {std::min<LONG>(r.left, x), std::min<LONG>(r.top, y), std::max<LONG>(r.right, x + 1),
                         std::max<LONG>(r.bottom, y + 1)};
                    ++count;
                }
            } glyph, lit, dark;
            int outside = 0;
            for (int y = 0; y < item.bottom; ++y)
                for (int x = 0; x < item.right; ++x) {
                    const COLORREF c = canvas.At(x, y);
                    const bool in = PtInRect(&swatch, POINT{x, y}) != FALSE;
                    if (c == 0x00FF00FF) ++outside;  // the bevel and the face cover the whole button
                    if (!in) continue;
                    if (c == text) glyph.Add(x, y);
                    if (c == light) lit.Add(x, y);
                    if (c == shadow) dark.Add(x, y);
                }
            EXPECT_EQ(outside, 0) << "pixels the button left unpainted";
            const Box& shape = state == ODS_DISABLED ? dark : glyph;
            ASSERT_GT(shape.count, 0);
            EXPECT_EQ(shape.r.right - shape.r.left, 9);
            EXPECT_EQ(shape.r.bottom - shape.r.top, 11);
            // The tip is the one pixel of its row.
            const int tipRow = up ? shape.r.top : shape.r.bottom - 1;
            const COLORREF ink = state == ODS_DISABLED ? shadow : text;
            int tip = 0;
            for (int x = shape.r.left; x < shape.r.right; ++x) tip += canvas.At(x, tipRow) == ink;
            EXPECT_EQ(tip, 1);
            if (state == ODS_DISABLED) {
                EXPECT_EQ(glyph.count, 0) << "no button text while disabled";
                // The shadow glyph covers the highlight glyph's upper left: their lower right edges show.
                EXPECT_GT(lit.count, 0);
                EXPECT_EQ(lit.r.right, dark.r.right + 1);
                EXPECT_EQ(lit.r.bottom, dark.r.bottom + 1);
            } else {
                EXPECT_EQ(lit.count, 0) << "no highlight inside the swatch while enabled";
            }
        }
}

// The pop-up is made once: a second creation keeps the window; a suppressed pop-up stays hidden when
// it is shown, and shows once it is no longer suppressed.
TEST(OutsidePreviewFrame, CreatedOnceAndHiddenWhileSuppressed) {
    CDlgFrame frame;
    ASSERT_TRUE(frame.CreatePopup(nullptr));
    HWND window = frame.GetSafeHwnd();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(frame.CreatePopup(nullptr));
    EXPECT_EQ(frame.GetSafeHwnd(), window);
    // No object: no content size, and the window keeps its rectangle.
    RECT before{}, after{};
    GetWindowRect(window, &before);
    frame.SizeToContent();
    GetWindowRect(window, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    frame.SetSuppressed(TRUE);
    frame.Show(TRUE);
    EXPECT_TRUE(frame.IsShowWanted());
    EXPECT_FALSE(IsWindowVisible(window));
    frame.SetSuppressed(FALSE);
    frame.Show(TRUE);
    EXPECT_TRUE(IsWindowVisible(window));
    frame.Show(FALSE);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(frame.IsShowWanted());
    ::DestroyWindow(window);
}
