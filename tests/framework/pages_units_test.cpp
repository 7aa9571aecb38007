// The pieces of the property pages that stand on their own: reading numbers and escaped bytes from
// an edit's text, the colour palette's layout and hit test, the arrow buttons' glyphs, and the parts
// that a page lets the user move and size in the preview frame.
#include <gtest/gtest.h>

#include "framework/controls/model_control.h"
#include "framework/pages/array_manager.h"
#include "framework/pages/color_picker.h"
#include "framework/pages/page_controls.h"
#include "framework/pages/preview.h"
#include "rksrc/rkuicore/dc_drawable.h"

namespace {

// Draws the whole palette once into a memory bitmap: afterwards its cells take the mouse.
void DrawOnce(CGridColor* grid, const RECT& area) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 200);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    CDCDrawable* drawable = CDrawableThreadState::Get().GetForDC(memory, nullptr, nullptr, nullptr);
    ASSERT_NE(drawable, nullptr);
    grid->DrawAll(drawable, &area);
    drawable->Release();
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

TEST(PageControls, NumbersReadAsAutomationConvertsThemOrAsTheirLeadingDigits) {
    struct Case {
        const char* text;
        long asLong;
        double asDouble;
    };
    const Case cases[] = {
        {"42", 42, 42.0}, {"  7", 7, 7.0}, {"1e3", 1000, 1000.0}, {"12abc", 12, 12.0},
        {"abc", 0, 0.0},  {"", 0, 0.0},    {"-3", -3, -3.0},      {"2.5", 2, 2.5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CRkValueEdit::ParseLong(c.text), c.asLong) << c.text;
        EXPECT_DOUBLE_EQ(CRkValueEdit::ParseDouble(c.text), c.asDouble) << c.text;
    }
}

TEST(PageControls, EscapesAreDecimalAndAnUnknownEscapeKeepsItsCharacter) {
    using Bytes = std::vector<BYTE>;
    EXPECT_EQ(CRkValueEdit::ParseBytes("a\\x4"), (Bytes{97, 4}));
    EXPECT_EQ(CRkValueEdit::ParseBytes("\\256"), (Bytes{25, '6'}));
    EXPECT_EQ(CRkValueEdit::ParseBytes("\\065"), (Bytes{65}));
    EXPECT_EQ(CRkValueEdit::ParseBytes("\\300"), (Bytes{30, '0'}));
    EXPECT_EQ(CRkValueEdit::ParseBytes("ab\\"), (Bytes{'a', 'b'}));
    EXPECT_EQ(CRkValueEdit::ParseBytes("\\q"), (Bytes{'q'}));
    EXPECT_EQ(CRkValueEdit::ParseBytes("\\n\\t\\\\\\xfF\\x"), (Bytes{10, 9, 92, 255, 0}));
}

TEST(ColorGrid, APaletteOf88PixelsHasCellsOf18WithTwoPixelMargins) {
    CGridColor grid;
    grid.InitForDevice();
    const RECT area{10, 20, 98, 108};
    grid.Layout(&area);
    EXPECT_EQ(grid.GetCellWidth(), 18);
    EXPECT_EQ(grid.GetCellHeight(), 18);
    EXPECT_EQ(grid.GetPitchX(), 22);
    EXPECT_EQ(grid.GetColumns(), 4);
    DrawOnce(&grid, area);
    // The cell under a point, row by row; none below the last row.
    const POINT silver{10 + 2 * 22 + 5, 20 + 5}, purple{10 + 3 * 22 + 21, 20 + 3 * 22 + 21},
        below{10 + 5, 20 + 4 * 22 + 5};
    EXPECT_EQ(grid.HitTest(&silver), 2);
    EXPECT_EQ(grid.ColorAt(2), 0x00C0C0C0u);
    EXPECT_EQ(grid.HitTest(&purple), 15);
    EXPECT_EQ(grid.ColorAt(15), 0x00800080u);
    EXPECT_EQ(grid.HitTest(&below), -1);
    EXPECT_EQ(grid.ColorAt(16), 0u);
}

