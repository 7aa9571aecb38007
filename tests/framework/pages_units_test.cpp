// The pieces of the property pages that stand on their own: reading numbers and escaped bytes from
// an edit's text, the colour palette's layout and hit test, and the arrow buttons' glyphs.
#include <gtest/gtest.h>

#include "framework/pages/array_manager.h"
#include "framework/pages/color_picker.h"
#include "framework/pages/page_controls.h"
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