TEST(ColorGrid, ADragSelectsOnlyWhenItStartsOnACell) {
    CGridColor grid;
    const RECT area{0, 0, 88, 88};
    grid.Layout(&area);
    DrawOnce(&grid, area);
    EXPECT_FALSE(grid.OnMouse(WM_MOUSEMOVE, MK_LBUTTON, 200, 200));
    grid.OnMouse(WM_LBUTTONDOWN, MK_LBUTTON, 5, 5);
    EXPECT_EQ(grid.GetSelected(), 0);
    grid.OnMouse(WM_MOUSEMOVE, MK_LBUTTON, 22 + 5, 5);
    grid.OnMouse(WM_MOUSEMOVE, MK_LBUTTON, 44 + 5, 5);
    EXPECT_EQ(grid.GetSelected(), 2);
    grid.OnMouse(WM_LBUTTONUP, 0, 44 + 5, 5);
    EXPECT_FALSE(grid.IsTracking());
}

}  // namespace

namespace {

// A list box with its four buttons in a window of their own, as a page lays them out.
class ArrayManagerTest : public ::testing::Test {
  protected:
    ArrayManagerTest() {
        m_parent.CreateEx(0, "STATIC", "", WS_POPUP, CRect(0, 0, 200, 200), nullptr, 0);
        auto child = [&](const char* cls, DWORD style, int id) {
            CreateWindowExA(0, cls, "", WS_CHILD | style, 0, 0, 50, 50, m_parent.GetSafeHwnd(),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        };
        child("LISTBOX", LBS_NOTIFY, kList);
        for (int id : {kInsert, kRemove}) child("BUTTON", BS_PUSHBUTTON, id);
        for (int id : {kUp, kDown}) child("BUTTON", BS_OWNERDRAW, id);
        m_manager.Init(kList, kInsert, kRemove, kUp, kDown, &m_parent);
    }
    ~ArrayManagerTest() override { m_parent.DestroyWindow(); }
    bool Enabled(int id) { return IsWindowEnabled(m_parent.GetDlgItem(id)) != 0; }
    static constexpr int kList = 10, kInsert = 11, kRemove = 12, kUp = 13, kDown = 14;
    CStdWnd m_parent;
    CArrayManager m_manager;
};

TEST_F(ArrayManagerTest, TheArrowsAndTheListFollowInsertsAndRemovals) {
    for (int i = 0; i < 3; ++i) m_manager.OnInsert();  // no selection: appended at the end
    ASSERT_EQ(m_manager.List().GetCount(), 3);
    m_manager.List().SetCurSel(0);
    m_manager.OnCommand(WM_COMMAND, MAKEWPARAM(kList, LBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(m_manager.List().GetSafeHwnd()));
    EXPECT_FALSE(Enabled(kUp));
    EXPECT_TRUE(Enabled(kDown));
    m_manager.List().SetCurSel(2);
    m_manager.OnCommand(WM_COMMAND, MAKEWPARAM(kList, LBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(m_manager.List().GetSafeHwnd()));
    EXPECT_TRUE(Enabled(kUp));
    EXPECT_FALSE(Enabled(kDown));
    // Removing the last line selects the new last line; removing the only one leaves no selection.
    m_manager.OnRemove();
    EXPECT_EQ(m_manager.List().GetCount(), 2);
    EXPECT_EQ(m_manager.GetCurSel(), 1);
    m_manager.OnRemove();
    m_manager.OnRemove();
    EXPECT_EQ(m_manager.List().GetCount(), 0);
    EXPECT_EQ(m_manager.GetCurSel(), LB_ERR);
}

}  // namespace

namespace {

// A page that lets the user move and size one part of the object in the preview; it hears of every
// step of a drag.
class PartPage : public CRkPageAnchor {
  public:
    RECT part{40, 30, 80, 60};
    int reports = 0;
    HWND AnchorWindow() override { return nullptr; }
    void NotifyControlModified() override {}
    void DetachFromControl() override {}
    void ReloadFromControl() override {}
    void GetClassID(CLSID* out) override { *out = CLSID_NULL; }
    void GetPartRect(RECT* out, long) override { *out = part; }
    void SetPartRect(long, const RECT* moved, RECT) override {
        part = *moved;
        ++reports;
    }
    BOOL CanEditParts() override { return TRUE; }
};

LRESULT Send(HWND window, UINT message, WPARAM keys, int x, int y, bool screen = false) {
    POINT p{x, y};
    if (screen) ClientToScreen(window, &p);
    return SendMessageA(window, message, keys, MAKELPARAM(p.x, p.y));
}

bool Is(const RECT& r, RECT wanted) { return EqualRect(&r, &wanted) != FALSE; }

}  // namespace

TEST(PreviewFrame, APartMovesAndSizesWithTheMouseSquaresWithCtrlAndStopsAtItsOppositeEdge) {
    PartPage page;
    CDlgFrame frame;
    ASSERT_TRUE(frame.CreatePopup(nullptr));
    HWND window = frame.GetSafeHwnd();
    ASSERT_NE(window, nullptr);
    frame.SetAnchor(&page);
    frame.Show(TRUE);
    frame.SelectPart(1);
    EXPECT_TRUE(Is(frame.PartRect(), page.part));
    // Moved by (10, 5) from inside.
    Send(window, WM_LBUTTONDOWN, MK_LBUTTON, 50, 40);
    Send(window, WM_MOUSEMOVE, MK_LBUTTON, 55, 42);
    Send(window, WM_MOUSEMOVE, MK_LBUTTON, 60, 45);
    Send(window, WM_LBUTTONUP, 0, 60, 45);
    EXPECT_TRUE(Is(page.part, {50, 35, 90, 65}));
    EXPECT_EQ(page.reports, 2);
    // The grab band names the edges it sizes; inside the part and away from it the frame is client.
    EXPECT_EQ(Send(window, WM_NCHITTEST, 0, 92, 50, true), HTRIGHT);
    EXPECT_EQ(Send(window, WM_NCHITTEST, 0, 48, 33, true), HTTOPLEFT);
    EXPECT_EQ(Send(window, WM_NCHITTEST, 0, 70, 50, true), HTCLIENT);
    EXPECT_EQ(Send(window, WM_NCHITTEST, 0, 70, 75, true), HTCLIENT);
    // The bottom right corner with Ctrl held: a square of the larger side.
    EXPECT_EQ(Send(window, WM_NCHITTEST, 0, 91, 66, true), HTBOTTOMRIGHT);
    Send(window, WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, 91, 66, true);
    Send(window, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, 101, 66);
    Send(window, WM_LBUTTONUP, 0, 101, 66);
    EXPECT_TRUE(Is(page.part, {50, 35, 100, 85}));
    // The right edge dragged past the left one stops there.
    EXPECT_EQ(Send(window, WM_NCHITTEST, 0, 102, 60, true), HTRIGHT);
    Send(window, WM_NCLBUTTONDOWN, HTRIGHT, 102, 60, true);
    Send(window, WM_MOUSEMOVE, MK_LBUTTON, 10, 60);
    Send(window, WM_LBUTTONUP, 0, 10, 60);
    EXPECT_TRUE(Is(page.part, {50, 35, 50, 85}));
    EXPECT_TRUE(Is(frame.PartRect(), page.part));
    // A part that may only move keeps its size.
    page.part = {50, 35, 100, 85};
    frame.SelectPart(1);
    frame.SetResizable(FALSE);
    EXPECT_EQ(Send(window, WM_NCHITTEST, 0, 102, 60, true), HTCLIENT);
    frame.SetAnchor(nullptr);
    ::DestroyWindow(window);
}
